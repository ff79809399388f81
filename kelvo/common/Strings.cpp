/*
 * Shared text helpers that work byte by byte: hexadecimal formatting, ASCII case changes and blank
 * handling.
 */
#include "kelvo/common/Strings.h"

#include "kelvo/common/DigitText.h"

#include <cctype>

namespace strings {

// Digits come out lowest first into buf, then are copied backwards behind the zeros: 0x1F at width
// 4 stores "F1", pads two zeros and gives "001F".
std::string Hex(std::uint32_t v, int width) {
    char buf[8];
    int n = 0;
    // The body runs once even for 0, which therefore gives one digit; 32 bits need eight at most.
    do {
        buf[n++] = digits::kHex[v & 15];
        v >>= 4;
    } while (v);
    std::string s(width > n ? static_cast<std::size_t>(width - n) : 0, '0');
    while (n) s += buf[--n];
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsBlank(std::string_view s, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

std::string Trim(std::string_view s, std::string_view blanks) {
    const std::size_t from = s.find_first_not_of(blanks);
    if (from == std::string_view::npos) return {};
    return std::string(s.substr(from, s.find_last_not_of(blanks) - from + 1));
}

}  // namespace strings
