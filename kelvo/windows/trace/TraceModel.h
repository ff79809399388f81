#pragma once
// What the Trace window knows of a log without any window: the line kinds with their
// filter bits and colours, the stretches of a log to show, the lines a range renders,
// sections of the shown text, the count of kinds and the text search.  One table of kinds
// serves the display, the count, the search and the display filter.
#include "platform/Archive.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

struct TraceRgb {
    std::uint8_t r, g, b;
    bool operator==(const TraceRgb&) const = default;
};

struct TraceKind {
    const char* name;       // the display filter's row text
    const char* prefix;     // first characters of its lines
    const char* prefix2;    // a second beginning ("W" beside "U"), or nullptr
    std::uint16_t bit;      // filter bit
    int colour;             // colour index 1 to 13
    TraceRgb defaultColour;
    int countSlot;          // line of the "Count" message (both patch kinds share one)
};

constexpr int kTraceKinds = 13;
constexpr int kTraceColours = 14;  // 0 the background, 1 to 13 the kinds
constexpr std::uint16_t kDefaultTraceFilter = 0xFE08;
constexpr std::uint16_t kTraceAllKinds = 0xFFFF;
constexpr int kTraceMinLines = 1, kTraceMaxLines = 50, kTraceDefaultLines = 24;

using TraceColours = std::array<TraceRgb, kTraceColours>;

// The kinds in the order their beginnings are tested.
const std::array<TraceKind, kTraceKinds>& TraceKinds();
// Index into TraceKinds() of a line's kind, -1 for a line of no kind (the marker among
// them), which always shows in colour 1.
int TraceKindOf(std::string_view line);
int TraceColourOf(std::string_view line);
bool TraceLineShown(std::string_view line, std::uint16_t filter);
TraceColours DefaultTraceColours();

// --- the stretches of a source ----------------------------------------------------
struct TraceRange {
    std::size_t start = 0, end = 0;
    bool operator==(const TraceRange&) const = default;
};
// Offset of the first marker line "_" CR LF at or after from (a whole line: at offset 0
// or after a LF), npos when there is none.
std::size_t FindTraceMarker(std::string_view source, std::size_t from = 0);
// What a reload shows, in this order: the whole source without a marker, up to the
// marker with one, and after a wrap the older part (from the first whole line after the
// first marker to the second marker) before the newer one.  What stands between the first
// marker and the next line end is not shown: the end of a line whose start was written
// over, or, when the marker fell just on an older line's end, a line that cannot be told
// from one.
std::vector<TraceRange> TraceRanges(std::string_view source);

// --- rendered lines ----------------------------------------------------------------
struct TraceLine {
    std::size_t offset;     // of the line's first character in the source
    std::string_view text;  // without CR LF
    int colour;
};
// The lines of [start, end) that the filter shows; a stretch without CR LF at the end of
// the range is not a line.
std::vector<TraceLine> TraceLinesOf(std::string_view source, TraceRange range,
                                    std::uint16_t filter);

// --- sections ---------------------------------------------------------------------
// The invisible offset at the end of a shown line (" #" and eight hexadecimal digits),
// or nothing for a line that carries none.
std::optional<std::uint32_t> TraceLineOffset(std::string_view shownLine);
// The byte ranges a section covers: from offset s to the line at offset e, or to the end
// of the stretch s came from when e is empty; across the seam of a wrapped log the older
// part's end and then the newer part's start.  loaded are the ranges the window shows.
// Empty when e lies before s in the order shown: never a negative range.
std::vector<TraceRange> SectionRanges(const std::vector<TraceRange>& loaded, std::size_t s,
                                      std::optional<std::size_t> e, std::size_t sourceLength);

// --- count -------------------------------------------------------------------------
// The "Count" message for lines (their first characters are what counts).
template <class Lines> std::string TraceCountText(const Lines& lines);
std::string TraceCountMessage(const std::array<int, 12>& counts);
void TraceCountLine(std::array<int, 12>& counts, std::string_view line);

template <class Lines> std::string TraceCountText(const Lines& lines) {
    std::array<int, 12> counts{};
    for (const auto& l : lines) TraceCountLine(counts, l);
    return TraceCountMessage(counts);
}

// --- find --------------------------------------------------------------------------
constexpr int kTraceFindTypes = 14;
// "Any", "Assembly instruction", ... "Program load".
const std::array<const char*, kTraceFindTypes>& TraceFindTypeNames();
bool TraceFindAccepts(int type, std::string_view line);

// The search state that the window keeps between "Find" and "Find again": positions in
// the shown text with a find text, line numbers without one.
struct TraceFindState {
    enum Flags { MatchCase = 4, WholeWord = 2 };
    int type = 0;
    int start = 0;
    int end = 0;
    int flags = 0;
    std::u16string text;
    bool used = false;  // a Find has set the state
};
// Searches the shown text (its lines joined by '\n', one position a character) with the
// kept state; at a find the start moves past it.  The position of the match or of the
// line's first character, -1 when nothing is found.
int TraceSearch(std::u16string_view shown, TraceFindState& state);

// --- the window's settings -----------------------------------------------------------
struct TraceSettings {
    int lines = kTraceDefaultLines;
    std::uint16_t filter = kDefaultTraceFilter;
    TraceColours colours = DefaultTraceColours();
    // The workspace record after the frame's: lines (32-bit), filter (16-bit), colours 0
    // to 12 (32-bit, red in the low byte); colour 13 is not stored and keeps its default.
    // A record cut short changes nothing.
    void Serialize(plat::CArchive& ar);
};

// Colours as the workspace and the colour dialogs hold them: red in the low byte.
std::uint32_t TraceColourRef(TraceRgb c);
TraceRgb TraceColourFromRef(std::uint32_t ref);

}  // namespace kelvo
