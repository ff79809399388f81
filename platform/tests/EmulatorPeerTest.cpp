// The emulator channel: queries answered with the console's lines, posts that set the
// PC's lines, and a byte each way with the link's handshake.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/EmulatorPeer.h"
#include "platform/tests/SocketFolder.h"

namespace {

TEST(EmulatorPeer, NoPeerMeansNoAnswer) {
    SocketFolder sockets;
    plat::EmulatorChannel channel(sockets.Socket());
    EXPECT_FALSE(channel.Find());
    EXPECT_EQ(channel.Send(plat::kMsgLinkQuery, 0, 0, 50), -1);
    EXPECT_FALSE(channel.Post(plat::kMsgLinkSet, 4, -1));
}

// Puts a variable of the environment back as it was when the scope ends.
class KeptVariable {
public:
    explicit KeptVariable(const char* name) : m_name(name) {
        const char* value = std::getenv(name);
        m_had = value != nullptr;
        if (value) m_value = value;
    }
    ~KeptVariable() {
        if (m_had) ::setenv(m_name, m_value.c_str(), 1);
        else ::unsetenv(m_name);
    }
    KeptVariable(const KeptVariable&) = delete;
    KeptVariable& operator=(const KeptVariable&) = delete;

private:
    const char* m_name;
    bool m_had = false;
    std::string m_value;
};

// Without a path given, Kelvo's end and the emulator meet at "Kelvo calling" in the user's
// runtime folder, or in /tmp without one.
TEST(EmulatorPeer, TheyMeetAtKelvoCallingInTheRuntimeFolder) {
    KeptVariable kept("XDG_RUNTIME_DIR");
    SocketFolder runtime;
    ASSERT_FALSE(runtime.Path().empty());
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    const std::string path = runtime.Path() + "/Kelvo calling";
    EXPECT_EQ(plat::EmulatorPeerPath(), path);
    {
        plat::EmulatorTestPeer peer(plat::EmulatorPeerPath());
        ASSERT_TRUE(peer.Start());
        plat::EmulatorChannel channel;
        EXPECT_EQ(channel.Path(), path);
        ASSERT_TRUE(channel.Find());
        EXPECT_EQ(channel.Send(plat::kMsgLinkQuery, 0, 0), 0x400);
    }
    ::setenv("XDG_RUNTIME_DIR", "", 1);
    EXPECT_EQ(plat::EmulatorPeerPath(), "/tmp/Kelvo calling");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(plat::EmulatorPeerPath(), "/tmp/Kelvo calling");
}

TEST(EmulatorPeer, QueryAnswersTheConsoleLinesAndPostsArrive) {
    SocketFolder sockets;
    const std::string path = sockets.Socket();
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
    SocketFolder sockets;
    const std::string path = sockets.Socket();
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
    SocketFolder sockets;
    const std::string path = sockets.Socket();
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
    SocketFolder sockets;
    const std::string path = sockets.Socket();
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
