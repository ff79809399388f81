#pragma once
// The small text helpers the windows, dialogs and file readers share: hexadecimal fields in
// the debugger's upper-case form, hex digits read back, and the case and blank handling of
// typed keywords.  Texts are bytes (Windows-1252 where they were typed): only ASCII letters
// change case.
#include <cstdint>
#include <string>
#include <string_view>

namespace strings {

// "%0<width>X" of v: at least width upper-case digits, more where v needs them.
std::string Hex(std::uint32_t v, int width);
// "%04X" of the low 16 bits.
inline std::string Hex4(int v) { return Hex(static_cast<std::uint32_t>(v) & 0xFFFF, 4); }
// "%02X" of the low 8 bits.
inline std::string Hex2(int v) { return Hex(static_cast<std::uint32_t>(v) & 0xFF, 2); }

// A hexadecimal digit's value, either case; -1 for any other character.
inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
inline bool IsHex(char c) { return HexDigit(c) >= 0; }

// Whether word stands anywhere in s: typed key words are found, not matched whole.
inline bool Has(std::string_view s, std::string_view word) { return s.find(word) != std::string_view::npos; }

std::string Upper(std::string s);
std::string Lower(std::string s);

// Whether s, from the character at from on, holds nothing but white space (blanks, tabs,
// line ends): what a file reader may pass over without losing anything.
bool IsBlank(std::string_view s, std::size_t from = 0);

// s without the leading and trailing characters found in blanks.
std::string Trim(std::string_view s, std::string_view blanks = " ");

}  // namespace strings
