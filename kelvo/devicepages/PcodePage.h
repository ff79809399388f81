/*
 * Declares the p-code page. Its constructor hands the base a CPcodePageModel, which is what makes
 * the downcast in Pcode() valid.
 */
#pragma once
// "p-code": the p-code card.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/PcodePageModel.h"

namespace kelvo {

class CpCodePage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 206 };
    explicit CpCodePage(CDebuggerApp& app, QWidget* parent = nullptr);
    CPcodePageModel& Pcode() const { return static_cast<CPcodePageModel&>(Model()); }
};

}  // namespace kelvo
