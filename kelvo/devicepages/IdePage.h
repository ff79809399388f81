#pragma once
// "IDE": the IDE card, its two drive files, its SRAM and clock pages and its real-time
// clock.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/IdePageModel.h"

namespace kelvo {

class CIdePage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 165 };
    explicit CIdePage(CDebuggerApp& app, QWidget* parent = nullptr);
    CIdePageModel& Ide() const { return static_cast<CIdePageModel&>(Model()); }

    void OnSetActive() override;

    // The open-file dialog of a drive's "Change"; tests put their own in place.
    std::function<QString(const QString& folder)> m_chooseDrive;
    // The "Register bits" dialog of the "?" buttons; tests put their own in place.
    std::function<bool(CRegisterBits&)> m_explain;

private:
    // The "#" list from the model's register numbers.
    void FillRegisters();
};

}  // namespace kelvo
