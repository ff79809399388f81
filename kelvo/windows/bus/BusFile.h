#pragma once
// The Bus window's rows and its ".bus" file: the five tabs with their columns, and the
// text file that holds the rows of one tab (header, one line per row with each cell
// followed by " , ", then "--").
#include <string>
#include <string_view>
#include <vector>

namespace BusFile {

constexpr int kTabs = 5;
constexpr int kColumns = 10;
enum Tab { tUsbDc = 0, tUsbHc = 1, tPio = 2, tRs232a = 3, tRs232b = 4 };

struct TabInfo {
    const char* label;
    int columns;
    const char* header;
};
extern const TabInfo kTabInfo[kTabs];

// One row of the list: always ten cells, of which the tab uses the first columns.
using Row = std::vector<std::string>;

// The file of a tab's list rows (column 0 is not written).
std::string Write(int tab, const std::vector<Row>& rows);

// What of a file its cells did not take, beyond the blanks the window trims.  A save
// writes the window's cells, so these would be lost.
struct LeftOut {
    bool afterEnd = false;  // text after the "--" line
    bool rowText = false;   // text of a row that no cell took: past its last comma
    bool header = false;    // a header line with text that its tab's header does not hold
    bool Any() const { return afterEnd || rowText || header; }
};

// Reads a file: returns its tab and appends, per row, the tab's column count of cells (an
// empty marker first) as written, blanks kept.  Reading stops at "--" or at the end of
// the text, keeping the rows read.  leftOut, when given, tells what no cell took.
int Read(std::string_view text, std::vector<std::string>& cells, LeftOut* leftOut = nullptr);

// Whether text is a whole ".bus" file: text (no NUL byte) with its header line and its
// closing "--" line.  A file that is not is damaged and opens no window.
bool IsWhole(std::string_view text);

// The tab that a header line names.
int TabOfHeader(std::string_view header);

}  // namespace BusFile
