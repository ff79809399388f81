// The VDP page: registers from fields, boxes and lists on each system, the presets, the
// address and the type.
#include "kelvo/devicepages/VdpPageModel.h"
#include "kelvo/devicepages/tests/LoopRig.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/VdpCard.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Log = std::vector<std::string>;

// One action on the page and the one register it should change; all rows start from the same
// register values.
struct VdpCase {
    const char* name;
    std::function<void(CVdpPageModel&)> act;
    int reg;         // register that changes (8: status)
    int value;       // its value afterwards
};

TEST(VdpPageModel, EachControlComposesItsRegisterOnTheSimulation) {
    // The list and colour rows replace their own bits and keep the rest: text colour A turns 0xF7
    // into 0xA7, screen colour 4 into 0xF4. Table addresses are divided by the register's step:
    // 0x300 / 0x80 = 6 for sprites, with the unused top bit of 0x86 kept, and 0x2000 / 0x40 = 0x80
    // for colours. The fifth sprite has five bits, so 25 becomes 0x25 & 0x1F = 0x05. A typed 1E2
    // keeps its low byte.
    const VdpCase cases[] = {
        {"VR1 field", [](CVdpPageModel& p) { p.m_regText[1] = "1E2"; p.WriteRegister(1); }, 1, 0xE2},
        {"VR1 'Text' box", [](CVdpPageModel& p) { p.OnVr1Box(3); }, 1, 0xE0 ^ 0x10},
        {"VR0 'Bit' box", [](CVdpPageModel& p) { p.OnVr0Box(0); }, 0, 0x02},
        {"screen image list", [](CVdpPageModel& p) { p.m_screenImage = 3; p.OnScreenImage(); }, 2, 0xF3},
        {"text colour", [](CVdpPageModel& p) { p.m_textColour = 0xA; p.OnTextColour(); }, 7, 0xA7},
        {"screen colour", [](CVdpPageModel& p) { p.m_screenColour = 4; p.OnScreenColour(); }, 7, 0xF4},
        {"sprite table", [](CVdpPageModel& p) { p.m_sprites = "0300"; p.OnSprites(); }, 5, 0x86},
        {"sprite patterns", [](CVdpPageModel& p) { p.m_spritePats = 2; p.OnSpritePats(); }, 6, 0xFA},
        {"char patterns", [](CVdpPageModel& p) { p.m_charPats = 5; p.OnCharPats(); }, 4, 0xFD},
        {"colour table", [](CVdpPageModel& p) { p.m_colorTable = "2000"; p.OnColorTable(); }, 3, 0x80},
        {"status box", [](CVdpPageModel& p) { p.OnStatusBox(1); }, 8, 0x40},
        {"fifth sprite", [](CVdpPageModel& p) { p.m_fifth = "25"; p.OnFifthSprite(); }, 8, 0x05},
        {"field without a number", [](CVdpPageModel& p) { p.m_regText[1] = "G"; p.WriteRegister(1); }, 1, 0xE0},
    };
    for (const VdpCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        CVdpCard& vdp = *rig.S().m_vdp;
        const std::uint8_t start[8] = {0x00, 0xE0, 0xF0, 0x0E, 0xF9, 0x86, 0xF8, 0xF7};
        for (int r = 0; r < 8; ++r) vdp.m_regs[static_cast<std::size_t>(r)] = start[r];
        vdp.m_status = 0;
        vdp.m_images[0].Bytes()[0x300] = 0xD0;  // no sprites: the renderer sets no status bits
        CVdpPageModel page(*rig.app);
        page.OnSetActive();
        for (const std::string& text : page.m_regText) page.NoteShown(text);
        c.act(page);
        const int now = c.reg == 8 ? vdp.m_status : vdp.m_regs[static_cast<std::size_t>(c.reg)];
        EXPECT_EQ(now, c.value);
        // The field must show the byte that was stored, also when the text was too long or no
        // number: 1E2 turns into E2, and G goes back to E0.
        EXPECT_EQ(page.m_regText[c.reg], Hex(static_cast<std::uint32_t>(c.value), 2));
        EXPECT_EQ(rig.Take(), Log{});  // nothing reached the real console
    }
}

TEST(VdpPageModel, BitmapModeOffersTwoPatternBasesAndShowsTheMasks) {
    PageRig rig;
    CVdpCard& vdp = *rig.S().m_vdp;
    // Bit >02 of register 0 selects bitmap mode, where registers 3 and 4 hold a base bit and a
    // mask. In 0xFF the top bit puts the colour table at >2000 and the other seven give 0x7F *
    // 0x40 + 0x3F = >1FFF. In 0x03 the two low bits give 3 * 0x800 + 0x7FF = >1FFF.
    vdp.m_regs = {0x02, 0xE0, 0x06, 0xFF, 0x03, 0x36, 0x07, 0x17};
    CVdpPageModel page(*rig.app);
    page.OnSetActive();
    EXPECT_TRUE(page.Shown(CVdpPageModel::idColorMask));
    EXPECT_EQ(page.m_colorTable, "2000");
    EXPECT_EQ(page.m_colorMask, "1FFF");
    EXPECT_EQ(page.m_patternMask, "1FFF");
    page.m_charPats = 7;
    page.OnCharPats();
    EXPECT_EQ(vdp.m_regs[4], 0x07);  // only bit >04 follows the list
    // Outside bitmap mode the same 0xFF is a plain table address, 0xFF * 0x40 = >3FC0, and there
    // is no mask to show.
    vdp.m_regs[0] = 0;
    page.OnSetActive();
    EXPECT_FALSE(page.Shown(CVdpPageModel::idColorMask));
    EXPECT_EQ(page.m_colorTable, "3FC0");
}

TEST(VdpPageModel, PresetsWriteEveryRegisterAndReturnToSelect) {
    PageRig rig;
    CVdpPageModel page(*rig.app);
    page.OnSetActive();
    page.m_preset = 2;  // "Basic"
    page.OnPreset();
    // The whole array is compared, so a register the preset forgot would show. Register 3 holds
    // 0x0C, which places the colour table at 0x0C * 0x40 = >0300.
    const std::array<std::uint8_t, 8> basic = {0x00, 0xE0, 0xF0, 0x0C, 0xF8, 0x86, 0xF8, 0xF7};
    EXPECT_EQ(rig.S().m_vdp->m_regs, basic);
    EXPECT_EQ(page.m_preset, 0);
}

TEST(VdpPageModel, TheRealConsoleGetsOneFramePerRegisterAndKeepsTheTypedCopy) {
    PageRig rig;
    rig.Select(2);
    CVdpPageModel page(*rig.app);
    page.OnSetActive();
    rig.Take();
    page.m_regText[7] = "F5";
    page.WriteRegister(7);
    // The chip takes the value first and then >80 plus the register number: F5, then 87.
    EXPECT_EQ(rig.Take(), Log{"remote port write >8C02 F5 87"});
    // A VDP register cannot be read back, so the typed text is the page's only record of it. The
    // simulation is not selected and must keep its own value.
    EXPECT_EQ(page.m_regText[7], "F5");
    EXPECT_NE(rig.S().m_vdp->m_regs[7], 0xF5);
    // The status is never written there; its boxes only refresh.
    page.OnStatusBox(0);
    page.m_regText[8] = "80";
    page.WriteRegister(8);
    EXPECT_EQ(rig.Take(), Log{});
    // 14 bits of address, low byte first.
    page.m_address = "4123";
    page.OnSetAddress();
    // 0x4123 & 0x3FFF is 0x0123; the field is corrected to the address that was sent.
    EXPECT_EQ(page.m_address, "0123");
    EXPECT_EQ(rig.Take(), Log{"remote port write >8C02 23 01"});
    // The type is the simulation's alone.
    page.m_type = 1;
    page.OnType();
    EXPECT_EQ(rig.S().m_vdp->m_frameRate, 50);
    EXPECT_EQ(rig.Take(), Log{});
    // Back on the simulation, the page reads the type again and finds the choice made while the
    // real console was selected.
    rig.Select(1);
    page.OnSetActive();
    EXPECT_TRUE(page.Enabled(CVdpPageModel::idType));
    EXPECT_EQ(page.m_type, 1);
}

TEST(VdpPageModel, RegistersLandOnceOnTheHookConsole) {
    LoopRig rig;
    rig.Start();
    CVdpPageModel page(*rig.app);
    page.OnSetActive();
    page.m_regText[7] = "F5";
    page.WriteRegister(7);
    page.m_regText[1] = "C2";
    page.WriteRegister(1);
    // Both registers are checked after both writes, so the second write must not have disturbed
    // the first.
    EXPECT_EQ(rig.Console().m_vdp->m_regs[7], 0xF5);
    EXPECT_EQ(rig.Console().m_vdp->m_regs[1], 0xC2);
    page.m_address = "1234";
    page.OnSetAddress();
    // The two address bytes, 34 and then 12, must arrive as a pair to give this value.
    EXPECT_EQ(rig.Console().m_vdp->m_address, 0x1234);
}

}  // namespace
