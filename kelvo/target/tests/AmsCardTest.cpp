// The SAMS card in its three types: mapping, registers, pages and block pieces.
#include <gtest/gtest.h>

#include "kelvo/target/AmsCard.h"
#include "kelvo/target/tests/CardTestHelpers.h"
#include "kelvo/target/tests/TestMachine.h"

namespace {

// The expected offsets put chip n at n * >100000, so these sizes give eight RAM chips and two
// EEPROM chips.
constexpr std::uint32_t kRam = 0x800000;
constexpr std::uint32_t kEeprom = 0x200000;

// Each test gets a new card, switched on, with both images filled with a pattern, so a byte read
// back can be checked against PatternByte of its offset.
class Ams : public ::testing::Test {
protected:
    void SetUp() override {
        card.m_switchedOn = 1;
        LinkPatterned(card.m_images[0], CChip::ram, kRam);
        LinkPatterned(card.m_images[1], CChip::eeprom, kEeprom);
    }
    // Sets the fields directly, without going through CruWrite. In the cases below bit 0 shows the
    // registers of AMS and Super-AMS, and bit 1 turns mapping on.
    void Set(int type, std::uint32_t cru) {
        card.m_cardType = type;
        card.m_cruOut = cru;
    }
    CAmsCard card;
};

// One decode with the whole state it depends on. dip1 to dip3 go into m_dip[0] to m_dip[2].
struct DecodeCase {
    const char* what;
    int type;
    std::uint32_t cru;
    int dip1, dip2, dip3;
    int mapperBank, mapperValue;  // mapper register set before decoding
    int address;
    int image;  // -2 no answer, -1 registers
    std::uint32_t offset;
};

// kRegs is also the value Decode leaves in m_image, while kNone stands only for a return of 0 and
// is not compared with m_image.
constexpr int kNone = -2;
constexpr int kRegs = -1;

// In the Hyper-AMS cases page bit 1 adds 1 to the slot, bit 3 adds 2, a clear bit 10 adds 4 and
// bit 11 adds 8. The other bits close up into the page within the chip: >4F5 is slot 0, and its
// bits 0, 2 and 4 to 7 become >3F, hence offset >3F010.
TEST_F(Ams, DecodeTable) {
    const DecodeCase cases[] = {
        // AMS: registers need the card-on bit; only >A000->FFFF is memory.
        {"AMS registers", 0, 0x01, 0, 0, 1, 0, 0, 0x4000, kRegs, 0},
        {"AMS registers off", 0, 0x00, 0, 0, 1, 0, 0, 0x4000, kNone, 0},
        {"AMS low 8K", 0, 0x02, 0, 0, 1, 2, 0x05, 0x2000, kNone, 0},
        {"AMS transparent", 0, 0x00, 0, 0, 1, 0, 0, 0xA010, 0, 0xA010},
        {"AMS mapped", 0, 0x02, 0, 0, 1, 0xA, 0x185, 0xA010, 0, 0x05010},
        // Super-AMS adds >2000->3FFF and keeps eight page bits.
        {"Super low 8K", 1, 0x02, 0, 0, 1, 2, 0x123, 0x2010, 0, 0x23010},
        {"Super high", 1, 0x02, 0, 0, 1, 0xF, 0x0FF, 0xFFFE, 0, 0xFFFFE},
        {"Super >6000", 1, 0x02, 0, 0, 1, 6, 0x001, 0x6000, kNone, 0},
        // Hyper-AMS: chip slots from page bits 1, 3, 10 and 11.
        {"Hyper page >400 slot 0", 2, 0x02, 0, 0, 1, 0xA, 0x400, 0xA010, 0, 0x010},
        {"Hyper page 0 slot 4 EEPROM", 2, 0x02, 0, 0, 1, 0xA, 0x000, 0xA010, 1, 0x010},
        {"Hyper compatible mode", 2, 0x0A, 0, 0, 1, 0xA, 0x000, 0xA010, 0, 0x010},
        {"Hyper page 2 slot 5 RAM 4", 2, 0x02, 0, 0, 1, 0xA, 0x002, 0xA010, 0, 0x400010},
        {"Hyper page bits", 2, 0x02, 0, 0, 1, 0xA, 0x4F5, 0xA010, 0, 0x3F010},
        {"Hyper slot 12 limited to 4", 2, 0x02, 0, 0, 1, 0xA, 0x800, 0xA010, 1, 0x010},
        {"Hyper mem exp off", 2, 0x02, 0, 0, 0, 0xA, 0x400, 0xA010, kNone, 0},
        {"Hyper >0000 needs DIP 2", 2, 0x00, 0, 0, 1, 0, 0, 0x0000, kNone, 0},
        {"Hyper >0000", 2, 0x00, 0, 1, 1, 0, 0, 0x0100, 1, 0x100},
        {"Hyper >0000 disabled", 2, 0x04, 0, 1, 1, 0, 0, 0x0100, kNone, 0},
        {"Hyper >4000 memory", 2, 0x00, 0, 0, 1, 0, 0, 0x4000, 1, 0x2000},
        {"Hyper >4000 registers", 2, 0x10, 0, 0, 1, 0, 0, 0x4000, kRegs, 0},
        {"Hyper >5FE0 always registers", 2, 0x00, 0, 0, 1, 0, 0, 0x5FE0, kRegs, 0},
        {"Hyper >6000", 2, 0x00, 0, 0, 0, 0, 0, 0x6000, 0, 0x402000},
        {"Hyper >8000", 2, 0x00, 1, 0, 1, 0, 0, 0x8000, 0, 0x500000},
        {"Hyper >8000 disabled", 2, 0x40, 1, 0, 1, 0, 0, 0x8000, kNone, 0},
        {"Hyper >8000 needs DIP 1", 2, 0x00, 0, 0, 1, 0, 0, 0x8000, kNone, 0},
        {"Hyper >8400", 2, 0x00, 1, 0, 1, 0, 0, 0x8400, kNone, 0},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Set(c.type, c.cru);
        card.m_dip[0] = c.dip1;
        card.m_dip[1] = c.dip2;
        card.m_dip[2] = c.dip3;
        // Clears what the previous case left, so that only the one register set below can
        // influence the result.
        std::fill(std::begin(card.m_mapper), std::end(card.m_mapper), 0);
        card.m_mapper[c.mapperBank] = static_cast<std::uint16_t>(c.mapperValue);
        const int answered = card.Decode(c.address, -1);
        EXPECT_EQ(answered, c.image != kNone);
        // An unanswered address has no image or offset to check.
        if (!answered) continue;
        EXPECT_EQ(card.m_image, c.image);
        // For registers only m_image is checked; the offset in those rows is not compared.
        if (c.image >= 0) {
            EXPECT_EQ(card.m_offset, c.offset);
        }
    }
}

// With the links as constructed, slot 12 is brought down to 4, as the table above shows. Setting
// m_link2 lifts that limit, and clearing m_link1 limits to four slots even while m_link2 is still
// set.
TEST_F(Ams, LinksLimitTheChipSlots) {
    Set(2, 0x02);
    card.m_mapper[0xA] = 0x800;  // slot 12
    card.m_link2 = 1;
    EXPECT_EQ(card.Decode(0xA000, -1), 0);  // all 16 slots, and 12 holds no chip
    card.m_link1 = 0;
    card.m_mapper[0xA] = 0x00A;  // slot 1 + 2 x 1 + 4 = 7, limited to 3
    ASSERT_EQ(card.Decode(0xA000, -1), 1);
    EXPECT_EQ(card.m_image, 0);
    EXPECT_EQ(card.m_offset, 0x300000u);  // RAM chip 3
}

// Type 0 and type 1 are counted separately, in slot order, and empty slots (-1) take no number:
// slots 1, 3, 6, 8 and 15 are type 0 and become 0 to 4. An empty slot's index is 0.
TEST_F(Ams, SlotsAreNumberedWithinTheirImage) {
    const int types[16] = {1, 0, -1, 0, 1, 1, 0, -1, 0, -1, -1, -1, -1, -1, -1, 0};
    std::copy(std::begin(types), std::end(types), card.m_slotType);
    card.NumberSlots();
    const int expected[16] = {0, 0, 0, 1, 1, 2, 2, 0, 3, 0, 0, 0, 0, 0, 0, 4};
    for (int s = 0; s < 16; ++s) EXPECT_EQ(card.m_slotIndex[s], expected[s]) << "slot " << s;
}

// stored is what the mapper holds and read is what comes back; they differ for Hyper-AMS, which
// keeps >234 but returns only the low byte.
struct RegisterCase {
    int type;
    std::uint16_t written;
    std::uint16_t stored;
    std::uint16_t read;
};

// Registers are one word apart: >4014 is offset >14, register 10. >5FF4 is offset >1FF4, word
// >FFA, and its low four bits give 10 again.
TEST_F(Ams, RegistersKeepTheBitsOfTheCardType) {
    const RegisterCase cases[] = {
        {0, 0x0005, 0x85, 0x85},
        {0, 0x00FF, 0xFF, 0xFF},
        {1, 0x0023, 0x23, 0x23},
        {1, 0x1234, 0x34, 0x34},
        {2, 0x1234, 0x234, 0x34},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.written);
        Set(c.type, 0x11);  // card on; Hyper-AMS registers at >4000->5FFF
        int acc = 0;
        EXPECT_EQ(card.WriteWord(0x4014, c.written, &acc), 1);
        // The write raises the access time from 0 to 70.
        EXPECT_EQ(acc, 70);
        EXPECT_EQ(card.m_mapper[10], c.stored);
        EXPECT_EQ(ReadAt(card, 0x4014), c.read);
        EXPECT_EQ(ReadAt(card, 0x5FF4), c.read);  // the 16 registers repeat
    }
}

// Page -1 only asks. Any other page is written to the register of the address, and the call
// returns the page from before: here >FFF, while m_page and the register already hold >34, the
// part of >1234 that Super-AMS keeps.
TEST_F(Ams, SetPageReadsAndWritesTheMapperOfTheAddress) {
    Set(1, 0x00);
    EXPECT_EQ(card.SetPage(0xA123, -1), 0xA);  // not mapping: the address's own bank
    card.m_cruOut = 0x02;
    card.m_mapper[0xA] = 0x0FFF;
    EXPECT_EQ(card.SetPage(0xA123, -1), 0xFFF);
    EXPECT_EQ(card.m_page, 0xFFF);
    EXPECT_EQ(card.SetPage(0xA123, 0x1234), 0xFFF);
    EXPECT_EQ(card.m_mapper[0xA], 0x34);
    EXPECT_EQ(card.m_page, 0x34);
}

// The transfer from >A800 falls into three pieces: >800 bytes to page 1 from >1800, >1000 bytes to
// page 7, and the last >800 to the start of page 3. The pages are out of order, so a write running
// straight on through the image would fail.
TEST_F(Ams, BlockWriteIsCutAtEvery4KBoundary) {
    Set(1, 0x02);
    card.m_mapper[0xA] = 0x01;
    card.m_mapper[0xB] = 0x07;
    card.m_mapper[0xC] = 0x03;
    const ByteString data = Bytes(0x2000);
    EXPECT_EQ(card.WriteBlock(data, 0, 0xA800, 0x2000, -1), 0x2000);
    const std::uint8_t* ram = card.m_images[0].Bytes();
    EXPECT_EQ(ram[0x1800], data[0]);
    EXPECT_EQ(ram[0x7000], data[0x800]);
    EXPECT_EQ(ram[0x7FFF], data[0x17FF]);
    EXPECT_EQ(ram[0x3000], data[0x1800]);

    ByteString out;
    EXPECT_EQ(card.ReadBlock(out, 0, 0xA800, 0x2000, -1), 0x2000);
    EXPECT_EQ(out, data);
}

TEST_F(Ams, UnmappedPiecesAreSkippedAndRegistersEndTheTransfer) {
    Set(1, 0x02);
    card.m_mapper[0xA] = 0x10;
    // >9000->9FFF is not the card's: its bytes are skipped, the next piece takes those after them.
    const ByteString data = Bytes(0x2000);
    // The return value counts only the bytes moved, not the >1000 skipped.
    EXPECT_EQ(card.WriteBlock(data, 0, 0x9000, 0x2000, -1), 0x1000);
    EXPECT_EQ(card.m_images[0].Bytes()[0x10000], data[0x1000]);

    Set(2, 0x00);
    ByteString out;
    // Here the transfer starts on the registers, so it ends before anything is moved.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x5FE0, 0x20, -1), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(card.ReadBlock(out, 0, 0x3000, 0x3000, -1), 0x3000);  // the piece from >5000 runs to >5FFF
    card.m_cruOut = 0x10;
    out.clear();
    // Only the piece at >3000 is moved before the registers stop the transfer.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x3000, 0x3000, -1), 0x1000);  // registers at >4000 end it
    card.m_cruOut = 0x04;
    // CRU bit 2 switches off the memory at >0000, and DIP switch 2 is still off as well.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x0000, 0x10, -1), 0);
    card.m_dip[1] = 1;
    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 0, 0x0000, 0x10, 0x400), 0x10);  // an explicit page overrides bit 2
    EXPECT_EQ(out[0], PatternByte(0x000));
}

TEST_F(Ams, BlockAccessWithAnExplicitPageAndItsRefusals) {
    Set(1, 0x00);  // transparent mode: an explicit page still selects
    ByteString out;
    EXPECT_EQ(card.ReadBlock(out, 0, 0xA100, 4, 0x123), 4);
    // Super-AMS keeps >23 of page >123, and >100 within the page gives >23100.
    EXPECT_EQ(out[0], PatternByte(0x23100));
    out.clear();
    // Neither a space other than 0 nor a count of 0 moves anything.
    EXPECT_EQ(card.ReadBlock(out, 1, 0xA100, 4, -1), 0);
    EXPECT_EQ(card.ReadBlock(out, 0, 0xA100, 0, -1), 0);
    EXPECT_EQ(card.ReadBlock(out, 0, 0xFFFE, 8, -1), 2);  // stops at the end of the address space
}

TEST_F(Ams, PagesPastTheImageMoveNothing) {
    // A workspace may give a chip a number beyond the image: nothing past it is touched.
    Set(2, 0x02);
    // Page >400 selects slot 0, and chip 200 would start at >C800000, far beyond the 8 MB.
    card.m_slotIndex[0] = 200;
    card.m_mapper[0xA] = 0x400;
    EXPECT_EQ(ReadAt(card, 0xA000), 0xFFFF);
    // The card still answers the write, although nothing is stored.
    EXPECT_EQ(WriteAt(card, 0xA000, 0x1234), 1);
    ByteString out;
    EXPECT_EQ(card.ReadBlock(out, 0, 0xA000, 16, -1), 0);
    EXPECT_EQ(card.WriteBlock(Bytes(16), 0, 0xA000, 16, -1), 0);
    // Chip 4097 would wrap around 32 bits onto chip 1.
    card.m_slotIndex[0] = 4097;
    EXPECT_EQ(ReadAt(card, 0xA000), 0xFFFF);
    card.m_slotIndex[0] = -1;
    EXPECT_EQ(ReadAt(card, 0xA000), 0xFFFF);
}

// Runs the usual sequence on the simulated processor: show the registers, load one, hide them,
// turn mapping on, then write through the new page.
TEST(AmsInSimulator, ProgramMapsPage23AtA000) {
    TestMachine m;
    CSimulator& sim = m.S();
    sim.m_mem32k->m_switchedOn = 0;  // the SAMS card takes over the memory expansion area
    auto* sams = static_cast<CAmsCard*>(sim.m_sams);
    sams->m_cardType = CAmsCard::typeSuperAms;
    sams->m_switchedOn = 1;
    m.Put(0x0100, {
        0x020C, 0x1E00,  // LI   R12,>1E00
        0x1D00,          // SBO  0            registers visible
        0x0200, 0x0023,  // LI   R0,>0023
        0xC800, 0x4014,  // MOV  R0,@>4014    register 10: bank >A000
        0x1E00,          // SBZ  0
        0x1D01,          // SBO  1            mapping mode
        0x0201, 0xBEEF,  // LI   R1,>BEEF
        0xC801, 0xA010,  // MOV  R1,@>A010
        0x10FF,          // JMP  $
    });
    m.Start(0x0100, 0x8300);
    // Eight steps execute everything up to the second MOV; the closing jump is not reached.
    for (int i = 0; i < 8; ++i) m.Step();
    EXPECT_EQ(sams->m_mapper[10], 0x23);
    const std::uint8_t* ram = sams->m_images[0].Bytes();
    // The processor stores the high byte of a word at the lower address.
    EXPECT_EQ(ram[0x23010], 0xBE);
    EXPECT_EQ(ram[0x23011], 0xEF);
    // Reading through the bus must find the same word that was found in the image.
    EXPECT_EQ(m.Word(0xA010), 0xBEEF);
    EXPECT_EQ(sim.GetDevicePage(0xA010, 4), 0x23);
}

}  // namespace
