#pragma once
// The remote link's waits poll on the user-interface thread; this keeps the windows
// painting meanwhile, lets the key filter see Escape and the mouse, and tells in the
// status bar that a long wait is the console's and how to end it.
#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include "kelvo/target/PioLink.h"
#include "platform/UserPrompt.h"

namespace kelvo {

class CQtLinkIdle : public CLinkIdle {
public:
    static constexpr const char* kWaitText = "Kelvo waits for the remote console: press Escape or click to stop";

    void Idle() override { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }
    void LongWait(bool on) override {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* frame = qobject_cast<QMainWindow*>(w);
            if (!frame || !frame->statusBar()) continue;
            QStatusBar* bar = frame->statusBar();
            if (on) {
                m_before = bar->currentMessage();
                bar->showMessage(kWaitText);
            } else if (bar->currentMessage() == kWaitText) {
                bar->showMessage(m_before);
            }
            bar->repaint();
        }
    }

    int LoopLevel() const override { return QThread::currentThread()->loopLevel(); }
    // A command that words the failure itself has said so by the time it is over; a
    // window's refresh or button has not, and the user hears it here.
    void Stopped(CPioLink& link) override { TellWhenOver(&link); }

private:
    void TellWhenOver(CPioLink* link) {
        // Bound to this object: a link idle that is gone tells nothing.
        QTimer::singleShot(0, &m_timers, [this, link] {
            if (!link->StopUntold()) return;
            // Still inside the wait that stopped: its command has not had its say yet.
            if (link->Waiting()) return TellWhenOver(link);
            link->NoteStopTold();
            plat::Prompt().Tell("Remote system not answering", "Kelvo");
        });
    }

    QObject m_timers;
    QString m_before;
};

}  // namespace kelvo
