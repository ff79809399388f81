// Running the remote console's program: single steps, free runs, XOP breakpoints and
// moving the hook routine.
#include "kelvo/target/Bp.h"
#include "kelvo/target/RemoteSystem.h"

namespace {

constexpr int kMaxWords = 5;  // X @a (2 words) of a 3-word instruction

std::uint16_t W(int v) { return static_cast<std::uint16_t>(v); }

bool Skipped(std::uint16_t op) {
    return op < 0x0200 || (op >= 0x0320 && op < 0x0340) || (op >= 0x0780 && op < 0x0800) ||
           (op >= 0x0C00 && op < 0x1000);
}

// Operand words that follow the opcode of an instruction the hook routine executes.
int OperandWords(std::uint16_t op) {
    const bool sourceWord = ((op >> 4) & 3) == 2;
    if (op >= 0x4000) return (sourceWord ? 1 : 0) + (((op >> 10) & 3) == 2 ? 1 : 0);
    if ((op >= 0x04C0 && op < 0x0780) || (op >= 0x2000 && op < 0x2C00) || op >= 0x3000) return sourceWord ? 1 : 0;
    if (op >= 0x0200 && op < 0x02A0) return 1;  // LI, AI, ANDI, ORI, CI
    if ((op & 0xFFE0) == 0x02E0) return 1;      // LWPI
    return 0;
}

bool JumpTaken(std::uint16_t op, std::uint16_t st) {
    const bool lgt = st & 0x8000, agt = st & 0x4000, eq = st & 0x2000, c = st & 0x1000, ov = st & 0x0800,
               odd = st & 0x0400;
    switch (op >> 8) {
    case 0x10: return true;
    case 0x11: return !agt && !eq;  // JLT
    case 0x12: return !lgt;         // JLE
    case 0x13: return eq;
    case 0x14: return lgt || eq;    // JHE
    case 0x15: return agt;          // JGT
    case 0x16: return !eq;
    case 0x17: return !c;
    case 0x18: return c;
    case 0x19: return !ov;
    case 0x1A: return !lgt && !eq;  // JL
    case 0x1B: return lgt;          // JH
    case 0x1C: return odd;
    default: return false;
    }
}

}  // namespace

// The effective address of a general source operand, taking the operand word from
// words[next] when the mode needs one; *Rn+ increments the register on the console as
// the processor does.
int CRemoteSystem::OperandAddress(std::uint16_t opcode, const std::uint16_t* words, int available, int& next,
                                  int& address) {
    const int mode = (opcode >> 4) & 3;
    const int r = opcode & 15;
    const int regAddress = (m_wp + 2 * r) & 0xFFFF;
    int reg = 0;
    switch (mode) {
    case 0:
        address = regAddress;
        return 1;
    case 1:
        if (!Word(regAddress, reg)) return 0;
        address = reg;
        return 1;
    case 2:
        if (next >= available) return 0;
        if (r && !Word(regAddress, reg)) return 0;
        address = (words[next++] + (r ? reg : 0)) & 0xFFFF;
        return 1;
    default:
        if (!Word(regAddress, reg)) return 0;
        address = reg;
        return WriteWord(regAddress, (reg + ((opcode & 0x1000) ? 1 : 2)) & 0xFFFF, -1) == 1;
    }
}

int CRemoteSystem::Step(CBp** stopped) {
    // A PC never read would fetch and run whatever lies at address 0.
    if (!KnowState()) return 0;
    Bytes fetched;
    const int got = ReadBlock(fetched, 0, m_pc, 2 * kMaxWords, 0, -1);
    if (got < 2) return 0;
    std::uint16_t words[kMaxWords] = {};
    const int available = got / 2;
    for (int i = 0; i < available; ++i) words[i] = W(fetched[2 * i] << 8 | fetched[2 * i + 1]);

    // next: the first word not yet taken; an X of a memory operand takes one of its own
    // before the executed instruction's words, as the processor fetches them.
    std::uint16_t op = words[0];
    int next = 1;
    bool atPc = true;
    for (int round = 0; round < 16; ++round) {
        if ((op & 0xFFC0) == 0x0480) {
            int ea = 0, value = 0;
            if (!OperandAddress(op, words, available, next, ea) || !Word(ea, value)) return 0;
            op = W(value);
            atPc = false;
            continue;
        }
        if ((op & 0xFC00) == 0x2C00 && atPc) {
            auto it = m_breakpoints.find(m_pc);
            if (it != m_breakpoints.end() && it->second) {
                if (stopped && it->second->Test(0, 0, this)) {
                    *stopped = it->second;
                    return 1;
                }
                op = it->second->m_savedWord;
                atPc = false;
                continue;
            }
        }
        break;
    }
    ++m_instructions;

    const std::uint16_t pc = m_pc;
    auto nextAddress = [&] { return W(pc + 2 * next); };

    if (Skipped(op) || (op & 0xFFE0) == 0x0340) {
        // IDLE as well: run by the hook routine with the interrupt mask cleared it would
        // wait for an interrupt that can never come.
        return SetRegisters(m_wp, nextAddress(), m_st);
    }
    if ((op & 0xFFF0) == 0x02C0) {  // STST
        // The hook routine runs with the interrupt mask cleared; the program stores its own.
        if (WriteWord(m_wp + 2 * (op & 15), m_st, -1) != 1) return 0;
        return SetRegisters(m_wp, nextAddress(), m_st);
    }
    if ((op & 0xFFE0) == 0x0300) {  // LIMI
        if (next >= available) return 0;
        const std::uint16_t mask = words[next++] & 15;
        return SetRegisters(m_wp, nextAddress(), (m_st & 0xFFF0) | mask);
    }
    if ((op & 0xFFE0) == 0x0380) {  // RTWP
        Bytes r;
        if (ReadBlock(r, 0, m_wp + 0x1A, 6, 0, -1) < 6) return 0;
        return SetRegisters(r[0] << 8 | r[1], r[2] << 8 | r[3], r[4] << 8 | r[5]);
    }
    if ((op & 0xFFC0) == 0x0440 || (op & 0xFFC0) == 0x0680) {  // B, BL
        int ea = 0;
        if (!OperandAddress(op, words, available, next, ea)) return 0;
        if ((op & 0xFFC0) == 0x0680 && WriteWord(m_wp + 22, nextAddress(), -1) != 1) return 0;
        return SetRegisters(m_wp, ea, m_st);
    }
    if ((op & 0xFFC0) == 0x0400 || (op & 0xFC00) == 0x2C00) {  // BLWP, XOP
        const bool xop = (op & 0xFC00) == 0x2C00;
        int ea = 0;
        if (!OperandAddress(op, words, available, next, ea)) return 0;
        const int vector = xop ? 0x40 + 4 * ((op >> 6) & 15) : ea;
        int wp = 0, newPc = 0;
        if (!Word(vector, wp) || !Word(vector + 2, newPc)) return 0;
        if (!PutWords(wp + 0x1A, {m_wp, nextAddress(), m_st})) return 0;
        std::uint16_t st = m_st;
        if (xop) {
            if (WriteWord(wp + 22, ea, -1) != 1) return 0;
            st |= 0x0200;
        }
        return SetRegisters(wp, newPc, st);
    }
    if (op >= 0x1000 && op < 0x1D00) {  // jumps
        int target = nextAddress();
        if (JumpTaken(op, m_st)) target += 2 * static_cast<std::int8_t>(op & 0xFF);
        return SetRegisters(m_wp, target & 0xFFFF, m_st);
    }

    // Everything else runs in the hook routine's buffer, just before its re-entry point.
    const int operandWords = OperandWords(op);
    if (next + operandWords > available) return 0;
    const int length = 2 + 2 * operandWords;
    Bytes code{static_cast<std::uint8_t>(op >> 8), static_cast<std::uint8_t>(op)};
    for (int i = 0; i < operandWords; ++i) {
        code.push_back(static_cast<std::uint8_t>(words[next + i] >> 8));
        code.push_back(static_cast<std::uint8_t>(words[next + i]));
    }
    next += operandWords;
    const int buffer = (m_hookReloc + 0xA006 - length) & 0xFFFF;
    if (WriteBlock(code, 0, buffer, length, 0, -1) != length) return 0;
    // RSET clears the mask on the console; every other instruction keeps it.
    const std::uint16_t mask = (op & 0xFFE0) == 0x0360 ? 0 : m_st & 15;
    if (!SetRegisters(m_wp, m_pc, m_st & 0xFFF0)) return 0;
    // From the first byte of the frame on, the console may run the instruction: without
    // its state read back, where the program is can only be known by reading it again.
    m_pendingStep = {true, nextAddress(), mask};
    if (!Link().SendHeader(0x16) || !Link().SendWord(buffer) || !ReadMonitorState(1)) {
        ForgetState();
        return 0;
    }
    return SetRegisters(m_wp, nextAddress(), (m_st & 0xFFF0) | mask);
}

int CRemoteSystem::Resume() {
    if (!KnowState()) return 0;
    // A breakpoint under the PC would stop the run at once: its saved word runs first.
    if (m_breakpoints.count(m_pc) && !Step(nullptr)) return 0;
    if (!SetRegisters(m_wp, m_pc, m_st)) return 0;
    if (m_pc >= 0x4000 && m_pc < 0x6000)
        return Link().SendHeader(0x18) && Link().SendWord(m_hookCard) && Link().SendWord(m_pc);
    return Link().SendHeader(0x16) && Link().SendWord(m_pc);
}

int CRemoteSystem::HookXop(int xop) {
    const int n = (xop < 0 ? m_breakXop : xop) & 15;
    // The handler must enter the hook where it is, not where it was assumed to be.
    if (!KnowState()) return 0;
    int wp = 0, handler = 0;
    if (!Word(0x40 + 4 * n, wp) || !Word(0x42 + 4 * n, handler)) return 0;
    const int entry = HookLocation() + 0x0C;
    if (WriteWord(handler, 0x0420, -1) != 1 || WriteWord(handler + 2, entry, -1) != 1) return 0;
    int a = 0, b = 0;
    if (!Word(handler, a) || !Word(handler + 2, b)) return 0;
    return a == 0x0420 && b == (entry & 0xFFFF);
}

int CRemoteSystem::SetBreakWord(int address) {
    int old = 0, back = 0;
    if (!Word(address, old)) return -1;
    if (WriteWord(address, BreakWord(), -1) != 1) return -1;
    if (!Word(address, back) || back != BreakWord()) return -1;
    return old;
}

int CRemoteSystem::RestoreWord(int address, int word) {
    int back = 0;
    if (WriteWord(address, word, -1) != 1 || !Word(address, back)) return 0;
    return back == (word & 0xFFFF);
}

int CRemoteSystem::LoadVector(int address) {
    int wp = 0, pc = 0;
    // A vector that cannot be read is not taken: its garbage would become the registers.
    if (!Word(address, wp) || !Word(address + 2, pc)) return 0;
    return SetRegisters(wp, pc, -1);
}

int CRemoteSystem::Rtwp(bool afterBreakpointStop) {
    if (!KnowState()) return 0;
    Bytes r;
    if (ReadBlock(r, 0, m_wp + 0x1A, 6, 0, -1) < 6) return 0;
    int pc = r[2] << 8 | r[3];
    if (afterBreakpointStop && m_breakpoints.count((pc - 2) & 0xFFFF)) pc = (pc - 2) & 0xFFFF;
    return SetRegisters(r[0] << 8 | r[1], pc, r[4] << 8 | r[5]);
}

int CRemoteSystem::ProgramWord(int address) {
    int word = 0;
    if (!Word(address & 0xFFFF, word)) return -1;
    if ((word & 0xFC00) == 0x2C00) {
        auto it = m_breakpoints.find(static_cast<std::uint32_t>(address & 0xFFFF));
        if (it != m_breakpoints.end() && it->second) return it->second->m_savedWord;
    }
    return word;
}

int CRemoteSystem::MoveHook(int location, int workspace) {
    location &= 0xFFFF;
    workspace &= 0xFFFF;
    if (!SetRegisters(m_wp, m_pc, m_st) || !ReadMonitorState(1)) return 0;
    const int l = HookLocation();
    const int w = m_hookWorkspace;
    if (location == l && workspace == w) return 1;
    if (workspace != w) {
        Bytes regs;
        if (ReadBlock(regs, 0, w, 32, 0, -1) != 32 || WriteBlock(regs, 0, workspace, 32, 0, -1) != 32) return 0;
        if (WriteWord(l + 0x0C, workspace, -1) != 1 || WriteWord(l + 0x10, workspace, -1) != 1) return 0;
    }
    if (location != l) {
        int length = 0, entry = 0;
        if (!Word(l + 0x0A, length) || !Word(l + 0x0E, entry)) return 0;
        Bytes code;
        if (ReadBlock(code, 0, l, length, 0, -1) != length || WriteBlock(code, 0, location, length, 0, -1) != length)
            return 0;
        const int t = (entry - l) & 0xFFFF;
        if (WriteWord(location + 0x08, location + 0x0C, -1) != 1 ||
            WriteWord(location + 0x0E, location + t, -1) != 1 ||
            WriteWord(location + 0x12, location + 0x14, -1) != 1)
            return 0;
        // Last: the routine reads its relocation word only between frames.
        if (WriteWord(workspace + 0x12, location - 0xA000, -1) != 1) return 0;
        m_hookReloc = static_cast<std::uint16_t>(location - 0xA000);
    }
    if (!Link().SendHeader(0x16) || !Link().SendWord(location + 6)) return 0;
    Link().SetHookLocation(location);
    // Re-entry stored the address of the re-entry point as the program's PC.
    m_hookWorkspace = static_cast<std::uint16_t>(workspace);
    return SetRegisters(m_wp, m_pc, m_st);
}
