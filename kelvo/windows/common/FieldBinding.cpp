#include "kelvo/windows/common/FieldBinding.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

namespace kelvo {

namespace {

class CFocusOutFilter : public QObject {
public:
    // ignorePopups: opening a list or menu is no leaving the control (an editable combo box).
    CFocusOutFilter(QObject* owner, std::function<void()> onLost, bool ignorePopups = false)
        : QObject(owner), m_onLost(std::move(onLost)), m_class(owner->metaObject()), m_ignorePopups(ignorePopups) {}

    void Lost() {
        if (m_onLost) m_onLost();
    }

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

// The lost-focus reads that OnFocusOut gave the field itself.  An editable combo box's own
// filter stands for its edit field's too: both run the same reads.
void RunLostFocusReads(QWidget* field) {
    for (QObject* child : field->children())
        if (auto* filter = dynamic_cast<CFocusOutFilter*>(child)) filter->Lost();
}

bool IsEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class CEnterFilter : public QObject {
public:
    CEnterFilter(QWidget* field, QAbstractButton* button) : QObject(field), m_field(field), m_button(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !IsEnter(static_cast<QKeyEvent*>(event))) return false;
        if (!m_button || !m_button->isEnabled()) return false;
        // The reads may refresh the window; the button's handler may even close it, and
        // this filter with it.
        QPointer<QAbstractButton> button = m_button;
        RunLostFocusReads(m_field);
        if (button && button->isEnabled()) button->click();
        return true;
    }

private:
    QWidget* m_field;
    QPointer<QAbstractButton> m_button;
};

}  // namespace

void DropFocusOutReads(QWidget* form) {
    for (QObject* child : form->findChildren<QObject*>())
        if (dynamic_cast<CFocusOutFilter*>(child)) delete child;
}

void EnterClicks(QWidget* field, QAbstractButton* button) {
    if (!field || !button) return;
    field->installEventFilter(new CEnterFilter(field, button));
}

void EnterClicks(QComboBox* combo, QAbstractButton* button) {
    if (!combo || !button) return;
    // The keys reach the combo box, its edit field's focus proxy; a key sent to the field
    // alone is caught there.
    auto* filter = new CEnterFilter(combo, button);
    combo->installEventFilter(filter);
    if (combo->lineEdit()) combo->lineEdit()->installEventFilter(filter);
}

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
