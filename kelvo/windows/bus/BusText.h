#pragma once
// The few text tests the Bus window's cells need: keywords, level words and PID names are
// found as upper-case substrings.
#include <cctype>
#include <cstdio>
#include <string>

namespace bus_text {

inline std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
inline bool Has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// "%02X" of a value.
inline std::string Hex2(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned>(v));
    return b;
}

}  // namespace bus_text
