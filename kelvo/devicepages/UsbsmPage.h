#pragma once
// "USB-SM": the USB-SM card, its StrataFlash EEPROM and its SmartMedia card.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/UsbsmPageModel.h"

namespace kelvo {

class CUsbsmPage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 214 };
    explicit CUsbsmPage(CDebuggerApp& app, QWidget* parent = nullptr);
    CUsbsmPageModel& Usbsm() const { return static_cast<CUsbsmPageModel&>(Model()); }

    // The open-file dialog of the SmartMedia card's "Change"; tests put their own in place.
    std::function<QString(const QString& folder)> m_chooseCard;
    // The "Register bits" dialog of the "?" buttons; tests put their own in place.
    std::function<bool(CRegisterBits&)> m_explain;
};

}  // namespace kelvo
