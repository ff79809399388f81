// The GPL window's model on the simulation: the scratch-pad words it reads and sets, the
// stacks with their pointer marks, the status bits, the FMT switch, and the ".gpr" file
// with its text report.
#include "kelvo/target/Simulator.h"
#include "kelvo/windows/gpl/GplModel.h"
#include "kelvo/windows/tests/WindowTestApp.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class GplModel : public ::testing::Test {
protected:
    void SetUp() override {
        w.app->m_system = 1;
        // A known scratch pad: data stack at >83A0 holding one word, subroutine stack at
        // >8380 empty-but-one, status E, screen row 5 column 3, base >9800.
        w.m.Put(0x8372, {0xA280});
        w.m.Put(0x837C, {0x2011});
        w.m.Put(0x837E, {0x0503});
        w.m.Put(0x83F2, {0x0007});
        w.m.Put(0x83FA, {0x9800});
        for (int i = 0; i < 16; ++i) {
            w.m.Put(0x8380 + 2 * i, {static_cast<std::uint16_t>(0x1000 + i)});
            w.m.Put(0x83A0 + 2 * i, {static_cast<std::uint16_t>(0x2000 + i)});
        }
        w.S().SetGromAddress(0x6000, 0x9800);
        char b[8];
        std::snprintf(b, sizeof b, "%04X", w.S().GetGromAddress(nullptr, nullptr, -1) & 0xFFFF);
        gpl = b;
    }
    int Marked(CGplModel::Stack s) const {
        const auto& rows = m.m_stacks[s].rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mark) return static_cast<int>(i);
        return -1;
    }
    // A word the simulation must hold after a Set, and why, where that is not plain.
    struct Word {
        int address;
        unsigned value;
        const char* why = "";
    };
    void ExpectWords(std::initializer_list<Word> words) {
        for (const Word& x : words)
            EXPECT_EQ(w.S().ReadMemory(x.address, nullptr), x.value) << std::hex << ">" << x.address << " " << x.why;
    }
    WindowTestApp w;
    CGplModel m{*w.app};
    std::string gpl;
};

TEST_F(GplModel, StackBasesAndMarkedRowsFollowThePointer) {
    struct Case {
        int pointer, base, row;
    } cases[] = {
        {0x83A0, 0x83A0, 15},  // one word pushed: the bottom row
        {0x839E, 0x83A0, -1},  // empty stack: the area above, nothing marked
        {0x83A2, 0x83A0, 14},
        {0x83BC, 0x83A0, 1},
        {0x83BE, 0x83C0, -1},  // 2 below a boundary: the area above
        {0x837E, 0x8380, -1},
        {0x8380, 0x8380, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        const int base = CGplModel::StackBase(c.pointer);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(CGplModel::MarkedRow(base, c.pointer), c.row);
    }
}

TEST_F(GplModel, ReadShowsTheScratchPadWithTheStacksTopRowHighest) {
    m.Read();
    EXPECT_EQ(m.m_texts[CGplModel::tBase], "9800");
    EXPECT_EQ(m.m_texts[CGplModel::tGpl], gpl);
    EXPECT_EQ(m.m_texts[CGplModel::tSt], "20");
    EXPECT_EQ(m.m_bits[CGplModel::bE], 1);
    EXPECT_EQ(m.m_bits[CGplModel::bL], 0);
    EXPECT_EQ(m.m_texts[CGplModel::tSub], "8380");
    EXPECT_EQ(m.m_texts[CGplModel::tData], "83A2");
    EXPECT_EQ(m.m_texts[CGplModel::tRow], "05");
    EXPECT_EQ(m.m_texts[CGplModel::tCol], "03");
    EXPECT_EQ(m.m_texts[CGplModel::tLoops], "");  // FMT off
    EXPECT_EQ(m.m_fmt, 0);
    ASSERT_EQ(m.m_stacks[CGplModel::sSub].rows.size(), 16u);
    EXPECT_EQ(m.m_stacks[CGplModel::sSub].rows[0].text, "100F");
    EXPECT_EQ(m.m_stacks[CGplModel::sSub].rows[15].value, 0x1000);
    EXPECT_EQ(Marked(CGplModel::sSub), 15);
    EXPECT_EQ(Marked(CGplModel::sData), 14);
    EXPECT_EQ(m.m_stacks[CGplModel::sData].spin, 0x83A2 / 2);
}

TEST_F(GplModel, PointerFieldsAndSpinStepsStayInsideTheirArea) {
    m.Read();
    // A typed pointer takes the low byte into >83xx and shows the area it belongs to.
    m.m_texts[CGplModel::tData] = "9E";
    m.PointerLostFocus(CGplModel::sData, "83A2");
    EXPECT_EQ(m.m_texts[CGplModel::tData], "839E");
    EXPECT_EQ(m.m_stacks[CGplModel::sData].base, 0x83A0);
    EXPECT_EQ(Marked(CGplModel::sData), -1);
    EXPECT_EQ(m.m_stacks[CGplModel::sData].spin, 0x839E / 2);

    struct Step {
        int step;
        bool taken;
        const char* field;
        int row;
    } steps[] = {
        {-1, false, "839E", -1},  // below base - 2
        {1, true, "83A0", 15},
        {1, true, "83A2", 14},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(m.PointerSpin(CGplModel::sData, s.step), s.taken);
        EXPECT_EQ(m.m_texts[CGplModel::tData], s.field);
        EXPECT_EQ(Marked(CGplModel::sData), s.row);
    }
    m.m_texts[CGplModel::tData] = "83BC";
    m.PointerLostFocus(CGplModel::sData, "83A2");
    EXPECT_TRUE(m.PointerSpin(CGplModel::sData, 1));  // a full stack: the top row
    EXPECT_EQ(Marked(CGplModel::sData), 0);
    EXPECT_FALSE(m.PointerSpin(CGplModel::sData, 1));  // above base + 30
    EXPECT_EQ(m.m_texts[CGplModel::tData], "83BE");
    EXPECT_EQ(Marked(CGplModel::sData), 0);
}

TEST_F(GplModel, StatusBitsAndStTextGoBothWays) {
    struct Case {
        std::array<int, 5> bits;  // L A E C O
        const char* st;
    } cases[] = {
        {{1, 0, 0, 0, 0}, "80"},
        {{0, 1, 0, 0, 0}, "40"},
        {{0, 0, 0, 0, 0}, " 0"},  // blank-padded
        {{1, 1, 1, 1, 1}, "F8"},
        {{0, 0, 0, 0, 1}, " 8"},
    };
    for (const Case& c : cases) {
        m.m_bits = c.bits;
        m.StFromBits();
        EXPECT_EQ(m.m_texts[CGplModel::tSt], c.st);
        m.m_bits = {};
        EXPECT_TRUE(m.TakeBitsFromSt());
        EXPECT_EQ(m.m_bits, c.bits) << c.st;
    }
    m.m_texts[CGplModel::tSt] = "8Z";
    EXPECT_FALSE(m.TakeBitsFromSt());
    EXPECT_EQ(m.m_bits[CGplModel::bO], 1);  // the bits stay
    int v = 0;
    EXPECT_TRUE(CGplModel::CheckBit("1", v));
    EXPECT_FALSE(CGplModel::CheckBit("2", v));
    // One decimal number with blanks around it; one too large for an int is out of range.
    for (const char* typed : {" 0 ", "+1", "\t01\n"}) EXPECT_TRUE(CGplModel::CheckBit(typed, v)) << typed;
    for (const char* typed : {"1 1", "1x", "0x1", "", "-1", "4294967297", "-4294967295", "18446744073709551617"})
        EXPECT_FALSE(CGplModel::CheckBit(typed, v)) << typed;
}

TEST_F(GplModel, FmtFlagAndSwitchFollowThePc) {
    struct Case {
        int wp, pc, r6;
        int flag;   // the interpreter's state as read
        bool box;   // the box can be switched
        int wanted;
        int pcAfter, flagAfter;
    } cases[] = {
        {0x83E0, 0x0074, 0, 0, true, 1, 0x04E6, 1},   // fetch loop: switched on
        {0x83E0, 0x04E6, 0, 1, true, 0, 0x0078, 0},   // switched off
        {0x83E0, 0x0100, 0, 0, false, 1, 0x0100, 0},  // no way in from here
        {0x83E0, 0x05C0, 0x0500, 1, false, 0, 0x05C0, 1},  // a helper called by FMT
        {0x83C0, 0x0500, 0, 0, false, 1, 0x0500, 0},  // not the interpreter's workspace
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pc);
        w.S().m_wp = static_cast<std::uint16_t>(c.wp);
        w.S().m_pc = static_cast<std::uint16_t>(c.pc);
        w.m.Put(0x83E0 + 12, {static_cast<std::uint16_t>(c.r6)});
        m.Read();
        EXPECT_EQ(m.m_fmt, c.flag);
        EXPECT_EQ(w.app->IsInFmtInterpreter(), c.flag);  // the menu's rule is the same
        EXPECT_EQ(m.m_fmtEnabled, c.box);
        EXPECT_EQ(m.m_texts[CGplModel::tLoops], c.flag ? "0007" : "");
        EXPECT_EQ(m.FmtSwitch(c.wanted), c.pcAfter != c.pc);
        EXPECT_EQ(w.S().m_pc, c.pcAfter);
        EXPECT_EQ(m.m_fmt, c.flagAfter);
    }
}

TEST_F(GplModel, SetWritesTheFieldsAndStacksKeepingTheStatusLowByte) {
    m.Read();
    m.m_texts[CGplModel::tSt] = "80";
    m.m_texts[CGplModel::tSub] = "8382";
    m.m_texts[CGplModel::tRow] = "10";
    m.m_texts[CGplModel::tCol] = "";  // no column: the screen word stays
    m.RowEdited(CGplModel::sSub, 15, "ABCD");
    m.RowEdited(CGplModel::sSub, 14, "nothing");  // no number: the row stays
    m.Set();
    ExpectWords({
        {0x837C, 0x8011},
        {0x8372, 0xA282},
        {0x837E, 0x0503},
        {0x8380, 0xABCD},
        {0x8382, 0x1001},
        {0x83F2, 0x0007, "FMT off: the loop count stays"},
    });
}

// What the interpreter did between the read and "Set" stays: only the fields and rows the
// user changed are written, each byte of a shared word on its own.
TEST_F(GplModel, SetWritesOnlyWhatTheUserChanged) {
    m.Read();
    // The interpreter moves on: the data stack pointer and a row of each stack, the
    // screen column, the status byte's neighbour and the GROM address change.
    w.m.Put(0x8372, {0xA480});
    w.m.Put(0x8382, {0x7777});
    w.m.Put(0x83A4, {0x8888});
    w.m.Put(0x837E, {0x0509});
    w.m.Put(0x837C, {0x2055});
    w.S().SetGromAddress(0x6100, 0x9800);
    const int grom = w.S().GetGromAddress(nullptr, nullptr, -1);

    m.m_texts[CGplModel::tSt] = "40";
    m.m_texts[CGplModel::tSub] = "8384";
    m.m_texts[CGplModel::tRow] = "11";
    m.RowEdited(CGplModel::sSub, 15, "AAAA");  // >8380
    m.RowEdited(CGplModel::sSub, 13, "CCCC");  // >8384
    m.Set();
    ExpectWords({
        {0x837C, 0x4055},
        {0x8372, 0xA484, "the data stack pointer stays"},
        {0x837E, 0x1109, "the column stays"},
        {0x8380, 0xAAAA},
        {0x8382, 0x7777, "a row between two edited ones"},
        {0x8384, 0xCCCC},
        {0x8386, 0x1003},
        {0x83A4, 0x8888, "the data stack was not edited"},
        {0x83FA, 0x9800},
    });
    EXPECT_EQ(w.S().GetGromAddress(nullptr, nullptr, -1), grom) << "the GPL address was not edited";
}

TEST_F(GplModel, AnUnchangedSetWritesNothingButAFileOpenedWritesAll) {
    m.Read();
    const CGplModel::File shown = m.ToFile();
    w.m.Put(0x8372, {0xA480});
    w.m.Put(0x837C, {0x4000});
    w.m.Put(0x837E, {0x0000});
    for (int i = 0; i < 16; ++i) w.m.Put(0x8380 + 2 * i, {0x5555});
    m.Set();
    ExpectWords({{0x8372, 0xA480}, {0x837C, 0x4000}, {0x837E, 0x0000}, {0x8380, 0x5555}});

    // The values of a ".gpr" file are not what the machine holds: "Set" writes them all.
    m.FromFile(shown);
    m.Set();
    ExpectWords({{0x8372, 0xA280}, {0x837C, 0x2000}, {0x837E, 0x0503}, {0x8380, 0x1000}, {0x839E, 0x100F}});
}

TEST_F(GplModel, ALongTypedRowKeepsTheScreenWordsLowBits) {
    // Row x 256 overflows an int for a row of >800000 and more; the screen word is its low
    // 16 bits, the column's carry included.
    struct Case {
        const char* row;
        const char* col;
        std::uint16_t screen;
    };
    const Case cases[] = {{"800000", "03", 0x0003}, {"7FFFFF", "0A", 0xFF0A}, {"12", "1FF", 0x13FF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        m.Read();
        m.m_texts[CGplModel::tRow] = c.row;
        m.m_texts[CGplModel::tCol] = c.col;
        m.Set();
        EXPECT_EQ(w.S().ReadMemory(0x837E, nullptr), c.screen);
    }
}

std::vector<std::uint8_t> Str(const std::string& s) {
    std::vector<std::uint8_t> b(s.size() + 1);
    b[0] = static_cast<std::uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) b[i + 1] = static_cast<std::uint8_t>(s[i]);
    return b;
}
void Add(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
}
void Add32(std::vector<std::uint8_t>& out, int v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

TEST_F(GplModel, GprFileIsByteExactAndReadsBackToTheSameWindow) {
    m.Read();
    plat::CArchive out;
    CGplModel::WriteFile(out, m.ToFile());
    std::vector<std::uint8_t> golden;
    Add(golden, Str(gpl));
    Add(golden, Str("20"));
    Add(golden, Str("9800"));
    Add32(golden, 0x8380);
    Add(golden, Str("8380"));
    Add32(golden, 0x83A0);
    Add(golden, Str("83A2"));
    Add32(golden, 0);
    golden.push_back(0);  // FMT off: an empty loop count
    Add(golden, Str("05"));
    Add(golden, Str("03"));
    for (int i = 15; i >= 0; --i) Add32(golden, 0x1000 + i);
    for (int i = 15; i >= 0; --i) Add32(golden, 0x2000 + i);
    EXPECT_EQ(out.Data(), golden);

    plat::CArchive in(golden);
    CGplModel::File f;
    ASSERT_TRUE(CGplModel::ReadFile(in, f));
    CGplModel back(*w.app);
    back.FromFile(f);
    EXPECT_EQ(back.m_texts, m.m_texts);
    for (int s = 0; s < CGplModel::stackCount; ++s) {
        ASSERT_EQ(back.m_stacks[s].rows.size(), 16u);
        for (int r = 0; r < 16; ++r) {
            EXPECT_EQ(back.m_stacks[s].rows[r].text, m.m_stacks[s].rows[r].text);
            EXPECT_EQ(back.m_stacks[s].rows[r].mark, m.m_stacks[s].rows[r].mark);
        }
    }
    plat::CArchive again;
    CGplModel::WriteFile(again, back.ToFile());
    EXPECT_EQ(again.Data(), golden);
}

TEST_F(GplModel, GprReadingKeepsLowWordsAndRefusesACutFile) {
    m.Read();
    m.m_stacks[CGplModel::sData].rows.resize(3);  // rows a short read lacked count as 0
    plat::CArchive out;
    CGplModel::WriteFile(out, m.ToFile());
    std::vector<std::uint8_t> bytes = out.Data();
    // The last data row, written as >12345, reads back as >2345.
    bytes.resize(bytes.size() - 4);
    Add32(bytes, 0x12345);
    plat::CArchive in(bytes);
    CGplModel::File f;
    ASSERT_TRUE(CGplModel::ReadFile(in, f));
    EXPECT_EQ(f.words[CGplModel::sData][15], 0x2345);
    EXPECT_EQ(f.words[CGplModel::sData][3], 0);
    EXPECT_EQ(f.words[CGplModel::sData][2], 0x200D);

    bytes.resize(bytes.size() - 1);
    plat::CArchive cut(bytes);
    CGplModel::File untouched;
    EXPECT_FALSE(CGplModel::ReadFile(cut, untouched));
    EXPECT_EQ(untouched.texts[CGplModel::tBase], "");
}

TEST_F(GplModel, TextReportListsTheStacksBottomFirst) {
    m.Read();
    std::string sub, data;
    for (int i = 0; i < 16; ++i) {
        char b[8];
        std::snprintf(b, sizeof b, "%04X ", 0x1000 + i);
        sub += b;
        std::snprintf(b, sizeof b, "%04X ", 0x2000 + i);
        data += b;
    }
    EXPECT_EQ(m.TextReport(), "GPL " + gpl + "  Base 9800  Status 20\r\n"
                              "0 0 1 0 0 \r\n"
                              "L A E C O \r\n"
                              "FMT off  Screen row 05  column 03\r\n"
                              "Sub stack base 8380  ptr 8380\r\n"
                              "Data stack base 83A0  ptr 83A2\r\n"
                              "Subroutine stack " + sub + "\r\nData stack " + data + "\r\n");
    m.m_fmt = 1;
    m.m_texts[CGplModel::tLoops] = "0007";
    EXPECT_NE(m.TextReport().find("\r\nFMT on  Loops 0007  Screen row 05  column 03\r\n"), std::string::npos);
}

}  // namespace
