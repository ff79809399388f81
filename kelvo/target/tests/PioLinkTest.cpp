// The byte link's contact modes other than the loopback: the emulator channel and the
// parallel port, each against a partner of our own.
#include <gtest/gtest.h>

#include <string>

#include "kelvo/target/PioLink.h"
#include "platform/EmulatorPeer.h"
#include "platform/KeyState.h"
#include "platform/Parport.h"
#include "platform/UserPrompt.h"
#include "platform/tests/SocketFolder.h"

namespace {

TEST(PioLinkEmulator, ByteBothWaysWithTheHandshake) {
    SocketFolder sockets;
    const std::string path = sockets.Socket();
    plat::EmulatorTestPeer peer(path);
    peer.QueueReply(0xA5);
    ASSERT_TRUE(peer.Start());
    CPioLink link;
    link.m_contact = CPioLink::contactEmulator;
    link.SetPeerPath(path);
    ASSERT_EQ(link.Open(0), 1);
    EXPECT_EQ(link.SendByte(0x5A, 1), 1);
    EXPECT_EQ(link.ReceiveByte(), 0xA5);
    EXPECT_EQ(peer.Received(), (std::vector<std::uint8_t>{0x5A}));

    // The wire of a send: handshake in high, then data and handshake in low.
    const auto m = peer.Messages();
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ(m[0].message, plat::kMsgLinkSet);
    EXPECT_EQ(m[0].wParam, 4);
    EXPECT_EQ(m[0].lParam, -1);
    EXPECT_EQ(m[1].message, plat::kMsgLinkQuery);
}

TEST(PioLinkEmulator, NoEmulatorListening) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    CPioLink link;
    link.m_contact = CPioLink::contactEmulator;
    SocketFolder sockets;
    link.SetPeerPath(sockets.Socket());
    EXPECT_EQ(link.Open(1), 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "No external emulator listening");
    EXPECT_EQ(link.SendByte(1, 1), 0);
    EXPECT_EQ(link.ReceiveByte(), -1);
}

TEST(PioLinkEmulator, EscapeEndsAnUnlimitedWaitOnASilentPeer) {
    SocketFolder sockets;
    const std::string path = sockets.Socket();
    plat::EmulatorTestPeer peer(path);
    peer.SetSilent(true);
    ASSERT_TRUE(peer.Start());
    CPioLink link;
    link.m_contact = CPioLink::contactEmulator;
    link.SetPeerPath(path);
    plat::KeyTable keys;
    keys.Press(plat::vk::Escape);
    plat::SetKeys(&keys);
    EXPECT_EQ(link.SendByte(1, 0), 0);
    plat::SetKeys(nullptr);
}

// A port whose registers read 0xFF, like one with no hardware behind it.
TEST(PioLinkParport, MissingPortIsReportedAndNeverDriven) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    plat::SetParportFactory([](std::uint16_t base) {
        return std::unique_ptr<plat::ParallelPort>(new plat::NullParport(base, "none"));
    });
    CPioLink link;
    link.m_contact = CPioLink::contactParport;
    EXPECT_EQ(link.Open(1), 0);
    EXPECT_EQ(link.m_opened, 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Port not found.\n");
    EXPECT_EQ(link.SendByte(1, 1), 0);
    EXPECT_EQ(link.ReceiveByte(), -1);
    plat::SetParportFactory({});
}

}  // namespace
