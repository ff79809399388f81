// The GPL window's model on the remote console: a simulated console runs the hook in the
// internal contact mode; Read shows its scratch pad, Set writes it after the simulation,
// and a link that fails half-way ends the writes without a word.
#include "kelvo/engine/tests/HookConsole.h"
#include "kelvo/target/tests/RecordingLink.h"
#include "kelvo/windows/gpl/GplModel.h"
#include "kelvo/windows/tests/WindowTestApp.h"
#include "platform/UserPrompt.h"

namespace {

class RemoteGplModel : public ::testing::Test {
protected:
    void SetUp() override {
        console.AddRam();
        StartHookConsole(console, remote);
        ASSERT_EQ(remote.ReadMonitorState(1), 1);
        console.Put(0x8372, {0xA280});
        console.Put(0x837C, {0x4033});
        console.Put(0x837E, {0x0A0B});
        console.Put(0x83FA, {0x9800});
        for (int i = 0; i < 16; ++i) console.Put(0x8380 + 2 * i, {static_cast<std::uint16_t>(0x3000 + i)});
        // The simulation's scratch pad differs, so the fields show which system answered.
        local.m.Put(0x8372, {0x0000});
        local.m.Put(0x837C, {0x8000});
        local.app->SetRemote(&remote);
        local.app->m_system = 2;
    }
    void TearDown() override { local.app->SetRemote(nullptr); }
    TestMachine console;
    CRemoteSystem remote;
    WindowTestApp local;
    CGplModel model{*local.app};
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
};

TEST_F(RemoteGplModel, ReadShowsTheConsolesScratchPad) {
    model.Read();
    EXPECT_EQ(model.m_texts[CGplModel::tSt], "40");
    EXPECT_EQ(model.m_bits[CGplModel::bA], 1);
    EXPECT_EQ(model.m_texts[CGplModel::tSub], "8380");
    EXPECT_EQ(model.m_texts[CGplModel::tData], "83A2");
    EXPECT_EQ(model.m_texts[CGplModel::tRow], "0A");
    EXPECT_EQ(model.m_texts[CGplModel::tCol], "0B");
    EXPECT_EQ(model.m_texts[CGplModel::tBase], "9800");
    EXPECT_FALSE(model.m_texts[CGplModel::tGpl].empty());
    ASSERT_EQ(model.m_stacks[CGplModel::sSub].rows.size(), 16u);
    EXPECT_EQ(model.m_stacks[CGplModel::sSub].rows[0].text, "300F");
    EXPECT_TRUE(model.m_stacks[CGplModel::sSub].rows[15].mark);
    // The hook console's PC is in its own routine, not the interpreter's fetch loop.
    EXPECT_FALSE(model.m_fmtEnabled);
}

TEST_F(RemoteGplModel, SetWritesTheSimulationFirstThenTheConsole) {
    local.app->m_system = 3;
    model.Read();
    model.m_texts[CGplModel::tSt] = "C0";
    model.m_texts[CGplModel::tRow] = "11";
    model.RowEdited(CGplModel::sSub, 15, "BEEF");
    model.Set();
    EXPECT_EQ(console.S().ReadMemory(0x837C, nullptr), 0xC033u);  // the low byte kept
    EXPECT_EQ(console.S().ReadMemory(0x837E, nullptr), 0x110Bu);
    EXPECT_EQ(console.S().ReadMemory(0x8380, nullptr), 0xBEEFu);
    EXPECT_EQ(console.S().ReadMemory(0x8382, nullptr), 0x3001u);
    // The simulation got the fields the user changed, and none of the console's others.
    EXPECT_EQ(local.S().ReadMemory(0x837C, nullptr), 0xC000u);
    EXPECT_EQ(local.S().ReadMemory(0x837E, nullptr), 0x1100u);
    EXPECT_EQ(local.S().ReadMemory(0x8380, nullptr), 0xBEEFu);
    EXPECT_EQ(local.S().ReadMemory(0x8382, nullptr), 0u);
    EXPECT_EQ(local.S().ReadMemory(0x8372, nullptr), 0u);
    EXPECT_EQ(local.S().ReadMemory(0x83FA, nullptr), 0u);
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(RemoteGplModel, ALinkFailingHalfWayEndsTheWritesSilently) {
    CRecordingLink link;
    remote.SetLink(&link);
    // How many bytes the status alone takes: its read and its write.
    model.m_texts[CGplModel::tSt] = "80";
    link.ReplyWords({0x0012});
    model.Set();
    const std::size_t statusBytes = link.sent.size();
    ASSERT_GT(statusBytes, 0u);

    // Then everything, with the link failing inside the write of the base.
    link.sent.clear();
    link.ReplyWords({0x0012});
    link.failAt = static_cast<int>(statusBytes) + 3;
    model.m_texts[CGplModel::tBase] = "9800";
    model.m_texts[CGplModel::tSub] = "8380";
    model.m_texts[CGplModel::tData] = "83A0";
    model.m_texts[CGplModel::tRow] = "01";
    model.m_texts[CGplModel::tCol] = "02";
    model.m_stacks[CGplModel::sSub].rows.assign(16, CGplModel::Row{"1234", 0x1234, false});
    model.Set();
    EXPECT_EQ(link.sent.size(), statusBytes + 3);  // nothing tried after the failure
    EXPECT_TRUE(prompt.asked.empty());

    // A read that fails after the pointers leaves the later fields empty.
    link.failAt = -1;
    link.sent.clear();
    link.replies.clear();
    link.ReplyWords({0xA280});
    model.Read();
    EXPECT_EQ(model.m_texts[CGplModel::tSub], "8380");
    EXPECT_TRUE(model.m_stacks[CGplModel::sSub].rows.empty());
    EXPECT_EQ(model.m_texts[CGplModel::tSt], "");
    EXPECT_EQ(model.m_texts[CGplModel::tBase], "");
    EXPECT_TRUE(prompt.asked.empty());
    remote.SetLink(nullptr);
}

}  // namespace
