#pragma once
// The two-line byte handshake with the TI-99/4A: the PC drives one control line (the
// output line), the TI-99/4A one status line (the input line), the data lines carry the
// byte.  Every line is active when its pin is low.
//
// The time-out works like a window timer that is looked at but never taken from the
// queue: it is armed for the transfer, re-armed after every byte that was handshaken
// completely, and once it has gone off every later wait fails at once.
#include <cstdint>
#include <functional>

#include "platform/Clock.h"
#include "platform/Parport.h"

namespace portio {

class CHandshake {
public:
    CHandshake(plat::ParallelPort& port, const plat::Clock& clock) : m_port(port), m_clock(clock) {}

    void SetLines(std::uint8_t outMask, std::uint8_t inMask) {
        m_outMask = outMask;
        m_inMask = inMask;
    }
    void SetTimeout(unsigned ms) { m_timeoutMs = ms; }
    // Called while a wait polls, so the window can repaint and tests can let time pass.
    void SetIdle(std::function<void()> idle) { m_idle = std::move(idle); }

    void StartTimer();
    void RestartTimer();
    void StopTimer() { m_running = false; }
    bool TimedOut() const { return m_fired; }

    // The control value C with the output line at its idle level.
    std::uint8_t IdleControl(std::uint8_t c) const;

    int SendByte(std::uint8_t value, std::uint8_t c);  // 1 or 0
    int ReceiveByte(std::uint8_t c);                   // 0 to 255, or -1

private:
    bool InputActive();
    bool Wait(bool active);
    bool Expired();

    plat::ParallelPort& m_port;
    const plat::Clock& m_clock;
    std::function<void()> m_idle;
    std::uint8_t m_outMask = 0x01, m_inMask = 0x80;
    unsigned m_timeoutMs = 5000;
    std::uint64_t m_deadlineUs = 0;
    bool m_running = false, m_fired = false;
};

}  // namespace portio
