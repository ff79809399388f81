// The emulator channel: queries answered with the console's lines, posts that set the
// PC's lines, and a byte each way with the link's handshake.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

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

// A socket that listens but never takes a byte, or never takes a connection.
class DeafPeer {
public:
    DeafPeer(const std::string& path, bool accepting) : m_path(path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size());
        m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listen, 0), 0);
        m_accepting = accepting;
    }
    ~DeafPeer() {
        if (m_client >= 0) ::close(m_client);
        ::close(m_listen);
        ::unlink(m_path.c_str());
    }
    void TakeConnection() {
        if (m_accepting && m_client < 0) m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    std::string m_path;
    int m_listen = -1, m_client = -1;
    bool m_accepting = false;
};

// What hangs would hang the whole test run: a hang is reported and ends the program.
void WithinSeconds(int seconds, const std::function<void()>& work) {
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(seconds)) == std::future_status::timeout) {
        ADD_FAILURE() << "the channel is still waiting after " << seconds << " s";
        std::fprintf(stderr, "the channel blocked: ending the test program\n");
        std::_Exit(1);
    }
    done.get();
}

TEST(EmulatorPeer, APeerThatStopsReadingCannotHoldTheSender) {
    const std::string path = UniquePath();
    DeafPeer peer(path, true);
    plat::EmulatorChannel channel(path);
    ASSERT_TRUE(channel.Find());
    peer.TakeConnection();
    WithinSeconds(20, [&] {
        // Until the socket's buffer is full every post goes out; then each one gives up
        // after a short wait, and so does every query.
        int refused = 0;
        for (int i = 0; i < 100000 && refused < 3; ++i)
            if (!channel.Post(plat::kMsgLinkSet, 0xFFFF, i & 0xFF)) ++refused;
        EXPECT_EQ(refused, 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(channel.Send(plat::kMsgLinkQuery, 0, 0, 50), -1);
    });
}

TEST(EmulatorPeer, APeerThatTakesNoConnectionIsNotWaitedFor) {
    const std::string path = UniquePath();
    DeafPeer peer(path, false);
    WithinSeconds(20, [&] {
        // The first connections fill the peer's queue; later ones would wait for room.
        std::vector<std::unique_ptr<plat::EmulatorChannel>> channels;
        int found = 0;
        for (int i = 0; i < 8; ++i) {
            channels.push_back(std::make_unique<plat::EmulatorChannel>(path));
            if (channels.back()->Find()) ++found;
        }
        EXPECT_LT(found, 8);
        EXPECT_EQ(channels.back()->Send(plat::kMsgLinkQuery, 0, 0, 50), -1);
    });
}

}  // namespace
