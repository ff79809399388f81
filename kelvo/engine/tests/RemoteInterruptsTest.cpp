// Execute > Interrupt on the remote console: the vectors it takes and the line marks it
// shows, against a console that runs the hook.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/tests/HookConsole.h"
#include "kelvo/target/VdpCard.h"
#include "platform/UserPrompt.h"

namespace {

// Two machines take part: m is the simulation the app drives directly, and c plays the console,
// which the app reaches through remote.
class RemoteInterruptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (TestMachine* t : {&m, &c}) t->AddRam();
        StartHookConsole(c, remote);
        ASSERT_EQ(remote.ReadMonitorState(1), 1);
        // These registers differ from the simulation's below, so a mix-up of the two systems
        // shows.
        ASSERT_EQ(remote.SetRegisters(0xB100, 0xB000, 0x0003), 1);
        app.InitInstance(m.folder.Path());
        app.SetRemote(&remote);
        // With 3 the interrupt commands act on the simulation and the console together.
        app.m_system = 3;
        m.Start(0x0300, 0x8300, 0x000F);
    }
    // Asks the hook again, so that the registers in remote are those the console holds. A failed
    // ASSERT here leaves only this helper; the calling test goes on.
    void Reread() { ASSERT_EQ(remote.ReadMonitorState(1), 1); }
    // The order of these members matters: app is initialised from m.sim, and guard must go before
    // the prompt it refers to.
    TestMachine m, c;
    CRemoteSystem remote;
    CDebuggerApp app{*m.sim};
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
};

TEST_F(RemoteInterruptsTest, CallIsrAndNmiTakeTheirVectorOnBothSystems) {
    struct Case {
        int command, vector;
    } const cases[] = {{cmd::CallIsr, 0x0004}, {cmd::TriggerNmi, 0xFFFC}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        // A vector is two words, the new WP and then the new PC.
        for (TestMachine* t : {&m, &c}) t->Put(k.vector, {0xB200, 0xB240});
        // The previous case left both systems at B200 and B240. Without this reset the second
        // command would pass even if it did nothing.
        ASSERT_EQ(remote.SetRegisters(0xB100, 0xB000, 0x0003), 1);
        m.Start(0x0300, 0x8300, 0x000F);
        app.OnCommand(k.command);
        EXPECT_EQ(m.sim->m_wp, 0xB200);
        EXPECT_EQ(m.sim->m_pc, 0xB240);
        Reread();
        EXPECT_EQ(remote.m_wp, 0xB200);
        EXPECT_EQ(remote.m_pc, 0xB240);
        EXPECT_EQ(remote.m_st, 0x0003) << "the console keeps its status";
    }
}

TEST_F(RemoteInterruptsTest, ExitIsrReturnsThroughTheInterruptWorkspaceOnBoth) {
    // R13 to R15 of the workspace at 83C0, since 1A is 26, or 2 * 13. They hold WP, PC and ST, and
    // are used although neither system's current workspace is 83C0.
    for (TestMachine* t : {&m, &c}) t->Put(0x83C0 + 0x1A, {0xB300, 0xB340, 0x1234});
    app.OnCommand(cmd::ExitIsr);
    EXPECT_EQ(m.sim->m_wp, 0xB300);
    EXPECT_EQ(m.sim->m_pc, 0xB340);
    Reread();
    EXPECT_EQ(remote.m_wp, 0xB300);
    EXPECT_EQ(remote.m_pc, 0xB340);
    EXPECT_EQ(remote.m_st, 0x1234);
}

TEST_F(RemoteInterruptsTest, LineSwitchesActOnTheSimulationOnly) {
    ASSERT_NE(m.sim->m_vdp, nullptr);
    // Cleared first, so that the 1 below can only come from the command.
    m.sim->m_vdp->m_interruptPending = 0;
    app.OnCommand(cmd::VdpInterrupt);
    EXPECT_EQ(m.sim->m_vdp->m_interruptPending, 1);
    Reread();
    EXPECT_EQ(remote.m_pc, 0xB000);
}

TEST_F(RemoteInterruptsTest, MarksShowTheConsolesInputLevelsWhenItIsSelected) {
    struct Case {
        int command, cru;
    } const cases[] = {{cmd::VdpInterrupt, 0x0004}, {cmd::PeBoxInterrupt, 0x0002}, {cmd::TimerInterrupt, 0x0006}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        kelvo::CCmdUI ui;
        ASSERT_TRUE(app.OnUpdateCommand(k.command, ui));
        // The expected mark is read straight from the console's CRU bit, whatever its level
        // happens to be.
        EXPECT_EQ(ui.checked, (c.sim->ReadCru(k.cru, 1, 0) & 1) != 0);
    }
    // The simulation's flag does not count while the console is selected.
    m.sim->m_vdp->m_interruptPending = m.sim->m_vdp->m_interruptPending ? 0 : 1;
    kelvo::CCmdUI ui;
    app.OnUpdateCommand(cmd::VdpInterrupt, ui);
    EXPECT_EQ(ui.checked, (c.sim->ReadCru(0x0004, 1, 0) & 1) != 0);

    // A console that does not answer shows every mark.
    remote.m_link.SetSimulator(nullptr);
    for (const Case& k : cases) {
        kelvo::CCmdUI deaf;
        app.OnUpdateCommand(k.command, deaf);
        EXPECT_TRUE(deaf.checked);
    }
}

}  // namespace
