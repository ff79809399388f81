/*
 * Turns the dialog's choices into a walk over memory and runs the copy, compare or find along it.
 * Accept has to succeed first: it sets the cursor, range, devices, pages and number of passes.
 * NextPage ends a pass and puts both addresses back to their starts. Compare and Find stop at a
 * hit and leave the walk just behind it, so the next call goes on from there. Replace and
 * ReplaceAll write at the last match and continue with Find. Memory is reached through Read and
 * Write, which choose simulator or console by target.
 */
#include "kelvo/windows/memory/CopyFindModel.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/DeviceLists.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/windows/memory/MemModel.h"
#include "platform/UserPrompt.h"

#include <algorithm>

namespace {

// Device list indexes of "All CRUs" and the cards it runs over, by space.
constexpr int kCpuAllCrus = 29, kCpuFirstCru = 13, kCpuLastCru = 28;
// These follow from the order in FillSide: "Current" is 0 and the six named devices are 1 to 6, so
// the cards run from 7 to 22 and "All CRUs" comes at 23. A change to that list has to be made here
// too.
constexpr int kGromAllCrus = 23, kGromFirstCru = 7, kGromLastCru = 22;

void Tell(const char* text) { plat::Prompt().Tell(text, "Kelvo", plat::PromptIcon::None); }

// Works on a copy because Number takes its text by reference. Accept tells the results apart: -1
// is no number, kKeywordCurrent is the word "Current", and the rest is the value.
int ReadNumber(const std::string& text) {
    std::string t = text;
    return CMemModel::Number(t, t);
}

}  // namespace

CCopyFindModel::CCopyFindModel(CDebuggerApp& app) : m_app(app) {}

// Refills one side's lists for its space and goes back to the first device, as an old index would
// mean something else in the new list. VDP gets an empty device list and leaves pages untouched.
void CCopyFindModel::FillSide(Side& side, bool source, int mode) const {
    const auto& names = m_app.Simulator().m_deviceNames;
    side.devices.clear();
    switch (side.space) {
    case spaceCpu:
        side.devices.assign(names.begin(), names.end());
        AppendCruEntries(side.devices);
        // Offered for a find's source only, since Search is the one walk that goes on from device
        // to device.
        if (source && mode == mFind) side.devices.push_back("All CRUs");
        side.pageLabel = source ? "Pages:" : "Page:";
        side.pages = {"Current"};
        break;
    case spaceVdp:
        side.pageLabel = "N/A:";
        break;
    default:
        side.devices.push_back("Current");
        // Device names 7 to 12 land at positions 1 to 6, so a position in this list is not an
        // index into the names.
        for (int id = 7; id <= 12; ++id) side.devices.push_back(names[id]);
        AppendCruEntries(side.devices);
        if (source && mode == mFind) side.devices.push_back("All CRUs");
        side.pageLabel = "Base:";
        side.pages = {"Curr"};
        AppendGromBases(side.pages);
        break;
    }
    side.device = 0;
}

void CCopyFindModel::FillSource(Choices& c) const {
    FillSide(c.src, true, c.mode);
    // VDP gets empty page texts, which Accept treats like "Current": one pass on the current page.
    c.pagesFrom = c.pagesTo = c.src.space == spaceVdp ? std::string() : std::string("Current");
}

void CCopyFindModel::FillDestination(Choices& c) const {
    FillSide(c.dst, false, c.mode);
    c.dstPage = c.dst.space == spaceVdp ? std::string() : std::string("Current");
}

// Starts both sides from the Memory window's settings and brings back the pattern and substitute
// of the last Accept. The end of the range and the destination address are left unset.
CCopyFindModel::Choices CCopyFindModel::Preset(int mode, const CMemModel& window) const {
    Choices c;
    c.mode = mode;
    c.src.target = c.dst.target = window.m_target;
    c.src.space = c.dst.space = window.m_space;
    c.from = window.m_address;
    c.src.device = c.dst.device = window.m_device;
    c.pagesFrom = c.pagesTo = c.dstPage = window.m_page;
    c.findText = m_findText;
    c.findFormat = m_findFormat;
    c.substText = m_substText;
    c.substFormat = m_substFormat;
    return c;
}

// Compares only the second to fourth characters, so "Curr", "Current" and "current" all pass. An
// empty text passes as well. Anything else must read as a hex word, or text is set back to before
// and the result is false.
bool CCopyFindModel::CheckField(std::string& text, const std::string& before) {
    if (text.size() >= 4 && text.compare(1, 3, "urr") == 0) return true;
    if (text.empty()) return true;
    if (PlainHexWord(text) >= 0) return true;
    text = before;
    return false;
}

// Gives the address that "Current" stands for, or -1 where there is no console or it cannot tell.
// base matters for GROM only; a negative one is first read from kGplBase on the same target.
int CCopyFindModel::ResolveCurrent(int target, int space, int base) const {
    CSimulator& sim = m_app.Simulator();
    CRemoteSystem* remote = target == 1 ? m_app.Remote() : nullptr;
    if (target == 1 && !remote) return -1;
    switch (space) {
    case spaceCpu:
        // A PC never read from the console is no place.
        if (remote) return remote->KnowState() ? remote->m_pc : -1;
        return sim.m_pc;
    // The mask keeps 14 bits, so a counter of >4123 gives >0123. Without a VDP card the address is
    // 0.
    case spaceVdp:
        // The VDP's address counter of the simulation, whatever the target.
        return sim.m_vdp ? sim.m_vdp->m_address & 0x3FFF : 0;
    default:
        if (remote) {
            const int b = base < 0 ? remote->ReadWord(kGplBase, -1) : base;
            return b < 0 ? -1 : remote->ReadGromAddress(b);
        } else {
            // GetGromAddress takes base and device by pointer, so both need variables of their
            // own.
            int b = base < 0 ? static_cast<int>(sim.ReadMemory(kGplBase, nullptr)) : base, device = 0;
            return sim.GetGromAddress(&b, &device, -1);
        }
    }
}

// Returns false with a message for unreadable values and an empty range, and silently where
// "Current" could not be resolved. Some members are already changed by then, so no command should
// follow a false result.
bool CCopyFindModel::Accept(const Choices& c) {
    m_srcTarget = c.src.target == 1 ? 1 : 0;
    m_dstTarget = c.dst.target == 1 ? 1 : 0;
    m_srcSpace = std::clamp(c.src.space, 0, 2);
    m_dstSpace = std::clamp(c.dst.space, 0, 2);
    m_dstDevice = std::max(0, c.dst.device);
    int from = ReadNumber(c.from), to = ReadNumber(c.to), dst = ReadNumber(c.dstAddress);
    int first = ReadNumber(c.pagesFrom), last = ReadNumber(c.pagesTo), dstPage = ReadNumber(c.dstPage);
    // Stored ahead of the checks, so the next Preset offers the pattern again even when these
    // choices are refused.
    m_findText = c.findText;
    m_findFormat = c.findFormat;
    m_substText = c.substText;
    m_substFormat = c.substFormat;
    // A copy or compare needs its destination as much as its range.
    if (from == -1 || to == -1 || (c.mode != mFind && dst == -1)) {
        Tell("Bad value");
        return false;
    }

    const int device = std::max(0, c.src.device);
    if (m_srcSpace == spaceCpu && device == kCpuAllCrus) {
        m_firstDevice = kCpuFirstCru;
        m_lastDevice = kCpuLastCru;
    } else if (m_srcSpace == spaceGrom && device == kGromAllCrus) {
        m_firstDevice = kGromFirstCru;
        m_lastDevice = kGromLastCru;
    } else {
        // A single device is a walk with equal ends, so Search needs no special case for it.
        m_firstDevice = m_lastDevice = device;
    }
    m_srcDevice = m_firstDevice;
    m_pageStep = m_srcSpace == spaceGrom ? 4 : 1;
    // Both "Current" and an empty page mean the current page or base.
    if (first < 0) first = -1;
    if (last < 0) last = -1;
    if (dstPage < 0) dstPage = -1;

    // The page numbers have to be normalised before this point, because for GROM they serve as the
    // base whose address is looked up.
    if (from == kKeywordCurrent) from = ResolveCurrent(m_srcTarget, m_srcSpace, first);
    if (from < 0) return false;  // the console could not tell
    if (to == kKeywordCurrent) to = ResolveCurrent(m_srcTarget, m_srcSpace, last);
    if (to < 0) return false;
    if (dst == kKeywordCurrent) {
        dst = ResolveCurrent(m_dstTarget, m_dstSpace, dstPage);
        // Nothing is copied or compared where the console could not tell.
        if (dst < 0 && c.mode != mFind) return false;
    }
    // Only a find gets here with a negative destination, and it does not use it.
    if (dst < 0) dst = 0;

    if (to == from) {
        Tell("Source size is zero");
        return false;
    }
    // The range never includes its upper bound, whichever way it was given.
    m_cursor = std::min(from, to);
    // Giving >2010 to >2000 is the same as >2000 to >2010: the cursor starts at >2000, the size is
    // 16, and >2010 itself is left out.
    m_rangeEnd = std::max(from, to);
    m_size = m_rangeEnd - m_cursor;
    m_dstAddress = m_dstStart = dst;

    m_firstPage = m_srcPage = first;
    m_lastPage = last;
    m_dstPage = dstPage;
    if (m_srcSpace == spaceVdp || first < 0 || last < 0) {
        m_passes = 1;  // one pass on the current page
    } else {
        if (first > last) m_pageStep = -m_pageStep;
        // Pages 2 to 5 give 3 / 1 + 1 = 4 passes, and 5 to 2 give -3 / -1 + 1 = 4 as well, because
        // the step has taken the sign of the direction. GROM bases 12 apart with a step of 4 also
        // make 4.
        m_passes = (last - first) / m_pageStep + 1;
    }
    m_passesLeft = m_passes;
    if (c.mode == mCompare) m_compareReady = true;
    if (c.mode == mFind) {
        m_findReady = true;
        // No match of the new walk is known yet, so Replace and ReplaceAll do nothing until Find
        // shows one.
        m_findState = fsNone;
    }
    return true;
}

bool CCopyFindModel::PagesLeft() const { return m_passesLeft > 0; }

// A negative page means the current one and stays as it is. The destination's page goes up even
// when the source's pages run downwards.
void CCopyFindModel::NextPage() {
    --m_passesLeft;
    if (m_srcPage >= 0) m_srcPage += m_pageStep;
    // The destination's pages go up one by one; GROM bases are ports four apart.
    if (m_dstPage >= 0) m_dstPage += m_dstSpace == spaceGrom ? 4 : 1;
    m_cursor = RangeStart();
    m_dstAddress = m_dstStart;
}

// Returns the number of bytes in out, or -1 when the console is absent or fails. The simulator's
// side has no failure: a negative count becomes 0.
int CCopyFindModel::Read(int target, int space, int address, int count, int device, int page, ByteString& out) const {
    out.clear();
    int n = 0;
    if (target == 1) {
        CRemoteSystem* remote = m_app.Remote();
        if (!remote) return -1;
        n = remote->ReadBlock(out, space, address, count, device, page < 0 ? -1 : page);
        if (n < 0) return -1;
    } else {
        n = m_app.Simulator().ReadDeviceMemory(out, space, address, count, device, page < 0 ? -1 : page);
    }
    // Makes count and buffer agree, so callers may index out up to the returned number.
    n = std::clamp(n, 0, static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(n));
    return n;
}

// Returns the console's own result, or -1 without a console. The simulator's side returns the full
// count.
int CCopyFindModel::Write(int target, int space, int address, const ByteString& bytes, int device, int page) {
    const int count = static_cast<int>(bytes.size());
    if (target == 1) {
        CRemoteSystem* remote = m_app.Remote();
        return remote ? remote->WriteBlock(bytes, space, address, count, device, page < 0 ? -1 : page) : -1;
    }
    CSimulator& sim = m_app.Simulator();
    sim.WriteDeviceMemory(bytes, space, address, count, device, page < 0 ? -1 : page);
    // The Screen windows redraw what the VDP memory now holds.
    if (space == spaceVdp && sim.m_vdp) sim.m_vdp->m_screenChanged = 1;
    return count;
}

void CCopyFindModel::LogEdit(int target, int space, int address, int device, int page, int count) {
    m_app.m_traceLog.LogEdit(target == 1, space, address, device, page, count);
    m_app.m_patchLog.LogEdit(target == 1, space, address, device, page, count);
}

void CCopyFindModel::Copy() {
    while (PagesLeft()) {
        ByteString bytes;
        // The whole range is read before any of it is written, so an overlapping destination gets
        // the bytes as they were before this pass. A failed read ends the copy, and pages already
        // written stay written.
        if (Read(m_srcTarget, m_srcSpace, m_cursor, m_size, m_srcDevice, m_srcPage, bytes) < 0) return;
        Write(m_dstTarget, m_dstSpace, m_dstAddress, bytes, m_dstDevice, m_dstPage);
        LogEdit(m_dstTarget, m_dstSpace, m_dstAddress, m_dstDevice, m_dstPage, static_cast<int>(bytes.size()));
        if (m_refresh) m_refresh();
        NextPage();
    }
}

// Shows the next difference and returns. Cursor, page and passes stay in the members, so another
// call resumes there.
void CCopyFindModel::Compare() {
    if (!m_compareReady) return;
    while (PagesLeft()) {
        for (int x = m_cursor, d = m_dstAddress; x < m_rangeEnd;) {
            const int n = std::min(kChunk, m_rangeEnd - x);
            ByteString a, b;
            const int got = Read(m_srcTarget, m_srcSpace, x, n, m_srcDevice, m_srcPage, a);
            if (got < 0) return;
            const int other = Read(m_dstTarget, m_dstSpace, d, n, m_dstDevice, m_dstPage, b);
            if (other < 0) return;
            // Only bytes that both sides delivered can be compared one by one.
            const int both = std::min(got, other);
            int at = -1;
            for (int i = 0; i < both && at < 0; ++i)
                if (a[i] != b[i]) at = i;
            // Where only one side answered, its first byte the other lacks differs.
            if (at < 0 && got != other) at = both;
            if (at >= 0) {
                const int address = x + at;
                if (m_show) m_show(m_srcTarget, m_srcSpace, address, m_srcDevice, m_srcPage);
                // If the chunk begins at >2000 and the fifth byte after it differs, >2005 is shown
                // and the next call starts at >2006, with the destination moved on equally. A
                // difference on the last byte ends the pass here, so that call begins on the next
                // page.
                m_cursor = address + 1;
                m_dstAddress = d + at + 1;
                if (m_cursor >= m_rangeEnd) NextPage();
                return;
            }
            x += n;
            d += n;
        }
        NextPage();
    }
    Tell("Exact match");
}

ByteString CCopyFindModel::ParsePattern(const std::string& text, int format) {
    ByteString out;
    if (format == fAscii) return ByteString(text.begin(), text.end());
    if (format == fBiased) {
        // The sum is cut to a byte: 'A' is >41 and becomes >A1, while >B0 wraps round to >10. The
        // cast to unsigned char keeps characters above >7F from turning negative.
        for (char c : text) out.push_back(static_cast<std::uint8_t>(static_cast<unsigned char>(c) + 0x60));
        return out;
    }
    // The hex column's reading, over the whole text: its line ends are characters like any.
    return CMemModel::HexBytes(text);
}

// Goes through devices, pages and addresses from where the members stand. On a match it returns at
// once, so device and page still name the place of the match. The pattern must not be empty, which
// Find makes sure of.
CCopyFindModel::Walk CCopyFindModel::Search(const ByteString& pattern) {
    const int length = static_cast<int>(pattern.size());
    // The rest of the range is read in pieces that overlap by the pattern's length, so a
    // dense run of matches costs one short read each.
    const int piece = std::max(4096, 2 * length);
    while (m_srcDevice <= m_lastDevice) {
        while (PagesLeft()) {
            // A match has to lie wholly inside the range, so the loop ends once the pattern no
            // longer fits.
            for (int x = m_cursor; x + length <= m_rangeEnd;) {
                const int n = std::min(piece, m_rangeEnd - x);
                ByteString bytes;
                const int got = Read(m_srcTarget, m_srcSpace, x, n, m_srcDevice, m_srcPage, bytes);
                if (got < 0) return wFailed;
                const auto hit = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
                if (hit != bytes.end()) {
                    m_foundAddress = x + static_cast<int>(hit - bytes.begin());
                    // The search goes on behind the whole match, so matches do not overlap: "AA"
                    // in "AAAA" is found at offsets 0 and 2.
                    m_cursor = m_foundAddress + length;
                    return wFound;
                }
                if (got < n || x + n >= m_rangeEnd) break;
                // For a pattern of 3 bytes and a piece of 4096 the next read starts 4094 further
                // on. The two bytes read again are what reveals a match across the border.
                x += n - (length - 1);
            }
            NextPage();
        }
        // The next device from the first page.
        ++m_srcDevice;
        m_srcPage = m_firstPage;
        m_passesLeft = m_passes;
        m_cursor = RangeStart();
    }
    // Nothing left: the walk stays at its end until the next dialog.
    m_passesLeft = 0;
    return wNone;
}

// Overwrites in place at the last match and moves nothing: a substitute longer than the pattern
// also covers the bytes behind it. The edit is logged only after a write that succeeded.
bool CCopyFindModel::WriteSubstitute(const ByteString& substitute) {
    const int n = Write(m_srcTarget, m_srcSpace, m_foundAddress, substitute, m_srcDevice, m_srcPage);
    if (n < 0) return false;
    LogEdit(m_srcTarget, m_srcSpace, m_foundAddress, m_srcDevice, m_srcPage, n);
    return true;
}

void CCopyFindModel::Find() {
    if (!m_findReady) return;
    const ByteString pattern = ParsePattern(m_findText, m_findFormat);
    if (pattern.empty()) {
        Tell("Target string is empty");
        return;
    }
    const ByteString substitute = ParsePattern(m_substText, m_substFormat);
    // One match after the other: "Replace all" writes each and searches on from there,
    // so every search sees what the writes before it left.
    for (;;) {
        const Walk w = Search(pattern);
        if (w == wFailed) {
            // Leaves "Replace all" but keeps the last match as shown, so Replace and ReplaceAll
            // remain available.
            if (m_findState == fsReplaceAll) m_findState = fsShown;
            return;
        }
        if (w == wNone) {
            // With no match left, Replace and ReplaceAll have nothing to write to and return at
            // once.
            m_findState = fsNone;
            if (m_refresh) m_refresh();
            Tell("Not found");
            return;
        }
        if (m_show) m_show(m_srcTarget, m_srcSpace, m_foundAddress, m_srcDevice, m_srcPage);
        // A plain search ends at its first match. Under "Replace all" the loop writes and searches
        // on until nothing is found or a read or write fails.
        if (m_findState != fsReplaceAll) {
            m_findState = fsShown;
            return;
        }
        if (!WriteSubstitute(substitute)) {
            m_findState = fsShown;
            return;
        }
    }
}

// Writes over the match shown last and then moves to the next one. A failed write leaves the state
// alone, so the same match can be tried again.
void CCopyFindModel::Replace() {
    if (m_findState == fsNone) return;
    const ByteString substitute = ParsePattern(m_substText, m_substFormat);
    if (substitute.empty()) {
        Tell("Replacement string is empty");
        return;
    }
    if (!WriteSubstitute(substitute)) return;
    Find();
}

void CCopyFindModel::ReplaceAll() {
    if (m_findState == fsNone) return;
    const ByteString substitute = ParsePattern(m_substText, m_substFormat);
    if (substitute.empty()) {
        Tell("Replacement string is empty");
        return;
    }
    // The state is set first because Find reads it to decide whether to keep writing. The match
    // already shown is written here, since Find begins its search behind it.
    m_findState = fsReplaceAll;
    if (!WriteSubstitute(substitute)) {
        m_findState = fsShown;
        return;
    }
    Find();
}
