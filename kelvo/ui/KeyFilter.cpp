#include "kelvo/ui/KeyFilter.h"

#include "kelvo/resources/TabOrder.h"
#include "kelvo/target/PioLink.h"
#include "platform/KeyState.h"

#include <QDialog>
#include <QThread>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>

namespace kelvo {

namespace {

struct KeyRow {
    int qt;
    int vk;
};

constexpr KeyRow kKeys[] = {
    {Qt::Key_Escape, plat::vk::Escape},   {Qt::Key_Backspace, plat::vk::Back},
    {Qt::Key_Tab, plat::vk::Tab},         {Qt::Key_Return, plat::vk::Return},
    {Qt::Key_Enter, plat::vk::Return},    {Qt::Key_Shift, plat::vk::Shift},
    {Qt::Key_Control, plat::vk::Control}, {Qt::Key_Alt, plat::vk::Menu},
    {Qt::Key_Pause, plat::vk::Pause},     {Qt::Key_CapsLock, plat::vk::Capital},
    {Qt::Key_Space, plat::vk::Space},     {Qt::Key_PageUp, plat::vk::Prior},
    {Qt::Key_PageDown, plat::vk::Next},   {Qt::Key_End, plat::vk::End},
    {Qt::Key_Home, plat::vk::Home},       {Qt::Key_Left, plat::vk::Left},
    {Qt::Key_Up, plat::vk::Up},           {Qt::Key_Right, plat::vk::Right},
    {Qt::Key_Down, plat::vk::Down},       {Qt::Key_Insert, plat::vk::Insert},
    {Qt::Key_Delete, plat::vk::Delete},   {Qt::Key_Semicolon, plat::vk::Oem1},
    {Qt::Key_Equal, plat::vk::OemPlus},   {Qt::Key_Comma, plat::vk::OemComma},
    {Qt::Key_Minus, plat::vk::OemMinus},  {Qt::Key_Period, plat::vk::OemPeriod},
    {Qt::Key_Slash, plat::vk::Oem2},      {Qt::Key_QuoteLeft, plat::vk::Oem3},
    {Qt::Key_BracketLeft, plat::vk::Oem4}, {Qt::Key_Backslash, plat::vk::Oem5},
    {Qt::Key_BracketRight, plat::vk::Oem6}, {Qt::Key_Apostrophe, plat::vk::Oem7},
};

}  // namespace

int CKeyFilter::VirtualKey(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return plat::vk::F1 + (qtKey - Qt::Key_F1);
    for (const KeyRow& r : kKeys)
        if (r.qt == qtKey) return r.vk;
    return 0;
}

bool CKeyFilter::DuringWait(CPioLink& link, QObject* watched, QEvent* event) {
    // The window system gives input to a window first, which hands it on to the widget
    // under the focus or the mouse: taken at the window, it would never be heard.
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        // The key table hears every key still (a program the simulated console runs while
        // it is awaited scans its keyboard), and Escape also stops a walk whose step waits.
        if (!k->isAutoRepeat())
            if (int vk = VirtualKey(k->key())) {
                if (event->type() == QEvent::KeyRelease) {
                    m_keys.Release(vk);
                } else {
                    m_keys.Press(vk);
                    if (vk == plat::vk::Escape) link.AskStop();
                }
            }
        return true;
    }
    case QEvent::ShortcutOverride:
        // Accepted, the key is not taken as a shortcut of a menu item or button either.
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress) {
                m_keys.Press(plat::vk::LButton);
                link.AskStop();
            } else if (event->type() == QEvent::MouseButtonRelease) {
                m_keys.Release(plat::vk::LButton);
            }
        }
        return true;
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool CKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (CPioLink* link = Link()) {
        if (link->Waiting()) return DuringWait(*link, watched, event);
        // A new press outside a wait begins the user's next command: the stop that ended
        // the last one is over.  Not a press in a loop the stopped command itself runs (the
        // message box that tells it was stopped): the rest of that command stays stopped.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) &&
            link->Stopped() && QThread::currentThread()->loopLevel() <= link->StopLevel())
            link->ClearStop();
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        // The same key event reaches the filter once per widget it travels through.
        if (k->isAutoRepeat() || !watched->isWidgetType()) break;
        if (int vk = VirtualKey(k->key())) {
            if (event->type() == QEvent::KeyPress) m_keys.Press(vk);
            else m_keys.Release(vk);
            // The Escape that stops a run must not also close or cancel something.
            if (vk == plat::vk::Escape && Running()) return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress) m_keys.Press(plat::vk::LButton);
            else m_keys.Release(plat::vk::LButton);
            // The click that stops a run is taken, as from the message queue.
            if (Running()) return true;
        }
        break;
    case QEvent::Show:
        // Our own dialogs take their tab order from their layout when they first show;
        // Qt's standard dialogs keep theirs.
        if (auto* d = qobject_cast<QDialog*>(watched); d && !d->property("tabsByPlace").toBool() &&
                                                       !qobject_cast<QFileDialog*>(d) &&
                                                       !qobject_cast<QMessageBox*>(d) &&
                                                       !qobject_cast<QInputDialog*>(d)) {
            d->setProperty("tabsByPlace", true);
            OrderTabsByPlace(d);
        }
        break;
    default:
        break;
    }
    return false;
}

}  // namespace kelvo
