/*
 * Runs the update cycle the pages share. OnSetActive takes base and mode from the application
 * object, lets the page read its registers and starts the timer; OnKillActive hands the mode back
 * and stops it. A tick reaches ContinuousRead only in Continuous mode and while no tracked field
 * has the focus. SetBits and GetBits convert between a byte and its check boxes.
 */
#include "portutils/quorin/PortPage.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>

#include <algorithm>

namespace quorin {

namespace {
// Focus in and out of one field, without a moc'd class.
class FocusWatcher : public QObject {
public:
    FocusWatcher(QObject* parent, std::function<void()> in, std::function<void()> out)
        : QObject(parent), m_in(std::move(in)), m_out(std::move(out)) {}
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::FocusIn || ev->type() == QEvent::FocusOut) {
            // A combo box's list dropping down or closing leaves the user in the field.
            if (static_cast<QFocusEvent*>(ev)->reason() != Qt::PopupFocusReason)
                (ev->type() == QEvent::FocusIn ? m_in : m_out)();
        }
        // The base class returns false, so the field still gets its focus event.
        return QObject::eventFilter(obj, ev);
    }

private:
    std::function<void()> m_in, m_out;
};
}  // namespace

CPortPage::CPortPage(CPortTestApp& app, const QString& continuousText, QWidget* parent)
    : QWidget(parent), m_app(app), m_base(app.m_base), m_mode(app.m_mode) {
    m_updateGroup = new QGroupBox("Update:", this);
    auto* lay = new QHBoxLayout(m_updateGroup);
    const QString texts[3] = {"Manual", "On changes", continuousText};
    const char* names[3] = {"manual", "onChanges", "continuous"};
    for (int i = 0; i < 3; ++i) {
        m_radio[i] = new QRadioButton(texts[i], m_updateGroup);
        m_radio[i]->setObjectName(names[i]);
        lay->addWidget(m_radio[i]);
        // Changes this page's copy only; OnKillActive passes it on to the page that comes next.
        connect(m_radio[i], &QRadioButton::clicked, this, [this, i] { m_mode = i; });
    }
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

void CPortPage::OnSetActive() {
    // The base must be current before Activate, whose register reads go through m_base.
    m_base = m_app.m_base;
    m_mode = m_app.m_mode;
    m_radio[m_mode]->setChecked(true);
    Activate();
    m_timer.start();
}

void CPortPage::OnKillActive() {
    m_app.m_mode = m_mode;
    m_timer.stop();
}

void CPortPage::OnTimer() {
    if (m_mode == Continuous && !m_editing) ContinuousRead();
}

void CPortPage::SetEditing(bool on) {
    m_editing = on;
    // The greyed radio tells the user that the re-read waits while they type.
    m_radio[Continuous]->setEnabled(!(on && m_mode == Continuous));
}

void CPortPage::TrackEditing(QWidget* field, std::function<void()> onLeave) {
    // The watcher is a child of the field and is deleted with it.
    field->installEventFilter(new FocusWatcher(
        field, [this] { SetEditing(true); },
        [this, onLeave] {
            SetEditing(false);
            if (onLeave) onLeave();
        }));
}

// Tries all 256 values, since the width of a digit depends on the font. The control is left with
// the text for 0xFF, so the caller sets its own text afterwards.
void CPortPage::ReserveWidest(QWidget* control, const std::function<void(const QString&)>& set,
                              const char* format) {
    int widest = 0;
    for (unsigned v = 0; v < 256; ++v) {
        set(QString::asprintf(format, v));
        widest = std::max(widest, control->minimumSizeHint().width());
    }
    control->setMinimumWidth(widest);
}

// A null entry is skipped here and counts as 0 in GetBits.
void CPortPage::SetBits(QCheckBox* const boxes[8], std::uint8_t v) {
    for (int i = 0; i < 8; ++i)
        if (boxes[i]) boxes[i]->setChecked((v >> i) & 1);
}

// Boxes 0 and 2 alone give 0x05.
std::uint8_t CPortPage::GetBits(QCheckBox* const boxes[8]) {
    unsigned v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 1) | ((boxes[i] && boxes[i]->isChecked()) ? 1 : 0);
    return std::uint8_t(v);
}

}  // namespace quorin
