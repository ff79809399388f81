// The Watch window's display types: a value's bytes as each type shows them, and typed
// text as the bytes it stands for.
#include "kelvo/windows/watch/WatchModel.h"

#include "kelvo/common/Strings.h"

#include <algorithm>
#include <cstdio>

namespace {

using strings::HexDigit;
using strings::IsHex;

// A number as the C library's "%x" or "%u" scans it: an optional sign, for hexadecimal an
// optional "0x", then digits, kept modulo 2^32.  Returns the characters taken, 0 when no
// digit was found.
std::size_t ScanNumber(const std::string& t, std::size_t pos, bool hex, std::uint32_t& value) {
    std::size_t p = pos;
    bool negative = false;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) negative = t[p++] == '-';
    if (hex && p + 1 < t.size() && t[p] == '0' && (t[p + 1] == 'x' || t[p + 1] == 'X') && p + 2 < t.size() &&
        IsHex(t[p + 2]))
        p += 2;
    const std::size_t digits = p;
    std::uint32_t v = 0;
    while (p < t.size() && (hex ? IsHex(t[p]) : (t[p] >= '0' && t[p] <= '9'))) {
        v = v * (hex ? 16u : 10u) + static_cast<std::uint32_t>(hex ? HexDigit(t[p]) : t[p] - '0');
        ++p;
    }
    if (p == digits) return 0;
    value = negative ? 0u - v : v;
    return p - pos;
}

void AppendItem(CWatchModel::Bytes& out, std::uint32_t v, bool word) {
    if (word) out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

std::string CWatchModel::FormatValue(Bytes b, int type, int count) {
    // Two bytes more, so that a word type with an odd count reads a zero low byte.
    if (count > 0 && b.size() < static_cast<std::size_t>(count)) b.resize(count);
    b.push_back(0);
    b.push_back(0);
    char buf[24];
    std::string out;
    switch (type) {
    case tHexBytes:
    case tDecBytes:
        for (int i = 0; i < count; ++i) {
            std::snprintf(buf, sizeof buf, type == tHexBytes ? ">%02X" : "%u", b[i]);
            if (i) out += ',';
            out += buf;
        }
        return out;
    case tHexWords:
    case tDecWords:
        for (int i = 0; i < count; i += 2) {
            std::snprintf(buf, sizeof buf, type == tHexWords ? ">%04X" : "%u", b[i] << 8 | b[i + 1]);
            if (i) out += ',';
            out += buf;
        }
        return out;
    case tBinBytes:
    case tBinWords: {
        auto bits = [&out](std::uint8_t v) {
            for (int k = 7; k >= 0; --k) out += (v >> k & 1) ? '1' : '0';
        };
        out += 'b';
        const int step = type == tBinWords ? 2 : 1;
        for (int i = 0; i < count; i += step) {
            if (i) out += ",b";
            bits(b[i]);
            if (step == 2) {
                out += ' ';
                bits(b[i + 1]);
            }
        }
        return out;
    }
    case tAscii:
    case tBiased: {
        const char mark = type == tAscii ? '"' : '`';
        const int bias = type == tAscii ? 0 : 0x60;
        out += mark;
        for (int i = 0; i < count; ++i) {
            const auto c = static_cast<char>(b[i] - bias);
            if (c == 0) break;  // a zero ends the visible text
            out += c;
        }
        out += mark;
        return out;
    }
    default: return out;
    }
}

CWatchModel::Bytes CWatchModel::ParseInput(const std::string& text, int type) {
    Bytes out;
    if (type == tAscii || type == tBiased) {
        std::size_t from = text.find_first_not_of(' ');
        std::size_t to = text.find_last_not_of(' ');
        if (from == std::string::npos) return out;
        std::string s = text.substr(from, to - from + 1);
        auto isMark = [type](char c) { return c == '"' || (type == tBiased && c == '`'); };
        if (!s.empty() && isMark(s.front())) s.erase(0, 1);
        if (!s.empty() && isMark(s.back())) s.pop_back();
        for (char c : s) out.push_back(static_cast<std::uint8_t>(c + (type == tBiased ? 0x60 : 0)));
        return out;
    }
    const bool word = type == tHexWords || type == tDecWords || type == tBinWords;
    std::size_t pos = 0;
    for (;;) {
        pos = std::min(text.find_first_not_of(' ', pos), text.size());
        if (pos >= text.size()) break;
        const std::size_t start = pos;
        if (type == tBinBytes || type == tBinWords) {
            std::uint32_t v = 0;
            if (text[pos] == 'b' || text[pos] == 'B') ++pos;
            for (; pos < text.size() && (text[pos] == '0' || text[pos] == '1' || text[pos] == ' '); ++pos)
                if (text[pos] != ' ') v = v << 1 | static_cast<std::uint32_t>(text[pos] - '0');
            // An item that takes no character would be read again for ever.
            if (pos == start) break;
            AppendItem(out, v, word);
        } else {
            const bool hex = type == tHexBytes || type == tHexWords;
            std::size_t itemStart = pos;
            if (hex && text[pos] == '>') itemStart = ++pos;
            std::uint32_t v = 0;
            const std::size_t taken = ScanNumber(text, itemStart, hex, v);
            if (taken == 0) break;
            AppendItem(out, v, word);
            // The item's characters, blanks included, are skipped: "12 34" is one item.
            const char* skip = hex ? "0123456789abcdefABCDEF " : "0123456789 ";
            std::size_t run = text.find_first_not_of(skip, itemStart);
            if (run == std::string::npos) run = text.size();
            // A sign is taken by the scan but lies outside the run: move past both.
            pos = std::max(run, itemStart + taken);
        }
        if (pos < text.size() && text[pos] == ',') ++pos;
    }
    return out;
}
