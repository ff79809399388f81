/*
 * Turns a place in memory (target, space, address, device, page) into bytes and three columns of
 * text, and turns typing in those columns back into writes. Refresh resolves the place, fills
 * m_bytes and keeps a copy with its place in m_read; FormatDump then builds the columns, so it has
 * to follow a read. A typed column is checked against the rows of m_bytes before anything is taken
 * from it. WriteBack compares m_bytes with m_read and writes the runs that differ to the place
 * held in m_read.
 */
#include "kelvo/windows/memory/MemModel.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/DeviceLists.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"
#include "platform/Archive.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

using strings::Has;
using strings::Hex4;
using strings::HexDigit;

// The VDP tables that the address field takes by name, in the order they are tested.
struct VdpTable {
    const char* fragment;
    int (*address)(const std::array<std::uint8_t, 8>& r);
};
bool Bitmap(const std::array<std::uint8_t, 8>& r) { return (r[0] & 0x02) != 0; }
// The results stay below >4000. Register 2 at >01 puts SCR at >0400. Register 3 at >0E puts COL at
// >0380 outside bitmap mode, while >FF in bitmap mode leaves one bit and gives >80 * >40 = >2000.
const VdpTable kVdpTables[] = {
    {"SCR", [](const std::array<std::uint8_t, 8>& r) { return (r[2] & 0x0F) * 0x400; }},
    {"COL", [](const std::array<std::uint8_t, 8>& r) { return Bitmap(r) ? (r[3] & 0x80) * 0x40 : r[3] * 0x40; }},
    {"CHA", [](const std::array<std::uint8_t, 8>& r) { return Bitmap(r) ? (r[4] & 0x04) * 0x800 : (r[4] & 0x07) * 0x800; }},
    {"SPR", [](const std::array<std::uint8_t, 8>& r) { return (r[5] & 0x7F) * 0x80; }},
    {"SPP", [](const std::array<std::uint8_t, 8>& r) { return (r[6] & 0x07) * 0x800; }},
};

}  // namespace

CMemModel::CMemModel(CDebuggerApp& app, CSimulator& sim) : m_app(app), m_sim(sim) {
    m_target = (app.m_system & 1) ? 0 : 1;
    FillLists();
    m_page = "0000";
}

// The text GetNumber hands back replaces the caller's, so a field passed here can change.
// PageArgument, SameAddress and GetRecord pass a copy to leave the field alone.
int CMemModel::Number(std::string& text, const std::string& restore) {
    NumberField r = GetNumber(NumberVariant::MemView, text, restore);
    text = r.text;
    return r.value;
}

// The device number is an index into the list built here, so a caller sets m_device after this
// call. In the VDP space that list stays empty.
void CMemModel::FillLists() {
    m_deviceList.clear();
    m_pageList.clear();
    m_addressList.clear();
    switch (m_space) {
    case spCpu:
        for (const std::string& n : m_sim.m_deviceNames) m_deviceList.push_back(n);
        AppendCruEntries(m_deviceList);
        m_pageLabel = "Page:";
        m_page = "Curr";
        m_pageList = {"Curr"};
        m_addressList = {"Curr", "2000", "4000", "6000", "8300", "83E0", "A000"};
        m_device = 0;
        break;
    case spVdp:
        m_pageLabel.clear();
        m_page.clear();
        m_addressList = {"Curr", "Screen", "ColTab", "CharPat", "Sprites", "SpPats"};
        break;
    default:
        // This list takes the first name and then those from device::Pcode to device::Hsgpl, so an
        // index into it is not a device number: ResolveStart converts it with
        // device::FromGromDevice.
        m_deviceList.push_back(m_sim.m_deviceNames[0]);
        for (int id = device::Pcode; id <= device::Hsgpl; ++id) m_deviceList.push_back(m_sim.m_deviceNames[id]);
        AppendCruEntries(m_deviceList);
        m_pageLabel = "Base:";
        m_page = "Any";
        m_pageList = {"Any", "Curr"};
        AppendGromBases(m_pageList);
        m_addressList = {"Curr", "0000", "2000", "4000", "6000", "8000", "A000", "C000", "E000"};
        m_device = 0;
        break;
    }
}

// The label doubles as a flag: device 0 leaves it empty, and SaveText then writes "none" for the
// device.
void CMemModel::DeviceChosen() {
    if (m_space != spCpu) return;
    m_pageList = {"Curr"};
    m_pageLabel = m_device == 0 ? std::string() : std::string("Page:");
}

// A negative target keeps the present one, and a negative address or page means "Curr". A space
// outside 0 to 2 changes nothing. FillLists resets the page and may reset the device, so both are
// stored after it.
void CMemModel::ShowMemory(int target, int space, int address, int device, int page) {
    if (space < 0 || space > 2) return;
    if (target >= 0) m_target = target;
    m_space = space;
    m_address = address < 0 ? std::string("Curr") : Hex4(address);
    FillLists();
    // The device indexes the space's list; a number beyond it (a damaged record) is none.
    m_device = device < 0 || device >= static_cast<int>(m_deviceList.size()) ? 0 : device;
    m_page = page < 0 ? std::string("Curr") : Hex4(page);
    Refresh(0);
    FormatDump();
}

// A VDP table name is replaced at once by the address its register gives, so it does not follow a
// later change of the register: "Screen" with register 2 at >01 becomes 0400. The -2 that Number
// gives for "Curr" is accepted.
void CMemModel::CheckAddress(std::string before) {
    const std::string upper = strings::Upper(m_address);
    if (m_space == spVdp && m_sim.m_vdp)
        for (const VdpTable& t : kVdpTables)
            if (upper.find(t.fragment) != std::string::npos) {
                m_address = Hex4(t.address(m_sim.m_vdp->m_regs));
                return;
            }
    if (Number(m_address, before) == -1) m_address = before;
}

void CMemModel::PageLostFocus(const std::string& restore) { Number(m_page, restore); }

void CMemModel::SetLines(int lines) {
    if (lines >= kMinLines && lines <= kMaxLines) m_lines = lines;
}

// Returns the address to read from, or -1 when there is none, and fills the labels of the current
// device and page on the way. Step 0 takes the address field; any other step counts from m_start,
// though a field without a number still ends in -1. From >0000 a step of -16 wraps to >FFF0 in the
// CPU space and to >3FF0 in the VDP space.
int CMemModel::ResolveStart(int step) {
    m_currentDevice.clear();
    m_currentPage.clear();
    const bool curr = Has(m_address, "urr");
    int address = curr ? -1 : Number(m_address, m_address);
    if (!curr && address < 0) return -1;
    if (m_target != 0) {
        // The remote console: "Curr" is its PC or GROM address; devices and pages go
        // with the transfer itself.
        CRemoteSystem* remote = m_app.Remote();
        if (!remote) return -1;
        if (m_space == spGrom) {
            // The GROM address of the port the page field names; a console that cannot
            // tell it gives no start.
            int base = 0;
            bool number = false;
            if (Has(m_page, "urr")) {
                base = remote->ReadWord(kGplBase, -1);
                if (base < 0) return -1;
                m_currentPage = Hex4(base & 0xFFFC);
            } else if (!Has(m_page, "ny")) {
                base = Number(m_page, m_page);
                number = base >= 0;
            }
            const int current = remote->ReadGromAddress(base);
            if (current < 0) return -1;
            if (curr) address = current;
            if (!number) m_currentPage = Hex4(base & 0xFFFC);
        } else if (curr) {
            // A PC never read from the console is no place to show.
            address = m_space != spCpu ? 0 : remote->KnowState() ? remote->m_pc : -1;
        }
        if (address < 0) return -1;
        if (step == 0) m_start = address;
        else address = Wrap(m_start + step);
        if (m_space == spCpu) {
            const int page = remote->GetAmsPage(address & 0xFFFF, m_device);
            if (page != -1) m_currentPage = Hex4(page);
        }
        return address;
    }
    switch (m_space) {
    case spCpu: {
        if (curr) address = m_sim.m_pc;
        if (step == 0) m_start = address;
        else address = Wrap(m_start + step);
        int device = m_device;
        if (device == 0) {
            device = m_sim.DeviceAt(address & 0xFFFF, nullptr, nullptr, -1);
            if (device > 0 && device < static_cast<int>(m_sim.m_deviceNames.size()))
                m_currentDevice = m_sim.m_deviceNames[device];
        } else if (device >= device::FirstCruSlot) {
            device = m_sim.DeviceFromCruBase(device::CruBaseOf(device));
        }
        if (Has(m_page, "urr") && device > 0) {
            int page = m_sim.GetDevicePage(address & 0xFFFF, device);
            if (page != -1) m_currentPage = Hex4(page);
        }
        return address;
    }
    case spVdp:
        if (curr) address = m_sim.m_vdp ? m_sim.m_vdp->m_address : 0;
        // VDP addresses have 14 bits, so >4010 in the field starts at >0010.
        if (step == 0) m_start = address & 0x3FFF;
        else address = (m_start + step) & 0x3FFF;
        return step == 0 ? m_start : address;
    default: {
        int device = m_device <= 0 ? 0 : device::FromGromDevice(m_device);
        int base = 0;
        bool number = false;
        if (Has(m_page, "urr")) {
            base = static_cast<int>(m_sim.ReadMemory(kGplBase, nullptr));
            m_currentPage = Hex4(base & 0xFFFC);
        } else if (Has(m_page, "ny")) {
            base = 0;
        } else {
            base = Number(m_page, m_page);
            number = base >= 0;
        }
        int current = m_sim.GetGromAddress(&base, &device, curr ? -1 : address);
        if (curr) address = current;
        if (step == 0) {
            // Without an address m_start keeps its last value, and the -1 returned makes Refresh
            // stop.
            if (address != -1) m_start = address;
        } else {
            address = Wrap(m_start + step);
        }
        if (!number) m_currentPage = Hex4(base & 0xFFFC);
        if (m_device == 0) {
            int b = base & 0xFFFC, d = 0;
            if (m_sim.GetGromAddress(&b, &d, address) >= 0 && d > 0 &&
                d < static_cast<int>(m_sim.m_deviceNames.size()))
                m_currentDevice = m_sim.m_deviceNames[d];
        }
        return address;
    }
    }
}

int CMemModel::PageArgument(std::string text) const {
    if (Has(text, "ny") || text.empty()) return 0;
    if (Has(text, "urr")) return -1;
    return Number(text, text);
}

// The history, the bytes and m_read are cleared before the place is resolved, so a place without
// an address leaves no bytes and WriteBack answers notRead. Typing not yet written is lost here.
void CMemModel::Refresh(int step) {
    ClearEdits();
    m_bytes.clear();
    m_read = ReadPlace{};
    int address = ResolveStart(step);
    if (address == -1) return;
    m_start = m_space == spVdp ? address & 0x3FFF : address & 0xFFFF;
    // "Curr" stays in the field so that the next read at step 0 follows the current address; a
    // number moves along with the start.
    if (m_address != "Curr") m_address = Hex4(m_start);
    const int page = PageArgument(m_page);
    // The lines run on past the end of the space from its start: one read up to the end,
    // one from 0, and a short first part ends the read there.
    CRemoteSystem* remote = m_target != 0 ? m_app.Remote() : nullptr;
    int at = m_start, left = m_lines * 16;
    while (left > 0) {
        // With 8 lines from >3FF0 in the VDP space, the first turn reads 16 bytes up to >4000 and
        // the second the other 112 from 0.
        const int count = std::min(left, SpaceEnd() - at);
        ByteString out;
        int n = remote ? remote->ReadBlock(out, m_space, at, count, m_device, page)
                       : m_sim.ReadDeviceMemory(out, m_space, at, count, m_device, page);
        n = std::clamp(n, 0, static_cast<int>(out.size()));
        m_bytes.insert(m_bytes.end(), out.begin(), out.begin() + n);
        if (n < count) break;
        left -= count;
        at = 0;
    }
    // A short read counts as valid too: m_read.bytes is then shorter, and WriteBack goes no
    // further than its end. The page is kept as the number the read used.
    m_read = {true, m_target, m_space, m_device, page, m_start, m_address, m_bytes};
}

int CMemModel::SpaceEnd() const { return m_space == spVdp ? 0x4000 : 0x10000; }

// The mask works because both space ends are powers of two. It brings negative addresses round as
// well: -16 becomes >FFF0 in a space of >10000.
int CMemModel::Wrap(int address) const { return address & (SpaceEnd() - 1); }

// Each column gets m_lines lines, empty ones in the data columns where a short read left no bytes.
// ColumnBytes relies on that count.
void CMemModel::FormatDump() {
    m_addressText.clear();
    m_hexText.clear();
    m_charText.clear();
    const int bias = Bias();
    char b[8];
    for (int i = 0; i < m_lines; ++i) {
        m_addressText += Hex4(m_start + 16 * i);
        for (int k = 0; k < 16; ++k) {
            const std::size_t at = static_cast<std::size_t>(16 * i + k);
            if (at >= m_bytes.size()) break;
            std::snprintf(b, sizeof b, "%02X ", m_bytes[at]);
            m_hexText += b;
            // With the bias, >A1 - >60 = >41 shows as "A". The placeholder stands for a result
            // outside 32 to 127, and CharLine reads it back as "keep the byte".
            const int c = m_bytes[at] - bias;
            m_charText += static_cast<char>(c < 32 || c > 127 ? kPlaceholder : c);
        }
        // The last line gets no line end: ColumnLines would find an extra empty line after it, and
        // the column would be refused.
        if (i + 1 < m_lines) {
            m_addressText += "\r\n";
            m_hexText += "\r\n";
            m_charText += "\r\n";
        }
    }
}

namespace {

// A column's text cut at its line ends (CR LF, or a bare LF).
std::vector<std::string> ColumnLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) return lines;
        from = end + 1;
    }
}

// The bytes of one line of the character column: a printable character gives its byte
// (with the bias of the text mode), any other character keeps the byte under it (-1).
std::vector<int> CharLine(const std::string& line, int bias) {
    std::vector<int> bytes;
    for (char ch : line) {
        const int c = static_cast<unsigned char>(ch);
        bytes.push_back(c >= 32 && c <= 127 ? (c + bias) & 0xFF : -1);
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> CMemModel::HexBytes(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    int digits = 0, value = 0;
    // The added space closes a single digit at the end of the text: "123" gives >12 and then >03.
    for (char c : text + " ") {
        const int d = HexDigit(c);
        if (d >= 0) {
            value = value * 16 + d;
            ++digits;
        }
        if (digits == 2 || (d < 0 && digits == 1)) {
            bytes.push_back(static_cast<std::uint8_t>(value));
            digits = 0;
            value = 0;
        }
    }
    return bytes;
}

// With 20 bytes read, row 0 has 16, row 1 has 4, and row 2, where the difference is -12, has 0.
int CMemModel::BytesOnRow(int row) const {
    return std::clamp(static_cast<int>(m_bytes.size()) - 16 * row, 0, 16);
}

// First each line that has a row must hold as many values as the row has bytes, then the number of
// lines must be m_lines. Neither m_bytes nor the column texts change, so a caller can use this as
// a mere test. Each call replaces m_lineMismatch, so the reason kept is that of the last column
// checked.
bool CMemModel::ColumnBytes(const std::string& text, bool hex, std::vector<std::vector<int>>& rows) {
    m_lineMismatch.clear();
    rows.clear();
    for (const std::string& line : ColumnLines(text)) {
        if (!hex) {
            rows.push_back(CharLine(line, Bias()));
            continue;
        }
        const std::vector<std::uint8_t> bytes = HexBytes(line);
        rows.emplace_back(bytes.begin(), bytes.end());
    }
    const int count = static_cast<int>(rows.size());
    const char* column = hex ? "hexadecimal" : "character";
    const char* what = hex ? "bytes" : "characters";
    const std::string remedy = ": nothing was written. Type over the bytes, or press \"=\" to read them again.";
    const int common = std::min(count, m_lines);
    for (int row = 0; row < common; ++row) {
        const int has = static_cast<int>(rows[static_cast<std::size_t>(row)].size());
        if (has == BytesOnRow(row)) continue;
        m_lineMismatch = "The line at >" + Hex4(Wrap(m_start + 16 * row)) + " of the " + column + " column holds " +
                         std::to_string(has) + " " + what + " where " + std::to_string(BytesOnRow(row)) +
                         " bytes were read" + remedy;
        return false;
    }
    if (count == m_lines) return true;
    // A line lost or added moves every line after it to the row before or after: the first
    // row whose bytes are no longer those on show is where that happened, as far as the
    // text can tell.
    int row = 0;
    for (; row < common; ++row) {
        const std::vector<int>& got = rows[static_cast<std::size_t>(row)];
        bool same = true;
        for (std::size_t k = 0; k < got.size(); ++k)
            same = same && (got[k] < 0 || got[k] == m_bytes[static_cast<std::size_t>(16 * row) + k]);
        if (!same) break;
    }
    // When all common rows agree, the message names the address just past them: with 7 lines left
    // of 8, that is m_start + >70.
    m_lineMismatch = std::string("The ") + column + " column holds " + std::to_string(count) + " lines where " +
                     std::to_string(m_lines) + " were read, from the line at >" + Hex4(Wrap(m_start + 16 * row)) +
                     " on" + remedy;
    return false;
}

// The whole column is checked before the first byte changes. With no bytes on show an accepted
// column gives 0, so callers test for a negative result.
int CMemModel::ParseColumn(const std::string& text, bool hex) {
    std::vector<std::vector<int>> rows;
    if (!ColumnBytes(text, hex, rows)) return -1;
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t k = 0; k < rows[row].size(); ++k)
            if (rows[row][k] >= 0) m_bytes[16 * row + k] = static_cast<std::uint8_t>(rows[row][k]);
    return static_cast<int>(m_bytes.size());
}

int CMemModel::ParseHexText() { return ParseColumn(m_hexText, true); }

int CMemModel::ParseTextColumn() { return ParseColumn(m_charText, false); }

// The named column goes into the bytes; the other is just checked. FormatDump rewrites both texts,
// so the typed ones are saved first and put back where a column did not fit.
void CMemModel::TakeColumn(bool hex) {
    m_untaken.reset();
    const std::string hexTyped = m_hexText, charTyped = m_charText;
    // The other column was taken when it lost the focus; if it was refused then, it stays
    // as typed too. Its check comes first, so that the reason kept is this column's.
    std::vector<std::vector<int>> rows;
    const bool otherFits = ColumnBytes(hex ? charTyped : hexTyped, !hex, rows);
    const bool fits = ParseColumn(hex ? hexTyped : charTyped, hex) >= 0;
    FormatDump();
    if (!(hex ? fits : otherFits)) m_hexText = hexTyped;
    if (!(hex ? otherFits : fits)) m_charText = charTyped;
}

// Expects m_textMode to hold the new mode already, since taking the hex column ends in FormatDump,
// which applies the bias to the characters.
void CMemModel::TextModeChosen() {
    TakeHexColumn();
    ClearEdits();
}

CMemModel::Shown CMemModel::Now() const { return {m_hexText, m_charText, m_bytes, m_untaken}; }

// Now() has to run before m_untaken changes, so that the step remembers which column was untaken
// before this edit. A new edit ends what could be redone.
void CMemModel::BeginEdit(Column column) {
    m_undo.push_back(Now());
    m_redo.clear();
    m_untaken = column;
}

// Undo and redo are the same move with the two lists swapped. The state on show is saved before it
// is replaced, so the step can be reversed.
bool CMemModel::Step(std::vector<Shown>& from, std::vector<Shown>& to) {
    if (from.empty()) return false;
    to.push_back(Now());
    Shown back = std::move(from.back());
    from.pop_back();
    m_hexText = std::move(back.hexText);
    m_charText = std::move(back.charText);
    m_bytes = std::move(back.bytes);
    m_untaken.reset();
    // What was typed then and not yet taken is taken now, as the lost focus would have.
    if (back.untaken) TakeColumn(*back.untaken == Column::hex);
    return true;
}

void CMemModel::ClearEdits() {
    m_undo.clear();
    m_redo.clear();
    m_untaken.reset();
}

// Two "Curr" texts count as the same even if the current address has moved since the read.
// Otherwise the numbers are compared, and a text without a number matches nothing.
bool CMemModel::SameAddress(const std::string& a, const std::string& b) const {
    if (Has(a, "urr") || Has(b, "urr")) return Has(a, "urr") && Has(b, "urr");
    std::string x = a, y = b;
    const int first = Number(x, x);
    return first >= 0 && first == Number(y, y);
}

// Names the first field that differs, in the order tested here. The page is compared by its read
// argument, so an empty text and "Any" count as equal.
std::string CMemModel::PlaceChange() const {
    if (!m_read.valid) return {};
    const char* box = nullptr;
    if (m_target != m_read.target) box = "system";
    else if (m_space != m_read.space) box = "memory space";
    else if (!SameAddress(m_address, m_read.address)) box = "address";
    else if (m_device != m_read.device) box = "device";
    else if (PageArgument(m_page) != m_read.page) box = m_space == spGrom ? "base" : "page";
    if (!box) return {};
    return std::string("The ") + box + " changed since the bytes were read: press \"=\" to read there first.";
}

// The run must lie inside both m_bytes and m_read.bytes, which WriteBack ensures. A part the
// console does not take in full ends the run before it is logged.
bool CMemModel::WriteRun(int offset, int count) {
    const ByteString data(m_bytes.begin() + offset, m_bytes.begin() + offset + count);
    const int address = Wrap(m_read.start + offset);
    // A run past the end of the space goes on at its start, as the bytes were read.
    for (int done = 0, at = address; done < count; at = 0) {
        const int part = std::min(count - done, SpaceEnd() - at);
        const ByteString piece(data.begin() + done, data.begin() + done + part);
        if (m_read.target != 0) {
            CRemoteSystem* remote = m_app.Remote();
            if (!remote || remote->WriteBlock(piece, m_read.space, at, part, m_read.device, m_read.page) != part)
                return false;
        } else {
            m_sim.WriteDeviceMemory(piece, m_read.space, at, part, m_read.device, m_read.page);
            if (m_read.space == spVdp && m_sim.m_vdp) m_sim.m_vdp->m_screenChanged = 1;
        }
        done += part;
    }
    // VDP memory has no pages: its lines name none.
    const int page = m_read.space == spVdp ? -1 : m_read.page;
    m_app.m_traceLog.LogEdit(m_read.target == 1, m_read.space, address, m_read.device, page, count);
    m_app.m_patchLog.LogEdit(m_read.target == 1, m_read.space, address, m_read.device, page, count);
    // The written bytes become the known contents of the place, so the next "Set" does not write
    // them again.
    std::copy(m_bytes.begin() + offset, m_bytes.begin() + offset + count, m_read.bytes.begin() + offset);
    return true;
}

// The hex column is taken into m_bytes even if the write is then refused. The tests run in a fixed
// order and the first to fail gives the result. Character typing gets into m_bytes through
// TakeColumn, not here.
CMemModel::SetResult CMemModel::WriteBack() {
    const bool fits = ParseHexText() >= 0;
    if (!m_read.valid) return SetResult::notRead;
    if (!PlaceChange().empty()) return SetResult::placeChanged;
    if (!fits) return SetResult::lineMismatch;
    // A character column refused when it lost the focus still shows what was typed there,
    // which the bytes do not hold: that is said too, rather than read over.
    std::vector<std::vector<int>> rows;
    if (!ColumnBytes(m_charText, false, rows)) return SetResult::lineMismatch;
    // Only the bytes that were read have a place to go back to.
    const int count = static_cast<int>(std::min(m_bytes.size(), m_read.bytes.size()));
    SetResult result = SetResult::nothingChanged;
    auto typed = [this](int i) {
        const auto at = static_cast<std::size_t>(i);
        return m_bytes[at] != m_read.bytes[at];
    };
    // Neighbouring changes go out as one run: changes at 2, 3 and 7 make a run of two bytes at 2
    // and a run of one at 7. If a run fails, those before it stay written.
    for (int i = 0; i < count;) {
        if (!typed(i)) {
            ++i;
            continue;
        }
        int end = i;
        while (end < count && typed(end)) ++end;
        if (!WriteRun(i, end - i)) return SetResult::failed;
        result = SetResult::written;
        i = end;
    }
    return result;
}

// The order of the fields in this list is their order in the file. Loading goes into a copy, which
// replaces the record after the last field has arrived.
void CMemModel::Record::Serialize(plat::CArchive& ar) {
    Record r = *this;
    for (std::int32_t* v : {&r.lines, &r.target, &r.space, &r.address, &r.device, &r.page, &r.textMode})
        ar.Transfer(*v);
    if (ar.IsLoading() && !ar.Failed()) *this = r;
}

// Number may rewrite its argument, hence the copies. "Curr" as address is stored as -2, and
// ShowMemory turns a negative address back into "Curr".
CMemModel::Record CMemModel::GetRecord() const {
    std::string address = m_address, page = m_page;
    return {.lines = m_lines, .target = m_target, .space = m_space, .address = Number(address, address),
            .device = m_device, .page = page.empty() ? -1 : Number(page, page), .textMode = m_textMode};
}

// The line count and the text mode are set first because ShowMemory reads and formats with them. A
// target or text mode other than 1 becomes 0.
void CMemModel::ApplyRecord(const Record& record) {
    SetLines(record.lines);
    m_textMode = record.textMode == 1 ? 1 : 0;
    ShowMemory(record.target == 1 ? 1 : 0, record.space, record.address, record.device, record.page);
}

void CMemModel::Serialize(plat::CArchive& ar) {
    if (ar.IsStoring()) {
        GetRecord().Serialize(ar);
        return;
    }
    Record record;
    record.Serialize(ar);
    if (!ar.Failed()) ApplyRecord(record);
}

// The hex column is saved as it stands, with typing not yet taken. A CPU view can start with
// "@>8300  Page:Curr  Device:" and the device's name.
std::string CMemModel::SaveText() const {
    std::string device = "none";
    if (m_device >= 0 && !m_pageLabel.empty() && m_device < static_cast<int>(m_deviceList.size()))
        device = m_deviceList[static_cast<std::size_t>(m_device)];
    std::string header;
    switch (m_space) {
    case spVdp: header = "V@>" + m_address + "\r\n\r\n"; break;
    case spGrom: header = "G@>" + m_address + "  " + m_pageLabel + m_page + "  Device:" + device + "\r\n\r\n"; break;
    default: header = "@>" + m_address + "  " + m_pageLabel + m_page + "  Device:" + device + "\r\n\r\n"; break;
    }
    return header + m_hexText;
}
