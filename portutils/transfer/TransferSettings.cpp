/*
 * Turns the texts and tick boxes of the transfer dialog into values a transfer can use.
 * ParseSeparator tries a fixed list of names first, then a number through ReadInteger, and last
 * takes the text's first character.
 */
#include "portutils/transfer/TransferSettings.h"

#include <cstdlib>

namespace portio {

bool CTransferSettings::Strips(std::uint8_t b) const {
    return (b < 32 && m_strip0to31) || (b > 127 && m_strip128to255) || (b == 13 && m_stripCr) ||
           (b == 10 && m_stripLf) || (b == 0 && m_stripNull);
}

int ReadInteger(std::string_view text, long& value) {
    const std::string s(text);
    const char* begin = s.c_str();
    char* end = nullptr;
    const long v = std::strtol(begin, &end, 0);
    // Nothing was read, so value keeps what the caller had. Characters after a number are ignored:
    // "12x" reads as 12.
    if (end == begin) return 0;
    value = v;
    return 1;
}

Separator ParseSeparator(std::string_view text) {
    struct Named {
        std::string_view text;
        Separator sep;
    };
    static constexpr Named kNamed[] = {
        {"", {Separator::None, 0}},     {"Rec Len", {Separator::None, 0}},
        {"CR", {Separator::Byte, 13}},  {"LF", {Separator::Byte, 10}},
        {"TAB", {Separator::Byte, 9}},  {"NULL", {Separator::Byte, 0}},
        {"CR+LF", {Separator::CrLf, 13}},
    };
    for (const auto& n : kNamed)
        if (n.text == text) return n.sep;
    long v = 0;
    if (ReadInteger(text, v)) {
        // Cut to its low byte, 300 would turn every comma of the file into a separator.
        if (v < 0 || v > 255) return {Separator::OutOfRange, 0};
        return {Separator::Byte, std::uint8_t(v)};
    }
    // The empty text matched the first table entry, so there is a front character here.
    return {Separator::Byte, std::uint8_t(text.front())};
}

}  // namespace portio
