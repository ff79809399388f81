/*
 * Pins down the exact text CObjectWriter produces by writing items into a string and comparing it
 * with literal records. A table drives the first test, one tag at a time; the later tests send
 * several items through one writer, where order matters because the column carries over from item
 * to item. The "F" and the line end appear only when a record closes, so a test must call
 * EndRecord, or write an item that closes the record, before it compares whole records.
 */
#include "toolchain/objcode/ObjectTags.h"
#include "toolchain/objcode/ObjectWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using objcode::CObjectWriter;

namespace {

// getline drops the "\n", so the sizes seen by the tests count the closing "F" but not the line
// end. Text that ends in "\n" yields no extra empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The expected text leaves out the "F" that closes the record, so its length is the item width
// alone: tag '0' gives 1 + 4 digits + 8 name characters = 13.
struct LayoutCase {
    char tag;
    unsigned first, second;
    const char* text;
    const char* expected;  // the item alone, as it stands in its record
};

// One case per field layout of the tag table, with values that show digit order, the
// cut to 16 bits or a byte, and names cut or padded to their width.
const LayoutCase kLayouts[] = {
    {'0', 0x0064, 0, "PROGRAMME1", "00064PROGRAMM"},
    {'1', 0x1234, 0, "", "11234"},
    {'2', 0xABCD, 0, "", "2ABCD"},
    {'3', 0x0010, 0, "VSBW", "30010VSBW  "},
    {'4', 0x2000, 0, "KSCAN", "42000KSCAN "},
    {'5', 0x0002, 0, "START", "50002START "},
    {'6', 0x8300, 0, "PADADDRESS", "68300PADADD"},
    {'7', 0x0001, 0, "", "70001"},
    {'8', 0x0002, 0, "", "80002"},
    {'9', 0x6000, 0, "", "96000"},
    {'A', 0x0020, 0, "", "A0020"},
    {'B', 0x1FEDC, 0, "", "BFEDC"},
    {'C', 0x0004, 0, "", "C0004"},
    {'D', 0x0005, 0, "", "D0005"},
    {'E', 0x0001, 0x0002, "", "E00010002"},
    {'G', 0x0003, 0, "NAME", "G0003NAME  "},
    {'H', 0x0004, 0, "NAME", "H0004NAME  "},
    {'I', 0, 0, "IDENT", "IIDENT   "},
    {'J', 0x0001, 0x0002, "NAME", "J0001NAME  0002"},
    {'K', 0x0006, 0, "NAME", "K0006NAME  "},
    {'M', 0x0010, 0x0001, "$BLANK", "M0010$BLANK0001"},
    {'N', 0x0008, 0x0003, "", "N00080003"},
    {'P', 0x0002, 0x0000, "", "P00020000"},
    {'Q', 0x0007, 0x0008, "", "Q00070008"},
    {'R', 0xE5E5, 0x0010, "", "RE5E50010"},
    {'S', 0x0004, 0, "", "S0004"},
    {'T', 0x0006, 0, "", "T0006"},
    {'U', 0, 0, "LOADIT", "U0000LOADIT"},
    {'V', 0x0012, 0, "SUB", "V0012SUB   "},
    {'W', 0x0000, 0x0000, "TABLE", "W0000TABLE 0000"},
    {'X', 0x0014, 0x0001, "BUF", "X0014BUF   0001"},
    {'Y', 0x0016, 0, "SREF1", "Y0016SREF1 "},
    {'Z', 0x0018, 0x0002, "Z", "Z0018Z     0002"},
    {'b', 0x1A5, 0, "", "bA5"},
};

}  // namespace

// Each case gets a fresh writer, so the item starts at column 0 and cannot be pushed to a new
// record by what came before it.
TEST(ObjectWriter, EveryTagWritesItsFieldsInItsWidth) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(std::string("tag ") + c.tag);
        std::string out;
        CObjectWriter writer(out);
        ASSERT_EQ(writer.WriteItem(c.tag, c.first, c.second, c.text), 1);
        writer.EndRecord();
        EXPECT_EQ(out, std::string(c.expected) + "F\n");
        // The width the record rule counts must be the width actually written.
        EXPECT_EQ(static_cast<int>(std::string(c.expected).size()), objcode::FindTag(c.tag)->width);
    }
}

// An item may fill a record up to column 79, because the last column is kept for the "F". The
// running column is noted beside each write.
TEST(ObjectWriter, RecordsNeverReachColumn80) {
    std::string out;
    CObjectWriter writer(out);
    writer.WriteItem('0', 0x100, 0, "MOD");                   // 13
    for (int i = 0; i < 12; ++i) writer.WriteItem('B', i);  // 73
    writer.WriteItem('b', 1);                                // 76
    writer.WriteItem('b', 2);                                // 79: still fits before "F"
    EXPECT_EQ(writer.Column(), 79);
    writer.WriteItem('b', 3);                                // would reach 82
    for (int i = 0; i < 14; ++i) writer.WriteItem('B', i);  // 3 + 70 = 73
    writer.WriteItem('B', 0xFFFF);                           // 78
    writer.WriteItem('B', 0xEEEE);                           // 78 + 5 reaches 80: new record
    writer.EndRecord();

    // The first line is 79 characters plus "F". The second stops at 78 plus "F", because another
    // five-character item would end at 83, so the last item stands alone on the third line.
    std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 80u);
    EXPECT_EQ(lines[0].substr(76), "b02F");
    EXPECT_EQ(lines[1].substr(0, 3), "b03");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 6), "BFFFFF");
    EXPECT_EQ(lines[2], "BEEEEF");
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u);
}

// Tags 'A', '9', 'S' and 'P' each start a record, while 'T' joins the one begun by 'S'. The ":"
// item first closes the pending record with "F", then ends its own line without one, which is why
// the column is 0 with no EndRecord call.
TEST(ObjectWriter, LoadAddressesAndModuleEndOpenARecord) {
    std::string out;
    CObjectWriter writer(out);
    writer.WriteItem('A', 0);       // on an empty record: no empty record before it
    writer.WriteItem('B', 0x1111);
    writer.WriteItem('9', 0x6000);  // ends the record it finds non-empty
    writer.WriteItem('S', 0x0002);  // a second load address right after the first
    writer.WriteItem('T', 0x0004);
    writer.WriteItem('P', 0x0006, 1);
    writer.WriteItem(':', 0, 0, "Assemble le 01/02/2026");
    EXPECT_EQ(out,
              "A0000B1111F\n"
              "96000F\n"
              "S0002T0004F\n"
              "P00060001F\n"
              ":Assemble le 01/02/2026\n");
    EXPECT_EQ(writer.Column(), 0);
}

// Tag 0 and tag 'F' differ on an empty record: the first writes nothing however often it is
// repeated, the second always writes its "F" and line end.
TEST(ObjectWriter, EndOfRecordCalls) {
    std::string out;
    CObjectWriter writer(out);
    writer.WriteItem(0);  // nothing pending: nothing written
    EXPECT_EQ(out, "");
    writer.WriteItem('B', 1);
    writer.WriteItem(0);
    writer.WriteItem(0);
    EXPECT_EQ(out, "B0001F\n");
    writer.WriteItem('F');  // the tag itself is written even on an empty record
    EXPECT_EQ(out, "B0001F\nF\n");
}

// Lower case is no general alias for upper case: 'b' is a tag of its own, but 'c' is refused
// although 'C' exists. A refused character must leave the column alone too, or later records would
// break too early.
TEST(ObjectWriter, CharacterThatIsNoTagWritesNothing) {
    std::string out;
    CObjectWriter writer(out);
    for (char c : {'L', 'O', 'c', ' ', '#'}) EXPECT_EQ(writer.WriteItem(c, 1, 2, "X"), 0) << c;
    EXPECT_EQ(out, "");
    EXPECT_EQ(writer.Column(), 0);
}

// Only the joined text is fixed. The number of pieces is left open, so the writer may split its
// output differently without failing this test.
TEST(ObjectWriter, SinkReceivesTheSameText) {
    std::string pieces;
    int calls = 0;
    CObjectWriter writer([&](std::string_view text) {
        pieces += text;
        ++calls;
    });
    writer.WriteItem('0', 2, 0, "M");
    writer.WriteItem('B', 0x1234);
    writer.WriteItem(':', 0, 0, "fin");
    EXPECT_EQ(pieces, "00002M       B1234F\n:fin\n");
    EXPECT_GT(calls, 0);
}
