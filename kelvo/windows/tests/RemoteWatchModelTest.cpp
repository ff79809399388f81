// The Watch window's expressions on the remote console: a simulated console runs the
// hook in the internal contact mode, and the rows read and write it through frames.
#include "kelvo/engine/tests/HookConsole.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/windows/tests/WindowTestApp.h"
#include "kelvo/windows/watch/WatchModel.h"
#include "platform/UserPrompt.h"

namespace {

using Bytes = CWatchModel::Bytes;

class RemoteWatchModel : public ::testing::Test {
protected:
    void SetUp() override {
        console.AddRam();
        StartHookConsole(console, remote);
        ASSERT_EQ(remote.ReadMonitorState(1), 1);
        console.Put(0x83FA, {0x9800});
        console.Put(0xB000, {0x1234, 0x5678});
        console.S().WriteDeviceMemory({0x47, 0x52}, spaceGrom, 0x0010, 2, 2, 0x9800);
        console.S().WriteDeviceMemory({0x41, 0x42}, spaceVdp, 0x0300, 2, 0, -1);
        local.app->SetRemote(&remote);
        local.app->m_system = 2;
        // The simulation's own memory differs, so a read shows which system answered.
        local.m.Put(0xB000, {0x9999});
    }
    void TearDown() override { local.app->SetRemote(nullptr); }
    // A row of one hex word at the address, read once.
    void AddWordRow(const char* address) {
        CWatchModel::Row r;
        r.address = address;
        r.spec = CWatchModel::MakeSpec(CWatchModel::tHexWords, 2, 0);
        model.m_rows.push_back(r);
        model.RefreshRow(static_cast<int>(model.m_rows.size()) - 1);
    }
    // The console stops answering: the link no longer runs it, and waits one poll.
    void SilenceConsole() {
        remote.m_link.SetSimulator(nullptr);
        remote.m_link.m_timeout = 1;
    }
    TestMachine console;
    CRemoteSystem remote;
    WindowTestApp local;
    CWatchModel model{*local.app, local.S()};
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
};

TEST_F(RemoteWatchModel, ReadsTheConsoleBySelectionOrPrefix) {
    console.S().SetGromAddress(0x0123, 0x9800);
    const int ga = console.S().GetGromAddress(nullptr, nullptr, -1);
    struct Case {
        const char* text;
        int count, result;
        Bytes bytes;
    } cases[] = {
        {"@>B000", 4, 4, {0x12, 0x34, 0x56, 0x78}},
        {"$@>B000", 2, 2, {0x99, 0x99}},  // the simulation, whatever the selection
        {"V>0300", 2, 2, {0x41, 0x42}},
        {"G>0010", 2, 2, {0x47, 0x52}},
        {"G>0010[CONSOLE]", 2, 2, {0x47, 0x52}},
        {"GA", 2, 2, {static_cast<std::uint8_t>(ga >> 8), static_cast<std::uint8_t>(ga)}},
        {"WS", 2, 2, {static_cast<std::uint8_t>(remote.m_wp >> 8), static_cast<std::uint8_t>(remote.m_wp)}},
        {"VS", 2, CWatchModel::rcRemote, {}},
        {"VA", 2, CWatchModel::rcRemote, {}},
        {"VR1", 2, CWatchModel::rcRemote, {}},
        {"W>0002", 8, CWatchModel::rcRemote, {}},  // output bits cannot be read back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes bytes;
        EXPECT_EQ(model.ReadValue(c.text, bytes, c.count), c.result);
        if (c.result >= 0) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
    // Reading GA left the console's GROM address where its interpreter had it.
    EXPECT_EQ(console.S().GetGromAddress(nullptr, nullptr, -1), ga);
}

TEST_F(RemoteWatchModel, RegistersAreTheConsolesWorkspace) {
    console.Put(remote.m_wp + 6, {0xB002});
    Bytes bytes;
    EXPECT_EQ(model.ReadValue("*R3", bytes, 2), 2);
    EXPECT_EQ(bytes, (Bytes{0x56, 0x78}));
}

TEST_F(RemoteWatchModel, CruWritesReachTheConsoleAndInputBitsRefuse) {
    // Mask bits 1 to 3 of the console's TMS9901.
    EXPECT_EQ(model.WriteValue("W>0002", {0x05}, 3), 1);
    EXPECT_EQ(console.S().ReadCru(0x0002, 3, 1), 5);
    EXPECT_EQ(model.WriteValue("W>0002", {0x02}, 3), 1);
    EXPECT_EQ(console.S().ReadCru(0x0002, 3, 1), 2);
    EXPECT_EQ(model.WriteValue("U>0002", {0x05}, 3), -1);
    // An input row reads the bits the console's processor would read.
    Bytes bytes;
    EXPECT_EQ(model.ReadValue("U>0000", bytes, 20), 3);
    // The CRU instructions take at most 16 bits: bits 16 and up are read from >0020 on.
    const int bits = console.S().ReadCru(0x0000, 16, 0) | console.S().ReadCru(0x0020, 4, 0) << 16;
    EXPECT_EQ(bytes, (Bytes{static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
                            static_cast<std::uint8_t>(bits)}));
}

TEST_F(RemoteWatchModel, AStoreWritesTheConsoleAndASilentOneFails) {
    AddWordRow("@>B000");
    EXPECT_EQ(model.m_rows[0].value, ">1234");
    EXPECT_EQ(model.StoreInput(0, ">BEEF", false), 2);
    EXPECT_EQ(console.Word(0xB000), 0xBEEF);
    EXPECT_EQ(model.m_rows[0].value, ">BEEF");
    EXPECT_TRUE(prompt.asked.empty());

    SilenceConsole();
    EXPECT_EQ(model.StoreInput(0, ">1111", false), 2);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Writing failed");
    EXPECT_EQ(model.m_rows[0].value, "- remote system error -");
}

// A console that stops answering between the edit's start and "Set" is a write that fails,
// not a row that leads elsewhere now: "Writing failed", nothing waits for a second Set.
TEST_F(RemoteWatchModel, AConsoleSilentAtSetFailsTheWriteOfAnIndirectRow) {
    console.Put(remote.m_wp + 6, {0xB000});  // R3 points at >B000
    AddWordRow("*R3");
    ASSERT_EQ(model.m_rows[0].value, ">1234");
    ASSERT_TRUE(model.BeginEdit(0, CWatchModel::cValue));
    SilenceConsole();
    EXPECT_TRUE(model.CommitEdit(">BEEF"));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Writing failed");
    EXPECT_FALSE(model.EditPending());
    EXPECT_EQ(console.Word(0xB000), 0x1234);
    EXPECT_EQ(local.PatchLog().find("Modified"), std::string::npos);
}

}  // namespace
