// The Remote options page's "Test" and "Move it" against a console that runs the hook.
#include "kelvo/engine/RemoteOptions.h"

#include "kelvo/engine/tests/HookConsole.h"
#include "platform/UserPrompt.h"

#include <string>
#include <vector>

namespace {

class RemoteOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        console.AddRam();
        StartHookConsole(console, remote);
        page.m_contact = CPioLink::contactInternal;
        page.m_timeout = 0x1234;
    }
    std::vector<std::string> Told() const {
        std::vector<std::string> t;
        for (const auto& a : prompt.asked) t.push_back(a.text);
        return t;
    }
    TestMachine console;
    CRemoteSystem remote;
    COptions page;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
};

TEST_F(RemoteOptionsTest, TestReadsTheHooksPlaceAndLeavesThePageLinesInTheLink) {
    page.m_pcPort = 1;
    page.m_handshakeIn = 2;
    page.m_handshakeOut = 3;
    page.m_hookLocation = 0xB000;
    page.m_hookWorkspace = 0xB180;
    EXPECT_EQ(TestRemoteLink(remote, page), 1);
    EXPECT_EQ(Told(), std::vector<std::string>{"It worked!"});
    EXPECT_EQ(page.m_hookLocation, kHookLocation);
    EXPECT_EQ(page.m_hookWorkspace, kHookWorkspace);
    EXPECT_EQ(remote.m_link.m_port, 0x278);
    EXPECT_EQ(remote.m_link.m_hsInLine, 0x08);
    EXPECT_EQ(remote.m_link.m_hsOutLine, 0x20);
    EXPECT_EQ(remote.m_link.m_timeout, 0x1234) << "the page's time-out, not the test's";
}

// The link as the program starts it, and what the Remote page shows and gives back on OK.
TEST(RemoteOptionsAtStart, TheDefaultLinesAreTheLinksOwn) {
    CPioLink link;
    const int port = link.m_port, in = link.m_hsInLine, out = link.m_hsOutLine;
    COptions page;
    GiveLinkLines(link, page);
    EXPECT_EQ(link.m_port, port);
    EXPECT_EQ(link.m_hsInLine, in);
    EXPECT_EQ(link.m_hsOutLine, out) << "Busy*";
}

// Right after the user loads and starts the hook, the console has not run one instruction
// of it yet: the test's waits run it until it listens.
TEST(RemoteOptionsAtStart, TestRightAfterStartingTheHookWorks) {
    TestMachine console;
    console.AddRam();
    CRemoteSystem remote;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    StartHookConsole(console, remote, 0);
    COptions page;
    page.m_contact = CPioLink::contactInternal;
    page.m_timeout = 0;
    EXPECT_EQ(TestRemoteLink(remote, page), 1);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "It worked!");
    EXPECT_EQ(page.m_hookLocation, kHookLocation);
    // A second test at once works as well.
    EXPECT_EQ(TestRemoteLink(remote, page), 1);
}

TEST_F(RemoteOptionsTest, TestWithoutAnAnsweringConsoleFails) {
    remote.m_link.SetSimulator(nullptr);
    page.m_hookLocation = 0xB000;
    EXPECT_EQ(TestRemoteLink(remote, page), 0);
    EXPECT_EQ(Told(), std::vector<std::string>{"Operation failed"});
    EXPECT_EQ(page.m_hookLocation, 0xB000);
    EXPECT_EQ(remote.m_link.m_timeout, 0x1234);
}

TEST_F(RemoteOptionsTest, MoveItPutsTheHookWhereThePageSaysAndItStillAnswers) {
    ASSERT_EQ(remote.ReadMonitorState(1), 1);
    page.m_hookLocation = 0xB000;
    page.m_hookWorkspace = 0xB400;
    EXPECT_EQ(MoveRemoteHook(remote, page), 1);
    EXPECT_TRUE(Told().empty());

    // A test afterwards finds the routine at its new place.
    page.m_hookLocation = 0;
    page.m_hookWorkspace = 0;
    EXPECT_EQ(TestRemoteLink(remote, page), 1);
    EXPECT_EQ(page.m_hookLocation, 0xB000);
    EXPECT_EQ(page.m_hookWorkspace, 0xB400);

    remote.m_link.SetSimulator(nullptr);
    prompt.asked.clear();
    EXPECT_EQ(MoveRemoteHook(remote, page), 0);
    EXPECT_EQ(Told(), std::vector<std::string>{"Operation failed"});
}

}  // namespace
