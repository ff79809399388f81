#include "kelvo/windows/registers/RegModel.h"

#include "kelvo/target/RemoteSystem.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <cstdio>

namespace {

using strings::Hex4;

constexpr int kDefaultBase = 0x9800;

// Bit of ST that each status field shows, L to X; IM is the low four bits.
constexpr int kStBits[] = {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0200};

}  // namespace

int CRegModel::Number(std::string& text, const std::string& restore) {
    NumberField r = GetNumber(NumberVariant::RegView, text, restore);
    text = r.text;
    return r.value;
}

bool CRegModel::TakeBitsFromSt() {
    const int v = PlainHexWord(m_texts[tSt]);
    if (v < 0) return false;
    for (int b = bL; b <= bX; ++b) m_bits[b] = (v & kStBits[b]) ? 1 : 0;
    m_bits[bIm] = static_cast<int>(v & 15);
    m_bitsKnown = true;
    return true;
}

void CRegModel::BitTyped(Bit bit, int value) {
    if (!m_bitsKnown) m_bits.fill(0);
    m_bitsKnown = true;
    m_bits[bit] = value;
    StFromBits();
}

std::string CRegModel::BitText(Bit bit) const { return m_bitsKnown ? std::to_string(m_bits[bit]) : std::string(); }

void CRegModel::StFromBits() {
    int v = 0;
    for (int b = bL; b <= bX; ++b)
        if (m_bits[b]) v |= kStBits[b];
    v |= m_bits[bIm] & 15;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%4X", v);
    m_texts[tSt] = buf;
}

bool CRegModel::CheckBit(Bit bit, const std::string& text, int& value) {
    int v = 0;
    if (!WholeDecimal(text, v) || v < 0 || v > BitMax(bit)) return false;
    value = v;
    return true;
}

void CRegModel::StEdited(const std::string& oldText) {
    if (!TakeBitsFromSt()) m_texts[tSt] = oldText;
    m_texts[tSt] = strings::Upper(m_texts[tSt]);
}

void CRegModel::PcLostFocus(const std::string& restore) {
    int v = Number(m_texts[tPc], restore);
    if (v >= 0 && (v & 1)) m_texts[tPc] = Hex4(v & ~1);
}

void CRegModel::BaseLostFocus(const std::string& restore) {
    const std::string old = restore;
    int v = Number(m_texts[tBase], restore);
    if (v < 0) return;  // GetNumber has put the text back
    if ((v & 0xFF00) == 0x9800 && (v & 3) == 0 && v <= 0xFFFF) return;
    m_texts[tBase] = old.rfind("98", 0) == 0 ? old : std::string("9800");
}

int CRegModel::WorkspaceAddress() {
    std::string& field = m_texts[tWorkspace] == kSameAsWs ? m_texts[tWs] : m_texts[tWorkspace];
    return Number(field, field);
}

void CRegModel::Refresh(CSimulator& sim) {
    for (int t : {tWs, tPc, tSt, tBase, tGrom}) m_texts[t].clear();
    for (int k = 0; k < 16; ++k) Reg(k).clear();
    m_texts[tWs] = Hex4(sim.m_wp);
    m_texts[tPc] = Hex4(sim.m_pc);
    m_texts[tSt] = Hex4(sim.m_st);
    TakeBitsFromSt();
    int ws = WorkspaceAddress();
    if (ws >= 0)
        for (int k = 0; k < 16; ++k) Reg(k) = Hex4(static_cast<int>(sim.ReadMemory((ws + 2 * k) & 0xFFFF, nullptr)));
    int base = static_cast<int>(sim.ReadMemory(kGplBase, nullptr));
    m_texts[tBase] = Hex4(base);
    int device = 0;
    int grom = sim.GetGromAddress(&base, &device, -1);
    if (grom >= 0) m_texts[tGrom] = Hex4(grom);
    TakeSnapshot(ws);
}

void CRegModel::RefreshRemote(CRemoteSystem& remote) {
    for (int t : {tWs, tPc, tSt, tBase, tGrom}) m_texts[t].clear();
    for (int k = 0; k < 16; ++k) Reg(k).clear();
    m_bitsKnown = false;
    // What the console answers now, not what it said at the last stop: a console that
    // stays silent leaves WS, PC and ST empty, and the bits with them.
    if (remote.ReadMonitorState(1)) {
        m_texts[tWs] = Hex4(remote.m_wp);
        m_texts[tPc] = Hex4(remote.m_pc);
        m_texts[tSt] = Hex4(remote.m_st);
        TakeBitsFromSt();
    }
    int base = remote.ReadWord(kGplBase, -1);
    if (base < 0) base = kDefaultBase;
    else m_texts[tBase] = Hex4(base);
    const int grom = remote.ReadGromAddress(base);
    if (grom >= 0) m_texts[tGrom] = Hex4(grom);
    const int ws = WorkspaceAddress();
    std::vector<std::uint8_t> regs;
    const int n = ws >= 0 ? remote.ReadBlock(regs, 0, ws, 32, 0, 0) : 0;
    // A read cut short still shows the registers it brought.
    for (int k = 0; k < 16 && 2 * k + 2 <= n && 2 * k + 1 < static_cast<int>(regs.size()); ++k)
        Reg(k) = Hex4(regs[2 * k] << 8 | regs[2 * k + 1]);
    TakeSnapshot(ws);
}

void CRegModel::TakeSnapshot(int workspace) {
    m_snap = m_texts;
    m_snapAddress = workspace;
    m_read = true;
}

int CRegModel::ReadValue(int text) const {
    return PlainHexWord(m_snap[text]);
}

bool CRegModel::Changed(int text, int value) const {
    return value >= 0 && (!m_read || (value & 0xFFFF) != ReadValue(text));
}

std::string CRegModel::StatusText(const Texts& t) {
    return "WS=" + t[tWs] + " PC=" + t[tPc] + " ST=" + t[tSt] + " Grom=" + t[tGrom] + " Base=" + t[tBase];
}

std::string CRegModel::RegisterList(const Texts& t) {
    std::string s;
    for (int k = 0; k < 16; ++k) {
        if (k) s += ',';
        s += t[tR0 + k];
    }
    return s;
}

std::string CRegModel::StatusText() const { return StatusText(m_texts); }

std::string CRegModel::RegisterList() const { return RegisterList(m_texts); }

void CRegModel::SetStatus(CDebuggerApp& app, CSimulator& sim) {
    int ws = Number(m_texts[tWs], m_texts[tWs]);
    int pc = Number(m_texts[tPc], m_texts[tPc]);
    int st = Number(m_texts[tSt], m_texts[tSt]);
    int base = Number(m_texts[tBase], m_texts[tBase]);
    int grom = Number(m_texts[tGrom], m_texts[tGrom]);
    // Only what the user changed goes out: a field left as read would put back a value
    // of the shown system into the other one, or an old one over what the program did.
    const bool newWs = Changed(tWs, ws), newPc = Changed(tPc, pc), newSt = Changed(tSt, st);
    const bool newBase = Changed(tBase, base), newGrom = Changed(tGrom, grom) && base >= 0;
    // The fields written to at least one system, for the log.
    std::array<bool, textCount> written{};
    // This window writes the simulation first, then the remote console; in the internal
    // contact mode the remote console only, the simulation being the console that runs
    // the hook.
    if (app.SimulationActs()) {
        if (newWs) sim.m_wp = static_cast<std::uint16_t>(ws);
        if (newPc) sim.m_pc = static_cast<std::uint16_t>(pc);
        if (newSt) sim.m_st = static_cast<std::uint16_t>(st);
        if (newBase) sim.WriteMemory(kGplBase, static_cast<std::uint16_t>(base), nullptr);
        if (newGrom) sim.SetGromAddress(grom & 0xFFFF, base & 0xFFFF);
        written[tWs] = newWs;
        written[tPc] = newPc;
        written[tSt] = newSt;
        written[tBase] = newBase;
        written[tGrom] = newGrom;
    }
    if (app.RemoteSelected()) {
        CRemoteSystem& remote = *app.Remote();
        // The monitor state tells where the hook keeps the registers; each later step
        // needs the one before it to have reached the console.
        bool going = true;
        if (newWs || newPc || newSt) {
            going = remote.ReadMonitorState(1) && remote.SetRegisters(newWs ? ws : -1, newPc ? pc : -1, newSt ? st : -1);
            if (going) {
                written[tWs] = written[tWs] || newWs;
                written[tPc] = written[tPc] || newPc;
                written[tSt] = written[tSt] || newSt;
            }
        }
        if (going && newBase) {
            going = remote.WriteWord(kGplBase, base & 0xFFFF, -1) == 1;
            written[tBase] = written[tBase] || going;
        }
        if (going && newGrom && remote.SetGromAddress(grom & 0xFFFF, base & 0xFFFF) > 0) written[tGrom] = true;
    }
    // The log tells what reached a system: the fields written with their new texts, the
    // others as they were read.
    Texts now = m_snap;
    bool any = false;
    for (int t : {tWs, tPc, tSt, tBase, tGrom})
        if (written[t]) {
            now[t] = m_texts[t];
            any = true;
        }
    if (any) {
        // Before the first refresh the old value is as empty as the fields were.
        const std::string old = m_read ? StatusText(m_snap) : std::string();
        const std::string text = StatusText(now);
        app.m_traceLog.LogModified("registers", old, text);
        app.m_patchLog.LogModified("registers", old, text);
    }
}

bool CRegModel::SetWorkspace(CDebuggerApp& app, CSimulator& sim) {
    int ws = WorkspaceAddress();
    if (ws < 0) return false;
    // R0 to R15 on screen are the words of the workspace they were read from: put
    // elsewhere they would overwrite another workspace with copies.
    if (m_read && ws != m_snapAddress) {
        plat::Prompt().Tell("The workspace changed since the registers were read: press \"Read\" to read there first.",
                            "Kelvo");
        return false;
    }
    std::array<int, 16> r{};
    std::array<bool, 16> fresh{}, written{};
    for (int k = 0; k < 16; ++k) {
        r[k] = Number(Reg(k), Reg(k));
        fresh[k] = Changed(tR0 + k, r[k]);
    }
    if (app.SimulationActs())
        for (int k = 0; k < 16; ++k)
            if (fresh[k]) {
                sim.WriteMemory((ws + 2 * k) & 0xFFFF, static_cast<std::uint16_t>(r[k]), nullptr);
                written[k] = true;
            }
    if (app.RemoteSelected())
        for (int k = 0; k < 16; ++k) {
            if (!fresh[k]) continue;
            // A link that lost one word would only scramble the rest.
            if (app.Remote()->WriteWord((ws + 2 * k) & 0xFFFF, r[k] & 0xFFFF, -1) != 1) break;
            written[k] = true;
        }
    Texts now = m_snap;
    bool any = false;
    for (int k = 0; k < 16; ++k)
        if (written[k]) {
            now[tR0 + k] = Reg(k);
            any = true;
        }
    if (any) {
        const bool sameAsWs = m_texts[tWorkspace] == kSameAsWs;
        const std::string name = "WS " + (sameAsWs ? m_texts[tWs] : m_texts[tWorkspace]);
        // Before the first refresh nothing was read: what the registers held is unknown.
        const std::string old = m_read ? RegisterList(m_snap) : std::string("Unknown");
        const std::string list = RegisterList(now);
        app.m_traceLog.LogModified(name, old, list);
        app.m_patchLog.LogModified(name, old, list);
    }
    return true;
}

void CRegModel::WriteFile(plat::CArchive& ar, const Texts& texts) {
    for (const std::string& s : texts) ar.WriteString(s);
}

bool CRegModel::ReadFile(plat::CArchive& ar, Texts& texts) {
    Texts read;
    for (std::string& s : read) s = ar.ReadString();
    if (ar.Failed()) return false;
    texts = read;
    return true;
}

std::string CRegModel::TextReport() const {
    const Texts& t = m_texts;
    auto r = [&](int k) -> const std::string& { return t[tR0 + k]; };
    std::string s;
    s += "WS " + t[tWs] + "  PC " + t[tPc] + "  ST " + t[tSt] + "\r\n";
    for (int b = 0; b < bitCount; ++b) {
        if (b) s += ' ';
        s += BitText(static_cast<Bit>(b));
    }
    s += "\r\nL A E C O P X IM\r\n";
    s += "Grom " + t[tGrom] + "  Base " + t[tBase] + "\r\n";
    s += "Workspace " + t[tWorkspace] + "\r\n";
    for (int row = 0; row < 4; ++row) {
        s += "R" + std::to_string(row) + " " + r(row) + "  R" + std::to_string(row + 4) + " " +
             r(row + 4);
        // R8 and R9 carry a blank more on each side, so that the columns line up.
        s += row < 2 ? "  R" + std::to_string(row + 8) + "  " : "  R" + std::to_string(row + 8) + " ";
        s += r(row + 8) + "  R" + std::to_string(row + 12) + " " + r(row + 12) + "\r\n";
    }
    return s;
}
