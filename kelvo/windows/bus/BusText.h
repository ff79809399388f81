#pragma once
// The few text tests the Bus window's cells need: keywords, level words and PID names are
// found as upper-case substrings.
#include <string>

#include "kelvo/common/Strings.h"

namespace bus_text {

using strings::Upper;
using strings::Has;

// At least two hex digits: counts and port words in a byte-wide cell keep every digit.
inline std::string Hex2(int v) { return strings::Hex(static_cast<std::uint32_t>(v), 2); }

}  // namespace bus_text
