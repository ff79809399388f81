// The SAMS page: mapper registers by card type, the rows of each type and system, the
// chip lists with "Pages...", and the links.
#include "kelvo/devicepages/AmsPageModel.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/AmsCard.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;
using M = CAmsPageModel;

// The card type decides how much of a typed word is kept: 1234 becomes >0034 on a Super-AMS and
// >0234 on a Hyper-AMS, while a plain AMS turns 05 into >0085. "G" is no number, so the register
// stays 0 and the field shows 0000 again.
TEST(AmsPageModel, MapperRegistersAreMaskedByTheCardType) {
    struct MapperCase {
        int type;
        const char* typed;
        const char* shown;
        std::uint16_t stored;
    };
    const MapperCase cases[] = {
        {CAmsCard::typeAms, "05", "0085", 0x85},
        {CAmsCard::typeSuperAms, "1234", "0034", 0x34},
        {CAmsCard::typeHyperAms, "1234", "0234", 0x234},
        {CAmsCard::typeHyperAms, "G", "0000", 0},
    };
    for (const MapperCase& c : cases) {
        SCOPED_TRACE(c.typed);
        PageRig rig;
        CAmsCard& card = static_cast<CAmsCard&>(*rig.S().m_sams);
        card.m_cardType = c.type;
        M page(*rig.app);
        page.OnSetActive();
        page.NoteShown(page.m_mapper[3]);
        page.m_mapper[3] = c.typed;
        page.SetMapperRegister(3);
        EXPECT_EQ(page.m_mapper[3], c.shown);
        EXPECT_EQ(card.m_mapper[3], c.stored);
    }
}

TEST(AmsPageModel, TheRealConsoleGetsTheMapperWordWithTheCardSwitchedOn) {
    PageRig rig;
    rig.Select(2);
    M page(*rig.app);
    // One answer for at least sixteen reads: register 0 gets it, and a register whose read fails
    // must show an empty field, not a zero.
    rig.link.ReplyWords({0x0012});
    page.OnSetActive();
    const Log reads = rig.Take();
    ASSERT_GE(reads.size(), 16u);
    EXPECT_EQ(reads[0], "remote read >5FE0 #2 cru >1E00");
    EXPECT_EQ(page.m_mapper[0], "0012");
    EXPECT_EQ(page.m_mapper[1], "");
    // A Hyper-AMS there: the pairs, not the boxes, and the warning.
    EXPECT_TRUE(page.Shown(M::idReadBack));
    EXPECT_FALSE(page.Shown(1106));
    EXPECT_TRUE(page.Shown(1855));
    // Register 5 lies at >5FE0 + 2 * 5 = >5FEA. The word is cut to >0234 and sent with its high
    // byte first.
    page.m_mapper[5] = "1234";
    page.SetMapperRegister(5);
    EXPECT_EQ(rig.Take(), Log{"remote write >5FEA 02 34 cru >1E00"});
}

TEST(AmsPageModel, CardTypesShowTheirRows) {
    PageRig rig;
    M page(*rig.app);
    page.OnSetActive();
    EXPECT_TRUE(page.Shown(1106));
    EXPECT_FALSE(page.Shown(1855));
    EXPECT_FALSE(page.Shown(M::idReadBack));
    page.m_cardType = CAmsCard::typeAms;
    page.ApplyCardType();
    EXPECT_EQ(static_cast<CAmsCard&>(*rig.S().m_sams).m_cardType, CAmsCard::typeAms);
    for (int id : std::initializer_list<int>{1106, 1111, M::ChipId(0), M::idLink1, 1474, 1579, M::idChips}) EXPECT_FALSE(page.Shown(id)) << id;
    EXPECT_TRUE(page.Shown(1104));
    EXPECT_TRUE(page.Shown(1105));
    // The first choice was made on the page; activating again proves that it was stored, because
    // the rows now follow the type held by the card.
    page.OnSetActive();  // the simulation's own type now
    EXPECT_FALSE(page.Shown(1106));
}

TEST(AmsPageModel, PagesOfAChipAndTheLinks) {
    EXPECT_EQ(M::PagesText(0), "Pages in this chip:\n\n4n0  4n1  4n4  4n5\n5n0  5n1  5n4  5n5\n6n0  6n1  6n4  6n5\n"
                               "7n0  7n1  7n4  7n5");
    // Chip 3: columns A, B, E and F of rows 4 to 7.
    EXPECT_EQ(M::PagesText(3).substr(21, 18), "4nA  4nB  4nE  4nF");
    PageRig rig;
    CAmsCard& card = static_cast<CAmsCard&>(*rig.S().m_sams);
    M page(*rig.app);
    page.OnSetActive();
    const int before = page.m_chip[0];
    // "Pages..." is a request and not a chip type: the text is shown and the list must return to
    // its former entry.
    page.m_chip[0] = M::kPagesEntry;
    page.OnChipList(0);
    EXPECT_EQ(page.m_chip[0], before);
    EXPECT_EQ(rig.prompt.asked.at(0).caption, "Kelvo");
    EXPECT_EQ(rig.Asked(), Log{M::PagesText(0)});
    page.m_chip[5] = 3;  // "29C040"
    // The stored type is one less than the list's entry here, so 3 is kept as 2.
    page.OnChipList(5);
    EXPECT_EQ(card.m_slotType[5], 2);
    // Lnk2 takes Lnk1 with it; clearing Lnk1 clears both.
    page.m_link1 = page.m_link2 = false;
    // With both links open chip 0 can still be set but chip 4 cannot; with both closed even chip
    // 15 can.
    page.OnLink1();
    EXPECT_FALSE(page.Enabled(M::ChipId(4)));
    EXPECT_TRUE(page.Enabled(M::ChipId(0)));
    page.m_link2 = true;
    page.OnLink2();
    EXPECT_TRUE(page.m_link1);
    EXPECT_TRUE(page.Enabled(M::ChipId(15)));
    EXPECT_EQ(card.m_link2, 1);
    page.m_link1 = false;
    page.OnLink1();
    EXPECT_FALSE(page.m_link2);
    EXPECT_FALSE(page.Enabled(M::ChipId(8)));
    EXPECT_EQ(card.m_link1, 0);
}

}  // namespace
