/*
 * Converts a word by letting its prefix pick the radix, then requiring every remaining character
 * to be a digit of it.
 */
#include "toolchain/tulbar/ParseNumber.h"

namespace tulbar {

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Above every radix used, so one test rejects both foreign characters and an 8 in octal.
    return 99;
}

long ParseDigits(std::string_view digits, int radix) {
    if (digits.empty()) return -1;
    long value = 0;
    for (char c : digits) {
        int d = DigitValue(c);
        if (d >= radix) return -1;
        value = value * radix + d;
        if (value > 0x7FFFFFFFL) return -1;
    }
    return value;
}

}  // namespace

long ParseNumber(std::string_view word) {
    if (word.empty()) return -1;
    if (word[0] == '>') return ParseDigits(word.substr(1), 16);
    // A lone 0 is read as decimal; 010 gives 8, and 0x without digits gives -1.
    if (word.size() >= 2 && word[0] == '0') {
        if (word[1] == 'x' || word[1] == 'X') return ParseDigits(word.substr(2), 16);
        if (word[1] == 'b' || word[1] == 'B') return ParseDigits(word.substr(2), 2);
        return ParseDigits(word.substr(1), 8);
    }
    return ParseDigits(word, 10);
}

}  // namespace tulbar
