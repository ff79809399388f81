#include "kelvo/windows/gpl/GplModel.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/FmtRule.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "platform/Archive.h"

#include <cstdio>

namespace {

// The interpreter's words in the scratch pad.
constexpr int kPointers = 0x8372;  // data stack pointer (high byte), subroutine stack (low)
constexpr int kStatus = 0x837C;
constexpr int kScreen = 0x837E;    // row (high byte), column (low)
constexpr int kLoops = 0x83F2;

std::string Hex(const char* format, int v) {
    char b[48];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

constexpr int kStBits[] = {0x80, 0x40, 0x20, 0x10, 0x08};

}  // namespace

int CGplModel::Number(std::string& text, const std::string& restore, bool byte) {
    NumberField r = GetNumber(NumberVariant::GplView, text, restore, byte ? 2 : 4);
    text = r.text;
    return r.value;
}

bool CGplModel::TakeBitsFromSt() {
    const int v = PlainHexWord(m_texts[tSt]);
    if (v < 0) return false;
    for (int b = 0; b < bitCount; ++b) m_bits[b] = (v & kStBits[b]) ? 1 : 0;
    return true;
}

void CGplModel::StFromBits() {
    int v = 0;
    for (int b = 0; b < bitCount; ++b)
        if (m_bits[b]) v |= kStBits[b];
    m_texts[tSt] = Hex("%2X", v);
}

bool CGplModel::CheckBit(const std::string& text, int& value) {
    int v = 0;
    if (!WholeDecimal(text, v) || v < 0 || v > 1) return false;
    value = v;
    return true;
}

bool CGplModel::ShowsRemote() const { return m_app.RemoteSelected(); }

int CGplModel::Pc() const { return ShowsRemote() ? m_app.Remote()->m_pc : m_app.Simulator().m_pc; }

void CGplModel::StLostFocus(const std::string& restore) {
    if (Number(m_texts[tSt], restore, true) >= 0) TakeBitsFromSt();
}

void CGplModel::LoopsLostFocus(const std::string& restore) {
    const int v = Number(m_texts[tLoops], restore, false);
    if (v >= 0) m_loopSpin = v & 0xFFFF;
}

void CGplModel::MarkPointer(Stack s, int pointer) {
    StackList& list = m_stacks[s];
    for (Row& r : list.rows) r.mark = false;
    list.scrollTo = -1;
    const int row = MarkedRow(list.base, pointer);
    if (row >= 0 && row < static_cast<int>(list.rows.size())) {
        list.rows[row].mark = true;
        list.scrollTo = row;
    }
}

void CGplModel::FillStack(Stack s, int pointer) {
    StackList& list = m_stacks[s];
    list.rows.clear();
    ByteString bytes;
    if (ShowsRemote()) {
        const int n = m_app.Remote()->ReadBlock(bytes, 0, list.base, 32, 0, 0);
        // A read that failed shows no rows; one cut short shows the words it brought.
        bytes.resize(n > 0 ? std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(n)) : 0);
    } else {
        m_app.Simulator().ReadDeviceMemory(bytes, spaceCpu, list.base, 32, 0, -1);
    }
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int w = bytes[i] << 8 | bytes[i + 1];
        list.rows.insert(list.rows.begin(), Row{Hex("%04X", w), w, false});
    }
    MarkPointer(s, pointer);
    m_snap.rowsRead[s] = true;
    m_snap.rows[s].clear();
    for (const Row& r : list.rows) m_snap.rows[s].push_back(r.value);
}

bool CGplModel::Changed(Text t, int value, int mask) const {
    const int read = PlainHexWord(m_snap.texts[t]);
    return value >= 0 && (!m_snap.fieldsRead || read < 0 || ((value ^ read) & mask) != 0);
}

void CGplModel::SetPointerField(Stack s, int pointer) {
    m_texts[s == sSub ? tSub : tData] = Hex("%04X", pointer);
}

void CGplModel::PointerLostFocus(Stack s, const std::string& restore) {
    std::string& field = m_texts[s == sSub ? tSub : tData];
    const int v = Number(field, restore, false);
    if (v < 0) return;
    const int p = 0x8300 | (v & 0xFF);
    SetPointerField(s, p);
    m_stacks[s].base = StackBase(p);
    FillStack(s, p);
    m_stacks[s].spin = p / 2;
}

void CGplModel::LoopSpin(int step) {
    m_loopSpin = std::clamp(m_loopSpin + step, 0, 0xFFFF);
    m_texts[tLoops] = Hex("%04X", m_loopSpin);
}

bool CGplModel::PointerSpin(Stack s, int step) {
    StackList& list = m_stacks[s];
    const int position = std::clamp(list.spin + step, kSpinMin, kSpinMax);
    const int p = (position & 0xFFFF) * 2;
    if (p < list.base - 2 || p > list.base + 30) return false;
    list.spin = position;
    SetPointerField(s, p);
    MarkPointer(s, p);
    return true;
}

void CGplModel::RowEdited(Stack s, int row, std::string text) {
    StackList& list = m_stacks[s];
    if (row < 0 || row >= static_cast<int>(list.rows.size())) return;
    const int v = Number(text, list.rows[row].text, false);
    if (v < 0) return;
    list.rows[row].value = v & 0xFFFF;
    list.rows[row].text = Hex("%04X", v & 0xFFFF);
}

void CGplModel::Read() {
    enum { wPointers, wStatus, wScreen, wLoops, wBase, wordCount };
    const int addresses[wordCount] = {kPointers, kStatus, kScreen, kLoops, kGplBase};
    std::array<int, wordCount> w;
    w.fill(-1);
    CSimulator& sim = m_app.Simulator();
    CRemoteSystem* remote = ShowsRemote() ? m_app.Remote() : nullptr;
    for (int i = 0; i < wordCount; ++i) {
        if (!remote) {
            w[i] = static_cast<int>(sim.ReadMemory(addresses[i], nullptr) & 0xFFFF);
            continue;
        }
        // The words after the first failure count as failed too.
        w[i] = remote->ReadWord(addresses[i], -1);
        if (w[i] < 0) break;
    }

    if (w[wBase] < 0) {
        m_texts[tBase].clear();
    } else {
        m_texts[tBase] = Hex("%04X", w[wBase]);
        int base = w[wBase], device = 0;
        const int gpl = remote ? remote->ReadGromAddress(base) : sim.GetGromAddress(&base, &device, -1);
        m_texts[tGpl] = gpl >= 0 ? Hex("%04X", gpl & 0xFFFF) : std::string();
    }

    if (w[wPointers] < 0) {
        m_texts[tSub].clear();
        m_texts[tData].clear();
        for (StackList& l : m_stacks) l.rows.clear();
        for (int s = 0; s < stackCount; ++s) {
            m_snap.rowsRead[s] = true;
            m_snap.rows[s].clear();
        }
    } else {
        const int sub = 0x8300 | (w[wPointers] & 0xFF), data = 0x8300 | (w[wPointers] >> 8);
        const int pointers[stackCount] = {sub, data};
        for (int s = 0; s < stackCount; ++s) {
            SetPointerField(static_cast<Stack>(s), pointers[s]);
            m_stacks[s].spin = pointers[s] / 2;
            m_stacks[s].base = StackBase(pointers[s]);
            FillStack(static_cast<Stack>(s), pointers[s]);
        }
    }

    const int wp = remote ? remote->m_wp : sim.m_wp;
    const int pc = Pc();
    m_fmt = IsInFmtInterpreter(wp, pc, [&](int a) {
                return remote ? remote->ReadWord(a & 0xFFFF, -1)
                              : static_cast<int>(sim.ReadMemory(a & 0xFFFF, nullptr) & 0xFFFF);
            })
                ? 1
                : 0;
    m_fmtEnabled = In(pc, 0x0070, 0x0078) || pc == 0x04E6;

    if (m_fmt && w[wLoops] >= 0) {
        m_texts[tLoops] = Hex("%04X", w[wLoops]);
        m_loopSpin = w[wLoops];
    } else {
        m_texts[tLoops].clear();
    }
    if (w[wScreen] >= 0) {
        m_texts[tCol] = Hex("%02X", w[wScreen] & 0xFF);
        m_texts[tRow] = Hex("%02X", w[wScreen] >> 8);
    }
    m_texts[tSt] = w[wStatus] >= 0 ? Hex("%02X", w[wStatus] >> 8) : std::string();
    TakeBitsFromSt();
    // Texts kept from before (GPL and screen position when their words failed) were not
    // read now, and are written only when the user changes them.
    m_snap.fieldsRead = true;
    m_snap.texts = m_texts;
}

void CGplModel::Set() {
    auto number = [this](Text t) { return Number(m_texts[t], m_texts[t], false); };
    const int base = number(tBase), gpl = number(tGpl), st = number(tSt);
    const int loops = m_fmt ? number(tLoops) : -1;
    const int sub = number(tSub), data = number(tData);
    const int pointers = sub >= 0 && data >= 0 ? (data & 0xFF) << 8 | (sub & 0xFF) : -1;
    const int row = number(tRow), col = number(tCol);
    // The screen word keeps its low 16 bits of row x 256 + column; counted unsigned, since
    // a long typed row (800000) would overflow an int.
    const int screen =
        row >= 0 && col >= 0
            ? static_cast<int>((static_cast<unsigned>(row) * 256u + static_cast<unsigned>(col)) & 0xFFFFu)
            : -1;

    // Only what the user changed is written: a field or a row left as read would put an
    // old value over what the interpreter did since, or the shown system's values into
    // the other one.  The two bytes of a word are told apart, so that a new subroutine
    // pointer leaves the data stack pointer as it is.
    struct Word {
        int address, value;
        bool high, low;  // the bytes to write
        bool Whole() const { return high && low; }
        // The word to write over what the memory holds now: the bytes not to write kept.
        int Over(int now) const {
            if (Whole()) return value;
            return high ? (value & 0xFF00) | (now & 0xFF) : (now & 0xFF00) | (value & 0xFF);
        }
    };
    const bool newBase = Changed(tBase, base), newGpl = Changed(tGpl, gpl) && base >= 0;
    const bool newData = pointers >= 0 && Changed(tData, data, 0xFF);
    const bool newSub = pointers >= 0 && Changed(tSub, sub, 0xFF);
    const bool newRow = screen >= 0 && Changed(tRow, screen >> 8, 0xFF);
    const bool newCol = screen >= 0 && Changed(tCol, screen & 0xFF, 0xFF);
    std::vector<Word> words;
    if (Changed(tSt, st, 0xFF)) words.push_back({kStatus, (st & 0xFF) << 8, true, false});
    if (newData || newSub) words.push_back({kPointers, pointers, newData, newSub});
    if (loops >= 0 && Changed(tLoops, loops)) words.push_back({kLoops, loops, true, true});
    if (newRow || newCol) words.push_back({kScreen, screen, newRow, newCol});

    // Runs of changed stack rows, lowest address first; the bottom row lies at the base.
    struct Run {
        int address;
        ByteString bytes;
    };
    std::array<std::vector<Run>, stackCount> runs;
    for (int s = 0; s < stackCount; ++s) {
        const auto& rows = m_stacks[s].rows;
        const auto& read = m_snap.rows[s];
        const int n = static_cast<int>(rows.size());
        bool open = false;
        for (int i = n - 1; i >= 0; --i) {
            std::string text = rows[i].text;
            const int v = Number(text, text, false);
            const bool changed = v >= 0 && (!m_snap.rowsRead[s] || i >= static_cast<int>(read.size()) ||
                                            read[i] != (v & 0xFFFF));
            if (!changed) {
                open = false;
                continue;
            }
            if (!open) runs[s].push_back({(m_stacks[s].base + 2 * (n - 1 - i)) & 0xFFFF, {}});
            open = true;
            runs[s].back().bytes.push_back(static_cast<std::uint8_t>(v >> 8));
            runs[s].back().bytes.push_back(static_cast<std::uint8_t>(v));
        }
    }
    // The order of the writes: status, base and GROM address, pointers, loop count,
    // screen position, then the two stacks.

    if (m_app.SimulationActs()) {
        CSimulator& sim = m_app.Simulator();
        auto put = [&sim](const Word& w) {
            const int now = w.Whole() ? 0 : static_cast<int>(sim.ReadMemory(w.address, nullptr) & 0xFFFF);
            sim.WriteMemory(w.address, static_cast<std::uint16_t>(w.Over(now)), nullptr);
        };
        for (const Word& w : words)
            if (w.address == kStatus) put(w);
        if (newBase) sim.WriteMemory(kGplBase, static_cast<std::uint16_t>(base), nullptr);
        if (newGpl) sim.SetGromAddress(gpl & 0xFFFF, base & 0xFFFF);
        for (const Word& w : words)
            if (w.address != kStatus) put(w);
        for (const auto& list : runs)
            for (const Run& r : list)
                sim.WriteDeviceMemory(r.bytes, spaceCpu, r.address, static_cast<int>(r.bytes.size()), 0, -1);
    }
    if (m_app.RemoteSelected()) {
        CRemoteSystem& remote = *m_app.Remote();
        // The first write the console does not take ends the remote writes.
        auto put = [&remote](const Word& w) {
            const int now = w.Whole() ? 0 : remote.ReadWord(w.address, -1);
            return now >= 0 && remote.WriteWord(w.address, w.Over(now) & 0xFFFF, -1) == 1;
        };
        [&] {
            for (const Word& w : words)
                if (w.address == kStatus && !put(w)) return;
            if (newBase && remote.WriteWord(kGplBase, base & 0xFFFF, -1) != 1) return;
            if (newGpl && remote.SetGromAddress(gpl & 0xFFFF, base & 0xFFFF) <= 0) return;
            for (const Word& w : words)
                if (w.address != kStatus && !put(w)) return;
            for (const auto& list : runs)
                for (const Run& r : list) {
                    const int n = static_cast<int>(r.bytes.size());
                    if (remote.WriteBlock(r.bytes, 0, r.address, n, 0, 0) != n) return;
                }
        }();
    }
}

bool CGplModel::FmtSwitch(int newFlag) {
    const int old = m_fmt;
    m_fmt = newFlag ? 1 : 0;
    bool changed = false;
    // Switching on moves the PC from the interpreter's fetch loop into FMT, switching off
    // moves it back; a switch that neither PC allows falls back to the old state.
    auto apply = [&](std::uint16_t& pc) {
        if (m_fmt == old) return;  // nothing asked of this system
        if (m_fmt && In(pc, 0x0070, 0x0078)) {
            pc = 0x04E6;
            changed = true;
        } else if (!m_fmt && pc == 0x04E6) {
            pc = 0x0078;
            changed = true;
        } else {
            m_fmt = old;
        }
    };
    if (m_app.SimulationActs()) apply(m_app.Simulator().m_pc);
    if (m_app.RemoteSelected() && m_app.Remote()->KnowState()) apply(m_app.Remote()->m_pc);
    return changed;
}

CGplModel::File CGplModel::ToFile() const {
    File f;
    f.texts = m_texts;
    f.subBase = m_stacks[sSub].base;
    f.dataBase = m_stacks[sData].base;
    f.fmt = m_fmt;
    for (int s = 0; s < stackCount; ++s)
        for (int r = 0; r < kRows && r < static_cast<int>(m_stacks[s].rows.size()); ++r)
            f.words[s][r] = m_stacks[s].rows[r].value;
    return f;
}

void CGplModel::FromFile(const File& f) {
    // The file's values are not the machine's: a "Set" now writes them all.
    m_snap = Snapshot{};
    m_texts = f.texts;
    m_stacks[sSub].base = f.subBase;
    m_stacks[sData].base = f.dataBase;
    m_fmt = f.fmt ? 1 : 0;
    TakeBitsFromSt();
    for (int s = 0; s < stackCount; ++s) {
        StackList& list = m_stacks[s];
        list.rows.clear();
        for (int w : f.words[s]) list.rows.push_back(Row{Hex("%04X", w), w, false});
        const int pointer = PlainHexWord(m_texts[s == sSub ? tSub : tData]);
        if (pointer >= 0) list.spin = std::clamp(pointer / 2, kSpinMin, kSpinMax);
        MarkPointer(static_cast<Stack>(s), pointer);
        // A pointer below the base shows the bottom of the stack.
        if (list.scrollTo < 0) list.scrollTo = kRows - 1;
    }
    const int loops = PlainHexWord(m_texts[tLoops]);
    if (loops >= 0) m_loopSpin = loops;
}

void CGplModel::WriteFile(plat::CArchive& ar, const File& f) {
    ar.WriteString(f.texts[tGpl]);
    ar.WriteString(f.texts[tSt]);
    ar.WriteString(f.texts[tBase]);
    ar.WriteValue<std::int32_t>(f.subBase);
    ar.WriteString(f.texts[tSub]);
    ar.WriteValue<std::int32_t>(f.dataBase);
    ar.WriteString(f.texts[tData]);
    ar.WriteValue<std::int32_t>(f.fmt);
    ar.WriteString(f.texts[tLoops]);
    ar.WriteString(f.texts[tRow]);
    ar.WriteString(f.texts[tCol]);
    for (const auto& list : f.words)
        for (int w : list) ar.WriteValue<std::int32_t>(w);
}

bool CGplModel::ReadFile(plat::CArchive& ar, File& out) {
    File f;
    f.texts[tGpl] = ar.ReadString();
    f.texts[tSt] = ar.ReadString();
    f.texts[tBase] = ar.ReadString();
    f.subBase = ar.ReadValue<std::int32_t>();
    f.texts[tSub] = ar.ReadString();
    f.dataBase = ar.ReadValue<std::int32_t>();
    f.texts[tData] = ar.ReadString();
    f.fmt = ar.ReadValue<std::int32_t>();
    f.texts[tLoops] = ar.ReadString();
    f.texts[tRow] = ar.ReadString();
    f.texts[tCol] = ar.ReadString();
    for (auto& list : f.words)
        for (int& w : list) w = ar.ReadValue<std::int32_t>() & 0xFFFF;
    if (ar.Failed()) return false;
    out = f;
    return true;
}

std::string CGplModel::TextReport() const {
    const auto& t = m_texts;
    std::string s = "GPL " + t[tGpl] + "  Base " + t[tBase] + "  Status " + t[tSt] + "\r\n";
    for (int b = 0; b < bitCount; ++b) s += std::to_string(m_bits[b]) + " ";
    s += "\r\nL A E C O \r\n";
    s += m_fmt ? "FMT on  Loops " + t[tLoops] + "  Screen row " : std::string("FMT off  Screen row ");
    s += t[tRow] + "  column " + t[tCol] + "\r\n";
    s += Hex("Sub stack base %04X  ptr ", m_stacks[sSub].base) + t[tSub] + "\r\n";
    s += Hex("Data stack base %04X  ptr ", m_stacks[sData].base) + t[tData] + "\r\n";
    const char* names[stackCount] = {"Subroutine stack ", "Data stack "};
    for (int k = 0; k < stackCount; ++k) {
        if (k) s += "\r\n";
        s += names[k];
        const auto& rows = m_stacks[k].rows;
        for (auto r = rows.rbegin(); r != rows.rend(); ++r) s += r->text + " ";
    }
    s += "\r\n";
    return s;
}

void CGplModel::SerializeLines(plat::CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteValue<std::int32_t>(m_lines);
        return;
    }
    const int lines = ar.ReadValue<std::int32_t>();
    if (!ar.Failed()) m_lines = std::clamp(lines, kMinLines, kMaxLines);
}
