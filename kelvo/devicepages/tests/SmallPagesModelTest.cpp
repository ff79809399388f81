// The 32K, p-code and GramKarte pages: their fields on each system, and on the hook
// console the GROM addresses read back as set.
#include "kelvo/devicepages/KartePageModel.h"
#include "kelvo/devicepages/PcodePageModel.h"
#include "kelvo/devicepages/tests/LoopRig.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/KarteCard.h"
#include "kelvo/target/PcodeCard.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Keeps the comparison to writes: bits read back from the real console during a refresh are
// removed, while the order of the remaining entries is unchanged.
Log WithoutTests(Log log) {
    std::erase_if(log, [](const std::string& e) { return e.rfind("remote T", 0) == 0; });
    return log;
}

TEST(SmallPagesModel, The32kPageShowsItsCardAndNoCruBits) {
    PageRig rig;
    CCardPageModel page(*rig.app, rig.S().m_mem32k);
    // Both settings have to be in place before OnSetActive, which fills the rows. With the CRU
    // rows off, even the real console is asked for nothing, as the empty log at the end shows.
    page.m_imageRows = 1;
    page.m_cruRows = false;
    rig.Select(2);
    page.OnSetActive();
    EXPECT_EQ(page.m_id, "MEM32K");
    EXPECT_EQ(page.m_file[0], "MemExp.bin");
    EXPECT_EQ(page.m_size[0], "8000");
    EXPECT_EQ(rig.Take(), Log{});
}

TEST(SmallPagesModel, PcodeSecondPageIsBit64OnBothSystems) {
    PageRig rig;
    rig.Select(3);
    CPcodePageModel page(*rig.app);
    page.OnSetActive();
    rig.Take();
    page.m_outBit[4] = true;
    page.OnSecondPage();
    // Bit 64 lies at >1F00 + 2 * 64 = >1F80. The real console is written before the simulation
    // here, and the comparison fixes that order.
    EXPECT_EQ(WithoutTests(rig.Take()), (Log{"remote S >1F80", "sim out >1F80=1"}));
    rig.Select(2);
    page.OnSetActive();
    // Drops the frames of the activation, leaving those of the forced write.
    rig.Take();
    page.OnSecondPageForce(1);
    EXPECT_EQ(WithoutTests(rig.Take()), Log{"remote S >1F80"});
}

TEST(SmallPagesModel, PcodeGromAddressOnEachSystem) {
    PageRig rig;
    CPcodeCard& card = static_cast<CPcodeCard&>(*rig.S().m_pcode);
    card.m_gromAddress = 0x0123;
    CPcodePageModel page(*rig.app);
    page.OnSetActive();
    EXPECT_EQ(page.m_gromAddress, "0123");
    page.m_gromAddress = "4567";
    page.OnSetGromAddress();
    EXPECT_EQ(card.m_gromAddress, 0x4567);
    rig.Select(2);
    rig.Take();
    // The field still holds 4567 from the simulated case, so those are the bytes expected on the
    // link.
    page.OnSetGromAddress();
    // The address goes out as two single-byte writes to the same port, high byte first. Swapping
    // them would set >6745.
    EXPECT_EQ(rig.Take(), (Log{"remote write >5FFE 45 cru >1F00", "remote write >5FFE 67 cru >1F00"}));
    // A GROM address reads back one ahead of the one that was set, so the reply >1235 has to be
    // shown as 1234.
    rig.link.Reply({0x12, 0x35});
    page.OnSetActive();
    EXPECT_EQ(WithoutTests(rig.Take()), (Log{"remote read >5BFE #1 cru >1F00", "remote read >5BFE #1 cru >1F00"}));
    EXPECT_EQ(page.m_gromAddress, "1234");
}

TEST(SmallPagesModel, KarteRamPageBasesAndFixedPage) {
    PageRig rig;
    CKarteCard& card = static_cast<CKarteCard&>(*rig.S().m_karte);
    CKartePageModel page(*rig.app);
    page.OnSetActive();
    EXPECT_TRUE(page.Enabled(CKartePageModel::idFixedPage));
    page.m_ramPage = "2";
    page.OnSetRamPage();
    EXPECT_EQ(page.m_overlap, "(Overlaps Gram 2 at: C000)");
    EXPECT_EQ(card.m_page, 2);
    // Not an accepted page: leaving the field puts back the page in force, 2.
    page.m_ramPage = "12";
    page.OnKillFocusRamPage();
    EXPECT_EQ(page.m_ramPage, "2");
    page.m_bases = 2;  // "9808+9828"
    page.OnBases();
    EXPECT_EQ(card.m_gramBase, 0x9808);
    page.m_fixedPage = 3;
    page.OnFixedPage();
    EXPECT_EQ(card.m_fixedPage, 3);
    // Activating again rebuilds the fields from the card, so the two checks below prove that the
    // values were stored and not merely kept in the page.
    page.OnSetActive();
    EXPECT_EQ(page.m_bases, 2);
    EXPECT_EQ(page.m_fixedPage, 3);
    // The real console: the GRAM address at the chosen base, the page by its kind.
    rig.Select(2);
    rig.Take();
    page.m_gramAddress = "8000";
    page.OnSetGramAddress();
    // The address port lies >402 above the base, so >9808 gives >9C0A. Both bytes go out in one
    // frame, high byte first.
    EXPECT_EQ(rig.Take(), Log{"remote port write >9C0A 80 00"});
    page.OnSetActive();
    EXPECT_FALSE(page.Enabled(CKartePageModel::idFixedPage));
}

TEST(SmallPagesModel, GromAddressesReadBackAsSetOnTheHookConsole) {
    LoopRig rig;
    rig.Start();
    // Cards the roster leaves out are fitted in that console.
    rig.Console().m_pcode->m_switchedOn = 1;
    rig.Console().m_karte->m_switchedOn = 1;
    CPcodePageModel pcode(*rig.app);
    pcode.OnSetActive();
    pcode.m_gromAddress = "1234";
    pcode.OnSetGromAddress();
    EXPECT_EQ(static_cast<CPcodeCard&>(*rig.Console().m_pcode).m_gromAddress, 0x1234);
    // Reads the address back from the console, which checks that the correction for the address
    // running one ahead gives the value that was set.
    pcode.OnSetActive();
    EXPECT_EQ(pcode.m_gromAddress, "1234");
    CKartePageModel karte(*rig.app);
    karte.OnSetActive();
    karte.m_gramAddress = "2345";
    karte.OnSetGramAddress();
    karte.OnSetActive();
    EXPECT_EQ(karte.m_gramAddress, "2345");
}

}  // namespace
