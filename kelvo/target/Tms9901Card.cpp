/*
 * Emulates the TMS9901 interface chip: 32 CRU bits, an interval timer and the keyboard matrix read
 * through its pins. Bit 0 switches the CRU bits between the input and output lines and the clock
 * registers, and the side argument selects the output side (nonzero) or the input side (zero).
 * Count advances the timer and raises its interrupt. Reads of the row lines rescan the PC keyboard
 * and return the column that the program selected through earlier output writes.
 */
#include "kelvo/target/Tms9901Card.h"

#include <cstring>

#include "platform/KeyState.h"

namespace {

// Keyboard matrix by column, rows 0 to 7.  Upper case and digits are the keys they show;
// the lower-case letters stand for the keys without a character: f fctn, s shift,
// c ctrl, e enter.  Columns 6 and 7 hold no keys.
constexpr const char* kMatrix[6] = {
    "= e\0fsc\0", ".LO92SWX", ",KI83DEC", "MJU74FRV", "NHY65GTB", "/;P01AQZ",
};

// The place in the string is the row: '1' is the fifth character of column 5, so it sets matrix[5]
// to 0x10. The test for key 0 is needed because column 0 holds null characters where no key is.
void Press(std::array<std::uint8_t, 8>& matrix, char key) {
    for (int col = 0; col < 6; ++col)
        for (int row = 0; row < 8; ++row)
            if (key && kMatrix[col][row] == key) {
                matrix[col] |= static_cast<std::uint8_t>(1 << row);
                return;
            }
}

// Lifts the key however many PC keys pressed it, as the matrix keeps no count.
void Release(std::array<std::uint8_t, 8>& matrix, char key) {
    for (int col = 0; col < 6; ++col)
        for (int row = 0; row < 8; ++row)
            if (kMatrix[col][row] == key) matrix[col] &= static_cast<std::uint8_t>(~(1 << row));
}

struct PcKey {
    int code;
    const char* keys;  // TI keys pressed
};

// Windows virtual-key codes: Shift, Ctrl, Alt (as fctn), Enter and space.
constexpr PcKey kPlainKeys[] = {
    {16, "s"}, {17, "c"}, {18, "f"}, {13, "e"}, {32, " "},
};

// PC keys that stand for TI key combinations.  With the PC shift down the shifted keys
// apply, and some of them must let the TI shift go to give the character the PC shows.
struct Combination {
    int code1, code2;
    const char* keys;
    const char* shiftedKeys;  // null: the same as keys
    bool releaseShift;
};

constexpr Combination kCombinations[] = {
    {8, 37, "fS", nullptr, false},    // Backspace, Left
    {38, -1, "fE", nullptr, false},   // Up
    {39, -1, "fD", nullptr, false},   // Right
    {40, -1, "fX", nullptr, false},   // Down
    {45, -1, "f2", nullptr, false},   // Insert
    {46, -1, "f1", nullptr, false},   // Delete
    {106, -1, "s8", nullptr, false},  // pad *
    {107, 187, "=", nullptr, false},  // pad +, = +
    {109, 189, "s/", "fU", false},    // pad -, - _
    {110, 190, ".", nullptr, false},  // pad ., . >
    {111, -1, "/", nullptr, false},   // pad /
    {188, -1, ",", nullptr, false},   // , <
    {186, -1, ";", nullptr, false},   // ; :
    {191, -1, "/", "fI", false},      // / ?
    {192, -1, "fC", "fW", true},      // ` ~
    {219, -1, "fR", "fF", true},      // [ {
    {220, -1, "fZ", "fA", true},      // backslash |
    {221, -1, "fT", "fG", true},      // ] }
    {222, -1, "fO", "fP", true},      // ' "
};

}  // namespace

// The order matters: the plain keys press the TI shift first, and a combination may then lift it.
// PC Shift with [ presses s, then f and F, then releases s, which leaves fctn F for the {
// character.
void ScanPcKeyboard(const plat::KeyState& keys, std::array<std::uint8_t, 8>& matrix) {
    matrix.fill(0);
    for (const PcKey& k : kPlainKeys)
        if (keys.IsDown(k.code)) Press(matrix, k.keys[0]);
    for (int code = 'A'; code <= 'Z'; ++code)
        if (keys.IsDown(code)) Press(matrix, static_cast<char>(code));
    for (int digit = 0; digit < 10; ++digit)
        if (keys.IsDown('0' + digit) || keys.IsDown(96 + digit))
            Press(matrix, static_cast<char>('0' + digit));
    // Taken from the PC, not from the matrix, since combinations press and release the TI shift as
    // they go.
    bool shift = keys.IsDown(16);
    for (const Combination& c : kCombinations) {
        if (!keys.IsDown(c.code1) && !(c.code2 >= 0 && keys.IsDown(c.code2))) continue;
        const char* ti = shift && c.shiftedKeys ? c.shiftedKeys : c.keys;
        for (const char* p = ti; *p; ++p) Press(matrix, *p);
        if (shift && c.releaseShift) Release(matrix, 's');
    }
}

C9901Card::C9901Card() { C9901Card::Reset(3); }

void C9901Card::ScanPcKeyboard() { ::ScanPcKeyboard(plat::Keys(), m_keyboard); }

void C9901Card::Reset(int kind) {
    // Kinds 0 and 2 leave the chip alone. Kind 4, used by CruWrite for a reset by program, keeps
    // the clock register, so the timer's interval survives.
    if (kind == 0 || kind == 2) return;
    m_pinDirections = 0;
    m_cruOut = 0;
    m_interrupt = 0;
    m_timerExpiries = 0;
    m_cruIn = 0xF8031FFE;
    if (kind < 4) m_clockRegister = 0;
}

int C9901Card::CruWrite(int cruAddress, int value, int bitCount, int side) {
    if (cruAddress < 0 || cruAddress >= 0x0400) return 0;
    if (bitCount < 1) return 1;
    if (bitCount > 16) bitCount = 16;
    // The address picks one of 32 bits and repeats every 64. Address 0x24 with 3 bits and value 5
    // gives first 18, mask 0x1C0000 and bits 0x140000; what would pass bit 31 is cut off, not
    // wrapped round.
    int first = (cruAddress & 0x3E) / 2;
    std::uint64_t low = (1ull << bitCount) - 1;
    std::uint32_t mask = static_cast<std::uint32_t>(low << first);
    std::uint32_t bits = static_cast<std::uint32_t>((static_cast<std::uint32_t>(value) & low) << first);

    // Entering clock mode freezes the count in the read register; leaving it starts the timer from
    // the clock register, but only if that was written meanwhile. Bit 0 is stored before the mode
    // is asked, so the rest of the same transfer already goes to the new mode.
    if ((mask & 1) && (bits & 1) != (m_cruOut & 1)) {
        if (bits & 1) {
            m_readRegister = m_decrementer;
        } else if (m_clockWritten) {
            m_timerExpiries = 0;
            m_clockWritten = 0;
            m_decrementer = m_clockRegister;
        }
        m_cruOut = (m_cruOut & ~1u) | (bits & 1);
    }

    if (!ClockMode()) {
        if (side) {
            m_cruOut = (m_cruOut & ~mask) | bits;
            // Bits 16 to 31 are pins, and a driven pin reads back its own level.
            std::uint32_t pins = mask & 0xFFFF0000u;
            m_cruIn = (m_cruIn & ~pins) | (bits & pins);
            // Writing bit 3, with either value, acknowledges the timer: Count raises an interrupt
            // only on the first expiry after this.
            if (mask & 0x8) m_timerExpiries = 0;
            m_pinDirections |= static_cast<std::uint16_t>(mask >> 16);
        } else {
            // INT7..INT15 are the pins P15..P7: input bits 7+k and 31-k are one line.
            for (int k = 0; k < 9; ++k) {
                std::uint32_t pair = (1u << (7 + k)) | (1u << (31 - k));
                if (mask & pair) mask |= pair;
                if (bits & pair) bits |= pair;
            }
            m_cruIn = (m_cruIn & ~mask) | bits;
        }
        return 1;
    }

    // The 14 clock bits are transfer bits 1 to 14, below the control bit 15.
    std::uint16_t clockMask = static_cast<std::uint16_t>((mask >> 1) & 0x3FFF);
    std::uint16_t clockBits = static_cast<std::uint16_t>((bits >> 1) & 0x3FFF);
    if (side) {
        m_clockRegister = static_cast<std::uint16_t>((m_clockRegister & ~clockMask) | clockBits);
        if (clockMask) m_clockWritten = 1;
        if ((mask & 0x8000) && !(bits & 0x8000)) Reset(4);
    } else {
        m_readRegister = static_cast<std::uint16_t>((m_readRegister & ~clockMask) | clockBits);
        m_decrementer = m_readRegister;
        // Bit 15 is inverted here as in CruRead: 0 means that an interrupt is waiting.
        if (mask & 0x8000) m_interrupt = (bits & 0x8000) ? 0 : 1;
    }
    return 1;
}

int C9901Card::CruRead(int cruAddress, int& value, int bitCount, int side) {
    if (cruAddress < 0 || cruAddress >= 0x0400) return 0;
    if (bitCount < 1) bitCount = 1;
    if (bitCount > 16) bitCount = 16;
    int first = (cruAddress & 0x3E) / 2;
    std::uint32_t word;
    if (!ClockMode()) {
        if (side) {
            word = m_cruOut;
        } else {
            if (first >= 3 && first <= 10) {
                ScanPcKeyboard();
                // Row lines are low when pressed, so all eight are raised before the selected
                // column's keys pull theirs down. With '1' held and column 5 selected, 0x10 << 3
                // clears bit 7.
                m_cruIn |= 0x07F8;
                int column = (m_cruOut >> 18) & 7;
                m_cruIn &= ~(static_cast<std::uint32_t>(m_keyboard[column]) << 3);
                // With P5 low the alpha-lock key is on row 7's line, and it reads engaged.
                if (!(m_cruOut & (1u << 21))) m_cruIn &= ~(1u << 7);
            }
            word = m_cruIn;
        }
    } else if (side) {
        word = m_clockRegister * 2u + 1u;
    } else {
        word = m_readRegister * 2u + 1u + (m_interrupt ? 0u : 0x8000u);
    }
    value = static_cast<int>((static_cast<std::uint64_t>(word) >> first) &
                                       ((1ull << bitCount) - 1));
    return 1;
}

int C9901Card::Count(int cycles) {
    if (cycles > 0) m_prescaler += static_cast<std::uint32_t>(cycles);
    // One timer step is 64 cycles and the remainder is carried over: 100 cycles give one step and
    // keep 36.
    std::uint32_t steps = m_prescaler / 64;
    m_prescaler %= 64;
    if (steps == 0) return 0;
    if (m_decrementer > steps) {
        m_decrementer = static_cast<std::uint16_t>(m_decrementer - steps);
    } else {
        // Steps past zero come off the new interval: with register 10, count 3 and 5 steps, the
        // count becomes 10 - 2 = 8. A zero register would divide by zero, so it is handled apart.
        // Several intervals passed in one call count as one expiry.
        if (m_clockRegister == 0)
            m_decrementer = 0;
        else
            m_decrementer = static_cast<std::uint16_t>(
                m_clockRegister - ((steps - m_decrementer) % m_clockRegister));
        ++m_timerExpiries;
        if (m_timerExpiries == 1 && (m_cruOut & 0x8)) m_interrupt = 1;
    }
    // Outside clock mode the read register follows the count; in clock mode it holds still, so a
    // program can read it in pieces.
    if (!ClockMode()) m_readRegister = m_decrementer;
    return 0;
}

