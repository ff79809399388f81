// The USB device controller: registers and byte order towards the TI, the command table,
// buffer layout, the host's tokens, data, handshakes and frames, errors, timers, suspend,
// lock and wake-up, and block access to the buffer memory.
#include <gtest/gtest.h>

#include <vector>

#include "kelvo/target/UsbDcChip.h"

namespace {

class UsbDc : public ::testing::Test {
protected:
    // The TI's side: a command word at >5FF6, data at >5FF4.
    void Cmd(int c) { dc.WritePort(0x5FF6, static_cast<std::uint16_t>(c << 8), nullptr); }
    void Put(std::uint16_t v) { dc.WritePort(0x5FF4, v, nullptr); }
    std::uint16_t Get() {
        std::uint16_t v = 0xEEEE;
        dc.ReadPort(0x5FF4, v, nullptr);
        return v;
    }
    std::uint16_t Read(int c) {
        Cmd(c);
        return Get();
    }
    // Configurations of all sixteen indexes (the last write lays the buffers out).
    void Configure(const std::vector<std::uint8_t>& configs) {
        for (int i = 0; i < 16; ++i) {
            Cmd(0x20 + i);
            Put(static_cast<std::uint16_t>((i < static_cast<int>(configs.size()) ? configs[static_cast<std::size_t>(i)] : 0) << 8));
        }
    }
    // An enabled device at address 0 with endpoint 0 and endpoint 1 IN (index 2, 64 bytes).
    void Enumerated() {
        Configure({0x83, 0xC3, 0xC3});
        Cmd(0xB6);
        Put(0x8000);
    }
    // The TI writes a packet for an IN endpoint and validates it.
    void TiPacket(int index, const std::vector<std::uint8_t>& bytes) {
        Cmd(index);
        Put(static_cast<std::uint16_t>((bytes.size() & 0xFF) << 8 | bytes.size() >> 8));
        for (std::size_t i = 0; i < bytes.size(); i += 2)
            Put(static_cast<std::uint16_t>(bytes[i] << 8 | (i + 1 < bytes.size() ? bytes[i + 1] : 0)));
        Cmd(0x60 + index);
    }
    struct InResult {
        int token, data, pid, length, handshake;
        std::vector<std::uint8_t> bytes;
    };
    InResult In(int endpoint, int ack = CUsbDcChip::pidAck) {
        InResult r{};
        r.token = dc.HostToken(CUsbDcChip::pidIn, 0, endpoint);
        std::uint8_t buffer[1024] = {};
        r.length = 0;
        r.data = dc.HostData(r.pid, r.length, buffer);
        r.bytes.assign(buffer, buffer + r.length);
        int hs = ack;
        r.handshake = dc.HostHandshake(hs);
        return r;
    }
    int SendSetup(const std::vector<std::uint8_t>& bytes, int& handshake) {
        if (!dc.HostToken(CUsbDcChip::pidSetup, 0, 0)) return 0;
        int pid = CUsbDcChip::pidData0;
        int length = static_cast<int>(bytes.size());
        std::vector<std::uint8_t> data = bytes;
        data.resize(1024);
        if (!dc.HostData(pid, length, data.data())) return 0;
        return dc.HostHandshake(handshake);
    }
    void RunMs(int ms, bool sof) {
        for (int i = 0; i < ms; ++i) {
            if (sof) dc.HostSof(CUsbDcChip::pidSof, -1);
            dc.Tick(0, 1000000);
        }
    }

    CUsbDcChip dc;
};

TEST_F(UsbDc, ByteOrderOfTheRegistersTowardsTheTi) {
    EXPECT_EQ(Read(0xB5), 0x2361);
    EXPECT_EQ(Read(0xBB), 0x4023);
    Cmd(0xB2);
    Put(0x3412);
    EXPECT_EQ(dc.m_scratch, 0x1234);
    EXPECT_EQ(Read(0xB3), 0x3412);
    Cmd(0xB8);
    Put(0x0900);
    EXPECT_EQ(Read(0xB9), 0x0900);
    Cmd(0xC2);  // interrupt enable, bits 0-15 then 16-31
    Put(0x3412);
    Put(0x7856);
    EXPECT_EQ(dc.m_interruptEnable, 0x56781234u);
    Cmd(0xC3);
    EXPECT_EQ(Get(), 0x3412);
    EXPECT_EQ(Get(), 0x7856);
    EXPECT_EQ(dc.m_interruptEnable, 0x56781234u);
    dc.m_interrupt = 0x000102FF;
    Cmd(0xC0);
    EXPECT_EQ(Get(), 0xFF02);
    EXPECT_EQ(dc.m_interrupt, 0x00010200u);  // bits 0-7 cleared after the first word
    EXPECT_EQ(Get(), 0x0100);
    // >F5 and >F7 are ignored: the last command stays.
    Cmd(0xF5);
    Cmd(0xF7);
    EXPECT_EQ(dc.m_lastCommand, 0xC0);
}

struct LayoutCase {
    const char* what;
    std::vector<std::uint8_t> configs;
    int result;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> areas;  // of indexes 0, 1, 2, ...
};

TEST_F(UsbDc, BufferLayoutTable) {
    const LayoutCase cases[] = {
        {"index 2 of 48 bytes", {0x83, 0xC3, 0x82}, 1, {{0, 64}, {64, 128}, {128, 176}}},
        {"then a double buffer", {0x83, 0xC3, 0x82, 0xA3}, 1, {{0, 64}, {64, 128}, {128, 176}, {176, 304}}},
        {"isochronous after the others", {0x83, 0xC3, 0x9F, 0x80}, 1, {{0, 64}, {64, 128}, {144, 1167}, {128, 144}}},
        {"non-isochronous up to 512 exactly", {0x83, 0xC3, 0xA3, 0xA3, 0xA3}, 1, {{0, 64}, {64, 128}, {128, 256}, {256, 384}, {384, 512}}},
        {"one more goes beyond 512", {0x83, 0xC3, 0xA3, 0xA3, 0xA3, 0x80}, 0, {{0, 64}, {64, 128}, {128, 256}, {256, 384}, {384, 512}, {0, 0}}},
        {"isochronous beyond 2462", {0x83, 0xC3, 0xBF, 0x9F}, 0, {{0, 64}, {64, 128}, {128, 2174}, {0, 0}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        dc.Reset(3);
        for (int i = 0; i < 16; ++i) dc.m_endpoints[i].pendingConfig = i < static_cast<int>(c.configs.size()) ? c.configs[static_cast<std::size_t>(i)] : 0;
        EXPECT_EQ(dc.LayoutBuffers(), c.result);
        for (std::size_t i = 0; i < c.areas.size(); ++i) {
            EXPECT_EQ(dc.m_endpoints[i].areaStart, c.areas[i].first) << i;
            EXPECT_EQ(dc.m_endpoints[i].areaEnd, c.areas[i].second) << i;
        }
    }
    // Written by the TI: the configuration of index 15 lays out.
    dc.Reset(3);
    Configure({0x83, 0xC3, 0x82});
    EXPECT_EQ(dc.m_endpoints[2].config, 0x82);
    EXPECT_EQ(dc.m_endpoints[2].areaEnd, 176u);
    EXPECT_EQ(Read(0x32), 0x8200);
}

TEST_F(UsbDc, TokensForAnotherAddressOrEndpoint15AreRefused) {
    Enumerated();
    const auto before = dc.m_endpoints[0];
    EXPECT_EQ(dc.HostToken(CUsbDcChip::pidSetup, 5, 0), 0);
    EXPECT_EQ(dc.HostToken(CUsbDcChip::pidIn, 0, 15), 0);
    EXPECT_EQ(dc.m_endpoints[0].status, before.status);
    EXPECT_EQ(dc.m_tokenPid, 0);
    dc.m_address = 0x85;
    dc.Reset(-1);  // a bus reset: enabled at address 0
    EXPECT_EQ(dc.m_address, 0x80);
    Configure({0x83, 0xC3});
    EXPECT_EQ(dc.HostToken(CUsbDcChip::pidIn, 0, 0), 0);  // answered NAK: nothing to send
    EXPECT_EQ(dc.m_handshakePid, CUsbDcChip::pidNak);
}

TEST_F(UsbDc, InPacketsWithDataToggleAndEndpointInterrupt) {
    Enumerated();
    dc.m_interruptEnable = 0xFFFFFFFF;
    InResult r = In(1);
    EXPECT_EQ(r.token, 0);
    EXPECT_EQ(r.pid, CUsbDcChip::pidNak);
    TiPacket(2, {1, 2, 3});
    EXPECT_EQ(dc.PeekEndpointWord(2), 3);
    r = In(1);
    EXPECT_EQ(r.token, 1);
    EXPECT_EQ(r.data, 1);
    EXPECT_EQ(r.pid, CUsbDcChip::pidData0);
    EXPECT_EQ(r.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(r.handshake, 1);
    EXPECT_NE(dc.m_interrupt & 0x400, 0u);
    TiPacket(2, {9});
    r = In(1);
    EXPECT_EQ(r.pid, CUsbDcChip::pidData1);
    // The TI reads the status: the endpoint's interrupt bit goes.
    EXPECT_EQ(Read(0x52) & 0x1000, 0);
    EXPECT_EQ(dc.m_interrupt & 0x400, 0u);
    // What the Bus window reads back.
    int address = -1, endpoint = -1, token = 0, data = 0, hs = 0, length = 0;
    std::uint8_t bytes[1024] = {};
    EXPECT_EQ(dc.HostLastPacket(address, endpoint, token, data, hs, length, bytes), 1);
    EXPECT_EQ(address, 0);
    EXPECT_EQ(endpoint, 1);
    EXPECT_EQ(token, CUsbDcChip::pidIn);
    EXPECT_EQ(data, CUsbDcChip::pidData1);
    EXPECT_EQ(hs, CUsbDcChip::pidAck);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(bytes[0], 9);
}

TEST_F(UsbDc, ALengthWordBeyondTheAreaCopiesOnlyTheArea) {
    Enumerated();
    Cmd(0x02);
    Put(0xFF7F);  // 32767 bytes claimed in a 64-byte area
    for (int i = 0; i < 40; ++i) Put(0xABCD);  // the position stops at the area's end
    EXPECT_EQ(dc.m_endpoints[2].position, dc.m_endpoints[2].areaEnd);
    EXPECT_EQ(dc.m_buffer[dc.m_endpoints[2].areaEnd], 0);
    Cmd(0x62);
    const InResult r = In(1);
    EXPECT_EQ(r.length, 62);
    EXPECT_EQ(r.bytes[61], 0xCD);
}

TEST_F(UsbDc, SetupLocksValidateAndClearUntilAcknowledged) {
    Enumerated();
    int hs = 0;
    ASSERT_EQ(SendSetup({0x80, 0x06, 0, 1, 0, 0, 0x12, 0}, hs), 1);
    EXPECT_EQ(hs, CUsbDcChip::pidAck);
    EXPECT_EQ(dc.m_endpoints[0].status & 0x04, 0x04);
    EXPECT_EQ(dc.m_setupAcknowledged, 0);
    EXPECT_EQ(dc.PeekEndpointWord(0), 8);
    // The TI reads the setup packet.
    Cmd(0x10);
    EXPECT_EQ(Get(), 0x0800);
    EXPECT_EQ(Get(), 0x8006);
    TiPacket(1, {0x12, 0x01});
    EXPECT_EQ(dc.m_endpoints[1].status & 0x60, 0);  // not validated yet
    Cmd(0xF4);
    Cmd(0x61);
    EXPECT_EQ(dc.m_endpoints[1].status & 0x60, 0x60);
    const InResult r = In(0);
    EXPECT_EQ(r.token, 1);
    EXPECT_EQ(r.bytes, (std::vector<std::uint8_t>{0x12, 0x01}));
}

TEST_F(UsbDc, ErrorsOfTheHostsPackets) {
    Enumerated();
    dc.m_mode = 0x04;
    dc.m_interruptEnable = 0xFFFFFFFF;
    // A data packet that does not fit: STALL, overflow error.
    ASSERT_EQ(dc.HostToken(CUsbDcChip::pidOut, 0, 0), 1);
    int pid = CUsbDcChip::pidData0, length = 63;
    std::uint8_t data[1024] = {};
    EXPECT_EQ(dc.HostData(pid, length, data), 0);
    EXPECT_EQ(dc.m_handshakePid, CUsbDcChip::pidStall);
    EXPECT_EQ(dc.m_endpoints[0].error & 0x1E, 0x16);
    EXPECT_NE(dc.m_interrupt & 0x100, 0u);
    // The wrong toggle: NAK.
    ASSERT_EQ(dc.HostToken(CUsbDcChip::pidOut, 0, 0), 1);
    pid = CUsbDcChip::pidData1;
    length = 2;
    EXPECT_EQ(dc.HostData(pid, length, data), 0);
    EXPECT_EQ(dc.m_endpoints[0].error, 0x80 | 0x1E | 0x10);
    // A data PID as a token, and an unknown one.
    // (A clear toggle bit ORs >10 into the code: 8 reads as >18.)
    EXPECT_EQ(dc.HostToken(CUsbDcChip::pidData0, 0, 0), 0);
    EXPECT_EQ(dc.m_endpoints[0].error & 0x1E, 0x18);
    EXPECT_EQ(dc.HostToken(0x7, 0, 0), 0);
    EXPECT_EQ(dc.m_endpoints[0].error & 0x1E, 0x12);
    // Bus events: errors by index, and another address.
    EXPECT_EQ(dc.HostBusEvent(0, 2, 0x0C), 1);
    EXPECT_EQ(dc.m_endpoints[2].error, 0x1C);
    EXPECT_EQ(dc.HostBusEvent(3, 2, 0x0C), 0);
    // A stall and a SETUP that clears it.
    Cmd(0x40);
    EXPECT_EQ(dc.HostToken(CUsbDcChip::pidOut, 0, 0), 0);
    EXPECT_EQ(dc.m_handshakePid, CUsbDcChip::pidStall);
    EXPECT_EQ(dc.HostToken(CUsbDcChip::pidSetup, 0, 0), 1);
    EXPECT_EQ(dc.m_endpoints[0].status & 0x80, 0);
}

TEST_F(UsbDc, SuspendLocksTheRegistersUntilUnlocked) {
    Enumerated();
    Cmd(0xB8);
    Put(0x2000);
    Cmd(0xB8);
    Put(0x0000);  // the suspend-control edge
    EXPECT_EQ(dc.m_locked, 1);
    EXPECT_EQ(dc.m_suspendingNs, 5000000);
    Cmd(0xB2);
    Put(0x1111);
    EXPECT_EQ(dc.m_scratch, 0);
    EXPECT_EQ(Read(0xB5), 0xEEEE);  // nothing delivered
    Cmd(0xB0);
    Put(0x1234);
    EXPECT_EQ(dc.m_locked, 1);
    Put(0x79A5);
    EXPECT_EQ(dc.m_locked, 0);
    Cmd(0xB2);
    Put(0x1111);
    EXPECT_EQ(dc.m_scratch, 0x1111);
}

TEST_F(UsbDc, TimersFramesAndPoweringOff) {
    dc.m_interruptEnable = 0xFFFFFFFF;
    dc.Tick(0, 1000001);
    EXPECT_NE(dc.m_interrupt & 0x20, 0u);  // pseudo start of frame without a host
    dc.m_hostPresent = 1;
    dc.Tick(0, 1000001);
    EXPECT_EQ(dc.m_frame, 1);
    EXPECT_NE(dc.m_interrupt & 0x10, 0u);
    EXPECT_EQ(dc.HostSof(CUsbDcChip::pidSof, 0x8123), 1);
    EXPECT_EQ(dc.m_frame, 0x0123);
    EXPECT_EQ(dc.HostSof(CUsbDcChip::pidIn, 5), 0);
    // The suspending time counts down; below 2 ms with >0004 the chip powers off.
    dc.m_hwConfig |= 0x0004;
    dc.Suspend(5000000);
    dc.Tick(0, 2000000);
    EXPECT_EQ(dc.m_poweredOff, 0);
    dc.Tick(0, 2000000);
    EXPECT_EQ(dc.m_poweredOff, 1);
    dc.Tick(0, 2000000);
    EXPECT_EQ(dc.m_suspendingNs, 0);
    // Interrupt output forms.
    dc.m_mode = 0x08;
    dc.m_hwConfig = 0;
    EXPECT_EQ(dc.GetInterruptLines(), 1);
    dc.m_hwConfig = 1;
    EXPECT_EQ(dc.GetInterruptLines(), 0);
    dc.m_hwConfig = 2;
    EXPECT_EQ(dc.GetInterruptLines(), 0);
}

TEST_F(UsbDc, HostSequenceSetupInSuspendWakeUpAndTokensAgain) {
    Enumerated();
    Cmd(0xB8);
    Put(0x0000);  // not connected: the bus idles into suspend
    int hs = 0;
    ASSERT_EQ(SendSetup({0x80, 0x06, 0, 1, 0, 0, 0x40, 0}, hs), 1);
    Cmd(0xF4);
    TiPacket(1, {0x12, 0x01, 0x00, 0x02});
    InResult r = In(0);
    EXPECT_EQ(r.pid, CUsbDcChip::pidData0);
    TiPacket(1, {0x40});
    r = In(0);
    EXPECT_EQ(r.pid, CUsbDcChip::pidData1);
    // 3 ms without the host: suspended.
    RunMs(2, false);
    EXPECT_EQ(dc.m_interrupt & 0x80, 0u);
    RunMs(1, false);
    dc.Tick(0, 1);
    EXPECT_NE(dc.m_interrupt & 0x80, 0u);
    TiPacket(1, {7});
    EXPECT_EQ(dc.HostToken(CUsbDcChip::pidIn, 0, 0), 0);  // the token only wakes it
    EXPECT_EQ(dc.m_wakeUpNs, 10000000);
    // The host's frames during the wake-up delay neither restart it nor let it suspend.
    RunMs(9, true);
    EXPECT_EQ(dc.HostToken(CUsbDcChip::pidIn, 0, 0), 0);
    RunMs(1, true);
    EXPECT_EQ(dc.m_wakeUpNs, 0);
    r = In(0);
    EXPECT_EQ(r.token, 1);
    EXPECT_EQ(r.bytes, (std::vector<std::uint8_t>{7}));
    // Suspend at once by the bus event, and the script's wake-up.
    EXPECT_EQ(dc.HostBusEvent(0, 0, 256), 1);
    EXPECT_NE(dc.m_interrupt & 0x80, 0u);
    EXPECT_EQ(dc.WakeUp(1), 0);
    EXPECT_EQ(dc.WakeUp(1), 0);
    EXPECT_EQ(dc.m_wakeUpNs, 10000000);
}

TEST_F(UsbDc, BlockAccessToTheBufferMemoryAndEndpointAreas) {
    Enumerated();
    dc.m_buffer[0] = 0x11;
    dc.m_buffer[130] = 0x22;
    dc.m_buffer[2461] = 0x33;
    ByteString out;
    EXPECT_EQ(dc.ReadBlock(out, 0, 0x5000, 1, 0x4100), 1);
    EXPECT_EQ(out[0], 0x11);
    out.clear();
    EXPECT_EQ(dc.ReadBlock(out, 0, 0x5000 + 2461, 8, 0x4100), 1);
    EXPECT_EQ(out[0], 0x33);
    EXPECT_EQ(dc.ReadBlock(out, 0, 0x5000 + 2462, 8, 0x4100), 0);
    out.clear();
    EXPECT_EQ(dc.ReadBlock(out, 0, 0x5002, 100, 0x4002), 62);  // index 2: 128-191
    EXPECT_EQ(out[0], 0x22);
    EXPECT_EQ(dc.ReadBlock(out, 0, 0x5000, 4, 0x4005), 0);  // not enabled
    EXPECT_EQ(dc.WriteBlock(ByteString{9, 8}, 0, 0x5000, 2, 0x4002), 2);
    EXPECT_EQ(dc.m_buffer[128], 9);
    EXPECT_EQ(dc.PeekEndpointWord(5), -1);
}

}  // namespace
