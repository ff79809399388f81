#pragma once
// "SAMS": the SAMS memory card in its three kinds.
#include "kelvo/devicepages/AmsPageModel.h"
#include "kelvo/devicepages/CardPage.h"

namespace kelvo {

class CAmsPage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 209 };
    explicit CAmsPage(CDebuggerApp& app, QWidget* parent = nullptr);
    CAmsPageModel& Ams() const { return static_cast<CAmsPageModel&>(Model()); }
};

}  // namespace kelvo
