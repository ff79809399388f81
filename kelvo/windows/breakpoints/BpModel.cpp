/*
 * Turns the breakpoint maps into filtered list rows and carries the user's actions back to the
 * breakpoints. Rows borrow their pointers, so an action on a row first passes through Live, which
 * asks the map again. Small changes write the breakpoint and its row together, while Refresh
 * rebuilds the whole list. An in-place edit stays pending across calls until it is applied, its
 * row changes or rows are removed.
 */
#include "kelvo/windows/breakpoints/BpModel.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Bp.h"
#include "kelvo/target/Simulator.h"
#include "platform/Archive.h"

#include <algorithm>

namespace {

// The box that lists each type.
constexpr CBpModel::Box kTypeBoxes[CBp::typeCount] = {
    CBpModel::bRemote, CBpModel::bPc,  CBpModel::bGpl,     CBpModel::bCpuMem,    CBpModel::bGrom,
    CBpModel::bVdpMem, CBpModel::bCru, CBpModel::bOpcodes, CBpModel::bGplOpcodes};

}  // namespace

// --- the window ------------------------------------------------------------------------------

const std::array<CBpModel::BoxInfo, CBpModel::boxCount> CBpModel::kFormBoxes = {{
    {bRemote, "PC TI-99/4A"},  {bPc, "PC"},           {bGpl, "GPL"},
    {bCpuMem, "CPU mem"},      {bGrom, "GROM"},       {bVdpMem, "VDP mem"},
    {bCru, "CRU"},             {bOpcodes, "Opcodes"}, {bGplOpcodes, "GPL opcodes"},
    {bRead, "Read"},           {bWrite, "Write"},     {bActive, "Active"},
    {bInactive, "Inactive"},   {bCounting, "Counting"}, {bNotCounting, "Not counting"},
    {bConditional, "Conditional"}, {bUnconditional, "Unconditional"}, {bExpand, "Expand size"},
}};

// Every filter starts open and expansion off, so the first list has one row per breakpoint.
CBpModel::CBpModel(CDebuggerApp& app) : m_app(app), m_service(app) {
    m_boxes.fill(1);
    m_boxes[bExpand] = 0;
}

std::string CBpModel::DeviceName(int device) const {
    CSimulator& sim = m_app.Simulator();
    std::string name = sim.GetDeviceName(device, spaceCpu);
    // Device 0 and numbers beyond the table get no fallback and keep the empty name.
    if (name.empty() && device > 0 && device < static_cast<int>(sim.m_deviceNames.size()))
        name = sim.m_deviceNames[static_cast<std::size_t>(device)];
    return name;
}

void CBpModel::Refresh() {
    m_rows.clear();
    const bool expand = m_boxes[bExpand] != 0;
    const auto name = [this](int d) { return DeviceName(d); };
    CBpMaps& maps = m_service.Maps();
    for (int t = 0; t < CBp::typeCount; ++t) {
        if (!m_boxes[kTypeBoxes[t]]) continue;
        // Expanded, a breakpoint gives one row for each key it is filed under, so several rows can
        // share one pointer.
        for (const auto& [key, bp] : expand ? maps.Entries(t) : maps.FirstEntries(t)) {
            if (!m_boxes[bp->m_active ? bActive : bInactive]) continue;
            if (!m_boxes[bp->m_counting ? bCounting : bNotCounting]) continue;
            if (!m_boxes[bp->m_condition.empty() ? bUnconditional : bConditional]) continue;
            // One closed box is enough to hide: a breakpoint on both read and write disappears
            // when "Read" is off, even with "Write" on. One with neither enable passes.
            if (CBp::IsAccessType(t) && ((bp->m_readEnable && !m_boxes[bRead]) || (bp->m_writeEnable && !m_boxes[bWrite])))
                continue;
            Row r;
            r.bp = bp;
            r.type = t;
            r.key = key;
            r.mark = bp->m_active ? "*" : "o";
            r.typeText = BpTypeText(*bp);
            r.address = BpAddressText(t, key, bp->m_size, expand, name);
            if (bp->m_counting) r.count = BpCountText(bp->m_counter);
            r.condition = bp->m_condition;
            m_rows.push_back(std::move(r));
        }
    }
    // Each row went in at the top of the list.
    std::reverse(m_rows.begin(), m_rows.end());
    // The index alone may now mean another breakpoint, so pointer, type and key must all match for
    // the edit to stay open.
    if (EditPending()) {
        const bool same = m_editRow < static_cast<int>(m_rows.size()) && m_rows[static_cast<std::size_t>(m_editRow)].bp == m_editBp &&
                          m_rows[static_cast<std::size_t>(m_editRow)].type == m_editType &&
                          m_rows[static_cast<std::size_t>(m_editRow)].key == m_editKey;
        if (!same) m_editRow = -1;
    }
}

// The row's pointer may be stale, so it is only compared with what the map holds and not followed.
CBp* CBpModel::Live(int row) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return nullptr;
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    CBp* bp = const_cast<CBpService&>(m_service).Maps().Find(r.type, r.key);
    return bp == r.bp ? bp : nullptr;
}

int CBpModel::New(const CBpService::DialogRunner& run) { return m_service.EditBreakpoint(nullptr, -1, 0, 1, 1, run); }

int CBpModel::Edit(int row, const CBpService::DialogRunner& run) {
    CBp* bp = Live(row);
    // 0 means that no dialog ran, apart from the service's own 1 and 2.
    return bp ? m_service.EditBreakpoint(bp, -1, 0, 1, 1, run) : 0;
}

// A pending edit takes precedence: the selection is then ignored and no flag is inverted.
bool CBpModel::ActInact(const std::vector<int>& selected, bool editorVisible) {
    if (EditPending()) {
        ApplyPending(editorVisible);
        return false;
    }
    std::vector<CBp*> bps;
    for (int r : selected)
        if (CBp* bp = Live(r)) bps.push_back(bp);
    if (bps.empty()) return false;
    // The first breakpoint decides for all: active, inactive, active become three inactive ones.
    // Setting one state, not toggling each, also keeps a breakpoint selected through two of its
    // rows from flipping back.
    const int state = bps.front()->m_active ? 0 : 1;
    for (CBp* bp : bps) bp->m_active = state;
    return true;
}

// Pointers are gathered before anything is deleted, so rows sharing a breakpoint must be reduced
// to one entry here, or it would be deleted twice.
void CBpModel::Remove(const std::vector<int>& rows) {
    std::vector<CBp*> bps;
    for (int r : rows)
        if (CBp* bp = Live(r))
            if (std::find(bps.begin(), bps.end(), bp) == bps.end()) bps.push_back(bp);
    for (CBp* bp : bps) m_service.DeleteBreakpoint(bp);
    // Rows of other breakpoints keep their pointers; the deleted ones' rows go.
    std::erase_if(m_rows, [&bps](const Row& r) { return std::find(bps.begin(), bps.end(), r.bp) != bps.end(); });
    // Erasing rows shifts the indexes, so a pending edit could point at the wrong row and is
    // dropped.
    m_editRow = -1;
}

void CBpModel::Activate(int row, bool on) {
    if (CBp* bp = Live(row)) {
        bp->m_active = on ? 1 : 0;
        m_rows[static_cast<std::size_t>(row)].mark = on ? "*" : "o";
    }
}

// Also starts counting on a breakpoint that was not counting.
void CBpModel::ResetCount(int row) {
    if (CBp* bp = Live(row)) {
        bp->m_counting = 1;
        bp->m_counter = 0;
        m_rows[static_cast<std::size_t>(row)].count = "0000";
    }
}

// An empty cell, unlike "0000", shows that the breakpoint does not count.
void CBpModel::NoCount(int row) {
    if (CBp* bp = Live(row)) {
        bp->m_counting = 0;
        bp->m_counter = 0;
        m_rows[static_cast<std::size_t>(row)].count.clear();
    }
}

bool CBpModel::OpenEditor(int row, int column) {
    if (column != cCount && column != cCondition) return false;
    if (!Live(row)) return false;
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    m_editRow = row;
    m_editColumn = column;
    // Refresh and ApplyPending compare against this snapshot. Opening another cell replaces a
    // pending edit without applying it.
    m_editBp = r.bp;
    m_editType = r.type;
    m_editKey = r.key;
    m_editText = column == cCount ? r.count : r.condition;
    return true;
}

void CBpModel::ApplyPending(bool editorVisible) {
    const int row = m_editRow;
    // Cleared first, so the edit is over even when the breakpoint has gone and nothing is applied.
    m_editRow = -1;
    CBp* bp = Live(row);
    if (!bp || bp != m_editBp) return;
    Row& r = m_rows[static_cast<std::size_t>(row)];
    const std::string text = strings::Upper(m_editText);
    if (m_editColumn == cCount) {
        const int v = GetNumber(NumberVariant::BpView, text, text).value;
        // Text without a number, such as an emptied cell, switches counting off.
        if (v == kNoNumber) {
            bp->m_counter = 0;
            bp->m_counting = 0;
            r.count.clear();
        } else {
            // "-5" is stored as -5 and shown again as FFFFFFFB, while "8000" is stored as 32768.
            bp->m_counter = BpCountValue(text, v);
            bp->m_counting = 1;
            r.count = BpCountText(bp->m_counter);
        }
    } else {
        bp->m_condition = text;
        bp->Test(0, 1, &m_service.Maps().MachineOf(bp->m_type));
        r.condition = text;
    }
    // Without the editor visible, applying the edit also activates the breakpoint, even if it was
    // inactive.
    if (!editorVisible) {
        bp->m_active = 1;
        r.mark = "*";
    }
}

// A count outside the limits is ignored, not clipped: 50 leaves the current value.
void CBpModel::SetLines(int lines) {
    if (lines >= kMinLines && lines <= kMaxLines) m_lines = lines;
}

void CBpModel::Serialize(plat::CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteValue<std::int32_t>(m_lines);
        // The boxes go out in the order of the Box enum, so reordering it changes what saved
        // records mean.
        for (int b : m_boxes) ar.WriteValue<std::int32_t>(b);
        return;
    }
    const int lines = ar.ReadValue<std::int32_t>();
    std::array<int, boxCount> boxes{};
    for (int& b : boxes) b = ar.ReadValue<std::int32_t>() != 0 ? 1 : 0;
    // Everything was read into locals, so a record cut short changes neither the lines nor the
    // boxes.
    if (ar.Failed()) return;
    SetLines(lines);
    m_boxes = boxes;
}
