/*
 * Hands single bytes over with two handshake lines. Sending waits until the input line is active,
 * puts the byte out, pulses the output line and waits for the input line to be released; receiving
 * pulls the output line first and reads after the answer. StartTimer must run before a transfer,
 * or a wait on a silent peer never ends.
 */
#include "portutils/transfer/Handshake.h"

namespace portio {

namespace reg = plat::portreg;

void CHandshake::StartTimer() {
    m_running = true;
    m_fired = false;
    m_deadlineUs = m_clock.SteadyUs() + std::uint64_t(m_timeoutMs) * 1000;
}

void CHandshake::RestartTimer() {
    // A time-out that has gone off stays noticed: re-arming does not take it back.
    m_running = true;
    m_deadlineUs = m_clock.SteadyUs() + std::uint64_t(m_timeoutMs) * 1000;
}

bool CHandshake::Expired() {
    if (m_fired) return true;
    if (m_running && m_clock.SteadyUs() >= m_deadlineUs) m_fired = true;
    return m_fired;
}

std::uint8_t CHandshake::IdleControl(std::uint8_t c) const {
    // Initialize is the one output line that the control register does not invert.
    if (m_outMask == 0x04) return std::uint8_t(c | m_outMask);
    return std::uint8_t(c & ~m_outMask);
}

bool CHandshake::InputActive() {
    // Busy is the one inverted status line: its bit reads 1 when the pin is low.
    const std::uint8_t active = m_inMask == 0x80 ? 0x80 : 0x00;
    return (m_port.Read(reg::Status) & m_inMask) == active;
}

bool CHandshake::Wait(bool active) {
    for (;;) {
        // The line is checked before the clock, so a level already reached counts even with a
        // time-out of 0.
        if (InputActive() == active) return true;
        if (Expired()) return false;
        if (m_idle) m_idle();
    }
}

int CHandshake::SendByte(std::uint8_t value, std::uint8_t c) {
    if (!Wait(true)) return 0;
    // Data goes out before the output line announces it.
    m_port.Write(reg::Data, value);
    m_port.Write(reg::Control, std::uint8_t(c ^ m_outMask));
    if (!Wait(false)) return 0;
    m_port.Write(reg::Control, c);
    RestartTimer();
    return 1;
}

int CHandshake::ReceiveByte(std::uint8_t c) {
    m_port.Write(reg::Control, std::uint8_t(c ^ m_outMask));
    if (!Wait(true)) return -1;
    const std::uint8_t value = m_port.Read(reg::Data);
    m_port.Write(reg::Control, c);
    if (!Wait(false)) return -1;
    RestartTimer();
    return value;
}

}  // namespace portio
