/*
 * Converts a register value into sixteen box states, most significant bit first, and back again.
 */
#include "kelvo/devicepages/RegisterBitsModel.h"

#include <cstdio>

void CRegisterBits::Init() {
    if (m_sixteenBits) m_byte = static_cast<std::uint8_t>(m_word >> 8);
    else m_word = m_byte;
    for (int i = 0; i < 8; ++i) {
        m_bit[i] = (m_byte >> (7 - i)) & 1;
        m_bit[8 + i] = (m_word >> (7 - i)) & 1;
    }
}

// Boxes 0 and 15 alone give m_byte 0x80, low 0x01 and m_word 0x8001; m_byte and m_word are
// rewritten in either mode.
void CRegisterBits::Take() {
    m_byte = 0;
    std::uint8_t low = 0;
    for (int i = 0; i < 8; ++i) {
        if (m_bit[i]) m_byte = static_cast<std::uint8_t>(m_byte | (0x80 >> i));
        if (m_bit[8 + i]) low = static_cast<std::uint8_t>(low | (0x80 >> i));
    }
    m_word = static_cast<std::uint16_t>(m_byte << 8 | low);
}

std::string CRegisterBits::DefaultCaption(int i) {
    char text[24];
    std::snprintf(text, sizeof text, ">%02X  Bit %d", 0x80 >> (i % 8), i % 8);
    return text;
}
