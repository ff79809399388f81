#pragma once
// "USB DC": the USB device controller of the USB-SM card, its registers and its sixteen
// endpoints.  The page has none of the card pages' common rows; it lives in the chip.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/UsbdcPageModel.h"

namespace kelvo {

class CUsbdcPage : public CCardPage {
    Q_OBJECT
public:
    enum : int { kTemplate = 246 };
    explicit CUsbdcPage(CDebuggerApp& app, QWidget* parent = nullptr);
    CUsbdcPageModel& Usbdc() const { return static_cast<CUsbdcPageModel&>(Model()); }

    // "View": shows endpoint k's buffer in a Memory window (set where the page is made).
    std::function<void(int endpoint)> m_view;
    // The "Register bits" dialog of the "?" buttons; tests put their own in place.
    std::function<bool(CRegisterBits&)> m_explain;
};

}  // namespace kelvo
