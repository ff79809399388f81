#pragma once
// The one binding of number fields to Qt edit controls that every information window
// uses: a field is read when it loses the focus (an event filter, since editingFinished
// also fires on Return), and programmatic writes never re-enter the window's handlers.
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace kelvo {

// Calls onLost whenever the edit control, or the edit field of an editable combo box, loses
// the keyboard focus.  The filter belongs to the widget.
void OnFocusOut(QWidget* edit, std::function<void()> onLost);
void OnFocusOut(QComboBox* combo, std::function<void()> onLost);

// The lost-focus reads of the form's fields no longer run.  For a form that goes while a
// field of it has the focus, which it loses on the way, when what the read works on may be
// gone already.
void DropFocusOutReads(QWidget* form);

// Enter (Return, or Enter on the keypad) in the field does what a click on the button does:
// such a click takes the focus from the field, so the field's own lost-focus reads
// (OnFocusOut) run first, then the button's handler, once.  The field keeps the focus and
// the key goes no further, so an editable combo box adds nothing to its list.  While the
// button is disabled the key is left to the field.  The filter belongs to the field.
void EnterClicks(QWidget* field, QAbstractButton* button);
void EnterClicks(QComboBox* combo, QAbstractButton* button);

// A number field: when the edit loses the focus, member takes the typed text, read turns
// it into the field's rewritten form (GetNumber in the window's variant; restore is the
// text from before the edit), and the edit shows the result.  after runs last, when given.
using NumberReader = std::function<void(std::string& text, const std::string& restore)>;
void BindNumberField(QLineEdit* edit, std::string& member, NumberReader read,
                     std::function<void()> after = {});

std::string FieldText(const QLineEdit* edit);
std::string FieldText(const QComboBox* combo);
// Writes the text without emitting the widget's change signals.
void SetFieldText(QLineEdit* edit, const std::string& text);
void SetFieldText(QComboBox* combo, const std::string& text);
// Sets the current index of a list without emitting its signals.
void SetFieldIndex(QComboBox* combo, int index);
// Replaces a combo box's list, keeping its edit text.
void SetFieldItems(QComboBox* combo, const std::vector<std::string>& items);

}  // namespace kelvo
