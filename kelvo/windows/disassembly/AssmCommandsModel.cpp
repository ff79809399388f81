#include "kelvo/windows/disassembly/AssmCommandsModel.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/Asm9900.h"
#include "kelvo/engine/AsmGpl.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Bp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/windows/disassembly/AssmModel.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using strings::HexDigit;

constexpr std::uint32_t kAnyPage = 0xFFF00000u;
constexpr std::uint32_t kGplAnyDevice = 0x10000000u, kGplAnyPort = 0x2FF00000u;
constexpr int kTmsNamedDevices = 13;  // "Current" and ids 1 to 12
constexpr int kGplNamedDevices = 7;   // "Current" and ids 7 to 12

std::unique_ptr<CBp> PcBreakpointOf(int type, std::uint32_t key) {
    auto bp = std::make_unique<CBp>();
    bp->m_type = type;
    bp->m_key = key;
    bp->m_active = 1;
    return bp;
}

}  // namespace

CAssmCommands::CAssmCommands(CDebuggerApp& app, CAssmModel& model) : m_app(app), m_model(model), m_service(app) {}

bool CAssmCommands::Remote() const { return m_model.RemoteTarget(); }
bool CAssmCommands::Gpl() const { return m_model.m_language != CAssmModel::lang9900; }

int CAssmCommands::PageNumber() const {
    std::string page = m_model.m_page;
    return CAssmModel::Number(page, page);
}

namespace {

// One number of a "Values" text as the parse takes it: where it stands in the text, its
// digits, the lower 16 bits of its value, and the offset of its first byte from the
// row's address.
struct ValueToken {
    std::size_t start, end;
    int digits;
    std::uint16_t value;
    int offset;
};

std::vector<ValueToken> ValueTokens(const std::string& text) {
    std::vector<ValueToken> tokens;
    std::size_t pos = 0;
    int offset = 0;
    for (;;) {
        while (pos < text.size() && (text[pos] == '>' || text[pos] == ',' || text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        const std::size_t start = pos;
        std::uint16_t v = 0;
        for (int d; pos < text.size() && (d = HexDigit(text[pos])) >= 0; ++pos)
            v = static_cast<std::uint16_t>(v << 4 | d);
        const int digits = static_cast<int>(pos - start);
        if (digits == 0) return tokens;
        tokens.push_back({start, pos, digits, v, offset});
        offset += digits > 2 ? 2 : 1;
    }
}

}  // namespace

std::vector<std::uint8_t> CAssmCommands::ParseValues(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (const ValueToken& t : ValueTokens(text)) {
        if (t.digits > 2) bytes.push_back(static_cast<std::uint8_t>(t.value >> 8));
        bytes.push_back(static_cast<std::uint8_t>(t.value & 0xFF));
    }
    return bytes;
}

bool CAssmCommands::MovesKeptValues(const std::string& original, const std::string& typed) {
    // The text that the edit left alone at the start and at the end of the cell.
    const std::size_t shorter = std::min(original.size(), typed.size());
    std::size_t prefix = 0;
    while (prefix < shorter && original[prefix] == typed[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && original[original.size() - 1 - suffix] == typed[typed.size() - 1 - suffix])
        ++suffix;
    const std::size_t changeEnd = typed.size() - suffix;
    const std::vector<ValueToken> before = ValueTokens(original), after = ValueTokens(typed);
    // A number whose digits make neither a byte nor a word, where the text changed: an
    // extra digit in a byte, or a blank that split one.
    bool odd = false;
    for (const ValueToken& t : after)
        if (t.start <= changeEnd && t.end >= prefix && (t.digits == 1 || t.digits == 3)) odd = true;
    if (!odd) return false;
    // The numbers kept whole behind the change (the character before each is kept too),
    // compared with where they were.
    for (const ValueToken& t : after) {
        if (t.start <= changeEnd) continue;
        const std::size_t was = t.start + original.size() - typed.size();
        for (const ValueToken& b : before)
            if (b.start == was && b.offset != t.offset) return true;
    }
    return false;
}

CBp* CAssmCommands::MarkedBreakpoint(int row) const {
    if (row < 0 || row >= static_cast<int>(m_model.m_rows.size())) return nullptr;
    const int a = m_model.m_rows[static_cast<std::size_t>(row)].address;
    if (Remote()) {
        if (Gpl()) return nullptr;
        auto& map = m_app.Remote()->m_breakpoints;
        auto it = map.find(static_cast<std::uint32_t>(a & 0xFFFE));
        return it == map.end() ? nullptr : it->second;
    }
    if (Gpl()) return m_model.GplBreakpoint(a, m_model.KeyDevice(), PageNumber());
    return m_model.PcBreakpoint(a, m_model.KeyDevice(), PageNumber());
}

std::uint32_t CAssmCommands::NewKey(int address, int page) const {
    const int position = m_model.m_device;
    const std::uint32_t device = static_cast<std::uint32_t>(m_model.KeyDevice() & 15) << 16;
    if (Gpl()) {
        const std::uint32_t port = page < 0 ? kGplAnyPort : (static_cast<std::uint32_t>(page) & 0x3FC) << 18;
        return static_cast<std::uint32_t>(address & 0xFFFF) | port | (position == 0 ? kGplAnyDevice : device);
    }
    const std::uint32_t w = static_cast<std::uint32_t>(address & 0xFFFE);
    if (position == 0) return w | kAnyPage;
    return page < 0 ? (w | device | kAnyPage) : (w | device | (static_cast<std::uint32_t>(page & 0xFFF) << 20));
}

void CAssmCommands::SetClearBreakpoint(int row) {
    if (row < 0 || row >= static_cast<int>(m_model.m_rows.size())) return;
    const int a = m_model.m_rows[static_cast<std::size_t>(row)].address;
    const std::uint32_t w = static_cast<std::uint32_t>(a & 0xFFFE);
    CSimulator& sim = m_app.Simulator();
    const bool any = m_model.m_page == "Any" || m_model.m_page == "Curr";
    int page = PageNumber();
    // For "any" the breakpoint that is found is the one of the page in use now.
    int findPage = page;
    if (any) {
        std::string current = m_model.m_currentPage;
        findPage = current.empty() ? -1 : CAssmModel::Number(current, current);
    }
    const int position = m_model.m_device;
    CBp* found = nullptr;
    if (Remote()) {
        if (Gpl()) return;
        found = MarkedBreakpoint(row);
    } else if (!Gpl()) {
        const int d = position == 0 ? sim.DeviceAt(a, nullptr, nullptr, -1) : m_model.KeyDevice();
        found = m_model.PcBreakpoint(a, d, findPage);
    } else {
        int base = findPage, d = 0;
        if (position == 0) sim.GetGromAddress(&base, &d, a);
        else d = m_model.KeyDevice();
        found = m_model.GplBreakpoint(a, d, findPage);
    }
    if (found) {
        m_service.DeleteBreakpoint(found);
    } else if (Remote()) {
        const int old = m_app.Remote()->SetBreakWord(a & 0xFFFE);
        if (old < 0) return;
        auto bp = PcBreakpointOf(CBp::tRemotePc, w);
        bp->m_savedWord = static_cast<std::uint16_t>(old);
        bp->m_wordKnown = 1;
        m_service.Maps().AdoptAt(std::move(bp), w);
    } else {
        const std::uint32_t key = NewKey(a, any ? -1 : page);
        m_service.Maps().AdoptAt(PcBreakpointOf(Gpl() ? CBp::tGplPc : CBp::tPc, key), key);
    }
    m_app.UpdateAllDocuments(true);
}

void CAssmCommands::ActivateBreakpoint(int row) {
    if (CBp* bp = MarkedBreakpoint(row)) {
        bp->m_active = bp->m_active ? 0 : 1;
        m_app.UpdateAllDocuments(true);
    }
}

void CAssmCommands::JumpHere(int row) {
    if (row < 0 || row >= static_cast<int>(m_model.m_rows.size())) return;
    const int a = m_model.m_rows[static_cast<std::size_t>(row)].address;
    CRemoteSystem* remote = Remote() ? m_app.Remote() : nullptr;
    if (!Gpl()) {
        if (remote) remote->SetRegisters(-1, a & 0xFFFE, -1);
        else m_app.Simulator().m_pc = static_cast<std::uint16_t>(a & 0xFFFE);
    } else {
        const std::string& text = m_model.m_page;
        int base = 0;
        if (text.find("urr") != std::string::npos)
            base = remote ? remote->ReadWord(kGplBase, -1)
                          : static_cast<int>(m_app.Simulator().ReadMemory(kGplBase, nullptr));
        else if (text.find("ny") == std::string::npos)
            base = PageNumber();
        if (base < 0) return;
        if (remote) remote->SetGromAddress(a, base);
        else m_app.Simulator().SetGromAddress(a, base);
    }
    m_app.UpdateAllDocuments(true);
}

void CAssmCommands::RunToHere(int row) {
    if (row < 0 || row >= static_cast<int>(m_model.m_rows.size())) return;
    const int a = m_model.m_rows[static_cast<std::size_t>(row)].address;
    CRemoteSystem* remote = Remote() ? m_app.Remote() : nullptr;
    if (remote && Gpl()) return;
    int pageValue = 0;
    if (m_model.m_page == "Any" || m_model.m_page == "Curr") {
        pageValue = -1;
    } else {
        // A number of any length gives its lower bits, as the page field shows them.
        const ScannedNumber n = ScanNumber(m_model.m_page, 16);
        if (n.read) pageValue = static_cast<int>(n.low & 0xFFF);
    }
    const int type = remote ? CBp::tRemotePc : Gpl() ? CBp::tGplPc : CBp::tPc;
    const std::uint32_t key = remote ? static_cast<std::uint32_t>(a & 0xFFFE) : NewKey(a, pageValue);
    CBpMaps& maps = m_service.Maps();
    CBp* existing = maps.Find(type, key);
    if (existing &&
        plat::Prompt().Ask("Breakpoint already exists at this address. Replace it?", "Kelvo",
                           plat::PromptButtons::OkCancel, plat::PromptIcon::Question) != plat::PromptAnswer::Ok)
        return;
    if (!remote) {
        // The application keeps the temporary breakpoint until the run it starts has ended.
        m_app.RunToHere(CBp::MapIndex(type), key);
        m_app.UpdateAllDocuments(true);
        return;
    }
    CBp* bp = existing;
    if (!bp) {
        const int old = remote->SetBreakWord(static_cast<int>(key));
        if (old < 0) return;
        auto made = PcBreakpointOf(CBp::tRemotePc, key);
        made->m_savedWord = static_cast<std::uint16_t>(old);
        made->m_wordKnown = 1;
        bp = maps.AdoptAt(std::move(made), key);
        if (!bp) return;
        m_app.m_pTempBp = bp;
    }
    bp->m_active = 1;
    bp->m_condition.clear();
    bp->m_counting = 0;
    bp->m_counter = 0;
    remote->m_instructions = 0;
    const bool resumed = remote->HookXop(-1) && remote->Resume();
    // The console runs until its breakpoint XOP calls the hook back, or Escape ends the wait.
    const bool stopped = resumed && remote->ReadMonitorState(0) && remote->Rtwp(true);
    if (!existing) {
        m_app.m_pTempBp = nullptr;
        // A console that did not come back still has the XOP in place: the breakpoint stays
        // as an ordinary one, so that clearing it or the end of the program puts the word back.
        if (stopped || !resumed) {
            remote->RestoreWord(static_cast<int>(key), bp->m_savedWord);
            maps.Destroy(bp);
        }
    }
    m_app.UpdateAllDocuments(true);
}

bool CAssmCommands::OpenEditor(int row, int column) {
    if (column != cDisassembly && column != cValues && column != cComments) return false;
    if (row < 0 || row >= static_cast<int>(m_model.m_rows.size())) return false;
    const CAssmModel::Row& r = m_model.m_rows[static_cast<std::size_t>(row)];
    m_editRow = row;
    m_editColumn = column;
    m_editAddress = r.address;
    m_editOriginal = column == cDisassembly ? r.text : column == cValues ? r.values : r.comment;
    m_editText = m_editOriginal;
    return true;
}

int CAssmCommands::PlaceOfRows() const {
    const int page = PageNumber();
    // The rows of the console's GROM were read through the base its interpreter uses, as
    // the console says it now.
    if (Remote() && Gpl() && page < 0) return m_app.Remote()->ReadWord(kGplBase, -1);
    return page;
}

std::vector<std::uint8_t> CAssmCommands::MemoryAt(int address, int count, int place) const {
    ByteString out;
    const int space = Gpl() ? spaceGrom : spaceCpu;
    if (Remote()) m_app.Remote()->ReadBlock(out, space, address, count, m_model.m_device, place);
    else m_app.Simulator().ReadDeviceMemory(out, space, address, count, m_model.m_device, place);
    return out;
}

std::uint32_t CAssmCommands::CommentKey(int address, int page) const {
    const std::uint32_t a = static_cast<std::uint32_t>(address & 0xFFFF);
    const int position = m_model.m_device;
    if (Gpl()) {
        const std::uint32_t device = position >= 1 && position < kGplNamedDevices
                                         ? static_cast<std::uint32_t>((position + 6) & 15) << 16
                                         : kGplAnyDevice;
        const std::uint32_t port = page < 0 ? kGplAnyPort : (static_cast<std::uint32_t>(page) & 0x3FC) << 18;
        return 0x80000000u | a | device | port;
    }
    if (position >= 1 && position < kTmsNamedDevices) {
        const std::uint32_t device = static_cast<std::uint32_t>(position & 15) << 16;
        if (page >= 0 && page <= 0x7FD) return a | device | (static_cast<std::uint32_t>(page & 0x7FF) << 20);
        return a | device | 0x7FF00000u;
    }
    return a | 0x7FF00000u;
}

void CAssmCommands::SetComment(int row) {
    const int a = m_model.m_rows[static_cast<std::size_t>(row)].address;
    const std::uint32_t key = CommentKey(a, PageNumber());
    auto it = m_app.m_comments.find(key);
    const bool had = it != m_app.m_comments.end();
    if (m_editText.empty()) {
        if (!had) return;
        m_app.m_comments.erase(it);
    } else {
        if (had && it->second == m_editText) return;
        m_app.m_comments[key] = m_editText;
    }
    m_commentsChanged = true;
}

bool CAssmCommands::Patch(int row, const std::vector<std::uint8_t>& bytes, const std::string& newValues, int place) {
    const CAssmModel::Row r = m_model.m_rows[static_cast<std::size_t>(row)];
    const int a = r.address;
    const int n = static_cast<int>(bytes.size());
    const int space = Gpl() ? spaceGrom : spaceCpu;
    bool breakpointsGone = false;
    if (Remote()) {
        CRemoteSystem& remote = *m_app.Remote();
        // The bytes go where the row was read: through its card, page or GROM base.  A
        // patch the console did not take is no patch: its breakpoints stay, as they may
        // still be in place, and nothing is logged.
        if (remote.WriteBlock(bytes, space, a, n, m_model.m_device, place) != n) {
            // The row was read through the same card and range checks, so what fails
            // here is the link.  Said once for a stop of the link: by the patch, the
            // command that waited, and not again by the user interface after it.
            CPioLink& link = remote.Link();
            if (!link.Stopped() || link.StopUntold()) {
                if (link.Stopped()) link.NoteStopTold();
                plat::Prompt().Tell("Remote system not answering", "Kelvo");
            }
            return false;
        }
        if (!Gpl()) {
            // The patch replaced the XOPs it covers: their words are not written back.
            for (int k = a & 0xFFFE; k < a + n; k += 2) {
                auto it = remote.m_breakpoints.find(static_cast<std::uint32_t>(k & 0xFFFF));
                if (it == remote.m_breakpoints.end() || !it->second) continue;
                CBp* bp = it->second;
                if (m_app.m_pTempBp == bp) m_app.m_pTempBp = nullptr;
                m_service.Maps().Destroy(bp);
                breakpointsGone = true;
            }
        }
    } else {
        m_app.Simulator().WriteDeviceMemory(bytes, space, a, n, m_model.m_device, place);
    }
    for (CTraceLog* log : {&m_app.m_traceLog, &m_app.m_patchLog})
        log->LogPatch(!Gpl(), a, r.values, newValues, r.text, m_editText);
    // Rows of the Breakpoints windows may point at what went.
    if (breakpointsGone) m_app.UpdateAllDocuments(true);
    return true;
}

int CAssmCommands::Apply(bool editorVisible) {
    if (m_editRow < 0) return -1;
    const int row = m_editRow;
    m_editRow = -1;
    const int rows = static_cast<int>(m_model.m_rows.size());
    // A refill since the editor opened may have put another address under the row.
    if (row >= rows || m_model.m_rows[static_cast<std::size_t>(row)].address != m_editAddress) return -1;
    // A patch belongs to the row as it was read: with another system, device or page
    // chosen since, it would land on memory nobody looked at.  A comment writes no memory
    // and is filed under the boxes as they stand.
    const char* moved = m_editColumn == cComments ? nullptr : m_model.MovedSinceFill();
    if (moved) {
        m_editRow = row;
        plat::Prompt().Tell(std::string("The ") + moved +
                                " changed since the rows were read: press \"=\" to read there first.",
                            "Kelvo");
        return kRefused;
    }
    const int next = editorVisible && row + 1 < rows ? row + 1 : -1;
    if (m_editColumn == cComments) {
        SetComment(row);
    } else if (m_editText != m_editOriginal) {
        const std::string typed = m_editText;
        // Unchanged text writes nothing: the assembler does not always give back the bytes
        // that were disassembled (unused bits, FMT strings).
        std::vector<std::uint8_t> bytes;
        std::string result;
        const int a = m_model.m_rows[static_cast<std::size_t>(row)].address;
        if (m_editColumn == cDisassembly) {
            std::string text = strings::Upper(m_editText);
            text.erase(0, text.find_first_not_of(" \t") == std::string::npos ? text.size() : text.find_first_not_of(" \t"));
            int fmt = 0;
            result = Gpl() ? AssembleGpl(text, a, fmt, &bytes) : AssembleTms9900(text, a, &bytes);
        } else {
            if (MovesKeptValues(m_editOriginal, m_editText)) {
                // The bytes behind the change were the row's, not typed: moved by a stray
                // key, they would land on other addresses.
                m_editRow = row;
                plat::Prompt().Tell("The values typed would move the bytes kept after them to other addresses: "
                                    "type a byte as two digits and a word as four.",
                                    "Kelvo", plat::PromptIcon::Warning);
                return kRefused;
            }
            bytes = ParseValues(m_editText);
            result = m_editText;
            char altered[32];
            std::snprintf(altered, sizeof altered, "Altered %d bytes", static_cast<int>(bytes.size()));
            m_editText = altered;
        }
        // Bytes that are already there are not written again.
        const int place = bytes.empty() ? -1 : PlaceOfRows();
        if (!bytes.empty() && MemoryAt(a, static_cast<int>(bytes.size()), place) != bytes &&
            !Patch(row, bytes, result, place)) {
            // The user was told; the rows stay as they were read, and the typed text
            // waits over its row for another "Set".
            m_editRow = row;
            m_editText = typed;
            return kRefused;
        }
    }
    m_model.Fill(0);
    return next < static_cast<int>(m_model.m_rows.size()) ? next : -1;
}
