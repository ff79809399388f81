// The Bus window's rows, editing rules and row commands, and its frames on a USB device
// controller and an RS232 card of their own: every PIO, RS232 and USB DC case.
#include "kelvo/windows/tests/BusTestDevices.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using bus_test::BusTest;
using Cells = std::vector<std::string>;

// Two adjacent hex digits make one byte and a lone digit makes a byte of its own, so "123" gives
// 12 and 03, and "4g" gives 04. Leading text that is not hex is passed over, and parsing stops
// once the maximum is reached: three bytes with a maximum of 2 give 41 and 42.
TEST(BusHex, ParseHexBytes) {
    struct Case {
        const char* text;
        int maximum;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"1 2 3", 16, {1, 2, 3}},     {"123", 16, {0x12, 0x03}},   {"7 ", 16, {0x07}},
        {"aB,cd", 16, {0xAB, 0xCD}}, {"  x 41", 16, {0x41}},      {"41 42 43", 2, {0x41, 0x42}},
        {"", 16, {}},                 {"G", 16, {}},               {"4g", 16, {0x04}},
    };
    for (const Case& c : cases) {
        // Sixteen bytes match the largest maximum in the table; a case with a larger maximum needs
        // a larger buffer too.
        std::uint8_t buffer[16] = {};
        const int n = CBusModel::ParseHexBytes(c.text, buffer, c.maximum);
        // The returned count sets the end of the compared range, so a wrong count fails just as
        // wrong bytes do, and a count of 0 compares as an empty list.
        EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + n), c.bytes) << c.text;
    }
}

// Names match whatever their case, and texts that stand for no PID, such as "Suspend" or an empty
// cell, give 0. The two directions are not inverses: "Error", "PRE" and "PRE ERR" all give 12, but
// 12 is named "ERR".
TEST(BusHex, PidValueAndName) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"OUT", 1},     {"ack", 2},     {"DATA0", 3}, {"Ping", 4},    {"SOF", 5},   {"NYET", 6},
                          {"DATA2", 7},   {"Split", 8},   {"IN", 9},    {"NAK", 10},    {"DATA1", 11}, {"Error", 12},
                          {"PRE", 12},    {"SETUP", 13},  {"STALL", 14}, {"MDATA", 15}, {"Suspend", 0}, {"Wake up", 0},
                          {"Reset", 0},   {"", 0},        {"PRE ERR", 12}};
    for (const Case& c : cases) EXPECT_EQ(CBusModel::PidValue(c.text), c.value) << c.text;
    EXPECT_EQ(CBusModel::PidName(4), "Ping");
    EXPECT_EQ(CBusModel::PidName(12), "ERR");
    EXPECT_EQ(CBusModel::PidName(0), "??");
    EXPECT_EQ(CBusModel::PidName(16), "??");
}

// One case is one row run for one frame. The cell lists leave out cell 0, which holds the marker,
// so index 0 here is cell 1 of the model's row.
struct FrameCase {
    const char* name;
    int tab;
    Cells row;                            // cells 1 and up
    std::function<void(BusTest&)> setup;  // the device before the frame
    Cells after;                          // cells 1 and up afterwards; empty: unchanged
    std::function<void(BusTest&)> check;  // the device afterwards
};

// For USB DC rows the data cell has several uses: packet bytes, the frame number of SOF, or an
// error code when the token, data PID or handshake is "Error". That code is expected in the low
// four bits of the endpoint's error field, hence the 0x0F masks.
TEST_F(BusTest, FramesOfEveryTab) {
    const FrameCase cases[] = {
        {"IN with data", 0, {" ", "Rd", "IN", "0", "1", "", "", "", "ACK"},
         [](BusTest& t) {
             t.Enumerated();
             // The device's endpoint index is not the endpoint number in the row. Endpoint 0 has
             // index 0 for out and 1 for in, and a later endpoint n has index n + 1, so the IN
             // token to endpoint 1 finds this packet at 2.
             t.TiPacket(2, {1, 2, 3});
         },
         {" ", "Rd", "IN", "0", "1", "DATA0", "01 02 03 ", "03", "ACK"},
         [](BusTest& t) { EXPECT_EQ(t.dev.Dc().m_handshakePid, CUsbDcChip::pidAck); }},
        {"IN answered NAK", 0, {" ", "Rd", "IN", "0", "1", "", "", "", "ACK"}, [](BusTest& t) { t.Enumerated(); },
         {" ", "Rd", "IN", "0", "1", "NAK", "", "00", "ACK"}, nullptr},
        {"IN with an error handshake", 0, {" ", "Rd", "IN", "0", "1", "", "C", "", "Error"},
         [](BusTest& t) { t.Enumerated(); }, {" ", "Rd", "IN", "0", "1", "NAK", "", "00", "Error"},
         [](BusTest& t) { EXPECT_EQ(t.dev.Dc().m_endpoints[2].error & 0x0F, 0x0C); }},
        {"SETUP, endpoint F as 0", 0, {" ", "Wr", "SETUP", "0", "F", "DATA0", "80 6 0 1 0 0 40 0", "", ""},
         [](BusTest& t) { t.Enumerated(); }, {" ", "Wr", "SETUP", "0", "F", "DATA0", "80 6 0 1 0 0 40 0", "", "ACK"},
         [](BusTest& t) {
             EXPECT_EQ(t.dev.Dc().m_tokenPid, CUsbDcChip::pidSetup);
             // The data cell holds eight bytes, the single digits counting as whole bytes, and
             // index 0 shows that length. Endpoint F is therefore handled as endpoint 0, while the
             // row keeps the "F" as typed.
             EXPECT_EQ(t.dev.Dc().PeekEndpointWord(0), 8);
         }},
        {"OUT to another address", 0, {" ", "Wr", "OUT", "5", "0", "DATA0", "1 2 3", "", ""},
         [](BusTest& t) { t.Enumerated(); }, {" ", "Wr", "OUT", "5", "0", "DATA0", "1 2 3", "", "??"}, nullptr},
        {"OUT with a data error", 0, {" ", "Wr", "OUT", "0", "0", "Error", "C", "", ""},
         [](BusTest& t) { t.Enumerated(); }, {" ", "Wr", "OUT", "0", "0", "Error", "C", "", "ACK"},
         [](BusTest& t) { EXPECT_EQ(t.dev.Dc().m_endpoints[0].error & 0x0F, 0x0C); }},
        {"SOF with a frame number", 0, {" ", "Wr", "SOF", "", "", "", "123", "", ""}, nullptr, {},
         [](BusTest& t) { EXPECT_EQ(t.dev.Dc().m_frame, 0x123); }},
        {"SOF counting on", 0, {" ", "Wr", "SOF", "", "", "", "", "", ""},
         [](BusTest& t) { t.dev.Dc().m_frame = 7; }, {}, [](BusTest& t) { EXPECT_EQ(t.dev.Dc().m_frame, 8); }},
        {"error token to endpoint 0 in", 0, {" ", "Rd", "Error", "0", "0", "", "9", "", ""},
         [](BusTest& t) { t.Enumerated(); }, {},
         [](BusTest& t) { EXPECT_EQ(t.dev.Dc().m_endpoints[1].error & 0x0F, 0x09); }},
        {"error token without a code", 0, {" ", "Wr", "Error", "0", "2", "", "", "", ""},
         [](BusTest& t) { t.Enumerated(); }, {},
         [](BusTest& t) { EXPECT_EQ(t.dev.Dc().m_endpoints[3].error, 0); }},
        {"Suspend", 0, {" ", "Wr", "Suspend", "0", "0", "", "", "", ""}, [](BusTest& t) { t.Enumerated(); }, {},
         [](BusTest& t) { EXPECT_NE(t.dev.Dc().m_interrupt & 0x80, 0u); }},
        {"Wake up", 0, {" ", "Wr", "Wake up", "", "", "", "", "", ""},
         [](BusTest& t) {
             t.Enumerated();
             t.dev.Dc().HostBusEvent(0, 0, 256);
         },
         {}, [](BusTest& t) { EXPECT_NE(t.dev.Dc().m_wakeUpNs, 0); }},
        {"Reset", 0, {" ", "Wr", "Reset", "", "", "", "", "", ""}, [](BusTest& t) { t.dev.Dc().m_address = 0x85; }, {},
         [](BusTest& t) { EXPECT_EQ(t.dev.Dc().m_address, 0x80); }},
        {"no token", 0, {" ", "Wr", "ACK", "0", "0", "", "", "", ""}, nullptr, {},
         [](BusTest& t) { EXPECT_EQ(t.dev.Dc().m_tokenPid, 0); }},

        {"PIO read", 2, {" ", "Rd", "", "", "High", "", "Low"},
         [](BusTest& t) {
             t.Out(bus_test::kCard + 4, 1, 1);  // handshake out
             // The port's byte is in the upper half of the word: 0x9900 is shown as 99, and 0x4200
             // in the collecting case is added as 42 before the bar.
             t.dev.Card().WriteWord(0x5000, 0x9900, nullptr);
         },
         {" ", "Rd", "99", "High", "High", "Low", "Low"}, nullptr},
        {"PIO read of an input port", 2, {" ", "Rd", "", "", "", "", ""},
         [](BusTest& t) { t.PioInput(); }, {" ", "Rd", "FFFF", "Low", "", "Low", ""}, nullptr},
        {"PIO read collecting", 2, {" ", "Rd", "41 |", "", "", "", ""},
         [](BusTest& t) { t.dev.Card().WriteWord(0x5000, 0x4200, nullptr); },
         {" ", "Rd", "41 42 |", "Low", "", "Low", ""}, nullptr},
        {"PIO write", 2, {" ", "Wr", "41", "", "High", "", "Toggle"}, [](BusTest& t) { t.PioInput(); }, {},
         [](BusTest& t) {
             int data = 0, hout = 0, sout = 0, hin = 0, sin = 0;
             t.dev.Card().GetPioLines(data, hout, sout, &hin, &sin);
             EXPECT_EQ(t.dev.Card().m_pioData, 0x41);
             // Both lines end at 1, hin from "High" in cell 5 and sin from "Toggle" in cell 7.
             EXPECT_EQ(hin, 1);
             EXPECT_EQ(sin, 1);
         }},
        {"PIO write moving the bar", 2, {" ", "Wr", "|41 42", "", "0", "", "1"}, [](BusTest& t) { t.PioInput(); },
         {" ", "Wr", " 41| 42 ", "", "0", "", "1"}, [](BusTest& t) { EXPECT_EQ(t.dev.Card().m_pioData, 0x41); }},
        {"PIO write refused by an output port", 2, {" ", "Wr", "41", "", "", "", ""},
         [](BusTest& t) { t.dev.Card().WriteWord(0x5000, 0x9900, nullptr); }, {},
         [](BusTest& t) { EXPECT_EQ(t.dev.Card().m_pioData, 0x99); }},

        {"RS232 read", 3, {" ", "Rd", "", "", "", "High"},
         [](BusTest& t) { t.Transmit(1, 0x5A); },
         {" ", "Rd", "5A", "High", "High", "High"}, nullptr},
        {"RS232 read of an empty transmitter", 4, {" ", "Rd", "|", "", "", ""}, nullptr,
         {" ", "Rd", "FF |", "High", "Low", ""}, nullptr},
        {"RS232 write", 3, {" ", "Wr", "41", "", "", "High"}, [](BusTest& t) { t.Program(1); }, {},
         [](BusTest& t) {
             // Tab 3 works on port 1 of the card and tab 4 on port 2, which is why the bits are
             // looked up in m_cruIn[1] here and in m_cruIn[2] for the error case.
             EXPECT_EQ(t.dev.Card().m_receiveBuffer[0], 0x41);
             EXPECT_NE(t.dev.Card().m_cruIn[1] & (1u << CRS232Card::iDSR), 0u);
         }},
        {"RS232 error bits", 4, {" ", "Error", "400", "", "", ""}, nullptr, {},
         [](BusTest& t) {
             EXPECT_NE(t.dev.Card().m_cruIn[2] & (1u << CRS232Card::iRPER), 0u);
             // One value in the error row has to raise two input bits, the specific error and the
             // general receive error.
             EXPECT_NE(t.dev.Card().m_cruIn[2] & (1u << CRS232Card::iRCVERR), 0u);
         }},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // A case without preparation has nullptr here, and calling an empty std::function throws,
        // so it is tested first; the same holds for check below.
        if (c.setup) c.setup(*this);
        Rows(c.tab, {c.row});
        // The clock is set after the setup and just before the run, so that m_lastFrameNs can be
        // compared with a known time.
        dev.now = 5000;
        model.RunScript(true);
        // The copy is as long as the case's row. A PIO case lists seven cells and an RS232 case
        // six, so the cells after those are not compared.
        Cells shown(model.m_rows[0].begin() + 1, model.m_rows[0].begin() + 1 + static_cast<long>(c.row.size()));
        EXPECT_EQ(shown, c.after.empty() ? c.row : c.after);
        EXPECT_EQ(model.m_lastFrameNs, 5000u);
        // With a single row, index 1 is one past the end: the run moves on after the frame, and
        // the row needs JumpHere(0) to run again.
        EXPECT_EQ(model.m_currentRow, 1);
        if (c.check) c.check(*this);
    }
}

// The bar marks the next byte to send. The first run sends 41 and leaves " 41| 42 ", the second
// sends 42, and the third finds nothing after the bar, so the port keeps 0x42.
TEST_F(BusTest, PioWriteBarRunsOutAndStays) {
    PioInput();
    Rows(2, {{" ", "Wr", "|41 42", "", "", "", ""}});
    for (int i = 0; i < 3; ++i) {
        model.JumpHere(0);
        model.RunScript(true);
    }
    EXPECT_EQ(model.Cell(0, 3), " 41 42|  ");
    EXPECT_EQ(dev.Card().m_pioData, 0x42);
}

TEST_F(BusTest, NewRowsDefaultsAndTheMarker) {
    model.ShowTab(0, false);
    model.InsertRow(-1);
    model.InsertRow(-1);
    EXPECT_EQ(model.m_rows[0], (Cells{">>", " ", "Wr", "OUT", "0", "0", "DATA0", "", "0", ""}));
    // The marker goes to the first row of an empty list; a row added later gets an empty cell 0.
    EXPECT_EQ(model.m_rows[1][0], "");
    model.ShowTab(2, true);
    model.InsertRow(-1);
    // A PIO row has ten cells like a USB DC row, but with nothing filled in after the direction.
    EXPECT_EQ(model.m_rows[0], (Cells{">>", " ", "Wr", "", "", "", "", "", "", ""}));
    model.ShowTab(0, true);
    EXPECT_EQ(model.RowCount(), 2);
    EXPECT_EQ(model.m_rows[0][0], ">>");
}

TEST_F(BusTest, EditsAndCombosTakenByTheirRules) {
    Rows(0, {{" ", "Wr", "OUT", "0", "0", "DATA0", "AA", "0", "ACK"}});
    // Numbers are hex and are held to the column's limit: 80 becomes 7F for the address, 1F
    // becomes F for the endpoint. An empty text or "-3" leaves 7F in the cell, and a valid " 12 "
    // is stored with its blanks.
    model.TakeEdit(0, 4, "80");
    EXPECT_EQ(model.Cell(0, 4), "7F");
    model.TakeEdit(0, 5, "1F");
    EXPECT_EQ(model.Cell(0, 5), "F");
    model.TakeEdit(0, 4, "");
    EXPECT_EQ(model.Cell(0, 4), "7F");
    model.TakeEdit(0, 4, "-3");
    EXPECT_EQ(model.Cell(0, 4), "7F");
    model.TakeEdit(0, 4, " 12 ");
    EXPECT_EQ(model.Cell(0, 4), " 12 ");

    // Choosing a token also adjusts the cells that depend on it. IN turns the direction to "Rd"
    // and empties the data PID, SETUP puts DATA0 there, and SOF empties address, endpoint, PID,
    // count and handshake but keeps the data cell, where its frame number goes.
    model.TakeCombo(0, 3, "IN");
    EXPECT_EQ(model.Cell(0, 2), "Rd");
    EXPECT_EQ(model.Cell(0, 6), "");
    model.TakeCombo(0, 3, "SETUP");
    EXPECT_EQ(model.Cell(0, 6), "DATA0");
    model.TakeCombo(0, 3, "SOF");
    EXPECT_EQ(model.m_rows[0], (Cells{">>", " ", "Wr", "SOF", "", "", "", "AA", "", ""}));

    Rows(0, {{" ", "x", "OUT", "1", "2", "DATA0", "AA", "0", "ACK"}});
    // WAIT empties just the direction cell and keeps the frame, while GOSUB and NEXT empty
    // everything after the command.
    model.TakeCombo(0, 1, "WAIT");
    EXPECT_EQ(model.m_rows[0], (Cells{">>", "WAIT", "", "OUT", "1", "2", "DATA0", "AA", "0", "ACK"}));
    model.TakeCombo(0, 1, "GOSUB");
    EXPECT_EQ(model.m_rows[0], (Cells{">>", "GOSUB", "", "", "", "", "", "", "", ""}));
    // The row is filled again because GOSUB has emptied it, and NEXT would have nothing left to
    // clear.
    Rows(0, {{" ", "x", "OUT", "1", "2", "DATA0", "AA", "0", "ACK"}});
    model.TakeCombo(0, 1, "NEXT");
    EXPECT_EQ(model.m_rows[0], (Cells{">>", "NEXT", "", "", "", "", "", "", "", ""}));

    // The controls by tab and column.
    model.ShowTab(1, false);
    EXPECT_EQ(model.EditorFor(1).control, CBusModel::Control::none);
    model.ShowTab(2, false);
    EXPECT_EQ(model.EditorFor(5).choices, (Cells{"Low", "High", "Toggle"}));
    EXPECT_EQ(model.EditorFor(1).choices.back(), "ENDIF");
    EXPECT_EQ(model.EditorFor(0).control, CBusModel::Control::none);
    model.ShowTab(0, false);
    EXPECT_EQ(model.EditorFor(7).control, CBusModel::Control::edit);
    EXPECT_EQ(model.EditorFor(1).choices.back(), "SUBEND");
    // Edges from 1: x 15 is still the marker column.
    EXPECT_EQ(model.ColumnAt(15), 0);
    EXPECT_EQ(model.ColumnAt(16), 1);
    // A position far right of the last edge counts as the last column, 9.
    EXPECT_EQ(model.ColumnAt(5000), 9);
}

TEST_F(BusTest, RowCommandsMoveTheMarkerWithItsRow) {
    // Each call restores four rows with the marker on "c" at index 2, so the deletions and
    // insertions below start from the same state.
    auto rows = [this] {
        Rows(3, {{"a"}, {"b"}, {"c"}, {"d"}});
        model.JumpHere(2);
    };
    rows();
    model.DeleteSelected({true, false, false, false});
    EXPECT_EQ(model.m_currentRow, 1);
    EXPECT_EQ(model.Cell(1, 0), ">>");
    EXPECT_EQ(model.Cell(1, 1), "c");
    rows();
    // Here the marked row itself goes, along with "d". The marker falls back to the last row left,
    // "b" at index 1; once no row is left, the current row is -1.
    model.DeleteSelected({false, false, true, true});
    EXPECT_EQ(model.m_currentRow, 1);
    EXPECT_EQ(model.Cell(1, 0), ">>");
    model.DeleteSelected({true, true});
    EXPECT_EQ(model.m_currentRow, -1);

    // Insert at the marked row: the marker and the current row stay on "c".
    rows();
    model.InsertAt(2);
    EXPECT_EQ(model.m_currentRow, 3);
    EXPECT_EQ(model.Cell(3, 0), ">>");
    EXPECT_EQ(model.Cell(3, 1), "c");
    EXPECT_EQ(model.Cell(2, 0), "");
    model.InsertAt(4);
    EXPECT_EQ(model.m_currentRow, 3);
    model.DeleteAt(0);
    EXPECT_EQ(model.m_currentRow, 2);
    EXPECT_EQ(model.Cell(2, 1), "c");

    // "View memory" pages.
    Rows(0, {{" ", "Rd", "IN", "0", "0"}, {" ", "Wr", "OUT", "0", "0"}, {" ", "Rd", "IN", "0", "2"},
             {" ", "Rd", "IN", "0", ""}});
    EXPECT_EQ(model.MemoryPage(0), 0x5001);
    EXPECT_EQ(model.MemoryPage(1), 0x5000);
    EXPECT_EQ(model.MemoryPage(2), 0x5003);
    // The page is 0x5000 plus the endpoint index, as in the frames above. An empty endpoint cell
    // counts as -1 and so gives the page just before the first.
    EXPECT_EQ(model.MemoryPage(3), 0x4FFF);
}

TEST_F(BusTest, TabsKeepRowsWidthsAndMarker) {
    Rows(0, {{" ", "Wr"}, {" ", "Rd"}});
    model.JumpHere(1);
    // The width is changed in the list, not in the stored widths of tab 0. It can come back as 99
    // further down only if ShowTab stores the list's widths for the tab being left before it loads
    // those of the next.
    model.m_listWidths[7] = 99;
    model.ShowTab(2, true);
    EXPECT_EQ(model.RowCount(), 0);
    EXPECT_EQ(model.m_headings[3], "PIO");
    EXPECT_EQ(model.m_listWidths[3], 80);
    EXPECT_EQ(model.ShowTab(1, true), CBusModel::ListSize::keep);
    EXPECT_EQ(model.m_headings[3], "PIO");  // USB HC keeps the headings
    model.ShowTab(0, true);
    ASSERT_EQ(model.RowCount(), 2);
    EXPECT_EQ(model.m_currentRow, 1);
    EXPECT_EQ(model.Cell(1, 0), ">>");
    EXPECT_EQ(model.Cell(0, 0), "");
    EXPECT_EQ(model.m_listWidths[7], 99);
    EXPECT_EQ(model.m_headings[3], "PID1");
}

// The least widths that the list's font asks widen the stored widths of every tab, and the
// list's own, but never show a column that a tab hides.
TEST_F(BusTest, LeastWidthsWidenShownColumnsOnly) {
    // A width of 0 means a hidden column, so the least width of 45 must not be applied to cDir on
    // tab 1. Elsewhere the larger of the two widths stays: 60 on tab 0, 45 on tabs 2 and 4.
    model.m_leastWidths[CBusModel::cMarker] = 22;
    model.m_leastWidths[CBusModel::cDir] = 45;
    model.m_widths[0][CBusModel::cDir] = 60;  // wider by hand: kept
    model.WidenToLeastWidths();
    struct Case {
        int tab, column, width;
    } cases[] = {
        {0, CBusModel::cMarker, 22}, {0, CBusModel::cDir, 60}, {1, CBusModel::cMarker, 22},
        {1, CBusModel::cDir, 0},     {2, CBusModel::cDir, 45}, {4, CBusModel::cDir, 45},
        {2, CBusModel::cWhen, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.m_widths[static_cast<std::size_t>(c.tab)][static_cast<std::size_t>(c.column)], c.width)
            << "tab " << c.tab << " column " << c.column;
    EXPECT_EQ(model.m_listWidths[CBusModel::cMarker], 22);
    // The list has widths of its own, so it shows 45 here although the stored width of tab 0 is
    // 60.
    EXPECT_EQ(model.m_listWidths[CBusModel::cDir], 45);
    model.ShowTab(1, true);
    EXPECT_EQ(model.m_listWidths[CBusModel::cDir], 0);
}

}  // namespace
