// A trace ".txt" file as the Trace window reads it: its stretches around the markers, the
// lines each filter shows, their sections, the "Count" message and "Find"/"Find again"
// with each search type.  The first bytes are the filter, the find type, its flags and its
// text; the rest is the file.
#include "fuzz/FuzzSupport.h"
#include "kelvo/target/Bp.h"
#include "kelvo/target/TraceLog.h"
#include "kelvo/windows/trace/TraceModel.h"

#include <fstream>
#include <iterator>

using namespace kelvo;

namespace {

// What the trace and patch logs write, by the logs themselves; circular: a log that
// wrapped (with its second marker).
std::string Written(bool circular) {
    // The wrapped log and the plain one get separate names, so neither overwrites the other.
    const std::filesystem::path path = fuzz::Scratch() / (circular ? "Wrapped.txt" : "Trace.txt");
    {
        CTraceLog log;
        // The circular log gets a limit of 600, and the loop below repeats the entries four times
        // to run past it. The plain log takes one round under a limit of 1 << 20. If entries are
        // removed, the wrapped case must still exceed its limit.
        log.Open(path.string(), circular ? 600 : 1 << 20, circular ? 1 : 0);
        for (int n = 1; n <= traceSwitchCount; ++n) log.SetSwitch(n, 1);
        log.m_on = 1;
        for (int round = 0; round < (circular ? 4 : 1); ++round) {
            log.LogInstruction(0x6000 + 2 * round);
            log.LogGplInstruction(0x6010, 0x0070);
            log.LogMemory(0x8300, true, 0x1234, 0, 0x6000, -1);
            log.LogMemory(0x8302, false, 0x5678, 0x1111, 0x6002, 0x6012);
            log.LogGrom(0x6001, true, 0xAA, 0x0070, 0x6010);
            log.LogVdp(0x0300, false, 0x12, 0x6004, -1);
            log.LogCru(0x1100, true, 1, 1, 0x6006, -1, 0);
            log.LogCru(0x0010, false, 0x55, 8, 0x6008, -1, 0x54);
            CBp bp;
            bp.m_type = CBp::tPc;
            bp.m_key = 0x6000;
            log.LogBreakpoint(bp, 0x6000, -1);
            log.LogPatch(true, 0x0300, "02 00", "02 01", "LI R0,>0000", "LI R0,>0001");
            log.LogPatch(false, 0x6000, "87", "86", "DST", "DCLR");
            log.LogModified("R0", "1234", "5678");
            log.LogEdit(false, 0, 0x8300, 0, -1, 2);
            log.LogFileLoaded(false, 0, 0xA000, 0, -1, 256, "PROG1");
            log.LogConflict(2, true, 0x4000, true, 0x6000, -1);
        }
        // Flushed and closed before the file is opened for reading below, so that the text comes
        // back complete.
        log.Flush();
        log.Close();
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Widens char by char without decoding, so the length stays the same. The search text and the
// shown lines both pass through here, so a byte above 0x7F becomes the same unit in both.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::vector<Bytes> seeds;
    const struct {
        std::uint16_t filter;
        std::uint8_t type, flags;
        std::string text;
        bool circular;
    } cases[] = {{kDefaultTraceFilter, 0, 0, "8300", false},
                 {kTraceAllKinds, 3, TraceFindState::MatchCase, "", true},
                 {kTraceAllKinds, 1, TraceFindState::WholeWord, "LI", false}};
    for (const auto& c : cases) {
        // Five header bytes in the order the fuzz entry takes them apart: filter high, filter low,
        // find type, flags, text length. The length has one byte, so a case's text may have at
        // most 255 characters.
        Bytes seed{static_cast<std::uint8_t>(c.filter >> 8), static_cast<std::uint8_t>(c.filter), c.type, c.flags,
                   static_cast<std::uint8_t>(c.text.size())};
        seed.insert(seed.end(), c.text.begin(), c.text.end());
        const std::string file = Written(c.circular);
        seed.insert(seed.end(), file.begin(), file.end());
        seeds.push_back(seed);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::uint16_t filter = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    TraceFindState find;
    find.type = data[2] % kTraceFindTypes;
    find.flags = data[3] & (TraceFindState::MatchCase | TraceFindState::WholeWord);
    // The length byte may promise more than the input holds: with size 8 and data[4] = 200, the
    // text is the 3 bytes left and the file is empty. Without the clamp the subtraction for source
    // would wrap.
    const std::size_t textLength = std::min<std::size_t>(data[4], size - 5);
    find.text = Wide(fuzz::ToText(data + 5, textLength));
    find.used = true;
    const std::string source = fuzz::ToText(data + 5 + textLength, size - 5 - textLength);

    const std::vector<TraceRange> ranges = TraceRanges(source);
    std::vector<std::string_view> shownLines;
    std::string shown;
    for (const TraceRange& r : ranges) {
        fuzz::Check(r.start <= r.end && r.end <= source.size(), "a trace stretch lies outside its file");
        for (const TraceLine& line : TraceLinesOf(source, r, filter)) {
            // A last line without a line end may finish exactly at source.size(), so equality
            // passes.
            fuzz::Check(line.offset + line.text.size() <= source.size(), "a trace line lies outside its file");
            // The results of these calls are dropped: they only have to cope with the line. The
            // find check goes through every type, not just the chosen one.
            TraceLineShown(line.text, filter);
            TraceColourOf(line.text);
            for (int t = 0; t < kTraceFindTypes; ++t) TraceFindAccepts(t, line.text);
            if (const auto at = TraceLineOffset(line.text)) {
                // Sections are asked for from the file's start and from the line's own position.
                for (std::size_t s : {std::size_t{0}, line.offset})
                    for (const TraceRange& sec : SectionRanges(ranges, s, *at, source.size()))
                        fuzz::Check(sec.start <= sec.end, "a section runs backwards");
                SectionRanges(ranges, line.offset, std::nullopt, source.size());
            }
            shownLines.push_back(line.text);
            if (!shown.empty()) shown += '\n';
            shown += line.text;
        }
    }
    TraceCountText(shownLines);
    // "Find", then "Find again" until nothing more is found (each find moves on).
    const std::u16string wide = Wide(shown);
    int last = -2;
    // The bound ends a search that goes round between several hits, which the test for a repeated
    // position would not catch.
    for (int i = 0; i < 64; ++i) {
        const int at = TraceSearch(wide, find);
        // A hit at the very end of the text passes. The size is cast to int because at may be
        // negative, and an unsigned comparison would turn -1 into a huge number.
        fuzz::Check(at < static_cast<int>(wide.size()) + 1, "a find lies past the shown text");
        if (at < 0 || at == last) break;
        last = at;
    }
    return 0;
}
