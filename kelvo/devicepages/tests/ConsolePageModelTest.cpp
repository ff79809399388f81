// The Console page: feature bits at the CRU map's addresses on each system, the clock
// table with its refusal, the GROM mode and the image rows.
#include "kelvo/devicepages/ConsolePageModel.h"
#include "kelvo/devicepages/tests/LoopRig.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/ConsoleCard.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;
using M = CConsolePageModel;

// Drives a console page model against a test rig and checks three things: the rig's log of remote
// and simulator traffic, the fields of the simulated console card, and what the page then shows or
// enables. The tests set addresses on the card or the remote system first and activate the page
// afterwards, then change a page field and call its handler, as a click would. Draining the log
// with Take before the action leaves just that action's entries to compare. Entries starting with
// "remote T" are filtered out here, so expected logs list set, reset and simulator writes alone.
Log WithoutTests(Log log) {
    std::erase_if(log, [](const std::string& e) { return e.rfind("remote T", 0) == 0; });
    return log;
}

struct FeatureCase {
    const char* name;
    M::Feature feature;
    int simAddress;     // in the simulated console's map
    int remoteAddress;  // in the real console's
    // Bit mask of the selected consoles: 1 is the simulation, 2 the real console, 3 both.
    std::uint32_t systems;
    Log expected;
};

TEST(ConsolePageModel, FeatureBitsGoToEachSystemsOwnAddress) {
    const FeatureCase cases[] = {
        {"wait state at >0400 on both", M::wait1, 0x0400, 0x0400, 3, {"remote S >0400", "sim out >0400=1"}},
        {"wait state, other places", M::wait2, 0x0402, 0x1EF0, 3, {"remote S >1EF0", "sim out >0402=1"}},
        {"no remote feature", M::wait3, 0x0404, -1, 3, {"sim out >0404=1"}},
        {"remote beyond the CRU space", M::wait4, 0x0406, 0x2000, 3, {"sim out >0406=1"}},
        {"high speed, remote only", M::highSpeed, 0x0022, 0x0022, 2, {"remote S >0022"}},
        {"second page", M::secondPage, 0x0034, 0x0036, 3, {"remote S >0036", "sim out >0034=1"}},
    };
    for (const FeatureCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        CConsoleCard& console = *rig.S().m_console;
        switch (c.feature) {
        case M::secondPage: console.m_secondPageAddress = c.simAddress; break;
        case M::highSpeed: console.m_highSpeedAddress = c.simAddress; break;
        // The wait features double as indices into the card's address array, so their enum values
        // must stay in step with it.
        default: console.m_waitStateAddress[c.feature] = c.simAddress;
        }
        rig.remote.m_switchCru[c.feature] = c.remoteAddress;
        rig.Select(c.systems);
        M page(*rig.app);
        page.OnSetActive();
        // Activating the page may itself log traffic, which must be discarded before the box is
        // clicked.
        rig.Take();
        page.m_feature[c.feature] = true;
        page.OnFeatureBox(c.feature);
        EXPECT_EQ(WithoutTests(rig.Take()), c.expected);
        // On the simulation this feature also switches the EEPROM bank, an effect the CRU log
        // alone would not show.
        if (c.feature == M::secondPage) {
            EXPECT_EQ(console.m_eepromBank, 1);
        }
        // The pair writes the same bit of the real console.
        page.OnFeatureForce(c.feature, 0);
        const Log forced = WithoutTests(rig.Take());
        // An address counts from 0 up to >1FFE, so -1 and >2000 send nothing, while >1EF0 gives
        // "remote R >1EF0". Even with both systems selected, the forced write adds no simulator
        // entry.
        const bool reaches = c.remoteAddress >= 0 && c.remoteAddress <= 0x1FFE;
        EXPECT_EQ(forced, reaches ? Log{"remote R >" + Hex(static_cast<std::uint32_t>(c.remoteAddress), 4)} : Log{});
    }
}

TEST(ConsolePageModel, FeaturesWithoutAddressesStayGreyed) {
    PageRig rig;
    CConsoleCard& console = *rig.S().m_console;
    // An address of -1 means the console lacks the feature. The second page keeps its address, so
    // its box must stay enabled as a contrast.
    for (auto& a : console.m_waitStateAddress) a = -1;
    M page(*rig.app);
    page.OnSetActive();
    for (int f = M::wait1; f <= M::wait4; ++f) EXPECT_FALSE(page.Enabled(M::kFeatures[f].box)) << f;
    EXPECT_TRUE(page.Enabled(M::kFeatures[M::secondPage].box));
    // The real console alone: boxes hidden, the pairs of the features it has enabled.
    rig.remote.m_switchCru[M::wait2] = 0x1EF2;
    rig.Select(2);
    page.OnSetActive();
    EXPECT_FALSE(page.Shown(M::kFeatures[M::wait2].box));
    EXPECT_TRUE(page.Shown(1855));
    // Giving wait2 a remote address is enough to enable this control, while 1853 stays grey.
    EXPECT_TRUE(page.Enabled(1855));
    EXPECT_FALSE(page.Enabled(1853));
    EXPECT_FALSE(page.Enabled(M::idClock));
}

// Choosing entry 3 sets a period of 200, the nanoseconds of one cycle at 5 MHz, and entry 5 sets
// 0. An address of -1 does not block entry 5, but >2000 does: the period stays 333 and the list
// falls back to entry 0.
TEST(ConsolePageModel, ClockSpeedsByTheTable) {
    struct ClockCase {
        const char* name;
        int highSpeedAddress;
        int chosen;
        int period;
        int shown;
        bool highSpeed;
    };
    const ClockCase cases[] = {
        {"5 MHz", 0x0022, 3, 200, 3, false},
        {"3 or 4 MHz", 0x0022, 5, 0, 5, true},
        {"3 or 4 MHz without the feature", -1, 5, 0, 5, true},
        {"3 or 4 MHz refused", 0x2000, 5, 333, 0, false},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        CConsoleCard& console = *rig.S().m_console;
        console.m_clockPeriod = 333;
        console.m_highSpeedAddress = c.highSpeedAddress;
        M page(*rig.app);
        page.OnSetActive();
        // The starting period of 333 must show as entry 0, otherwise the refused case could not
        // prove that the old choice comes back.
        EXPECT_EQ(page.m_clock, 0);
        page.m_clock = c.chosen;
        page.OnClockSpeed();
        EXPECT_EQ(console.m_clockPeriod, c.period);
        EXPECT_EQ(page.m_clock, c.shown);
        EXPECT_EQ(page.Enabled(M::kFeatures[M::highSpeed].box), c.highSpeed);
    }
}

TEST(ConsolePageModel, GromModeAndTheEepromRowsType) {
    PageRig rig;
    CConsoleCard& console = *rig.S().m_console;
    M page(*rig.app);
    page.OnSetActive();
    EXPECT_EQ(page.m_file[3], "ConsoleEeprom.bin");
    EXPECT_EQ(page.m_size[2], "0100");
    page.m_groms = 3;
    page.OnGroms();
    EXPECT_EQ(console.m_gromSelection, 3);
    // Remembered so that changing the type of row 3 can be shown to leave its neighbour alone.
    const int padType = console.m_images[2].m_type;
    page.m_type[3] = CChip::nvRam;
    page.OnSelchangeType(3);
    EXPECT_EQ(console.m_images[3].m_type, CChip::nvRam);
    EXPECT_EQ(console.m_images[2].m_type, padType);
}

TEST(ConsolePageModel, FeatureBitsLandAtTheirOwnAddressOnTheHookConsole) {
    LoopRig rig;
    // Start creates the application, so the page can't be constructed before it. It also selects
    // system 2, which sends the box's write to the hook console.
    rig.Start();
    rig.remote.m_switchCru[M::wait1] = 0x0400;
    M page(*rig.app);
    page.OnSetActive();
    // Bit 0 is compared with its earlier value, not with a constant, because what matters is that
    // the write to >0400 leaves it unchanged.
    const std::uint32_t clockModeBefore = rig.Console().m_tms9901->m_cruOut & 1;
    page.m_feature[M::wait1] = true;
    page.OnFeatureBox(M::wait1);
    EXPECT_EQ(rig.Console().ReadCru(0x0400, 1, 1), 1);
    // Not the TMS9901's clock-mode bit at >0000.
    EXPECT_EQ(rig.Console().m_tms9901->m_cruOut & 1, clockModeBefore);
}

}  // namespace
