// The ".bus" file: golden bytes of every tab, read back, the header tests, cells cut at
// commas and files that end early.
#include "kelvo/windows/bus/BusFile.h"
#include "kelvo/windows/bus/BusModel.h"

#include <gtest/gtest.h>

namespace {

struct NoDevices : IBusDevices {
    std::uint64_t NowNs() const override { return 0; }
    CUsbDcChip* UsbDc() override { return nullptr; }
    CRS232Card* Rs232() override { return nullptr; }
};

struct GoldenCase {
    int tab;
    const char* bytes;  // a "New" row, then a row holding a comma in its third cell
};
const GoldenCase kGolden[] = {
    {0, "USB DC\r\n"
        "  , Wr , OUT , 0 , 0 , DATA0 ,  , 0 ,  , \r\n"
        "  , Rd , a,b ,  ,  ,  ,  ,  ,  , \r\n"
        "--\r\n"},
    {1, "USB HC\r\n"
        "  , \r\n"
        "a,b , \r\n"
        "--\r\n"},
    {2, "PIO\r\n"
        "  , Wr ,  ,  ,  ,  ,  , \r\n"
        "  , Rd , a,b ,  ,  ,  ,  , \r\n"
        "--\r\n"},
    {3, "RS232/1\r\n"
        "  , Wr ,  ,  ,  ,  , \r\n"
        "  , Rd , a,b ,  ,  ,  , \r\n"
        "--\r\n"},
    {4, "RS232/2\r\n"
        "  , Wr ,  ,  ,  ,  , \r\n"
        "  , Rd , a,b ,  ,  ,  , \r\n"
        "--\r\n"},
};

TEST(BusFile, GoldenBytesOfEveryTabAndReadingThemBack) {
    NoDevices devices;
    for (const GoldenCase& g : kGolden) {
        SCOPED_TRACE(g.tab);
        CBusModel model(devices);
        model.ShowTab(g.tab, false);
        model.InsertRow(-1);
        model.InsertRow(-1);
        if (g.tab == BusFile::tUsbHc) {
            model.Cell(1, 1) = "a,b";
        } else {
            model.Cell(1, 2) = "Rd";
            model.Cell(1, 3) = "a,b";
            for (int c = 4; c < model.ColumnCount(); ++c) model.Cell(1, c).clear();
        }
        EXPECT_EQ(model.m_rows[0][0], ">>");  // the marker is not written
        EXPECT_EQ(BusFile::Write(g.tab, model.m_rows), g.bytes);

        // Read back: the comma cuts its cell, the rest shifts right, the last text drops.
        std::vector<std::string> cells;
        ASSERT_EQ(BusFile::Read(g.bytes, cells), g.tab);
        const int count = BusFile::kTabInfo[g.tab].columns;
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(2 * count));
        EXPECT_EQ(cells[0], "");
        EXPECT_EQ(cells[1], "  ");  // blanks kept: " " and the separator's blank
        if (g.tab == BusFile::tUsbHc) {
            EXPECT_EQ(cells[3], "a");
        } else {
            EXPECT_EQ(cells[2], " Wr ");
            EXPECT_EQ(cells[static_cast<std::size_t>(count) + 3], " a");
            EXPECT_EQ(cells[static_cast<std::size_t>(count) + 4], "b ");
        }
        // The window takes them trimmed.
        CBusModel back(devices);
        back.TakeFileRows(g.tab, cells);
        ASSERT_EQ(back.RowCount(), 2);
        EXPECT_EQ(back.m_tab, g.tab);
        EXPECT_EQ(back.m_rows[0][0], ">>");
        if (g.tab != BusFile::tUsbHc) {
            EXPECT_EQ(back.m_rows[0][2], "Wr");
        }
    }
}

TEST(BusFile, EmptyListAndFilesEndingEarly) {
    EXPECT_EQ(BusFile::Write(3, {}), "RS232/1\r\n--\r\n");
    std::vector<std::string> cells;
    EXPECT_EQ(BusFile::Read("PIO\r\n--\r\n", cells), 2);
    EXPECT_TRUE(cells.empty());
    // No "--": the rows read so far are kept; lines after "--" are not rows.
    EXPECT_EQ(BusFile::Read("USB HC\r\n x , \r\n y ,", cells), 1);
    EXPECT_EQ(cells, (std::vector<std::string>{"", " x ", "", " y "}));
    cells.clear();
    EXPECT_EQ(BusFile::Read("USB HC\r\n--\r\n x , \r\n", cells), 1);
    EXPECT_TRUE(cells.empty());
    // Too few commas: the missing cells are empty.
    EXPECT_EQ(BusFile::Read("RS232/2\r\nWAIT , x\r\n--\r\n", cells), 4);
    EXPECT_EQ(cells, (std::vector<std::string>{"", "WAIT ", "", "", "", "", ""}));
    cells.clear();
    EXPECT_EQ(BusFile::Read("", cells), 0);
    EXPECT_TRUE(cells.empty());
}

// What a save of the window's cells would lose, told apart from the blanks the window trims
// and the commas that close empty cells.
TEST(BusFile, WhatNoCellTookIsToldApartFromBlanksAndEmptyCells) {
    using L = BusFile::LeftOut;
    const struct {
        const char* text;
        L left;
    } cases[] = {
        {"PIO\r\n , Wr , 41 ,  , High ,  ,  , \r\n--\r\n", {}},
        {"  PIO \r\n,Wr,41,,High,,,  ,  ,\r\n\r\n--\r\n\r\n \t\r\n", {}},
        {"HC\r\n x , \r\n--\r\n", {}},  // the tab's own header holds "HC"
        {"\r\n , \r\n--\r\n", {}},
        {"USB HC\r\n x , \r\n y ,", {}},  // no "--": nothing after it
        {"PIO\r\n , Wr , 41 ,  , High ,  ,  , \r\n--\r\n ,  , \r\n", {.afterEnd = true}},
        {"USB HC\r\n x , y\r\n--\r\n", {.rowText = true}},
        {"RS232/2\r\nWAIT , x\r\n--\r\n", {.rowText = true}},
        {"USB HC\r\n x , , y , \r\n--\r\n", {.rowText = true}},
        {"PIO of the printer\r\n--\r\n", {.header = true}},
        {"nothing\r\n x , \r\n--\r\n", {.header = true}},
        {"USB HC\r\n x , y\r\n--\r\nz\r\n", {.afterEnd = true, .rowText = true}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> cells;
        L left;
        left.header = true;  // the reading sets every field
        BusFile::Read(c.text, cells, &left);
        EXPECT_EQ(left.afterEnd, c.left.afterEnd) << c.text;
        EXPECT_EQ(left.rowText, c.left.rowText) << c.text;
        EXPECT_EQ(left.header, c.left.header) << c.text;
    }
    // The window's own files leave nothing out, a comma in a cell before the last included;
    // a comma in the last cell, the only one of USB HC, pushes its rest past the row.
    for (const GoldenCase& g : kGolden) {
        std::vector<std::string> cells;
        L left;
        BusFile::Read(g.bytes, cells, &left);
        EXPECT_EQ(left.rowText, g.tab == BusFile::tUsbHc) << g.bytes;
        EXPECT_FALSE(left.afterEnd || left.header) << g.bytes;
    }
}

TEST(BusFile, AWholeFileHasItsEndLineAndNoNul) {
    EXPECT_TRUE(BusFile::IsWhole(BusFile::Write(2, {})));
    EXPECT_TRUE(BusFile::IsWhole("no tab named\r\n x , \r\n--\r\n"));  // read as USB DC
    EXPECT_TRUE(BusFile::IsWhole("PIO\n--"));
    const std::string damaged[] = {
        "",
        "PIO\r\n",
        "--\r\n",  // a header, and no end line after it
        "USB HC\r\n x , \r\n y ,",
        std::string("PIO\r\n\0\r\n--\r\n", 12),
    };
    for (const std::string& text : damaged) EXPECT_FALSE(BusFile::IsWhole(text)) << text;
}

TEST(BusFile, HeaderTestsInTheirOrder) {
    struct Case {
        const char* header;
        int tab;
    };
    const Case cases[] = {
        {"USB DC", 0}, {"USB HC", 1}, {"PIO", 2}, {"RS232/1", 3}, {"RS232/2", 4},
        {"HC PIO", 1},       // "HC" is tested first
        {"PIO RS232/1", 2},  // then "PIO"
        {"RS232/1 RS232/2", 3},
        {"rs232/1", 0},      // case as written
        {"nothing", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(BusFile::TabOfHeader(c.header), c.tab) << c.header;
}

}  // namespace
