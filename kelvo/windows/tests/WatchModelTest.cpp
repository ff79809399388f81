// The Watch window's model on the simulation: expressions, reading, formatting, parsing
// and storing typed values, and the rows' commands.
#include "kelvo/common/Strings.h"
#include "kelvo/common/Types.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/windows/tests/WindowTestApp.h"
#include "kelvo/windows/watch/WatchModel.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = CWatchModel::Bytes;
using plat::PromptAnswer;

// Gives the tests a simulated machine with known registers and memory, a model on top of it and a
// prompt that answers from a queue. The expected numbers in the tables below come from the
// contents set up here, so a change in SetUp changes them too.
class WatchModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The three numbers are the program counter, the workspace and the status, which the
        // expressions PC, WS and ST give back.
        w.m.Start(0x6000, 0x8300, 0x2000);
        // The workspace is at >8300 and a register takes two bytes, so R3 is the word at >8306. It
        // points to >8340, which makes *R3 lead to the word >ABCD stored below.
        w.m.Put(0x8300, {0x1234, 0x5678, 0x0010, 0x8340, 0, 0, 0x1300});  // R0 to R6
        w.m.Put(0x8318, {0x1300});                                          // R12
        w.m.Put(0x8340, {0xABCD});
        // R2 holds >0010, so this is the word that @>A000(R2) reaches.
        w.m.Put(0xA010, {0x4455});
        // An index in parentheses may be a plain address: (2) takes this word, and @>1000(2)
        // becomes >1000 + >0020 = >1020.
        w.m.Put(0x0002, {0x0020});
        w.m.Put(0x83FA, {0x9800});
        w.S().WriteDeviceMemory({0x47, 0x52}, spaceGrom, 0x0010, 2, 2, 0x9800);
        w.S().m_vdp->m_status = 0x9F;
        w.S().m_vdp->m_address = 0x0345;
        // Register 1 is the one that VR9 reads, since 9 AND 7 is 1.
        w.S().m_vdp->m_regs[1] = 0xE0;
        w.S().WriteDeviceMemory({0x41, 0x42}, spaceVdp, 0x0300, 2, 0, -1);
    }
    // A row of the model with a spec, focused.
    int AddRow(const std::string& address, int type, int size, const std::string& name = {}) {
        CWatchModel::Row r;
        r.name = name;
        r.address = address;
        // The last number of the spec is 0, so the name of a row made here is not lent to other
        // windows.
        r.spec = CWatchModel::MakeSpec(type, size, 0);
        model.m_rows.push_back(r);
        // SetDisplayType, MemoryTarget and DeleteFocused work on the focused row, so a test can
        // call them straight after AddRow.
        model.m_focus = static_cast<int>(model.m_rows.size()) - 1;
        model.RefreshRow(model.m_focus);
        return model.m_focus;
    }
    // The order of these members matters: the model is built from the application and simulator
    // inside w, and the guard from the prompt. Destruction runs backwards, so what is referred to
    // outlives what refers to it.
    WindowTestApp w;
    CWatchModel model{*w.app, w.S()};
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
};

TEST_F(WatchModelTest, ExpressionsDescribeTheirOperands) {
    // The result is the address or value itself, or a negative code. The kind's low bits tell the
    // space, with 0x80 added when the address came through a register or an index. In a CPU key
    // the low 16 bits are the address, bits 16 to 19 the device and bits 20 to 30 the page, where
    // -1 becomes 0x7FF. So "2:>6000[1300]" gives page 2, device 5 and 0x00256000, and "@>8300"
    // gives 0x7FF08300. A plain value such as "8300" or "PC" has no key.
    struct Case {
        const char* text;
        int result, kind, address, device, page;
        std::uint32_t key;
    } cases[] = {
        {"@>8300", 0x8300, 0, 0x8300, 0, -1, 0x7FF08300},
        {"@8300", 0x8300, 0, 0x8300, 0, -1, 0x7FF08300},
        {"8300", 0x8300, 6, 0x8300, 0, -1, CWatchModel::kNoKey},
        {"-@>8300", 0x8300, 0, 0x8300, 0, -1, 0x7FF08300},
        {"~@>8300", 0x8300, 0, 0x8300, 0, -1, 0x7FF08300},
        {"R3", 0x8306, 0, 0x8306, 0, -1, 0x7FF08306},
        {"R5", 0x830A, 0, 0x830A, 0, -1, 0x7FF0830A},
        {"R15", 0x831E, 0, 0x831E, 0, -1, 0x7FF0831E},
        {"R16", 0x8302, 0, 0x8302, 0, -1, 0x7FF08302},  // R1 and ignored text
        {"*R3", 0x8340, 0x80, 0x8340, 0, -1, 0x7FF08340},
        {"@>A000(R2)", 0xA010, 0x80, 0xA010, 0, -1, 0x7FF0A010},
        {"@>1000(2)", 0x1020, 0x80, 0x1020, 0, -1, 0x7FF01020},  // the word at >0002
        {"G>6000", 0x6000, 2, 0x6000, 0, -1, 0xB0006000},
        {"G@A000", 0xA000, 2, 0xA000, 0, -1, 0xB000A000},
        {"V>0300", 0x0300, 1, 0x0300, 0, -1, 0xC0000300},
        {"2:>6000[1300]", 0x6000, 0, 0x6000, 5, 2, 0x00256000},
        {"@>4000[*R12]", 0x4000, 0, 0x4000, 5, -1, 0x7FF54000},
        {"@>4000[RS232]", 0x4000, 0, 0x4000, 5, -1, 0x7FF54000},
        {"@>4000[1400]", 0x4000, 0, 0x4000, -1, -1, 0x7FF04000},  // no card there
        {"G>0010[CONSOLE]", 0x0010, 2, 0x0010, 8, -1, 0xA0080010},
        {"G9804:>0010", 0x0010, 2, 0x0010, 0, 0x9804, 0x90100010},
        {"PC", 0x6000, 6, 0x6000, 0, -1, CWatchModel::kNoKey},
        {"ST", 0x2000, 6, 0x2000, 0, -1, CWatchModel::kNoKey},
        {"WS", 0x8300, 6, 0x8300, 0, -1, CWatchModel::kNoKey},
        {"VS", 0x9F, 6, 0x9F, 0, -1, CWatchModel::kNoKey},
        {"VA", 0x0345, 6, 0x0345, 0, -1, CWatchModel::kNoKey},
        {"VR9", 0xE0, 6, 0xE0, 0, -1, CWatchModel::kNoKey},  // register 9 AND 7
        {"U>0024", 0x0024, 4, 0x0024, 0, -1, 0xD0000024},
        {"W>1300", 0x1300, 5, 0x1300, 0, -1, 0xE0001300},
        {"@>8300  trailing", 0x8300, 0, 0x8300, 0, -1, 0x7FF08300},
        {"", 0, 6, 0, 0, -1, CWatchModel::kNoKey},
        {"R", CWatchModel::rcSyntax, 0, 0, 0, 0, 0},
        {"RX", CWatchModel::rcSyntax, 0, 0, 0, 0, 0},
        {"*PC", CWatchModel::rcSyntax, 0, 0, 0, 0, 0},
        {"@>8300(WS)", CWatchModel::rcSyntax, 0, 0, 0, 0, 0},
        {"*U>0024", CWatchModel::rcSyntax, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::size_t pos = 0;
        // Starting at -9, a number the table does not hold, shows up an output that EvalAddress
        // left unset.
        int kind = -9, address = -9, device = -9, page = -9;
        const int r = model.EvalAddress(c.text, pos, false, &kind, &address, &device, &page);
        EXPECT_EQ(r, c.result);
        // After a syntax error the outputs mean nothing, and the zeros in those table rows are
        // fillers.
        if (r < 0) continue;
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(device, c.device);
        EXPECT_EQ(page, c.page);
        Bytes bytes;
        std::uint32_t key = 0;
        // The result is left unchecked on purpose: "@>4000[1400]" has no data to read and still
        // has to give its key, 0x7FF04000, with device -1 stored as 0.
        model.ReadValue(c.text, bytes, 2, &key);
        EXPECT_EQ(key, c.key);
    }
}

TEST_F(WatchModelTest, GaIsTheGromAddressOfTheConsolesPort) {
    w.S().SetGromAddress(0x1234, 0x9800);
    std::size_t pos = 0;
    int kind = 0;
    // GA wins over a GROM address that starts with the digit A, so the three zeros behind it are
    // ignored. GROM at >A000 has to be written "G@A000", as in the table above.
    EXPECT_EQ(model.EvalAddress("GA000", pos, false, &kind, nullptr, nullptr, nullptr), 0x1234);
    EXPECT_EQ(kind, CWatchModel::kValue);
}

TEST_F(WatchModelTest, NestingBeyondSixtyFourIsASyntaxError) {
    std::size_t pos = 0;
    int kind = 0;
    // *...*@8300 with 64 stars still evaluates (and reads a word at each step).
    const std::string deep = std::string(64, '*') + "@>8300";
    EXPECT_GE(model.EvalAddress(deep, pos, false, &kind, nullptr, nullptr, nullptr), 0);
    // The long texts go through the different ways an expression can nest: stars, parentheses and
    // device brackets. Without a limit on the depth, a recursive evaluation would use up the stack
    // on them.
    for (const std::string& text : {std::string(65, '*') + "@>8300", std::string(200000, '*'),
                                    std::string(200000, '('), [] {
                                        std::string s;
                                        // These four characters open a bracket and an indirection
                                        // in turn, so a depth counted separately for one kind of
                                        // nesting would not be enough.
                                        for (int i = 0; i < 50000; ++i) s += "@0[*";
                                        return s;
                                    }()}) {
        // The evaluation starts at pos and may move it, so it goes back to the beginning for the
        // next text.
        pos = 0;
        EXPECT_EQ(model.EvalAddress(text, pos, false, &kind, nullptr, nullptr, nullptr), CWatchModel::rcSyntax);
        Bytes bytes;
        // ReadValue has to report the same limit, because a row's text reaches the evaluation
        // through it.
        EXPECT_EQ(model.ReadValue(text, bytes, 2), CWatchModel::rcSyntax);
    }
}

TEST_F(WatchModelTest, ReadValueByKind) {
    // The result is the number of bytes read or a negative code. The three error codes stay apart
    // because a row shows a different text for each. A leading "$" changes nothing in what is
    // read, while "_" asks for the remote console.
    struct Case {
        const char* text;
        int count, result;
        Bytes bytes;
    } cases[] = {
        {"@>8300", 4, 4, {0x12, 0x34, 0x56, 0x78}},
        {"R3", 2, 2, {0x83, 0x40}},
        {"*R3", 2, 2, {0xAB, 0xCD}},
        {"8300", 7, 2, {0x83, 0x00}},  // a value gives two bytes whatever the count
        {"V>0300", 2, 2, {0x41, 0x42}},
        {"G>0010", 2, 2, {0x47, 0x52}},
        {"G>0010[CONSOLE]", 2, 2, {0x47, 0x52}},  // the console's GROM, id 8
        {"G>0010[RS232]", 2, CWatchModel::rcNoData, {}},   // no GROM device
        {"G>0010[1400]", 2, CWatchModel::rcNoData, {}},
        {"@>4000[1400]", 2, CWatchModel::rcNoData, {}},
        {"$@>8300", 2, 2, {0x12, 0x34}},
        {"_@>8300", 2, CWatchModel::rcRemote, {}},  // no remote console here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes bytes;
        EXPECT_EQ(model.ReadValue(c.text, bytes, c.count), c.result);
        // The empty lists in the failing rows of the table are fillers; what bytes holds after an
        // error is not part of the contract tested here.
        if (c.result >= 0) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

TEST_F(WatchModelTest, CruRowsReadAndWriteTheirBitsMostSignificantByteFirst) {
    // The TMS9901's interrupt masks are output bits 1 to 15.
    ASSERT_EQ(model.WriteValue("W>0002", {0x01, 0x80}, 12), 2);
    // CRU address >0002 is bit 1, so 12 bits end at bit 12 and stay within the mask bits. The
    // bytes 01 80 make the number 0x180, whose lowest bit goes to the lowest CRU address.
    EXPECT_EQ(w.S().ReadCru(0x0002, 12, 1), 0x180);
    Bytes bytes;
    EXPECT_EQ(model.ReadValue("W>0002", bytes, 12), 2);
    EXPECT_EQ(bytes, (Bytes{0x01, 0x80}));
    // The count is in bits and the result in bytes: 12 bits need two bytes and 3 bits need one.
    // The lowest three bits of 0x180 are zero, hence the single 00.
    EXPECT_EQ(model.ReadValue("W>0002", bytes, 3), 1);
    EXPECT_EQ(bytes, (Bytes{0x00}));
    // At most 32 bits, whatever the size says.
    EXPECT_EQ(model.ReadValue("W>0002", bytes, 64), 4);
    // Eight bytes are handed over for 64 bits, but the result 4 tells that 32 bits were written.
    EXPECT_EQ(model.WriteValue("W>0002", Bytes(8, 0), 64), 4);
    // Where no device answers, nothing was written.
    EXPECT_EQ(model.WriteValue("W>0F00", {0xFF}, 8), -1);
}

TEST_F(WatchModelTest, FormatValueByType) {
    const Bytes b = {0x12, 0x34, 0x56};
    // The count is in bytes and decides how many items appear, whatever the length of the list.
    // Word types round it up: 3 bytes of 12 34 56 give the words >1234 and >5600, and 0x5600 is
    // the decimal 22016. Bytes missing from the list read as zero, so an empty list with count 2
    // gives ">0000". With count 0 the number types give an empty text, while the binary types
    // leave their "b" and the text types their two quotes.
    struct Case {
        Bytes bytes;
        int type, count;
        const char* text;
    } cases[] = {
        {b, 0, 3, ">12,>34,>56"},
        {b, 1, 3, ">1234,>5600"},  // an odd count reads a zero low byte
        {b, 2, 3, "18,52,86"},
        {b, 3, 3, "4660,22016"},
        {b, 4, 2, "b00010010,b00110100"},
        {b, 5, 3, "b00010010 00110100,b01010110 00000000"},
        {{'H', 'I', 0, 'X'}, 6, 4, "\"HI\""},  // a zero ends the visible text
        {{'H', 'I'}, 6, 2, "\"HI\""},
        {{0x60 + 'H', 0x60 + 'I'}, 7, 2, "`HI`"},
        {b, 0, 0, ""},
        {b, 1, 0, ""},
        {b, 2, -1, ""},
        {b, 3, 0, ""},
        {b, 4, 0, "b"},
        {b, 5, 0, "b"},
        {b, 6, 0, "\"\""},
        {b, 7, 0, "``"},
        {{}, 1, 2, ">0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CWatchModel::FormatValue(c.bytes, c.type, c.count), c.text);
    }
}

TEST_F(WatchModelTest, ParseInputByTypeEndsOnEveryText) {
    // Parsing keeps the items read up to the first text that does not fit the type, and gives an
    // empty list if there is none. A sign also starts a new item, so "12-5" as hexadecimal bytes
    // is 12 and FB. Binary items fill from the right: "101" is 05. For the text types the quotes
    // are optional and either sort will do; type 7 adds 0x60 to each character, which turns 'A'
    // (0x41) into 0xA1.
    struct Case {
        const char* text;
        int type;
        Bytes bytes;
    } cases[] = {
        {"12,34", 0, {0x12, 0x34}},
        {"12 34", 0, {0x12}},  // items are separated by commas
        {" >12, >3", 0, {0x12, 0x03}},
        {"-5", 0, {0xFB}},
        {"+5", 0, {0x05}},
        {"12-5", 0, {0x12, 0xFB}},
        {"12,zz", 0, {0x12}},
        {"zz", 0, {}},
        {",,,", 0, {}},
        {"1234,5", 1, {0x12, 0x34, 0x00, 0x05}},
        {"-5", 1, {0xFF, 0xFB}},
        {"18,300", 2, {18, 300 & 0xFF}},
        {"-5", 2, {0xFB}},
        {"12-5", 3, {0x00, 12, 0xFF, 0xFB}},
        {"4660", 3, {0x12, 0x34}},
        {"b0001 0010,b1", 4, {0x12, 0x01}},
        {"101", 4, {0x05}},  // fewer than 8 digits: zero bits on the left
        {"b101x,b1", 4, {0x05}},
        {"2", 4, {}},
        {"bbb", 4, {0, 0, 0}},
        {"b00010010 00110100", 5, {0x12, 0x34}},
        {"  \"HI\"  ", 6, {'H', 'I'}},
        {"HI", 6, {'H', 'I'}},
        {"`AB`", 7, {0x60 + 'A', 0x60 + 'B'}},
        {"\"AB\"", 7, {0x60 + 'A', 0x60 + 'B'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as type " + std::to_string(c.type));
        EXPECT_EQ(CWatchModel::ParseInput(c.text, c.type), c.bytes);
    }
    // Nothing a user can type loops or grows without end.
    for (const char* text : {"-", "+", "0x", "b", ",", ">", " - + ~ ", "1-2-3-4", "x1"})
        for (int type = 0; type < CWatchModel::kTypeCount; ++type)
            EXPECT_LE(CWatchModel::ParseInput(text, type).size(), 2 * std::strlen(text)) << text << type;
}

// Hexadecimal and decimal items, byte and word, as a user may type them: the number as the
// C library's scans read one (a sign, a "0x", the lower bits of a number too long), blanks
// and marks around it, lists and what ends them.
TEST_F(WatchModelTest, ParseInputReadsNumberItemsAsTheScansDo) {
    // A number too long keeps its low bits: 99999999999 is 0x4876E7FF in its low 32 bits, which
    // leaves FF as a byte, and 4294967296 leaves 00. As decimal, "0x12" stops at the "x" and gives
    // 0. A bare "0x" in a hexadecimal type counts as the item 0 and ends the list. An empty item
    // also ends it, so "12,,34" keeps just 12. A sign has to touch its digits: "- 1" gives
    // nothing. One ">" may stand before a number, but not two.
    struct Case {
        const char* text;
        int type;
        Bytes bytes;
    } cases[] = {
        {"12", 0, {0x12}},
        {">12", 0, {0x12}},
        {" >12 ", 0, {0x12}},
        {"12,34", 0, {0x12, 0x34}},
        {"12 34", 0, {0x12}},
        {"12, 34", 0, {0x12, 0x34}},
        {"12 ,34", 0, {0x12, 0x34}},
        {">12,>34", 0, {0x12, 0x34}},
        {"12>34", 0, {0x12, 0x34}},
        {"0x12", 0, {0x12}},
        {">0x12", 0, {0x12}},
        {"0X1F", 0, {0x1F}},
        {"0x", 0, {0x00}},
        {"0x,5", 0, {0x00}},
        {"0xg", 0, {0x00}},
        {"0x5,6", 0, {0x05, 0x06}},
        {"-1", 0, {0xFF}},
        {"+7F", 0, {0x7F}},
        {">-1", 0, {0xFF}},
        {"- 1", 0, {}},
        {"1-2", 0, {0x01, 0xFE}},
        {"12,,34", 0, {0x12}},
        {",12", 0, {}},
        {"12,", 0, {0x12}},
        {"", 0, {}},
        {" ", 0, {}},
        {">", 0, {}},
        {">>12", 0, {}},
        {"> >12", 0, {}},
        {"12zz", 0, {0x12}},
        {"12z,34", 0, {0x12}},
        {"123", 0, {0x23}},
        {"1FF", 0, {0xFF}},
        {"FFFFFFFFFF", 0, {0xFF}},
        {"123456789", 0, {0x89}},
        {"ab,CD", 0, {0xAB, 0xCD}},
        {"g1", 0, {}},
        {"12\t", 0, {0x12}},
        {"1234", 1, {0x12, 0x34}},
        {">1234", 1, {0x12, 0x34}},
        {"12345", 1, {0x23, 0x45}},
        {"1,2", 1, {0x00, 0x01, 0x00, 0x02}},
        {"0x1234", 1, {0x12, 0x34}},
        {"1234 5678", 1, {0x12, 0x34}},
        {"-8000", 1, {0x80, 0x00}},
        {">1234,>ABCD", 1, {0x12, 0x34, 0xAB, 0xCD}},
        {"FFFFFFFFFFFFFFFFFFFF", 1, {0xFF, 0xFF}},
        {"18", 2, {0x12}},
        {"255", 2, {0xFF}},
        {"256", 2, {0x00}},
        {"300", 2, {0x2C}},
        {"-1", 2, {0xFF}},
        {"+5", 2, {0x05}},
        {"12 34", 2, {0x0C}},
        {"12,34", 2, {0x0C, 0x22}},
        {"0x12", 2, {0x00}},
        {"4294967296", 2, {0x00}},
        {"99999999999", 2, {0xFF}},
        {"a", 2, {}},
        {" 7 ", 2, {0x07}},
        {"4660", 3, {0x12, 0x34}},
        {"65535", 3, {0xFF, 0xFF}},
        {"65536", 3, {0x00, 0x00}},
        {"-1", 3, {0xFF, 0xFF}},
        {"1,2", 3, {0x00, 0x01, 0x00, 0x02}},
        {"4660 1", 3, {0x12, 0x34}},
        {"0012", 3, {0x00, 0x0C}},
        {"1-2", 3, {0x00, 0x01, 0xFF, 0xFE}},
        // The number is read as the scans read it, white space first: a blank behind
        // the ">" (or a tab anywhere) is passed over, and a decimal number may stand
        // behind a ">" as well.
        {"> 12", 0, {0x12}},
        {">   12", 0, {0x12}},
        {">12, > 34", 0, {0x12, 0x34}},
        {"12,> 34", 0, {0x12, 0x34}},
        {"> 0x12", 0, {0x12}},
        {"> -1", 0, {0xFF}},
        {"\t12", 0, {0x12}},
        {"12,\t34", 0, {0x12, 0x34}},
        {">\t12", 0, {0x12}},
        {"12\t34", 0, {0x12, 0x34}},
        {"> 1234", 1, {0x12, 0x34}},
        {"> -1", 1, {0xFF, 0xFF}},
        {">12, > 34", 1, {0x00, 0x12, 0x00, 0x34}},
        {"> 12", 2, {0x0C}},
        {">12", 2, {0x0C}},
        {"12,>34", 2, {0x0C, 0x22}},
        {"12>34", 2, {0x0C, 0x22}},
        {"\t7", 2, {0x07}},
        {"> 4660", 3, {0x12, 0x34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + std::string(c.text) + "\" as type " + std::to_string(c.type));
        EXPECT_EQ(CWatchModel::ParseInput(c.text, c.type), c.bytes);
    }
}

TEST_F(WatchModelTest, StoreInputWritesLogsAndReadsBack) {
    // The trace log takes a manual change when it is on and this switch is set; the patch log line
    // checked below has no such setup in the other tests.
    w.app->m_traceLog.m_on = 1;
    w.app->m_traceLog.SetSwitch(tsManualChanges, 1);
    const int row = AddRow("@>8300", CWatchModel::tHexWords, 2);
    EXPECT_EQ(model.m_rows[row].value, ">1234");
    EXPECT_EQ(model.StoreInput(row, ">ABCD", false), 2);
    EXPECT_EQ(w.m.Word(0x8300), 0xABCD);
    // StoreInput reads the row again after writing, so the cell is up to date without a refresh
    // from the caller.
    EXPECT_EQ(model.m_rows[row].value, ">ABCD");
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_NE(w.PatchLog().find("Modified @>8300 = >1234 -> >ABCD\r\n"), std::string::npos) << w.PatchLog();
    // Flush has to come before the file is read, or the line could still be waiting in the log's
    // buffer.
    w.app->m_traceLog.Flush();
    std::vector<std::uint8_t> trace;
    plat::ReadWholeFile(w.m.folder.Path() / "Trace.txt", trace);
    // The trace names the new value alone, whereas the patch log above gives the old and the new
    // one.
    EXPECT_NE(std::string(trace.begin(), trace.end()).find("Modified @>8300 = >ABCD\r\n"), std::string::npos);
}

TEST_F(WatchModelTest, StoreInputByType) {
    // Each text makes exactly the two bytes of the row's size, so no size question comes up. For
    // instance the decimal word 258 is 0x0102 and is stored as 01 02.
    struct Case {
        int type;
        const char* text;
        Bytes memory;
    } cases[] = {
        {0, "1,2", {0x01, 0x02}},         {1, ">0102", {0x01, 0x02}},
        {2, "10,20", {10, 20}},           {3, "258", {0x01, 0x02}},
        {4, "b1,b11", {0x01, 0x03}},      {5, "b00000001 00000010", {0x01, 0x02}},
        {6, "\"AZ\"", {'A', 'Z'}},        {7, "`AZ`", {0x60 + 'A', 0x60 + 'Z'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Clearing the rows first leaves the row under test as the sole one, at index 0.
        model.m_rows.clear();
        const int row = AddRow("@>8310", c.type, 2);
        EXPECT_EQ(model.StoreInput(row, c.text, false), 2);
        Bytes now;
        // Memory is read from the simulator and not through the model, so an error in the model's
        // own reading cannot hide one in its writing.
        w.S().ReadDeviceMemory(now, spaceCpu, 0x8310, 2, 0, -1);
        EXPECT_EQ(now, c.memory);
        EXPECT_EQ(model.m_rows[row].value, CWatchModel::FormatValue(c.memory, c.type, 2));
    }
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(WatchModelTest, TheSizeQuestion) {
    // The text gives three bytes for a row of two. Yes enlarges the row to 3 and writes them, No
    // keeps the size and drops the third, and Cancel writes nothing and returns 0.
    struct Case {
        PromptAnswer answer;
        int result;
        Bytes memory;
        std::string spec;
    } cases[] = {
        {PromptAnswer::Yes, 3, {0x0A, 0x0B, 0x0C}, "0,3,0"},
        {PromptAnswer::No, 2, {0x0A, 0x0B, 0x00}, "0,2,0"},
        {PromptAnswer::Cancel, 0, {0x00, 0x00, 0x00}, "0,2,0"},
    };
    for (const Case& c : cases) {
        // Both words are cleared for each case; otherwise the 0C that the Yes case wrote would
        // still be there when No is checked.
        w.m.Put(0x8320, {0, 0});
        model.m_rows.clear();
        const int row = AddRow("@>8320", CWatchModel::tHexBytes, 2);
        prompt.asked.clear();
        // The answer must be queued beforehand, because the question is asked and answered inside
        // StoreInput.
        prompt.Queue(c.answer);
        EXPECT_EQ(model.StoreInput(row, "A,B,C", false), c.result);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, "Input larger than specified size. Adjust size?");
        EXPECT_EQ(prompt.asked[0].buttons, plat::PromptButtons::YesNoCancel);
        Bytes now;
        w.S().ReadDeviceMemory(now, spaceCpu, 0x8320, 3, 0, -1);
        EXPECT_EQ(now, c.memory);
        EXPECT_EQ(model.m_rows[row].spec, c.spec);
    }
    // Yes keeps at most what the row's size byte can say: 255 bytes.
    model.m_rows.clear();
    const int row = AddRow("@>A000", CWatchModel::tHexBytes, 2);
    std::string many;
    // Builds 300 items of 7 with a comma before each but the first.
    for (int i = 0; i < 300; ++i) many += i ? ",7" : "7";
    prompt.Queue(PromptAnswer::Yes);
    EXPECT_EQ(model.StoreInput(row, many, false), 255);
    EXPECT_EQ(model.m_rows[row].spec, "0,255,0");
    Bytes now;
    w.S().ReadDeviceMemory(now, spaceCpu, 0xA000, 256, 0, -1);
    EXPECT_EQ(now[254], 7);
    // The 256th byte stays 0, which shows that the cut is made in the writing and not just in the
    // spec.
    EXPECT_EQ(now[255], 0);
    int type = 0, size = 0, use = 0;
    // ReadSpec keeps the low eight bits of the size, so a stored 256 would come back as 0; 255 is
    // the largest that survives.
    CWatchModel::ReadSpec(model.m_rows[row].spec, type, size, use);
    EXPECT_EQ(size, 255);
}

TEST_F(WatchModelTest, CruRowsCountBitsByTheirKind) {
    // Whatever the expression begins with, a CRU row counts bits: >0180 is 16 of them.
    for (const char* expression : {"W>0002", "$W>0002", "-W>0002"}) {
        SCOPED_TRACE(expression);
        // Clears the 15 mask bits, so that 0x180 left by the previous expression cannot pass for a
        // new write.
        w.S().WriteCru(0x0002, 0, 15, 1);
        model.m_rows.clear();
        const int row = AddRow(expression, CWatchModel::tHexWords, 12);
        prompt.asked.clear();
        // ">0180" is 16 bits for a row of 12, so the size question comes up; No writes the low 12
        // bits, which still hold 0x180.
        prompt.Queue(PromptAnswer::No);
        // For a CRU row StoreInput returns bits, here 12, unlike WriteValue, which returns the
        // bytes used.
        EXPECT_EQ(model.StoreInput(row, ">0180", false), 12);
        EXPECT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(w.S().ReadCru(0x0002, 12, 1), 0x180);
        EXPECT_EQ(model.m_rows[row].value, ">0180");
    }
    // Yes takes 32 bits at most.
    model.m_rows.clear();
    const int row = AddRow("W>0002", CWatchModel::tHexBytes, 8);
    prompt.Queue(PromptAnswer::Yes);
    // Six bytes are 48 bits, of which 32 are taken.
    EXPECT_EQ(model.StoreInput(row, "1,2,3,4,5,6", false), 32);
}

TEST_F(WatchModelTest, WritingFailedIsSaidAndNothingLogged) {
    // The expressions fail for different reasons: a plain value and a register have no place to
    // write to, two name a device that is not there, and the last does not parse.
    for (const char* expression : {"8300", "PC", "G>0010[RS232]", "@>4000[1400]", "RX"}) {
        SCOPED_TRACE(expression);
        model.m_rows.clear();
        const int row = AddRow(expression, CWatchModel::tHexWords, 2);
        const std::string before = model.m_rows[row].value;
        prompt.asked.clear();
        // The result is the size of the input even when the write fails, so a caller cannot tell
        // success from it; the message and the unchanged cell do that.
        EXPECT_EQ(model.StoreInput(row, ">1111", false), 2);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, "Writing failed");
        EXPECT_EQ(model.m_rows[row].value, before);
    }
    EXPECT_EQ(w.PatchLog().find("Modified"), std::string::npos);
    EXPECT_EQ(w.S().m_pc, 0x6000);
}

TEST_F(WatchModelTest, RefreshMarksChangesAndAFormatChangeKeepsTheMark) {
    const int row = AddRow("@>8300", CWatchModel::tHexWords, 2);
    // AddRow has already read the row once, so this second refresh finds the same value and leaves
    // the mark empty.
    model.RefreshRow(row);
    EXPECT_EQ(model.m_rows[row].mark, "");
    // The word is changed behind the model's back, as a running program would do it.
    w.m.Put(0x8300, {0x4321});
    model.RefreshAll();
    EXPECT_EQ(model.m_rows[row].mark, "!");
    EXPECT_EQ(model.m_rows[row].value, ">4321");
    // The text changes from ">4321" to "17185", the same word in decimal. A mark set by comparing
    // the texts alone would confuse a new format with a new value.
    model.SetDisplayType(CWatchModel::tDecWords);
    EXPECT_EQ(model.m_rows[row].value, "17185");
    EXPECT_EQ(model.m_rows[row].mark, "!");
    EXPECT_EQ(model.m_rows[row].spec, "3,2,0");
    // Memory has not changed since the last refresh, so the mark goes out although the cell's
    // format did change in between.
    model.RefreshAll();
    EXPECT_EQ(model.m_rows[row].mark, "");
    // The three error texts.
    for (auto [expression, text] : {std::pair{"R", "- syntax error -"}, std::pair{"@>4000[1400]", "- no data -"},
                                    std::pair{"_R1", "- remote system error -"}}) {
        model.m_rows.clear();
        // AddRow runs before the element is looked up, so the index it returns belongs to the row
        // just added.
        EXPECT_EQ(model.m_rows[AddRow(expression, 1, 2)].value, text);
    }
}

// Rows named by letters; "*" marks the selected ones, "f" the focused one.
std::string Layout(const CWatchModel& m) {
    std::string s;
    for (int i = 0; i < static_cast<int>(m.m_rows.size()); ++i)
        s += m.m_rows[i].name + (m.m_rows[i].selected ? "*" : "") + (m.m_focus == i ? "f" : "") + " ";
    return s;
}

TEST_F(WatchModelTest, UpAndDownGatherTheSelectedRows) {
    // Moving up works by swaps from the top. With B and D selected, B changes places with A,
    // giving B A C D E, and D then changes places with the row behind B, giving B D C A E. Moving
    // down is the mirror image from the bottom. The edges differ: a selected first row stops the
    // whole move up, while a selected last row stays and lets others move down, as B does past C
    // in ".x..x".
    struct Case {
        const char* selected;  // one letter per row of "ABCDE", x for selected
        bool up;
        const char* after;
    } cases[] = {
        {"..x..", true, "A C* B D E "},
        {".x.x.", true, "B* D* C A E "},
        {"x.x..", true, "A* B C* D E "},  // row 0 selected: nothing moves
        {".....", true, "A B C D E "},
        {"..x..", false, "A B D C* E "},
        {".x.x.", false, "A E C B* D* "},
        {".x..x", false, "A C B* D E* "},  // the last row selected: the others still move
        {"...xx", false, "A B C D* E* "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + (c.up ? " up" : " down"));
        model.m_rows.clear();
        for (int i = 0; i < 5; ++i) {
            CWatchModel::Row r;
            r.name = std::string(1, static_cast<char>('A' + i));
            r.selected = c.selected[i] == 'x';
            model.m_rows.push_back(r);
        }
        // With no focus, the expected layouts need no "f".
        model.m_focus = -1;
        // A pending edit remembers its row by index, and the index would name another row after a
        // move. It is dropped even in the cases where nothing moves.
        model.m_editRow = 2;
        if (c.up) model.MoveUp();
        else model.MoveDown();
        EXPECT_EQ(Layout(model), c.after);
        EXPECT_EQ(model.m_editRow, -1);  // a pending in-place edit is forgotten
    }
    // The focus moves with its row.
    model.m_focus = 2;
    // The rows left by the last case still stand as A B C D E, so C becomes the selected and
    // focused row at index 2.
    model.m_rows[2].selected = true;
    model.m_rows[3].selected = model.m_rows[4].selected = false;
    model.MoveUp();
    EXPECT_EQ(model.m_focus, 1);
}

TEST_F(WatchModelTest, DeleteForgetsThePendingEdit) {
    // Makes A, B and C at >8300, >8302 and >8304; the focus ends on C, the last one added.
    for (int i = 0; i < 3; ++i) AddRow("@>830" + std::to_string(2 * i), 1, 2, std::string(1, static_cast<char>('A' + i)));
    ASSERT_TRUE(model.BeginEdit(2, CWatchModel::cValue));
    model.m_rows[0].selected = true;
    model.DeleteSelected();
    // C moves from index 2 to 1 and keeps the focus.
    EXPECT_EQ(Layout(model), "B Cf ");
    // The edit was begun on index 2, which no longer exists. CommitEdit refuses, and the words of
    // B and C checked below keep the values from SetUp.
    EXPECT_FALSE(model.CommitEdit("9999"));
    EXPECT_EQ(w.m.Word(0x8302), 0x5678);
    EXPECT_EQ(w.m.Word(0x8304), 0x0010);
    model.DeleteFocused();
    // Deleting the focused row leaves no focus, so B appears without an "f".
    EXPECT_EQ(Layout(model), "B ");
}

TEST_F(WatchModelTest, InPlaceEditsUpperCaseAndCommitOnce) {
    const int row = AddRow("@>8310", CWatchModel::tAscii, 2, "TEXT");
    // The name cannot be edited in place, and row 7 does not exist; BeginEdit refuses both and the
    // value edit that follows still works.
    EXPECT_FALSE(model.BeginEdit(row, CWatchModel::cName));
    EXPECT_FALSE(model.BeginEdit(7, CWatchModel::cValue));
    ASSERT_TRUE(model.BeginEdit(row, CWatchModel::cValue));
    EXPECT_TRUE(model.CommitEdit("\"ok\""));
    // The text is turned to upper case before it is parsed, so "ok" is stored as 4F 4B.
    EXPECT_EQ(w.m.Word(0x8310), ('O' << 8) | 'K');
    EXPECT_FALSE(model.CommitEdit("\"no\""));  // nothing is remembered any more

    // A new address renews the key as the dialog builds it.
    model.m_rows[row].spec = CWatchModel::MakeSpec(1, 2, 1);
    ASSERT_TRUE(model.BeginEdit(row, CWatchModel::cAddress));
    EXPECT_TRUE(model.CommitEdit("v>0300"));
    EXPECT_EQ(model.m_rows[row].address, "V>0300");
    EXPECT_EQ(model.m_rows[row].key, 0xC0000300u);
    // The new address is read at once: >0300 in VDP memory holds 41 42 from SetUp.
    EXPECT_EQ(model.m_rows[row].value, ">4142");
}

// A value typed as the cell showed it is no change: nothing is written over what the
// program did since, and nothing is logged.
TEST_F(WatchModelTest, AnUnchangedValueWritesNothing) {
    const int row = AddRow("@>8340", CWatchModel::tHexWords, 2, "W");
    ASSERT_EQ(model.m_rows[row].value, ">ABCD");
    ASSERT_TRUE(model.BeginEdit(row, CWatchModel::cValue));
    w.m.Put(0x8340, {0x1111});  // the program moves on
    // The result is true because the edit was handled, not because something was written. The
    // comparison is with the text shown when the edit began; writing it back would undo the
    // program's >1111.
    EXPECT_TRUE(model.CommitEdit(">ABCD"));
    EXPECT_EQ(w.m.Word(0x8340), 0x1111);
    EXPECT_FALSE(model.EditPending());
    EXPECT_EQ(w.PatchLog().find("Modified"), std::string::npos);
    EXPECT_TRUE(prompt.asked.empty());
}

// The typed value goes where the cell's value was read; when the row leads elsewhere
// now, the first "Set" says so and writes nothing, the second writes there.
TEST_F(WatchModelTest, AValueWhoseRowMovedSinceItWasReadWaitsForASecondSet) {
    const int row = AddRow("*R3", CWatchModel::tHexWords, 2);
    ASSERT_EQ(model.m_rows[row].value, ">ABCD");
    ASSERT_TRUE(model.BeginEdit(row, CWatchModel::cValue));
    // >8306 is R3 itself, so *R3 now leads to >A010 instead of >8340.
    w.m.Put(0x8306, {0xA010});  // R3 points elsewhere now
    // The refresh gives the cell its new value, but the pending edit still knows the address it
    // was begun with.
    model.RefreshRow(row);
    // True again means handled; both words are checked below to show that neither the old nor the
    // new place was written.
    EXPECT_TRUE(model.CommitEdit(">BEEF"));
    EXPECT_EQ(w.m.Word(0x8340), 0xABCD);
    EXPECT_EQ(w.m.Word(0xA010), 0x4455);
    EXPECT_EQ(w.PatchLog().find("Modified"), std::string::npos);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "The row's address changed since its value was read: press \"Set\" again to write the value there.");
    ASSERT_TRUE(model.EditPending());
    // The first attempt took over the new address, so the same text now passes the comparison and
    // is written to >A010.
    EXPECT_TRUE(model.CommitEdit(">BEEF"));
    EXPECT_EQ(w.m.Word(0xA010), 0xBEEF);
    EXPECT_EQ(w.m.Word(0x8340), 0xABCD);
    // The old value in the log is the one found at the new place, >4455, and not the >ABCD that
    // the edit began with.
    EXPECT_NE(w.PatchLog().find("Modified *R3 = >4455 -> >BEEF"), std::string::npos) << w.PatchLog();

    // Another format chosen while the edit waits: the text was typed in the old one.
    prompt.asked.clear();
    ASSERT_TRUE(model.BeginEdit(row, CWatchModel::cValue));
    model.SetDisplayType(CWatchModel::tDecWords);
    // Read in the new type, ">1234" would be the decimal 1234 and store >04D2, so the change of
    // format holds the write back.
    EXPECT_TRUE(model.CommitEdit(">1234"));
    EXPECT_EQ(w.m.Word(0xA010), 0xBEEF);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].text.find("The row's format changed"), std::string::npos);
}

// The dialog's "Set" writes the value only when the user changed it, and only to the
// address, type and size it was read with.
TEST_F(WatchModelTest, TheDialogsSetWritesOnlyAValueChangedWhereItWasRead) {
    const int row = AddRow("@>8340", CWatchModel::tHexWords, 2, "W");
    CWatchModel::DialogData d;
    // DialogForRow fills the fields and also ties the value to the address, type and size it was
    // read with; ApplySet compares against these.
    ASSERT_TRUE(model.DialogForRow(d));
    w.m.Put(0x8340, {0x1111});
    d.name = "LEFT";
    // Set still applies the other fields, here the name, and returns the row's index.
    EXPECT_EQ(model.ApplySet(d, false), row);
    EXPECT_EQ(w.m.Word(0x8340), 0x1111) << "the value shown was not changed";
    EXPECT_EQ(model.m_rows[row].name, "LEFT");

    // The cases change one of address, type and size at a time, and each has its own message.
    struct Case {
        const char* address;
        int type, size;
        const char* told;
    } cases[] = {
        {"@>8342", CWatchModel::tHexWords, 2,
         "The address changed since the value was read: press \"Read\" to read there first."},
        {"@>8340", CWatchModel::tDecWords, 2, "The type changed since the value was read: press \"Read\" to read it again first."},
        {"@>8340", CWatchModel::tHexWords, 4, "The size changed since the value was read: press \"Read\" to read it again first."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        prompt.asked.clear();
        // Filling the dialog anew undoes the fields changed by the previous case and ties the
        // value to the row again.
        ASSERT_TRUE(model.DialogForRow(d));
        d.address = c.address;
        d.type = c.type;
        d.size = c.size;
        // The value has to differ from the one read, since an unchanged one is not written in the
        // first place and would not need refusing.
        d.value = ">2222";
        EXPECT_EQ(model.ApplySet(d, false), CWatchModel::kSetRefused);
        EXPECT_EQ(w.m.Word(0x8340), 0x1111);
        EXPECT_EQ(w.m.Word(0x8342), 0x0000);
        EXPECT_EQ(model.m_rows[row].address, "@>8340") << "the row is left as it was";
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, c.told);
    }
    // "Read" there first, and the value typed lands.
    ASSERT_TRUE(model.DialogForRow(d));
    d.address = "@>8342";
    // Reading renews the address that the value is tied to, which lets the Set after it write to
    // >8342.
    model.ReadIntoDialog(d);
    d.value = ">2222";
    EXPECT_EQ(model.ApplySet(d, false), row);
    EXPECT_EQ(w.m.Word(0x8342), 0x2222);
    EXPECT_EQ(w.m.Word(0x8340), 0x1111);
    // A new dialog read nothing: what is typed is written.
    CWatchModel::DialogData fresh = model.DialogForNew({});
    fresh.address = "@>8344";
    fresh.value = ">3333";
    // A new row goes in at the top, hence the result 0.
    EXPECT_EQ(model.ApplySet(fresh, true), 0);
    EXPECT_EQ(w.m.Word(0x8344), 0x3333);
    EXPECT_EQ(w.PatchLog().find("Modified @>8340"), std::string::npos);
}

TEST_F(WatchModelTest, TheDialogAddsAtTheTopAndLendsNamesOnlyWithNameBoxAndAddress) {
    // A key takes a name, the use box and an expression with an address; "83A0" without "@" is a
    // plain value and gets none. If one is missing, the spec's last number is stored as 0 as well,
    // even with the box ticked.
    struct Case {
        const char* name;
        bool use;
        const char* address;
        std::uint32_t key;
        const char* spec;
    } cases[] = {
        {" frames ", true, "@>83a0", 0x7FF083A0, "1,2,1"},
        {"", true, "@>83A0", CWatchModel::kNoKey, "1,2,0"},
        {"FRAMES", false, "@>83A0", CWatchModel::kNoKey, "1,2,0"},
        {"FRAMES", true, "83A0", CWatchModel::kNoKey, "1,2,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        model.m_rows.clear();
        // The row that is already there shows two things at once: the new one goes in above it,
        // and the focus moves from 0 to 1 along with it.
        AddRow("@>8300", 1, 2, "OLD");
        CWatchModel::DialogData d = model.DialogForNew({});
        EXPECT_FALSE(d.peek);
        d.name = c.name;
        d.use = c.use;
        d.address = c.address;
        EXPECT_EQ(model.ApplyOk(d, true), 0);
        ASSERT_EQ(model.m_rows.size(), 2u);
        EXPECT_EQ(model.m_rows[1].name, "OLD");
        EXPECT_EQ(model.m_rows[0].key, c.key);
        EXPECT_EQ(model.m_rows[0].spec, c.spec);
        EXPECT_EQ(model.m_rows[0].address, strings::Upper(c.address));
        EXPECT_EQ(model.m_focus, 1);
    }
    EXPECT_EQ(model.m_rows[0].name, "FRAMES");
    // The last case left a row named FRAMES, so a search by name alone would find it; RowNamed
    // looks at what a row lends.
    EXPECT_EQ(model.RowNamed("FRAMES"), nullptr);  // lends nothing without an address
}

TEST_F(WatchModelTest, PeekReadAndSet) {
    CWatchModel::DialogData d = model.DialogForNew("*r3");
    // An operand handed to DialogForNew makes it a peek: the text is put in upper case and its
    // value read right away, while an empty operand leaves peek false.
    EXPECT_TRUE(d.peek);
    EXPECT_EQ(d.address, "*R3");
    EXPECT_EQ(d.value, ">ABCD");
    d.type = CWatchModel::tHexBytes;
    d.size = 3;
    // The new type and size take effect with this read: AB CD from >8340, then 00 from >8342.
    model.ReadIntoDialog(d);
    EXPECT_EQ(d.value, ">AB,>CD,>00");
    // "Set" on a new row: added as OK adds it, then stored; the row shows the value read
    // when it was added until the next refresh.
    d.value = "1,2,3";
    // The bytes 01 02 03 replace the three read before. The value is tied to the type and size of
    // the last read, so Set accepts it.
    EXPECT_EQ(model.ApplySet(d, true), 0);
    EXPECT_EQ(w.m.Word(0x8340), 0x0102);
    EXPECT_EQ(model.m_rows[0].value, ">AB,>CD,>00");
    model.RefreshRow(0);
    EXPECT_EQ(model.m_rows[0].value, ">01,>02,>03");

    // Editing the focused row gives its fields; the use box only with a name.
    model.m_focus = 0;
    // The spec has the use flag set, but the row has no name, so the dialog shows the box cleared.
    model.m_rows[0].spec = "0,3,1";
    CWatchModel::DialogData e;
    ASSERT_TRUE(model.DialogForRow(e));
    EXPECT_EQ(e.address, "*R3");
    EXPECT_EQ(e.size, 3);
    EXPECT_FALSE(e.use);
    model.m_focus = -1;
    // Without a focused row there is nothing to fill the dialog from.
    EXPECT_FALSE(model.DialogForRow(e));
}

TEST_F(WatchModelTest, ViewMemoryTargets) {
    // The expected device is the Memory window's number, which for GROM is not the one EvalAddress
    // gives: CONSOLE is 8 there and 2 here. CRU rows, plain values and texts that do not parse
    // have no memory to show.
    struct Case {
        const char* address;
        bool ok;
        int space, at, device, page;
    } cases[] = {
        {"V>0300", true, 1, 0x0300, 0, -1},
        {"@>6000[RS232]", true, 0, 0x6000, 5, -1},
        {"2:>6000", true, 0, 0x6000, 0, 2},
        {"G>6000[CONSOLE]", true, 2, 0x6000, 2, -1},  // the Memory window's GROM list
        {"G>6000[RS232]", true, 2, 0x6000, 0, -1},
        {"W>0002", false, 0, 0, 0, 0},
        {"8300", false, 0, 0, 0, 0},
        {"R", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        model.m_rows.clear();
        AddRow(c.address, 1, 2);
        int target = -1, space = -1, address = -1, device = -1, page = -9;
        EXPECT_EQ(model.MemoryTarget(target, space, address, device, page), c.ok);
        // After a refusal the outputs are not looked at; the zeros in those rows are fillers.
        if (!c.ok) continue;
        EXPECT_EQ(target, 0);
        EXPECT_EQ(space, c.space);
        EXPECT_EQ(address, c.at);
        EXPECT_EQ(device, c.device);
        EXPECT_EQ(page, c.page);
    }
}

TEST_F(WatchModelTest, PeekedOperandsLoseTheNamesRowsLend) {
    CWatchModel::Row frames, cursor, plain;
    // The replacement is taken from the low 16 bits of the key: 0x7FF083A0 gives >83A0.
    frames.name = "FRAMES", frames.key = 0x7FF083A0;
    cursor.name = "CURSOR", cursor.key = 0x7FF083A4;
    plain.name = "PLAIN";  // lends nothing
    // PLAIN is left out of the list, so "@PLAIN" comes back as it was.
    const std::vector<const CWatchModel::Row*> lenders = {&frames, &cursor};
    struct Case {
        const char* operand;
        const char* expression;
    } cases[] = {
        {"@CURSOR", "@>83A4"},      {"@FRAMES(R1)", "@>83A0(R1)"}, {"*R1", "*R1"},
        {"@CURSORX", "@CURSORX"},   {"CURSOR", ">83A4"},           {"V@CURSOR", "V@>83A4"},
        {"@PLAIN", "@PLAIN"},
    };
    // Only whole names are replaced, which is why "@CURSORX" stays, and what stands around a name
    // is kept: "@FRAMES(R1)" becomes "@>83A0(R1)".
    for (const Case& c : cases) EXPECT_EQ(CWatchModel::ReplaceNames(c.operand, lenders), c.expression) << c.operand;
}

TEST_F(WatchModelTest, TheLineCountIsTheViewRecord) {
    plat::CArchive out;
    model.m_lines = 20;
    // One method does both directions: an archive made without data is written to, and one made
    // from bytes is read.
    model.Serialize(out);
    EXPECT_EQ(out.Data(), (std::vector<std::uint8_t>{20, 0, 0, 0}));
    plat::CArchive in(out.Data());
    CWatchModel other(*w.app, w.S());
    other.Serialize(in);
    EXPECT_EQ(other.m_lines, 20);
    plat::CArchive bad(std::vector<std::uint8_t>{200, 0, 0, 0});
    other.Serialize(bad);
    // A count read from a file is limited to kMaxLines, so 200 does not get through.
    EXPECT_EQ(other.m_lines, CWatchModel::kMaxLines);
}

// A display spec read back from a .wtc file: three numbers as "%i" reads them (decimal,
// "0x" hexadecimal, "0" octal), each behind its comma; the reading stops at the first
// that is no number or not behind its comma, and the rest stay 0.  A number too large for
// an int is no number either: a damaged spec makes up no display type or size.
TEST(WatchSpec, ReadsThreeNumbersUpToTheFirstThatIsNone) {
    // The type keeps its low four bits and the size its low eight, while the use number stays
    // whole: 0x1F becomes 15, 0x100 becomes 0, and -1 becomes 15, 255 and -1. "08" is read as
    // octal, so the number ends after the 0, and the 8 stands where a comma should be; the rest
    // stays 0. Blanks may stand before a number but not before a comma.
    const struct {
        const char* spec;
        int type, size, use;
    } cases[] = {
        {"2,4,1", 2, 4, 1},
        {"0x1F,0x100,1", 15, 0, 1},
        {"010,010,010", 8, 8, 8},
        {"08,5,1", 0, 0, 0},
        {" 3, 4, 1", 3, 4, 1},
        {"3 ,4,1", 3, 0, 0},
        {"-1,-1,-1", 15, 255, -1},
        {"+7,+8,+1", 7, 8, 1},
        {"0x,5,1", 0, 5, 1},
        {"3,,1", 3, 0, 0},
        {"3,4", 3, 4, 0},
        {"3,4,1,9", 3, 4, 1},
        {"2147483647,-2147483648,1", 15, 0, 1},
        {"", 0, 0, 0},
        {"x", 0, 0, 0},
        {"99999999999,2,1", 0, 0, 0},
        {"3,0x100000000,1", 3, 0, 0},
        {"3,4,4294967297", 3, 4, 0},
        {"3,4,-2147483649", 3, 4, 0},
    };
    for (const auto& c : cases) {
        // The starting -9 shows that ReadSpec sets all three outputs, even for an empty spec.
        int type = -9, size = -9, use = -9;
        CWatchModel::ReadSpec(c.spec, type, size, use);
        EXPECT_EQ(type, c.type) << c.spec;
        EXPECT_EQ(size, c.size) << c.spec;
        EXPECT_EQ(use, c.use) << c.spec;
    }
}

}  // namespace
