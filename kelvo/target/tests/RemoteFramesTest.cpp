// The remote system's command frames on the wire, against a link that records every
// byte sent and answers from a queue.
#include <gtest/gtest.h>

#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/tests/RecordingLink.h"
#include "platform/Archive.h"

namespace {

using Wire = std::vector<std::uint8_t>;

// Frame bytes: each value is a word, high byte first; a value written as -b is the
// single byte b (b > 0).
Wire W(std::initializer_list<int> items) {
    Wire w;
    for (int v : items) {
        if (v < 0) {
            w.push_back(static_cast<std::uint8_t>(-v));
        } else {
            w.push_back(static_cast<std::uint8_t>(v >> 8));
            w.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return w;
}

class RemoteFrames : public ::testing::Test {
protected:
    void SetUp() override {
        sys.SetLink(&link);
        sys.m_hookWorkspace = 0xA180;
        // The frames on the wire are the test's; the state is taken as read.
        sys.AssumeStateRead();
    }
    CRecordingLink link;
    CRemoteSystem sys;
};

TEST_F(RemoteFrames, BlockReadsByKind) {
    CRemoteSystem::Bytes out;
    link.replies.assign(16, 0x5A);
    EXPECT_EQ(sys.ReadBlock(out, 0, 0x8300, 16, 0, -1), 16);
    EXPECT_EQ(link.sent, W({0x0002, 0x0010, 0x8300}));
    EXPECT_EQ(out.size(), 16u);

    link.sent.clear();
    link.replies.assign(4, 1);
    EXPECT_EQ(sys.ReadBlock(out, 0, 0x4000, 4, 5, -1), 4);
    EXPECT_EQ(link.sent, W({0x0006, 0x1300, 0x0004, 0x4000}));

    // The Ramdisk's page goes out as 14 CRU bits from base + 2, bit 0 first.
    link.sent.clear();
    link.replies.assign(10, 0);
    EXPECT_EQ(sys.ReadBlock(out, 0, 0x5FFA, 10, 1, 3), 10);
    Wire expected = W({0x0012, 0x1002, 0x0012, 0x1004});
    for (int bit = 2; bit < 14; ++bit) {
        const Wire f = W({0x0010, 0x1002 + 2 * bit});
        expected.insert(expected.end(), f.begin(), f.end());
    }
    const Wire data = W({0x0006, 0x1000, 0x000A, 0x5FFA});
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(link.sent, expected);

    // A range the kind does not serve fails before anything goes out.
    link.sent.clear();
    EXPECT_EQ(sys.ReadBlock(out, 0, 0x8000, 4, 5, -1), -1);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(RemoteFrames, CartridgeGromReadSavesAndRestoresTheAddress) {
    CRemoteSystem::Bytes out;
    link.Reply({0x12, 0x35});  // the console's GROM address, already advanced
    link.Reply({7, 8});
    EXPECT_EQ(sys.ReadBlock(out, 2, 0x6000, 2, 3, 0x9800), 2);
    EXPECT_EQ(link.sent, W({0x0004, 0x0002, 0x9802,               // read the address
                            0x0012, 0x1704, 0x0012, 0x1706,       // GramKarte GROM bits on
                            0x000C, 0x0002, 0x9C02, 0x6000,       // set the address
                            0x0004, 0x0002, 0x9800,               // data
                            0x000C, 0x0002, 0x9C02, 0x1234}));    // the saved address back
    EXPECT_EQ(out, (CRemoteSystem::Bytes{7, 8}));
    EXPECT_EQ(sys.m_lastGromAddress, 0x1234);
}

TEST_F(RemoteFrames, VdpWriteSetsTheAddressLowByteFirst) {
    EXPECT_EQ(sys.WriteBlock({0xAA, 0xBB}, 1, 0x1000, 2, 0, -1), 2);
    EXPECT_EQ(link.sent, W({0x000C, 0x0002, 0x8C02, 0x0050, 0x000C, 0x0002, 0x8C00, -0xAA, -0xBB}));
}

TEST_F(RemoteFrames, CruBitsOneFramePerBit) {
    EXPECT_EQ(sys.CruWrite(0x1100, 1, 3), 1);
    EXPECT_EQ(link.sent, W({0x0012, 0x1100, 0x0010, 0x1102, 0x0010, 0x1104}));
    link.sent.clear();
    link.Reply({1, 0, 0});
    EXPECT_EQ(sys.CruRead(0x1100, 3), 1);
    EXPECT_EQ(link.sent, W({0x0014, 0x1100, 0x0014, 0x1102, 0x0014, 0x1104}));
    link.sent.clear();
    EXPECT_EQ(sys.CruRead(0x1100, 2), -1);  // no reply
}

TEST_F(RemoteFrames, SingleValuesCarryTheirCount) {
    struct Case {
        const char* name;
        int (*run)(CRemoteSystem&);
        Wire wire;
    } cases[] = {
        {"byte write, odd", [](CRemoteSystem& s) { return s.WriteByte(0x8301, 0x1234, -1); },
         W({0x000A, 0x0001, 0x8301, -0x34})},
        {"byte write, even", [](CRemoteSystem& s) { return s.WriteByte(0x8300, 0x1234, -1); },
         W({0x000A, 0x0001, 0x8300, -0x12})},
        {"word write", [](CRemoteSystem& s) { return s.WriteWord(0x8300, 0x1234, -1); },
         W({0x000A, 0x0002, 0x8300, 0x1234})},
        {"word write with a card", [](CRemoteSystem& s) { return s.WriteWord(0x4000, 0x1234, 0x1300); },
         W({0x000E, 0x1300, 0x0002, 0x4000, 0x1234})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.sent.clear();
        EXPECT_EQ(c.run(sys), 1);
        EXPECT_EQ(link.sent, c.wire);
    }
    link.sent.clear();
    link.Reply({0xAB});
    EXPECT_EQ(sys.ReadByte(0x8301, -1), 0xAB);
    EXPECT_EQ(link.sent, W({0x0002, 0x0001, 0x8301}));
    link.sent.clear();
    link.ReplyWords({0xBEEF});
    EXPECT_EQ(sys.ReadWord(0x4000, 0x1300), 0xBEEF);
    EXPECT_EQ(link.sent, W({0x0006, 0x1300, 0x0002, 0x4000}));

    // Failures: 0 without a card, -1 with one.
    link.failAt = 0;
    EXPECT_EQ(sys.WriteWord(0x8300, 1, -1), 0);
    EXPECT_EQ(sys.WriteWord(0x4000, 1, 0x1300), -1);
    EXPECT_EQ(sys.ReadWord(0x8300, -1), -1);
}

TEST_F(RemoteFrames, LargeBlocksAreSplitIntoFramesThatFitTheirCount) {
    CRemoteSystem::Bytes data(0x9000, 0x11);
    EXPECT_EQ(sys.WriteBlock(data, 0, 0x2000, 0x9000, 0, -1), 0x9000);
    const Wire first = W({0x000A, 0x8000, 0x2000});
    ASSERT_GT(link.sent.size(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), link.sent.begin()));
    const std::size_t second = first.size() + 0x8000;
    const Wire next = W({0x000A, 0x1000, 0xA000});
    EXPECT_TRUE(std::equal(next.begin(), next.end(), link.sent.begin() + static_cast<long>(second)));

    // A data byte that fails ends the write with the bytes sent less one.
    link.sent.clear();
    link.failAt = 6 + 3;
    EXPECT_EQ(sys.WriteBlock({1, 2, 3, 4}, 0, 0x8300, 4, 0, -1), 2);
}

TEST_F(RemoteFrames, RegistersAndStateFrames) {
    EXPECT_EQ(sys.SetRegisters(0x8300, 0x6000, 0x2002), 1);
    EXPECT_EQ(link.sent, W({0x000A, 0x0006, 0xA19A, 0x8300, 0x6000, 0x2002}));

    link.sent.clear();
    link.ReplyWords({0x1100, 0x0000, 0xA180 + 21, 1, 2, 0x8300, 0x6010, 0x0004});
    EXPECT_EQ(sys.ReadMonitorState(1), 1);
    EXPECT_EQ(link.sent, W({0x001C}));
    EXPECT_EQ(sys.m_hookCard, 0x1100);
    EXPECT_EQ(sys.m_hookWorkspace, 0xA180);
    EXPECT_EQ(sys.m_pc, 0x6010);

    // A state cut short leaves every register as it was.
    link.ReplyWords({0x1100, 0x0000, 0xA180 + 21, 1, 2, 0x1234});
    EXPECT_EQ(sys.ReadMonitorState(1), 0);
    EXPECT_EQ(sys.m_wp, 0x8300);
    EXPECT_EQ(sys.m_pc, 0x6010);
    EXPECT_EQ(sys.m_st, 0x0004);

    // Resume: a PC in the DSR space goes out with the card of the hook state.
    link.sent.clear();
    sys.m_pc = 0x4010;
    EXPECT_EQ(sys.Resume(), 1);
    const Wire regs = W({0x000A, 0x0006, 0xA19A, 0x8300, 0x4010, 0x0004});
    Wire expected = regs;
    const Wire resume = W({0x0018, 0x1100, 0x4010});
    expected.insert(expected.end(), resume.begin(), resume.end());
    EXPECT_EQ(link.sent, expected);
}

TEST_F(RemoteFrames, VectorsThatCannotBeReadAreNotTaken) {
    sys.SetRegisters(0x8300, 0x6000, 0x0002);
    link.sent.clear();
    link.ReplyWords({0x83E0});  // the WP; the PC read fails
    EXPECT_EQ(sys.LoadVector(0x0000), 0);
    EXPECT_EQ(sys.m_wp, 0x8300);
    EXPECT_EQ(sys.m_pc, 0x6000);
    EXPECT_EQ(link.sent, W({0x0002, 0x0002, 0x0000, 0x0002, 0x0002, 0x0002}));
}

TEST_F(RemoteFrames, HookXopPointsTheHandlerAtTheRoutine) {
    link.ReplyWords({0xFFD8, 0xFFF8, 0x0420, 0xA00C});
    EXPECT_EQ(sys.HookXop(-1), 1);
    EXPECT_EQ(link.sent, W({0x0002, 0x0002, 0x0044, 0x0002, 0x0002, 0x0046, 0x000A, 0x0002, 0xFFF8, 0x0420,
                            0x000A, 0x0002, 0xFFFA, 0xA00C, 0x0002, 0x0002, 0xFFF8, 0x0002, 0x0002, 0xFFFA}));
    link.ReplyWords({0xFFD8, 0xFFF8, 0x0420, 0x0000});  // read back differs
    EXPECT_EQ(sys.HookXop(1), 0);
    EXPECT_EQ(sys.BreakWord(), 0x2C40);
}

// Steps on the wire: the fetch, then what each path sends.
TEST_F(RemoteFrames, StepPathsOnTheWire) {
    sys.SetRegisters(0x8300, 0xA100, 0x0002);
    auto fetch = [&](std::initializer_list<int> words) {
        link.sent.clear();
        link.ReplyWords(words);
        for (std::size_t i = words.size(); i < 5; ++i) link.ReplyWords({0});
    };
    const Wire fetchFrame = W({0x0002, 0x000A, 0xA100});
    auto registers = [](int wp, int pc, int st) { return W({0x000A, 0x0006, 0xA19A, wp, pc, st}); };
    auto join = [](std::initializer_list<Wire> parts) {
        Wire w;
        for (const Wire& p : parts) w.insert(w.end(), p.begin(), p.end());
        return w;
    };

    fetch({0x10FF});  // JMP $
    EXPECT_EQ(sys.Step(nullptr), 1);
    EXPECT_EQ(sys.m_pc, 0xA100);
    EXPECT_EQ(link.sent, join({fetchFrame, registers(0x8300, 0xA100, 0x0002)}));

    fetch({0x1305});  // JEQ with EQ clear
    EXPECT_EQ(sys.Step(nullptr), 1);
    EXPECT_EQ(sys.m_pc, 0xA102);
    sys.SetRegisters(0x8300, 0xA100, 0x0002);

    fetch({0x0300, 0x0002});  // LIMI 2
    EXPECT_EQ(sys.Step(nullptr), 1);
    EXPECT_EQ(link.sent, join({fetchFrame, registers(0x8300, 0xA104, 0x0002)}));
    sys.SetRegisters(0x8300, 0xA100, 0x0005);

    fetch({0x0000});  // undefined: stepped over
    EXPECT_EQ(sys.Step(nullptr), 1);
    EXPECT_EQ(sys.m_pc, 0xA102);
    sys.SetRegisters(0x8300, 0xA100, 0x0005);

    // MOV @>8300,R1 runs in the hook: 4 bytes at L+2, the mask cleared, >16 L+2, the
    // state read, then the PC past it with the mask as before.
    fetch({0xC060, 0x8300});
    link.ReplyWords({0, 0, 0xA180 + 21, 0, 0, 0x8300, 0xA00A, 0x2000});
    EXPECT_EQ(sys.Step(nullptr), 1);
    EXPECT_EQ(link.sent, join({fetchFrame, W({0x000A, 0x0004, 0xA002, 0xC060, 0x8300}),
                               registers(0x8300, 0xA100, 0x0000), W({0x0016, 0xA002, 0x001C}),
                               registers(0x8300, 0xA104, 0x2005)}));
    EXPECT_EQ(sys.m_pc, 0xA104);
    EXPECT_EQ(sys.m_st, 0x2005);

    // INCT @>8300 takes its address word along.
    sys.SetRegisters(0x8300, 0xA100, 0x0000);
    fetch({0x05E0, 0x8300});
    link.ReplyWords({0, 0, 0xA180 + 21, 0, 0, 0x8300, 0xA00A, 0x0000});
    EXPECT_EQ(sys.Step(nullptr), 1);
    const Wire inct = W({0x000A, 0x0004, 0xA002, 0x05E0, 0x8300});
    EXPECT_TRUE(std::equal(inct.begin(), inct.end(), link.sent.begin() + static_cast<long>(fetchFrame.size())));

    // BL @>6000 at >A100 sets R11 = >A104.
    sys.SetRegisters(0x8300, 0xA100, 0x0000);
    fetch({0x06A0, 0x6000});
    EXPECT_EQ(sys.Step(nullptr), 1);
    EXPECT_EQ(link.sent, join({fetchFrame, W({0x000A, 0x0002, 0x8316, 0xA104}), registers(0x8300, 0x6000, 0)}));

    // A link failure in the fetch: nothing done.
    link.sent.clear();
    link.replies.clear();
    const std::uint32_t count = sys.m_instructions;
    EXPECT_EQ(sys.Step(nullptr), 0);
    EXPECT_EQ(sys.m_instructions, count);
}

TEST_F(RemoteFrames, MovingTheHookNowhereSendsOnlyRegistersAndState) {
    link.ReplyWords({0, 0, 0xA180 + 21, 0, 0, 0x8300, 0x6000, 0});
    sys.SetRegisters(0x8300, 0x6000, 0);
    link.sent.clear();
    EXPECT_EQ(sys.MoveHook(0xA000, 0xA180), 1);
    const Wire regs = W({0x000A, 0x0006, 0xA19A, 0x8300, 0x6000, 0x0000, 0x001C});
    EXPECT_EQ(link.sent, regs);
}

TEST_F(RemoteFrames, DeviceTableAndWorkspaceRecord) {
    EXPECT_EQ(sys.FindDevice(0x1300), 5);
    EXPECT_EQ(sys.FindDevice(0x1200), -1);

    plat::CArchive store;
    sys.m_cruTable[1] = 0x2000;
    sys.SerializeCruTable(store, 1);
    store.WriteValue<std::int32_t>(77);

    CRemoteSystem other;
    plat::CArchive load(store.Data());
    other.SerializeCruTable(load, 0);
    EXPECT_EQ(other.m_cruTable[1], 0x1000);
    EXPECT_EQ(load.ReadValue<std::int32_t>(), 77);

    plat::CArchive again(store.Data());
    other.SerializeCruTable(again, 1);
    EXPECT_EQ(other.m_cruTable[1], 0x2000);

    // A record cut short changes nothing.
    CRemoteSystem::Bytes cut(store.Data().begin(), store.Data().begin() + 20);
    plat::CArchive shortLoad(cut);
    CRemoteSystem third;
    third.SerializeCruTable(shortLoad, 1);
    EXPECT_EQ(third.m_cruTable[1], 0x1000);
}

}  // namespace
