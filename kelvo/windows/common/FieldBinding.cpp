#include "kelvo/windows/common/FieldBinding.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kelvo {

namespace {

class CFocusOutFilter : public QObject {
public:
    // ignorePopups: opening a list or menu is no leaving the control (an editable combo box).
    CFocusOutFilter(QObject* owner, std::function<void()> onLost, bool ignorePopups = false)
        : QObject(owner), m_onLost(std::move(onLost)), m_class(owner->metaObject()), m_ignorePopups(ignorePopups) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A control that has the focus as its window is destroyed loses it on the way: by
        // then it is no longer of its own class, and the window's handler would work on
        // controls half gone.
        if (event->type() == QEvent::FocusOut && m_onLost && watched->metaObject() == m_class &&
            !(m_ignorePopups && static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason))
            m_onLost();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onLost;
    const QMetaObject* m_class;
    bool m_ignorePopups;
};

}  // namespace

void OnFocusOut(QWidget* edit, std::function<void()> onLost) {
    if (!edit) return;
    edit->installEventFilter(new CFocusOutFilter(edit, std::move(onLost)));
}

void OnFocusOut(QComboBox* combo, std::function<void()> onLost) {
    if (!combo) return;
    // An editable combo box is its edit field's focus proxy: a click or Tab moves the focus
    // to the combo box, which hands the event to the field past its filters.  The field
    // keeps a filter too for an event sent to it alone.  Opening the list loses nothing.
    if (combo->lineEdit()) OnFocusOut(static_cast<QWidget*>(combo->lineEdit()), onLost);
    combo->installEventFilter(new CFocusOutFilter(combo, std::move(onLost), combo->lineEdit() != nullptr));
}

void BindNumberField(QLineEdit* edit, std::string& member, NumberReader read,
                     std::function<void()> after) {
    OnFocusOut(static_cast<QWidget*>(edit), [edit, &member, read = std::move(read), after = std::move(after)] {
        const std::string before = member;
        member = FieldText(edit);
        read(member, before);
        SetFieldText(edit, member);
        if (after) after();
    });
}

std::string FieldText(const QLineEdit* edit) { return edit->text().toStdString(); }

std::string FieldText(const QComboBox* combo) { return combo->currentText().toStdString(); }

void SetFieldText(QLineEdit* edit, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (edit->text() == t) return;
    QSignalBlocker block(edit);
    edit->setText(t);
}

void SetFieldText(QComboBox* combo, const std::string& text) {
    const QString t = QString::fromStdString(text);
    QSignalBlocker block(combo);
    if (combo->isEditable()) {
        if (combo->currentText() != t) {
            QSignalBlocker blockEdit(combo->lineEdit());
            combo->setEditText(t);
        }
    } else {
        combo->setCurrentIndex(combo->findText(t));
    }
}

void SetFieldIndex(QComboBox* combo, int index) {
    QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
}

void SetFieldItems(QComboBox* combo, const std::vector<std::string>& items) {
    QSignalBlocker block(combo);
    const QString text = combo->currentText();
    combo->clear();
    for (const std::string& s : items) combo->addItem(QString::fromStdString(s));
    if (combo->isEditable()) combo->setEditText(text);
}

}  // namespace kelvo
