// What each reset kind reaches: the RAMdisk and the console are in the reset order; the
// SAMS card, the p-code card, the GramKarte and the cartridge port are not.
#include <gtest/gtest.h>

#include "kelvo/target/AmsCard.h"
#include "kelvo/target/tests/TestMachine.h"

namespace {

class ResetKinds : public ::testing::TestWithParam<int> {};

TEST_P(ResetKinds, OnlyTheResetOrderIsReached) {
    const int kind = GetParam();
    TestMachine m;
    CSimulator& s = m.S();
    CCard* const ramdisk = s.m_ramdisk;
    CCard* const sams = s.m_sams;
    ramdisk->m_cruOut = 0x8003;
    sams->m_cruOut = 0x0003;
    s.m_pcode->m_cruOut = 0x0011;
    s.m_karte->m_cruOut = 0x0011;
    s.m_console->m_cruOut = 0x0005;
    static_cast<CAmsCard*>(sams)->m_mapper[10] = 0x23;
    s.m_console->m_gromAddress = 0x1234;
    s.m_console->m_readToggle = 0;
    s.m_pcode->m_gromAddress = 0x0100;
    s.m_karte->m_gromAddress = 0x0200;
    s.m_cartridge->m_gromAddress = 0x6300;

    s.Reset(kind);

    const bool devices = kind != 0;
    EXPECT_EQ(ramdisk->m_cruOut, devices ? 0u : 0x8003u);
    EXPECT_EQ(s.m_console->m_gromAddress, devices ? 0 : 0x1234);
    EXPECT_EQ(s.m_console->m_readToggle, devices ? 1 : 0);
    // The console's GROM reset leaves its CRU output bits alone.
    EXPECT_EQ(s.m_console->m_cruOut, 0x0005u);
    EXPECT_EQ(sams->m_cruOut, 0x0003u);
    EXPECT_EQ(static_cast<CAmsCard*>(sams)->m_mapper[10], 0x23);
    EXPECT_EQ(s.m_pcode->m_cruOut, 0x0011u);
    EXPECT_EQ(s.m_karte->m_cruOut, 0x0011u);
    EXPECT_EQ(s.m_pcode->m_gromAddress, 0x0100);
    EXPECT_EQ(s.m_karte->m_gromAddress, 0x0200);
    EXPECT_EQ(s.m_cartridge->m_gromAddress, 0x6300);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ResetKinds, ::testing::Values(0, 1, 2, 3));

}  // namespace
