/*
 * Models the port's registers and connector pins in memory. Read and Write wrap Fetch and Store,
 * which hold the register behaviour, with the log entry and the call to the peer. The peer runs
 * before a read and after a write, so it can set the input pins in time for the PC side and see
 * what was just written. The mode in the top three bits of m_ecr decides what the registers from
 * 0x400 mean, whether the FIFO is in use and whether the data lines can turn around.
 */
#include "platform/ParportSim.h"

namespace plat {

namespace {
// Which input pin drives which status bit, and whether the register inverts it.
struct StatusPin {
    int pin;
    int bit;
    bool inverted;
};
constexpr StatusPin kStatusPins[] = {
    {11, 7, true}, {10, 6, false}, {12, 5, false}, {13, 4, false}, {15, 3, false},
};
struct ControlPin {
    int pin;
    int bit;
    bool inverted;
};
constexpr ControlPin kControlPins[] = {
    {1, 0, true}, {14, 1, true}, {16, 2, false}, {17, 3, true},
};
}  // namespace

SimulatedParport::SimulatedParport(std::uint16_t base, unsigned fifoSize)
    : m_base(base), m_fifoSize(fifoSize) {}

bool SimulatedParport::Reaches(unsigned offset) const {
    if (offset < 8) return true;
    return m_hasEcp && offset >= 0x400 && offset <= 0x402;
}

// A pin is high when its register bit differs from its inverted flag. With the control register at
// 0x0C, pins 1, 14 and 16 are high and pin 17 is low.
bool SimulatedParport::OutputPin(int pin) const {
    for (const auto& p : kControlPins)
        if (p.pin == pin) return (((m_control >> p.bit) & 1) != 0) != p.inverted;
    return false;
}

void SimulatedParport::SetInputPin(int pin, bool high) {
    // Other pins are ignored. Pin 14 passes this test, but no status bit is taken from it.
    if (pin < 10 || pin > 15) return;
    const std::uint8_t bit = std::uint8_t(1u << (pin - 10));
    m_inputPins = high ? (m_inputPins | bit) : (m_inputPins & ~bit);
}

bool SimulatedParport::InputPin(int pin) const {
    if (pin < 10 || pin > 15) return true;
    return (m_inputPins >> (pin - 10)) & 1;
}

bool SimulatedParport::PcDrivesData() const {
    // In the standard mode the port has no input direction; elsewhere bit 5 turns the
    // data lines around.
    if (m_hasEcp && EcrMode() == 0) return true;
    return (m_control & 0x20) == 0;
}

std::uint8_t SimulatedParport::DataLines() const { return PcDrivesData() ? m_data : m_peerData; }

bool SimulatedParport::FifoMode() const {
    const unsigned mode = EcrMode();
    return mode == 2 || mode == 3 || mode == 6;
}

void SimulatedParport::SetEcr(std::uint8_t value) {
    const unsigned mode = value >> 5;
    // Going back to a non-FIFO standard mode discards whatever the FIFO held.
    if (mode <= 1) m_fifo.clear();
    // The two lowest bits are not stored: Fetch works out full and empty from the FIFO at each
    // read.
    m_ecr = value & 0xFC;
}

// Not free of side effects: reading 0x400 in a FIFO mode takes a byte out of the FIFO.
std::uint8_t SimulatedParport::Fetch(unsigned offset) {
    switch (offset) {
    case portreg::Data:
        return DataLines();
    case portreg::Status: {
        std::uint8_t s = 0x06;  // IRQ* and the reserved bit idle high
        // With every input pin high, pins 10, 12, 13 and 15 add 0x78 and the inverted pin 11 adds
        // nothing, so the status reads 0x7E.
        for (const auto& p : kStatusPins)
            if (InputPin(p.pin) != p.inverted) s |= std::uint8_t(1u << p.bit);
        if (m_eppTimeout) s |= 1;
        return s;
    }
    case portreg::Control:
        return m_control;
    case 3: case 4: case 5: case 6: case 7:
        return m_epp[offset];
    default:
        break;
    }
    if (!m_hasEcp) return 0xFF;
    if (offset == 0x400) {
        if (EcrMode() == 7) return m_configA;
        if (!FifoMode() || m_fifo.empty()) return 0xFF;
        const std::uint8_t v = m_fifo.front();
        m_fifo.pop_front();
        return v;
    }
    if (offset == 0x401) return EcrMode() == 7 ? m_configB : 0xFF;
    if (offset == 0x402) {
        std::uint8_t v = m_ecr & 0xFC;
        if (FifoMode() && m_fifo.size() >= m_fifoSize) v |= 2;
        // Outside the FIFO modes the FIFO counts as empty, so the initial 0x15 reads back as 0x15:
        // 0x14 stored plus the empty bit.
        if (!m_fifoNeverEmpty && (!FifoMode() || m_fifo.empty())) v |= 1;
        return v;
    }
    return 0xFF;
}

void SimulatedParport::Store(unsigned offset, std::uint8_t value) {
    switch (offset) {
    case portreg::Data:
        // In the ECP mode base+0 is the address FIFO, not the data latch.
        if (m_hasEcp && EcrMode() == 3) {
            // A byte written to a full FIFO is lost, here and at 0x400.
            if (m_fifo.size() < m_fifoSize) m_fifo.push_back(value);
        } else {
            m_data = value;
        }
        return;
    case portreg::Status:
        // Writing 1 to bit 0 clears the EPP time-out on the chips that latch it.
        if (value & 1) m_eppTimeout = false;
        return;
    case portreg::Control:
        m_control = value;
        return;
    case 3: case 4: case 5: case 6: case 7:
        m_epp[offset] = value;
        return;
    default:
        break;
    }
    if (!m_hasEcp) return;
    if (offset == 0x400) {
        if (EcrMode() == 7)
            m_configA = value;
        else if (FifoMode() && m_fifo.size() < m_fifoSize)
            m_fifo.push_back(value);
    } else if (offset == 0x401) {
        if (EcrMode() == 7) m_configB = value;
    } else if (offset == 0x402) {
        SetEcr(value);
    }
}

std::uint8_t SimulatedParport::Read(unsigned offset) {
    // Must come before Fetch, or the value would show the pins as they were before the peer
    // reacted. A peer that calls Read or Write from OnAccess is itself called again.
    Touch();
    const std::uint8_t v = Fetch(offset);
    Record(false, offset, 8, v);
    return v;
}

void SimulatedParport::Write(unsigned offset, std::uint8_t value) {
    Record(true, offset, 8, value);
    Store(offset, value);
    Touch();
}

void SimulatedParport::Write16(unsigned offset, std::uint16_t value) {
    // One entry of width 16 and one call of the peer, although two registers change. Writing
    // 0x1234 at offset 4 puts 0x34 in register 4 and 0x12 in register 5.
    Record(true, offset, 16, value);
    Store(offset, std::uint8_t(value));
    Store(offset + 1, std::uint8_t(value >> 8));
    Touch();
}

void SimulatedParport::Write32(unsigned offset, std::uint32_t value) {
    Record(true, offset, 32, value);
    // Lowest byte first, to rising offsets: a write at offset 4 fills the registers 4 to 7.
    for (unsigned i = 0; i < 4; ++i) Store(offset + i, std::uint8_t(value >> (8 * i)));
    Touch();
}

}  // namespace plat
