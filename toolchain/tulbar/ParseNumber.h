#pragma once
#include <string_view>

namespace tulbar {

// Reads a whole word as a number: ">" or "0x" hexadecimal, "0b" binary, a leading "0"
// octal, else decimal.  Returns the value, or -1 when the word is no number (also when
// something is left over, or the value does not fit in 31 bits).
long ParseNumber(std::string_view word);

}  // namespace tulbar
