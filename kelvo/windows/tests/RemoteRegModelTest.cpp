// The Registers window's model on the remote console: what it shows comes from the
// console's answers at each refresh, and the Set commands reach it after the simulation.
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/tests/RecordingLink.h"
#include "kelvo/windows/registers/RegModel.h"
#include "kelvo/windows/tests/WindowTestApp.h"

#include <gtest/gtest.h>

namespace {

// A recording link that also notes the simulated PC when the first byte goes out, and
// counts every send it was asked for, refused ones included.
class CWatchingLink : public CRecordingLink {
public:
    explicit CWatchingLink(CSimulator& sim) : m_sim(sim) {}
    int SendByte(int data, int timeout) override {
        if (attempts++ == 0) simPcAtFirstSend = m_sim.m_pc;
        return CRecordingLink::SendByte(data, timeout);
    }
    int attempts = 0;
    int simPcAtFirstSend = -1;

private:
    CSimulator& m_sim;
};

// The hook's monitor state: card, relocation, workspace + 21, two words, WP, PC, ST.
void ReplyState(CRecordingLink& link, int wp, int pc, int st) {
    link.ReplyWords({0x1100, 0, 0xA000 + 21, 0, 0, wp, pc, st});
}

class RemoteRegModel : public ::testing::Test {
protected:
    void SetUp() override {
        remote.SetLink(&link);
        w.app->SetRemote(&remote);
        w.app->m_system = 2;
        m.Field(CRegModel::tWorkspace) = "= WS";
    }
    void TearDown() override { w.app->SetRemote(nullptr); }
    WindowTestApp w;
    CWatchingLink link{w.S()};
    CRemoteSystem remote;
    CRegModel m;
};

TEST_F(RemoteRegModel, RefreshShowsWhatTheConsoleAnswersNow) {
    ReplyState(link, 0xB100, 0xB004, 0x2000);
    link.ReplyWords({0x9804});  // the word at >83FA
    link.ReplyWords({0x6011});  // the GROM port tells the next address
    link.ReplyWords({0x1111, 0x2222, 0x3333});  // the register read stops after three words
    m.RefreshRemote(remote);
    EXPECT_EQ(m.Field(CRegModel::tWs), "B100");
    EXPECT_EQ(m.Field(CRegModel::tPc), "B004");
    EXPECT_EQ(m.m_bits[CRegModel::bE], 1);
    EXPECT_EQ(m.Field(CRegModel::tBase), "9804");
    EXPECT_EQ(m.Field(CRegModel::tGrom), "6010");
    EXPECT_EQ(m.Reg(0), "1111");
    EXPECT_EQ(m.Reg(2), "3333");
    EXPECT_EQ(m.Reg(3), "");
}

TEST_F(RemoteRegModel, ASilentConsoleLeavesTheFieldsEmpty) {
    // A refresh that the console answers, with every status bit set.
    ReplyState(link, 0xB100, 0xB004, 0xFE0F);
    m.RefreshRemote(remote);
    ASSERT_EQ(m.BitText(CRegModel::bL), "1");
    ASSERT_EQ(m.BitText(CRegModel::bIm), "15");

    // Then one it does not, as after a Step cut short.  Values of an earlier stop are not
    // the console's present state: the status bits are not known either.
    remote.m_wp = 0x8300;
    remote.m_pc = 0x1234;
    m.RefreshRemote(remote);
    for (CRegModel::Text t : {CRegModel::tWs, CRegModel::tPc, CRegModel::tSt, CRegModel::tBase, CRegModel::tGrom})
        EXPECT_EQ(m.Field(t), "") << t;
    EXPECT_EQ(m.Reg(0), "");
    for (int b = 0; b < CRegModel::bitCount; ++b) EXPECT_EQ(m.BitText(static_cast<CRegModel::Bit>(b)), "") << b;
    const std::string report = m.TextReport();
    EXPECT_EQ(report.substr(report.find("\r\n") + 2, 9), "       \r\n") << "no bits in the report";

    // A bit typed now starts the others from 0, not from the old stop.
    m.BitTyped(CRegModel::bC, 1);
    EXPECT_EQ(m.Field(CRegModel::tSt), "1000");
    EXPECT_EQ(m.BitText(CRegModel::bL), "0");
}

// Both systems selected: the window shows the console, and a "Set" of the PC alone
// leaves the simulation's WS and ST its own.
TEST_F(RemoteRegModel, SetOfOneFieldWritesOnlyThatFieldToEachSystem) {
    w.app->m_system = 3;
    w.S().m_wp = 0x83E0;
    w.S().m_pc = 0x0100;
    w.S().m_st = 0x0000;
    w.m.Put(0xB100, {0x0777});
    ReplyState(link, 0xB100, 0xB004, 0x2000);
    link.ReplyWords({0x9804});
    link.ReplyWords({0x6011});
    link.ReplyWords({0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888, 0x9999, 0xAAAA, 0xBBBB,
                     0xCCCC, 0xDDDD, 0xEEEE, 0xFFFF, 0x0000});
    m.RefreshRemote(remote);
    ASSERT_EQ(m.Field(CRegModel::tWs), "B100");
    ASSERT_EQ(m.Reg(15), "0000");

    m.Field(CRegModel::tPc) = "B010";
    ReplyState(link, 0xB100, 0xB004, 0x2000);
    m.SetStatus(*w.app, w.S());
    EXPECT_EQ(w.S().m_pc, 0xB010);
    EXPECT_EQ(w.S().m_wp, 0x83E0);
    EXPECT_EQ(w.S().m_st, 0x0000);
    EXPECT_EQ(w.S().ReadMemory(0x83FA, nullptr), 0u) << "Base was not edited";
    EXPECT_EQ(remote.m_pc, 0xB010);
    EXPECT_EQ(remote.m_wp, 0xB100);

    // R1 alone: one word to each system, R0 of the simulation untouched.
    link.sent.clear();
    m.Reg(1) = "ABCD";
    ASSERT_TRUE(m.SetWorkspace(*w.app, w.S()));
    EXPECT_EQ(w.S().ReadMemory(0xB102, nullptr), 0xABCDu);
    EXPECT_EQ(w.S().ReadMemory(0xB100, nullptr), 0x0777u);
    CRecordingLink one;
    CRemoteSystem probe;
    probe.SetLink(&one);
    probe.WriteWord(0xB102, 0xABCD, -1);
    EXPECT_EQ(link.sent, one.sent) << "one word write to the console, nothing else";
}

TEST_F(RemoteRegModel, SetWritesTheSimulationFirstThenTheConsole) {
    w.app->m_system = 3;
    w.S().m_pc = 0x0100;
    m.Field(CRegModel::tWs) = "8300";
    m.Field(CRegModel::tPc) = "0200";
    m.Field(CRegModel::tSt) = "0000";
    ReplyState(link, 0x8300, 0x0100, 0);
    m.SetStatus(*w.app, w.S());
    EXPECT_EQ(link.simPcAtFirstSend, 0x0200);
    EXPECT_EQ(w.S().m_pc, 0x0200);
    EXPECT_EQ(remote.m_pc, 0x0200);
}

TEST_F(RemoteRegModel, SetReachesTheConsoleOnlyWhenItAnswersTheStateRequest) {
    m.Field(CRegModel::tWs) = "8300";
    m.Field(CRegModel::tPc) = "0200";
    m.Field(CRegModel::tBase) = "9800";
    m.Field(CRegModel::tGrom) = "6000";
    m.SetStatus(*w.app, w.S());
    // Only the two bytes of the state request went out: no registers, base or GROM address.
    EXPECT_EQ(link.sent.size(), 2u);
    EXPECT_NE(remote.m_pc, 0x0200);
}

TEST_F(RemoteRegModel, RegisterWritesStopAtTheFirstThatFails) {
    m.Field(CRegModel::tWs) = "8300";
    for (int k = 0; k < 16; ++k) m.Reg(k) = "1234";
    link.failAt = 0;
    ASSERT_TRUE(m.SetWorkspace(*w.app, w.S()));
    EXPECT_EQ(link.attempts, 1);
}

}  // namespace
