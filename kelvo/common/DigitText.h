#pragma once
// Numbers written straight into a character buffer, for the texts made on every simulated
// access or instruction (trace lines, disassembly), where printf and streams cost more than
// the rest of the line.  Each writes at p and returns the end; nothing is terminated.
#include <cstring>

namespace digits {

inline constexpr char kHex[] = "0123456789ABCDEF";

// The two digits of every byte, so that four digits take two look-ups.
struct HexPairs {
    char pair[256][2];
    constexpr HexPairs() : pair() {
        for (int i = 0; i < 256; ++i) {
            pair[i][0] = kHex[i >> 4];
            pair[i][1] = kHex[i & 15];
        }
    }
};
inline constexpr HexPairs kHexPairs;

// Four hex digits of the low 16 bits ("%04X" of them).
inline char* Hex4(char* p, int v) {
    const unsigned u = static_cast<unsigned>(v);
    std::memcpy(p, kHexPairs.pair[(u >> 8) & 0xFF], 2);
    std::memcpy(p + 2, kHexPairs.pair[u & 0xFF], 2);
    return p + 4;
}

// v in decimal, as "%i" writes it: at most 11 characters.
inline char* Decimal(char* p, int v) {
    // Registers, counts and bit numbers: nearly always one or two digits.
    if (v >= 0 && v < 10) {
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    if (v >= 10 && v < 100) {
        p[0] = static_cast<char>('0' + v / 10);
        p[1] = static_cast<char>('0' + v % 10);
        return p + 2;
    }
    unsigned u = static_cast<unsigned>(v);
    if (v < 0) {
        *p++ = '-';
        u = 0u - u;
    }
    char buf[10];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    while (n) *p++ = buf[--n];
    return p;
}

}  // namespace digits
