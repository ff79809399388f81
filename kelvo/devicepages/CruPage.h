#pragma once
// "CRU": sixteen output and sixteen input bits at any CRU address (the application owns
// this page; it has no device).
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/CruPageModel.h"

namespace kelvo {

class CCruPage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 145 };
    explicit CCruPage(CDebuggerApp& app, QWidget* parent = nullptr);
    CCruPageModel& Cru() const { return static_cast<CCruPageModel&>(Model()); }
};

}  // namespace kelvo
