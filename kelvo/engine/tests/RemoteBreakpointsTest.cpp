// The remote breakpoints at shutdown, against a console that runs the hook.
#include "kelvo/engine/RemoteBreakpoints.h"

#include "kelvo/engine/tests/HookConsole.h"
#include "kelvo/target/Bp.h"

namespace {

class RemoteBreakpointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        console.AddRam();
        StartHookConsole(console, remote);
        ASSERT_EQ(remote.ReadMonitorState(1), 1);
        console.Put(0xB000, {0x0201, 0x1234, 0x0202, 0x5678, 0x0203, 0x9ABC});
    }
    // A breakpoint as the Breakpoints window places one: the XOP goes in, the word is kept.
    CBp* Placed(int address) {
        auto* bp = new CBp;
        bp->m_type = CBp::tRemotePc;
        bp->m_key = static_cast<std::uint32_t>(address);
        const int old = remote.SetBreakWord(address);
        EXPECT_GE(old, 0);
        bp->m_savedWord = static_cast<std::uint16_t>(old);
        bp->m_wordKnown = 1;
        remote.m_breakpoints[bp->m_key] = bp;
        return bp;
    }
    TestMachine console;
    CRemoteSystem remote;
};

TEST_F(RemoteBreakpointsTest, PlacedWordsGoBackAndEveryBreakpointGoesOnce) {
    Placed(0xB000);
    CBp* range = Placed(0xB004);
    remote.m_breakpoints[0xB006] = range;  // a second key of the same object
    // Read from a list and never placed: its word is unknown and the console keeps its own.
    auto* unplaced = new CBp;
    unplaced->m_type = CBp::tRemotePc;
    unplaced->m_key = 0xB008;
    remote.m_breakpoints[0xB008] = unplaced;
    // The same, where the console already holds the XOP: it is not the breakpoint's to undo.
    console.Put(0xB00A, {static_cast<std::uint16_t>(remote.BreakWord())});
    auto* overXop = new CBp;
    overXop->m_type = CBp::tRemotePc;
    overXop->m_key = 0xB00A;
    remote.m_breakpoints[0xB00A] = overXop;
    ASSERT_EQ(console.Word(0xB000), remote.BreakWord());

    EXPECT_EQ(ReleaseRemoteBreakpoints(remote), 2);
    EXPECT_TRUE(remote.m_breakpoints.empty());
    EXPECT_EQ(console.Word(0xB000), 0x0201);
    EXPECT_EQ(console.Word(0xB004), 0x0202);
    EXPECT_EQ(console.Word(0xB006), 0x5678);
    EXPECT_EQ(console.Word(0xB008), 0x0203);
    EXPECT_EQ(console.Word(0xB00A), remote.BreakWord());
}

TEST_F(RemoteBreakpointsTest, AConsoleThatIsGoneStillLetsGoAndTheTimeoutComesBack) {
    Placed(0xB000);
    remote.m_link.SetSimulator(nullptr);
    remote.m_link.m_timeout = 0;
    EXPECT_EQ(ReleaseRemoteBreakpoints(remote), 0);
    EXPECT_TRUE(remote.m_breakpoints.empty());
    EXPECT_EQ(remote.m_link.m_timeout, 0);
}

}  // namespace
