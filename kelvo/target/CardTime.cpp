/*
 * Hands the time that Pass has counted to the two cards, either early through Settle or once the
 * quiet span has run out.
 */
#include "kelvo/target/CardTime.h"

#include <algorithm>

#include "kelvo/target/IdeCard.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/UsbsmCard.h"

void CCardTime::Settle() {
    if (owner) owner->CatchUpDevices();
    const std::int64_t lag = quietSet - left;
    quietSet = left = 0;
    if (lag <= 0) return;
    if (ide) ide->Drain(lag);
    if (usbsm) usbsm->Drain(lag);
}

int CCardTime::TickBoth(std::int64_t ns) {
    // Pass has already taken ns off. With quietSet 100, left 30 and ns 40, left is -10 here and 30
    // again afterwards, so Settle drains 70 and the ticks below deliver the 40.
    left += ns;  // what was counted before this instruction
    Settle();
    ide->CIdeCard::Tick(0, ns);
    usbsm->CUsbsmCard::Tick(0, ns);
    lines = ide->CIdeCard::GetInterruptLines() | usbsm->CUsbsmCard::GetInterruptLines();
    quietSet = left = std::min(ide->QuietNs(), usbsm->QuietNs());
    return lines;
}
