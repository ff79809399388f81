// The Watch window's display types: a value's bytes as each type shows them, and typed
// text as the bytes it stands for.
#include "kelvo/windows/watch/WatchModel.h"

#include "kelvo/common/Number.h"

#include <algorithm>
#include <cstdio>

namespace {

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
            // An optional ">", then the number as the C library's "%x" or "%u" reads
            // it: white space, a sign, for hexadecimal a "0x", the digits, the lower
            // 32 bits kept.  So "> 12" is >12.
            const bool hex = type == tHexBytes || type == tHexWords;
            std::size_t itemStart = pos;
            if (text[pos] == '>') itemStart = ++pos;
            const ScannedNumber n = ScanNumber(std::string_view(text).substr(itemStart), hex ? 16 : 10);
            if (!n.read) break;
            AppendItem(out, n.low, word);
            // The item's characters, blanks included, are skipped: "12 34" is one item.
            // A "0x" with no digit behind it reads as 0, and its "x" ends the item as
            // any letter would.
            std::size_t end = itemStart + n.end;
            if (text[end - 1] == 'x' || text[end - 1] == 'X') --end;
            const char* skip = hex ? "0123456789abcdefABCDEF " : "0123456789 ";
            std::size_t run = text.find_first_not_of(skip, itemStart);
            if (run == std::string::npos) run = text.size();
            // A sign or white space other than blanks is taken by the scan but lies
            // outside the run: move past both.
            pos = std::max(run, end);
        }
        if (pos < text.size() && text[pos] == ',') ++pos;
    }
    return out;
}
