// The simulator builds the memory, cartridge, GramKarte and p-code cards with the
// roster's values and their own defaults, and puts them in the bus's device orders.
#include <gtest/gtest.h>

#include "kelvo/target/AmsCard.h"
#include "kelvo/target/CartridgeCard.h"
#include "kelvo/target/KarteCard.h"
#include "kelvo/target/PcodeCard.h"
#include "kelvo/target/tests/TestMachine.h"

namespace {

// Checks the cards that a new simulator holds: the values given to each by the roster, the
// defaults that their own classes add, and the lookups by name and CRU base. One test leaves the
// simulator out and calls Init on changed cards through a base reference, to show that the derived
// set-up runs. The id is the key throughout: Card finds a card by it, and both lookups return it.
struct RosterCase {
    int id;
    const char* name;
    int cruBase;
    int switchedOn;
    const char* file0;
    std::uint32_t size0;
    int type0;
    const char* file1;
    std::uint32_t size1;
    int type1;
};

TEST(CardRoster, CardsAreBuiltWithTheRostersValues) {
    // The 32K card has an empty second image and the cartridge two empty ones, with size 0 and no
    // file name.
    const RosterCase cases[] = {
        {6, "MEM32K", 0x2000, 2, "MemExp.bin", 0x8000, CChip::ram, "", 0, CChip::rom},
        {1, "HRD", 0x1000, -1, "HrdDsr.bin", 0x2000, CChip::nvRam, "HrdDisk.bin", 0x400000, CChip::nvRam},
        {4, "AMS", 0x1E00, -1, "AmsRam.bin", 0x1000000, CChip::ram, "AmsEeprom.bin", 0x1000000, CChip::eeprom},
        {10, "GKARTE", 0x1700, -1, "GramKarteRom.bin", 0x2000, CChip::rom, "GramKarteRam.bin", 0x20000, CChip::ram},
        {7, "PCODE", 0x1F00, -1, "pCodeGroms.bin", 0x10000, CChip::rom, "pCodeRom.bin", 0x3000, CChip::rom},
        {9, "CARTRIDGE", 0x2000, 2, "", 0, CChip::rom, "", 0, CChip::rom},
    };
    TestMachine m;
    for (const RosterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CCard* card = m.S().Card(c.id);
        // Ends the test at once, since the lines below follow the pointer.
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->m_name, c.name);
        EXPECT_EQ(card->m_id, c.id);
        EXPECT_EQ(card->m_cruBase, c.cruBase);
        EXPECT_EQ(card->m_switchedOn, c.switchedOn);
        EXPECT_EQ(card->m_images[0].m_size, c.size0);
        EXPECT_EQ(card->m_images[0].m_type, c.type0);
        EXPECT_EQ(card->m_images[1].m_size, c.size1);
        EXPECT_EQ(card->m_images[1].m_type, c.type1);
        EXPECT_EQ(card->m_images[0].m_fileName, c.file0);
        EXPECT_EQ(card->m_images[1].m_fileName, c.file1);
        EXPECT_EQ(m.S().DeviceFromName(c.name), c.id);
    }
}

TEST(CardRoster, CardsKeepTheirOwnDefaults) {
    TestMachine m;
    CSimulator& sim = m.S();
    // The casts rely on the ids: 4, 9, 10 and 7 must belong to these classes, as a static_cast
    // checks nothing at run time.
    const auto& sams = static_cast<const CAmsCard&>(*sim.Card(4));
    EXPECT_EQ(sams.m_cardType, CAmsCard::typeHyperAms);
    EXPECT_EQ(sams.m_dip[2], 1);
    // Index and slot number differ: slot 5 has index 4.
    EXPECT_EQ(sams.m_slotIndex[5], 4);
    EXPECT_EQ(sams.m_slotType[4], 1);

    const auto& cart = static_cast<const CCartridgeCard&>(*sim.Card(9));
    EXPECT_EQ(cart.m_gromFirst, 0x6000);
    EXPECT_EQ(cart.m_gromAccessTime, 2235);
    EXPECT_EQ(cart.m_multiBase, 1);
    EXPECT_EQ(cart.m_gromBase[2], 0x9828);

    const auto& karte = static_cast<const CKarteCard&>(*sim.Card(10));
    EXPECT_EQ(karte.m_page, 5);
    EXPECT_EQ(karte.m_gromAccessTime, 100);
    EXPECT_EQ(karte.m_gramBase, 0x9800);

    const auto& pcode = static_cast<const CPcodeCard&>(*sim.Card(7));
    EXPECT_EQ(pcode.m_portBase, 0x1BFC);
    EXPECT_EQ(pcode.m_lastOffset, 0x17FF);
    EXPECT_EQ(pcode.m_gromAccessTime, 0);
}

// The simulator sets the cards up through a CCard pointer: each card's own set-up must
// run, not the base's, or what a card changed since construction would survive it.
TEST(CardRoster, SetUpThroughTheBaseRunsTheCardsOwn) {
    CAmsCard sams;
    // Values are changed after construction, here and for the other three cards, so the
    // constructors alone cannot satisfy the checks below.
    sams.m_slotType[0] = -1;
    CKarteCard karte;
    karte.m_gramBase = 0x9820;
    karte.m_page = 2;
    CPcodeCard pcode;
    pcode.m_lastOffset = 0x1FFF;
    CCartridgeCard cart;
    cart.m_multiBase = 0;
    cart.m_gromFirst = 0;

    // The static type must be CCard: a call on the derived object would find its own Init even if
    // that were not virtual, and the test would prove nothing.
    CCard& samsBase = sams;
    samsBase.Init(4, "AMS", 0x1E00, -1, "", 0x1000, CChip::ram, "", 0x1000, CChip::eeprom);
    EXPECT_EQ(sams.m_slotIndex[1], 0);  // renumbered: slot 0 now holds no chip
    CCard& karteBase = karte;
    karteBase.Init(10, "GKARTE", 0x1700, -1, "", 0x2000, CChip::rom, "", 0x20000, CChip::ram);
    EXPECT_EQ(karte.m_gramBase, 0x9800);
    EXPECT_EQ(karte.m_page, 5);
    CCard& pcodeBase = pcode;
    pcodeBase.Init(7, "PCODE", 0x1F00, -1, "", 0x10000, CChip::rom, "", 0x3000, CChip::rom);
    EXPECT_EQ(pcode.m_lastOffset, 0x17FF);
    CCard& cartBase = cart;
    cartBase.Init(9, "CARTRIDGE", 0x2000, 2, "", 0, CChip::rom, "", 0, CChip::rom);
    EXPECT_EQ(cart.m_multiBase, 1);
    EXPECT_EQ(cart.m_gromFirst, 0x6000);
}

TEST(CardRoster, CruBasesNameTheCards) {
    TestMachine m;
    struct Case {
        int cruBase;
        int id;
    };
    const Case cases[] = {{0x1000, 1}, {0x1E00, 4}, {0x1F00, 7}, {0x1700, 10}, {0x2000, 6}};
    // Both the 32K card and the cartridge carry >2000, and the lookup must give 6, not 9. The base
    // in a failure message is decimal: >1E00 appears as 7680.
    for (const Case& c : cases) EXPECT_EQ(m.S().DeviceFromCruBase(c.cruBase), c.id) << c.cruBase;
    // SAMS, RAMdisk, p-code card and GramKarte are on the CRU bus.
    EXPECT_EQ(m.S().WriteCru(0x1E00, 1, 1, 1), 1);
    EXPECT_EQ(m.S().WriteCru(0x1000, 1, 1, 1), 1);
    EXPECT_EQ(m.S().WriteCru(0x1F80, 1, 1, 1), 1);
    EXPECT_EQ(m.S().WriteCru(0x1700, 1, 1, 1), 1);
    EXPECT_EQ(m.S().ReadCru(0x1F80, 1, 1), 1);
    // >1F80 is bit 64 counted from the base >1F00 (>80 / 2), and the card keeps it as bit 4 of
    // m_cruOut, hence >10.
    EXPECT_EQ(m.S().Card(7)->m_cruOut, 0x10u);
}

}  // namespace
