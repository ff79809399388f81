/*
 * Exercises the debugger's branch command (B, BL and BLWP) on two simulated machines, m as the
 * simulation and r standing in for the remote console. The fixture gives both distinct registers,
 * and its helper fills a dialog model and runs the command through a recording link built on r's
 * simulator. Tests set app.m_system to choose the targets, 3 being both and 2 the remote alone,
 * and then read registers, recorded CRU writes or messages. The link can be silenced to see how
 * far a branch gets when the remote stops answering.
 */
#include "kelvo/engine/Branch.h"

#include "kelvo/engine/tests/MemFileFixture.h"

#include <array>

namespace {

// Records the CRU bits written, and can stop answering after a number of word writes.
class RecordingSystem : public CSimMemorySystem {
public:
    using CSimMemorySystem::CSimMemorySystem;
    int CruWrite(int cruAddress, int value) override {
        // Recorded before being passed on, in call order, so a test can check the sequence as well
        // as the values.
        cru.push_back({cruAddress, value});
        return CSimMemorySystem::CruWrite(cruAddress, value);
    }
    int WriteWord(int address, std::uint16_t value) override {
        if (silent) return 0;
        return CSimMemorySystem::WriteWord(address, value);
    }
    int ReadWord(int address) override { return silent ? -1 : CSimMemorySystem::ReadWord(address); }
    int SetRegisters(int wp, int pc, int st) override {
        return silent ? 0 : CSimMemorySystem::SetRegisters(wp, pc, st);
    }
    std::vector<std::pair<int, int>> cru;
    // While set, word reads give -1 and word writes and register loads give 0, without reaching
    // the simulator. CRU writes still go through.
    bool silent = false;
};

class BranchTest : public MemFileTest {
protected:
    void SetUp() override {
        MemFileTest::SetUp();
        // Start takes PC, WP, ST, whereas SetRegisters takes WP first. The two machines differ in
        // all three values, so a mix-up between them shows.
        m.Start(0x0300, 0x83E0, 0x8000);
        r.Start(0x0400, 0x83C0, 0x2000);
        table.fill(0x2000);
        // Only entry 5 holds a base among >1000 to >1F00; the BL test picks it by passing device
        // 5.
        table[5] = 0x1300;
        console.silent = false;
    }
    void Branch(int kind, const std::string& address, int device = 0, const std::string& page = "Curr") {
        CBranchDlgModel d;
        d.m_kind = kind;
        d.m_addressText = address;
        d.m_device = device;
        d.m_pageText = page;
        CBranch(app, &console, table.data()).Branch(d);
    }
    // Works on r's simulator, so what the command sends over the link is read back through r.
    RecordingSystem console{*r.sim};
    std::array<int, 16> table{};
};

TEST_F(BranchTest, BChangesOnlyThePc) {
    m.SetR(12, 0x1111);
    Branch(bkB, "6000");
    EXPECT_EQ(m.sim->m_pc, 0x6000);
    EXPECT_EQ(m.sim->m_wp, 0x83E0);
    EXPECT_EQ(m.R(12), 0x1111);
    EXPECT_EQ(r.sim->m_pc, 0x0400) << "the remote console is not selected";
}

TEST_F(BranchTest, BlWithACardSwitchesTheCruAndSetsR11AndR12OnBoth) {
    app.m_system = 3;
    Branch(bkBl, "4000", 5);
    ASSERT_EQ(console.cru.size(), 17u);
    // All sixteen bases are switched off before the chosen one goes on, so no two cards answer in
    // the same address space. Base >1300 is thus written twice, first 0 and then 1.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(console.cru[i], (std::pair<int, int>{0x1000 + 0x100 * i, 0}));
    EXPECT_EQ(console.cru[16], (std::pair<int, int>{0x1300, 1}));
    EXPECT_EQ(m.sim->m_pc, 0x4000);
    EXPECT_EQ(m.R(11), 0x0300);
    EXPECT_EQ(r.sim->m_pc, 0x4000);
    EXPECT_EQ(r.R(11), 0x0400);
    // With the remote console selected the remote table's base goes into R12.
    EXPECT_EQ(m.R(12), 0x1300);
    EXPECT_EQ(r.R(12), 0x1300);
}

TEST_F(BranchTest, BlWithTheRemoteSilentJumpsNowhere) {
    app.m_system = 3;
    console.silent = true;
    Branch(bkBl, "4000");
    // The simulation's R11 is written before the remote fails, but neither PC moves: the jump
    // waits for both return addresses.
    EXPECT_EQ(m.R(11), 0x0300);
    EXPECT_EQ(m.sim->m_pc, 0x0300);
    EXPECT_EQ(r.sim->m_pc, 0x0400);
}

TEST_F(BranchTest, BlwpThroughAVectorOnBothSystems) {
    app.m_system = 3;
    // A vector is the new WP followed by the new PC. The old WP, PC and ST must then turn up in
    // R13 to R15 of the new workspace.
    for (TestMachine* t : {&m, &r}) t->Put(0xA000, {0x8300, 0x6020});
    Branch(bkBlwp, "A000");
    for (TestMachine* t : {&m, &r}) {
        EXPECT_EQ(t->sim->m_wp, 0x8300);
        EXPECT_EQ(t->sim->m_pc, 0x6020);
    }
    EXPECT_EQ(m.R(13), 0x83E0);
    EXPECT_EQ(m.R(14), 0x0300);
    EXPECT_EQ(m.R(15), 0x8000);
    EXPECT_EQ(r.R(13), 0x83C0);
    EXPECT_EQ(r.R(14), 0x0400);
    EXPECT_EQ(r.R(15), 0x2000);
    EXPECT_EQ(r.sim->m_st, 0x2000);
}

// Unlike BL, the simulation's switch is complete even though the remote does not follow.
TEST_F(BranchTest, BlwpWithTheRemoteSilentSwitchesTheSimulationOnly) {
    app.m_system = 3;
    console.silent = true;
    m.Put(0xA000, {0x8300, 0x6020});
    Branch(bkBlwp, "A000");
    EXPECT_EQ(m.sim->m_wp, 0x8300);
    EXPECT_EQ(r.sim->m_wp, 0x83C0);
    EXPECT_EQ(r.sim->m_pc, 0x0400);
}

TEST_F(BranchTest, AddressTexts) {
    Branch(bkB, "-2");
    EXPECT_EQ(m.sim->m_pc, 0xFFFE);
    Branch(bkB, "zz");
    EXPECT_EQ(m.sim->m_pc, 0xFFFE);
    EXPECT_EQ(Told(), std::vector<std::string>{"Invalid address"});

    CBranchDlgModel d;
    d.m_addressText = ">a0";
    d.AddressFieldLeft();
    EXPECT_EQ(d.m_addressText, "00A0");
}

TEST_F(BranchTest, RemoteSelectedWithoutALinkIsRefused) {
    app.m_system = 2;
    CBranchDlgModel d;
    d.m_addressText = "6000";
    // With no link and no table the command must stop before using either, and it must not fall
    // back to the simulation.
    CBranch(app, nullptr, nullptr).Branch(d);
    EXPECT_EQ(Told(), std::vector<std::string>{"The TI-99/4A cannot be reached"});
    EXPECT_EQ(m.sim->m_pc, 0x0300);
}

}  // namespace
