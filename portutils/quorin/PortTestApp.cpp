/*
 * Parses the hexadecimal text typed into the pages' fields.
 */
#include "portutils/quorin/PortTestApp.h"

#include <cctype>

namespace quorin {

int ScanHex(const std::string& text, int maxDigits, std::uint32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // The prefix is skipped only before a digit and does not count towards maxDigits; a bare "0x"
    // reads as the digit 0.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    std::uint32_t v = 0;
    int digits = 0;
    for (; i < text.size() && digits < maxDigits && std::isxdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        const char c = char(std::tolower(static_cast<unsigned char>(text[i])));
        v = v * 16 + std::uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    // value stays untouched here, so a caller can preload a default.
    if (digits == 0) return 0;
    value = v;
    return 1;
}

}  // namespace quorin
