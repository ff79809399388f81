/*
 * Checks the access counters of four spaces (CPU, GROM, VDP and CRU) and the text file they are
 * saved in. Accesses go in through the Count calls, which pick a read, write or, for CPU and GROM,
 * execute set from the direction and the distance to the running instruction; Get, SumInRange and
 * MaxInRange add up the selected sets. GROM and VDP accesses also count on the CPU address of
 * their port. Live counting stops at 0xFFFF, while an accepted file replaces the old counts and
 * adds up its own lines. The fixture switches counting on, as nothing is counted without it.
 */
#include "kelvo/target/HitCounts.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

using S = CHitCounts::Space;

class HitCountsTest : public ::testing::Test {
protected:
    void SetUp() override { hits.SetEnabled(true); }
    std::uint32_t Cpu(int a, bool r, bool w, bool x) { return hits.Get(S::sCpu, a, r, w, x); }
    CHitCounts hits;
};

TEST_F(HitCountsTest, OffCountsNothingAndSwitchingOnKeepsCounts) {
    // The third argument is the running instruction's address. With 0 its three words are >0000 to
    // >0004, so the read of >A000 counts as data and not as execute.
    hits.CountCpu(0xA000, true, 0);
    hits.SetEnabled(false);
    hits.CountCpu(0xA000, true, 0);
    hits.CountVdp(0x10, false, 0x8C00);
    hits.CountGrom(0x10, true, 0x9800, -1);
    hits.CountCru(0x1300, true, 0, 8);
    hits.SetEnabled(true);
    EXPECT_EQ(Cpu(0xA000, true, false, false), 1u);
    EXPECT_EQ(hits.SumInRange(S::sVdp, true, true, false, 0, 0x3FFF), 0u);
    EXPECT_EQ(hits.SumInRange(S::sGrom, true, true, true, 0, 0xFFFF), 0u);
    EXPECT_EQ(hits.SumInRange(S::sCru, true, true, false, 0, 0x1FFF), 0u);
}

TEST_F(HitCountsTest, ExecuteWindowIsTheInstructionsThreeWords) {
    // With the instruction at >A000, reads of >A000, >A002 and >A004 are its own words and count
    // as execute; >A006 is the first one past it and counts as a data read.
    for (int a : {0xA000, 0xA002, 0xA004, 0xA006}) hits.CountCpu(a, true, 0xA000);
    hits.CountCpu(0xA001, true, 0xA000);  // same word as >A000
    hits.CountCpu(0xA004, false, 0xA000);
    EXPECT_EQ(Cpu(0xA000, false, false, true), 2u);
    EXPECT_EQ(Cpu(0xA002, false, false, true), 1u);
    EXPECT_EQ(Cpu(0xA004, false, false, true), 1u);
    EXPECT_EQ(Cpu(0xA006, true, false, false), 1u);
    EXPECT_EQ(Cpu(0xA006, false, false, true), 0u);
    EXPECT_EQ(Cpu(0xA004, false, true, false), 1u);
    EXPECT_EQ(Cpu(0xA004, true, true, true), 2u);
}

// The bus's fast path counts with CountCpuOn while counting is on: every access lands in
// the set and on the counter CountCpu picks, the window's edges and address wrap included.
TEST_F(HitCountsTest, CountingKnownOnCountsAsCountCpu) {
    // The expected values come from a second object counted with CountCpu, so the test fixes the
    // agreement of the two paths and not the window itself.
    CHitCounts on;
    on.SetEnabled(true);
    // For the wrap, >FFFC + 4 and >FFFE + 4 leave 16 bits and come round to >0000 and >0002, the
    // third word of those instructions; >9FFE is one word before the window of >A000.
    const struct {
        int address;
        bool read;
        int instruction;
    } accesses[] = {{0xA000, true, 0xA000}, {0xA004, true, 0xA000}, {0xA006, true, 0xA000},
                    {0x9FFE, true, 0xA000}, {0xA002, false, 0xA000}, {0x0000, true, 0xFFFC},
                    {0xFFFE, true, 0xFFFC}, {0x0002, true, 0xFFFE}, {0x8300, false, 0x0100},
                    {0x8300, true, 0x0100}, {0x0100, true, 0x0100}};
    for (const auto& a : accesses) {
        hits.CountCpu(a.address, a.read, a.instruction);
        on.CountCpuOn(a.address, a.read, a.instruction);
    }
    for (const auto& a : accesses)
        for (const bool execute : {false, true}) {
            SCOPED_TRACE(std::to_string(a.address) + (execute ? " execute" : " read/write"));
            EXPECT_EQ(on.Get(S::sCpu, a.address, !execute && a.read, !execute && !a.read, execute),
                      Cpu(a.address, !execute && a.read, !execute && !a.read, execute));
        }
    // Eleven accesses give a sum of eleven, so none was lost or counted twice.
    EXPECT_EQ(on.SumInRange(S::sCpu, true, true, true, 0, 0xFFFF), std::size(accesses));
    // These 65541 reads come on top of the one above; a 16-bit counter that wrapped would end at 6
    // instead of staying at 0xFFFF.
    for (int i = 0; i < 0x10005; ++i) on.CountCpuOn(0x8300, true, 0);
    EXPECT_EQ(on.Get(S::sCpu, 0x8300, true, false, false), 0xFFFFu);
}

TEST_F(HitCountsTest, GromWindowAndPortCounts) {
    // The GROM window is 16 bytes long: >600F is still execute for an instruction at >6000, >6010
    // is data. With -1 there is no GROM instruction, so even >6000 counts as a data read.
    hits.CountGrom(0x6000 + 15, true, 0x9800, 0x6000);
    hits.CountGrom(0x6000 + 16, true, 0x9800, 0x6000);
    hits.CountGrom(0x6000, true, 0x9800, -1);
    hits.CountGrom(0x6000, false, 0x9C00, 0x6000);
    EXPECT_EQ(hits.Get(S::sGrom, 0x600F, false, false, true), 1u);
    EXPECT_EQ(hits.Get(S::sGrom, 0x6010, true, false, false), 1u);
    EXPECT_EQ(hits.Get(S::sGrom, 0x6000, true, false, false), 1u);
    EXPECT_EQ(hits.Get(S::sGrom, 0x6000, false, true, false), 1u);
    EXPECT_EQ(Cpu(0x9800, true, false, false), 3u);
    EXPECT_EQ(Cpu(0x9C00, false, true, false), 1u);
}

TEST_F(HitCountsTest, VdpWriteCountsVdpAndPortWrite) {
    hits.CountVdp(0x0800, false, 0x8C00);
    hits.CountVdp(0x0800, true, 0x8800);
    EXPECT_EQ(hits.Get(S::sVdp, 0x0800, false, true, false), 1u);
    EXPECT_EQ(hits.Get(S::sVdp, 0x0800, true, false, false), 1u);
    EXPECT_EQ(Cpu(0x8C00, false, true, false), 1u);
    EXPECT_EQ(Cpu(0x8800, true, false, false), 1u);
    EXPECT_EQ(hits.Get(S::sVdp, 0x0800, false, false, true), 0u);  // VDP has no execute set
}

TEST_F(HitCountsTest, CruBitsAndTheEndOfTheSet) {
    hits.CountCru(0x1300, false, 0xFFFF, 16);  // LDCR of 16 bits: bit numbers >0980->098F
    // CRU addresses step by 2 per bit: sixteen bits from >1300 end at >1300 + 2 * 15 = >131E.
    EXPECT_EQ(hits.SumInRange(S::sCru, false, true, false, 0x1300, 0x131E), 16u);
    EXPECT_EQ(hits.Get(S::sCru, 0x131E, false, true, false), 1u);
    EXPECT_EQ(hits.Get(S::sCru, 0x1320, false, true, false), 0u);
    hits.CountCru(0x1300, true, 0, 0);  // no bits, no count
    EXPECT_EQ(hits.SumInRange(S::sCru, true, false, false, 0, 0x1FFF), 0u);
    // Bit numbers past 8191 have no counter; nothing outside the set changes.
    hits.CountCru(0x3FFC, true, 0, 4);
    hits.CountCru(0xFFFE, true, 0, 2);
    plat::CArchive a;
    // The queries stop at >1FFE, so the saved text is the way to see the counters above it; it
    // lists the counters that are not 0.
    hits.Serialize(a);
    EXPECT_EQ(std::string(a.Data().begin(), a.Data().end()),
              "W@>1300w *0001\r\nW@>1302w *0001\r\nW@>1304w *0001\r\nW@>1306w *0001\r\n"
              "W@>1308w *0001\r\nW@>130Aw *0001\r\nW@>130Cw *0001\r\nW@>130Ew *0001\r\n"
              "W@>1310w *0001\r\nW@>1312w *0001\r\nW@>1314w *0001\r\nW@>1316w *0001\r\n"
              "W@>1318w *0001\r\nW@>131Aw *0001\r\nW@>131Cw *0001\r\nW@>131Ew *0001\r\n"
              "U@>3FFC *0001\r\nU@>3FFE *0001\r\n_\r\n");
}

TEST_F(HitCountsTest, SaturatesAtFFFF) {
    for (int i = 0; i < 0x10005; ++i) hits.CountCpu(0x8300, false, 0);
    EXPECT_EQ(Cpu(0x8300, false, true, false), 0xFFFFu);
}

TEST_F(HitCountsTest, RangesPerSpace) {
    // The counts sit at the ends of the range to tell limiting from wrapping: >5000 limited to
    // >3FFF finds 1, whereas >5000 cut to 14 bits would be >1000 and find 0.
    hits.CountVdp(0x3FFF, true, 0x8800);
    hits.CountVdp(0x0000, true, 0x8800);
    hits.CountCru(0x1FFE, true, 0, 1);
    hits.CountCru(0x0FFE, true, 0, 1);
    hits.CountCru(0x0FFE, true, 0, 1);
    hits.CountCru(0x2000, true, 0, 1);  // bit >1000: beyond what the queries reach
    // A start past the end of the space gives an empty range instead of being pulled back to
    // >3FFF, where it would find 1. A space number that does not exist gives 0.
    struct Case {
        const char* what;
        std::uint32_t got, expected;
    } cases[] = {
        {"VDP get past the end reads >3FFF", hits.Get(S::sVdp, 0x5000, true, true, false), 1},
        {"VDP sum limited to >3FFF", hits.SumInRange(S::sVdp, true, false, false, 0, 0xFFFF), 2},
        {"VDP range from >4000", hits.SumInRange(S::sVdp, true, false, false, 0x4000, 0xFFFF), 0},
        {"CRU max over >0000->FFFF", hits.MaxInRange(S::sCru, true, false, false, 0, 0xFFFF), 2},
        {"CRU sum over >0000->FFFF", hits.SumInRange(S::sCru, true, false, false, 0, 0xFFFF), 3},
        {"CRU get past >1FFF reads >1FFE", hits.Get(S::sCru, 0x2000, true, false, false), 1},
        {"reversed range", hits.SumInRange(S::sVdp, true, false, false, 0x10, 0x0F), 0},
        {"other space", hits.SumInRange(7, true, true, true, 0, 0xFFFF), 0},
        {"other space get", hits.Get(-1, 0, true, true, true), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST_F(HitCountsTest, MaxSumsTheSelectedSetsPerAddress) {
    hits.CountCpu(0xA000, true, 0);
    hits.CountCpu(0xA000, false, 0);
    hits.CountCpu(0xA002, true, 0);
    hits.CountCpu(0xA002, true, 0);
    hits.CountCpu(0xA002, true, 0);
    EXPECT_EQ(hits.MaxInRange(S::sCpu, true, true, false, 0xA000, 0xA000), 2u);
    // >A000 has one read and one write, >A002 has three reads: the maximum is taken over the sums
    // per address, so it is 3 and not 5.
    EXPECT_EQ(hits.MaxInRange(S::sCpu, true, true, false, 0xA000, 0xA003), 3u);
    EXPECT_EQ(hits.MaxInRange(S::sCpu, false, true, false, 0xA000, 0xA003), 1u);
    // >A001 belongs to the word at >A000, so the range takes both words: 2 + 3 = 5.
    EXPECT_EQ(hits.SumInRange(S::sCpu, true, true, true, 0xA001, 0xA002), 5u);
}

TEST_F(HitCountsTest, ClearTakesOnlyTheSelectedSetsAndRange) {
    hits.CountCpu(0xA000, true, 0);
    hits.CountCpu(0xA000, false, 0);
    hits.CountCpu(0xA002, true, 0);
    hits.CountVdp(0x3FFF, true, 0x8800);
    hits.CountCru(0x1FFE, true, 0, 1);
    hits.CountCru(0x2000, true, 0, 1);
    hits.Clear(S::sCpu, true, false, false, 0xA000, 0xA001);
    EXPECT_EQ(Cpu(0xA000, true, false, false), 0u);
    EXPECT_EQ(Cpu(0xA000, false, true, false), 1u);
    EXPECT_EQ(Cpu(0xA002, true, false, false), 1u);
    hits.Clear(S::sVdp, true, true, false, 0x4000, 0xFFFF);  // nothing from >4000
    EXPECT_EQ(hits.Get(S::sVdp, 0x3FFF, true, false, false), 1u);
    hits.Clear(S::sVdp, true, true, false, 0x3000, 0xFFFF);
    EXPECT_EQ(hits.Get(S::sVdp, 0x3FFF, true, false, false), 0u);
    hits.Clear(S::sCru, true, true, false, 0, 0xFFFF);
    EXPECT_EQ(hits.Get(S::sCru, 0x1FFE, true, false, false), 0u);
    // For sAll the flags and the range do not matter: with no set chosen and 0 to 0 as the range,
    // the counters are cleared all the same.
    hits.Clear(S::sAll, false, false, false, 0, 0);
    EXPECT_EQ(hits.SumInRange(S::sCpu, true, true, true, 0, 0xFFFF), 0u);
    plat::CArchive out;
    hits.Serialize(out);
    EXPECT_EQ(std::string(out.Data().begin(), out.Data().end()), "_\r\n");
}

// An archive made without data is written to, one made from bytes is read; Serialize takes its
// direction from that.
std::string Save(CHitCounts& h) {
    plat::CArchive out;
    h.Serialize(out);
    return std::string(out.Data().begin(), out.Data().end());
}

void Load(CHitCounts& h, const std::string& text) {
    plat::CArchive in(std::vector<std::uint8_t>(text.begin(), text.end()));
    h.Serialize(in);
}

TEST_F(HitCountsTest, FileLinesInTheirOrder) {
    // The read of >A000 by the instruction at >A000 gives the line without @, the same read by
    // another instruction the one with it, and a write ends in w. Lines follow the address, and at
    // one address read, write and execute come in turn. The GROM and VDP accesses add the two port
    // lines at the top.
    hits.CountCpu(0xA000, true, 0xA000);
    hits.CountCpu(0xA000, true, 0);
    hits.CountCpu(0xA000, false, 0);
    hits.CountGrom(0x6000, true, 0x9800, 0x6000);
    hits.CountCru(0x0002, false, 1, 1);
    hits.CountVdp(0x0800, false, 0x8C00);
    EXPECT_EQ(Save(hits),
              "@>8C00w *0001\r\n@>9800 *0001\r\n"
              "@>A000 *0001\r\n@>A000w *0001\r\n>A000 *0001\r\n"
              "G>6000 *0001\r\n"
              "V@>0800w *0001\r\n"
              "W@>0002w *0001\r\n"
              "_\r\n");
}

TEST_F(HitCountsTest, SaveClearLoadGivesTheSameCounts) {
    for (int i = 0; i < 5; ++i) hits.CountCpu(0xA000, true, 0xA000);
    for (int i = 0; i < 0x10010; ++i) hits.CountCpu(0x8300, true, 0);
    hits.CountGrom(0x6001, false, 0x9C00, -1);
    hits.CountGrom(0x6002, true, 0x9800, -1);
    hits.CountVdp(0x3FFF, true, 0x8800);
    hits.CountCru(0x1300, true, 0, 3);
    hits.CountCru(0x3FFE, false, 0, 1);
    const std::string saved = Save(hits);
    hits.Clear(S::sAll, true, true, true, 0, 0xFFFF);
    EXPECT_EQ(Save(hits), "_\r\n");
    Load(hits, saved);
    EXPECT_EQ(Save(hits), saved);
    EXPECT_EQ(Cpu(0x8300, true, false, false), 0xFFFFu);
}

TEST_F(HitCountsTest, ReadingAddsCountsAndIgnoresWhatHasNoCounter) {
    hits.CountCpu(0x2000, true, 0);  // cleared by the load
    Load(hits,
         "@>A000 *FFFF\r\n@>A000 *FFFF\r\n"  // added, wrapping
         "@>A001\r\n"                        // no count: 1, word of >A000
         "@>A002w *0003\r\n"
         "W@>0002w *0005\r\n"
         "U@>0002 *0005\r\n"
         "V@>4000 *0009\r\n"                 // no such VDP address
         "U@>4000 *0009\r\nW@>FFFEw *0009\r\n"
         "G@>1234w *0002\r\nG@>1234 *0004\r\nG>1234 *0006\r\n>B001 *0007\r\n"
         "junk line\r\n\r\n"
         "_\r\n"
         "@>C000 *0001\r\n");                // after the end marker
    EXPECT_EQ(Cpu(0x2000, true, false, false), 0u);
    EXPECT_EQ(Cpu(0xA000, true, false, false), 0xFFFFu);  // >FFFF + >FFFF + 1
    EXPECT_EQ(Cpu(0xA002, false, true, false), 3u);
    EXPECT_EQ(Cpu(0xB000, false, false, true), 7u);
    EXPECT_EQ(Cpu(0xC000, true, false, false), 0u);
    EXPECT_EQ(hits.Get(S::sCru, 0x0002, false, true, false), 5u);
    EXPECT_EQ(hits.Get(S::sCru, 0x0002, true, false, false), 5u);
    EXPECT_EQ(hits.SumInRange(S::sVdp, true, true, false, 0, 0x3FFF), 0u);
    EXPECT_EQ(hits.Get(S::sGrom, 0x1234, false, true, false), 2u);
    EXPECT_EQ(hits.Get(S::sGrom, 0x1234, true, false, false), 4u);
    EXPECT_EQ(hits.Get(S::sGrom, 0x1234, false, false, true), 6u);
    // Lines come in address order, so the first U@ line being that of >0002 shows that >4000 did
    // not come round to >0000.
    EXPECT_EQ(Save(hits).find("U@>"), Save(hits).find("U@>0002"));
}

// Only the access lines and "W@" lines carry a "w" after the address; on the other kinds
// it stands where the count's "*" is looked for, so the count is missing and means 1.
TEST_F(HitCountsTest, WriteMarkOnlyAfterTheAddressesOfKindsThatHaveOne) {
    Load(hits, ">A000w *0003\r\nG>1234w *0004\r\nU@>0002w *0005\r\nW@>0004w *0006\r\n");
    EXPECT_EQ(Cpu(0xA000, false, false, true), 1u);
    EXPECT_EQ(hits.Get(S::sGrom, 0x1234, false, false, true), 1u);
    EXPECT_EQ(hits.Get(S::sCru, 0x0002, true, false, false), 1u);
    EXPECT_EQ(hits.Get(S::sCru, 0x0004, false, true, false), 6u);
}

TEST_F(HitCountsTest, LongLinesAreReadInPieces) {
    // 257 characters of padding, then a line of its own that counts.
    Load(hits, std::string(257, 'x') + "@>A000 *0002\r\n" + "@>A004 *0001");
    EXPECT_EQ(Cpu(0xA000, true, false, false), 2u);
    EXPECT_EQ(Cpu(0xA004, true, false, false), 1u);  // the last line needs no "_"
}

// Foreign lines among counter lines are skipped, but a text of nothing else, or bytes that
// are no text, are no ".hit" file: the archive fails and the counts stay.
TEST_F(HitCountsTest, NoHitFileLeavesTheCountsAndFailsTheArchive) {
    hits.CountCpu(0xA000, true, 0);
    // The lengths are given because the last two texts contain zero bytes, where a plain C string
    // would end. The third has a good counter line, but the zero byte makes the whole file fail.
    const std::string cases[] = {
        "",
        "hello\r\nworld\r\n",
        std::string(">A000 *0003\r\n\0\r\n_\r\n", 19),
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
    };
    for (const std::string& text : cases) {
        plat::CArchive in(std::vector<std::uint8_t>(text.begin(), text.end()));
        hits.Serialize(in);
        EXPECT_TRUE(in.Failed()) << text;
        EXPECT_EQ(Cpu(0xA000, true, false, false), 1u) << text;
    }
    // The end line alone is a file of no counts; so is a file that has a counter line.
    for (const std::string text : {"_\r\n", "junk\r\n>B000 *0002\r\n"}) {
        plat::CArchive in(std::vector<std::uint8_t>(text.begin(), text.end()));
        hits.Serialize(in);
        EXPECT_FALSE(in.Failed()) << text;
        // An accepted file is read to its end, and the first one, having no counts, already clears
        // the read of >A000.
        EXPECT_TRUE(in.AtEnd()) << text;
        EXPECT_EQ(Cpu(0xA000, true, false, false), 0u) << text;
    }
    EXPECT_EQ(Cpu(0xB000, false, false, true), 2u);
}

// What a save of the counters would lose, told apart from what every reading drops: blanks,
// the low bit of a CPU or CRU address, a missing count and a missing "_" line.
TEST_F(HitCountsTest, WhatTheCountersDidNotTakeIsToldApartFromWhatEveryReadingDrops) {
    using L = CHitCounts::LeftOut;
    // A flag that is not named is false, so {} means nothing was left out. Lines are cut at 257
    // characters: 12 of counter line, 244 blanks and the x make 257 and give extra text, while one
    // blank more moves the x to a piece of its own, a foreign line. Leading zeros do not make a
    // number too long; a fifth digit that counts does.
    const struct {
        std::string text;
        L left;
    } cases[] = {
        {"@>A000 *0003\r\n_\r\n", {}},
        {"@>A001\r\n\r\n \t\r\n@>A000w *0003  \r\n>A000 *00\r\nW@>0003w *0001\r\n_\r\n\r\n", {}},
        {"@>A000 *0003" + std::string(300, ' ') + "\r\n", {}},
        {"@>0000A000 *00000003\r\n_\r\n", {}},
        {"@>A000 *0003\r\n_\r\n@>C000 *0001\r\n", {.afterEnd = true}},
        {"@>A000 *0003\r\n_ end\r\n", {.afterEnd = true}},
        {"@>A000 *0003\r\njunk\r\n", {.foreign = true}},
        {" @>A000 *0003\r\n>A000 *0001\r\n", {.foreign = true}},
        {std::string(257, 'x') + "@>A000 *0002\r\n", {.foreign = true}},
        {"V@>4000 *0009\r\n", {.outOfRange = true}},
        {"U@>4000 *0009\r\n", {.outOfRange = true}},
        {"W@>FFFEw *0009\r\n", {.outOfRange = true}},
        {"@>A000 *0003 main loop\r\n", {.extraText = true}},
        {"U@>0002w *0005\r\n", {.extraText = true}},
        {"@>A000  *0003\r\n", {.extraText = true}},
        {"@>A000 *0003" + std::string(244, ' ') + "x\r\n", {.extraText = true}},
        {"@>A000 *0003" + std::string(245, ' ') + "x\r\n", {.foreign = true}},  // x past 257
        {"@>1A000 *0003\r\n", {.longNumbers = true}},
        {"@>A000 *10003\r\n", {.longNumbers = true}},
        {"@>A000 *FFFF\r\n@>A000 *0001\r\n", {.wrapped = true}},
        {"junk\r\nV@>5000 x\r\n_\r\n.", {.afterEnd = true, .foreign = true, .outOfRange = true, .extraText = true}},
    };
    for (const auto& c : cases) {
        Load(hits, c.text);
        const L& left = hits.LastReadLeftOut();
        EXPECT_EQ(left.afterEnd, c.left.afterEnd) << c.text;
        EXPECT_EQ(left.foreign, c.left.foreign) << c.text;
        EXPECT_EQ(left.outOfRange, c.left.outOfRange) << c.text;
        EXPECT_EQ(left.extraText, c.left.extraText) << c.text;
        EXPECT_EQ(left.longNumbers, c.left.longNumbers) << c.text;
        EXPECT_EQ(left.wrapped, c.left.wrapped) << c.text;
    }
    // The counters' own file leaves nothing out, at the top of every set as well.
    for (int i = 0; i < 0x10010; ++i) hits.CountCpu(0xFFFE, true, 0);
    hits.CountGrom(0xFFFF, false, 0x9C02, -1);
    hits.CountVdp(0x3FFF, true, 0x8800);
    hits.CountCru(0x3FFE, true, 0, 1);
    hits.CountCru(0x3FFE, false, 0, 1);
    Load(hits, Save(hits));
    EXPECT_FALSE(hits.LastReadLeftOut().Any());
}

TEST(HitCountsParseHex, SkipsMarkersAndBlanks) {
    // ParseHex moves pos past blanks, > and * to the digits and leaves it at the first character
    // after them: the first row skips the > at 1, reads 2 to 5 and ends at 6. With no digits at
    // all the value is 0 and pos stops at the end of the text.
    struct Case {
        const char* line;
        std::size_t start;
        int value;
        std::size_t end;
    } cases[] = {{"@>a0f1 *0003", 1, 0xA0F1, 6}, {"@>A000 *0003", 6, 3, 12},
                 {"  ** >", 0, 0, 6},            {"G@>12x", 2, 0x12, 5}};
    for (const Case& c : cases) {
        std::size_t pos = c.start;
        EXPECT_EQ(CHitCounts::ParseHex(c.line, pos), c.value) << c.line;
        EXPECT_EQ(pos, c.end) << c.line;
    }
}

}  // namespace
