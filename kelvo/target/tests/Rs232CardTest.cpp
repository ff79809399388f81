// The RS232 card: its TMS9902 registers and flags through the CRU, the PIO port from
// both sides, and the serial lines the Bus window drives.
#include <gtest/gtest.h>

#include "kelvo/target/Rs232Card.h"

namespace {

constexpr int kCard = 0x1300, kPort1 = 0x1340, kPort2 = 0x1380;

class Rs232Card : public ::testing::Test {
protected:
    void SetUp() override {
        card.m_cruBase = 0x1300;
        card.m_switchedOn = 2;
        card.m_images[0].Link(CChip::rom, "", 0x1000);
        card.Reset(1);
    }
    int In(int address, int bits) {
        int v = 0;
        card.CruRead(address, v, bits, 0);
        return v;
    }
    void Out(int address, int value, int bits) { card.CruWrite(address, value, bits, 1); }
    int Bit(int port, int bit) { return In(port + 2 * bit, 1); }

    CRS232Card card;
};

TEST_F(Rs232Card, ResetLeavesTransmitterEmptyAndLoadBitsSet) {
    EXPECT_EQ(Bit(kPort1, CRS232Card::iXBRE), 1);
    EXPECT_EQ(Bit(kPort1, CRS232Card::iXSRE), 1);
    EXPECT_EQ(Bit(kPort1, CRS232Card::iFLAG), 1);
    EXPECT_EQ(In(kPort1, 16), 0);
    EXPECT_EQ(card.m_cruOut[1], 0x7800u);
    int v = 0;
    EXPECT_EQ(card.CruRead(0x13C0, v, 1, 0), 0);  // the fourth block is nobody's
    EXPECT_EQ(card.CruRead(0x1200, v, 1, 0), 0);
}

TEST_F(Rs232Card, RegistersLoadInOrderOfTheirLoadBits) {
    Out(kPort1, 0x8B, 8);  // control: 8 bits, CLK4M
    EXPECT_EQ(card.m_control[0], 0x8B);
    EXPECT_FALSE(card.m_cruOut[1] & (1u << CRS232Card::oLDCTRL));
    Out(kPort1, 0x01, 8);  // interval
    EXPECT_EQ(card.m_interval[0], 0x01);
    EXPECT_FALSE(card.m_cruOut[1] & (1u << CRS232Card::oLDIR));
    Out(kPort1, 0x4D0, 11);  // both rates, bit 10 written: both load bits drop
    EXPECT_EQ(card.m_receiveRate[0], 0x4D0);
    EXPECT_EQ(card.m_transmitRate[0], 0x4D0);
    EXPECT_EQ(Bit(kPort1, CRS232Card::iFLAG), 0);
    Out(kPort1, 0x41, 8);  // now the transmit buffer
    EXPECT_EQ(card.m_transmitBuffer[0], 0x41);
    EXPECT_EQ(Bit(kPort1, CRS232Card::iXBRE), 0);

    // An interval of 1 with CLK4M, test mode clear: 256 cycles.
    card.Tick(255, 0);
    EXPECT_EQ(Bit(kPort1, CRS232Card::iTIMELP), 0);
    card.Tick(1, 0);
    EXPECT_EQ(Bit(kPort1, CRS232Card::iTIMELP), 1);
    card.Tick(256, 0);
    EXPECT_EQ(Bit(kPort1, CRS232Card::iTIMERR), 1);
}

TEST_F(Rs232Card, PioPortFollowsTheDirectionBit) {
    std::uint16_t value = 0;
    Out(kCard, 1, 1);       // card on, PIO output
    EXPECT_EQ(card.SetPioLines(0x41, -1, -1), 0);
    ASSERT_EQ(card.ReadWord(0x5000, value, nullptr, 0), 1);
    EXPECT_EQ(value, 0xFFFF);
    card.WriteWord(0x5000, 0x9900, nullptr);
    int data = 0, hs = 0, spare = 0;
    EXPECT_EQ(card.GetPioLines(data, hs, spare), 1);
    EXPECT_EQ(data, 0x99);

    Out(kCard + 2, 1, 1);   // PIO input
    EXPECT_EQ(card.SetPioLines(0x41, -1, -1), 1);
    ASSERT_EQ(card.ReadWord(0x5000, value, nullptr, 0), 1);
    EXPECT_EQ(value, 0x41FF);
    EXPECT_EQ(card.GetPioLines(data, hs, spare), 0);
    EXPECT_EQ(data, -1);
    EXPECT_EQ(In(kCard + 2, 1), 1);  // the direction bit is mirrored

    // Handshake and spare lines: toggle, set, clear, keep.
    int hsIn = 0, spareIn = 0;
    card.SetPioLines(-1, 1, -2);
    card.GetPioLines(data, hs, spare, &hsIn, &spareIn);
    EXPECT_EQ(hsIn, 1);
    EXPECT_EQ(spareIn, 1);
    card.SetPioLines(-1, 7, 0);
    card.GetPioLines(data, hs, spare, &hsIn, &spareIn);
    EXPECT_EQ(hsIn, 1);
    EXPECT_EQ(spareIn, 0);
    Out(kCard + 4, 1, 1);
    card.GetPioLines(data, hs, spare);
    EXPECT_EQ(hs, 1);

    Out(kCard, 0, 1);  // card off: no memory answer
    EXPECT_EQ(card.ReadWord(0x5000, value, nullptr, 0), 0);
}

TEST_F(Rs232Card, ReceiverMasksToTheCharacterLengthAndFlagsOverruns) {
    struct Case {
        int control, fed, kept;
    } cases[] = {{0x02, 0xC1, 0x41}, {0x03, 0xC1, 0xC1}, {0x00, 0xFF, 0x1F}};
    for (const Case& c : cases) {
        card.Reset(1);
        Out(kPort1, c.control, 8);
        EXPECT_EQ(card.FeedReceiver(1, c.fed, -1), 1);
        EXPECT_EQ(In(kPort1, 8), c.kept);
        EXPECT_EQ(Bit(kPort1, CRS232Card::iRBRL), 1);
    }
    EXPECT_EQ(card.FeedReceiver(1, 0x22, -1), 0);
    EXPECT_EQ(Bit(kPort1, CRS232Card::iROVER), 1);
    EXPECT_EQ(Bit(kPort1, CRS232Card::iRCVERR), 1);
    Out(kPort1 + 2 * CRS232Card::oRIENB, 1, 1);
    EXPECT_EQ(Bit(kPort1, CRS232Card::iRBRL), 0);
    EXPECT_EQ(card.FeedReceiver(3, 1, -1), 0);
}

TEST_F(Rs232Card, TransmitterNeedsRtsAndCts) {
    Out(kPort2, 0x03, 8);     // control
    Out(kPort2, 0x00, 8);     // interval
    Out(kPort2, 0x400, 11);   // rates
    Out(kPort2, 0x5A, 8);     // transmit buffer
    int byte = 0, rts = 0;
    EXPECT_EQ(card.TakeTransmitted(2, &byte, &rts, nullptr, nullptr), 0);  // no RTSON
    EXPECT_EQ(rts, 0);
    Out(kPort2 + 2 * CRS232Card::oRTSON, 1, 1);
    EXPECT_EQ(Bit(kPort2, CRS232Card::iRTS), 1);
    EXPECT_EQ(card.TakeTransmitted(2, &byte, &rts, nullptr, nullptr), 0);  // no CTS
    card.FeedReceiver(2, -1, 1);
    EXPECT_EQ(Bit(kPort2, CRS232Card::iDSCH), 1);
    // A character written while RTS is up still goes out.
    Out(kPort2, 0x5A, 8);
    EXPECT_EQ(card.TakeTransmitted(2, &byte, &rts, nullptr, nullptr), 1);
    EXPECT_EQ(byte, 0x5A);
    EXPECT_EQ(Bit(kPort2, CRS232Card::iXBRE), 1);
    EXPECT_EQ(card.TakeTransmitted(2, &byte, &rts, nullptr, nullptr), 0);  // empty now

    EXPECT_EQ(card.SetErrorBits(2, (1u << CRS232Card::iRFER) | 0xFF), 1);
    EXPECT_EQ(Bit(kPort2, CRS232Card::iRCVERR), 1);
    EXPECT_EQ(In(kPort2, 8), 0);  // data bits are not error bits

    Out(kPort2 + 2 * CRS232Card::oRESET, 1, 1);
    EXPECT_EQ(card.m_cruOut[2], 0x7800u);
}

TEST_F(Rs232Card, DebuggerBlockAccess) {
    card.WriteBlock({0x12, 0x34}, 0, 0x4FFE, 2, -1);
    card.WriteBlock({0x77, 0x00, 0x88, 0x00}, 0, 0x5000, 4, -1);
    EXPECT_EQ(card.m_pioData, 0x88);
    ByteString out;
    EXPECT_EQ(card.ReadBlock(out, 0, 0x4FFE, 4, -1), 4);
    EXPECT_EQ(out, (ByteString{0x12, 0x34, 0x88, 0xFF}));
    out.clear();
    EXPECT_EQ(card.ReadBlock(out, 1, 0x4000, 4, -1), 0);
}

}  // namespace
