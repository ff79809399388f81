#include "kelvo/windows/registers/RegModel.h"

#include "WindowTestApp.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

namespace {

CRegModel::Texts SampleTexts() {
    CRegModel::Texts t;
    t[CRegModel::tWs] = "83E0";
    t[CRegModel::tPc] = "0024";
    t[CRegModel::tSt] = "C002";
    t[CRegModel::tBase] = "9800";
    t[CRegModel::tGrom] = "";  // an empty field is an empty string
    t[CRegModel::tWorkspace] = "= WS";
    for (int k = 0; k < 16; ++k) {
        char b[8];
        std::snprintf(b, sizeof b, "%04X", 0x1100 * k);
        t[CRegModel::tR0 + k] = b;
    }
    return t;
}

TEST(RegFile, WritesTheTwentyTwoTextsAsArchivedStringsAndReadsThemBack) {
    const CRegModel::Texts texts = SampleTexts();
    plat::CArchive out;
    CRegModel::WriteFile(out, texts);
    const std::vector<std::uint8_t>& bytes = out.Data();
    // 20 four-digit texts, "= WS" and one empty text: a length byte before each.
    ASSERT_EQ(bytes.size(), 20u * 5 + 5 + 1);
    const std::vector<std::uint8_t> head = {4, '8', '3', 'E', '0', 4, '0', '0', '2', '4', 4, 'C', '0', '0', '2',
                                            4, '9', '8', '0', '0', 0, 4, '=', ' ', 'W', 'S', 4, '0', '0', '0', '0'};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);

    plat::CArchive in(bytes);
    CRegModel::Texts back;
    ASSERT_TRUE(CRegModel::ReadFile(in, back));
    EXPECT_EQ(back, texts);
}

TEST(RegFile, AFileShortOfTwentyTwoStringsIsRefusedAndChangesNothing) {
    plat::CArchive out;
    CRegModel::WriteFile(out, SampleTexts());
    std::vector<std::uint8_t> cut(out.Data().begin(), out.Data().end() - 3);
    plat::CArchive in(cut);
    CRegModel::Texts back;
    back[0] = "keep";
    EXPECT_FALSE(CRegModel::ReadFile(in, back));
    EXPECT_EQ(back[0], "keep");
}

TEST(RegFile, TextReportHasTheNineLinesWithTheirExactSeparators) {
    CRegModel m;
    m.m_texts = SampleTexts();
    ASSERT_TRUE(m.TakeBitsFromSt());
    EXPECT_EQ(m.TextReport(),
              "WS 83E0  PC 0024  ST C002\r\n"
              "1 1 0 0 0 0 0 2\r\n"
              "L A E C O P X IM\r\n"
              "Grom   Base 9800\r\n"
              "Workspace = WS\r\n"
              "R0 0000  R4 4400  R8  8800  R12 CC00\r\n"
              "R1 1100  R5 5500  R9  9900  R13 DD00\r\n"
              "R2 2200  R6 6600  R10 AA00  R14 EE00\r\n"
              "R3 3300  R7 7700  R11 BB00  R15 FF00\r\n");
}

TEST(RegModel, StatusBitsFollowStAndStFollowsTheBits) {
    CRegModel m;
    m.Field(CRegModel::tSt) = "8000";
    ASSERT_TRUE(m.TakeBitsFromSt());
    EXPECT_EQ(m.m_bits, (std::array<int, 8>{1, 0, 0, 0, 0, 0, 0, 0}));

    // A text with anything behind the number is undone.
    m.Field(CRegModel::tSt) = "80g0";
    m.StEdited("8000");
    EXPECT_EQ(m.Field(CRegModel::tSt), "8000");
    m.Field(CRegModel::tSt) = "f00f";
    m.StEdited("8000");
    EXPECT_EQ(m.Field(CRegModel::tSt), "F00F");
    EXPECT_EQ(m.m_bits[CRegModel::bIm], 15);

    m.m_bits = {1, 0, 0, 0, 0, 0, 0, 2};
    m.StFromBits();
    EXPECT_EQ(m.Field(CRegModel::tSt), "8002");
    m.m_bits = {0, 0, 0, 0, 0, 0, 0, 2};
    m.StFromBits();
    EXPECT_EQ(m.Field(CRegModel::tSt), "   2");  // blank-padded, not zero-padded
}

TEST(RegModel, BitFieldsAcceptOnlyTheirRange) {
    struct Case {
        CRegModel::Bit bit;
        const char* typed;
        bool accepted;
    } cases[] = {
        {CRegModel::bC, "1", true},   {CRegModel::bC, "2", false},  {CRegModel::bIm, "F", false},
        {CRegModel::bIm, "15", true}, {CRegModel::bIm, "16", false}, {CRegModel::bL, "-1", false},
    };
    for (const Case& c : cases) {
        int v = -1;
        EXPECT_EQ(CRegModel::CheckBit(c.bit, c.typed, v), c.accepted) << c.typed;
    }
}

TEST(RegModel, BaseTakesOnlyGromPortBasesAndPcLosesBitZero) {
    struct Case {
        const char* old;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"9800", "9804", "9804"}, {"9808", "9805", "9808"}, {"9808", "9900", "9808"},
        {"1234", "9900", "9800"}, {"9800", "98fc", "98FC"}, {"9804", "zz", "9804"},
    };
    for (const Case& c : cases) {
        CRegModel m;
        m.Field(CRegModel::tBase) = c.typed;
        m.BaseLostFocus(c.old);
        EXPECT_EQ(m.Field(CRegModel::tBase), c.shown) << c.typed;
    }
    CRegModel m;
    m.Field(CRegModel::tPc) = "a001";
    m.PcLostFocus("0000");
    EXPECT_EQ(m.Field(CRegModel::tPc), "A000");
}

class RegModelOnMachine : public ::testing::Test {
protected:
    void SetUp() override {
        w.m.Start(0x0100, 0x83E0, 0x2000);
        for (int k = 0; k < 16; ++k) w.m.Put(0x83C0 + 2 * k, {static_cast<std::uint16_t>(0x0C00 + k)});
        for (int k = 0; k < 16; ++k) w.m.Put(0x83E0 + 2 * k, {static_cast<std::uint16_t>(0x0E00 + k)});
        m.Field(CRegModel::tWorkspace) = "= WS";
        m.Refresh(w.S());
    }
    WindowTestApp w;
    CRegModel m;
};

TEST_F(RegModelOnMachine, RefreshShowsTheProcessorAndTheChosenWorkspace) {
    EXPECT_EQ(m.Field(CRegModel::tWs), "83E0");
    EXPECT_EQ(m.Field(CRegModel::tPc), "0100");
    EXPECT_EQ(m.Field(CRegModel::tSt), "2000");
    EXPECT_EQ(m.m_bits[CRegModel::bE], 1);
    EXPECT_EQ(m.Reg(0), "0E00");
    m.Field(CRegModel::tWorkspace) = "83c0";
    m.Refresh(w.S());
    EXPECT_EQ(m.Field(CRegModel::tWorkspace), "83C0");
    EXPECT_EQ(m.Reg(0), "0C00");
    EXPECT_EQ(m.Reg(15), "0C0F");
}

TEST_F(RegModelOnMachine, SetWritesTheSimulationAndLogsOnlyRealChanges) {
    ASSERT_TRUE(m.SetWorkspace(*w.app, w.S()));
    m.SetStatus(*w.app, w.S());
    EXPECT_EQ(w.PatchLog().find("Modified"), std::string::npos);

    m.Reg(3) = "beef";
    ASSERT_TRUE(m.SetWorkspace(*w.app, w.S()));
    EXPECT_EQ(w.m.Word(0x83E6), 0xBEEF);
    EXPECT_NE(w.PatchLog().find("Modified WS 83E0 = 0E00,0E01,0E02,0E03,0E04"), std::string::npos);
    EXPECT_NE(w.PatchLog().find(" -> 0E00,0E01,0E02,BEEF,"), std::string::npos);

    m.Field(CRegModel::tPc) = "0200";
    m.SetStatus(*w.app, w.S());
    EXPECT_EQ(w.S().m_pc, 0x0200);
    EXPECT_NE(w.PatchLog().find("Modified registers = WS=83E0 PC=0100 ST=2000"), std::string::npos);
}

TEST_F(RegModelOnMachine, AnotherWorkspaceWithoutReadLogsTheOldValueUnknown) {
    m.Field(CRegModel::tWorkspace) = "83C0";
    ASSERT_TRUE(m.SetWorkspace(*w.app, w.S()));
    EXPECT_NE(w.PatchLog().find("Modified WS 83C0 = Unknown -> 0E00,"), std::string::npos);
}

TEST_F(RegModelOnMachine, WorkspaceWithoutANumberDoesNothing) {
    m.Field(CRegModel::tWorkspace) = "none";
    m.Reg(0) = "1234";
    EXPECT_FALSE(m.SetWorkspace(*w.app, w.S()));
    EXPECT_EQ(w.m.Word(0x83E0), 0x0E00);
    EXPECT_EQ(w.PatchLog().find("Modified"), std::string::npos);
}

}  // namespace
