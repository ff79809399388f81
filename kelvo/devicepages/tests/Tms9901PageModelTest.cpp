// The TMS9901 page: the column select on both systems, the pins and their modes, the
// timer fields, and what the real console can and cannot set.
#include "kelvo/devicepages/Tms9901PageModel.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/Tms9901Card.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Removes the bit reads that a refresh causes on the real console, so that the tests can compare
// the writes, and their order, exactly.
Log WithoutTests(Log log) {
    std::erase_if(log, [](const std::string& e) { return e.rfind("remote T", 0) == 0; });
    return log;
}

TEST(Tms9901PageModel, TheColumnGoesToTheSimulationFirstAndRelabelsTheKeys) {
    PageRig rig;
    rig.Select(3);
    C9901PageModel page(*rig.app);
    page.OnSetActive();
    rig.Take();
    page.m_column = 3;
    page.OnColumn();
    // Column 3 is binary 011, with its lowest bit at >0024. The highest bit goes first, and the
    // simulation gets all three before the real console gets its own.
    EXPECT_EQ(WithoutTests(rig.Take()), (Log{"sim out >0028=0", "sim out >0026=1", "sim out >0024=1",
                                            "remote R >0028", "remote S >0026", "remote S >0024"}));
    EXPECT_EQ(page.m_column, 3);
    const char* keys[] = {"M", "J", "U", "7", "4", "F", "R", "V"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(page.Labels().at(C9901PageModel::kKeyBoxIds[i]), keys[i]);
}

// The masks name bits that must be set or clear after the action, and other bits are not looked
// at. The directions are compared as a whole, so an unexpected output pin fails the case.
struct PinCase {
    const char* name;
    std::function<void(C9901PageModel&)> act;
    std::uint32_t outSet, outClear, inSet;
    std::uint16_t directions;
};

TEST(Tms9901PageModel, PinsAndModesActOnTheSimulatedChip) {
    // Pin Pn is CRU bit 16 + n, so P8 is bit 24. A pin shared with an interrupt line also sets
    // that input: P8 is I14, hence bit 14. In the lists of shared pins 0 is Int and 2 is Out,
    // while P2 has no interrupt and its Out is 1. Choosing Out for P10 clears the mask bit 12 and
    // sets direction bit 10.
    const PinCase cases[] = {
        {"P8/I14 box", [](C9901PageModel& p) { p.m_pin[8] = true; p.OnPinBox(8); }, 1u << 24, 0, (1u << 24) | (1u << 14), 0},
        {"P3 box", [](C9901PageModel& p) { p.m_pin[3] = true; p.OnPinBox(3); }, 1u << 19, 0, 1u << 19, 0},
        {"I5 box", [](C9901PageModel& p) { p.m_int[5] = true; p.OnIntBox(5); }, 0, 0, 1u << 5, 0},
        {"P10/I12 Int", [](C9901PageModel& p) { p.m_pinMode[10] = 0; p.OnPinList(10); }, 1u << 12, 0, 0, 0},
        {"P10/I12 Out", [](C9901PageModel& p) { p.m_pinMode[10] = 2; p.OnPinList(10); }, 0, 1u << 12, 0, 1u << 10},
        {"P2 Out", [](C9901PageModel& p) { p.m_pinMode[2] = 1; p.OnPinList(2); }, 0, 0, 0, 1u << 2},
        {"I3 Int", [](C9901PageModel& p) { p.m_intMode[3] = 0; p.OnIntList(3); }, 1u << 3, 0, 0, 0},
    };
    for (const PinCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        C9901Card& chip = *rig.S().m_tms9901;
        // Bit 12 starts set so that "P10/I12 Out" has something to clear. The chip must be in this
        // state before the page is activated.
        chip.m_cruOut = 1u << 12;
        chip.m_cruIn = 0;
        chip.m_pinDirections = 0;
        C9901PageModel page(*rig.app);
        page.OnSetActive();
        c.act(page);
        EXPECT_EQ(chip.m_cruOut & c.outSet, c.outSet);
        EXPECT_EQ(chip.m_cruOut & c.outClear, 0u);
        EXPECT_EQ(chip.m_cruIn & c.inSet, c.inSet);
        EXPECT_EQ(chip.m_pinDirections, c.directions);
        // These actions change the chip directly: neither a recorded CRU write nor a frame to the
        // real console may appear.
        EXPECT_EQ(rig.Take(), Log{});
    }
}

TEST(Tms9901PageModel, TimerFieldsKeepFourteenBits) {
    PageRig rig;
    C9901Card& chip = *rig.S().m_tms9901;
    chip.m_decrementer = 0x0123;
    chip.m_readRegister = 0x0456;
    C9901PageModel page(*rig.app);
    page.OnSetActive();
    EXPECT_EQ(page.m_current, "0123");
    page.NoteShown(page.m_current);
    page.NoteShown(page.m_read);
    // >4000 has only bit 14 set, so cutting it to 14 bits leaves 0. The blank and the "G" are not
    // hexadecimal numbers, and their registers must keep the old values.
    page.m_loaded = "4000";
    page.m_current = "";
    page.m_read = "G";
    page.OnSetTimer();
    EXPECT_EQ(chip.m_clockRegister, 0);
    EXPECT_EQ(chip.m_decrementer, 0x0123);
    EXPECT_EQ(chip.m_readRegister, 0x0456);
    page.m_loaded = "7FFF";
    // Leaving the field cuts the text itself, 7FFF to 3FFF, so what is shown agrees with what
    // OnSetTimer will store.
    page.OnKillFocusTimer(page.m_loaded);
    EXPECT_EQ(page.m_loaded, "3FFF");
    page.OnSetTimer();
    EXPECT_EQ(chip.m_clockRegister, 0x3FFF);
    // IntReq* checked: the request is active.
    page.m_intReq = true;
    page.OnIntReq();
    EXPECT_EQ(chip.m_interrupt, 1u);
    page.m_timerInterrupt = true;
    page.OnTimerInterrupt();
    EXPECT_EQ(chip.m_timerExpiries, 1u);
}

TEST(Tms9901PageModel, TheRealConsoleAloneHidesTheLinesAndForcesThem) {
    PageRig rig;
    rig.Select(2);
    C9901PageModel page(*rig.app);
    // The replies must be queued before the activation, which reads the bits in this order.
    rig.link.Reply({0, 1});  // >0036 reads 0, then the first input bit
    page.OnSetActive();
    EXPECT_FALSE(page.Shown(C9901PageModel::kLineIds[1]));
    EXPECT_FALSE(page.Enabled(C9901PageModel::idSoftReset));
    EXPECT_FALSE(page.Enabled(C9901PageModel::PinBoxId(4)));
    EXPECT_TRUE(page.Shown(1875));
    EXPECT_FALSE(page.m_input);
    rig.Take();
    // Bit 22 lies at 2 * 22 = >2C.
    page.OnForce(22, 1);  // the pair in the place of "CS1 motor"
    EXPECT_EQ(WithoutTests(rig.Take()), Log{"remote S >002C"});
    // Input bits are never written there.
    page.m_inBit[3] = true;
    page.OnBaseBox(3, 0);
    EXPECT_EQ(WithoutTests(rig.Take()), Log{});
    // Going back to the simulation and activating again must undo the hiding and disabling, since
    // the same page object serves both systems.
    rig.Select(1);
    page.OnSetActive();
    EXPECT_TRUE(page.Shown(C9901PageModel::kLineIds[1]));
    EXPECT_TRUE(page.Enabled(C9901PageModel::idSoftReset));
}

}  // namespace
