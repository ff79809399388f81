#pragma once
// The remote link's waits poll on the user-interface thread; this keeps the windows
// painting meanwhile, lets the key filter see Escape and the mouse, and tells in the
// status bar that a long wait is the console's and how to end it.
#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include "kelvo/target/PioLink.h"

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

private:
    QString m_before;
};

}  // namespace kelvo
