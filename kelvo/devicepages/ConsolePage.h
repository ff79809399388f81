#pragma once
// "Console": the TI-99/4A console as a simulated device and its CRU-controlled features.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/ConsolePageModel.h"

namespace kelvo {

class CConsolePage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 212 };
    explicit CConsolePage(CDebuggerApp& app, QWidget* parent = nullptr);
    CConsolePageModel& Console() const { return static_cast<CConsolePageModel&>(Model()); }
};

}  // namespace kelvo
