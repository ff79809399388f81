#pragma once
// The remote link's waits poll on the user-interface thread; this keeps the windows
// painting meanwhile and lets the key filter see Escape and the mouse.
#include <QCoreApplication>

#include "kelvo/target/PioLink.h"

namespace kelvo {

class CQtLinkIdle : public CLinkIdle {
public:
    void Idle() override { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }
};

}  // namespace kelvo
