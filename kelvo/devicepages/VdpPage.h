#pragma once
// "VDP": the TMS9918A's registers, status, address counter, type and video memory.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/VdpPageModel.h"

namespace kelvo {

class CVdpPage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 174 };
    explicit CVdpPage(CDebuggerApp& app, QWidget* parent = nullptr);
    CVdpPageModel& Vdp() const { return static_cast<CVdpPageModel&>(Model()); }
};

}  // namespace kelvo
