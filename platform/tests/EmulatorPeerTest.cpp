// The emulator channel: queries answered with the console's lines, posts that set the
// PC's lines, and a byte each way with the link's handshake.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/EmulatorPeer.h"

namespace {

std::string UniquePath() {
    static std::atomic<int> n{0};
    return "/tmp/kelvo_peer_" + std::to_string(::getpid()) + "_" + std::to_string(n++);
}

TEST(EmulatorPeer, NoPeerMeansNoAnswer) {
    plat::EmulatorChannel channel(UniquePath());
    EXPECT_FALSE(channel.Find());
    EXPECT_EQ(channel.Send(plat::kMsgLinkQuery, 0, 0, 50), -1);
    EXPECT_FALSE(channel.Post(plat::kMsgLinkSet, 4, -1));
}

TEST(EmulatorPeer, QueryAnswersTheConsoleLinesAndPostsArrive) {
    const std::string path = UniquePath();
    plat::EmulatorTestPeer peer(path);
    ASSERT_TRUE(peer.Start());
    plat::EmulatorChannel channel(path);
    ASSERT_TRUE(channel.Find());
    // Idle console: handshake out high, no data driven.
    EXPECT_EQ(channel.Send(plat::kMsgLinkQuery, 0, 0), 0x400);
    ASSERT_TRUE(channel.Post(plat::kMsgLinkSet, 0xFFFF, 0x5A));
    ASSERT_TRUE(channel.Post(plat::kMsgLinkSet, 4, -1));
    // The console answers the raised handshake by lowering its own.
    EXPECT_EQ(channel.Send(plat::kMsgLinkQuery, 0, 0), 0);
    const auto messages = peer.Messages();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[1].message, plat::kMsgLinkSet);
    EXPECT_EQ(messages[1].wParam, 0xFFFF);
    EXPECT_EQ(messages[1].lParam, 0x5A);
}

TEST(EmulatorPeer, SilentPeerTimesOut) {
    const std::string path = UniquePath();
    plat::EmulatorTestPeer peer(path);
    peer.SetSilent(true);
    ASSERT_TRUE(peer.Start());
    plat::EmulatorChannel channel(path);
    EXPECT_EQ(channel.Send(plat::kMsgLinkQuery, 0, 0, 30), -1);
}

}  // namespace
