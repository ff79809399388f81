// The Watch window's rows: refresh, display types, deleting and moving, the in-place
// edit, the dialog's data and the workspace record.
#include "kelvo/windows/watch/WatchModel.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/common/Strings.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <cstdio>

CWatchModel::CWatchModel(CDebuggerApp& app, CSimulator& sim) : m_app(app), m_sim(sim) {}

std::string CWatchModel::MakeSpec(int type, int size, int use) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%i,%i,%i", type, size, use);
    return buf;
}

void CWatchModel::ReadSpec(const std::string& spec, int& type, int& size, int& use) {
    type = size = use = 0;
    // "%i,%i,%i" as the scan reads it, up to a NUL: it stops at the first field that is no
    // number or stands behind no comma.  A number too large for an int stops it as well,
    // so that a damaged file makes up no display type or size.
    std::string_view rest = spec.c_str();
    int* fields[] = {&type, &size, &use};
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (rest.empty() || rest.front() != ',') break;
            rest.remove_prefix(1);
        }
        const ScannedNumber n = ScanNumber(rest, 0);
        if (!n.read || !n.FitsInt()) break;
        *fields[k] = static_cast<int>(n.low);
        rest.remove_prefix(n.end);
    }
    type &= 0xF;
    size &= 0xFF;
}

std::uint32_t CWatchModel::KeyFor(const std::string& name, const std::string& address, bool use) {
    if (name.empty() || !use) return kNoKey;
    bool remote = false;
    Operand op;
    return Describe(address, remote, op) < 0 ? kNoKey : TypedKey(op);
}

void CWatchModel::RefreshRow(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    Row& r = m_rows[row];
    int type = 0, size = 0, use = 0;
    ReadSpec(r.spec, type, size, use);
    std::string text = ValueText(r.address, type, size);
    r.mark.clear();
    if (text != r.value) r.mark += '!';
    r.value = std::move(text);
}

void CWatchModel::RefreshAll() {
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) RefreshRow(i);
}

void CWatchModel::SetDisplayType(int type) {
    if (m_focus < 0 || m_focus >= static_cast<int>(m_rows.size())) return;
    Row& r = m_rows[m_focus];
    int old = 0, size = 0, use = 0;
    ReadSpec(r.spec, old, size, use);
    r.spec = MakeSpec(type, size, use);
    // A new format is no change of the value.
    const std::string mark = r.mark;
    RefreshRow(m_focus);
    r.mark = mark;
}

void CWatchModel::DeleteSelected() {
    // An edit left pending would commit to whatever row takes its place.
    m_editRow = -1;
    int focus = m_focus;
    std::vector<Row> kept;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        if (!m_rows[i].selected) {
            if (i == m_focus) focus = static_cast<int>(kept.size());
            kept.push_back(std::move(m_rows[i]));
        } else if (i == m_focus) {
            focus = -1;
        }
    }
    m_rows = std::move(kept);
    m_focus = focus;
}

void CWatchModel::DeleteFocused() {
    m_editRow = -1;
    if (m_focus < 0 || m_focus >= static_cast<int>(m_rows.size())) return;
    m_rows.erase(m_rows.begin() + m_focus);
    m_focus = -1;
}

int CWatchModel::SelectedCount() const {
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.selected; }));
}

bool CWatchModel::SameSaved(const std::vector<Row>& a, const std::vector<Row>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Row& x, const Row& y) {
        return x.name == y.name && x.address == y.address && x.spec == y.spec && x.key == y.key;
    });
}

void CWatchModel::SwapRows(int a, int b) {
    std::swap(m_rows[a], m_rows[b]);
    if (m_focus == a) m_focus = b;
    else if (m_focus == b) m_focus = a;
}

void CWatchModel::MoveUp() {
    m_editRow = -1;
    const int n = static_cast<int>(m_rows.size());
    int i = 0;
    while (i < n && !m_rows[i].selected) ++i;
    if (i == 0 || i == n) return;
    int d = i - 1;
    for (int j = i; j < n; ++j)
        if (m_rows[j].selected) SwapRows(j, d++);
}

void CWatchModel::MoveDown() {
    m_editRow = -1;
    int tail = static_cast<int>(m_rows.size());
    while (tail > 0 && m_rows[tail - 1].selected) --tail;
    int k = tail - 1;
    while (k >= 0 && !m_rows[k].selected) --k;
    if (k < 0) return;
    int d = k + 1;
    for (int j = k; j >= 0; --j)
        if (m_rows[j].selected) SwapRows(j, d--);
}

bool CWatchModel::BeginEdit(int row, int column) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
    m_focus = row;
    if (column != cAddress && column != cValue) return false;
    m_editRow = row;
    m_editColumn = column;
    const Row& r = m_rows[row];
    m_editFrom = {r.address, r.spec, r.value, column == cValue ? PlaceOf(r.address) : Place{}};
    return true;
}

CWatchModel::Place CWatchModel::PlaceOf(const std::string& expression) {
    Place p;
    p.result = Describe(expression, p.remote, p.op);
    // A plain value (PC, ST, a number) names no place, whatever it reads now.
    if (p.result >= 0 && (p.op.kind & 0xF) == kValue) p.result = p.op.address = 0;
    return p;
}

const std::string& CWatchModel::CellText(int row, int column) const {
    const Row& r = m_rows.at(row);
    switch (column) {
    case cName: return r.name;
    case cAddress: return r.address;
    case cMark: return r.mark;
    case cValue: return r.value;
    default: return r.spec;
    }
}

bool CWatchModel::CommitEdit(std::string text) {
    const int row = m_editRow;
    m_editRow = -1;
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
    Row& r = m_rows[row];
    if (m_editColumn == cValue) {
        // The value as the cell showed it is no change: written back it would put an old
        // value over what the program did since.
        if (text == m_editFrom.value) return true;
        // The typed value belongs to the cell it was typed over. A place that cannot be
        // found now (the console stopped answering) is no other place: the write is tried
        // and says that it failed.
        const char* moved = nullptr;
        const Place now = PlaceOf(r.address);
        if (r.address != m_editFrom.address || (now.result >= 0 && now != m_editFrom.place)) moved = "address";
        else if (r.spec != m_editFrom.spec) moved = "format";
        if (moved) {
            // The edit stays, now over the row as it stands: a second "Set" is the user's
            // word that the value goes there.
            m_editRow = row;
            m_editFrom = {r.address, r.spec, r.value, PlaceOf(r.address)};
            plat::Prompt().Tell(std::string("The row's ") + moved +
                                    " changed since its value was read: press \"Set\" again to write the value there.",
                                "Kelvo");
            return true;
        }
    }
    text = strings::Upper(std::move(text));
    if (m_editColumn == cAddress) {
        int type = 0, size = 0, use = 0;
        ReadSpec(r.spec, type, size, use);
        r.address = text;
        r.key = KeyFor(r.name, r.address, use == 1);
        RefreshRow(row);
    } else {
        StoreInput(row, text, false);
    }
    return true;
}

namespace {
void Normalize(CWatchModel::DialogData& d) {
    d.address = strings::Upper(d.address);
    d.name = strings::Trim(strings::Upper(d.name));
}
// The value field now shows what was read at the dialog's address, type and size.
void NoteRead(CWatchModel::DialogData& d) {
    d.read = true;
    d.readAddress = strings::Upper(d.address);
    d.readValue = d.value;
    d.readType = d.type;
    d.readSize = d.size;
}
}  // namespace

bool CWatchModel::DialogForRow(DialogData& d) const {
    if (m_focus < 0 || m_focus >= static_cast<int>(m_rows.size())) return false;
    const Row& r = m_rows[m_focus];
    d = DialogData{};
    int use = 0;
    ReadSpec(r.spec, d.type, d.size, use);
    d.name = r.name;
    d.address = r.address;
    d.use = !r.name.empty() && use == 1;
    d.value = r.value;
    NoteRead(d);
    return true;
}

CWatchModel::DialogData CWatchModel::DialogForNew(const std::string& expression) {
    DialogData d;
    if (!expression.empty()) {
        d.peek = true;
        d.address = strings::Upper(expression);
        d.type = tHexWords;
        d.size = 2;
        d.value = ValueText(d.address, tHexWords, 2);
        NoteRead(d);
    }
    return d;
}

void CWatchModel::ReadIntoDialog(DialogData& d) {
    Normalize(d);
    d.value = ValueText(d.address, d.type, d.size);
    NoteRead(d);
}

int CWatchModel::ApplyOk(const DialogData& dialog, bool isNew) {
    DialogData d = dialog;
    Normalize(d);
    int row = m_focus;
    if (isNew) {
        m_rows.insert(m_rows.begin(), Row{});
        // The rows below moved down one: so do the focus and a pending edit.
        if (m_focus >= 0) ++m_focus;
        if (m_editRow >= 0) ++m_editRow;
        row = 0;
    }
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return -1;
    Row& r = m_rows[row];
    r.address = d.address;
    r.value = ValueText(d.address, d.type, d.size);
    r.key = KeyFor(d.name, d.address, d.use);
    r.spec = MakeSpec(d.type, d.size, r.key != kNoKey ? 1 : 0);
    r.name = d.name;
    return row;
}

int CWatchModel::ApplySet(const DialogData& dialog, bool isNew) {
    DialogData d = dialog;
    Normalize(d);
    // A value left as read is no change: the row takes the dialog's other fields as OK
    // gives them, and nothing is written.
    if (d.read && dialog.value == d.readValue) return ApplyOk(d, isNew);
    // A value read at one address (or in one format) is not written to another.
    if (d.read && (d.address != d.readAddress || d.type != d.readType || d.size != d.readSize)) {
        const char* what = d.address != d.readAddress ? "address" : d.type != d.readType ? "type" : "size";
        plat::Prompt().Tell(std::string("The ") + what + " changed since the value was read: press \"Read\" to read " +
                                (d.address != d.readAddress ? "there" : "it again") + " first.",
                            "Kelvo");
        return kSetRefused;
    }
    int row = m_focus;
    if (isNew) {
        row = ApplyOk(d, true);
    } else {
        if (row < 0 || row >= static_cast<int>(m_rows.size())) return -1;
        Row& r = m_rows[row];
        r.address = d.address;
        r.key = KeyFor(d.name, d.address, d.use);
        r.spec = MakeSpec(d.type, d.size, r.key != kNoKey ? 1 : 0);
    }
    StoreInput(row, dialog.value, isNew);
    m_rows[row].name = d.name;
    return row;
}

bool CWatchModel::MemoryTarget(int& target, int& space, int& address, int& device, int& page) {
    if (m_focus < 0 || m_focus >= static_cast<int>(m_rows.size())) return false;
    bool remote = false;
    Operand op;
    if (Describe(m_rows[m_focus].address, remote, op) < 0) return false;
    space = op.kind & 0xF;
    if (space != kCpu && space != kVdp && space != kGrom) return false;
    target = remote ? 1 : 0;
    address = op.address;
    page = op.page;
    // The Memory window lists GROM devices from the p-code card (id 7) on.
    if (space == kGrom) device = op.device >= device::Pcode ? device::ToGromDevice(op.device) : 0;
    else if (space == kCpu) device = op.device > 0 ? op.device : 0;
    else device = 0;
    return true;
}

const CWatchModel::Row* CWatchModel::RowNamed(const std::string& name) const {
    for (const Row& r : m_rows)
        if (r.key != kNoKey && !r.name.empty() && r.name == name) return &r;
    return nullptr;
}

void CWatchModel::Lenders(std::vector<const Row*>& out) const {
    for (const Row& r : m_rows)
        if (r.key != kNoKey && !r.name.empty()) out.push_back(&r);
}

std::string CWatchModel::ReplaceNames(const std::string& operand, const std::vector<const Row*>& lenders) {
    // Longest names first, so that a name inside a longer one does not cut it.
    std::vector<const Row*> byLength = lenders;
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const Row* a, const Row* b) { return a->name.size() > b->name.size(); });
    auto opens = [](char c) { return c == '@' || c == '*' || c == '(' || c == ',' || c == '[' || c == ':' || c == ' ' ||
                                     c == '+' || c == '-' || c == '~'; };
    auto closes = [](char c) { return c == '(' || c == ')' || c == ',' || c == '[' || c == ']' || c == ' '; };
    std::string out;
    std::size_t pos = 0;
    while (pos < operand.size()) {
        const Row* found = nullptr;
        if (pos == 0 || opens(operand[pos - 1])) {
            for (const Row* r : byLength) {
                const std::size_t end = pos + r->name.size();
                if (operand.compare(pos, r->name.size(), r->name) == 0 && (end == operand.size() || closes(operand[end]))) {
                    found = r;
                    break;
                }
            }
        }
        if (found) {
            out += ">" + strings::Hex4(static_cast<int>(found->key));
            pos += found->name.size();
        } else {
            out += operand[pos++];
        }
    }
    return out;
}

void CWatchModel::Serialize(plat::CArchive& ar) {
    std::int32_t lines = m_lines;
    ar.Transfer(lines);
    if (ar.IsLoading()) m_lines = std::clamp<int>(lines, kMinLines, kMaxLines);
}
