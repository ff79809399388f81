#include "kelvo/windows/registers/RegModel.h"

#include "kelvo/target/RemoteSystem.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "platform/Archive.h"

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
    const std::string& st = m_texts[tSt];
    unsigned v = 0;
    char extra = 0;
    // One hexadecimal number and nothing behind it.
    int n = std::sscanf(st.c_str(), "%x%c", &v, &extra);
    if (n != 1) return false;
    for (int b = bL; b <= bX; ++b) m_bits[b] = (v & kStBits[b]) ? 1 : 0;
    m_bits[bIm] = static_cast<int>(v & 15);
    return true;
}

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
    char extra = 0;
    int n = std::sscanf(text.c_str(), " %d %c", &v, &extra);
    if (n != 1 || v < 0 || v > BitMax(bit)) return false;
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
    TakeSnapshot();
}

void CRegModel::RefreshRemote(CRemoteSystem& remote) {
    for (int t : {tWs, tPc, tSt, tBase, tGrom}) m_texts[t].clear();
    for (int k = 0; k < 16; ++k) Reg(k).clear();
    // What the console answers now, not what it said at the last stop: a console that
    // stays silent leaves WS, PC and ST empty.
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
    TakeSnapshot();
}

void CRegModel::TakeSnapshot() {
    m_snapWs = m_texts[tWs];
    m_snapRegs = RegisterList();
    m_snapWorkspace = m_texts[tWorkspace];
    m_snapStatus = StatusText();
}

std::string CRegModel::StatusText() const {
    return "WS=" + m_texts[tWs] + " PC=" + m_texts[tPc] + " ST=" + m_texts[tSt] +
           " Grom=" + m_texts[tGrom] + " Base=" + m_texts[tBase];
}

std::string CRegModel::RegisterList() const {
    std::string s;
    for (int k = 0; k < 16; ++k) {
        if (k) s += ',';
        s += m_texts[tR0 + k];
    }
    return s;
}

void CRegModel::SetStatus(CDebuggerApp& app, CSimulator& sim) {
    int ws = Number(m_texts[tWs], m_texts[tWs]);
    int pc = Number(m_texts[tPc], m_texts[tPc]);
    int st = Number(m_texts[tSt], m_texts[tSt]);
    int base = Number(m_texts[tBase], m_texts[tBase]);
    int grom = Number(m_texts[tGrom], m_texts[tGrom]);
    // This window writes the simulation first, then the remote console; in the internal
    // contact mode the remote console only, the simulation being the console that runs
    // the hook.
    if (app.SimulationActs()) {
        if (ws >= 0) sim.m_wp = static_cast<std::uint16_t>(ws);
        if (pc >= 0) sim.m_pc = static_cast<std::uint16_t>(pc);
        if (st >= 0) sim.m_st = static_cast<std::uint16_t>(st);
        if (base >= 0) {
            sim.WriteMemory(kGplBase, static_cast<std::uint16_t>(base), nullptr);
            if (grom >= 0) sim.SetGromAddress(grom & 0xFFFF, base & 0xFFFF);
        }
    }
    if (app.RemoteSelected()) {
        CRemoteSystem& remote = *app.Remote();
        // The monitor state tells where the hook keeps the registers; each later step
        // needs the one before it to have reached the console.
        if (remote.ReadMonitorState(1) && remote.SetRegisters(ws, pc, st) && base >= 0 &&
            remote.WriteWord(kGplBase, base & 0xFFFF, -1) == 1 && grom >= 0)
            remote.SetGromAddress(grom & 0xFFFF, base & 0xFFFF);
    }
    std::string now = StatusText();
    if (now != m_snapStatus) {
        app.m_traceLog.LogModified("registers", m_snapStatus, now);
        app.m_patchLog.LogModified("registers", m_snapStatus, now);
    }
}

bool CRegModel::SetWorkspace(CDebuggerApp& app, CSimulator& sim) {
    int ws = WorkspaceAddress();
    if (ws < 0) return false;
    std::array<int, 16> r{};
    for (int k = 0; k < 16; ++k) r[k] = Number(Reg(k), Reg(k));
    if (app.SimulationActs())
        for (int k = 0; k < 16; ++k)
            if (r[k] >= 0)
                sim.WriteMemory((ws + 2 * k) & 0xFFFF, static_cast<std::uint16_t>(r[k]), nullptr);
    if (app.RemoteSelected())
        for (int k = 0; k < 16; ++k)
            // A link that lost one word would only scramble the rest.
            if (r[k] >= 0 && app.Remote()->WriteWord((ws + 2 * k) & 0xFFFF, r[k] & 0xFFFF, -1) != 1) break;
    const bool sameAsWs = m_texts[tWorkspace] == kSameAsWs;
    const bool moved = m_texts[tWorkspace] != m_snapWorkspace ||
                       (sameAsWs && m_texts[tWs] != m_snapWs);
    std::string list = RegisterList();
    if (list != m_snapRegs || moved) {
        std::string name = "WS " + (sameAsWs ? m_texts[tWs] : m_texts[tWorkspace]);
        std::string old = moved ? std::string("Unknown") : m_snapRegs;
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
        s += std::to_string(m_bits[b]);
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
