// The Horizon RAMdisk: DSR RAM, the 2 KB page window, RAMBO mode and whole pages.
#include <gtest/gtest.h>

#include "kelvo/target/RamdiskCard.h"
#include "kelvo/target/tests/CardTestHelpers.h"
#include "kelvo/target/tests/TestMachine.h"

namespace {

// Checks which image and byte offset the card picks for an address, then the page, block and CRU
// calls that rest on the same layout. The fixture fills image 0 (8 KB of DSR RAM) and image 1 (the
// disk) with a pattern computed from the offset, so a byte read back tells where it came from. In
// m_cruOut bit 0 opens the card's window, the page number starts at bit 1, and bit 15 turns RAMBO
// on. The fixture's tests call the card alone; the last test reaches it through a simulator.
constexpr std::uint32_t kDisk = 0x40000;  // 128 pages; small, so the end can be reached

class Ramdisk : public ::testing::Test {
protected:
    void SetUp() override {
        card.m_switchedOn = 1;
        LinkPatterned(card.m_images[0], CChip::nvRam, 0x2000);
        LinkPatterned(card.m_images[1], CChip::nvRam, kDisk);
    }
    // Leaves bit 0 free for the card-on bit, so the two can be OR-ed: page 3 gives 6, and 7 with
    // the card on.
    static std::uint32_t Page(int p) { return static_cast<std::uint32_t>(p) << 1; }
    CRamdiskCard card;
};

struct DecodeCase {
    const char* what;
    std::uint32_t cru;
    int address;
    int image;  // -1 no answer
    std::uint32_t offset;
};

TEST_F(Ramdisk, DecodeTable) {
    // The middle pages of a RAMBO block are swapped. 0x8008 holds page 4, so 0x6000 shows offset
    // 0x2000, but 0x6800 shows page 6 (0x3000) and 0x7000 page 5 (0x2800). The same word has bit 0
    // clear, which closes 0x4000 while 0x6000 still answers.
    const DecodeCase cases[] = {
        {"off", 0x0000, 0x4000, -1, 0},
        {"DSR RAM", 0x0001, 0x4000, 0, 0x0000},
        {"DSR RAM end", 0x0001, 0x57FE, 0, 0x17FE},
        {"page 0", 0x0001, 0x5800, 1, 0x0000},
        {"page 1", 0x0001 | Page(1), 0x5802, 1, 0x0802},
        {"RAMBO shows the DSR's last 2K", 0x8001 | Page(1), 0x5800, 0, 0x1800},
        {"no RAMBO window", 0x0001, 0x6000, -1, 0},
        {"RAMBO block 1, first page", 0x8008, 0x6000, 1, 0x2000},
        {"RAMBO block 1, third page", 0x8008, 0x6800, 1, 0x3000},
        {"RAMBO block 1, second page", 0x8008, 0x7000, 1, 0x2800},
        {"RAMBO block 1, fourth page", 0x8008, 0x7FFE, 1, 0x3FFE},
        {"RAMBO without card on", 0x8008, 0x4000, -1, 0},
        {"bit 14 has no effect", 0x4001, 0x5800, 1, 0x0000},
        {"nothing above", 0x8001, 0x8000, -1, 0},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        card.m_cruOut = c.cru;
        const int answered = card.Decode(c.address, -1);
        // The int is compared with a bool, so Decode has to return exactly 1 for an answer.
        EXPECT_EQ(answered, c.image >= 0);
        if (answered) {
            EXPECT_EQ(card.m_image, c.image);
            EXPECT_EQ(card.m_offset, c.offset);
            // The expected word depends on the offset alone and would be the same for either
            // image; only the m_image check tells them apart.
            EXPECT_EQ(ReadAt(card, c.address), PatternWord(c.offset));
        }
    }
    // With m_switchedOn at -1 the card stays silent although its CRU bit 0 is set.
    card.m_switchedOn = -1;
    card.m_cruOut = 1;
    EXPECT_EQ(card.Decode(0x4000, -1), 0);
}

TEST_F(Ramdisk, PageFieldMirrorsTheCruBits) {
    card.m_cruOut = 0x0001 | Page(0x1234);
    card.Decode(0x5800, -1);
    EXPECT_EQ(card.m_page, 0x1234);
    card.m_cruOut = 0xC001 | Page(7);
    EXPECT_EQ(card.SetPage(0x5800, -1), 7);
    // The page is cut to 13 bits, so 0x2005 selects 5, and the return value is the page that was
    // selected before. The -1 above only asks and changes nothing.
    EXPECT_EQ(card.SetPage(0x5800, 0x2005), 7);
    EXPECT_EQ(card.m_cruOut, 0xC001u | Page(5));  // bits 0, 14 and 15 unchanged
    EXPECT_EQ(card.m_page, 5);
}

TEST_F(Ramdisk, PagesRoundTripAndStopAtTheEndOfTheImage) {
    const ByteString data = Bytes(2048, 9);
    EXPECT_EQ(card.WritePage(data, 5), 2048);
    EXPECT_EQ(card.m_images[1].m_dirty, 1);
    ByteString out;
    EXPECT_EQ(card.ReadPage(out, 5), 2048);
    EXPECT_EQ(out, data);

    card.m_images[1].m_dirty = 0;
    // 0x40000 / 2048 = 128, the first page number past the end; 127 is the last valid one.
    const int beyond = static_cast<int>(kDisk / 2048);
    EXPECT_EQ(card.WritePage(data, beyond), 0);
    // A refused write must not mark the image as changed, hence the reset of the flag above.
    EXPECT_EQ(card.m_images[1].m_dirty, 0);
    EXPECT_EQ(card.ReadPage(out, beyond), 0);
    // out still held the 2048 bytes of page 5, so a failed read has to empty it.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(card.WritePage(ByteString(100, 1), 2), 100);  // a short buffer is written as far as it goes
}

TEST_F(Ramdisk, BlocksAreCutAt2KBoundaries) {
    card.m_cruOut = Page(3);
    ByteString out;
    // The first 0x10 bytes end the DSR RAM at 0x57FF, the other 0x10 start the paged window at
    // 0x5800.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x57F0, 0x20, -1), 0x20);
    EXPECT_EQ(out[0], PatternByte(0x17F0));
    EXPECT_EQ(out[0x10], PatternByte(3 * 2048));  // the CRU page; bit 0 is not consulted

    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 0, 0x5800, 4, 9), 4);
    EXPECT_EQ(out[0], PatternByte(9 * 2048));
    out.clear();
    // 0x4000 lies outside the 13-bit page range and stands for the view that RAMBO gives of this
    // window.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x5800, 4, 0x4000), 4);  // the DSR RAM's last 2K
    EXPECT_EQ(out[0], PatternByte(0x1800));
    out.clear();
    // From 0x6000 up the page argument counts 8 KB blocks, and the RAMBO bit in m_cruOut need not
    // be set.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x7000, 4, 2), 4);  // RAMBO block 2, its second page
    EXPECT_EQ(out[0], PatternByte(2 * 8192 + 0x800));
}

TEST_F(Ramdisk, BlockWritesFollowTheirDataAndCountOnlyWhatMoved) {
    card.m_cruOut = Page(1);
    const ByteString data = Bytes(0x1000);
    EXPECT_EQ(card.WriteBlock(data, 0, 0x5000, 0x1000, -1), 0x1000);
    EXPECT_EQ(card.m_images[0].Bytes()[0x1000], data[0]);
    // The first 0x800 bytes fill the DSR RAM up to 0x57FF; data[0x800] then lands at the start of
    // page 1, which is also offset 0x800 of the disk.
    EXPECT_EQ(card.m_images[1].Bytes()[0x800], data[0x800]);
    EXPECT_EQ(card.m_images[0].m_dirty, 0);  // a debugger write leaves the image clean

    // Nothing of the card lies at >8000 and above.
    ByteString out;
    EXPECT_EQ(card.ReadBlock(out, 0, 0x7FF0, 0x40, 0), 0x10);
    EXPECT_EQ(out.size(), 0x10u);
    // A page past the end of the image moves nothing.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x5800, 0x10, 0x1FFF), 0);
    // The block starts below the card, so nothing moves, even though its second half would lie at
    // 0x4000.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x3FF0, 0x20, -1), 0);
    EXPECT_EQ(card.ReadBlock(out, 1, 0x4000, 0x20, -1), 0);
}

TEST(RamdiskInSimulator, ResetsClearItsCruBits) {
    TestMachine m;
    CCard* hrd = m.S().m_ramdisk;
    hrd->m_switchedOn = 1;
    // 0x8003 sets the card-on bit, page 1 and RAMBO. Reset(0) keeps this word, Reset(2) clears it
    // and with it the page.
    EXPECT_EQ(m.S().WriteCru(0x1000, 0x8003, 16, 1), 1);
    EXPECT_EQ(m.S().GetDevicePage(0x5800, 1), 1);
    EXPECT_EQ(m.S().DeviceAt(0x5800, nullptr, nullptr, -1), 1);
    m.S().Reset(0);
    EXPECT_EQ(hrd->m_cruOut, 0x8003u);
    m.S().Reset(2);
    EXPECT_EQ(hrd->m_cruOut, 0u);
    EXPECT_EQ(m.S().GetDevicePage(0x5800, 1), 0);
}

}  // namespace
