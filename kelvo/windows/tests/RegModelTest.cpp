/*
 * Checks the model behind a register window: 22 editable texts and eight status values, kept apart
 * from the simulated processor. Refresh copies the processor and one workspace into the texts and
 * remembers what it read; SetWorkspace and SetStatus later compare against that, write only edited
 * fields and log old and new values. The order therefore matters: Refresh, edit, then set. The
 * first tests use the model alone for its file format, report and input checks, and the later ones
 * run it against a machine with two filled workspaces.
 */
#include "kelvo/windows/registers/RegModel.h"

#include "WindowTestApp.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

namespace {

// Register k holds 0x1100 * k, so R5 is 5500 and R15 is FF00; a swapped register shows up at once
// in the file or the report.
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
        // The sixteen register texts must have consecutive indices starting at tR0.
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
    // The leading bytes pin the order of the fields: WS, PC, ST, Base, Grom as a lone zero length,
    // Workspace, then R0. Changing the order would make existing register files read wrongly.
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
    // Three bytes less leaves R15 with its length byte 4 and a single character, so 21 strings
    // read well and only the last one fails.
    std::vector<std::uint8_t> cut(out.Data().begin(), out.Data().end() - 3);
    plat::CArchive in(cut);
    CRegModel::Texts back;
    // Field 0 would be among those already read, so finding "keep" afterwards proves that nothing
    // is stored until all strings have arrived.
    back[0] = "keep";
    EXPECT_FALSE(CRegModel::ReadFile(in, back));
    EXPECT_EQ(back[0], "keep");
}

TEST(RegFile, TextReportHasTheNineLinesWithTheirExactSeparators) {
    CRegModel m;
    m.m_texts = SampleTexts();
    // Assigning m_texts directly leaves m_bits alone, so they are derived here. C002 sets the two
    // top bits, L and A, and leaves 2 in the low four bits, IM.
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
    // The argument is the text from before the edit, which is put back when the new one is not a
    // number.
    m.StEdited("8000");
    EXPECT_EQ(m.Field(CRegModel::tSt), "8000");
    m.Field(CRegModel::tSt) = "f00f";
    m.StEdited("8000");
    // An accepted text is put in upper case and the bits are renewed with it; the low digit F
    // gives an IM of 15.
    EXPECT_EQ(m.Field(CRegModel::tSt), "F00F");
    EXPECT_EQ(m.m_bits[CRegModel::bIm], 15);

    // L contributes 8000 and IM adds 2, which makes 8002.
    m.m_bits = {1, 0, 0, 0, 0, 0, 0, 2};
    m.StFromBits();
    EXPECT_EQ(m.Field(CRegModel::tSt), "8002");
    m.m_bits = {0, 0, 0, 0, 0, 0, 0, 2};
    m.StFromBits();
    EXPECT_EQ(m.Field(CRegModel::tSt), "   2");  // blank-padded, not zero-padded
}

TEST(RegModel, BitFieldsAcceptOnlyTheirRange) {
    struct Case {
        // Flags take 0 or 1 and IM takes 0 to 15, typed in decimal, which is why "F" is refused.
        // The huge values guard against narrowing before the range check: 4294967297 is 2^32 + 1
        // and would be cut down to an acceptable 1.
        CRegModel::Bit bit;
        const char* typed;
        bool accepted;
    } cases[] = {
        {CRegModel::bC, "1", true},   {CRegModel::bC, "2", false},  {CRegModel::bIm, "F", false},
        {CRegModel::bIm, "15", true}, {CRegModel::bIm, "16", false}, {CRegModel::bL, "-1", false},
        // One decimal number with blanks around it and nothing else.
        {CRegModel::bC, " 1 ", true}, {CRegModel::bIm, "\t+15\n", true}, {CRegModel::bC, "01", true},
        {CRegModel::bC, "1 2", false}, {CRegModel::bC, "1x", false}, {CRegModel::bC, "0x1", false},
        {CRegModel::bC, "", false}, {CRegModel::bC, "- 1", false},
        // A number too large for an int is out of range, whatever its lower bits are.
        {CRegModel::bC, "4294967297", false}, {CRegModel::bC, "-4294967295", false},
        {CRegModel::bIm, "99999999999999999999", false}, {CRegModel::bIm, "18446744073709551617", false},
    };
    for (const Case& c : cases) {
        int v = -1;
        EXPECT_EQ(CRegModel::CheckBit(c.bit, c.typed, v), c.accepted) << c.typed;
    }
    int v = -1;
    EXPECT_TRUE(CRegModel::CheckBit(CRegModel::bIm, "\t+15\n", v));
    EXPECT_EQ(v, 15);
}

TEST(RegModel, BaseTakesOnlyGromPortBasesAndPcLosesBitZero) {
    struct Case {
        // The text to fall back on. When it is no valid base itself, as with 1234, the field gets
        // 9800 instead.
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
    // The lowest bit is dropped because instructions lie at even addresses: A001 becomes A000.
    m.Field(CRegModel::tPc) = "a001";
    m.PcLostFocus("0000");
    EXPECT_EQ(m.Field(CRegModel::tPc), "A000");
}

class RegModelOnMachine : public ::testing::Test {
protected:
    void SetUp() override {
        w.m.Start(0x0100, 0x83E0, 0x2000);
        // The two workspaces adjoin, since 83C0 plus 32 bytes is 83E0. The values tell them apart:
        // 0C00 + k is register k of the first, 0E00 + k of the second.
        for (int k = 0; k < 16; ++k) w.m.Put(0x83C0 + 2 * k, {static_cast<std::uint16_t>(0x0C00 + k)});
        for (int k = 0; k < 16; ++k) w.m.Put(0x83E0 + 2 * k, {static_cast<std::uint16_t>(0x0E00 + k)});
        // The workspace choice must be in place before Refresh, which uses it to decide where to
        // read the registers.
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
    // ST 2000 has only its third bit from the top set, which is E.
    EXPECT_EQ(m.m_bits[CRegModel::bE], 1);
    EXPECT_EQ(m.Reg(0), "0E00");
    m.Field(CRegModel::tWorkspace) = "83c0";
    // Typing an address alone reads nothing; the registers change with this call, which also puts
    // the address in upper case.
    m.Refresh(w.S());
    EXPECT_EQ(m.Field(CRegModel::tWorkspace), "83C0");
    EXPECT_EQ(m.Reg(0), "0C00");
    EXPECT_EQ(m.Reg(15), "0C0F");
}

TEST_F(RegModelOnMachine, SetWritesTheSimulationAndLogsOnlyRealChanges) {
    ASSERT_TRUE(m.SetWorkspace(*w.app, w.S()));
    m.SetStatus(*w.app, w.S());
    // Setting without an edit succeeds, yet leaves no entry in the log.
    EXPECT_EQ(w.PatchLog().find("Modified"), std::string::npos);

    m.Reg(3) = "beef";
    ASSERT_TRUE(m.SetWorkspace(*w.app, w.S()));
    // R3 lies at 83E0 + 2 * 3 = 83E6.
    EXPECT_EQ(w.m.Word(0x83E6), 0xBEEF);
    EXPECT_NE(w.PatchLog().find("Modified WS 83E0 = 0E00,0E01,0E02,0E03,0E04"), std::string::npos);
    EXPECT_NE(w.PatchLog().find(" -> 0E00,0E01,0E02,BEEF,"), std::string::npos);

    m.Field(CRegModel::tPc) = "0200";
    m.SetStatus(*w.app, w.S());
    EXPECT_EQ(w.S().m_pc, 0x0200);
    EXPECT_NE(w.PatchLog().find("Modified registers = WS=83E0 PC=0100 ST=2000"), std::string::npos);
}

// Without a Refresh there is nothing to compare with, so each field holding a number counts as
// changed. Only R0 has one; the empty registers appear as bare commas in the log.
TEST(RegModel, BeforeAnyReadEveryNumberIsWrittenWithTheOldValueUnknown) {
    WindowTestApp w;
    CRegModel m;
    m.Field(CRegModel::tWorkspace) = "83C0";
    m.Reg(0) = "1234";
    ASSERT_TRUE(m.SetWorkspace(*w.app, w.S()));
    EXPECT_EQ(w.m.Word(0x83C0), 0x1234);
    EXPECT_NE(w.PatchLog().find("Modified WS 83C0 = Unknown -> 1234,,"), std::string::npos);
}

// What the program does between a refresh and a "Set" stays: only the fields the user
// changed are written, and the log names only them.
TEST_F(RegModelOnMachine, SetWritesOnlyTheFieldsTheUserChanged) {
    // The program moves on behind the window: R5, WP and ST change.
    w.m.Put(0x83EA, {0x5555});
    // From here the live WP differs from the WS field. "= WS" still means the field, so the edit
    // below must land in 83E0 and not in 8300.
    w.S().m_wp = 0x8300;
    w.S().m_st = 0x4000;

    m.Reg(3) = "beef";
    ASSERT_TRUE(m.SetWorkspace(*w.app, w.S()));
    EXPECT_EQ(w.m.Word(0x83E6), 0xBEEF);
    EXPECT_EQ(w.m.Word(0x83EA), 0x5555) << "R5 was not edited";
    // The old values in the log are those last read: R5 appears as 0E05 on both sides although
    // memory now holds 5555.
    EXPECT_NE(w.PatchLog().find("Modified WS 83E0 = 0E00,0E01,0E02,0E03,0E04,0E05,0E06,0E07,0E08,0E09,0E0A,"
                                "0E0B,0E0C,0E0D,0E0E,0E0F -> 0E00,0E01,0E02,BEEF,0E04,0E05,"),
              std::string::npos);

    m.Field(CRegModel::tPc) = "0200";
    m.SetStatus(*w.app, w.S());
    EXPECT_EQ(w.S().m_pc, 0x0200);
    EXPECT_EQ(w.S().m_wp, 0x8300) << "WS was not edited";
    EXPECT_EQ(w.S().m_st, 0x4000) << "ST was not edited";
    const std::string log = w.PatchLog();
    const std::size_t line = log.find("Modified registers = WS=83E0 PC=0100 ST=2000");
    ASSERT_NE(line, std::string::npos);
    // The search starts at the entry found above, so that the new values are matched in or after
    // it and not in an earlier entry.
    EXPECT_NE(log.find("-> WS=83E0 PC=0200 ST=2000", line), std::string::npos);
}

TEST_F(RegModelOnMachine, AnUnchangedSetWritesNothing) {
    // R0 and PC now differ from what the window shows; writing the shown values back would undo
    // the program's own progress.
    w.m.Put(0x83E0, {0x1111});
    w.S().m_pc = 0x0300;
    ASSERT_TRUE(m.SetWorkspace(*w.app, w.S()));
    m.SetStatus(*w.app, w.S());
    EXPECT_EQ(w.m.Word(0x83E0), 0x1111);
    EXPECT_EQ(w.S().m_pc, 0x0300);
    // A field emptied by the user holds no number: nothing is written for it either.
    m.Field(CRegModel::tWs).clear();
    // The empty text does differ from the 83E0 that was read, but it gives no number to write, so
    // WP stays.
    m.SetStatus(*w.app, w.S());
    EXPECT_EQ(w.S().m_wp, 0x83E0);
    EXPECT_EQ(w.PatchLog().find("Modified"), std::string::npos);
}

// Registers read from one workspace are not copied into another one.
TEST_F(RegModelOnMachine, AWorkspaceMovedSinceTheReadWritesNothingAndSaysSo) {
    plat::ScriptedPrompt prompt;
    // Declared after prompt, so it is destroyed first, while the prompt still exists.
    plat::PromptGuard guard{prompt};
    struct Case {
        const char* combo;
        const char* ws;
    } cases[] = {
        {"83C0", "83E0"},  // another workspace chosen in the combo box
        {"= WS", "83C0"},  // "= WS" and another WS typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        // Clearing the record lets the count below stand for this case alone.
        prompt.asked.clear();
        m.Field(CRegModel::tWorkspace) = c.combo;
        m.Field(CRegModel::tWs) = c.ws;
        m.Reg(0) = "1234";
        // Both cases resolve to 83C0 while the registers came from 83E0. The refusal leaves both
        // workspaces untouched, since writing would mix values of one into the other.
        EXPECT_FALSE(m.SetWorkspace(*w.app, w.S()));
        EXPECT_EQ(w.m.Word(0x83C0), 0x0C00);
        EXPECT_EQ(w.m.Word(0x83E0), 0x0E00);
        EXPECT_EQ(m.Reg(0), "1234") << "the edit stays on screen";
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text,
                  "The workspace changed since the registers were read: press \"Read\" to read there first.");
    }
    EXPECT_EQ(w.PatchLog().find("Modified"), std::string::npos);

    // After "Read" there, the edit lands.
    m.Field(CRegModel::tWorkspace) = "83C0";
    // The read makes 83C0 the workspace to compare with and replaces the pending edit, so R0 has
    // to be typed again.
    m.Refresh(w.S());
    m.Reg(0) = "1234";
    ASSERT_TRUE(m.SetWorkspace(*w.app, w.S()));
    EXPECT_EQ(w.m.Word(0x83C0), 0x1234);
    // R1 keeps 0C01; a copy from the other workspace would have left 0E01 here.
    EXPECT_EQ(w.m.Word(0x83C2), 0x0C01);
}

// A workspace text that is neither "= WS" nor a number gives no address, so the pending R0 edit is
// refused, with no write and no log entry.
TEST_F(RegModelOnMachine, WorkspaceWithoutANumberDoesNothing) {
    m.Field(CRegModel::tWorkspace) = "none";
    m.Reg(0) = "1234";
    EXPECT_FALSE(m.SetWorkspace(*w.app, w.S()));
    EXPECT_EQ(w.m.Word(0x83E0), 0x0E00);
    EXPECT_EQ(w.PatchLog().find("Modified"), std::string::npos);
}

}  // namespace
