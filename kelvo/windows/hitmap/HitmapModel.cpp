/*
 * Turns access counts into a square picture of coloured cells and keeps the fields, rulers and
 * range around it in step. The shown tab's settings live in m_now, so they have to go back into
 * m_tabSettings before a tab switch or a save. Draw looks up the counts from the start address to
 * ShownEnd, turns them into ramp indices and fills cells; AddressAt runs the same layout backwards
 * for clicks and the menu. Changing the start or zoom refreshes the rulers but leaves the picture
 * as it was until the next Draw.
 */
#include "kelvo/windows/hitmap/HitmapModel.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/target/HitCounts.h"
#include "platform/Archive.h"

#include <algorithm>

namespace {

// Totals and the end of a space (>10000) keep every digit.
using strings::Hex;

void Put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low byte first; a negative value comes out in two's complement, so -256 gives 00 FF FF FF.
void Put32(std::vector<std::uint8_t>& out, std::int64_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

CHitmapModel::CHitmapModel() : m_mapBitmap(kMapBytes, 0), m_scaleBitmap(8 * kSide * 4, 0) {
    // The tab shown first starts with white for saturated cells, the others with green.
    m_now.saturatedGreen = 0;
    BuildRamp();
    UpdateRulers();
}

int CHitmapModel::SpaceSize(int tab) {
    switch (tab) {
    case tabVdp: return 0x4000;
    case tabCru: return 0x2000;
    default: return 0x10000;
    }
}

// Exclusive end, cut at the end of the space: zoom 1 from >F000 would reach >13000 but stops at
// >10000. A start past a small space gives an end below the start, so callers test for that.
int CHitmapModel::ShownEnd() const { return std::min(m_now.start + Span(m_now.zoom), SpaceSize(m_tab)); }

// Replaces the field's text with what the parser hands back, even when the value is negative,
// which callers take as unreadable.
int CHitmapModel::Number(std::string& text, const std::string& restore) const {
    NumberField r = GetNumber(NumberVariant::Options, text, restore, 4);
    text = r.text;
    return r.value;
}

// Runs from black through blue, magenta, red and yellow to near white; index 80, for example, is
// red 128, blue 255. Draw later replaces entries 0 and 255 of the tables, while the scale picture
// keeps the ramp's own ends.
void CHitmapModel::BuildRamp() {
    for (int i = 0; i < 256; ++i) {
        int r = 0, g = 0, b = 0;
        if (i < 64) {
            b = 4 * i;
        } else if (i < 96) {
            r = 8 * (i - 64);
            b = 255;
        } else if (i < 128) {
            r = 255;
            b = 255 - 8 * (i - 96);
        } else if (i < 192) {
            r = 255;
            g = 4 * (i - 128);
        } else {
            r = g = 255;
            b = 4 * (i - 192);
        }
        m_red[i] = static_cast<std::uint8_t>(r);
        m_green[i] = static_cast<std::uint8_t>(g);
        m_blue[i] = static_cast<std::uint8_t>(b);
    }
    // The scale: index 255 in the top row.
    for (int row = 0; row < kSide; ++row)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = &m_scaleBitmap[(row * 8 + x) * 4];
            const int i = 255 - row;
            p[0] = m_blue[i];
            p[1] = m_green[i];
            p[2] = m_red[i];
            p[3] = 0;
        }
}

// Index 0 is kept for counts at or below min and 255 for those at or above max; the clamp keeps
// anything between off both. With min 0 and max 256, a count of 1 computes to 0 and is raised to
// 1, and 128 gives 127. If max were not above min, one of the early returns would catch every
// value, so the step is never zero when used.
int CHitmapModel::ColourIndex(std::uint32_t v) const {
    const std::int64_t value = v;
    if (value <= m_now.min) return 0;
    if (value >= m_now.max) return 255;
    const double step = (m_now.max - m_now.min) / 255.0;
    const int i = static_cast<int>((value - m_now.min) / step);
    return std::clamp(i, 1, 254);
}

bool CHitmapModel::Draw(CHitCounts& counts, std::uint32_t instructions, std::int64_t nowMs) {
    const int space = m_tab;
    const int start = std::min<int>(m_now.start, kLastStart);
    const int z = m_now.zoom;
    const int end = ShownEnd();
    const bool read = m_now.read != 0, write = m_now.write != 0;
    // Relies on the enum order: only the CPU and GROM tabs have instruction counts to show.
    const bool instr = m_now.instructions != 0 && space <= tabGrom;

    // The two reserved entries follow the tab's settings, so they are set before any cell is
    // filled.
    m_red[0] = m_green[0] = m_blue[0] = static_cast<std::uint8_t>(m_now.zero);
    m_red[255] = m_blue[255] = static_cast<std::uint8_t>(m_now.saturatedGreen ? 0 : 255);
    m_green[255] = 255;

    if (m_now.autoMax) {
        // One more than the largest count shown, so that no shown cell saturates.
        const std::uint32_t largest = end > start ? counts.MaxInRange(space, read, write, instr, start, end - 1) : 0;
        m_now.max = static_cast<int>(std::min<std::uint32_t>(largest + 1, 0xFFFF));
        // A min above the counts must not end up over max: with min >10 and a largest count of 5,
        // max becomes >11.
        if (m_now.max <= m_now.min) m_now.max = std::min(m_now.min + 1, 0xFFFF);
        SyncTexts();
    }

    // Grey goes everywhere first, so cells without an address keep it; the fourth byte of each
    // pixel is then put back to 0.
    std::fill(m_mapBitmap.begin(), m_mapBitmap.end(), static_cast<std::uint8_t>(kGrey));
    for (std::size_t i = 3; i < m_mapBitmap.size(); i += 4) m_mapBitmap[i] = 0;
    // At zoom 2 a row has 64 cells of 4 x 4 pixels. The number of cells equals Span(zoom), which
    // keeps the fill inside the bitmap.
    const int perRow = kSide >> z, cell = 1 << z;
    // On the CPU and CRU tabs one look-up colours two neighbouring cells.
    const int stride = space == tabCpu || space == tabCru ? 2 : 1;
    auto fill = [&](int n, int index) {
        const int top = (n / perRow) * cell, left = (n % perRow) * cell;
        for (int y = top; y < top + cell; ++y) {
            std::uint8_t* p = &m_mapBitmap[(y * kSide + left) * 4];
            for (int x = 0; x < cell; ++x, p += 4) {
                p[0] = m_blue[index];
                p[1] = m_green[index];
                p[2] = m_red[index];
            }
        }
    };
    for (int a = start; a < end; a += stride) {
        const int index = ColourIndex(counts.Get(space, a, read, write, instr));
        const int n = a - start;
        fill(n, index);
        if (stride == 2 && a + 1 < end) fill(n + 1, index);
    }

    if (!m_autoWipe) return false;
    bool wipe = false;
    switch (m_autoWipeUnit) {
    case unitHits:
        // Adds up only the shown range and the ticked kinds of access.
        wipe = end > start && counts.SumInRange(space, read, write, instr, start, end - 1) > m_autoWipeThreshold;
        break;
    case unitInstr:
        // A count below the mark means it has gone back, which also wipes. The mark moves only on
        // a wipe, so the threshold measures from the last one.
        if (instructions < m_lastWipeInstructions || instructions - m_lastWipeInstructions > m_autoWipeThreshold) {
            wipe = true;
            m_lastWipeInstructions = instructions;
        }
        break;
    case unitMsec:
        if (nowMs < m_lastWipeTime || nowMs - m_lastWipeTime > m_autoWipeThreshold) {
            wipe = true;
            m_lastWipeTime = nowMs;
        }
        break;
    default:
        break;
    }
    // Wiping after the drawing leaves the counts that triggered it visible in this picture. It
    // clears all spaces, not just the shown tab's.
    if (wipe) WipeAll(counts);
    return wipe;
}

// Labels the ends of the four quarters of the map: zoom 1 from 0 gives 1000, 2000, 3000 and 4000.
// A label equal to the end of the space is kept, one beyond it is blank.
void CHitmapModel::UpdateRulers() {
    const int q = 0x4000 >> (2 * m_now.zoom);
    for (int k = 1; k <= 4; ++k) {
        const int a = m_now.start + k * q;
        m_rulers[k - 1] = a > SpaceSize(m_tab) ? std::string() : Hex(a, 4);
    }
}

// An empty or unreadable "to" means the single address "from". Reversed ends are swapped only for
// the query, and the texts stay in the order picked.
void CHitmapModel::UpdateRangeStats(const CHitCounts& counts) {
    int from = Number(m_rangeFrom, m_rangeFrom);
    if (from < 0) from = 0;
    int to = m_rangeTo.empty() ? -1 : Number(m_rangeTo, m_rangeTo);
    if (to < 0) to = from;
    if (to < from) std::swap(from, to);
    for (int set = 0; set < 3; ++set) {
        // Each pass asks for one kind of access alone, whatever the tab's boxes say.
        const bool r = set == 0, w = set == 1, x = set == 2;
        m_maxima[set] = Hex(static_cast<int>(counts.MaxInRange(m_tab, r, w, x, from, to)), 4);
        m_totals[set] = Hex(static_cast<int>(counts.SumInRange(m_tab, r, w, x, from, to)), 4);
    }
}

void CHitmapModel::SyncTexts() {
    m_startText = Hex(m_now.start, 4);
    m_minText = Hex(m_now.min, 4);
    m_maxText = Hex(m_now.max, 4);
}

bool CHitmapModel::StartLostFocus(const std::string& restore) {
    const int v = Number(m_startText, restore);
    if (v < 0) return false;
    // An address outside the space brings the old text back, while one inside it but past
    // kLastStart is pulled down: >FFF0 becomes >FF00.
    if (v >= SpaceSize(m_tab)) {
        m_startText = restore;
        return false;
    }
    m_now.start = static_cast<std::uint16_t>(std::min(v, kLastStart));
    m_startText = Hex(m_now.start, 4);
    UpdateRulers();
    return true;
}

int CHitmapModel::ReadMin(const std::string& restore) { return Number(m_minText, restore); }
int CHitmapModel::ReadMax(const std::string& restore) { return Number(m_maxText, restore); }

// Min wins over max here: the limit >FFFE leaves room to push max to min + 1. A negative value
// changes no setting, and SyncTexts rewrites the fields from those in force.
void CHitmapModel::MinChanged(int value) {
    if (value >= 0) {
        m_now.min = std::min(value, 0xFFFE);
        if (m_now.max <= m_now.min) m_now.max = m_now.min + 1;
    }
    SyncTexts();
}

// Here max wins: entering >40 with min at >80 moves min to >3F. The lower limit of 1 keeps min
// from going negative.
void CHitmapModel::MaxChanged(int value) {
    if (value >= 0) {
        m_now.max = std::clamp(value, 1, 0xFFFF);
        if (m_now.max <= m_now.min) m_now.min = m_now.max - 1;
    }
    SyncTexts();
}

void CHitmapModel::AutoWipeLostFocus(const std::string& restore) {
    const int v = Number(m_autoWipeText, restore);
    // Zero or an unreadable number leaves the threshold in force.
    if (v > 0) m_autoWipeThreshold = v;
}

bool CHitmapModel::ScrollTo(int position) {
    // The bar has the same length on every tab, so positions past a smaller space are refused: on
    // the CRU tab >1FF is the last one taken.
    if (position < 0 || position > ScrollMax() || position * 16 >= SpaceSize(m_tab)) return false;
    m_now.start = static_cast<std::uint16_t>(position * 16);
    m_startText = Hex(m_now.start, 4);
    UpdateRulers();
    return true;
}

void CHitmapModel::ZoomChanged(int zoom) {
    m_now.zoom = std::clamp(zoom, 0, 4);
    UpdateRulers();
}

// Overwrites m_now without saving it; a caller that still needs it must store it first. m_tab is
// set before the rulers because they depend on the size of its space.
void CHitmapModel::LoadTab(int tab) {
    m_now = m_tabSettings[tab];
    m_now.start = static_cast<std::uint16_t>(std::min<int>(m_now.start, kLastStart));
    m_tab = tab;
    SyncTexts();
    UpdateRulers();
}

void CHitmapModel::TabChange(int tab) {
    if (tab < 0 || tab >= tabCount) tab = tabCpu;
    m_tabSettings[m_tab] = m_now;
    LoadTab(tab);
}

int CHitmapModel::AddressAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return -1;
    const int z = m_now.zoom;
    // Inverse of the cell layout in Draw: at zoom 2, pixel (10, 5) is column 2 of row 1, so start
    // + 64 + 2.
    const int a = m_now.start + (y >> z) * (kSide >> z) + (x >> z);
    // Grey cells lie past the space or the shown part of it.
    return a < ShownEnd() ? a : -1;
}

bool CHitmapModel::Pick(const CHitCounts& counts, int x, int y, bool shift) {
    int a = AddressAt(x, y);
    if (a < 0) return false;
    // Draw colours these tabs in pairs, so the pick takes the even address.
    if (m_tab == tabCpu || m_tab == tabCru) a &= ~1;
    if (shift) {
        m_rangeTo = Hex(a, 4);
    } else {
        m_rangeFrom = Hex(a, 4);
        // A plain click begins a new range, so the statistics cover one address until a Shift
        // click sets the other end.
        m_rangeTo.clear();
    }
    UpdateRangeStats(counts);
    return true;
}

// Remembers the address for the request methods below. Off the map the earlier address stays, but
// the items that use it are left disabled.
CHitmapModel::MenuState CHitmapModel::OpenMenu(int x, int y) {
    MenuState s;
    const int a = AddressAt(x, y);
    s.onMap = a >= 0;
    if (s.onMap) {
        m_menuAddress = a;
        s.disassemble = m_tab == tabCpu || m_tab == tabGrom;
        s.viewMemory = m_tab != tabCru;
        s.peek = s.breakpoint = true;
    }
    s.wipeSelection = !m_rangeTo.empty();
    return s;
}

std::pair<int, std::string> CHitmapModel::DisassembleRequest() const {
    // The CPU address is made even: >8301 is asked for as >8300.
    if (m_tab == tabCpu) return {0, Hex(m_menuAddress & 0xFFFE, 4)};
    return {1, Hex(m_menuAddress, 4)};
}

std::pair<int, int> CHitmapModel::MemoryRequest() const {
    switch (m_tab) {
    case tabCpu: return {0, m_menuAddress & 0xFFFE};
    case tabGrom: return {2, m_menuAddress};
    case tabVdp: return {m_menuAddress < 0x4000 ? 1 : -1, m_menuAddress};
    default: return {-1, 0};
    }
}

std::string CHitmapModel::PeekExpression() const {
    const char* prefix[tabCount] = {"@>", "G@>", "V@>", "U@>"};
    return prefix[m_tab] + Hex(m_tab == tabCpu ? m_menuAddress & 0xFFFE : m_menuAddress, 4);
}

CHitmapModel::BreakpointRequest CHitmapModel::BreakpointRequestNow() const {
    const int r = m_now.read, w = m_now.write;
    switch (m_tab) {
    // With instructions ticked, the CPU and GROM tabs ask for another breakpoint type with both
    // access flags set; otherwise the read and write boxes are passed on.
    case tabCpu: return m_now.instructions ? BreakpointRequest{1, m_menuAddress, 1, 1} : BreakpointRequest{3, m_menuAddress, r, w};
    case tabGrom: return m_now.instructions ? BreakpointRequest{2, m_menuAddress, 1, 1} : BreakpointRequest{4, m_menuAddress, r, w};
    case tabVdp: return {5, m_menuAddress, r, w};
    default: return {6, m_menuAddress, r, w};
    }
}

void CHitmapModel::WipeAll(CHitCounts& counts) { counts.Clear(CHitCounts::sAll, true, true, true, 0, 0xFFFF); }

void CHitmapModel::WipeShown(CHitCounts& counts) {
    const int end = ShownEnd();
    // Clear takes an inclusive end, hence end - 1 and the test for an empty range.
    if (end > m_now.start)
        counts.Clear(m_tab, m_now.read != 0, m_now.write != 0, m_now.instructions != 0, m_now.start, end - 1);
}

void CHitmapModel::WipeSelection(CHitCounts& counts) {
    int from = Number(m_rangeFrom, m_rangeFrom);
    int to = Number(m_rangeTo, m_rangeTo);
    // Unlike the statistics, an unreadable end cancels the wipe instead of narrowing it to one
    // address.
    if (from < 0 || to < 0) return;
    // A selection picked from its high end wipes the same addresses.
    if (to < from) std::swap(from, to);
    counts.Clear(m_tab, m_now.read != 0, m_now.write != 0, m_now.instructions != 0, from, to);
}

// Reading and writing must keep the same field order and widths, since nothing in the record names
// its fields.
void CHitmapModel::Serialize(plat::CArchive& ar) {
    if (ar.IsStoring()) {
        // The shown tab's record may be out of date, as edits go to m_now.
        m_tabSettings[m_tab] = m_now;
        ar.WriteValue<std::int32_t>(m_tab);
        ar.WriteValue<std::int32_t>(m_autoWipe);
        ar.WriteValue<std::int32_t>(m_autoWipeUnit);
        ar.WriteString(m_autoWipeText);
        for (const Settings& s : m_tabSettings) {
            ar.WriteValue<std::int32_t>(s.zoom);
            ar.WriteValue<std::uint16_t>(s.start);
            for (int v : {s.read, s.write, s.instructions, s.min, s.max, s.autoMax, s.saturatedGreen, s.zero})
                ar.WriteValue<std::int32_t>(v);
        }
        return;
    }
    const int tab = ar.ReadValue<std::int32_t>();
    const int autoWipe = ar.ReadValue<std::int32_t>();
    const int unit = ar.ReadValue<std::int32_t>();
    std::string text = ar.ReadString();
    // Everything is read into locals first, so a failed read leaves the model untouched.
    std::array<Settings, tabCount> tabs;
    for (Settings& s : tabs) {
        s.zoom = ar.ReadValue<std::int32_t>();
        s.start = ar.ReadValue<std::uint16_t>();
        for (int* v : {&s.read, &s.write, &s.instructions, &s.min, &s.max, &s.autoMax, &s.saturatedGreen, &s.zero})
            *v = ar.ReadValue<std::int32_t>();
        s.zoom = std::clamp(s.zoom, 0, 4);
        // Min is limited before max, whose lower bound depends on it; this restores the rule that
        // max lies above min.
        s.min = std::clamp(s.min, 0, 0xFFFE);
        s.max = std::clamp(s.max, s.min + 1, 0xFFFF);
        s.zero = std::clamp(s.zero, 0, 255);
    }
    if (ar.Failed()) return;
    m_autoWipe = autoWipe ? 1 : 0;
    m_autoWipeUnit = std::clamp(unit, 0, 2);
    m_autoWipeText = text;
    m_tabSettings = tabs;
    m_tab = std::clamp(tab, 0, tabCount - 1);
    // Only the text is stored, so the threshold is worked out from it again.
    AutoWipeLostFocus(text);
    // TabChange would first store the old m_now over the record just loaded.
    LoadTab(m_tab);
}

std::vector<std::uint8_t> CHitmapModel::BitmapFile() const {
    std::vector<std::uint8_t> out;
    out.reserve(kBitmapFileSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, kBitmapFileSize);
    Put16(out, 0);
    Put16(out, 0);
    // The pixels begin after a 14-byte file header and the 40-byte info header.
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, kSide);
    Put32(out, -kSide);  // rows from the top down
    Put16(out, 1);
    // At 32 bits a pixel the rows need no padding, so the map's bytes are copied as they stand.
    Put16(out, 32);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    out.insert(out.end(), m_mapBitmap.begin(), m_mapBitmap.end());
    return out;
}
