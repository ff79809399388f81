#include "kelvo/windows/bus/BusModel.h"
#include "kelvo/windows/bus/BusText.h"

#include "kelvo/common/Number.h"
#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/UsbDcChip.h"
#include "kelvo/target/UsbsmCard.h"

#include <algorithm>

using BusFile::kColumns;
using BusFile::kTabInfo;
using BusFile::kTabs;

std::uint64_t CSimBusDevices::NowNs() const { return static_cast<std::uint64_t>(m_sim.m_timeNs); }

CUsbDcChip* CSimBusDevices::UsbDc() {
    auto* card = dynamic_cast<CUsbsmCard*>(m_sim.m_usbsm);
    return card ? &card->m_usbDc : nullptr;
}

CRS232Card* CSimBusDevices::Rs232() { return dynamic_cast<CRS232Card*>(m_sim.m_rs232); }

namespace {

using bus_text::Has;
using bus_text::Hex2;
using bus_text::Upper;

using Widths = std::array<int, kColumns>;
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

// A line cell of a write row: 0 clears, 1 sets, -2 toggles, -1 keeps.
int Level(const std::string& cell) {
    if (Has(cell, "L") || Has(cell, "0")) return 0;
    if (Has(cell, "H") || Has(cell, "1")) return 1;
    if (Has(cell, "T")) return -2;
    return -1;
}
const char* LevelWord(int state) { return state ? "High" : "Low"; }

const std::vector<std::string> kKeywordsA = {"msec", "STOP", "WAIT", "WHILE", "LOOP", "REPEAT", "UNTIL", "FOR", "NEXT",
                                             "IF", "ELSEIF", "ELSE", "ENDIF", "GOSUB", "SUB", "RETURN", "SUBEND"};
const std::vector<std::string> kKeywordsB = {"msec", "STOP", "WAIT", "WHILE", "LOOP", "REPEAT", "UNTIL", "FOR", "NEXT",
                                             "IF", "ELSEIF", "ELSE", "GOSUB", "SUB", "RETURN", "SUBEND", "ENDIF"};
const std::vector<std::string> kLowHigh = {"Low", "High"};
const std::vector<std::string> kLowHighToggle = {"Low", "High", "Toggle"};

}  // namespace

CBusModel::CBusModel(IBusDevices& devices) : m_devices(devices) {
    for (int t = 0; t < kTabs; ++t) m_widths[static_cast<std::size_t>(t)] = kDefaultWidths[t];
    m_listWidths = kInitialListWidths;
    for (int c = 0; c < kColumns; ++c) m_headings[static_cast<std::size_t>(c)] = kUsbHeadings[static_cast<std::size_t>(c)];
}

int CBusModel::Number(const std::string& text, int width) {
    return GetNumber(NumberVariant::CardPage, text, text, width, false).value;
}

void CBusModel::Initialize() {
    m_listWidths = kInitialListWidths;
    for (int c = 0; c < kColumns; ++c) m_headings[static_cast<std::size_t>(c)] = kUsbHeadings[static_cast<std::size_t>(c)];
    for (int t = 0; t < kTabs; ++t) m_widths[static_cast<std::size_t>(t)] = kDefaultWidths[t];
    m_lines = 10;
    m_tab = 0;
    m_currentRow = 0;
    m_savedRows.fill(0);
    m_lastFrameNs = 0;
}

void CBusModel::TakeFileRows(int tab, const std::vector<std::string>& cells) {
    if (tab < 0 || tab >= kTabs) return;
    auto& store = m_stores[static_cast<std::size_t>(tab)];
    for (const std::string& c : cells) store.push_back(strings::Trim(c, " \t"));
    ShowTab(tab, false);
}

CBusModel::ListSize CBusModel::ShowTab(int tab, bool keep) {
    if (tab < 0 || tab >= kTabs) tab = 0;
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
    m_tab = tab;
    const auto t = static_cast<std::size_t>(tab);
    m_listWidths = m_widths[t];
    ListSize size = ListSize::standard;
    const Headings* headings = nullptr;
    if (tab == BusFile::tUsbDc) headings = &kUsbHeadings;
    else if (tab == BusFile::tPio) headings = &kPioHeadings;
    else if (tab == BusFile::tUsbHc) size = ListSize::keep;
    else headings = &kSerialHeadings;
    if (headings)
        for (int c = 0; c < kColumns; ++c) m_headings[static_cast<std::size_t>(c)] = (*headings)[static_cast<std::size_t>(c)];
    m_rows.clear();
    const int count = ColumnCount();
    const auto& store = m_stores[t];
    for (std::size_t i = 0; i + static_cast<std::size_t>(count) <= store.size(); i += static_cast<std::size_t>(count)) {
        BusFile::Row row(kColumns);
        for (int c = 0; c < count; ++c) row[static_cast<std::size_t>(c)] = store[i + static_cast<std::size_t>(c)];
        m_rows.push_back(std::move(row));
    }
    m_currentRow = m_savedRows[t];
    MarkCurrent();
    return size;
}

void CBusModel::MarkCurrent() {
    if (HasRow(m_currentRow)) Cell(m_currentRow, cMarker) = ">>";
}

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
    if (m_currentRow >= RowCount()) m_currentRow = RowCount() - 1;
    MarkCurrent();
}

void CBusModel::DeleteSelected(const std::vector<bool>& selected) {
    std::vector<bool> flags = selected;
    flags.resize(m_rows.size());
    for (;;) {
        const auto first = std::find(flags.begin(), flags.end(), true);
        if (first == flags.end()) break;
        const int row = static_cast<int>(first - flags.begin());
        m_rows.erase(m_rows.begin() + row);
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
    if (focused < m_currentRow) --m_currentRow;
    AfterDelete();
}

void CBusModel::JumpHere(int focused) {
    if (!HasRow(focused)) return;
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
    if (ep > 0) index = ep + 1;
    else if (ep == 0) index = Has(Cell(focused, cDir), "W") ? 0 : 1;
    return 0x5000 + index;
}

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
    };
    if (column <= 0 || column >= ColumnCount()) return e;
    switch (m_tab) {
    case BusFile::tUsbDc:
        switch (column) {
        case cWhen: combo(kKeywordsA); break;
        case cDir: combo({}); break;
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
        if (v < 0) return;
        const int bound = column == cDev ? 0x7F : 0xF;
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
            Cell(row, cPid2).clear();
        } else if (Has(up, "SETUP")) {
            Cell(row, cDir) = "Wr";
            Cell(row, cPid2) = "DATA0";
        } else if (Has(up, "SOF")) {
            Cell(row, cDir) = "Wr";
            for (int c : {cDev, cEp, cPid2, cSize, cPid3}) Cell(row, c).clear();
        } else {
            Cell(row, cDir) = "Wr";
        }
    }
    Cell(row, column) = text;
}

// --- frames --------------------------------------------------------------------------

int CBusModel::ParseHexBytes(const std::string& text, std::uint8_t* buffer, int maximum) {
    const std::string t = text + " ";
    int stored = 0, pending = 0, value = 0;
    for (char ch : t) {
        if (stored >= maximum) break;
        const int d = strings::HexDigit(ch);
        if (pending == 0 && d < 0) continue;
        if (d >= 0) value = (value << 4) | d;
        if (++pending == 2) {
            buffer[stored++] = static_cast<std::uint8_t>(value);
            pending = value = 0;
        }
    }
    return stored;
}

namespace {
const char* const kPidNames[16] = {"??",  "OUT",   "ACK", "DATA0", "Ping",  "SOF",   "NYET",  "DATA2",
                                   "Split", "IN", "NAK", "DATA1", "ERR", "SETUP", "STALL", "MDATA"};
struct PidWord {
    const char* word;
    int value;
};
const PidWord kPidWords[] = {{"OUT", 1},   {"ACK", 2},   {"DATA0", 3}, {"PING", 4},  {"SOF", 5},
                             {"NYET", 6},  {"DATA2", 7}, {"SPLIT", 8}, {"IN", 9},    {"NAK", 10},
                             {"DATA1", 11}, {"ERR", 12}, {"PRE", 12},  {"SETUP", 13}, {"STALL", 14},
                             {"MDATA", 15}};
}  // namespace

std::string CBusModel::PidName(int value) { return value >= 1 && value <= 15 ? kPidNames[value] : "??"; }

int CBusModel::PidValue(const std::string& text) {
    const std::string up = Upper(text);
    for (const PidWord& w : kPidWords)
        if (Has(up, w.word)) return w.value;
    return 0;
}

void CBusModel::SendUsbFrame() {
    SetLastFrameTime();
    if (!HasRow(m_currentRow)) return;
    const int row = m_currentRow;
    Cell(row, cMarker).clear();
    CUsbDcChip* dc = m_devices.UsbDc();
    if (!dc) return;
    int dev = Number(Cell(row, cDev), 4);
    if (dev < 0) dev = 0;
    int ep = Number(Cell(row, cEp), 4);
    if (ep < 0 || ep > 14) ep = 0;
    const int pid1 = PidValue(Cell(row, cPid1));
    const int pid2 = PidValue(Cell(row, cPid2));
    const int pid3 = PidValue(Cell(row, cPid3));
    const std::string token = Upper(Cell(row, cPid1));
    const bool write = Has(Cell(row, cDir), "W");
    const int payload = Number(Cell(row, cPayload), 4);
    if (Has(token, "SUS")) {
        dc->HostBusEvent(dev, ep, 256);
    } else if (Has(token, "WAK")) {
        dc->WakeUp(1);
    } else if (Has(token, "RESE")) {
        dc->Reset(-1);
    } else if (pid1 == 5) {
        dc->HostSof(5, payload);
    } else if (pid1 == 12) {
        const int index = ep == 0 ? (write ? 0 : 1) : ep + 1;
        if (payload != -1) dc->HostBusEvent(dev, index, payload);
    } else if (pid1 == 9) {
        dc->HostToken(9, dev, ep);
        std::vector<std::uint8_t> buffer(1024);
        int pid = pid2, count = 0;
        dc->HostData(pid, count, buffer.data());
        count = std::clamp(count, 0, 1024);
        std::string bytes;
        for (int i = 0; i < count; ++i) bytes += Hex2(buffer[static_cast<std::size_t>(i)]) + " ";
        Cell(row, cPayload) = bytes;
        Cell(row, cSize) = Hex2(count);
        Cell(row, cPid2) = PidName(pid);
        if (pid3 == 12) {
            dc->HostBusEvent(dev, ep + 1, payload);
        } else {
            int handshake = pid3;
            dc->HostHandshake(handshake);
        }
    } else if (pid1 == 1 || pid1 == 13) {
        dc->HostToken(pid1, dev, ep);
        if (pid2 == 12) {
            dc->HostBusEvent(dev, ep == 0 ? 0 : ep + 1, payload);
        } else {
            std::vector<std::uint8_t> buffer(1024);
            int count = ParseHexBytes(Cell(row, cPayload), buffer.data(), 1023);
            int pid = pid2;
            dc->HostData(pid, count, buffer.data());
        }
        int handshake = 0;
        dc->HostHandshake(handshake);
        Cell(row, cPid3) = PidName(handshake);
    }
}

std::string CBusModel::ReadIntoCell(const std::string& cell, const std::string& value) const {
    const std::size_t bar = cell.find('|');
    if (bar == std::string::npos) return value;
    return cell.substr(0, bar) + value + " " + cell.substr(bar);
}

std::string CBusModel::TakeValueText(std::string& cell) const {
    const std::size_t bar = cell.find('|');
    if (bar == std::string::npos) return cell;
    const std::string value = cell.substr(bar + 1);
    std::string rest = value + " ";
    rest.erase(0, rest.find_first_not_of(' '));
    // With no value left behind the bar the cell stays as it is: a script that writes on
    // would otherwise add a blank to it at every pass.
    if (rest.empty()) return value;
    const std::size_t q = rest.find(' ');
    cell = cell.substr(0, bar) + " " + rest.substr(0, q) + "|" + rest.substr(q);
    return value;
}

void CBusModel::SendPioFrame() {
    SetLastFrameTime();
    if (!HasRow(m_currentRow)) return;
    const int row = m_currentRow;
    CRS232Card* card = m_devices.Rs232();
    if (!card) return;
    if (!Has(Cell(row, cDir), "W")) {
        int data = -1, hout = 0, sout = 0;
        card->GetPioLines(data, hout, sout);
        Cell(row, cPio) = ReadIntoCell(Cell(row, cPio), Hex2(data & 0xFFFF));
        Cell(row, cHout) = LevelWord(hout);
        Cell(row, cSout) = LevelWord(sout);
    } else {
        const std::string value = TakeValueText(Cell(row, cPio));
        card->SetPioLines(Number(value, 2), Level(Cell(row, cHin)), Level(Cell(row, cSin)));
    }
}

void CBusModel::SendSerialFrame(int port) {
    SetLastFrameTime();
    if (!HasRow(m_currentRow)) return;
    const int row = m_currentRow;
    CRS232Card* card = m_devices.Rs232();
    if (!card) return;
    const std::string dir = Upper(Cell(row, cDir));
    if (Has(dir, "ER")) {
        const int bits = Number(Cell(row, cData), 8);
        if (bits != -1) card->SetErrorBits(port, static_cast<std::uint32_t>(bits));
    } else if (!Has(dir, "W")) {
        int ch = 0, rts = 0, cts = 0, dtr = 0;
        card->TakeTransmitted(port, &ch, &rts, &cts, &dtr);
        Cell(row, cData) = ReadIntoCell(Cell(row, cData), Hex2(ch & 0xFFFF));
        Cell(row, cCts) = LevelWord(cts);
        Cell(row, cDcd) = LevelWord(rts);
    } else {
        const std::string value = TakeValueText(Cell(row, cData));
        card->FeedReceiver(port, Number(value, 2), Level(Cell(row, cDtr)));
    }
}

bool CBusModel::MatchLine(int row, int column, int state) {
    const std::string up = Upper(Cell(row, column));
    const bool low = Has(up, "L") || Has(up, "0");
    const bool high = Has(up, "H") || Has(up, "1");
    if (low && high) return false;
    if (low) return state == 0;
    if (high) return state != 0;
    return true;
}
