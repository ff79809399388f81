// The Trace window's logic without a window: kinds, the stretches of a log, rendering,
// sections, Backtrack and Forward, the count and the search.
#include "kelvo/windows/trace/TraceModel.h"
#include "kelvo/windows/trace/TraceReplayModel.h"
#include "kelvo/windows/trace/TraceRtfFile.h"
#include "kelvo/windows/trace/TraceSourceFile.h"

#include "WindowTestApp.h"
#include "kelvo/target/ConsoleCard.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace kelvo;

std::string ReadGolden(const char* name) {
    std::vector<std::uint8_t> bytes;
    plat::ReadWholeFile(std::string(TEST_SOURCE_DIR) + "/golden/" + name, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Writes the golden file when KELVO_WRITE_GOLDEN is set, then compares with it.
void ExpectGolden(const char* name, const std::string& actual) {
    const std::string path = std::string(TEST_SOURCE_DIR) + "/golden/" + name;
    if (std::getenv("KELVO_WRITE_GOLDEN")) plat::WriteFileAtomic(path, actual);
    EXPECT_EQ(actual, ReadGolden(name)) << name;
}

TEST(TraceKinds, FirstCharactersGiveKindBitAndColour) {
    struct Case {
        const char* line;
        int kind;  // -1: no kind
        std::uint16_t bit;
        int colour;
    } cases[] = {
        {">0300 LI R0,>1234", 0, 0x8000, 1},
        {"G>6000   DST >8300,>1234", 1, 0x4000, 2},
        {"@>8300w = 0000 -> 1234", 2, 0x2000, 3},
        {"G@>6001  = AA", 3, 0x1000, 4},
        {"V@>0300w = 12", 4, 0x0800, 5},
        {"U@>0012 = 01 (1 bit) ", 5, 0x0400, 6},
        {"W@>0010 00 -> 01 (1 bit) ", 5, 0x0400, 6},
        {"BP t0* 00000300 ", 6, 0x0200, 7},
        {"Device conflict: 2 reading memory at 4000 ", 7, 0x0008, 13},
        {"Modified R0 = 1234", 8, 0x0100, 8},
        {"Edit simulation CPU mem: >8300-8301", 9, 0x0080, 9},
        {"Patch >0300  = 02 00 -> 02 01", 10, 0x0040, 10},
        {"Patch G@>6000  = 87 -> 86", 11, 0x0020, 11},
        {"Pa", 10, 0x0040, 10},  // no seventh character: not a GPL patch
        {"File loaded into simulation CPU mem: >A000-A0FF", 12, 0x0010, 12},
        {"Loaded", -1, 0, 1},  // program loads are "File loaded", not "Lo"
        {"File saved", -1, 0, 1},
        {"_", -1, 0, 1},
        {"", -1, 0, 1},
        {"typed by hand", -1, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TraceKindOf(c.line), c.kind) << c.line;
        EXPECT_EQ(TraceColourOf(c.line), c.colour) << c.line;
        if (c.kind >= 0) {
            EXPECT_EQ(TraceKinds()[c.kind].bit, c.bit) << c.line;
        }
        // The default filter hides changes, edits, patches and loads; no kind always shows.
        const bool shown = c.kind < 0 || (c.bit & kDefaultTraceFilter);
        EXPECT_EQ(TraceLineShown(c.line, kDefaultTraceFilter), shown) << c.line;
        EXPECT_TRUE(TraceLineShown(c.line, kTraceAllKinds)) << c.line;
    }
    const TraceColours colours = DefaultTraceColours();
    EXPECT_EQ(colours[0], (TraceRgb{255, 255, 255}));
    EXPECT_EQ(colours[1], (TraceRgb{0, 0, 255}));
    EXPECT_EQ(colours[4], (TraceRgb{255, 0, 128}));
    EXPECT_EQ(colours[5], (TraceRgb{255, 128, 0}));
    EXPECT_EQ(colours[13], (TraceRgb{0, 0, 0}));
    std::uint16_t all = 0;
    for (const TraceKind& k : TraceKinds()) all |= k.bit;
    EXPECT_EQ(all, 0xFFF8);  // thirteen bits, each its own
}

TEST(TraceRanges, MarkersAreWholeLines) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<TraceRange> ranges;
    } cases[] = {
        {"no marker", ">0100\r\n>0102\r\n", {{0, 14}}},
        {"one marker", ">0100\r\n>0102\r\n_\r\n", {{0, 14}}},
        {"an empty log", "_\r\n", {{0, 0}}},
        // A wrapped log: newer part, marker at 7, older part, marker at 23.
        // The line after the first marker may have lost its start: the older part starts
        // after it.
        {"two markers", ">0200\r\n_\r\n>0104\r\n>0106\r\n_\r\n", {{17, 25}, {0, 9}}},
        {"nothing whole between the markers", ">0200\r\n_\r\n04\r\n_\r\n", {{14, 15}, {0, 9}}},
        {"the markers on adjacent lines", ">0200\r\n_\r\n_\r\n", {{10, 11}, {0, 9}}},
        {"a name ending in _", "Modified my_\r\n>0100\r\n", {{0, 21}}},
        {"a name ending in _ before the marker", "Modified my_\r\n_\r\n", {{0, 14}}},
    };
    for (const Case& c : cases) EXPECT_EQ(TraceRanges(c.source), c.ranges) << c.name;
    // A log that holds only its marker shows nothing: its range has no bytes.
    EXPECT_TRUE(TraceLinesOf("_\r\n", TraceRanges("_\r\n")[0], kTraceAllKinds).empty());
}

TEST(TraceRanges, AWrappedLogShowsItsOlderPartFirstAndNoMarker) {
    // The newer lines overwrote the start of ">0104..." and left "04 older\r\n".
    const std::string source = ">0200\r\n_\r\n04 older\r\n>0106\r\n_\r\n";
    const auto ranges = TraceRanges(source);
    ASSERT_EQ(ranges.size(), 2u);
    std::vector<std::string> shown;
    std::vector<std::size_t> offsets;
    for (const TraceRange& r : ranges)
        for (const TraceLine& l : TraceLinesOf(source, r, kDefaultTraceFilter)) {
            shown.emplace_back(l.text);
            offsets.push_back(l.offset);
        }
    // What is left of the older line is not shown: the older part starts at ">0106".
    EXPECT_EQ(shown, (std::vector<std::string>{">0106", ">0200"}));
    EXPECT_EQ(offsets, (std::vector<std::size_t>{20, 0}));
}

// A circular log that the writer itself wraps, line after line, with lines of several
// lengths so that the markers fall anywhere in the older lines: every reload shows whole
// lines only, in the order they were written, the newest last, and every line that is
// still whole in the file, but for the one after the first marker, which may have lost
// its start.
TEST(TraceRanges, ALogTheWriterWrapsShowsEveryWholeLineAndNoPieceOfOne) {
    WindowTestApp t;
    CTraceLog& log = t.app->m_traceLog;
    constexpr std::uint32_t kSize = 100;
    ASSERT_EQ(log.Open((t.m.folder.Path() / "Trace.txt").string(), kSize, 1), 1);
    log.m_on = 1;
    log.SetSwitch(tsInstructions, 1);
    log.SetSwitch(tsManualChanges, 1);

    struct Written {
        std::string text;
        std::size_t start, end;  // the line and its CR LF in the file
    };
    std::vector<Written> written;
    std::vector<int> owner;  // the line each byte of the file was last written by, -1 a marker's
    int wraps = 0;
    for (int i = 0; i < 80; ++i) {
        const std::uint32_t before = log.m_writePos;
        std::string text;
        if (i % 3 == 2) {
            const std::string name = "V" + std::to_string(i);
            const std::string value = std::string(static_cast<std::size_t>(i % 7), 'A') + "w";
            log.LogModified(name, "", value);
            text = "Modified " + name + " = " + value;
        } else {
            log.LogInstruction(0x0300 + 2 * i);
            char pc[8];
            std::snprintf(pc, sizeof pc, ">%04X", 0x0300 + 2 * i);
            text = pc;
        }
        const std::size_t start = before < kSize ? before : 0;
        wraps += start == 0 && i > 0;
        ASSERT_EQ(log.m_writePos, start + text.size() + 2) << text;
        written.push_back({text, start, log.m_writePos});
        owner.resize(std::max<std::size_t>(owner.size(), log.m_writePos + 3), -1);
        std::fill(owner.begin() + static_cast<std::ptrdiff_t>(start), owner.begin() + static_cast<std::ptrdiff_t>(log.m_writePos), i);
        std::fill_n(owner.begin() + static_cast<std::ptrdiff_t>(log.m_writePos), 3, -1);

        std::string source;
        ASSERT_TRUE(ReadTraceSource(*t.app, kExecutionSource, source));
        ASSERT_EQ(source.size(), owner.size());
        std::vector<std::string> shown;
        for (const TraceRange& r : TraceRanges(source))
            for (const TraceLine& l : TraceLinesOf(source, r, kTraceAllKinds)) shown.emplace_back(l.text);

        // The lines still whole in the file, oldest first; after a wrap the one after the
        // first marker is left out, and so are those past the second marker, which only
        // the end of a longer earlier round left there.
        const std::size_t m1 = FindTraceMarker(source);
        const std::size_t m2 = FindTraceMarker(source, m1 + 3);
        std::vector<std::string> whole;
        for (int k = 0; k <= i; ++k) {
            const Written& w = written[static_cast<std::size_t>(k)];
            const bool intact = std::all_of(owner.begin() + static_cast<std::ptrdiff_t>(w.start),
                                            owner.begin() + static_cast<std::ptrdiff_t>(w.end), [k](int o) { return o == k; });
            if (!intact) continue;
            if (m2 != std::string::npos && (w.start == m1 + 3 || w.start > m2)) continue;
            whole.push_back(w.text);
        }
        ASSERT_EQ(shown, whole) << "after line " << i << " (" << wraps << " wraps) m1 " << m1 << " m2 " << m2 << "\n" << source;
        ASSERT_EQ(shown.back(), text);
    }
    EXPECT_GE(wraps, 4);
}

// A log with every kind, a line of no kind and one with the characters rich text escapes.
const std::string kSmallLog =
    ">0300 LI R0,>1234\r\n"
    "G>6000   DST >8300,>1234\r\n"
    "@>8300w = 0000 -> 1234 PC: 0300\r\n"
    "G@>6001  = AA PC: 0302\r\n"
    "V@>0300w = 12\r\n"
    "W@>0010 00 -> 01 (1 bit)  PC: 0304\r\n"
    "U@>0012 = 01 (1 bit) \r\n"
    "BP t0  00000300  #:3\r\n"
    "Device conflict: 2 reading memory at 4000 \r\n"
    "Modified flag\\{a} = 0 -> 1\r\n"
    "Edit simulation CPU mem: >8300-8301\r\n"
    "Patch >0300  = 02 00 12 34 -> 02 01 12 34  LI R0,>1234 -> LI R1,>1234\r\n"
    "Patch G@>6000  = 87 -> 86\r\n"
    "File loaded into simulation CPU mem: >A000-A0FF  'C:/work/{demo}/a.bin'\r\n"
    "typed by hand\r\n"
    "_\r\n";

TEST(TraceRendering, ASmallLogRendersByteForByte) {
    ExpectGolden("trace-small.txt", kSmallLog);  // the window tests read the log from here
    const auto ranges = TraceRanges(kSmallLog);
    ASSERT_EQ(ranges.size(), 1u);
    const std::string all = TraceRtf(kSmallLog, ranges[0], kTraceAllKinds, DefaultTraceColours());
    ExpectGolden("trace-small.rtf", all);
    // The form of one line, spelt out: a one-digit colour takes a blank, two digits none.
    EXPECT_NE(all.find("\\cf1 >0300 LI R0,>1234\\cf0  #00000000\\par\\cf2 G>6000"), std::string::npos);
    EXPECT_NE(all.find("\\cf12File loaded into simulation CPU mem: >A000-A0FF  'C:/work/\\{demo\\}/a.bin'\\cf0  #"),
              std::string::npos);
    EXPECT_NE(all.find("\\cf8 Modified flag\\\\\\{a\\} = 0 -> 1\\cf0 "), std::string::npos);
    EXPECT_EQ(all.substr(0, 48), "{\\rtf\\ansi\\deff0{\\fonttbl{\\f0\\froman Tms Rmn;}}\n");
    EXPECT_NE(all.find("{\\colortbl\\red255\\green255\\blue255;\\red000\\green000\\blue255;"), std::string::npos);
    EXPECT_NE(all.find("}\n\\deflang1033\\pard\\plain\\f3\\fs20\\cb0 \\cf1 "), std::string::npos);
    EXPECT_EQ(all.back(), '}');

    // With the default filter the changes, edits, patches and loads are not rendered.
    const std::string collapsed = TraceRtf(kSmallLog, ranges[0], kDefaultTraceFilter, DefaultTraceColours());
    for (const char* hidden : {"Modified", "Edit", "Patch", "File loaded"})
        EXPECT_EQ(collapsed.find(hidden), std::string::npos) << hidden;
    for (const char* shown : {"Device conflict", "BP t0", "typed by hand"})
        EXPECT_NE(collapsed.find(shown), std::string::npos) << shown;
    // A range of no bytes renders nothing but the frame.
    EXPECT_EQ(TraceRtf(kSmallLog, {5, 5}, kTraceAllKinds, DefaultTraceColours()),
              TraceRtfHeader(DefaultTraceColours()) + "}");
}

TEST(TraceRendering, ASaveOfTheShownLinesWritesTheRenderingsForm) {
    // What the control holds after a reload: each line's text in its colour, then the
    // offset in colour 0, and an empty paragraph after the last line.
    std::vector<TraceParagraph> paragraphs;
    for (const TraceLine& l : TraceLinesOf(kSmallLog, TraceRanges(kSmallLog)[0], kTraceAllKinds))
        paragraphs.push_back({{std::string(l.text), l.colour},
                              {TraceOffsetText(static_cast<std::uint32_t>(l.offset)), 0}});
    paragraphs.emplace_back();
    EXPECT_EQ(TraceRtfDocument(paragraphs, DefaultTraceColours()),
              TraceRtf(kSmallLog, TraceRanges(kSmallLog)[0], kTraceAllKinds, DefaultTraceColours()));
    // Text typed after the last line has no paragraph end of its own.
    paragraphs.back() = {{"12 typed", 11}};
    const std::string typed = TraceRtfDocument(paragraphs, DefaultTraceColours());
    const std::string tail = "\\par\\cf11 12 typed}";
    EXPECT_EQ(typed.substr(typed.size() - tail.size()), tail);
}

TEST(TraceSections, OffsetsAreReadFromTheEndOfAShownLine) {
    EXPECT_EQ(TraceLineOffset(">0300 LI R0,>1234 #0000001A"), 0x1Au);
    EXPECT_EQ(TraceLineOffset("BP t0  00000300  #:3 #000000C0"), 0xC0u);
    EXPECT_EQ(TraceLineOffset("x #0000001a\n"), 0x1Au);
    EXPECT_FALSE(TraceLineOffset("typed by hand"));
    EXPECT_FALSE(TraceLineOffset("#0000001"));
    EXPECT_FALSE(TraceLineOffset("x #0000001G"));
}

TEST(TraceSections, EndWithinTheStretchTheirLinesCameFrom) {
    // A wrapped log of 100 bytes: older part [41, 81), newer part [0, 41).
    const std::vector<TraceRange> wrapped = {{41, 81}, {0, 41}};
    const std::vector<TraceRange> straight = {{0, 60}};
    struct Case {
        const char* name;
        const std::vector<TraceRange>& loaded;
        std::size_t s;
        std::optional<std::size_t> e;
        std::vector<TraceRange> ranges;
    } cases[] = {
        {"inside one stretch", straight, 10, 30, {{10, 30}}},
        {"to the last line: the end of the stretch, not past the marker", straight, 10, std::nullopt, {{10, 60}}},
        {"older part to its last line", wrapped, 50, 0, {{50, 81}}},  // e = 0 is the newer part's first line
        {"across the seam", wrapped, 50, 20, {{50, 81}, {0, 20}}},
        {"from the older part to the end", wrapped, 50, std::nullopt, {{50, 81}, {0, 41}}},
        {"newer part to the end", wrapped, 10, std::nullopt, {{10, 41}}},
        {"newer part only", wrapped, 10, 30, {{10, 30}}},
        {"the end before the start", wrapped, 20, 50, {}},
        {"the end before the start in one stretch", straight, 30, 10, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SectionRanges(c.loaded, c.s, c.e, 100), c.ranges) << c.name;
    // Offsets of an earlier load run forward or render nothing.
    EXPECT_EQ(SectionRanges(straight, 70, 80, 100), (std::vector<TraceRange>{{70, 80}}));
    EXPECT_TRUE(SectionRanges(straight, 80, 70, 100).empty());
    EXPECT_EQ(SectionRanges(straight, 70, std::nullopt, 90), (std::vector<TraceRange>{{70, 90}}));
}

TEST(TraceSections, ExpandOnASectionAtTheEndShowsNoMarker) {
    const std::string source = ">0100\r\nModified R0 = 1\r\n>0102\r\n_\r\n";
    const auto loaded = TraceRanges(source);
    std::vector<std::string> shown;
    for (const TraceRange& r : SectionRanges(loaded, 7, std::nullopt, source.size()))
        for (const TraceLine& l : TraceLinesOf(source, r, kTraceAllKinds)) shown.emplace_back(l.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"Modified R0 = 1", ">0102"}));
}

TEST(TraceReplay, LineFormsGiveTheirWrites) {
    using W = TraceWrite;
    struct Case {
        const char* line;
        W back, forward;
    } cases[] = {
        {">0300 LI R0,>1234", {W::Pc, 0x300}, {W::Pc, 0x300}},
        {"G>6010   DST >8300,>1234", {W::GromAddress, 0x6010}, {W::GromAddress, 0x6010}},
        {"@>8300w = 0000 -> 1234 PC: 0300 GPL: 6000", {W::CpuWord, 0x8300, 0x0000}, {W::CpuWord, 0x8300, 0x1234}},
        {"@>8300w = ABCD -> 00EF", {W::CpuWord, 0x8300, 0xABCD}, {W::CpuWord, 0x8300, 0x00EF}},
        {"@>8300  = 1234 PC: 0300", {}, {}},            // a read
        {"@>8300w PC: 0300", {}, {}},                   // no values logged
        {"G@>6001w = AA PC: 0302", {}, {W::GromByte, 0x6001, 0xAA}},  // one value: Forward only
        {"V@>0300w = 12", {}, {W::VdpByte, 0x0300, 0x12}},
        {"V@>0300  = 12", {}, {}},
        {"W@>0010 00 -> 01 (1 bit)  PC: 0304", {W::CruBits, 0x10, 0, 1}, {W::CruBits, 0x10, 1, 1}},
        // The count is decimal: 16 bits, not 22.
        {"W@>0800 1234 -> ABCD (16 bits) PC: 0306", {W::CruBits, 0x800, 0x1234, 16}, {W::CruBits, 0x800, 0xABCD, 16}},
        {"W@>0800 12 -> 34 (10 bits)", {W::CruBits, 0x800, 0x12, 10}, {W::CruBits, 0x800, 0x34, 10}},
        {"W@>0800 PC: 0306", {}, {}},
        {"W@>0800 12 -> 34 (99 bits)", {}, {}},
        {"U@>0012 = 01 (1 bit) ", {}, {}},
        {"BP t0* 00000300 ", {}, {}},
        {"Patch >0300  = 02 00 -> 02 01", {}, {}},
        {"Modified R0 = 1234", {}, {}},
        {"\n>0300 left of an older line", {}, {}},
        {">", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScanTraceLine(c.line, false), c.back) << c.line;
        EXPECT_EQ(ScanTraceLine(c.line, true), c.forward) << c.line;
    }
    // Only the first 255 characters of a line are read.
    const std::string longLine = std::string("@>8300w") + std::string(248, ' ') + "= 1234";
    EXPECT_EQ(ScanTraceLine(longLine, true), TraceWrite{});
}

TEST(TraceReplay, BacktrackPutsTheOldValueBackAndTheFirstInstructionsPc) {
    WindowTestApp t;
    CSimulator& sim = t.S();
    const ByteString value = {0x12, 0x34};
    sim.WriteDeviceMemory(value, spaceCpu, 0x8300, 2, 0, -1);
    const std::vector<std::string> section = {
        ">0300 LI R0,>1234", "@>8300w = 0000 -> 1234 PC: 0300", ">0304 INC R0", "@>8302  = 5555"};
    sim.m_pc = 0x0306;
    ReplayTraceLines(sim, section, false);
    EXPECT_EQ(sim.ReadMemory(0x8300, nullptr), 0x0000u);
    EXPECT_EQ(sim.m_pc, 0x0300);
    ReplayTraceLines(sim, section, true);
    EXPECT_EQ(sim.ReadMemory(0x8300, nullptr), 0x1234u);
    EXPECT_EQ(sim.m_pc, 0x0304);

    // A VDP write that the log gives one value of: Forward writes it, Backtrack nothing.
    ReplayTraceLines(sim, {"V@>0300w = 5A"}, true);
    ByteString vdp;
    sim.ReadDeviceMemory(vdp, spaceVdp, 0x0300, 1, 0, -1);
    ASSERT_EQ(vdp.size(), 1u);
    EXPECT_EQ(vdp[0], 0x5A);
    ReplayTraceLines(sim, {"V@>0300w = 77"}, false);
    sim.ReadDeviceMemory(vdp, spaceVdp, 0x0300, 1, 0, -1);
    EXPECT_EQ(vdp[0], 0x5A);

    // CRU output bits on side 1 (the console's switch bits at >0400), the count decimal.
    const std::vector<std::string> cru = {"W@>0400 05 -> 0A (4 bits) PC: 0300"};
    ReplayTraceLines(sim, cru, true);
    EXPECT_EQ(sim.ReadCru(0x0400, 4, 1), 0xA);
    ReplayTraceLines(sim, cru, false);
    EXPECT_EQ(sim.ReadCru(0x0400, 4, 1), 0x5);
    // A GPL instruction line sets the GROM address of the port whose base is at >83FA.
    ASSERT_EQ(sim.ReadMemory(0x83FA, nullptr), 0u);
    ReplayTraceLines(sim, {"G>6010   DST >8300,>1234"}, false);
    ASSERT_TRUE(sim.m_console);
    EXPECT_EQ(sim.m_console->m_gromAddress, 0x6010);
}

TEST(TraceCount, TheTwelveLineMessage) {
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < kSmallLog.size();) {
        const std::size_t cr = kSmallLog.find("\r\n", pos);
        lines.push_back(kSmallLog.substr(pos, cr - pos));
        pos = cr + 2;
    }
    EXPECT_EQ(TraceCountText(lines),
              "Assembly instructions: 1\nGpl instructions: 1\nCPU memory access: 1\nGROM access: 1\n"
              "VDP memory access: 1\nCRU operations: 2\nSkipped breakpoints: 1\nDevice conflicts: 1\n"
              "Manual changes: 1\nMemory edit: 1\nProgram patches: 2\nProgram load: 1");
    EXPECT_EQ(TraceCountText(std::vector<std::string>{}).substr(0, 25), "Assembly instructions: 0\n");
}

TEST(TraceFind, TypesAcceptLinesByTheirFirstCharacters) {
    const char* lines[] = {">0300", "G>6000", "@>8300w", "G@>6000", "V@>0300", "U@>0012", "W@>0010",
                           "BP t0", "Device conflict", "Modified", "Edit", "Patch >0300", "Patch G@>6000",
                           "File loaded", "typed"};
    // Per type, the lines above it accepts, as a row of 0 and 1.
    const char* accepted[kTraceFindTypes] = {
        "111111111111111", "100000000000000", "010000000000000", "001110000000000",
        "001000000000000", "000100000000000", "000010000000000", "000001100000000",
        "000000010000000", "000000001000000", "000000000100000", "000000000010000",
        "000000000001100", "000000000000010"};
    for (int type = 0; type < kTraceFindTypes; ++type)
        for (std::size_t i = 0; i < std::size(lines); ++i)
            EXPECT_EQ(TraceFindAccepts(type, lines[i]), accepted[type][i] == '1')
                << TraceFindTypeNames()[type] << " / " << lines[i];
    EXPECT_STREQ(TraceFindTypeNames()[3], "Memory access (any)");
    EXPECT_STREQ(TraceFindTypeNames()[13], "Program load");
}

TEST(TraceFind, TextSearchPassesOverOffsetsAndOtherTypes) {
    const std::u16string shown =
        u">0300 LI R0,>8300 #00000000\n"
        u"@>8300w = 0000 -> 1234 #00000013\n"
        u"BP t3  00008300  #:2 #00000032\n"
        u"V@>8300  = 12 #00000050\n";
    TraceFindState st;
    st.text = u"8300";
    st.type = 3;  // memory access (any): the CPU and the VDP line, not the instruction or BP
    std::vector<int> found;
    for (int at; (at = TraceSearch(shown, st)) >= 0;) found.push_back(at);
    EXPECT_EQ(found, (std::vector<int>{30, 95}));
    // Digits only inside the invisible offsets are never found.
    st = {};
    st.text = u"00000013";
    EXPECT_EQ(TraceSearch(shown, st), -1);
    // Match case and whole word.
    st = {};
    st.text = u"li";
    EXPECT_EQ(TraceSearch(shown, st), 6);
    st = {};
    st.text = u"li";
    st.flags = TraceFindState::MatchCase;
    EXPECT_EQ(TraceSearch(shown, st), -1);
    st = {};
    st.text = u"830";
    st.flags = TraceFindState::WholeWord;
    EXPECT_EQ(TraceSearch(shown, st), -1);
    // A search that starts past the end runs on to the end of the text.
    st = {};
    st.text = u"V@";
    st.start = 40;
    st.end = 10;
    EXPECT_EQ(TraceSearch(shown, st), 92);
}

TEST(TraceFind, AnEmptyTextStepsFromLineToLine) {
    const std::u16string shown = u">0300 #0\nBP t0 #1\n>0302 #2\nBP t0 #3\n";
    TraceFindState st;
    st.type = 8;  // breakpoint skipped
    st.start = 0;
    st.end = 4;
    EXPECT_EQ(TraceSearch(shown, st), 9);
    EXPECT_EQ(st.start, 2);
    EXPECT_EQ(TraceSearch(shown, st), 27);
    EXPECT_EQ(TraceSearch(shown, st), -1);
}

TEST(TraceSettings, TheWorkspaceRecordRoundTripsWithoutColour13) {
    TraceSettings s;
    s.lines = 7;
    s.filter = 0x1234;
    for (int i = 0; i < kTraceColours; ++i) s.colours[i] = {static_cast<std::uint8_t>(i), 2, 3};
    plat::CArchive out;
    s.Serialize(out);
    ASSERT_EQ(out.Data().size(), 4u + 2u + 13u * 4u);
    EXPECT_EQ(out.Data()[6], 0);  // colour 0: red in the low byte
    EXPECT_EQ(out.Data()[7], 2);
    EXPECT_EQ(out.Data()[8], 3);
    plat::CArchive in(out.Data());
    TraceSettings back;
    back.Serialize(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(back.lines, 7);
    EXPECT_EQ(back.filter, 0x1234);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(back.colours[i], s.colours[i]) << i;
    EXPECT_EQ(back.colours[13], DefaultTraceColours()[13]);

    // A record cut short changes nothing.
    std::vector<std::uint8_t> cut(out.Data().begin(), out.Data().end() - 1);
    plat::CArchive shortIn(cut);
    TraceSettings kept;
    kept.Serialize(shortIn);
    EXPECT_EQ(kept.lines, kTraceDefaultLines);
    EXPECT_EQ(kept.filter, kDefaultTraceFilter);
}

TEST(TraceSources, LogsAreReadThroughTheirOwnFilesWithPendingLines) {
    WindowTestApp t;
    CDebuggerApp& app = *t.app;
    app.m_traceLog.m_on = 1;
    app.m_traceLog.SetSwitch(tsInstructions, 1);
    app.m_traceLog.LogInstruction(0x0300);
    app.m_traceLog.LogInstruction(0x0302);
    std::string text;
    ASSERT_TRUE(ReadTraceSource(app, kExecutionSource, text));
    EXPECT_EQ(text, ">0300\r\n>0302\r\n_\r\n");
    // The writer goes on where it stood, whatever the reader did to the position.
    app.m_traceLog.LogInstruction(0x0304);
    ASSERT_TRUE(ReadTraceSource(app, kExecutionSource, text));
    EXPECT_EQ(text, ">0300\r\n>0302\r\n>0304\r\n_\r\n");
    EXPECT_EQ(TraceSourcePath(app, kPatchSource), t.m.folder.Path() / "Patch.txt");

    ASSERT_TRUE(plat::WriteFileAtomic(t.m.folder.Path() / "saved.txt", std::string_view("G>6000\r\n")));
    ASSERT_TRUE(ReadTraceSource(app, "saved.txt", text));  // relative: the simulation folder
    EXPECT_EQ(text, "G>6000\r\n");
    EXPECT_FALSE(ReadTraceSource(app, (t.m.folder.Path() / "missing.txt").string(), text));
    EXPECT_EQ(TraceSourceOf("Trace.txt"), TraceSource::Execution);
    EXPECT_EQ(TraceSourceOf("Patch.txt"), TraceSource::Patches);
    EXPECT_EQ(TraceSourceOf("/tmp/Trace.txt"), TraceSource::File);
}

}  // namespace
