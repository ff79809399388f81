// The TMS9900 instruction interpreter.  Decoding follows the opcode map; each group's
// internal cycles sit next to its execution, and every memory access goes through the
// bus with the instruction's cycle counter.
#include "kelvo/target/Simulator.h"

#include <algorithm>

#include "kelvo/target/IdeCard.h"
#include "kelvo/target/UsbsmCard.h"

#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/Tms9901Card.h"
#include "kelvo/target/TraceLog.h"
#include "kelvo/target/VdpCard.h"

namespace {

constexpr std::uint16_t stL = 0x8000, stA = 0x4000, stEq = 0x2000, stC = 0x1000, stOv = 0x0800,
                        stOp = 0x0400, stX = 0x0200;

inline std::uint16_t ByteOf(std::uint16_t word, std::uint16_t address) {
    return address & 1 ? word & 0xFF : word >> 8;
}
inline std::uint16_t PutByte(std::uint16_t word, std::uint16_t address, std::uint16_t byte) {
    return address & 1 ? static_cast<std::uint16_t>((word & 0xFF00) | (byte & 0xFF))
                       : static_cast<std::uint16_t>((byte & 0xFF) << 8 | (word & 0xFF));
}

// Internal cycles of the two-operand instructions, the jumps and the >2000 group.
constexpr int kFormat1Cycles = 6;

}  // namespace

void CSimulator::SetCompareBits(std::uint16_t a, std::uint16_t b) {
    m_st &= static_cast<std::uint16_t>(~(stL | stA | stEq));
    if (a > b) m_st |= stL;
    if (static_cast<std::int16_t>(a) > static_cast<std::int16_t>(b)) m_st |= stA;
    if (a == b) m_st |= stEq;
}

std::uint16_t CSimulator::SetParity(std::uint8_t byte) {
    int bits = 0;
    for (std::uint8_t b = byte; b; b &= static_cast<std::uint8_t>(b - 1)) ++bits;
    if (bits & 1) m_st |= stOp; else m_st &= static_cast<std::uint16_t>(~stOp);
    return m_st;
}

template <CSimulator::FastMode M>
[[gnu::always_inline]] inline std::uint16_t CSimulator::FetchOperand(int field, int byteOperand, std::uint16_t& address,
                                                                     int* cycles) {
    const int reg = field & 15;
    const auto ra = static_cast<std::uint16_t>(m_wp + 2 * reg);
    auto rd = [&](int a) __attribute__((always_inline)) { return static_cast<std::uint16_t>(Read<M>(a, cycles)); };
    // Registers are the operands of most instructions: tested first.
    const int mode = (field >> 4) & 3;
    if (mode == 0) {
        address = ra;
        return rd(ra);
    }
    switch (mode) {
    case 1:
        address = rd(ra);
        return rd(address);
    case 2: {
        std::uint16_t index = 0;
        if (reg != 0) index = rd(ra);
        const std::uint16_t a = rd(m_pc);
        m_pc = static_cast<std::uint16_t>(m_pc + 2);
        address = static_cast<std::uint16_t>(a + index);
        return rd(address);
    }
    default: {
        const std::uint16_t r = rd(ra);
        address = r;
        const std::uint16_t v = rd(r);
        m_previousValue = r;  // the trace line of the increment shows the register's old value
        Write<M>(ra, static_cast<std::uint16_t>(r + (byteOperand ? 1 : 2)), cycles);
        return v;
    }
    }
}

// Device time and interrupts after each instruction; inlined into StepOne.  While nothing
// can happen on a ticking device before the time counted down runs out, and nothing changed
// their inputs (CDeviceChanges), the instruction's time is only counted: the devices' ticks
// would only add it up, and the interrupt request would come out as after the last tick.
[[gnu::always_inline]] inline void CSimulator::AdvanceAndInterrupt(int cycles) {
    EndInstructionFast();
    const std::int64_t ns = cycles * m_deviceTime.period;
    if (ns < m_deviceTime.left && m_deviceTime.changes == CDeviceChanges::Count()) {
        m_deviceTime.left -= ns;
        m_timeNs += ns;
        m_cycles += cycles;
        return;
    }
    TickDevices(cycles);
}

void CSimulator::TickDevices(int cycles) {
    CatchUpDevices();  // the instructions before this one
    if (!(m_plainRoster | m_plainFullRoster)) {
        AdvanceTime(cycles);
        m_cycles += cycles;
        const int level = PendingInterrupt();
        if (level != 0) TakeInterrupt(level, 0);
        return;
    }
    // What AdvanceTime and PendingInterrupt do with the roster as built (the IDE and USB-SM
    // cards when they are there, the RS232 card, the TMS9901 and the VDP tick in this
    // order; the VDP and the two cards drive lines), without their loops.  The two cards
    // add no cycles.
    const std::int64_t period = ClockPeriod();
    const std::int64_t ns = cycles * period;
    int lines = 0;
    if (m_plainFullRoster) lines = m_cardTime.Pass(ns);
    int c = cycles;
    c += m_plainRs232->CRS232Card::Tick(c, ns);
    c += m_plain9901->C9901Card::Tick(c, ns);
    c += m_plainVdp->CVdpCard::Tick(c, ns);
    m_timeNs += c * period;
    m_cycles += cycles;
    lines |= m_plainVdp->CVdpCard::GetInterruptLines();
    int level = m_plain9901->C9901Card::UpdateInterrupt(lines) ? 1 : 0;
    if (level != 0) {
        // Ticked again after every instruction while the request stands: the processor
        // takes it at the first instruction its mask lets it.
        if (m_console->m_nmiState != 0) level = NmiLevel(level);
        TakeInterrupt(level, 0);
        return;
    }
    if (m_console->m_nmiState != 0) m_console->m_nmiState = 1;  // NmiLevel(0)
    CountDownDevices(ClockPeriod());
}

void CSimulator::CountDownDevices(std::int64_t period) {
    // The devices' ticks would only add time up while an instruction's nanoseconds stay
    // below each of these (Tick and Pass, with time counted since given to them).
    if (period <= 0) return;
    std::int64_t quiet = m_plainFullRoster ? m_cardTime.left : INT64_MAX;
    CVdpCard& vdp = *m_plainVdp;
    const auto frame = static_cast<std::int64_t>(vdp.CurrentFramePeriod() - vdp.m_frameTime);
    quiet = std::min(quiet, frame + 1);
    C9901Card& tms9901 = *m_plain9901;
    const bool decrements = tms9901.m_decrementer != 0;
    if (decrements) quiet = std::min(quiet, (64 - static_cast<std::int64_t>(tms9901.m_prescaler)) * period);
    CRS232Card& rs232 = *m_plainRs232;
    for (int chip = 0; chip < 2; ++chip) {
        m_deviceTime.rs232Counts[chip] = rs232.m_interval[chip] != 0;
        if (m_deviceTime.rs232Counts[chip]) quiet = std::min(quiet, rs232.m_timer[chip] * period);
    }
    if (quiet <= 0) return;
    m_deviceTime.left = m_deviceTime.set = quiet;
    m_deviceTime.period = period;
    m_deviceTime.tms9901Counts = decrements;
    m_deviceTime.changes = CDeviceChanges::Count();
}

void CSimulator::CatchUpLag() {
    // Every instruction since the count-down was worked out ran at its period, and none
    // reached a device's next event: each tick would have added its time, nothing else.
    const std::int64_t lag = m_deviceTime.set - m_deviceTime.left;
    const std::int64_t cycles = lag / m_deviceTime.period;
    if (m_plainFullRoster) m_cardTime.left -= lag;
    for (int chip = 0; chip < 2; ++chip)
        if (m_deviceTime.rs232Counts[chip]) m_plainRs232->m_timer[chip] -= static_cast<int>(cycles);
    if (m_deviceTime.tms9901Counts) m_plain9901->m_prescaler += static_cast<std::uint32_t>(cycles);
    m_plainVdp->m_frameTime += static_cast<std::uint64_t>(lag);
}

// One instruction: decoding, execution and its memory accesses, with its cycles added to c,
// in the way of accessing memory its start chose.  Each way is one function of its own, out
// of line: inlined into the run loops, the interpreter's registers spilled.
[[gnu::always_inline]] inline void CSimulator::Interpret(int& c) {
    switch (m_live.mode) {
    case FastMode::plain: InterpretIn<FastMode::plain>(c); break;
    case FastMode::hits: InterpretIn<FastMode::hits>(c); break;
    default: InterpretIn<FastMode::checked>(c); break;
    }
}

template <CSimulator::FastMode M> void CSimulator::InterpretIn(int& c) {
    int* const cy = &c;
    auto rd = [&](int a) __attribute__((always_inline)) { return static_cast<std::uint16_t>(Read<M>(a, cy)); };
    auto wr = [&](int a, int v) __attribute__((always_inline)) { Write<M>(a, static_cast<std::uint16_t>(v), cy); };
    auto reg = [&](int n) __attribute__((always_inline)) { return (m_wp + 2 * n) & 0xFFFF; };
    auto compare0 = [&](std::uint16_t v) __attribute__((always_inline)) {
        // L> for any non-zero value, A> for a positive one, EQ for zero.
        m_st = static_cast<std::uint16_t>((m_st & ~(stL | stA | stEq)) | (v != 0 ? stL : 0) |
                                          (static_cast<std::int16_t>(v) > 0 ? stA : 0) | (v == 0 ? stEq : 0));
    };
    auto flag = [&](std::uint16_t bit, bool on) __attribute__((always_inline)) {
        if (on) m_st |= bit; else m_st &= static_cast<std::uint16_t>(~bit);
    };
    auto immediate = [&]() __attribute__((always_inline)) {
        const std::uint16_t i = rd(m_pc);
        m_pc = static_cast<std::uint16_t>(m_pc + 2);
        return i;
    };

    std::uint16_t w;
    if (m_idle) {
        w = 0x0340;
    } else {
        w = rd(m_pc);
        ++m_instructionCount;
    }
    m_pc = static_cast<std::uint16_t>(m_pc + 2);

    // X comes back here with the instruction its operand holds (in the >0400 group).
decode:
    if (w >= 0x4000) {
        // Two-operand instructions; odd opcodes (bit 12) are the byte forms.
        const int op = w >> 12;
        const bool byte = op & 1;
        std::uint16_t sa, da;
        const std::uint16_t sw = FetchOperand<M>(w & 0x3F, byte, sa, cy);
        const std::uint16_t dw = FetchOperand<M>((w >> 6) & 0x3F, byte, da, cy);
        m_previousValue = dw;
        c += kFormat1Cycles;
        if (!byte) {
            const std::uint32_t s = sw, d = dw;
            std::uint32_t r = 0;
            switch (op) {
            case 0x4: r = d & ~s; break;
            case 0x6: r = d - s; break;
            case 0x8: SetCompareBits(sw, dw); return;
            case 0xA: r = d + s; break;
            case 0xC: r = s; break;
            default:  r = d | s; break;  // SOC
            }
            const auto result = static_cast<std::uint16_t>(r);
            compare0(result);
            if (op == 0x6) {
                flag(stC, d >= s);
                flag(stOv, ((s ^ d) & 0x8000) && ((result ^ d) & 0x8000));
            } else if (op == 0xA) {
                flag(stC, r > 0xFFFF);
                flag(stOv, !((s ^ d) & 0x8000) && ((result ^ d) & 0x8000));
            }
            wr(da, result);
        } else {
            const std::uint32_t s = ByteOf(sw, sa), d = ByteOf(dw, da);
            std::uint32_t r = 0;
            switch (op) {
            case 0x5: r = d & ~s; break;
            case 0x7: r = d - s; break;
            case 0x9:
                SetCompareBits(static_cast<std::uint16_t>(s << 8), static_cast<std::uint16_t>(d << 8));
                SetParity(static_cast<std::uint8_t>(s));
                return;
            case 0xB: r = d + s; break;
            case 0xD: r = s; break;
            default:  r = d | s; break;  // SOCB
            }
            const auto result = static_cast<std::uint8_t>(r);
            compare0(static_cast<std::uint16_t>(result << 8));
            SetParity(result);
            if (op == 0x7) {
                flag(stC, d >= s);
                flag(stOv, ((s ^ d) & 0x80) && ((result ^ d) & 0x80));
            } else if (op == 0xB) {
                flag(stC, r > 0xFF);
                flag(stOv, !((s ^ d) & 0x80) && ((result ^ d) & 0x80));
            }
            wr(da, PutByte(dw, da, result));
        }
        return;
    }

    if (w >= 0x2000) {
        const int op = (w >> 10) & 7;
        const int d = (w >> 6) & 15;
        const int rdAddr = reg(d);
        const int k = d ? d : 16;
        // LDCR and STCR of 1 to 8 bits have byte operands.
        const bool byte = (op == 4 || op == 5) && k <= 8;
        std::uint16_t ea;
        const std::uint16_t s = FetchOperand<M>(w & 0x3F, byte, ea, cy);
        switch (op) {
        case 0: {  // COC
            const std::uint16_t r = rd(rdAddr);
            flag(stEq, (s & ~r & 0xFFFF) == 0);
            m_previousValue = s;
            c += 8;
            break;
        }
        case 1: {  // CZC
            const std::uint16_t r = rd(rdAddr);
            flag(stEq, (s & r) == 0);
            m_previousValue = s;
            c += 8;
            break;
        }
        case 2: {  // XOR
            const auto r = static_cast<std::uint16_t>(rd(rdAddr) ^ s);
            m_previousValue = s;
            wr(rdAddr, r);
            compare0(r);
            c += 6;
            break;
        }
        case 3: {  // XOP
            const std::uint16_t nwp = rd(0x0040 + 4 * d);
            wr(nwp + 26, m_wp);
            wr(nwp + 28, m_pc);
            wr(nwp + 30, m_st);
            wr(nwp + 22, ea);
            m_wp = nwp;
            m_pc = rd(0x0042 + 4 * d);
            m_st |= stX;
            c += 20;
            break;
        }
        case 4: {  // LDCR
            const std::uint16_t value = byte ? ByteOf(s, ea) : s;
            m_previousValue = s;
            CruOut(0, value, k);
            compare0(byte ? static_cast<std::uint16_t>(value << 8) : value);
            if (byte) SetParity(static_cast<std::uint8_t>(value));
            c += 14 + 2 * k;
            break;
        }
        case 5: {  // STCR
            const auto bits = static_cast<std::uint16_t>(CruIn(0, k) & ((1u << k) - 1));
            m_previousValue = s;
            std::uint16_t word;
            if (byte) {
                word = PutByte(s, ea, bits);
                compare0(static_cast<std::uint16_t>(bits << 8));
                SetParity(static_cast<std::uint8_t>(bits));
            } else {
                word = bits;
                compare0(word);
            }
            wr(ea, word);
            c += k <= 7 ? 34 : k == 8 ? 36 : k <= 15 ? 50 : 52;
            break;
        }
        case 6: {  // MPY
            const std::uint16_t r = rd(rdAddr);
            const std::uint32_t product = static_cast<std::uint32_t>(r) * s;
            m_previousValue = r;
            wr(rdAddr, static_cast<std::uint16_t>(product >> 16));
            wr(rdAddr + 2, static_cast<std::uint16_t>(product));
            c += 42;
            break;
        }
        default: {  // DIV
            const std::uint16_t r = rd(rdAddr);
            m_previousValue = r;
            if (r >= s) {
                m_st |= stOv;
                c += 10;
                break;
            }
            const std::uint16_t low = rd(rdAddr + 2);
            const std::uint32_t dividend = static_cast<std::uint32_t>(r) << 16 | low;
            wr(rdAddr, static_cast<std::uint16_t>(dividend / s));
            m_previousValue = low;
            wr(rdAddr + 2, static_cast<std::uint16_t>(dividend % s));
            m_st &= static_cast<std::uint16_t>(~stOv);
            c += 100;
            break;
        }
        }
        return;
    }

    if (w >= 0x1000) {
        const int op = w >> 8;
        if (op <= 0x1C) {
            const std::uint16_t st = m_st;
            const bool l = st & stL, a = st & stA, eq = st & stEq;
            bool taken;
            switch (op) {
            case 0x10: taken = true; break;              // JMP
            case 0x11: taken = !a && !eq; break;         // JLT
            case 0x12: taken = !l; break;                // JLE
            case 0x13: taken = eq; break;                // JEQ
            case 0x14: taken = l || eq; break;           // JHE
            case 0x15: taken = a; break;                 // JGT
            case 0x16: taken = !eq; break;               // JNE
            case 0x17: taken = !(st & stC); break;       // JNC
            case 0x18: taken = st & stC; break;          // JOC
            case 0x19: taken = !(st & stOv); break;      // JNO
            case 0x1A: taken = !l && !eq; break;         // JL
            case 0x1B: taken = l; break;                 // JH
            default:   taken = st & stOp; break;         // JOP
            }
            if (taken) {
                m_pc = static_cast<std::uint16_t>(m_pc + 2 * static_cast<std::int8_t>(w & 0xFF));
                c += 8;
            } else {
                c += 6;
            }
        } else {
            const int displacement = w & 0xFF;
            if (op == 0x1D) {
                CruOut(displacement, 1, 1);
            } else if (op == 0x1E) {
                CruOut(displacement, 0, 1);
            } else {
                const int bit = CruIn(displacement, 1);
                m_previousValue = m_st;
                flag(stEq, bit & 1);
            }
            c += 8;
        }
        return;
    }

    if (w >= 0x0C00) {
        c += 4;
    } else if (w >= 0x0800) {
        // Shifts: SRA, SRL, SLA, SRC.
        const int op = (w >> 8) & 3;
        const int ra = reg(w & 15);
        const std::uint16_t v = rd(ra);
        m_previousValue = v;
        int k = (w >> 4) & 15;
        if (k == 0) k = rd(m_wp) & 15;
        if (k == 0) k = 16;
        std::uint16_t r;
        bool carry;
        switch (op) {
        case 0:
            r = static_cast<std::uint16_t>(k == 16 ? (v & 0x8000 ? 0xFFFF : 0) : static_cast<std::int16_t>(v) >> k);
            carry = (v >> (k - 1)) & 1;
            break;
        case 1:
            r = static_cast<std::uint16_t>(k == 16 ? 0 : v >> k);
            carry = (v >> (k - 1)) & 1;
            break;
        case 2:
            r = static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) << k);
            carry = (v >> (16 - k)) & 1;
            flag(stOv, (r ^ v) & 0x8000);
            break;
        default:
            r = static_cast<std::uint16_t>((v >> (k & 15)) | (static_cast<std::uint32_t>(v) << (16 - k)));
            carry = (v >> (k - 1)) & 1;
            break;
        }
        wr(ra, r);
        compare0(r);
        flag(stC, carry);
        c += 6 + 2 * k;
    } else if (w >= 0x0400) {
        const int sub = w & 0xFFC0;
        if (sub >= 0x0780) {
            c += 4;
            return;
        }
        std::uint16_t ea;
        const std::uint16_t v = FetchOperand<M>(w & 0x3F, 0, ea, cy);
        switch (sub) {
        case 0x0480:  // X
            w = v;
            c += 8;
            goto decode;
        case 0x0400: {  // BLWP
            const std::uint16_t pc = rd(ea + 2);
            wr(v + 26, m_wp);
            wr(v + 28, m_pc);
            wr(v + 30, m_st);
            m_wp = v;
            m_pc = pc;
            c += 14;
            break;
        }
        case 0x0440: m_pc = ea; c += 4; break;  // B
        case 0x0680: {                          // BL
            m_previousValue = static_cast<std::uint16_t>(Read<M>(reg(11), nullptr));
            wr(reg(11), m_pc);
            m_pc = ea;
            c += 6;
            break;
        }
        default: {
            m_previousValue = v;
            std::uint16_t r = v;
            bool write = true;
            int cycles = 4;
            switch (sub) {
            case 0x04C0: r = 0; break;  // CLR
            case 0x0500:                // NEG
                r = static_cast<std::uint16_t>(-v);
                compare0(r);
                flag(stOv, v == 0x8000);
                cycles = 6;
                break;
            case 0x0540: r = static_cast<std::uint16_t>(~v); compare0(r); break;  // INV
            case 0x0580:                                                         // INC
                r = static_cast<std::uint16_t>(v + 1);
                compare0(r);
                flag(stC, v == 0xFFFF);
                flag(stOv, v == 0x7FFF);
                break;
            case 0x05C0:  // INCT
                r = static_cast<std::uint16_t>(v + 2);
                compare0(r);
                flag(stC, v >= 0xFFFE);
                flag(stOv, v == 0x7FFE || v == 0x7FFF);
                break;
            case 0x0600:  // DEC
                r = static_cast<std::uint16_t>(v - 1);
                compare0(r);
                flag(stC, v != 0);
                flag(stOv, v == 0x8000);
                break;
            case 0x0640:  // DECT
                r = static_cast<std::uint16_t>(v - 2);
                compare0(r);
                flag(stC, v >= 2);
                flag(stOv, v == 0x8000 || v == 0x8001);
                break;
            case 0x06C0: r = static_cast<std::uint16_t>(v << 8 | v >> 8); break;  // SWPB
            case 0x0700: r = 0xFFFF; break;                                       // SETO
            default:                                                              // ABS
                write = (v & 0x8000) != 0;
                if (write) r = static_cast<std::uint16_t>(-v);
                compare0(r);
                flag(stOv, v == 0x8000);
                cycles = 8;
                break;
            }
            if (write) wr(ea, r);
            c += cycles;
            break;
        }
        }
    } else if (w >= 0x0300) {
        switch (w & 0xFFE0) {
        case 0x0300: {  // LIMI
            const std::uint16_t i = immediate();
            m_previousValue = m_st;
            m_st = static_cast<std::uint16_t>((m_st & ~0x000F) | (i & 0x000F));
            c += 12;
            break;
        }
        case 0x0320: c += 4; break;
        case 0x0340:  // IDLE
            m_idle = 1;
            m_pc = static_cast<std::uint16_t>(m_pc - 2);
            c += 10;
            break;
        case 0x0360: m_st &= static_cast<std::uint16_t>(~0x000F); c += 10; break;  // RSET
        case 0x0380: {                                                            // RTWP
            const std::uint16_t old = m_wp;
            m_wp = rd(old + 26);
            m_pc = rd(old + 28);
            m_st = rd(old + 30);
            c += 6;
            break;
        }
        default: c += 10; break;  // CKON, CKOF, LREX
        }
    } else if (w >= 0x0200) {
        const int ra = reg(w & 15);
        switch (w & 0xFFE0) {
        case 0x0200: {  // LI
            const std::uint16_t i = immediate();
            m_previousValue = static_cast<std::uint16_t>(Read<M>(ra, nullptr));
            wr(ra, i);
            compare0(i);
            c += 6;
            break;
        }
        case 0x0220: {  // AI
            const std::uint16_t r = rd(ra);
            const std::uint16_t i = immediate();
            const std::uint32_t sum = static_cast<std::uint32_t>(r) + i;
            const auto result = static_cast<std::uint16_t>(sum);
            m_previousValue = r;
            wr(ra, result);
            compare0(result);
            flag(stC, sum > 0xFFFF);
            flag(stOv, !((r ^ i) & 0x8000) && ((result ^ r) & 0x8000));
            c += 6;
            break;
        }
        case 0x0240:    // ANDI
        case 0x0260: {  // ORI
            const std::uint16_t r = rd(ra);
            const std::uint16_t i = immediate();
            const auto result = static_cast<std::uint16_t>((w & 0xFFE0) == 0x0240 ? r & i : r | i);
            m_previousValue = r;
            wr(ra, result);
            compare0(result);
            c += 6;
            break;
        }
        case 0x0280: {  // CI
            const std::uint16_t r = rd(ra);
            const std::uint16_t i = immediate();
            m_previousValue = r;
            SetCompareBits(r, i);
            c += 6;
            break;
        }
        case 0x02A0:    // STWP
        case 0x02C0: {  // STST
            m_previousValue = static_cast<std::uint16_t>(Read<M>(ra, nullptr));
            wr(ra, (w & 0xFFE0) == 0x02A0 ? m_wp : m_st);
            c += 4;
            break;
        }
        default: {  // LWPI
            const std::uint16_t i = immediate();
            m_previousValue = m_wp;
            m_wp = i;
            c += 6;
            break;
        }
        }
    }
    // >0000->01FF: undefined, no operation and no internal cycles.
}

// One instruction whole: what ExecuteInstruction does, and what Execute's loop repeats.
[[gnu::always_inline]] inline void CSimulator::StepOne() {
    m_instructionAddress = m_pc;
    // Whatever the application changed since the last instruction is looked at once here.
    BeginInstruction();
    int c = 0;
    Interpret(c);
    AdvanceAndInterrupt(c);
}

void CSimulator::ExecuteInstruction() {
    StepOne();
    SetDownDecoding();
}

template <bool kTrace, bool kPcStops>
CSimulator::ExecuteResult CSimulator::ExecuteLoop(std::uint32_t count, std::int64_t cycleLimit,
                                                  const std::uint64_t* pcStops, CTraceLog* trace) {
    std::uint32_t ran = 0;
    while (ran < count) {
        if constexpr (kTrace) {
            SetDownDecoding();  // the trace's hooks may look at the devices
            trace->LogInstruction(m_pc);
        }
        StepOne();
        ++ran;
        if (m_ctx->m_pStopBp) return {ran, executeBreakpoint};
        if constexpr (kPcStops)
            if (BreakpointMayStand(pcStops, m_pc & 0xFFFEu)) return {ran, executePc};
        if (m_cycles >= cycleLimit) return {ran, executeCycles};
    }
    return {ran, executeCount};
}

// The loop without what is not asked for: no trace call and no PC test per instruction.
CSimulator::ExecuteResult CSimulator::Execute(std::uint32_t count, std::int64_t cycleLimit,
                                              const std::uint64_t* pcStops, CTraceLog* trace) {
    ExecuteResult result;
    if (trace)
        result = pcStops ? ExecuteLoop<true, true>(count, cycleLimit, pcStops, trace)
                         : ExecuteLoop<true, false>(count, cycleLimit, pcStops, trace);
    else
        result = pcStops ? ExecuteLoop<false, true>(count, cycleLimit, pcStops, trace)
                         : ExecuteLoop<false, false>(count, cycleLimit, pcStops, trace);
    SetDownDecoding();  // as the last access of the run left it
    return result;
}
