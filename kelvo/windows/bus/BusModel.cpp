// The Bus window's rows: tabs, inserting and deleting, and what each cell's editor offers
// and takes (the frames the rows send are in BusFramesModel.cpp, the script in
// BusScriptModel.cpp).
#include "kelvo/windows/bus/BusModel.h"
#include "kelvo/windows/bus/BusText.h"

#include "kelvo/common/Number.h"
#include "platform/Archive.h"

#include <algorithm>

using BusFile::kColumns;
using BusFile::kTabInfo;
using BusFile::kTabs;

namespace {

using bus_text::Has;
using bus_text::Upper;

using Widths = std::array<int, kColumns>;
// Keeps the rows of the shown tab as a list and those of the other tabs as flat runs of cells, and
// applies the editing rules to the shown rows. ShowTab is the passage between the two: it can
// flatten the shown rows into their store, then rebuilds the list from the store of the tab asked
// for. File rows enter through a store as well. The row commands keep m_currentRow on the row the
// script stands at while rows around it come and go, and EditorFor decides which control a cell
// gets before TakeEdit or TakeCombo writes the result.
const Widths kDefaultWidths[kTabs] = {
    {15, 50, 40, 60, 40, 40, 60, 180, 50, 60},
    {15, 50, 0, 0, 0, 0, 0, 0, 0, 0},
    {15, 50, 40, 80, 50, 50, 50, 50, 0, 0},
    {15, 50, 40, 80, 50, 50, 50, 0, 0, 0},
    {15, 50, 40, 80, 50, 50, 50, 0, 0, 0},
};
const Widths kInitialListWidths = {15, 50, 40, 60, 40, 40, 60, 220, 50, 60};

using Headings = std::array<const char*, kColumns>;
const Headings kUsbHeadings = {" ", "When", "Dir", "PID1", "Dev", "EP", "PID2", "Payload", "Size", "PID3"};
const Headings kPioHeadings = {" ", "When", "Dir", "PIO", "Hout", "Hin", "Sout", "Sin", "", ""};
const Headings kSerialHeadings = {" ", "When", "Dir", "Data", "CTS", "DCD", "DTR", "", "", ""};

// Cells 1 and up of a new row, per tab (the rest are empty).
const Headings kDefaults[kTabs] = {
    {"", " ", "Wr", "OUT", "0", "0", "DATA0", "", "0", ""},
    {"", " ", "", "", "", "", "", "", "", ""},
    {"", " ", "Wr", "", "", "", "", "", "", ""},
    {"", " ", "Wr", "", "", "", "", "", "", ""},
    {"", " ", "Wr", "", "", "", "", "", "", ""},
};

const std::vector<std::string> kKeywordsA = {"msec", "STOP", "WAIT", "WHILE", "LOOP", "REPEAT", "UNTIL", "FOR", "NEXT",
                                             "IF", "ELSEIF", "ELSE", "ENDIF", "GOSUB", "SUB", "RETURN", "SUBEND"};
// The same words as kKeywordsA with only ENDIF in another place, so a keyword added to one list
// belongs in the other.
const std::vector<std::string> kKeywordsB = {"msec", "STOP", "WAIT", "WHILE", "LOOP", "REPEAT", "UNTIL", "FOR", "NEXT",
                                             "IF", "ELSEIF", "ELSE", "GOSUB", "SUB", "RETURN", "SUBEND", "ENDIF"};
const std::vector<std::string> kLowHigh = {"Low", "High"};
const std::vector<std::string> kLowHighToggle = {"Low", "High", "Toggle"};

}  // namespace

// Only a reference to the devices is kept, so they must outlive the model.
CBusModel::CBusModel(IBusDevices& devices) : m_devices(devices) {
    for (int t = 0; t < kTabs; ++t) m_widths[static_cast<std::size_t>(t)] = kDefaultWidths[t];
    m_listWidths = kInitialListWidths;
    for (int c = 0; c < kColumns; ++c) m_headings[static_cast<std::size_t>(c)] = kUsbHeadings[static_cast<std::size_t>(c)];
}

int CBusModel::Number(const std::string& text, int width) {
    return GetNumber(NumberVariant::CardPage, text, text, width, false).value;
}

// Resets the layout and positions but leaves m_rows and m_stores as they are. The widening comes
// last because the defaults written above would undo it.
void CBusModel::Initialize() {
    m_listWidths = kInitialListWidths;
    for (int c = 0; c < kColumns; ++c) m_headings[static_cast<std::size_t>(c)] = kUsbHeadings[static_cast<std::size_t>(c)];
    for (int t = 0; t < kTabs; ++t) m_widths[static_cast<std::size_t>(t)] = kDefaultWidths[t];
    m_lines = 10;
    m_tab = 0;
    m_currentRow = 0;
    m_savedRows.fill(0);
    m_lastFrameNs = 0;
    WidenToLeastWidths();
}

// The order is the record's format: lines, tab, then ten widths for each of five tabs, 52 values
// of 32 bits. Storing and reading must change together.
void CBusModel::Record::Serialize(plat::CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteValue<std::int32_t>(lines);
        ar.WriteValue<std::int32_t>(tab);
        for (const Widths& t : widths)
            for (int w : t) ar.WriteValue<std::int32_t>(w);
        return;
    }
    const int l = ar.ReadValue<std::int32_t>();
    const int t = ar.ReadValue<std::int32_t>();
    // Values are read into copies and the members set only after the failure test, which keeps a
    // short record from leaving a half-changed layout.
    auto w = widths;
    for (Widths& row : w)
        for (int& v : row) v = std::clamp(ar.ReadValue<std::int32_t>(), 0, 2000);
    if (ar.Failed()) return;
    // Out-of-range values are pulled to the nearest limit: 60 lines become 53, and tab 9 becomes
    // 4.
    lines = std::clamp(l, kMinLines, kMaxLines);
    tab = std::clamp(t, 0, kTabs - 1);
    widths = w;
}

void CBusModel::WidenToLeastWidths() {
    // A column of width 0 is one the tab does not show, and stays so; the marker always shows.
    auto widen = [this](std::array<int, BusFile::kColumns>& widths) {
        for (std::size_t c = 0; c < widths.size(); ++c)
            if (c == cMarker || widths[c] > 0) widths[c] = std::max(widths[c], m_leastWidths[c]);
    };
    for (auto& tab : m_widths) widen(tab);
    widen(m_listWidths);
}

// Appends to what the store already holds. The cells must come in whole rows of the tab's column
// count, since one cell too few would shift every row after it.
void CBusModel::TakeFileRows(int tab, const std::vector<std::string>& cells) {
    if (tab < 0 || tab >= kTabs) return;
    auto& store = m_stores[static_cast<std::size_t>(tab)];
    for (const std::string& c : cells) store.push_back(strings::Trim(c, " \t"));
    // The shown rows are not kept here: if the file belongs to the shown tab, keeping them would
    // overwrite the store just filled.
    ShowTab(tab, false);
}

CBusModel::ListSize CBusModel::ShowTab(int tab, bool keep) {
    if (tab < 0 || tab >= kTabs) tab = 0;
    // Saving has to happen while m_tab still names the old tab, because ColumnCount goes by it.
    if (keep) {
        const auto shown = static_cast<std::size_t>(m_tab);
        m_savedRows[shown] = m_currentRow;
        m_widths[shown] = m_listWidths;
        auto& store = m_stores[shown];
        store.clear();
        const int count = ColumnCount();
        for (const BusFile::Row& r : m_rows)
            for (int c = 0; c < count; ++c) store.push_back(r[static_cast<std::size_t>(c)]);
    }
    // From here ColumnCount answers for the new tab, whose store is cut into rows below.
    m_tab = tab;
    const auto t = static_cast<std::size_t>(tab);
    m_listWidths = m_widths[t];
    ListSize size = ListSize::standard;
    const Headings* headings = nullptr;
    if (tab == BusFile::tUsbDc) headings = &kUsbHeadings;
    else if (tab == BusFile::tPio) headings = &kPioHeadings;
    else if (tab == BusFile::tUsbHc) size = ListSize::keep;
    else headings = &kSerialHeadings;
    // The tUsbHc tab has no headings of its own, so those of the tab shown before it stay.
    if (headings)
        for (int c = 0; c < kColumns; ++c) m_headings[static_cast<std::size_t>(c)] = (*headings)[static_cast<std::size_t>(c)];
    m_rows.clear();
    const int count = ColumnCount();
    const auto& store = m_stores[t];
    // Only whole rows are taken: with 8 columns and 20 cells, rows start at 0 and 8 and the last
    // four cells are dropped. The column count must be above 0 for the loop to advance.
    for (std::size_t i = 0; i + static_cast<std::size_t>(count) <= store.size(); i += static_cast<std::size_t>(count)) {
        // Each row gets all ten cells even when the tab uses fewer, so that Cell can reach any
        // column.
        BusFile::Row row(kColumns);
        for (int c = 0; c < count; ++c) row[static_cast<std::size_t>(c)] = store[i + static_cast<std::size_t>(c)];
        m_rows.push_back(std::move(row));
    }
    // The saved row may lie past the end of the list; MarkCurrent then marks nothing.
    m_currentRow = m_savedRows[t];
    MarkCurrent();
    return size;
}

void CBusModel::MarkCurrent() {
    if (HasRow(m_currentRow)) Cell(m_currentRow, cMarker) = ">>";
}

// A position outside 0 to RowCount appends. The current row is not adjusted here, which InsertAt
// does for itself; only the first row of an empty list gets the marker at once.
void CBusModel::InsertRow(int row) {
    BusFile::Row r(kColumns);
    const int count = ColumnCount();
    for (int c = 1; c < count; ++c) r[static_cast<std::size_t>(c)] = kDefaults[m_tab][static_cast<std::size_t>(c)];
    if (row < 0 || row > RowCount()) {
        if (m_rows.empty()) r[cMarker] = ">>";
        m_rows.push_back(std::move(r));
    } else {
        m_rows.insert(m_rows.begin() + row, std::move(r));
    }
}

void CBusModel::AfterDelete() {
    // Deleting the last remaining row leaves -1, which RunScript turns back into 0 once there are
    // rows.
    if (m_currentRow >= RowCount()) m_currentRow = RowCount() - 1;
    MarkCurrent();
}

void CBusModel::DeleteSelected(const std::vector<bool>& selected) {
    std::vector<bool> flags = selected;
    // One flag per row, padded with false or cut, so that a flag's index is always a valid row.
    flags.resize(m_rows.size());
    for (;;) {
        const auto first = std::find(flags.begin(), flags.end(), true);
        if (first == flags.end()) break;
        const int row = static_cast<int>(first - flags.begin());
        m_rows.erase(m_rows.begin() + row);
        // The flag goes along with its row, which keeps both lists in step. With rows 1 and 3
        // selected and row 3 current, deleting 1 makes the current row 2; the second flag then
        // stands at 2 as well, and the current row ends on what was row 4.
        flags.erase(first);
        if (row < m_currentRow) --m_currentRow;
    }
    AfterDelete();
}

void CBusModel::InsertAt(int focused) {
    if (!HasRow(focused)) return;
    InsertRow(focused);
    // At the marked row too: the marker moved down with its row, and the current row must
    // go on naming it rather than the new default row.
    if (focused <= m_currentRow) ++m_currentRow;
}

void CBusModel::DeleteAt(int focused) {
    if (!HasRow(focused)) return;
    m_rows.erase(m_rows.begin() + focused);
    // Deleting the current row itself leaves the number alone, so it names the row that moved up
    // into its place.
    if (focused < m_currentRow) --m_currentRow;
    AfterDelete();
}

void CBusModel::JumpHere(int focused) {
    if (!HasRow(focused)) return;
    // The old marker must go first, as MarkCurrent only sets one and never clears another.
    if (HasRow(m_currentRow)) Cell(m_currentRow, cMarker).clear();
    m_currentRow = focused;
    MarkCurrent();
    // The user put the script on this row: an ELSEIF here is tested, not run into.
    m_testedElseIf = focused;
}

int CBusModel::MemoryPage(int focused) {
    if (!HasRow(focused)) return -1;
    const int ep = Number(Cell(focused, cEp), 4);
    int index = ep;
    // Endpoint 3 gives page 5004; endpoint 0 gives 5000 when the row writes and 5001 when it
    // reads.
    if (ep > 0) index = ep + 1;
    else if (ep == 0) index = Has(Cell(focused, cDir), "W") ? 0 : 1;
    return 0x5000 + index;
}

// With widths 15 and 50 the right edges are 16 and 66, so x = 15 is column 0 and x = 16 is column
// 1. A hidden column adds nothing to the edge and is passed over; an x past every edge gives the
// last column.
int CBusModel::ColumnAt(int x) const {
    int edge = 1;
    for (int c = 0; c < kColumns; ++c) {
        edge += m_listWidths[static_cast<std::size_t>(c)];
        if (edge > x) return c;
    }
    return kColumns - 1;
}

CBusModel::CellEditor CBusModel::EditorFor(int column) const {
    CellEditor e;
    auto combo = [&e](const std::vector<std::string>& choices) {
        e.control = Control::combo;
        e.choices = choices;
        e.shows = choices;
    };
    // The marker and the columns that the tab does not use get no editor.
    if (column <= 0 || column >= ColumnCount()) return e;
    switch (m_tab) {
    case BusFile::tUsbDc:
        switch (column) {
        case cWhen: combo(kKeywordsA); break;
        case cDir:
            // Typed; a PID1 choice writes the direction.
            combo({});
            // Set after the combo call, which fills shows from the empty choices.
            e.shows = {"Rd", "Wr"};
            break;
        case cPid1: combo({"SETUP", "OUT", "IN", "SOF", "Error", "Suspend", "Wake up", "Reset"}); break;
        case cPid2: combo({"DATA0", "DATA1", "Error"}); break;
        case cPid3: combo({"ACK", "NAK", "STALL", "Error"}); break;
        default: e.control = Control::edit; break;
        }
        break;
    case BusFile::tUsbHc: break;
    case BusFile::tPio:
        switch (column) {
        case cWhen: combo(kKeywordsB); break;
        case cDir: combo({"Rd", "Wr"}); break;
        case cPio: e.control = Control::edit; break;
        // Hout and Sout are written by a PIO read as High or Low, so toggling is offered only for
        // the lines that the row drives.
        case cHout:
        case cSout: combo(kLowHigh); break;
        default: combo(kLowHighToggle); break;
        }
        break;
    default:
        switch (column) {
        case cWhen: combo(kKeywordsB); break;
        case cDir: combo({"Rd", "Wr"}); break;
        case cData: e.control = Control::edit; break;
        case cCts:
        case cDcd: combo(kLowHigh); break;
        default: combo(kLowHighToggle); break;
        }
        break;
    }
    return e;
}

void CBusModel::TakeEdit(int row, int column, const std::string& text) {
    if (!HasRow(row) || column <= 0 || column >= kColumns) return;
    std::string taken = text;
    if (m_tab == BusFile::tUsbDc && (column == cDev || column == cEp)) {
        const int v = Number(text, 4);
        // A text that gives no number, an empty one included, leaves the old cell in place.
        if (v < 0) return;
        const int bound = column == cDev ? 0x7F : 0xF;
        // Too large a value is replaced by the limit, so 95 hex as a device becomes "7F"; smaller
        // ones stay as typed.
        if (v > bound) taken = column == cDev ? "7F" : "F";
    }
    Cell(row, column) = taken;
}

void CBusModel::TakeCombo(int row, int column, const std::string& text) {
    if (!HasRow(row) || column <= 0 || column >= kColumns) return;
    const std::string up = Upper(text);
    auto empty = [this, row](int from, int to) {
        for (int c = from; c <= to; ++c) Cell(row, c).clear();
    };
    // The order matters because the words contain each other: ELSEIF must come before ELSE and IF,
    // and ENDIF before IF. Testing keywords keep columns 3 and up, which hold the pattern that
    // Condition compares. FOR, GOSUB, SUB and RETURN keep column 2, which holds their counter or
    // label.
    if (column == cWhen) {
        if (Has(up, "ELSEIF")) empty(2, 2);
        else if (Has(up, "STOP") || Has(up, "ENDIF") || Has(up, "ELSE") || Has(up, "LOOP") || Has(up, "REPEAT") ||
                 Has(up, "NEXT"))
            empty(2, 9);
        else if (Has(up, "WAIT") || Has(up, "WHILE") || Has(up, "UNTIL") || Has(up, "IF")) empty(2, 2);
        else if (Has(up, "FOR") || Has(up, "SUB") || Has(up, "RETURN")) empty(3, 9);
    } else if (m_tab == BusFile::tUsbDc && column == cPid1) {
        if (Has(up, "IN")) {
            Cell(row, cDir) = "Rd";
            // Emptied because the device's answer to an IN names the data PID.
            Cell(row, cPid2).clear();
        } else if (Has(up, "SETUP")) {
            Cell(row, cDir) = "Wr";
            Cell(row, cPid2) = "DATA0";
        } else if (Has(up, "SOF")) {
            Cell(row, cDir) = "Wr";
            // The payload stays, since SendUsbFrame passes it on as the number of the SOF.
            for (int c : {cDev, cEp, cPid2, cSize, cPid3}) Cell(row, c).clear();
        } else {
            Cell(row, cDir) = "Wr";
        }
    }
    Cell(row, column) = text;
}
