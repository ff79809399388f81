/*
 * Sorts the lines of a trace log into kinds by their first characters and uses the result to
 * filter, colour, count and search them. kKinds is the one table behind this: TraceKindOf finds a
 * line's entry, and its bit, colour and count slot steer the other functions. For display,
 * TraceRanges puts the stretches of the source in the order to show and TraceLinesOf cuts a
 * stretch into lines; SectionRanges maps two line offsets back onto those stretches. TraceSearch
 * keeps its place in the state its caller hands in.
 */
#include "kelvo/windows/trace/TraceModel.h"

#include "kelvo/common/Strings.h"

#include <algorithm>
#include <cstdio>

namespace kelvo {

namespace {

// The order is the order of testing, of the display filter's rows and of the counts.
const std::array<TraceKind, kTraceKinds> kKinds = {{
    {"Assembly instructions", ">", nullptr, 0x8000, 1, {0, 0, 255}, 0},
    {"Gpl instructions", "G>", nullptr, 0x4000, 2, {255, 0, 0}, 1},
    {"CPU memory access", "@", nullptr, 0x2000, 3, {0, 255, 255}, 2},
    {"Grom access", "G@", nullptr, 0x1000, 4, {255, 0, 128}, 3},
    {"VDP memory access", "V", nullptr, 0x0800, 5, {255, 128, 0}, 4},
    {"CRU access", "U", "W", 0x0400, 6, {0, 255, 0}, 5},
    {"Skipped breakpoints", "BP", nullptr, 0x0200, 7, {128, 0, 128}, 6},
    {"Device conflicts", "De", nullptr, 0x0008, 13, {0, 0, 0}, 7},
    {"Manual changes", "Mo", nullptr, 0x0100, 8, {0, 0, 0}, 8},
    {"Memory edit", "Ed", nullptr, 0x0080, 9, {0, 0, 0}, 9},
    {"Assembly patches", "Pa", nullptr, 0x0040, 10, {0, 0, 0}, 10},
    {"GPL patches", "Pa", nullptr, 0x0020, 11, {0, 0, 0}, 10},
    {"Program loads", "File loaded", nullptr, 0x0010, 12, {0, 0, 0}, 11},
}};
// Indexes into kKinds of the two entries that share the beginning "Pa"; they must follow when the
// table's order changes.
constexpr int kAssemblyPatches = 10, kGplPatches = 11;

// Indexed by countSlot, so the order must match that field in kKinds; slot 10 takes both patch
// kinds.
const char* const kCountLabels[12] = {
    "Assembly instructions", "Gpl instructions", "CPU memory access", "GROM access",
    "VDP memory access",     "CRU operations",   "Skipped breakpoints", "Device conflicts",
    "Manual changes",        "Memory edit",      "Program patches",   "Program load"};

// Find types as the kinds they accept; 0 accepts every line, kinds or none.
const std::array<const char*, kTraceFindTypes> kFindTypeNames = {
    "Any",           "Assembly instruction", "GPL instruction",    "Memory access (any)",
    "CPU memory access", "GROM access",      "VDP memory access",  "CRU operation",
    "Breakpoint skipped", "Device conflict", "Manual change",      "Memory edit",
    "Program patch", "Program load"};
// Runs parallel to kFindTypeNames, with the bits of kKinds as values. Type 3 is 0x3800 and so
// takes CPU, GROM and VDP access.
const std::uint16_t kFindTypeKinds[kTraceFindTypes] = {
    0xFFFF, 0x8000, 0x4000, 0x2000 | 0x1000 | 0x0800, 0x2000, 0x1000, 0x0800,
    0x0400, 0x0200, 0x0008, 0x0100, 0x0080, 0x0040 | 0x0020, 0x0010};

bool Begins(std::string_view line, const char* prefix) {
    return prefix && line.substr(0, std::char_traits<char>::length(prefix)) == prefix;
}

using strings::IsHex;

}  // namespace

const std::array<TraceKind, kTraceKinds>& TraceKinds() { return kKinds; }

int TraceKindOf(std::string_view line) {
    for (int i = 0; i < kTraceKinds; ++i) {
        const TraceKind& k = kKinds[i];
        if (!Begins(line, k.prefix) && !Begins(line, k.prefix2)) continue;
        if (i == kAssemblyPatches || i == kGplPatches) {
            // Both patch kinds begin with "Pa" and the seventh character tells them apart: a line
            // beginning "Patch G" has its G at index 6 and is GPL, while one of six characters or
            // fewer counts as an assembly patch.
            const bool gpl = line.size() > 6 && line[6] == 'G';
            return gpl ? kGplPatches : kAssemblyPatches;
        }
        return i;
    }
    return -1;
}

int TraceColourOf(std::string_view line) {
    const int k = TraceKindOf(line);
    return k < 0 ? 1 : kKinds[k].colour;
}

bool TraceLineShown(std::string_view line, std::uint16_t filter) {
    const int k = TraceKindOf(line);
    return k < 0 || (filter & kKinds[k].bit) != 0;
}

// Colour 0, the white background, belongs to no kind; the table fills 1 to 13, which it uses once
// each.
TraceColours DefaultTraceColours() {
    TraceColours c{};
    c[0] = {255, 255, 255};
    for (const TraceKind& k : kKinds) c[k.colour] = k.defaultColour;
    return c;
}

// The three characters can also end a longer line, so a hit counts only at offset 0 or after a LF:
// in "ab_" CR LF the hit at 2 is passed over.
std::size_t FindTraceMarker(std::string_view source, std::size_t from) {
    for (std::size_t at = source.find("_\r\n", from); at != std::string_view::npos;
         at = source.find("_\r\n", at + 1))
        if (at == 0 || source[at - 1] == '\n') return at;
    return std::string_view::npos;
}

// With "N", "_", "ld", "O" and "_" as lines, each ended by CR LF, the markers are at 3 and 13 and
// the LF after "ld" at 9, so the ranges are {10, 14} and {0, 5}: "O" shows first, then "N".
std::vector<TraceRange> TraceRanges(std::string_view source) {
    const std::size_t m1 = FindTraceMarker(source);
    if (m1 == std::string_view::npos) return {{0, source.size()}};
    const std::size_t m2 = FindTraceMarker(source, m1 + 3);
    if (m2 == std::string_view::npos) return {{0, m1}};
    // The marker and the newest line before it were written over older lines; what is left
    // of the last of them after the marker, its LF at least, is no line to show: the older
    // part starts after that LF (on the second marker when nothing whole is left).
    const std::size_t torn = source.find('\n', m1 + 3);
    const std::size_t older = torn < m2 ? torn + 1 : m2;
    // Both ends lie inside a marker, before its LF, so TraceLinesOf leaves the markers out.
    return {{older, m2 + 1}, {0, m1 + 2}};
}

// The text views in the result point into source, which must outlive them.
std::vector<TraceLine> TraceLinesOf(std::string_view source, TraceRange range,
                                    std::uint16_t filter) {
    std::vector<TraceLine> out;
    const std::size_t end = std::min(range.end, source.size());
    std::size_t pos = range.start;
    while (pos < end) {
        const std::size_t cr = source.find("\r\n", pos);
        // A line counts only when its CR LF also ends within the range, which drops an unfinished
        // tail.
        if (cr == std::string_view::npos || cr + 2 > end) break;
        const std::string_view text = source.substr(pos, cr - pos);
        const int kind = TraceKindOf(text);
        if (kind < 0 || (filter & kKinds[kind].bit)) out.push_back({pos, text, kind < 0 ? 1 : kKinds[kind].colour});
        pos = cr + 2;
    }
    return out;
}

// Reads the last nine characters once trailing line ends are dropped: "#0000001F" gives 31.
std::optional<std::uint32_t> TraceLineOffset(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.size() < 9) return std::nullopt;
    const std::string_view tail = line.substr(line.size() - 9);
    if (tail[0] != '#') return std::nullopt;
    std::uint32_t value = 0;
    for (char c : tail.substr(1)) {
        if (!IsHex(c)) return std::nullopt;
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Ranges are half open, so the byte at e is left out. With {600, 1000} and {0, 300} loaded, s 800
// and e 100 give {800, 1000} and {0, 100}; s 100 and e 800 run against the shown order and give
// nothing.
std::vector<TraceRange> SectionRanges(const std::vector<TraceRange>& loaded, std::size_t s,
                                      std::optional<std::size_t> e, std::size_t sourceLength) {
    auto holding = [&](std::size_t at) -> int {
        for (std::size_t i = 0; i < loaded.size(); ++i)
            if (at >= loaded[i].start && at < loaded[i].end) return static_cast<int>(i);
        return -1;
    };
    auto clip = [&](TraceRange r) {
        r.end = std::min(r.end, sourceLength);
        return r;
    };
    std::vector<TraceRange> out;
    const int i = holding(s);
    if (i < 0) {
        // Offsets of another load: the bytes between them, as long as they run forward.
        const std::size_t end = e ? *e : sourceLength;
        if (end > s) out.push_back(clip({s, end}));
        return out;
    }
    const int j = e ? holding(*e) : static_cast<int>(loaded.size()) - 1;
    // An e that no loaded range holds gives j = -1, below any i here, and so an empty result.
    if (j < i || (e && j < 0) || (j == i && e && *e < s)) return out;
    if (j == i) {
        out.push_back(clip({s, e ? *e : loaded[i].end}));
        return out;
    }
    out.push_back(clip({s, loaded[i].end}));
    for (int k = i + 1; k < j; ++k) out.push_back(clip(loaded[k]));
    out.push_back(clip({loaded[j].start, e ? *e : loaded[j].end}));
    // Stretches that end where they start render nothing.
    out.erase(std::remove_if(out.begin(), out.end(), [](const TraceRange& r) { return r.end <= r.start; }),
              out.end());
    return out;
}

void TraceCountLine(std::array<int, 12>& counts, std::string_view line) {
    const int k = TraceKindOf(line);
    if (k >= 0) ++counts[static_cast<std::size_t>(kKinds[k].countSlot)];
}

std::string TraceCountMessage(const std::array<int, 12>& counts) {
    std::string out;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (i) out += '\n';
        out += kCountLabels[i];
        out += ": ";
        out += std::to_string(counts[i]);
    }
    return out;
}

const std::array<const char*, kTraceFindTypes>& TraceFindTypeNames() { return kFindTypeNames; }

// A type outside the table accepts every line, as 0 does; the others turn down lines without a
// kind.
bool TraceFindAccepts(int type, std::string_view line) {
    if (type <= 0 || type >= kTraceFindTypes) return true;
    const int k = TraceKindOf(line);
    return k >= 0 && (kFindTypeKinds[type] & kKinds[k].bit) != 0;
}

namespace {

// Folds ASCII and the Latin-1 capitals, 0xC9 to 0xE9 for one; 0xD7 is the multiplication sign and
// has no lower case. Other characters match only themselves.
char16_t Fold(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    return c;
}

// 0xD7 and 0xF7 are the multiplication and division signs, so they end a word though they stand
// among letters.
bool WordChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == u'_' || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x250);
}

bool MatchAt(std::u16string_view shown, std::size_t at, std::u16string_view text, int flags) {
    if (at + text.size() > shown.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t a = shown[at + i], b = text[i];
        if (flags & TraceFindState::MatchCase ? a != b : Fold(a) != Fold(b)) return false;
    }
    // Looks only at the neighbours of the match: "MOV" in "MOVB" fails on the B.
    if (flags & TraceFindState::WholeWord) {
        if (at > 0 && WordChar(shown[at - 1])) return false;
        const std::size_t after = at + text.size();
        if (after < shown.size() && WordChar(shown[after])) return false;
    }
    return true;
}

// Puts out one byte for each character, so the beginnings and the index 6 that TraceKindOf looks
// at stay in place; anything beyond ASCII becomes '?'.
std::string Narrow(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

int TraceSearch(std::u16string_view shown, TraceFindState& st) {
    const std::size_t size = shown.size();
    if (st.text.empty()) {
        // By lines: the first line from start to end (both included) of the find type.
        std::size_t lineStart = 0;
        for (int line = 0;; ++line) {
            std::size_t nl = shown.find(u'\n', lineStart);
            const std::size_t lineEnd = nl == std::u16string_view::npos ? size : nl;
            if (line > st.end) break;
            if (line >= st.start &&
                TraceFindAccepts(st.type, Narrow(shown.substr(lineStart, lineEnd - lineStart)))) {
                st.start = line + 1;
                return static_cast<int>(lineStart);
            }
            if (nl == std::u16string_view::npos) break;
            lineStart = nl + 1;
        }
        return -1;
    }
    std::size_t from = static_cast<std::size_t>(std::max(0, st.start));
    std::size_t to = static_cast<std::size_t>(std::max(0, st.end));
    // An empty or reversed range stands for the rest of the text: start 5 and end 5 search from
    // position 6.
    if (st.start >= st.end) {
        from += 1;
        to = size;
    }
    to = std::min(to, size);
    for (std::size_t at = from; at + st.text.size() <= to; ++at) {
        if (!MatchAt(shown, at, st.text, st.flags)) continue;
        // At position 0 there is nothing before the match, and at - 1 would wrap round to the
        // largest offset.
        const std::size_t nl = at == 0 ? std::u16string_view::npos : shown.rfind(u'\n', at - 1);
        const std::size_t lineStart = nl == std::u16string_view::npos ? 0 : nl + 1;
        std::size_t lineEnd = shown.find(u'\n', at);
        if (lineEnd == std::u16string_view::npos) lineEnd = size;
        const std::u16string_view line = shown.substr(lineStart, lineEnd - lineStart);
        // The invisible offset (and a breakpoint line's " #:" count) is not searched.
        const std::size_t hash = line.find(u'#');
        if (hash != std::u16string_view::npos && at - lineStart >= hash) continue;
        if (!TraceFindAccepts(st.type, Narrow(line))) continue;
        st.start = static_cast<int>(at) + 1;
        return static_cast<int>(at);
    }
    return -1;
}

// The orange {255, 128, 0} becomes 0x000080FF.
std::uint32_t TraceColourRef(TraceRgb c) {
    return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
           (static_cast<std::uint32_t>(c.b) << 16);
}

TraceRgb TraceColourFromRef(std::uint32_t ref) {
    return {static_cast<std::uint8_t>(ref), static_cast<std::uint8_t>(ref >> 8),
            static_cast<std::uint8_t>(ref >> 16)};
}

// Storing and loading must keep the same order and widths: 4 + 2 + 13 * 4 = 58 bytes of values.
void TraceSettings::Serialize(plat::CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteValue<std::int32_t>(lines);
        ar.WriteValue<std::uint16_t>(filter);
        for (int i = 0; i < kTraceColours - 1; ++i) ar.WriteValue<std::uint32_t>(TraceColourRef(colours[i]));
        return;
    }
    // Everything is read into locals first, so a failed read leaves the settings as they were.
    const auto l = ar.ReadValue<std::int32_t>();
    const auto f = ar.ReadValue<std::uint16_t>();
    std::array<std::uint32_t, kTraceColours - 1> refs{};
    for (auto& r : refs) r = ar.ReadValue<std::uint32_t>();
    if (ar.Failed()) return;
    // A number of lines no "Lines..." could give keeps the window's own.
    if (l >= kTraceMinLines && l <= kTraceMaxLines) lines = l;
    filter = f;
    for (std::size_t i = 0; i < refs.size(); ++i) colours[i] = TraceColourFromRef(refs[i]);
    // Reset because the record ends at colour 12; otherwise a colour 13 changed earlier would
    // outlive the load.
    colours[13] = DefaultTraceColours()[13];
}

}  // namespace kelvo
