#pragma once
// "RS232": the RS232 card, its PIO port and its two TMS9902.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/Rs232PageModel.h"

namespace kelvo {

class CRS232Page : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 166 };
    explicit CRS232Page(CDebuggerApp& app, QWidget* parent = nullptr);
    CRS232PageModel& Rs232() const { return static_cast<CRS232PageModel&>(Model()); }
};

}  // namespace kelvo
