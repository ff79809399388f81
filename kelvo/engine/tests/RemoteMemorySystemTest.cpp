// The memory-file commands and "Branch..." on the remote console: a second simulated
// console runs the hook routine in its 32K memory and answers over the internal contact
// mode, so every access goes through real frames.
#include "kelvo/engine/RemoteMemorySystem.h"

#include "kelvo/engine/Branch.h"
#include "kelvo/engine/DumpMemory.h"
#include "kelvo/engine/LoadMemory.h"
#include "kelvo/engine/tests/HookConsole.h"
#include "kelvo/engine/tests/MemFileFixture.h"
#include "kelvo/target/RemoteSystem.h"

namespace {

class RemoteConsoleTest : public MemFileTest {
protected:
    void SetUp() override {
        MemFileTest::SetUp();
        StartHookConsole(r, sys);
        ASSERT_EQ(sys.ReadMonitorState(1), 1);
        ASSERT_EQ(sys.m_hookWorkspace, kHookWorkspace);
        // The program the hook stopped: its workspace in scratch-pad RAM.
        ASSERT_EQ(sys.SetRegisters(0x83C0, 0x0400, 0x2000), 1);
        m.Start(0x0300, 0x83E0, 0x8000);
    }
    // Asks the hook again, so that what it reports is what the console holds.
    void Reread() { ASSERT_EQ(sys.ReadMonitorState(1), 1); }

    CRemoteSystem sys;
    CRemoteMemorySystem console{sys};
};

TEST_F(RemoteConsoleTest, Ea5ChainLoadsTheSameMemoryIntoBothConsoles) {
    // >B000 is larger than one frame of the hook's buffer; >6000 is the cartridge RAM.
    struct File {
        int address, size, flag;
    } const files[] = {{0xB000, 0x0600, 0xFFFF}, {0x2000, 0x0100, 0xFFFF}, {0x6000, 0x0020, 0x0000}};
    for (int i = 0; i < 3; ++i) {
        ByteString f = Header(files[i].flag, files[i].size, files[i].address);
        const ByteString data = Pattern(files[i].size, 0x11 * (i + 1));
        f.insert(f.end(), data.begin(), data.end());
        WriteFile("PROG" + std::to_string(i + 1) + ".EA5", f);
    }
    CLoadMemory(app, &console).Run([&](CLoadDlgModel& d) {
        d.Browse(PathOf("PROG1.EA5"), 0, app.m_workingFolder);
        d.m_system = 2;
        d.m_nextFile = 0;
        return true;
    });
    EXPECT_TRUE(Told().empty());
    for (int i = 0; i < 3; ++i) {
        const ByteString want = Pattern(files[i].size, 0x11 * (i + 1));
        EXPECT_EQ(Memory(m, 0, files[i].address, files[i].size), want) << "simulation, file " << i + 1;
        EXPECT_EQ(Memory(r, 0, files[i].address, files[i].size), want) << "console, file " << i + 1;
    }
    // The first file's address is the entry on both; the console keeps WP and ST.
    EXPECT_EQ(m.sim->m_pc, 0xB000);
    Reread();
    EXPECT_EQ(sys.m_pc, 0xB000);
    EXPECT_EQ(sys.m_wp, 0x83C0);
    EXPECT_EQ(sys.m_st, 0x2000);
}

TEST_F(RemoteConsoleTest, DumpOfTheConsoleMatchesTheDumpOfTheSameSimulatedMemory) {
    const ByteString image = Pattern(0x0900, 5);
    m.sim->WriteDeviceMemory(image, spaceCpu, 0x2000, 0x0900, 0, -1);
    r.sim->WriteDeviceMemory(image, spaceCpu, 0x2000, 0x0900, 0, -1);
    for (int source : {0, 1}) {
        CDumpDlgModel d;
        d.m_sim = m.sim.get();
        d.m_path = PathOf(source ? "CONS1.EA5" : "SIMU1.EA5");
        d.SetFormat(fmtEa5);
        d.SetMemory(0);
        d.m_system = source;
        d.m_addressText = "2000";
        d.m_sizeText = "0900";
        d.m_splitText = "0800";
        CDumpMemory(app, &console).Dump(d);
    }
    EXPECT_TRUE(Told().empty());
    ASSERT_EQ(FileBytes("SIMU1.EA5").size(), 6u + 0x800);
    EXPECT_EQ(FileBytes("CONS1.EA5"), FileBytes("SIMU1.EA5"));
    EXPECT_EQ(FileBytes("CONS2.EA5"), FileBytes("SIMU2.EA5"));
}

TEST_F(RemoteConsoleTest, BranchBlwpThroughAVectorOnBothSystems) {
    app.m_system = 3;
    for (TestMachine* t : {&m, &r}) t->Put(0xB000, {0xB100, 0xB020});
    CBranchDlgModel d;
    d.m_kind = bkBlwp;
    d.m_addressText = "B000";
    CBranch(app, &console, console.CruTable()).Branch(d);

    EXPECT_EQ(m.sim->m_wp, 0xB100);
    EXPECT_EQ(m.sim->m_pc, 0xB020);
    EXPECT_EQ(m.Word(0xB11A), 0x83E0);
    EXPECT_EQ(m.Word(0xB11C), 0x0300);
    EXPECT_EQ(m.Word(0xB11E), 0x8000);

    Reread();
    EXPECT_EQ(sys.m_wp, 0xB100);
    EXPECT_EQ(sys.m_pc, 0xB020);
    EXPECT_EQ(sys.m_st, 0x2000);
    EXPECT_EQ(r.Word(0xB11A), 0x83C0);
    EXPECT_EQ(r.Word(0xB11C), 0x0400);
    EXPECT_EQ(r.Word(0xB11E), 0x2000);
}

TEST_F(RemoteConsoleTest, BranchBlSetsR11OnBothBeforeEitherJumps) {
    app.m_system = 3;
    CBranchDlgModel d;
    d.m_kind = bkBl;
    d.m_addressText = "B040";
    CBranch(app, &console, console.CruTable()).Branch(d);
    EXPECT_EQ(m.R(11), 0x0300);
    EXPECT_EQ(m.sim->m_pc, 0xB040);
    EXPECT_EQ(r.Word(0x83C0 + 22), 0x0400);
    Reread();
    EXPECT_EQ(sys.m_pc, 0xB040);
    EXPECT_EQ(sys.m_wp, 0x83C0);

    // A console that does not answer: the simulation's R11 is written, nobody jumps.
    CRemoteSystem deaf;
    deaf.m_link.m_contact = CPioLink::contactInternal;
    deaf.m_link.SetSimulator(nullptr);
    CRemoteMemorySystem silent{deaf};
    d.m_addressText = "B080";
    CBranch(app, &silent, silent.CruTable()).Branch(d);
    EXPECT_EQ(m.R(11), 0xB040);
    EXPECT_EQ(m.sim->m_pc, 0xB040);
}

TEST_F(RemoteConsoleTest, AccessesReportAConsoleThatDoesNotAnswer) {
    CRemoteSystem deaf;
    deaf.m_link.m_contact = CPioLink::contactInternal;
    deaf.m_link.SetSimulator(nullptr);
    CRemoteMemorySystem silent{deaf};
    ByteString out;
    EXPECT_EQ(silent.ReadBlock(out, spaceCpu, 0x2000, 16, 0, -1), -1);
    EXPECT_EQ(silent.WriteBlock(Pattern(16, 1), spaceCpu, 0x2000, 16, 0, -1), -1);
    EXPECT_EQ(silent.ReadWord(0x2000), -1);
    EXPECT_EQ(silent.WriteWord(0x2000, 1), 0);
    EXPECT_EQ(silent.SetRegisters(0x8300, -1, -1), 0);

    // The same accesses to the console that answers.
    EXPECT_EQ(console.WriteWord(0x2001, 0xBEEF), 1);
    EXPECT_EQ(r.Word(0x2000), 0xBEEF);
    EXPECT_EQ(console.ReadWord(0x2000), 0xBEEF);
    EXPECT_EQ(console.CruBase(5), 0x1300);
    EXPECT_EQ(console.CruBase(16), -1);
}

}  // namespace
