#include "kelvo/target/RemoteIdeCard.h"

#include "kelvo/target/PioLink.h"

namespace {

std::uint8_t BinToBcd(int n) { return static_cast<std::uint8_t>(((n / 10) * 16 + n % 10) & 0xFF); }
std::uint8_t BcdToBin(int b) { return static_cast<std::uint8_t>(((b / 16) * 10 + b % 16) & 0xFF); }

}  // namespace

// Bits 6-7 carry flags (PM, the alarms' "don't care") only in values that cannot be
// numbers: above 99 in binary, a high digit above 9 in BCD.  Testing the bits alone
// would turn the minutes 40 to 59 and the years 64 to 99 into flags.
std::uint8_t CRemoteIdeCard::ToBcd(int value, int raw, int chip) const {
    value &= 0xFF;
    if (Binary(raw, chip)) return static_cast<std::uint8_t>(value);
    if (value > 99) return static_cast<std::uint8_t>((value & 0xC0) | BinToBcd(value & 0x3F));
    return BinToBcd(value);
}

std::uint8_t CRemoteIdeCard::FromBcd(int value, int raw, int chip) const {
    value &= 0xFF;
    if (Binary(raw, chip)) return static_cast<std::uint8_t>(value);
    if (value >= 0xA0) return static_cast<std::uint8_t>((value & 0xC0) | BcdToBin(value & 0x3F));
    return BcdToBin(value);
}

int CRemoteIdeCard::SelectPage(int page) {
    if (page < 0) return m_page;
    if (!m_link) return -1;
    if (m_link->CruWrite(m_cru + 4, 1, 1) < 0 || m_link->CruWrite(m_cru + 10, 1, 1) < 0) return -1;
    // The page number stays inside the card's register window at >4000->5FFF.
    const int written = m_link->WriteWord(0x4000 + 2 * (page & 0xFFF), 0, -1);
    if (m_link->CruWrite(m_cru + 4, 0, 1) < 0 || m_link->CruWrite(m_cru + 10, 0, 1) < 0 || written != 1) return -1;
    const int previous = m_page;
    m_page = page;
    return previous;
}

int CRemoteIdeCard::PageRegister(int page) {
    if (!m_link) return -1;
    const int previous = m_link->ReadWord(0x4080, m_cru);
    if (previous < 0 || page < 0) return previous;
    const int p = page & 0x7F;
    if (m_link->WriteWord(0x4080, p << 8 | p, m_cru) != 1) return -1;
    return previous;
}

int CRemoteIdeCard::ReadRtc(int reg) {
    if (m_link->WriteWord(0x4020, reg << 8 | reg, m_cru) != 1) return -1;
    const int value = m_link->ReadWord(0x4030, m_cru);
    return value < 0 ? -1 : value & 0xFF;
}

int CRemoteIdeCard::WriteRtc(int reg, int value) {
    if (m_link->WriteWord(0x4020, reg << 8 | reg, m_cru) != 1) return 0;
    // The card takes the byte in the word's high half, as the bus carries it; both halves
    // hold it, as in the register select above.
    return m_link->WriteWord(0x4030, (value & 0xFF) * 0x101, m_cru) == 1;
}

std::uint8_t CRemoteIdeCard::ReadClock(int reg, int chip, int raw) {
    if (!m_link) return 0;
    switch (chip) {
    case chipRtc65271: {
        const int b = ReadRtc(0x0B);
        if (b < 0) return 0;
        m_regB = static_cast<std::uint8_t>(b);
        int v = ReadRtc(reg);
        if (v < 0) return 0;
        const int r = reg & 0x3F;
        if (r <= 3 || (r >= 6 && r <= 9)) return ToBcd(v, raw, chip);
        if (r == 4 || r == 5) {
            if (!(m_regB & 0x02)) {
                if (v == 0) v = 12;
                else if (v == 12) v = 0x80 | 12;
                else if (v >= 13 && v <= 23) v = 0x80 | (v - 12);
            }
            return ToBcd(v, raw, chip);
        }
        return static_cast<std::uint8_t>(v);
    }
    case chipBq4847: {
        const int v = m_link->ReadWord(0x4020 + 2 * (reg & 15), m_cru);
        if (v < 0) return 0;
        return (reg & 15) <= 10 ? ToBcd(v & 0xFF, raw, chip) : static_cast<std::uint8_t>(v);
    }
    case chipBq4842:
    case chipBq4852: {
        const int saved = m_page;
        if (SelectPage(0xFFFF) < 0) return 0;
        const int w = m_link->ReadWord(0x5FF0 + (reg & 0x0E), m_cru);
        SelectPage(saved);
        if (w < 0) return 0;
        // A word holds an even register in its high half and the odd one after it low.
        const int r = reg & 15;
        const int v = (r & 1) ? w & 0xFF : (w >> 8) & 0xFF;
        if (r == 0 || (r >= 6 && r <= 8)) return static_cast<std::uint8_t>(v);
        return ToBcd(v, raw, chip);
    }
    default:
        return 0;
    }
}

void CRemoteIdeCard::WriteClock(int reg, int value, int chip, int raw) {
    if (!m_link) return;
    value &= 0xFF;
    switch (chip) {
    case chipRtc65271: {
        const int r = reg & 0x3F;
        int v = value;
        if (r <= 3 || (r >= 6 && r <= 9)) {
            v = FromBcd(value, raw, chip);
        } else if (r == 4 || r == 5) {
            if (m_regB & 0x02) {
                v = FromBcd(value, raw, chip);
            } else if (value & 0x80) {
                v = FromBcd(value & 0x7F, raw, chip);
                if (v != 12) v += 12;
            } else {
                v = FromBcd(value, raw, chip);
                if (v == 12) v = 0;
            }
        } else if (r == 12 || r == 13) {
            return;  // C and D are read-only
        }
        WriteRtc(reg, v);
        return;
    }
    case chipBq4847: {
        const int r = reg & 15;
        if (r == 13) return;
        const int v = r <= 10 ? FromBcd(value, raw, chip) : value;
        m_link->WriteWord(0x4020 + 2 * r, v << 8 | v, m_cru);
        return;
    }
    case chipBq4842:
    case chipBq4852: {
        const int r = reg & 15;
        if (r == 0) return;
        const int v = r <= 5 ? FromBcd(value, raw, chip) : value;
        const int saved = m_page;
        if (SelectPage(0xFFFF) < 0) return;
        // Registers go in pairs, the even one in a word's high half: the other half is
        // written back as it was.  The control register's write bit (register 8, bit 7)
        // holds the clock while a time register changes.
        const int control = m_link->ReadWord(0x5FF8, m_cru);
        if (control >= 0) {
            const int word = 0x5FF0 + (r & 0x0E);
            const int held = r >= 9 ? control | 0x8000 : control;
            if (r >= 9) m_link->WriteWord(0x5FF8, held, m_cru);
            const int old = word == 0x5FF8 ? held : m_link->ReadWord(word, m_cru);
            if (old >= 0) m_link->WriteWord(word, (r & 1) ? (old & 0xFF00) | v : (v << 8) | (old & 0xFF), m_cru);
            if (r >= 9) m_link->WriteWord(0x5FF8, (control & 0xFF00) | (r == 9 ? v : control & 0xFF), m_cru);
        }
        SelectPage(saved);
        return;
    }
    default:
        return;
    }
}
