// Memory copy and find on the remote console: a simulated console runs the hook in the
// internal contact mode; a copy from the simulation lands in its memory, a find walks its
// memory, and a link that fails half-way ends the command without a message.
#include "kelvo/engine/tests/HookConsole.h"
#include "kelvo/target/tests/RecordingLink.h"
#include "kelvo/windows/memory/CopyFindModel.h"
#include "kelvo/windows/tests/WindowTestApp.h"
#include "platform/UserPrompt.h"

namespace {

class RemoteCopyFind : public ::testing::Test {
protected:
    void SetUp() override {
        console.AddRam();
        StartHookConsole(console, remote);
        ASSERT_EQ(remote.ReadMonitorState(1), 1);
        local.m.AddRam();
        local.app->SetRemote(&remote);
        local.app->m_system = 3;
        model.m_show = [this](int target, int, int address, int, int) { shown.emplace_back(target, address); };
    }
    void TearDown() override {
        remote.SetLink(nullptr);
        local.app->SetRemote(nullptr);
    }
    CCopyFindModel::Choices Make(int mode, int srcTarget, int dstTarget, const char* from, const char* to,
                                 const char* dst) {
        CCopyFindModel::Choices c;
        c.mode = mode;
        c.src.target = srcTarget;
        c.dst.target = dstTarget;
        c.src.space = c.dst.space = spaceCpu;
        model.FillSource(c);
        model.FillDestination(c);
        c.from = from;
        c.to = to;
        c.dstAddress = dst;
        return c;
    }
    TestMachine console;
    CRemoteSystem remote;
    WindowTestApp local;
    CCopyFindModel model{*local.app};
    std::vector<std::pair<int, int>> shown;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
};

TEST_F(RemoteCopyFind, ACopyFromTheSimulationLandsInTheConsole) {
    local.S().WriteDeviceMemory({1, 2, 3, 4, 5, 6}, spaceCpu, 0xA000, 6, 0, -1);
    ASSERT_TRUE(model.Accept(Make(CCopyFindModel::mCopy, 0, 1, "A000", "A006", "B100")));
    model.Copy();
    ByteString got;
    console.S().ReadDeviceMemory(got, spaceCpu, 0xB100, 6, 0, -1);
    EXPECT_EQ(got, (ByteString{1, 2, 3, 4, 5, 6}));
    EXPECT_NE(local.PatchLog().find("Edit TI99/4a"), std::string::npos);
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(RemoteCopyFind, FindWalksTheConsolesMemoryAndReplaceWritesIt) {
    console.S().WriteDeviceMemory(ByteString(0x40, 0), spaceCpu, 0xB000, 0x40, 0, -1);
    console.S().WriteDeviceMemory({0xAB, 0xCD}, spaceCpu, 0xB020, 2, 0, -1);
    CCopyFindModel::Choices c = Make(CCopyFindModel::mFind, 1, 1, "B000", "B040", "");
    c.findText = "abcd";
    c.substText = "1234";
    ASSERT_TRUE(model.Accept(c));
    model.Find();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(1, 0xB020));
    model.Replace();
    ByteString got;
    console.S().ReadDeviceMemory(got, spaceCpu, 0xB020, 2, 0, -1);
    EXPECT_EQ(got, (ByteString{0x12, 0x34}));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Not found");
}

TEST_F(RemoteCopyFind, ALinkFailingHalfWayStopsWithoutAMessage) {
    console.S().WriteDeviceMemory({0xAB, 0xCD, 0xAB, 0xCD}, spaceCpu, 0xB000, 4, 0, -1);
    CCopyFindModel::Choices c = Make(CCopyFindModel::mFind, 1, 1, "B000", "B010", "");
    c.findText = "abcd";
    c.substText = "00";
    ASSERT_TRUE(model.Accept(c));
    model.Find();
    ASSERT_EQ(model.m_findState, CCopyFindModel::fsShown);

    // The link goes silent: "Replace all" writes nothing more and ends its mode.
    CRecordingLink dead;
    dead.failAt = 0;
    remote.SetLink(&dead);
    model.ReplaceAll();
    EXPECT_EQ(model.m_findState, CCopyFindModel::fsShown);
    model.Find();  // a read that fails: nothing shown, nothing said
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_TRUE(model.Accept(Make(CCopyFindModel::mCompare, 1, 0, "B000", "B010", "B000")));
    model.Compare();
    ASSERT_TRUE(model.Accept(Make(CCopyFindModel::mCopy, 1, 0, "B000", "B010", "B000")));
    model.Copy();
    EXPECT_TRUE(prompt.asked.empty());
    ByteString still;
    console.S().ReadDeviceMemory(still, spaceCpu, 0xB000, 2, 0, -1);
    EXPECT_EQ(still, (ByteString{0xAB, 0xCD}));
}

// "Current" as the console's place is its PC once read from it: a console whose state was
// never read and that does not answer gives none, and nothing is copied into it (not to
// >0000 either); from the console, no range starts there.
TEST_F(RemoteCopyFind, CurrentOnAConsoleNeverReadThatDoesNotAnswerCopiesNothing) {
    CRecordingLink silent;
    remote.SetLink(&silent);
    remote.ForgetState();
    local.S().WriteDeviceMemory({1, 2, 3, 4}, spaceCpu, 0xA000, 4, 0, -1);
    if (model.Accept(Make(CCopyFindModel::mCopy, 0, 1, "A000", "A004", "Current"))) model.Copy();
    EXPECT_TRUE(silent.sent.empty() || silent.sent[1] != 0x0A) << "a write frame went to the console";
    silent.sent.clear();
    EXPECT_FALSE(model.Accept(Make(CCopyFindModel::mCopy, 1, 0, "Current", "B010", "B000")));
}

}  // namespace
