// The Widget page: bases with the refusal, quick load, GROM addresses and ROM pages on
// each system.
#include "kelvo/devicepages/WidgetPageModel.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/CartridgeCard.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Log = std::vector<std::string>;
using M = CWidgetPageModel;

TEST(WidgetPageModel, BaseCombinationsNeedOneAddressLineLow) {
    struct BaseCase {
        int indexes[3];
        bool refused;
    };
    // Each index counts steps of 4 from >9800, so its four bits are address lines. At least one of
    // those lines must be low in all three bases: 8 | 7 | 0 is 15 and is refused, while 12 | 8 | 4
    // is 12 and passes.
    const BaseCase cases[] = {
        {{0, 1, 2}, false},   // 9800, 9804, 9808
        {{8, 7, 0}, true},    // 9820, 981C, 9800
        {{15, 0, 0}, true},   // 983C anywhere
        {{0, 0, 15}, true},
        {{12, 8, 4}, false},
    };
    for (const BaseCase& c : cases) {
        SCOPED_TRACE(c.indexes[0] * 256 + c.indexes[1] * 16 + c.indexes[2]);
        PageRig rig;
        CCartridgeCard& card = static_cast<CCartridgeCard&>(*rig.S().m_devices[CSimulator::slotCartridge]);
        // All three start at >9800, which is index 0; that is also the value a refused slot has to
        // return to.
        card.m_gromBase[0] = card.m_gromBase[1] = card.m_gromBase[2] = 0x9800;
        M page(*rig.app);
        page.OnSetActive();
        for (int s = 0; s < 3 && !c.refused; ++s) {
            page.m_bases[s] = c.indexes[s];
            page.OnBases(s);
        }
        if (c.refused) {
            // The last change makes the combination: earlier ones are taken.
            int last = 2;
            while (c.indexes[last] == 0) --last;
            for (int s = 0; s < 3; ++s)
                if (s != last) {
                    page.m_bases[s] = c.indexes[s];
                    page.OnBases(s);
                }
            page.m_bases[last] = c.indexes[last];
            page.OnBases(last);
            EXPECT_EQ(rig.Asked(), Log{M::kRefusedBases});
            EXPECT_EQ(rig.prompt.asked.size(), 0u);
            // The refusal undoes both sides: the card keeps its old base, and the list goes back
            // to the entry for it.
            EXPECT_EQ(card.m_gromBase[last], 0x9800);
            EXPECT_EQ(page.m_bases[last], 0);
        } else {
            EXPECT_EQ(rig.Asked(), Log{});
            for (int s = 0; s < 3; ++s) EXPECT_EQ(card.m_gromBase[s], 0x9800 + 4 * c.indexes[s]);
        }
    }
}

TEST(WidgetPageModel, QuickLoadFillsTheSelectedSlot) {
    PageRig rig;
    const auto folder = rig.m.folder.Path();
    CCartridgeCard& card = static_cast<CCartridgeCard&>(*rig.S().m_devices[CSimulator::slotCartridge]);
    M page(*rig.app);
    page.OnSetActive();
    page.m_slot = 1;
    page.OnSlot();
    page.m_quickLoad = 2;  // "Extended Basic"
    page.OnQuickLoad();
    EXPECT_EQ(card.Grom(1).m_size, 0xA000u);
    EXPECT_EQ(card.Rom(1).m_size, 0x4000u);
    EXPECT_EQ(card.Grom(1).m_fileName, "EXTBASG.BIN");
    // Loading also sets the slot's GROM address to >6000, and the list returns to its first entry.
    EXPECT_EQ(card.m_savedGrom[1], 0x6000);
    EXPECT_EQ(page.m_quickLoad, 0);
    EXPECT_EQ(page.m_gromAddress[1], "6000");
    // Missing files are made in the simulation folder.
    EXPECT_TRUE(std::filesystem::exists(folder / "EXTBASC.BIN"));
    page.m_quickLoad = 3;  // "Mini Memory"
    page.OnQuickLoad();
    // This cartridge gets non-volatile RAM in place of the ROM; the empty slot below has to reset
    // that type along with sizes and file names.
    EXPECT_EQ(card.Rom(1).m_type, CChip::nvRam);
    page.m_quickLoad = 5;  // "- Empty slot -"
    page.OnQuickLoad();
    EXPECT_EQ(card.Grom(1).m_size, 0u);
    EXPECT_EQ(card.Rom(1).m_type, CChip::none);
    EXPECT_EQ(card.Grom(1).m_fileName, "");
    // With the switch off nothing is loaded.
    page.m_slot = 3;
    page.OnSlot();
    page.m_quickLoad = 1;
    page.OnQuickLoad();
    // No slot may have received the file, and it may not have been created in the folder either.
    for (int s = 0; s < 3; ++s) EXPECT_NE(card.Grom(s).m_fileName, "EDASSEMG.BIN");
    EXPECT_FALSE(std::filesystem::exists(folder / "EDASSEMG.BIN"));
}

TEST(WidgetPageModel, GromAddressesAndRomPagesOnEachSystem) {
    PageRig rig;
    CCartridgeCard& card = static_cast<CCartridgeCard&>(*rig.S().m_devices[CSimulator::slotCartridge]);
    card.m_multiBase = 0;
    M page(*rig.app);
    rig.Select(3);
    page.OnSetActive();
    rig.Take();
    page.m_romPage[0] = "12";
    page.OnKillFocusRomPage(0);
    // Leaving the field cuts 12 down to 2, before anything is sent to either system.
    EXPECT_EQ(page.m_romPage[0], "2");
    page.OnSetRomPage(0);
    EXPECT_EQ(card.m_romBank[0], 2);
    // A ROM page is selected by writing to >6000 plus twice its number: 2 gives >6004. The value
    // written does not matter.
    EXPECT_EQ(rig.Take(), Log{"remote write >6004 00 00"});
    page.m_gromAddress[0] = "6123";
    page.OnSetGromAddress(0);
    EXPECT_EQ(card.m_savedGrom[0], 0x6123);
    // The GROM address goes out high byte first, to the write address port >402 above the base:
    // >9800 + >402 = >9C02.
    EXPECT_EQ(rig.Take(), Log{"remote port write >9C02 61 23"});
    // Multi-base: slot 3 at its own base; its slot is selected before its page.
    card.m_multiBase = 1;
    card.m_gromBase[2] = 0x9828;
    page.OnSetActive();
    rig.Take();
    page.m_romPage[2] = "1";
    page.OnSetRomPage(2);
    // Reading at >9828 + 2 = >982A selects the slot by its base; then page 1 is written at >6002.
    // In the other order the page would go to whichever slot was selected before.
    EXPECT_EQ(rig.Take(), (Log{"remote port read >982A #2", "remote write >6002 00 00"}));
    page.m_gromAddress[2] = "7000";
    page.OnSetGromAddress(2);
    // The same offset of >402 from the slot's own base: >9828 + >402 = >9C2A.
    EXPECT_EQ(rig.Take(), Log{"remote port write >9C2A 70 00"});
}

TEST(WidgetPageModel, TheRealConsoleAloneReadsSlotOneAtTheDefaultBase) {
    PageRig rig;
    CCartridgeCard& card = static_cast<CCartridgeCard&>(*rig.S().m_devices[CSimulator::slotCartridge]);
    card.m_multiBase = 0;
    M page(*rig.app);
    page.OnSetActive();
    rig.Select(2);
    // A GROM's address reads back one higher than the current one, so the page takes 1 off and
    // shows 6123. The reply has to be queued before the page becomes active, as it reads at that
    // moment.
    rig.link.ReplyWords({0x6124});
    rig.Take();
    page.OnSetActive();
    EXPECT_EQ(rig.Take(), Log{"remote port read >9802 #2"});
    EXPECT_EQ(page.m_gromAddress[0], "6123");
    // Just one frame is sent, for slot 1, so the other slots have nothing to show and their
    // controls are disabled.
    EXPECT_EQ(page.m_gromAddress[1], "");
    EXPECT_FALSE(page.Enabled(M::kSlotIds[1].gromAddress));
    EXPECT_FALSE(page.Enabled(M::kSlotIds[2].setRomPage));
    EXPECT_FALSE(page.Enabled(M::idSlot));
    // No ROM page was read from the console, so the field stays blank.
    EXPECT_EQ(page.m_romPage[0], "");
}

}  // namespace
