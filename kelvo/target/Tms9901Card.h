#pragma once
// The TMS9901 of the console: interrupt mask and lines, the 14-bit decrementer, the
// keyboard columns and rows and the I/O pins, all on CRU addresses below >0400.  Its
// CRU words are the CCard ones: the output word is what the processor wrote (mode,
// mask, pin outputs), the input word what it reads (lines active low, pin levels).
#include <array>
#include <cstdint>

#include "kelvo/target/Card.h"

namespace plat {
class KeyState;
}

// Fills the eight keyboard columns (bit n: the key of row n is down) from the PC keys
// held now.
void ScanPcKeyboard(const plat::KeyState& keys, std::array<std::uint8_t, 8>& matrix);

class C9901Card : public CCard {
public:
    C9901Card();

    // Tick and UpdateInterrupt run once per instruction: inline, for the bus's direct calls.
    int Tick(int cycles, std::int64_t) override { return m_decrementer == 0 ? 0 : Count(cycles); }
    void Reset(int kind) override;

    int CruWrite(int cruAddress, int value, int bitCount, int side) override;
    int CruRead(int cruAddress, int& value, int bitCount, int side) override;

    // lines: the devices' interrupt lines ORed (bit 0 INT1, bit 1 INT2).  Returns the
    // level-1 request to the processor.
    int UpdateInterrupt(int lines) override {
        const std::uint32_t out = m_cruOut;
        std::uint32_t enabled = out & 0xFFFEu;
        if (m_decrementer != 0) enabled &= ~0x8u;
        // INT1 and INT2 read 0 while their line is driven.
        std::uint32_t in = m_cruIn | 0x6;
        if ((lines & 1) || m_forcedPeInterrupt) in &= ~0x2u;
        if (lines & 2) in &= ~0x4u;
        m_cruIn = in;
        m_interrupt = ((enabled & ~in) != 0) || (m_timerExpiries == 1 && (out & 0x8));
        return static_cast<int>(m_interrupt);
    }

    // The keyboard matrix from plat::Keys(), as the console reads it in the middle of a
    // row read.
    void ScanPcKeyboard();

    bool ClockMode() const { return m_cruOut & 1; }
    // The decrementer's part of Tick.
    int Count(int cycles);

    CDeviceField<std::uint32_t> m_forcedPeInterrupt = 0;  // holds INT1 asserted
    std::uint32_t m_prescaler = 0;          // cycles not yet worth a decrementer step
    std::uint32_t m_clockWritten = 0;       // the clock register changed in clock mode
    std::array<std::uint8_t, 8> m_keyboard{};  // by column; bit n: the key of row n is down
    CDeviceField<std::uint32_t> m_timerExpiries = 0;  // since the last acknowledgement
    std::uint16_t m_readRegister = 0;       // what clock mode reads
    CDeviceField<std::uint16_t> m_decrementer = 0;  // 0: stopped
    CBusField<std::uint16_t> m_clockRegister = 0;     // 14-bit start value
    CDeviceField<std::uint32_t> m_interrupt = 0;  // the request to the processor
    std::uint16_t m_pinDirections = 0;      // pins written as outputs since the last reset
};
