#pragma once
// "Widget": the cartridge port as a three-slot expander.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/WidgetPageModel.h"

namespace kelvo {

class CWidgetPage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 213 };
    explicit CWidgetPage(CDebuggerApp& app, QWidget* parent = nullptr);
    CWidgetPageModel& Widget() const { return static_cast<CWidgetPageModel&>(Model()); }
};

}  // namespace kelvo
