/*
 * Runs the disassembly view's model against a simulated machine with a few known words or GROM
 * bytes in memory, and checks the comment file's text format on plain maps. A test sets the inputs
 * the window's controls would hold (address, language, device, page, line count), then calls
 * LanguageChange() or Equal(), and only then reads the rows, because setting an input does not
 * refill them. Comments and breakpoints reach the rows through maps owned by the application
 * object, looked up by a 32-bit key holding page, device and address. The comment file tests need
 * no machine.
 */
#include "kelvo/windows/disassembly/AssmModel.h"
#include "kelvo/windows/disassembly/AssmCommentFile.h"

#include "WindowTestApp.h"
#include "kelvo/target/Bp.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

namespace {

// >0100 LI R0,>1234 / >0104 INC R0 / >0106 JMP >0104, then NOPs (JMP $+2).
const std::vector<std::uint16_t> kProgram = {0x0200, 0x1234, 0x0580, 0x10FE};

class AssmModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // >80 words cover >0100 to >01FF. The fill goes in first and the program then overwrites
        // its first four words, so the rows after the JMP are one-word instructions of known
        // length.
        std::vector<std::uint16_t> fill(0x80, 0x1000);
        w.m.Put(0x0100, fill);
        w.m.Put(0x0100, kProgram);
        w.m.Start(0x0100, 0x83E0);
        model.SetLines(4);
    }
    std::vector<int> Addresses() const {
        std::vector<int> a;
        for (const auto& r : model.m_rows) a.push_back(r.address);
        return a;
    }
    // The model is built from this object, so it has to be declared, and thereby constructed,
    // before the model.
    WindowTestApp w;
    CAssmModel model{*w.app, w.S()};
};

TEST_F(AssmModelTest, RowsCarryAddressTextValuesAndThePcMarker) {
    model.LanguageChange();
    ASSERT_EQ(model.m_rows.size(), 4u);
    EXPECT_EQ(Addresses(), (std::vector<int>{0x0100, 0x0104, 0x0106, 0x0108}));
    EXPECT_EQ(model.m_rows[0].addr, "0100 >>");
    EXPECT_EQ(model.m_rows[0].values, ">0200,>1234");
    EXPECT_NE(model.m_rows[0].text.find("LI"), std::string::npos);
    EXPECT_EQ(model.m_rows[1].addr, "0104");
    EXPECT_EQ(model.m_rows[1].values, ">0580");
    EXPECT_EQ(model.m_firstLength, 4);
    // The four rows take 4 + 2 + 2 + 2 = 10 bytes, and >0100 + 10 gives the next address >010A.
    EXPECT_EQ(model.m_blockLength, 10);
    EXPECT_EQ(model.m_next, 0x010A);
    EXPECT_EQ(model.Listing().substr(0, 5), "0100 ");
    // The values stand between two tabs; nothing follows the second one because this row has no
    // comment.
    EXPECT_NE(model.Listing().find("\t>0200,>1234\t\r\n"), std::string::npos);
}

TEST_F(AssmModelTest, CurrFollowsThePcHalfAWindowAtATime) {
    model.LanguageChange();
    ASSERT_EQ(model.m_start, 0x0100);
    // The cases build on each other: each starts from the window the previous one left. After the
    // second, for instance, the rows are >0106, >0108, >010A and >010C, so the PC is back inside
    // the window.
    struct Case {
        int pc;
        int start;
    } cases[] = {
        {0x0106, 0x0100},  // inside the rows: the window stays
        {0x010C, 0x0106},  // past the last row by no more than the line count: old middle row
        {0x0400, 0x0400},  // far away: start at the PC
        {0x0200, 0x0200},  // below the start: start at the PC
    };
    for (const Case& c : cases) {
        w.S().m_pc = static_cast<std::uint16_t>(c.pc);
        // The PC is written straight into the system, so the window does not move until Equal()
        // looks at it again.
        model.Equal();
        EXPECT_EQ(model.m_start, c.start) << std::hex << c.pc;
    }
}

// The address text is both input and output: a step starts from what was typed and writes back
// where it landed. Up from 0 is 0 - 2, which in 16 bits is >FFFE; the block step goes from >0106
// back by >20 to >00E6.
TEST_F(AssmModelTest, TypedAddressesMoveAndWrapAtSixteenBits) {
    model.m_address = "0";
    model.UpLine();
    EXPECT_EQ(model.m_start, 0xFFFE);
    EXPECT_EQ(model.m_address, "FFFE");
    model.m_address = "0104";
    model.DownLine();
    EXPECT_EQ(model.m_start, 0x0106);
    model.UpBlock();
    EXPECT_EQ(model.m_start, 0x00E6);
}

// The device sits in bits 16 to 19 of the key, 0 meaning any device. The first comment's key is
// therefore >7FF80104 and the second's >7FF00106; the row lookup has to try both forms.
TEST_F(AssmModelTest, CommentsAndBreakpointMarksUseTheMostSpecificKeyThatExists) {
    // A comment for every page of the console (device 8), and one for any device.
    w.app->m_comments[0x7FF00000u | (8u << 16) | 0x0104] = "count up";
    w.app->m_comments[0x7FF00000u | 0x0106] = "loop";
    auto bp = std::make_unique<CBp>();
    bp->m_type = CBp::tPc;
    bp->m_key = 0xFFF00000u | 0x0104;
    bp->m_size = 1;
    bp->m_active = 0;
    // The map takes over the breakpoint here; bp is empty afterwards and must not be used again.
    w.app->m_bpMaps[0].Add(std::move(bp));
    model.m_device = 8;  // "Console"
    model.LanguageChange();
    ASSERT_GE(model.m_rows.size(), 3u);
    EXPECT_EQ(model.m_rows[1].comment, "count up");
    // The breakpoint's key names no device, yet it marks the row while device 8 is selected. The
    // "o" is the mark of an inactive one.
    EXPECT_EQ(model.m_rows[1].bp, "o");
    EXPECT_EQ(model.m_rows[2].comment, "loop");
    EXPECT_EQ(model.m_rows[0].bp, "");
    model.m_device = 0;  // "Current" sees only the any-device comment
    model.Equal();
    EXPECT_EQ(model.m_rows[1].comment, "");
    EXPECT_EQ(model.m_rows[2].comment, "loop");
}

TEST_F(AssmModelTest, LanguageChangeRebuildsListsAndCountsFmtLevels) {
    model.m_language = CAssmModel::langGpl;
    model.LanguageChange();
    // 7 entries of the GPL list's own and then 16 CRU bases make 23; the 9900 list below has 13
    // before its CRU bases, so 29.
    EXPECT_EQ(model.m_deviceList.size(), 23u);
    EXPECT_EQ(model.m_pageList.size(), 17u);
    EXPECT_EQ(model.m_pageList[1], "9800");
    EXPECT_EQ(model.m_label, "Base:");
    model.m_language = CAssmModel::langFmt;
    model.LanguageChange();
    EXPECT_EQ(model.m_fmt, 1);
    for (int i = 0; i < 2; ++i) {
        // This entry acts as a command: LanguageChange() raises the level by one and puts the
        // language back to langFmt. It therefore has to be chosen anew for each step, and two
        // steps from level 1 give 3.
        model.m_language = CAssmModel::langLoopInc;
        model.LanguageChange();
    }
    EXPECT_EQ(model.m_fmt, 3);
    EXPECT_EQ(model.m_language, CAssmModel::langFmt);
    model.m_language = CAssmModel::lang9900;
    model.LanguageChange();
    EXPECT_EQ(model.m_deviceList.size(), 29u);
    // The CRU entries begin at index 13 with base >1000 and go up by >100, so the one three
    // further on is >1300.
    EXPECT_EQ(model.m_deviceList[13 + 3], "CRU 1300");
    EXPECT_EQ(model.m_label, "Page:");
}

TEST_F(AssmModelTest, WorkspaceRecordRestoresLanguageAddressDeviceAndBase) {
    model.m_language = CAssmModel::langGpl;
    model.LanguageChange();
    model.m_address = "6000";
    model.m_device = 2;
    model.m_page = "9804";
    // An archive made empty is written to, one made from bytes is read from; the same Serialize()
    // serves both directions.
    plat::CArchive out;
    model.Serialize(out);
    EXPECT_EQ(out.Data().size(), 24u);

    CAssmModel back(*w.app, w.S());
    plat::CArchive in(out.Data());
    back.Serialize(in);
    // SetLines() was not called on this second model, so the 4 can only come from the record.
    EXPECT_EQ(back.m_lines, 4);
    EXPECT_EQ(back.m_language, CAssmModel::langGpl);
    EXPECT_EQ(back.m_address, "6000");
    EXPECT_EQ(back.m_device, 2);
    EXPECT_EQ(back.m_page, "9804");
}

TEST(CommentFile, WritesNonEmptyCommentsThenTheEndLine) {
    std::map<std::uint32_t, std::string> none;
    EXPECT_EQ(WriteCommentFile(none), "_\r\n");
    // The map orders its keys as unsigned numbers, which gives the file its order. The entry with
    // the empty text gets no line.
    std::map<std::uint32_t, std::string> c = {{0x7FF00104u, "count up"}, {0x80050123u, ""}, {0xBFF06000u, "GPL start"}};
    EXPECT_EQ(WriteCommentFile(c), "7FF00104; count up\r\nBFF06000; GPL start\r\n_\r\n");
}

TEST(CommentFile, ReadingMergesAndKeepsWhatTheFileDoesNotName) {
    std::map<std::uint32_t, std::string> c = {{0x7FF00104u, "old"}, {0x00000200u, "kept"}};
    ReadCommentFile("7FF00104; new\r\n"
                    "7FF00106;tight\r\n"
                    "7FF00108;    \r\n"
                    "no key here\r\n"
                    "BFF06000; GPL start\r\n"
                    "_\r\n"
                    "7FF0010A; after the end\r\n",
                    c);
    EXPECT_EQ(c.at(0x7FF00104u), "new");
    EXPECT_EQ(c.at(0x7FF00106u), "tight");
    // Blanks alone after the key still make an entry, with an empty text. WriteCommentFile() skips
    // such an entry, so it is erased below before the two maps are compared.
    EXPECT_EQ(c.at(0x7FF00108u), "");
    EXPECT_EQ(c.at(0xBFF06000u), "GPL start");
    EXPECT_EQ(c.at(0x00000200u), "kept");
    EXPECT_EQ(c.count(0x7FF0010Au), 0u);
    // Read back what was written: the same map.
    std::map<std::uint32_t, std::string> again;
    ReadCommentFile(WriteCommentFile(c), again);
    c.erase(0x7FF00108u);
    EXPECT_EQ(again, c);
}

TEST(CommentFile, AFileCutShortOrNotTextChangesNoComment) {
    const std::map<std::uint32_t, std::string> before = {{0x100u, "kept"}};
    // The length 19 is passed for the text with the NUL byte because a string built from the bare
    // literal would end at that byte, and the case would then only repeat the one without an end
    // line.
    const std::string cases[] = {
        "00000100; one\r\n00000102; two",                  // no "_" line
        "",                                                  // nothing at all
        std::string("00000100; o\0ne\r\n_\r\n", 19),        // a NUL byte: no text
    };
    for (const std::string& text : cases) {
        std::map<std::uint32_t, std::string> c = before;
        EXPECT_FALSE(ReadCommentFile(text, c)) << text;
        EXPECT_EQ(c, before) << text;
    }
    // The end line alone is a complete file without comments. Reading it succeeds and, since
    // reading merges, removes nothing.
    std::map<std::uint32_t, std::string> c = before;
    EXPECT_TRUE(ReadCommentFile("_\r\n", c));
    EXPECT_EQ(c, before);
}

}  // namespace

namespace {

// GPL at GROM >0020: CLR @>837E / FMT / HTEX 'HI' / FEND / RTN.
const ByteString kGpl = {0x86, 0x7E, 0x08, 0x01, 'H', 'I', 0xFB, 0x00};

class AssmGplTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The bytes must all have arrived before a row is worth checking; a failed ASSERT here
        // keeps the test body from running.
        ASSERT_EQ(w.S().WriteDeviceMemory(kGpl, spaceGrom, 0x0020, static_cast<int>(kGpl.size()), 0, 0x9800),
                  static_cast<int>(kGpl.size()));
        // >83FA is R13 of a workspace at >83E0 (>83E0 + 2 * 13), where the GPL interpreter keeps
        // its GROM base.
        w.m.Put(0x83FA, {0x9800});
        model.SetLines(4);
        model.m_language = CAssmModel::langGpl;
        model.m_address = "0020";
        model.LanguageChange();
    }
    WindowTestApp w;
    CAssmModel model{*w.app, w.S()};
};

// The instructions take 2, 1, 3 and 1 bytes, hence the rows at >0020, >0022, >0023 and >0026. The
// byte >01 means HTEX only inside the block, so the level has to pass from row to row.
TEST_F(AssmGplTest, RowsFollowTheGplInstructionsIntoAndOutOfFmt) {
    ASSERT_EQ(model.m_rows.size(), 4u);
    EXPECT_EQ(model.m_rows[0].address, 0x0020);
    EXPECT_EQ(model.m_rows[0].values, ">86,7E");
    EXPECT_EQ(model.m_rows[1].address, 0x0022);
    EXPECT_EQ(model.m_rows[2].address, 0x0023);  // inside the FMT block
    EXPECT_EQ(model.m_rows[2].values, ">01,48,49");
    EXPECT_NE(model.m_rows[2].text.find("HTEX"), std::string::npos);
    EXPECT_EQ(model.m_rows[3].address, 0x0026);
    EXPECT_EQ(model.m_fmtAfterFirst, 0);
    // The fourth row is the FEND at >0026, which closes the block, so the level is 0 again after
    // it.
    EXPECT_EQ(model.m_fmtAfterLast, 0);
    // One row down starts at the FMT opcode, two rows down inside the block with the
    // FMT state reached there.
    model.DownLine();
    EXPECT_EQ(model.m_start, 0x0022);
    model.DownLine();
    EXPECT_EQ(model.m_start, 0x0023);
    EXPECT_EQ(model.m_fmt, 1);
    EXPECT_EQ(model.m_rows[0].values, ">01,48,49");
}

TEST_F(AssmGplTest, CurrMovingToTheMiddleRowDisassemblesItInItsOwnFmtState) {
    // Three rows: CLR, FMT (the middle row), HTEX; the FMT opcode itself is read outside
    // the block.
    model.SetLines(3);
    model.m_address = "Curr";
    // In GPL the current address is the GROM address, not the PC.
    w.S().SetGromAddress(0x0020, 0x9800);
    model.Equal();
    ASSERT_EQ(model.m_rows.size(), 3u);
    ASSERT_EQ(model.m_start, 0x0020);
    ASSERT_EQ(model.m_middle, 0x0022);
    const std::string fmtRow = model.m_rows[1].text;
    // The GROM address runs just past the last row: the window moves half a page.
    w.S().SetGromAddress(0x0027, 0x9800);
    model.Equal();
    ASSERT_EQ(model.m_start, 0x0022);
    ASSERT_FALSE(model.m_rows.empty());
    EXPECT_EQ(model.m_rows[0].text, fmtRow);
    EXPECT_EQ(model.m_rows[0].values, ">08");
}

TEST_F(AssmGplTest, GromCommentsKeepTheirTopBitAndMatchAnyPort) {
    // Any device, any port: the most general GROM key.
    w.app->m_comments[0x80000000u | 0x3FF00000u | 0x0022] = "format";
    model.Equal();
    ASSERT_GE(model.m_rows.size(), 2u);
    EXPECT_EQ(model.m_rows[1].comment, "format");
    const std::string file = WriteCommentFile(w.app->m_comments);
    EXPECT_EQ(file.substr(0, 10), "BFF00022; ");
    std::map<std::uint32_t, std::string> back;
    ReadCommentFile(file, back);
    EXPECT_EQ(back, w.app->m_comments);
}

}  // namespace

namespace {

TEST_F(AssmModelTest, CruEntriesStandForTheCardAtThatBase) {
    model.LanguageChange();
    model.m_device = 13 + 3;  // "CRU 1300"
    EXPECT_EQ(model.m_deviceList[16], "CRU 1300");
    EXPECT_EQ(model.KeyDevice(), w.S().DeviceFromCruBase(0x1300));
    model.m_language = CAssmModel::langGpl;
    // The language and device are set without LanguageChange(), so KeyDevice() has to work from
    // these two fields and not from the list last built. Index 10 of the GPL list is the same
    // >1300 as index 16 of the 9900 list.
    model.m_device = 7 + 3;
    EXPECT_EQ(model.KeyDevice(), w.S().DeviceFromCruBase(0x1300));
    model.m_device = 3;  // "Cartridge" in the GPL list
    EXPECT_EQ(model.KeyDevice(), 9);
}

// The key of a comment line, read from its start as a hexadecimal number; a line whose
// number is longer than the 32 bits of a key names no comment, as a line without one.
TEST(CommentFile, EachLineTakesTheKeyItBeginsWith) {
    // The comment starts at the tenth character, however long the number was. With a leading blank
    // the ";" is that character and stays in the text; with fourteen digits the last five go into
    // both the key and the text. A minus sign negates in 32 bits, so -1 gives >FFFFFFFF.
    const struct {
        const char* line;
        bool named;
        std::uint32_t key;
        const char* comment;
    } cases[] = {
        {"0000A000; plain", true, 0xA000u, "plain"},
        {"0000a00a; lower case", true, 0xA00Au, "lower case"},
        {"0x00A004; prefix", true, 0xA004u, "prefix"},
        {" 0000A002; lead blank", true, 0xA002u, "; lead blank"},
        {"-0000001; minus", true, 0xFFFFFFFFu, "minus"},
        {"FFFFFFFF; top", true, 0xFFFFFFFFu, "top"},
        {"0000000000A008; long zeros", true, 0xA008u, "0A008; long zeros"},
        {"A006", true, 0xA006u, ""},
        {"X0000001; none", false, 0, ""},
        {"; none", false, 0, ""},
        {"100000000; nine", false, 0, ""},
        {"FFFFFFFFFFFFFFFFFFFF; long", false, 0, ""},
        {"-100000001; minus long", false, 0, ""},
    };
    for (const auto& c : cases) {
        std::map<std::uint32_t, std::string> read;
        // Success depends on the end line, not on whether a line named a comment.
        EXPECT_TRUE(ReadCommentFile(std::string(c.line) + "\r\n_\r\n", read)) << c.line;
        const std::map<std::uint32_t, std::string> expected =
            c.named ? std::map<std::uint32_t, std::string>{{c.key, c.comment}} : std::map<std::uint32_t, std::string>{};
        EXPECT_EQ(read, expected) << c.line;
    }
}

// What a save of the map would lose, told apart from what every reading drops: blanks, the
// key's own characters and a line repeated word for word.
TEST(CommentFile, WhatTheMapDidNotTakeIsToldApartFromWhatEveryReadingDrops) {
    using L = CommentFileLeftOut;
    // A number shorter than eight digits counts as cut because the nine characters skipped for key
    // and ";" then swallow text: "A000; counts" keeps only "nts". Replacing a comment loses its
    // text, even when the new one is empty, while replacing an empty one loses nothing.
    const struct {
        const char* text;
        L left;
    } cases[] = {
        {"0000A000; one\r\n_\r\n", {}},
        {"0000A000;one  \r\n\r\n \t\r\n0000A002;   \r\n0x00A004; four\r\n0x00A004; four\r\n_\r\n\r\n \r\n", {}},
        {"0000A000;;x\r\n_\r\n", {}},        // the second ";" begins the comment
        {"-0000001; minus\r\n_\r\n", {}},
        {"0000A000; one\r\n_\r\n0000A002; two\r\n", {.afterEnd = true}},
        {"0000A000; one\r\n_end\r\n", {.afterEnd = true}},
        {"note\r\n_\r\n", {.unnamed = true}},
        {"100000000; nine digits\r\n_\r\n", {.unnamed = true}},
        {"A000; counts\r\n_\r\n", {.cut = true}},
        {"A000 ;;x\r\n_\r\n", {.cut = true}},
        {"0000A000; one\r\n0000A000; two\r\n_\r\n", {.overwritten = true}},
        {"0000A000; one\r\n0000A000;\r\n_\r\n", {.overwritten = true}},
        {"0000A000;\r\n0000A000; two\r\n_\r\n", {}},
        {"x\r\nA0; y\r\n_\r\nz\r\n", {.afterEnd = true, .unnamed = true, .cut = true}},
    };
    for (const auto& c : cases) {
        std::map<std::uint32_t, std::string> read;
        L left;
        left.cut = true;  // the reading sets every field
        ASSERT_TRUE(ReadCommentFile(c.text, read, &left)) << c.text;
        EXPECT_EQ(left.afterEnd, c.left.afterEnd) << c.text;
        EXPECT_EQ(left.unnamed, c.left.unnamed) << c.text;
        EXPECT_EQ(left.cut, c.left.cut) << c.text;
        EXPECT_EQ(left.overwritten, c.left.overwritten) << c.text;
    }
    // The window's own file leaves nothing out, whatever its comments hold.
    const std::map<std::uint32_t, std::string> comments = {
        {0u, "zero"}, {0x7FF0A000u, "  leading blanks"}, {0x8FF06000u, "_ ; 0000A000; x"}, {0xFFFFFFFFu, "top"}};
    std::map<std::uint32_t, std::string> read;
    L left;
    ASSERT_TRUE(ReadCommentFile(WriteCommentFile(comments), read, &left));
    EXPECT_FALSE(left.Any());
}

}  // namespace
