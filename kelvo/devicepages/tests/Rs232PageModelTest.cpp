// The RS232 page: TMS9902 bits at base + (p + 1) x >40, registers with their load-select
// writes on the real console, and the PIO byte.
#include "kelvo/devicepages/Rs232PageModel.h"
#include "kelvo/devicepages/tests/LoopRig.h"
#include "kelvo/devicepages/tests/PageRig.h"
#include "kelvo/target/Rs232Card.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;
using M = CRS232PageModel;

// Refreshing a page may read bits back from the real console. Dropping those test frames leaves
// the writes in their order, and the entries of the simulation stay in.
Log WithoutTests(Log log) {
    std::erase_if(log, [](const std::string& e) { return e.rfind("remote T", 0) == 0; });
    return log;
}

TEST(Rs232PageModel, SecondChipBitsSitAFurtherFortyOn) {
    PageRig rig;
    rig.Select(3);
    M page(*rig.app);
    page.OnSetActive();
    page.m_port = 1;
    rig.Take();
    page.m_uartOut[16] = true;  // "Enable RTS"
    page.SetCardBit(16);
    // Port 1 has its chip at >1300 + 2 * >40 = >1380, and bit 16 lies 2 * 16 = >20 further on, at
    // >13A0.
    EXPECT_EQ(WithoutTests(rig.Take()), Log{"remote S >13A0"});
    // The card's words are indexed by port + 1, so port 1 is word 2.
    EXPECT_EQ((static_cast<CRS232Card&>(*rig.S().m_rs232).m_cruOut[2] >> 16) & 1, 1u);
    EXPECT_TRUE(page.m_uartOut[16]);
    // A flag is the simulation's alone.
    page.m_uartIn[10] = true;
    page.SetUartBit(10);
    EXPECT_EQ(WithoutTests(rig.Take()), Log{});
    EXPECT_EQ((static_cast<CRS232Card&>(*rig.S().m_rs232).m_cruIn[2] >> 10) & 1, 1u);
    // The pair in the place of "Break transmission" writes bit 17 there.
    page.ForceUartBit(17, 1);
    EXPECT_EQ(WithoutTests(rig.Take()), Log{"remote S >13A2"});
}

TEST(Rs232PageModel, RegistersOnEachSystem) {
    struct RegisterCase {
        int reg;
        const char* typed;
        const char* shown;
        Log remote;
    };
    const RegisterCase cases[] = {
        {M::regOutRate, "FFF", "7FF", {"remote S >1356", "remote R >1358", "remote R >135A", "remote R >135C"}},
        {M::regEmit, "41", "41", {"remote R >1356", "remote R >1358", "remote R >135A", "remote R >135C"}},
        {M::regControl, "83", "83", {"remote R >1356", "remote R >1358", "remote R >135A", "remote S >135C"}},
        {M::regReceive, "55", "55", {}},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.typed);
        PageRig rig;
        rig.Select(3);
        CRS232Card& card = static_cast<CRS232Card&>(*rig.S().m_rs232);
        M page(*rig.app);
        page.OnSetActive();
        rig.Take();
        page.m_register = c.reg;
        page.m_value = c.typed;
        // Leaving the field is what cuts the typed value to the register's width, so it comes
        // before the set, as it would on screen.
        page.OnKillFocusRegister();
        EXPECT_EQ(page.m_value, c.shown);
        page.OnSetRegister();
        Log got = rig.Take();
        const std::size_t selects = c.remote.size();
        // Must hold before the range below is built, or its end iterator would run past the log.
        ASSERT_GE(got.size(), selects);
        EXPECT_EQ(Log(got.begin(), got.begin() + static_cast<long>(selects)), c.remote);
        // The data bits follow from bit 0 of the chip.
        if (selects) {
            EXPECT_EQ(got.size(), selects + (c.reg == M::regOutRate ? 11u : 8u));
            // Nine characters cover "remote " and the S or R with its blank, so the address is
            // compared whatever the value of bit 0.
            EXPECT_EQ(got[selects].substr(9), ">1340");
        }
        // Emptied so that the text checked next can come only from the read.
        page.m_value.clear();
        page.OnReadRegister();
        EXPECT_EQ(page.m_value, c.reg == M::regOutRate ? "7FF" : c.shown);
        if (c.reg == M::regOutRate) {
            EXPECT_EQ(card.m_transmitRate[0], 0x7FF);
        }
    }
}

TEST(Rs232PageModel, TheRealConsoleReadsAll32FlagsAndTheReceiveBuffer) {
    PageRig rig;
    rig.Select(2);
    M page(*rig.app);
    // Replies are used up in the order of the reads: first the 32 chip bits, of which only the
    // last is 1, then the 16 card bits. A change in the read order would shift the values.
    for (int i = 0; i < 32; ++i) rig.link.Reply({i == 31 ? 1 : 0});
    for (int i = 0; i < 16; ++i) rig.link.Reply({1});  // then the card's input bits
    page.OnSetActive();
    EXPECT_FALSE(page.Shown(1207));
    EXPECT_TRUE(page.m_uartIn[31]);
    EXPECT_FALSE(page.m_uartOut[31]);
    EXPECT_FALSE(page.m_uartIn[9]);
    const Log reads = rig.Take();
    EXPECT_EQ(reads.size(), 48u);
    EXPECT_EQ(reads[0], "remote T >1340");
    // Bit 31 lies at >1340 + 2 * 31 = >137E.
    EXPECT_EQ(reads[31], "remote T >137E");
    EXPECT_EQ(reads[32], "remote T >1300");
    EXPECT_TRUE(page.m_inBit[0]);
    // Bit 0 is read first and gets 0, bit 1 gets 1 and so on, so the odd bits are set and the byte
    // is >AA.
    for (int i = 0; i < 8; ++i) rig.link.Reply({i & 1});
    page.m_register = M::regReceive;
    page.OnReadRegister();
    EXPECT_EQ(page.m_value, "AA");
    page.m_register = M::regEmit;
    page.OnReadRegister();
    EXPECT_EQ(page.m_value, "");
    // "Read" beside "PIO:" shows the byte at >5000 with the card switched on.
    rig.Take();
    rig.link.Reply({0x5A});
    page.OnPioRead();
    EXPECT_EQ(page.m_pio, "5A");
    EXPECT_EQ(rig.Take(), Log{"remote read >5000 #1 cru >1300"});
    page.m_pio = "C3";
    page.OnPioSet();
    EXPECT_EQ(rig.Take(), Log{"remote write >5000 C3 cru >1300"});
}

TEST(Rs232PageModel, ThePioByteReachesThePortOnTheHookConsole) {
    LoopRig rig;
    rig.Start();
    CRS232Card& card = static_cast<CRS232Card&>(*rig.Console().m_rs232);
    M page(*rig.app);
    page.OnSetActive();
    page.m_pio = "A5";
    page.OnPioSet();
    EXPECT_EQ(card.m_pioData, 0xA5);
}

}  // namespace
