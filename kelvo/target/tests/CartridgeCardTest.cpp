// The cartridge port: ROM banks, GROM slots, multi-base mode and the saved GROM addresses.
#include <gtest/gtest.h>

#include "kelvo/target/CartridgeCard.h"
#include "kelvo/target/tests/CardTestHelpers.h"
#include "kelvo/target/tests/TestMachine.h"

namespace {

// Drives a cartridge card directly through its bus, block and decode calls, then once inside a
// whole simulated machine. Each test starts from a fresh card with three 8 KB GROM images, told
// apart by their first byte, and a ROM image in slot 0 alone. A GROM access takes two steps:
// Address sets the address through the port, then Data reads a byte and moves the address on by
// one. Tests that assign the slot, the mode or an image by hand call Decode before they look at
// the card's derived fields, since decoding brings those up to date.
class Cartridge : public ::testing::Test {
protected:
    void SetUp() override {
        card.Init(9, "CARTRIDGE", 0x2000, 2, "", 0, CChip::rom, "", 0, CChip::rom);
        for (int s = 0; s < 3; ++s) {
            LinkPatterned(card.Grom(s), CChip::rom, 0x2000);
            card.Grom(s).Bytes()[0] = static_cast<std::uint8_t>(0xA0 + s);  // GROM >6000 names the slot
        }
        // 64 KB makes eight banks of 8 KB, more than the processor can reach, so a stored bank
        // number and the bank seen can differ.
        LinkPatterned(card.Rom(0), CChip::rom, 0x10000);
    }
    // Sets the GROM address through the port at base, as the processor does.
    void Address(int base, int grom) {
        // The port takes one byte at a time in the upper half of the word, high byte first: >6010
        // goes out as >6000, then >1000.
        int acc = 0;
        card.WriteWord(base + 0x402, static_cast<std::uint16_t>(grom & 0xFF00), &acc);
        card.WriteWord(base + 0x402, static_cast<std::uint16_t>(grom << 8), &acc);
    }
    int Data(int base) {
        int acc = 0;
        std::uint16_t v = 0;
        // -1 means that the card did not answer, which no data byte can be mistaken for.
        return card.ReadWord(base, v, &acc, 0) ? v >> 8 : -1;
    }
    CCartridgeCard card;
};

TEST_F(Cartridge, RomBanksAreSelectedByWritesToTheRomSpace) {
    EXPECT_EQ(ReadAt(card, 0x6000), PatternWord(0x0000));
    // The bank number comes from the address, not the data: (>6002 - >6000) / 2 = 1.
    EXPECT_EQ(WriteAt(card, 0x6002, 0), 1);
    EXPECT_EQ(card.m_romBank[0], 1);
    EXPECT_EQ(card.m_page, 1);
    EXPECT_EQ(ReadAt(card, 0x6000), PatternWord(0x2000));
    WriteAt(card, 0x600A, 0);  // bank 5: the processor sees bank 1
    EXPECT_EQ(card.m_romBank[0], 5);
    EXPECT_EQ(ReadAt(card, 0x7FFE), PatternWord(0x3FFE));
    ByteString out;
    // A bank given outright is not reduced as the processor's is: bank 5 starts at 5 * >2000 =
    // >A000 in the image.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x6000, 2, 5), 2);
    EXPECT_EQ(out[0], PatternByte(0xA000));
    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 0, 0x6000, 2, -1), 2);  // the current bank as the processor sees it
    EXPECT_EQ(out[0], PatternByte(0x2000));
    EXPECT_EQ(card.Rom(0).Bytes()[0x2000], PatternByte(0x2000));  // a ROM ignores the data
}

TEST_F(Cartridge, RomBlocksAreClippedAndNeedAnImage) {
    ByteString out;
    // Only >7FF0 to >7FFF lie in the ROM space, hence >10 bytes of the >100 asked for.
    EXPECT_EQ(card.ReadBlock(out, 0, 0x7FF0, 0x100, 0), 0x10);
    EXPECT_EQ(card.ReadBlock(out, 0, 0x5FF0, 0x10, 0), 0);  // outside the ROM space nothing moves
    EXPECT_EQ(card.ReadBlock(out, 1, 0x6000, 0x10, 0), 0);
    LinkPatterned(card.Rom(0), CChip::rom, 0x4000);  // 16 KB: banks 2 and 3 lie past its end
    EXPECT_EQ(ReadAt(card, 0x6000), PatternWord(0));
    // Selects bank 3, at >6000 in an image of >4000 bytes. The card still answers, but with >FFFF.
    WriteAt(card, 0x6006, 0);
    EXPECT_EQ(ReadAt(card, 0x6000), 0xFFFF);
    EXPECT_EQ(card.ReadBlock(out, 0, 0x6000, 0x10, 15), 0);
    card.Rom(0).Link(CChip::rom, "", 0);
    EXPECT_EQ(card.Decode(0x6000, -1), 0);
}

TEST_F(Cartridge, MultiBaseSlotsAnswerOnTheirOwnBase) {
    // On this card >9800, >9808 and >9828 lead to slots 0, 1 and 2, and >9830 to none. The bases
    // are not evenly spaced, so a slot cannot be counted off from its base.
    Address(0x9828, 0x6000);  // written to >9C2A
    EXPECT_EQ(Data(0x9828), 0xA2);
    EXPECT_EQ(card.m_currentSlot, 2);
    EXPECT_EQ(card.m_gromAddress, 0x6001);
    EXPECT_EQ(card.Decode(0x9830, -1), 0);
    EXPECT_EQ(Data(0x9830), -1);
    // The ROM follows the slot whose GROMs were used last: slot 2 has none.
    EXPECT_EQ(card.Decode(0x6000, -1), 0);
    Address(0x9800, 0x6000);
    EXPECT_EQ(Data(0x9800), 0xA0);
    EXPECT_EQ(card.Decode(0x6000, -1), 1);
    EXPECT_EQ(card.DefaultGromBase(), 0x9800);
}

TEST_F(Cartridge, TheSwitchChoosesOneSlotOnEveryBase) {
    card.m_multiBase = 0;
    card.m_slot = 1;
    Address(0x9830, 0x6000);
    EXPECT_EQ(Data(0x9804), 0xA1);
    EXPECT_EQ(card.m_savedGrom[1], 0x6001);
    // Each slot keeps its own GROM address.
    card.m_slot = 0;
    Address(0x9800, 0x6010);
    card.m_slot = 1;
    // Address left >6010 in m_gromAddress for slot 0; this decode fetches slot 1's saved >6001
    // back.
    ASSERT_EQ(card.Decode(0x9800, -1), 1);
    EXPECT_EQ(card.m_gromAddress, 0x6001);
    card.m_slot = CCartridgeCard::kSwitchOff;
    EXPECT_EQ(card.Decode(0x9800, -1), 0);
    EXPECT_EQ(card.Decode(0x6000, -1), 0);
    EXPECT_EQ(card.SetPage(0x6000, 2), -1);
    ByteString out;
    EXPECT_EQ(card.ReadBlock(out, 2, 0x6000, 4, 0), 0);
}

TEST_F(Cartridge, GromEndFollowsTheImageSize) {
    struct Case {
        std::uint32_t size;
        int end;
    };
    // The end is rounded up to a whole 8 KB GROM above >6000: >2001 bytes need two, so >6000 + 2 *
    // >2000 - 1 = >9FFF.
    const Case cases[] = {{0x1800, 0x7FFF}, {0x2000, 0x7FFF}, {0x2001, 0x9FFF}, {0x6000, 0xBFFF},
                          {0x8000, 0xDFFF}, {0x8001, 0xFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        card.Grom(0).Link(CChip::rom, "", c.size);
        ASSERT_EQ(card.Decode(0x9800, -1), 1);
        EXPECT_EQ(card.m_gromEnd, c.end);
        EXPECT_EQ(card.Decode(0x9800, c.end), 1);
        if (c.end < 0xFFFF) {
            EXPECT_EQ(card.Decode(0x9800, c.end + 1), 0);
        }
        EXPECT_EQ(card.Decode(0x9802, c.end + 1), 1);  // the address port always answers
    }
    card.Grom(0).Link(CChip::rom, "", 0x1800);
    Address(0x9800, 0x8000);
    // >8000 is past the end at >7FFF, so no data comes back, yet the read still advances the
    // address.
    EXPECT_EQ(Data(0x9800), -1);
    EXPECT_EQ(card.m_gromAddress, 0x8001);
}

TEST_F(Cartridge, GromBlocksEndAtTheGromEnd) {
    ByteString out;
    EXPECT_EQ(card.ReadBlock(out, 2, 0x7F00, 256, 0x9800), 256);
    EXPECT_EQ(out[0], PatternByte(0x1F00));
    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 2, 0x7F00, 512, 0), 256);
    // A block that starts below >6000 is refused whole, not trimmed to the part inside.
    EXPECT_EQ(card.ReadBlock(out, 2, 0x5FFF, 4, 0), 0);
    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 2, 0x6000, 1, 0x9828), 1);
    EXPECT_EQ(out[0], 0xA2);
    EXPECT_EQ(card.ReadBlock(out, 2, 0x6000, 1, 0x9830), 0);
    // A block write changes an image linked as ROM, unlike a processor write to the ROM space.
    EXPECT_EQ(card.WriteBlock(ByteString{0x77}, 2, 0x6001, 1, 0x9808), 1);
    EXPECT_EQ(card.Grom(1).Bytes()[1], 0x77);
}

TEST_F(Cartridge, SetGromAddressByBase) {
    card.SetGromAddress(0x6123, 0x9808);
    EXPECT_EQ(card.m_gromAddress, 0x6123);
    EXPECT_EQ(card.m_savedGrom[0], 0x6123);  // the switch's slot keeps it
    card.SetGromAddress(0x6200, 0x9830);     // no slot on this base
    EXPECT_EQ(card.m_gromAddress, 0x6123);
    card.m_multiBase = 0;
    card.m_slot = 2;
    // With multi-base off the switch alone picks the slot, so a base of 0 will do.
    card.SetGromAddress(0x6300, 0);
    EXPECT_EQ(card.m_savedGrom[2], 0x6300);
    ASSERT_EQ(card.Decode(0x9800, -1), 1);
    EXPECT_EQ(card.m_gromAddress, 0x6300);
}

TEST(CartridgeInSimulator, GromAddressAndPageThroughTheRegistry) {
    TestMachine m;
    auto* cart = static_cast<CCartridgeCard*>(m.S().m_cartridge);
    LinkPatterned(cart->Grom(1), CChip::rom, 0x2000);
    // >8000 bytes hold banks 0 to 3, just enough for page 3 below, whose first word is at 3 *
    // >2000 = >6000.
    LinkPatterned(cart->Rom(1), CChip::rom, 0x8000);
    cart->m_multiBase = 0;
    cart->m_slot = 1;
    m.S().SetGromAddress(0x6042, 0x9800);
    int base = 0x9800;
    int device = 9;
    EXPECT_EQ(m.S().GetGromAddress(&base, &device, -1), 0x6042);
    EXPECT_EQ(m.S().DevicePage(3, 0x6000, 9), 0);
    EXPECT_EQ(m.Word(0x6000), PatternWord(0x6000));
    ByteString out;
    EXPECT_EQ(m.S().ReadDeviceMemory(out, spaceGrom, 0x6010, 4, 3, 0x9800), 4);
    EXPECT_EQ(out[0], PatternByte(0x10));
}

}  // namespace
