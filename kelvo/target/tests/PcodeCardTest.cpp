// The p-code card: its CRU address rule, ROM banks and the GROM port inside the DSR space.
#include <gtest/gtest.h>

#include "kelvo/target/PcodeCard.h"
#include "kelvo/target/tests/CardTestHelpers.h"
#include "kelvo/target/tests/TestMachine.h"

namespace {

// Tests a card whose ROM, GROM port and CRU bits depend on each other. Image 0 holds the GROM
// contents and image 1 the ROM: 4 KB fixed at 0x4000, then two 4 KB banks that share 0x5000. SetUp
// sets CRU bit 0, without which the card does not answer memory, and CRU bit 4 picks the bank.
class Pcode : public ::testing::Test {
protected:
    void SetUp() override {
        card.Init(7, "PCODE", 0x1F00, 1, "", 0x10000, CChip::rom, "", 0x3000, CChip::rom);
        LinkPatterned(card.m_images[0], CChip::rom, 0x10000);
        LinkPatterned(card.m_images[1], CChip::rom, 0x3000);
        card.CruWrite(0x1F00, 1, 1, 1);
    }
    int Data() {
        const int v = ReadAt(card, 0x5BFC);
        return v < 0 ? -1 : v >> 8;
    }
    CPcodeCard card;
};

TEST_F(Pcode, CruAddressBit80SelectsBit4) {
    struct Case {
        int cruAddress;
        std::uint32_t bits;
    };
    // Address bit 0x80 adds 4 to the bit number and address bit 0x08 is ignored: 0x1F82 gives 1 +
    // 4 = 5, mask 0x20, while 0x1F08 falls back to bit 0.
    const Case cases[] = {{0x1F00, 0x01}, {0x1F80, 0x10}, {0x1F08, 0x01}, {0x1F82, 0x20}, {0x1F02, 0x02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cruAddress);
        // Bits accumulate, and SetUp has already set bit 0.
        card.m_cruOut = 0;
        EXPECT_EQ(card.CruWrite(c.cruAddress, 1, 1, 1), 1);
        EXPECT_EQ(card.m_cruOut, c.bits);
        int value = 0;
        EXPECT_EQ(card.CruRead(c.cruAddress, value, 1, 1), 1);
        EXPECT_EQ(value, 1);
    }
    EXPECT_EQ(card.CruWrite(0x1E80, 1, 1, 1), 0);
}

TEST_F(Pcode, RomBanksFollowCruBit4) {
    EXPECT_EQ(ReadAt(card, 0x4FFE), PatternWord(0x0FFE));
    EXPECT_EQ(ReadAt(card, 0x5000), PatternWord(0x1000));
    card.CruWrite(0x1F80, 1, 1, 1);
    EXPECT_EQ(ReadAt(card, 0x5000), PatternWord(0x2000));
    EXPECT_EQ(card.m_page, 1);
    EXPECT_EQ(ReadAt(card, 0x5BFA), PatternWord(0x2BFA));  // next to the port: ROM
    EXPECT_EQ(ReadAt(card, 0x5FFA), PatternWord(0x2FFA));
    // The card claims the write, hence 1, but the ROM keeps its contents.
    EXPECT_EQ(WriteAt(card, 0x4000, 0x1234), 1);
    EXPECT_EQ(ReadAt(card, 0x4000), PatternWord(0));
    card.CruWrite(0x1F00, 0, 1, 1);
    EXPECT_EQ(card.Decode(0x4000, -1), 0);
    EXPECT_EQ(card.Decode(0x6000, -1), 0);
}

TEST_F(Pcode, GromPortInsideTheDsrSpace) {
    WriteAt(card, 0x5FFE, 0x0000);
    WriteAt(card, 0x5FFE, 0x0000);
    // The address reads back one ahead, high byte first: 0x0001 arrives as 0x00, then 0x01. It
    // does not move the data position, so the next data byte is still the one at 0.
    EXPECT_EQ(ReadAt(card, 0x5BFE), 0x0000);
    EXPECT_EQ(ReadAt(card, 0x5BFE), 0x0100);
    EXPECT_EQ(Data(), PatternByte(0));
    EXPECT_EQ(Data(), PatternByte(1));
    EXPECT_EQ(ReadAt(card, 0x5FFC), -1);  // a write port is not read
    WriteAt(card, 0x5FFE, 0x1700);
    WriteAt(card, 0x5FFE, 0xFF00);
    EXPECT_EQ(Data(), PatternByte(0x17FF));
    // The counter goes from 0x17FF to 0x0800, not to 0x1800.
    EXPECT_EQ(card.m_gromAddress, 0x0800);  // six KB per GROM
    EXPECT_EQ(Data(), PatternByte(0x0800));
}

TEST_F(Pcode, SetPageSetsTheBankBit) {
    // The result is the previous bank. Odd pages set the bank bit and even pages clear it, though
    // m_page keeps the full number.
    EXPECT_EQ(card.SetPage(0x5000, 3), 0);
    EXPECT_EQ(card.m_cruOut & 0x10, 0x10u);
    EXPECT_EQ(card.m_page, 3);
    // Page -1 only asks. The answer is 1 while m_page is 3, so it reflects the bank bit.
    EXPECT_EQ(card.SetPage(0x5000, -1), 1);
    EXPECT_EQ(card.SetPage(0x5000, 2), 1);
    EXPECT_EQ(card.m_cruOut & 0x10, 0u);
}

TEST_F(Pcode, BlocksRunThroughTheFixedPartAndTheBank) {
    card.SetPage(0, 1);
    const ByteString data = Bytes(0x2000);
    // With bank 1 selected the block is contiguous in address space but skips image offsets 0x1000
    // to 0x1FFF. Unlike a processor write, it does change the ROM.
    EXPECT_EQ(card.WriteBlock(data, 0, 0x4000, 0x2000, -1), 0x2000);
    EXPECT_EQ(card.m_images[1].Bytes()[0x0000], data[0]);
    EXPECT_EQ(card.m_images[1].Bytes()[0x2000], data[0x1000]);
    EXPECT_EQ(card.m_images[1].Bytes()[0x1000], PatternByte(0x1000));  // bank 0 untouched
    ByteString out;
    // An explicit page 0 overrides the selected bank 1 for this read.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x5000, 4, 0), 4);
    EXPECT_EQ(out[0], PatternByte(0x1000));
    EXPECT_EQ(card.ReadBlock(out, 0, 0x5FFE, 8, 0), 2);
    EXPECT_EQ(card.ReadBlock(out, 0, 0x3FFE, 8, 0), 0);
    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 2, 0xFFF0, 0x100, 0x9800), 0x10);
    EXPECT_EQ(out[0], PatternByte(0xFFF0));
}

TEST(PcodeInSimulator, ProcessorReachesItsRomAndGroms) {
    TestMachine m;
    CCard* pcode = m.S().m_pcode;
    pcode->m_switchedOn = 1;
    LinkPatterned(pcode->m_images[1], CChip::rom, 0x3000);
    // The bank must be chosen by CRU instructions before the MOV, since 0x5000 would otherwise
    // read offset 0x1000.
    m.Put(0x0100, {
        0x020C, 0x1F00,  // LI   R12,>1F00
        0x1D00,          // SBO  0        card on
        0x1D40,          // SBO  >40      CRU >1F80: bank 1
        0xC060, 0x5000,  // MOV  @>5000,R1
    });
    m.Start(0x0100, 0x8300);
    // One step per instruction in the program above; change both together.
    for (int i = 0; i < 4; ++i) m.Step();
    EXPECT_EQ(m.R(1), PatternWord(0x2000));
    EXPECT_EQ(m.S().DeviceAt(0x5000, nullptr, nullptr, -1), 7);
    EXPECT_EQ(m.S().GetDevicePage(0x5000, 7), 1);
    int base = 0;
    int device = 7;
    EXPECT_EQ(m.S().GetGromAddress(&base, &device, -1), 0);
    // This card reports its own address port in the DSR space, not one at 0x9802.
    EXPECT_EQ(base, 0x5BFE);
}

}  // namespace
