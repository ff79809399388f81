#pragma once
// The machinery every Quorin page shares: its copies of the base and the update mode,
// the "Update:" radio group, the 100 ms timer while the page is in front, and the
// editing flag that pauses the continuous re-read while the user types into a field.
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "portutils/quorin/PortTestApp.h"

namespace quorin {

class CPortPage : public QWidget {
public:
    CPortPage(CPortTestApp& app, const QString& continuousText, QWidget* parent = nullptr);

    void OnSetActive();
    void OnKillActive();
    // One tick of the page's timer.
    void OnTimer();

    int Mode() const { return m_mode; }
    bool Editing() const { return m_editing; }
    std::uint16_t Base() const { return m_base; }
    bool TimerRunning() const { return m_timer.isActive(); }

protected:
    virtual void Activate() = 0;          // what the page reads when it comes to the front
    virtual void ContinuousRead() = 0;    // what it re-reads on every tick in mode 2

    std::uint8_t In(unsigned offset) { return Port().Read(offset); }
    void Out(unsigned offset, std::uint8_t v) { Port().Write(offset, v); }
    plat::ParallelPort& Port() { return m_app.PortAt(m_base); }
    bool WritesOnChange() const { return m_mode != Manual; }

    QGroupBox* UpdateGroup() { return m_updateGroup; }
    // The field sets the editing flag while it has the focus; onLeave runs when it loses it.
    void TrackEditing(QWidget* field, std::function<void()> onLeave = {});
    void SetEditing(bool on);

    // Bit boxes, bit 7 first when composing.
    static void SetBits(QCheckBox* const boxes[8], std::uint8_t v);
    static std::uint8_t GetBits(QCheckBox* const boxes[8]);
    // A box that shows an input bit: it looks like the others but does not take clicks.
    static void ShowOnly(QCheckBox* box) {
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
    }
    static QString Hex2(unsigned v) { return QString::asprintf("%2x", v & 0xFF); }
    // A control whose text shows a register's value keeps the width of its widest value,
    // so that the page does not grow under the sheet when the value changes.  set puts a
    // text into the control; format takes the byte.
    static void ReserveWidest(QWidget* control, const std::function<void(const QString&)>& set, const char* format);

    CPortTestApp& m_app;
    std::uint16_t m_base;
    int m_mode;

private:
    QGroupBox* m_updateGroup;
    QRadioButton* m_radio[3];
    QTimer m_timer;
    bool m_editing = false;
};

}  // namespace quorin
