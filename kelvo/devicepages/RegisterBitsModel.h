#pragma once
// The "Register bits" dialog's data: one 8-bit or 16-bit device register as sixteen
// boxes, the top box of each column the most significant bit of its byte (bit 0 in TI's
// numbering).  Boxes 0-7 hold the byte (8-bit mode) or the word's high byte, boxes 8-15
// the word's low byte.
#include <cstdint>
#include <string>

struct CRegisterBits {
    std::string m_caption[16];  // "" keeps the dialog's own caption
    std::uint8_t m_byte = 0;
    std::uint16_t m_word = 0;
    bool m_sixteenBits = false;
    bool m_bit[16] = {};

    // The boxes from the value, as the dialog opens.
    void Init();
    // The value from the boxes, on "Set".
    void Take();
    // The dialog's own caption of box i: ">80  Bit 0" to ">01  Bit 7" in both columns.
    static std::string DefaultCaption(int i);
};
