/*
 * Declares a card page built around one C9901PageModel, with typed access to it.
 */
#pragma once
// "9901": the console's TMS9901 interface chip.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/Tms9901PageModel.h"

namespace kelvo {

class C9901Page : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 152 };
    explicit C9901Page(CDebuggerApp& app, QWidget* parent = nullptr);
    // The downcast holds because the constructor gives the base a C9901PageModel.
    C9901PageModel& Chip() const { return static_cast<C9901PageModel&>(Model()); }
};

}  // namespace kelvo
