// The GramKarte: DSR ROM, RAM windows with their page rule, and the two GRAM spaces.
#include <gtest/gtest.h>

#include "kelvo/target/KarteCard.h"
#include "kelvo/target/tests/CardTestHelpers.h"
#include "kelvo/target/tests/TestMachine.h"

namespace {

// Drives the card directly through its public fields, and at the end through a simulator. SetUp
// gives image 0 the DSR ROM and image 1 the 128 KB of RAM, both filled so that a byte's value
// follows from its offset. A read therefore reveals which image cell was decoded. GRAM behind
// 0x9800 uses the lower 64 KB of image 1; the upper 64 KB is shared by the GRAM behind 0x9820 and
// the RAM windows at 0x6000 and 0x7000.
class Karte : public ::testing::Test {
protected:
    void SetUp() override {
        card.Init(10, "GKARTE", 0x1700, 1, "", 0x2000, CChip::rom, "", 0x20000, CChip::ram);
        LinkPatterned(card.m_images[0], CChip::rom, 0x2000);
        LinkPatterned(card.m_images[1], CChip::ram, 0x20000);
    }
    // The port takes one byte at a time in the upper half of a word, high byte first. For 0x6100
    // the words are 0x6100 and 0x0000; the cast drops what the shift pushes above 16 bits.
    void Address(int base, int grom) {
        WriteAt(card, base + 0x402, static_cast<std::uint16_t>(grom & 0xFF00));
        WriteAt(card, base + 0x402, static_cast<std::uint16_t>(grom << 8));
    }
    // Keeps -1 for "no answer" apart from a real byte 0xFF, which arrives as 0xFFxx and returns
    // 255.
    int Data(int base) {
        const int v = ReadAt(card, base);
        return v < 0 ? -1 : v >> 8;
    }
    CKarteCard card;
};

struct DecodeCase {
    const char* what;
    std::uint32_t cru;
    int page;
    int address;
    int image;  // -1 no answer
    std::uint32_t offset;
};

TEST_F(Karte, MemoryDecodeTable) {
    const DecodeCase cases[] = {
        {"DSR off", 0x00, 5, 0x4000, -1, 0},
        {"DSR", 0x01, 5, 0x5FFE, 0, 0x1FFE},
        {"fixed RAM", 0x00, 5, 0x6FFE, 1, 0x10FFE},
        {"page 5", 0x00, 5, 0x7000, 1, 0x1B000},
        {"page 14", 0x00, 14, 0x7002, 1, 0x10002},
        {"fixed default page", 0x40, 5, 0x7000, 1, 0x1F000},
        {"RAM off", 0x02, 5, 0x6000, -1, 0},
        {"RAM off, page window", 0x02, 5, 0x7000, -1, 0},
        {"not the card's", 0x01, 5, 0x8000, -1, 0},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        card.m_cruOut = c.cru;
        card.m_page = c.page;
        const int answered = card.Decode(c.address, -1);
        EXPECT_EQ(answered, c.image >= 0);
        if (answered) {
            EXPECT_EQ(card.m_image, c.image);
            EXPECT_EQ(card.m_offset, c.offset);
            EXPECT_EQ(card.m_gromPort, 0);
            EXPECT_EQ(ReadAt(card, c.address), PatternWord(c.offset));
        }
    }
    // The DSR bit is on, so the refusal comes from m_switchedOn alone.
    card.m_switchedOn = -1;
    card.m_cruOut = 0x01;
    EXPECT_EQ(card.Decode(0x4000, -1), 0);
}

TEST_F(Karte, PagesOutsideTheRamReadNothing) {
    // Page 16 lands at 0x2E000, past the 0x20000 bytes. The huge pages catch 32-bit wraparound:
    // 0x100000 would come out as 0x1E000, inside the image.
    for (int page : {16, -100, 0x100000, 0x7FFFFFFF}) {
        SCOPED_TRACE(page);
        card.m_page = page;
        EXPECT_EQ(ReadAt(card, 0x7000), 0xFFFF);
        ByteString out;
        EXPECT_EQ(card.ReadBlock(out, 0, 0x7000, 4, page), 0);
    }
}

TEST_F(Karte, RamWritesNeedWriteEnableAndSwitchPagesUnlessLocked) {
    card.m_cruOut = 0x00;
    // The page is taken from the write address, not the data: 6 / 2 = 3.
    EXPECT_EQ(WriteAt(card, 0x6006, 0x1234), 0);  // not write-enabled, but the page switches
    EXPECT_EQ(card.m_page, 3);
    EXPECT_EQ(card.m_images[1].Bytes()[0x10006], PatternByte(0x10006));
    card.m_cruOut = 0x90;  // write-enabled, no switching
    // By the same halving 0x7010 would select page 8, so an unchanged page 3 proves the lock.
    EXPECT_EQ(WriteAt(card, 0x7010, 0xBEEF), 1);
    EXPECT_EQ(card.m_page, 3);
    EXPECT_EQ(ReadAt(card, 0x7010), 0xBEEF);
    EXPECT_EQ(card.m_images[1].Bytes()[0x1D010], 0xBE);  // page 3: >10000 + (3 XOR >E) x >1000
}

TEST_F(Karte, GramSpacesAnswerOnTwoBases) {
    card.m_cruOut = 0x11;  // card on, write-enabled: GRAM below >6000 answers too
    ASSERT_EQ(card.Decode(0x9800, -1), 1);
    EXPECT_EQ(card.m_gromPort, 1);
    EXPECT_EQ(card.m_offset, 0u);
    Address(0x9800, 0x0010);
    EXPECT_EQ(Data(0x9800), PatternByte(0x0010));
    // The second base adds 0x10000 to the same GROM address, so 0x0010 reads offset 0x10010.
    Address(0x9820, 0x0010);
    EXPECT_EQ(card.m_portBase, 0x9820);
    EXPECT_EQ(Data(0x9820), PatternByte(0x10010));
    EXPECT_EQ(card.Decode(0x9804, -1), 0);

    card.m_cruOut = 0x01;  // below >6000 only while write-enabled
    // Address writes still count here: the last data read left the counter at 0x0011, so the
    // 0x0010 found below comes from this call.
    Address(0x9800, 0x0010);
    EXPECT_EQ(Data(0x9800), -1);
    EXPECT_EQ(card.m_gromAddress, 0x0010);  // not answered: the counter stays
    EXPECT_EQ(card.Decode(0x9802, -1), 1);
    Address(0x9800, 0x6000);
    EXPECT_EQ(Data(0x9800), PatternByte(0x6000));
    // A second argument other than -1 replaces the card's counter, which stands at 0x6001 and
    // would have answered.
    EXPECT_EQ(card.Decode(0x9800, 0x5FFF), 0);
    EXPECT_EQ(card.Decode(0x9800, 0x6000), 1);
}

struct GramOffCase {
    std::uint32_t cru;
    int base;
    bool answers;
};

// Base 0x9800 goes silent when both bits are set, while bit 3 without bit 2 is enough for 0x9820.
TEST_F(Karte, GramReadsAreSwitchedOffByBits2And3) {
    const GramOffCase cases[] = {
        {0x10, 0x9800, true},  {0x14, 0x9800, true},  {0x18, 0x9800, true}, {0x1C, 0x9800, false},
        {0x10, 0x9820, true},  {0x14, 0x9820, true},  {0x18, 0x9820, false},
    };
    for (const GramOffCase& c : cases) {
        SCOPED_TRACE(c.cru);
        card.m_cruOut = c.cru;
        // Reset for each case, because an answered read advances the counter.
        card.m_gromAddress = 0x6000;
        EXPECT_EQ(Data(c.base) >= 0, c.answers);
        EXPECT_EQ(card.m_gromAddress, c.answers ? 0x6001 : 0x6000);
    }
    card.m_cruOut = 0x1C;  // writes do not look at bits 2 and 3
    Address(0x9800, 0x6100);
    EXPECT_EQ(WriteAt(card, 0x9C00, 0x4200), 1);
    EXPECT_EQ(card.m_images[1].Bytes()[0x6100], 0x42);
    EXPECT_EQ(card.m_images[1].m_dirty, 0);
    EXPECT_EQ(card.m_gromAddress, 0x6101);
}

TEST_F(Karte, BlocksRunThroughTheAreasInOrder) {
    card.m_page = 5;
    const ByteString data = Bytes(0x3000);
    // Page -1 means the current page, here 5. The 0x3000 bytes split into 0x1000 each for the ROM,
    // the fixed RAM and the page window.
    EXPECT_EQ(card.WriteBlock(data, 0, 0x5000, 0x3000, -1), 0x3000);
    EXPECT_EQ(card.m_images[0].Bytes()[0x1000], data[0]);  // the DSR ROM takes debugger writes
    EXPECT_EQ(card.m_images[1].Bytes()[0x10000], data[0x1000]);
    EXPECT_EQ(card.m_images[1].Bytes()[0x1B000], data[0x2000]);
    ByteString out;
    EXPECT_EQ(card.ReadBlock(out, 0, 0x7000, 4, 14), 4);
    EXPECT_EQ(out[0], data[0x1000]);  // page 14 shows the RAM of >6000
    // The start address decides: two of these four bytes would lie in the DSR space, yet nothing
    // is read.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x3FFE, 4, -1), 0);
    EXPECT_EQ(card.ReadBlock(out, 0, 0x8000, 4, -1), 0);
    EXPECT_EQ(card.ReadBlock(out, 0, 0x7000, 4, 100), 0);  // a page past the image moves nothing

    out.clear();
    // Space 2 is GROM, and the last argument is then a port base instead of a page. The block
    // stops at GROM address 0xFFFF, so 16 of 64 bytes come back.
    EXPECT_EQ(card.ReadBlock(out, 2, 0xFFF0, 0x40, 0x9820), 0x10);
    EXPECT_EQ(out[0], PatternByte(0x1FFF0));
    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 2, 0x0000, 2, 0), 2);
    EXPECT_EQ(out[0], PatternByte(0));
    EXPECT_EQ(card.ReadBlock(out, 2, 0x0000, 2, 0x9804), 0);
}

TEST(KarteInSimulator, AnswersGromBesideTheConsole) {
    TestMachine m;
    auto* karte = static_cast<CKarteCard*>(m.S().m_karte);
    karte->m_switchedOn = 1;
    EXPECT_EQ(m.S().WriteCru(0x1700, 0x11, 8, 1), 1);
    EXPECT_EQ(m.S().DeviceAt(0x9800, nullptr, nullptr, 0x6000), 10);
    int base = 0;
    int device = 10;
    karte->m_gromAddress = 0x1234;
    EXPECT_EQ(m.S().GetGromAddress(&base, &device, -1), 0x1234);
    EXPECT_EQ(base, 0x9802);
    // Returns 5 although m_page becomes 2, so callers must not take the result for the new page.
    EXPECT_EQ(m.S().DevicePage(2, 0x7000, 10), 5);
    EXPECT_EQ(karte->m_page, 2);
}

}  // namespace
