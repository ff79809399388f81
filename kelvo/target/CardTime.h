#pragma once
// Time of the IDE and USB-SM cards on the simulator's direct path.  After every
// instruction the simulator gives them the instruction's nanoseconds; until `left` has run
// out nothing can happen on either card (no flag, no clock step, no timer, no change of
// their interrupt lines), so the time is only counted.  Every operation of the cards and
// their chips first settles: the counted time goes to their countdowns, and the next
// instruction ticks them again.  Whoever changes the cards' fields directly (a Devices
// page, the Bus window) settles first too.  The simulator counts time for all its ticking
// devices before it gives any to Pass (Simulator.h, CatchUpDevices): settling takes that
// in first.
#include <cstdint>

class CIdeCard;
class CSimulator;
class CUsbsmCard;

struct CCardTime {
    std::int64_t left = 0;      // ns until something can happen on one of the cards
    std::int64_t quietSet = 0;  // left as it was worked out: the difference is counted time
    int lines = 0;              // both cards' interrupt lines
    CIdeCard* ide = nullptr;
    CUsbsmCard* usbsm = nullptr;
    CSimulator* owner = nullptr;  // whose counted time comes first

    [[gnu::always_inline]] int Pass(std::int64_t ns) {
        if ((left -= ns) > 0) return lines;
        return TickBoth(ns);
    }
    void Settle();

private:
    int TickBoth(std::int64_t ns);
};
