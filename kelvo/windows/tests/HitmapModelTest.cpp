// The Hit map window's model: colours and scale, the map's cells for each space, rulers,
// scrolling, the pick and its statistics, the wipes by hand and automatic, the workspace
// record and the bitmap of the map.
#include "kelvo/target/HitCounts.h"
#include "kelvo/windows/hitmap/HitmapModel.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text goes in through Serialize, the same way a hit file is read, so every test that loads
// counters also depends on the file format being parsed.
void LoadHit(CHitCounts& counts, const std::string& text) {
    plat::CArchive ar(std::vector<std::uint8_t>(text.begin(), text.end()));
    counts.Serialize(ar);
}

// The pixel's blue, green, red.
std::array<int, 3> Pixel(const CHitmapModel& m, int x, int y) {
    const std::uint8_t* p = &m.m_mapBitmap[(y * 256 + x) * 4];
    return {p[0], p[1], p[2]};
}
// Gives the channels in the same order as Pixel, so that the two arrays can be compared directly.
std::array<int, 3> Ramp(const CHitmapModel& m, int i) { return {m.m_blue[i], m.m_green[i], m.m_red[i]}; }
constexpr std::array<int, 3> kGrey{0xC2, 0xC2, 0xC2};

// GoogleTest builds a new fixture for each test, so counters and model start from their defaults
// every time. Within one test they are shared, and the rows of a case table run one after another
// on the same model.
class HitmapModel : public ::testing::Test {
protected:
    CHitCounts counts;
    CHitmapModel m;
};

TEST_F(HitmapModel, RampAndColourIndexFollowTheScale) {
    // The rows sit on both sides of the joins in the ramp. Blue climbs by 4 an entry to 63 * 4 =
    // 252, red then climbs by 8 to 31 * 8 = 248 at 95, blue falls by 8 to 255 - 248 = 7 at 127,
    // and green climbs by 4 from 128 on.
    struct Ramp {
        int i, r, g, b;
    } ramp[] = {{0, 0, 0, 0}, {63, 0, 0, 252}, {64, 0, 0, 255}, {95, 248, 0, 255}, {96, 255, 0, 255},
                {127, 255, 0, 7}, {128, 255, 0, 0}, {191, 255, 252, 0}, {192, 255, 255, 0}, {255, 255, 255, 252}};
    for (const Ramp& r : ramp) {
        EXPECT_EQ(m.m_red[r.i], r.r) << r.i;
        EXPECT_EQ(m.m_green[r.i], r.g) << r.i;
        EXPECT_EQ(m.m_blue[r.i], r.b) << r.i;
    }
    // The scale shows index 255 in its top row.
    EXPECT_EQ(m.m_scaleBitmap[2], 255);
    // A row of the scale is 8 pixels of 4 bytes, so row 255 starts at byte 8160, and + 2 is its
    // red. Index 0 belongs there, which makes the scale run downwards from 255 to 0.
    EXPECT_EQ(m.m_scaleBitmap[(255 * 8) * 4 + 2], 0);

    // The indices agree with (v - min) * 255 / (max - min) rounded down: 128 of 0x100 gives 127,
    // and 0x1F between 0x10 and 0x20 gives 15 * 255 / 16 = 239. A count of 1 would round to 0 but
    // has to give 1, which keeps it apart from an address without hits. Values at or above max
    // give 255.
    struct Case {
        int min, max;
        std::uint32_t v;
        int index;
    } cases[] = {
        {0, 0x100, 0, 0},       {0, 0x100, 128, 127},   {0, 0x100, 0x100, 255}, {0, 0x100, 0xFFFF, 255},
        {0, 0x100, 1, 1},       {0x10, 0x20, 0x10, 0},  {0x10, 0x20, 0x1F, 239}, {0, 0xFFFF, 0xFFFE, 254},
    };
    for (const Case& c : cases) {
        m.m_now.min = c.min;
        m.m_now.max = c.max;
        EXPECT_EQ(m.ColourIndex(c.v), c.index) << c.min << " " << c.max << " " << c.v;
    }
}

TEST_F(HitmapModel, ScaleRuleKeepsMinBelowMax) {
    struct Case {
        bool isMax;
        int value, min, max;
        const char *minText, *maxText;
    } cases[] = {
        {true, 0, 0, 1, "0000", "0001"},           // max 0 becomes 1
        {false, 0x200, 0x200, 0x201, "0200", "0201"},  // min above max pushes max
        {true, 0x100, 0xFF, 0x100, "00FF", "0100"},    // max below min pulls min
        {true, 0x12345, 0xFF, 0xFFFF, "00FF", "FFFF"},
        {false, 0xFFFF, 0xFFFE, 0xFFFF, "FFFE", "FFFF"},
        {false, -1, 0xFFFE, 0xFFFF, "FFFE", "FFFF"},   // unreadable: nothing changes
    };
    // The order of the rows matters, as each one starts from the pair the row before left. Max
    // 0x100 pulls min down to 0xFF only because min was 0x200 by then. Min 0xFFFF is limited to
    // 0xFFFE, so that there is still room for a larger max.
    for (const Case& c : cases) {
        if (c.isMax) m.MaxChanged(c.value);
        else m.MinChanged(c.value);
        EXPECT_EQ(m.m_now.min, c.min) << c.value;
        EXPECT_EQ(m.m_now.max, c.max) << c.value;
        EXPECT_EQ(m.m_minText, c.minText);
        EXPECT_EQ(m.m_maxText, c.maxText);
    }
}

TEST_F(HitmapModel, RulersAndScrollingStayInsideTheSpaceAndBelowFF00) {
    struct Case {
        int tab, zoom, position;
        bool taken;
        // A scroll position counts 16 addresses: 0x10 gives >0100 and 0xFF0 gives >FF00. A refused
        // position leaves the start as it was, which is why the row with 0xFF1 still expects
        // >FF00.
        int start;
        // The rulers stand a quarter of the map apart. Zoom 0 shows 0x10000 addresses and each
        // zoom step a quarter of that, so zoom 2 shows 0x1000 and its rulers are 0x400 apart:
        // >0500, >0900 and so on from >0100. A ruler beyond the end of the space is blank, while
        // one exactly at the end is shown, as 4000 is for VDP.
        std::array<const char*, 4> rulers;
    } cases[] = {
        {CHitmapModel::tabCpu, 0, 0, true, 0, {"4000", "8000", "C000", "10000"}},
        {CHitmapModel::tabVdp, 0, 0, true, 0, {"4000", "", "", ""}},
        {CHitmapModel::tabCpu, 2, 0x10, true, 0x100, {"0500", "0900", "0D00", "1100"}},
        {CHitmapModel::tabVdp, 1, 0x400, false, 0x0000, {"1000", "2000", "3000", "4000"}},  // past the space
        {CHitmapModel::tabCpu, 4, 0xFF0, true, 0xFF00, {"FF40", "FF80", "FFC0", "10000"}},
        {CHitmapModel::tabCpu, 4, 0xFF1, false, 0xFF00, {"FF40", "FF80", "FFC0", "10000"}},  // beyond >FF00
        {CHitmapModel::tabCru, 0, 0x1FF, true, 0x1FF0, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Setting the field directly goes round TabChange, which would bring in the settings kept
        // for that tab. Start and zoom in m_now therefore carry over from row to row.
        m.m_tab = c.tab;
        m.ZoomChanged(c.zoom);
        // The refused row expects the start it already had, and the row before scrolled to >0100,
        // so the start is put to 0 first.
        if (c.tab == CHitmapModel::tabVdp && !c.taken) m.ScrollTo(0);
        EXPECT_EQ(m.ScrollTo(c.position), c.taken);
        EXPECT_EQ(m.m_now.start, c.start);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m.m_rulers[k], c.rulers[k]) << k;
    }
    // The start field: a value past the space puts the old text back, one above >FF00 is
    // limited to it.
    m.m_tab = CHitmapModel::tabVdp;
    m.m_startText = "4000";
    // The argument is the text to put back if the field is refused. >4000 is the first address
    // past the VDP space, which ends at >3FFF.
    EXPECT_FALSE(m.StartLostFocus("0100"));
    EXPECT_EQ(m.m_startText, "0100");
    m.m_tab = CHitmapModel::tabCpu;
    m.m_startText = "FFF0";
    EXPECT_TRUE(m.StartLostFocus("0100"));
    EXPECT_EQ(m.m_now.start, 0xFF00);
    EXPECT_EQ(m.m_startText, "FF00");
}

TEST_F(HitmapModel, PickGivesTheAddressAndShiftTheEndOfTheRange) {
    // An address with "@" counts reads, one with "w" after it counts writes, and a bare one counts
    // instructions. The range A000 to A004 therefore totals 3 + 5 = 8 reads, 1 write and 7
    // instructions.
    LoadHit(counts, "@>A000 *0003\r\n@>A002 *0005\r\n@>A002w *0001\r\n>A004 *0007\r\n_\r\n");
    m.m_now.read = m.m_now.write = 1;
    m.m_now.start = 0xA000;
    m.m_now.zoom = 2;  // 4 x 4 pixels a cell, 64 cells a row
    struct Case {
        int x, y;
        bool shift, taken;
        const char *from, *to;
    } cases[] = {
        {0, 0, false, true, "A000", ""},
        {13, 2, true, true, "A000", "A002"},  // cell 3 is odd: made even
        {0, 4, false, true, "A040", ""},
        {-1, 0, false, false, "A040", ""},
    };
    // With 64 cells a row, x = 13 is cell 13 / 4 = 3, and y = 4 is the second row, >A000 + 64 =
    // >A040. A pick without shift starts a new range and clears its end, and one off the map
    // leaves both fields alone.
    for (const Case& c : cases) {
        EXPECT_EQ(m.Pick(counts, c.x, c.y, c.shift), c.taken);
        EXPECT_EQ(m.m_rangeFrom, c.from);
        EXPECT_EQ(m.m_rangeTo, c.to);
    }
    // Either way round the same totals.
    m.m_rangeFrom = "A004";
    m.m_rangeTo = "A000";
    m.UpdateRangeStats(counts);
    // These have to be copies: the second UpdateRangeStats writes the same members, and a
    // reference would only be compared with itself.
    const auto totals = m.m_totals;
    const auto maxima = m.m_maxima;
    EXPECT_EQ(totals, (std::array<std::string, 3>{"0008", "0001", "0007"}));
    EXPECT_EQ(maxima, (std::array<std::string, 3>{"0005", "0001", "0007"}));
    m.m_rangeFrom = "A000";
    m.m_rangeTo = "A004";
    m.UpdateRangeStats(counts);
    EXPECT_EQ(m.m_totals, totals);

    // Grey cells past the space pick nothing.
    m.m_tab = CHitmapModel::tabVdp;
    m.m_now.start = 0x3F00;
    m.m_now.zoom = 0;
    // From >3F00 the first row ends at >3FFF, the last VDP address. The next cell would be >4000,
    // so AddressAt answers -1.
    EXPECT_EQ(m.AddressAt(255, 0), 0x3FFF);
    EXPECT_EQ(m.AddressAt(0, 1), -1);
    EXPECT_FALSE(m.OpenMenu(0, 1).onMap);
}

TEST_F(HitmapModel, VdpMapAtFullSpanColoursTheTopQuarterAndGreysTheRest) {
    LoadHit(counts, "V@>0000 *0080\r\nV@>3FFF *0100\r\n_\r\n");
    m.TabChange(CHitmapModel::tabVdp);
    // The settings are changed after TabChange because it replaces m_now with those of the new
    // tab. Reads start switched off, and both counters loaded here are reads.
    m.m_now.read = 1;
    m.m_now.saturatedGreen = 0;
    m.Draw(counts, 0, 0);
    // With the default max of 0x100, a count of 0x80 gives 128 * 255 / 256 = 127.
    EXPECT_EQ(Pixel(m, 0, 0), Ramp(m, 127));
    EXPECT_EQ(Pixel(m, 255, 63), (std::array<int, 3>{255, 255, 255}));  // saturated: white
    EXPECT_EQ(Pixel(m, 1, 0), (std::array<int, 3>{0, 0, 0}));           // zero grey level 0
    EXPECT_EQ(Pixel(m, 0, 64), kGrey);
    EXPECT_EQ(Pixel(m, 255, 255), kGrey);

    const std::vector<std::uint8_t> file = m.BitmapFile();
    // An assertion that stops the test, as the checks below index up to this size. It is 54 bytes
    // of header and 256 * 256 * 4 = 262144 bytes of pixels.
    ASSERT_EQ(file.size(), 262198u);
    // Numbers are stored low byte first: the file size 262198 is 0x40036, the width 0x100. The
    // height is -256, which in a BMP means that the rows run from the top down, so the map can be
    // written in its own order.
    const std::vector<std::uint8_t> header = {'B', 'M', 0x36, 0x00, 0x04, 0x00, 0, 0, 0, 0, 0x36, 0, 0, 0,
                                              0x28, 0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 1, 0, 0x20, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 30), header);
    EXPECT_TRUE(std::all_of(file.begin() + 30, file.begin() + 54, [](std::uint8_t b) { return b == 0; }));
    // Row 64 onwards: C2 C2 C2 00 to the end.
    for (std::size_t i = 54 + 64 * 1024; i < file.size(); i += 4) {
        ASSERT_EQ(file[i], 0xC2) << i;
        ASSERT_EQ(file[i + 3], 0) << i;
    }
    EXPECT_EQ(file[54], m.m_blue[127]);
}

TEST_F(HitmapModel, CpuMapFromAOneLineHitFileFillsTwoCellsAWord) {
    // The line "_" that ends a hit file is missing here on purpose of the case: loading has to
    // work without it, and saving below adds it.
    LoadHit(counts, ">0002 *0200\r\n");
    m.m_now.saturatedGreen = 1;
    m.m_now.zero = 0x20;
    m.Draw(counts, 0, 0);
    const std::array<int, 3> green{0, 255, 0}, zero{0x20, 0x20, 0x20};
    EXPECT_EQ(Pixel(m, 0, 0), zero);
    EXPECT_EQ(Pixel(m, 1, 0), zero);
    // The count belongs to the word at >0002, so the cells of both its bytes, 2 and 3, take the
    // colour. 0x200 is above the default max of 0x100 and shows as saturated.
    EXPECT_EQ(Pixel(m, 2, 0), green);
    EXPECT_EQ(Pixel(m, 3, 0), green);
    EXPECT_EQ(Pixel(m, 4, 0), zero);
    EXPECT_EQ(Pixel(m, 255, 255), zero);  // the whole space shown: no grey

    // The bitmap export is exactly the map as drawn, and the counters read back the same.
    const std::vector<std::uint8_t> first = m.BitmapFile();
    plat::CArchive out;
    counts.Serialize(out);
    EXPECT_EQ(std::string(out.Data().begin(), out.Data().end()), ">0002 *0200\r\n_\r\n");
    CHitCounts back;
    plat::CArchive in(out.Data());
    back.Serialize(in);
    CHitmapModel again;
    // The drawing settings are not part of the hit file. Without this copy the second model would
    // draw with its default zero level and saturation colour, and the bitmaps would differ.
    again.m_now = m.m_now;
    again.Draw(back, 0, 0);
    EXPECT_EQ(again.BitmapFile(), first);
}

TEST_F(HitmapModel, AutoAndWipeShownEndAtTheLastShownAddress) {
    // At the top of the space the shown range must not wrap around to >0000.
    LoadHit(counts, "@>FF00 *0009\r\n@>0000 *0700\r\n_\r\n");
    m.m_now.read = 1;
    m.m_now.autoMax = 1;
    m.m_now.zoom = 4;
    ASSERT_TRUE(m.ScrollTo(0xFF0));
    m.Draw(counts, 0, 0);
    // The automatic maximum is one more than the largest count shown, 9 + 1 = 10, so that this
    // count is not saturated. Had the range run on to >0000, the 0x700 there would have given
    // 0x701.
    EXPECT_EQ(m.m_now.max, 10);
    EXPECT_EQ(m.m_maxText, "000A");
    EXPECT_NE(Pixel(m, 0, 0), (std::array<int, 3>{255, 255, 255}));  // nothing saturated
    m.WipeShown(counts);
    EXPECT_EQ(counts.Get(0, 0xFF00, true, false, false), 0u);
    EXPECT_EQ(counts.Get(0, 0x0000, true, false, false), 0x700u);
    // On the VDP tab at magnification 80 from >3000 the shown part ends with the space.
    LoadHit(counts, "V@>3FFF *0004\r\nV@>0000 *0006\r\n_\r\n");
    m.TabChange(CHitmapModel::tabVdp);
    m.m_now.read = 1;
    m.m_now.autoMax = 1;
    m.m_now.zoom = 1;
    m.m_now.start = 0x3000;
    m.Draw(counts, 0, 0);
    // Zoom 1 shows 0x4000 addresses, which from >3000 would reach past >3FFF. Only the 4 at >3FFF
    // may count, giving 5; a range that wrapped to >0000 would find 6 and give 7.
    EXPECT_EQ(m.m_now.max, 5);
}

TEST_F(HitmapModel, AutoWipeByHitsInstructionsAndTime) {
    struct Case {
        int unit;
        std::uint32_t instructions;
        std::int64_t ms;
        bool wiped;
    } cases[] = {
        {CHitmapModel::unitHits, 0, 0, true},    // 0x200 hits > 0x100
        {CHitmapModel::unitInstr, 0x100, 0, false},
        {CHitmapModel::unitInstr, 0x101, 0, true},
        {CHitmapModel::unitInstr, 0x50, 0, true},  // the count went back
        {CHitmapModel::unitMsec, 0, 0x100, false},
        {CHitmapModel::unitMsec, 0, 0x201, true},
    };
    m.m_autoWipe = 1;
    // The rows share the model, so their order matters: 0x50 counts as going back only because
    // 0x101 was seen just before. The limit itself does not wipe yet: 0x100 leaves the counters
    // alone and 0x101 clears them.
    for (const Case& c : cases) {
        // Loaded again for each row, since a wipe in the row before has cleared the counter.
        LoadHit(counts, ">0002 *0200\r\n_\r\n");
        m.m_autoWipeUnit = c.unit;
        EXPECT_EQ(m.Draw(counts, c.instructions, c.ms), c.wiped) << c.unit << " " << c.instructions << " " << c.ms;
        EXPECT_EQ(counts.Get(0, 2, false, false, true), c.wiped ? 0u : 0x200u);
        // The map still shows what was wiped.
        EXPECT_EQ(Pixel(m, 2, 0), Ramp(m, 255));
    }
}

TEST_F(HitmapModel, TabsKeepTheirSettingsAndTheWorkspaceRecordIsByteExact) {
    m.m_now.read = 1;
    m.m_now.min = 4;
    m.m_now.max = 0x40;
    m.m_now.start = 0x2000;
    EXPECT_EQ(m.m_now.saturatedGreen, 0);
    // TabChange keeps m_now for the tab being left and loads the settings of the new one, then
    // rebuilds the text fields from them. Saturation in green starts off for CPU and on for the
    // other tabs.
    m.TabChange(CHitmapModel::tabGrom);
    EXPECT_EQ(m.m_now.saturatedGreen, 1);
    EXPECT_EQ(m.m_now.read, 0);
    EXPECT_EQ(m.m_minText, "0000");
    m.m_now.zoom = 3;
    m.TabChange(CHitmapModel::tabCpu);
    EXPECT_EQ(m.m_now.min, 4);
    EXPECT_EQ(m.m_now.start, 0x2000);
    EXPECT_EQ(m.m_maxText, "0040");
    m.m_autoWipe = 1;
    m.m_autoWipeUnit = CHitmapModel::unitMsec;
    m.m_autoWipeText = "0400";

    plat::CArchive out;
    m.Serialize(out);
    // Three 32-bit numbers come first, then the automatic wipe limit as text behind a byte with
    // its length. Only the text was set above, and reading the record has to turn it into the
    // threshold 0x400.
    std::vector<std::uint8_t> golden = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, '0', '4', '0', '0'};
    auto add32 = [&](int v) {
        for (int i = 0; i < 4; ++i) golden.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    struct Tab {
        int zoom, start, read, write, instr, min, max, autoMax, green, zero;
    } tabs[] = {{0, 0x2000, 1, 0, 1, 4, 0x40, 0, 0, 0}, {3, 0, 0, 0, 1, 0, 0x100, 0, 1, 0},
                {0, 0, 0, 0, 1, 0, 0x100, 0, 1, 0},     {0, 0, 0, 0, 1, 0, 0x100, 0, 1, 0}};
    // Each tab takes 38 bytes: the start has two, low byte first, so >2000 is 00 20, and the other
    // nine values have four each. The whole record is 17 + 4 * 38 = 169 bytes.
    for (const Tab& t : tabs) {
        add32(t.zoom);
        golden.push_back(static_cast<std::uint8_t>(t.start));
        golden.push_back(static_cast<std::uint8_t>(t.start >> 8));
        for (int v : {t.read, t.write, t.instr, t.min, t.max, t.autoMax, t.green, t.zero}) add32(v);
    }
    EXPECT_EQ(out.Data(), golden);

    CHitmapModel back;
    plat::CArchive in(golden);
    back.Serialize(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(back.m_tab, CHitmapModel::tabCpu);
    EXPECT_EQ(back.m_now, m.m_now);
    EXPECT_EQ(back.m_autoWipeThreshold, 0x400);
    EXPECT_EQ(back.m_autoWipeUnit, CHitmapModel::unitMsec);
    EXPECT_EQ(back.m_startText, "2000");
    // Only the last byte of the last tab is missing, so the first tab with its min of 4 is still
    // complete. That min must stay 0 all the same, so nothing may be taken over before the whole
    // record has been read.
    golden.pop_back();
    CHitmapModel cut;
    plat::CArchive short_(golden);
    cut.Serialize(short_);
    EXPECT_EQ(cut.m_now.min, 0);  // a record cut short changes nothing
}

TEST_F(HitmapModel, MenuEnablesAndRequestsByTab) {
    m.m_now.start = 0x1000;
    struct Case {
        int tab;
        bool disassemble, memory;
        int language;
        const char* address;
        int space;
        const char* peek;
        int bpType;
    } cases[] = {
        {CHitmapModel::tabCpu, true, true, 0, "1002", 0, "@>1002", 1},
        {CHitmapModel::tabGrom, true, true, 1, "1003", 2, "G@>1003", 2},
        {CHitmapModel::tabVdp, false, true, 1, "1003", 1, "V@>1003", 5},
        {CHitmapModel::tabCru, false, false, 1, "1003", -1, "U@>1003", 6},
    };
    for (const Case& c : cases) {
        m.m_tab = c.tab;
        // OpenMenu remembers the address under the pointer, and the requests below take it from
        // there, so it has to be called first. Cell 3 is >1003; on the CPU tab it becomes the even
        // >1002.
        const CHitmapModel::MenuState s = m.OpenMenu(3, 0);
        EXPECT_TRUE(s.onMap);
        EXPECT_EQ(s.disassemble, c.disassemble);
        EXPECT_EQ(s.viewMemory, c.memory);
        EXPECT_FALSE(s.wipeSelection);
        if (c.disassemble) {
            EXPECT_EQ(m.DisassembleRequest(), std::make_pair(c.language, std::string(c.address)));
        }
        EXPECT_EQ(m.MemoryRequest().first, c.space);
        EXPECT_EQ(m.PeekExpression(), c.peek);
        EXPECT_EQ(m.BreakpointRequestNow().type, c.bpType);
    }
    // Wiping the selection depends on the range fields and not on the pointer, so it is offered
    // even when the menu opens off the map.
    m.m_rangeTo = "1000";
    const CHitmapModel::MenuState off = m.OpenMenu(-1, -1);
    EXPECT_FALSE(off.onMap || off.peek || off.breakpoint || off.disassemble || off.viewMemory);
    EXPECT_TRUE(off.wipeSelection);
}

}  // namespace
