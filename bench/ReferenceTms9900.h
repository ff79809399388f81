/*
 * Executes TMS9900 machine words held in a word array and keeps totals of cycles, instructions and
 * hits beside it. The owner loads words, sets pc, wp and st, then calls Run, which picks the
 * counting or the plain Loop. Loop copies the registers and the cycle total into a Core, whose
 * Step fetches one opcode and hands it to the routine for its group, and copies them back once the
 * count is done. Memory and hit tables are reached through pointers and change as the run goes.
 * Workspace registers live in that memory, so using one costs cycles like any other access.
 */
#pragma once
// A yardstick for the simulator's speed, not a second interpreter: the plainest TMS9900
// loop one would write (flat 64 KB memory of words, one switch on the opcode's top byte,
// the status bits worked out by every result, the registers in locals while it runs, the
// same cycle counting as the simulator's console memory and the same saturating hit
// counters), and nothing else: no devices, one figure of cycles per access, no
// breakpoints, no interrupts.  The benchmarks run it on the same program beside the
// simulator, so that a ratio of the two holds on a machine whose speed swings.  What it
// leaves out (CRU, XOP, MPY, DIV, IDLE and the like) runs as no operation.
#include <array>
#include <cstdint>
#include <vector>

class CReferenceTms9900 {
public:
    // Cycles of one word access (the console's 16-bit memory without wait states).
    explicit CReferenceTms9900(int accessCycles = 2) : m_access(accessCycles) {}

    // The low address bit drops out of the index, so >8320 and >8321 both select words[0x4190];
    // the byte instructions pick their half from the address themselves.
    std::array<std::uint16_t, 0x8000> words{};  // by address / 2
    std::uint16_t pc = 0, wp = 0, st = 0;
    std::int64_t cycles = 0;
    std::uint32_t instructions = 0;
    // Saturating counters per word (index: address / 2), as the debugger counts: the
    // opcode and the two words after it count as execution, other reads as reads.
    bool counting = false;
    std::vector<std::uint16_t> readHits = std::vector<std::uint16_t>(0x8000),
                               writeHits = std::vector<std::uint16_t>(0x8000),
                               executeHits = std::vector<std::uint16_t>(0x8000);

    // Stores the words upward from at, wrapping from >FFFE to >0000. It leaves pc and wp alone, so
    // the caller must set them before Run.
    void Load(std::uint16_t at, const std::vector<std::uint16_t>& program) {
        for (std::uint16_t w : program) {
            words[at >> 1] = w;
            at = static_cast<std::uint16_t>(at + 2);
        }
    }

    // Tests counting once per call, not once per instruction; a change to it takes effect at the
    // next Run. Registers and totals carry over, so successive calls continue the same program.
    void Run(std::uint32_t count) {
        if (counting)
            Loop<true>(count);
        else
            Loop<false>(count);
    }

private:
    static constexpr std::uint16_t L = 0x8000, A = 0x4000, EQ = 0x2000, C = 0x1000, OV = 0x0800, OP = 0x0400;

    // The machine while a run lasts: everything in locals of one function (Loop), as a
    // switch interpreter is written.
    template <bool kCounting> struct Core {
        std::uint16_t* mem;
        std::uint16_t *readHits, *writeHits, *executeHits;
        int access;
        std::uint16_t pc, wp, st, instruction = 0;
        std::int64_t cycles;

        // Adds 0 once the counter holds 0xFFFF, so a full counter stays full instead of wrapping
        // to 0.
        [[gnu::always_inline]] static void Bump(std::uint16_t& c) { c = static_cast<std::uint16_t>(c + (c != 0xFFFF)); }

        [[gnu::always_inline]] std::uint16_t Peek(std::uint16_t a) const { return mem[a >> 1]; }
        [[gnu::always_inline]] std::uint16_t Read(std::uint16_t a) {
            cycles += access;
            // The 16-bit difference is 0, 2 or 4 for the opcode and the two words after it. With
            // the instruction at >0100, >0104 gives 4 and counts as execution, >0106 gives 6 and
            // counts as a read, and >00FE wraps to 0xFFFE, a read too. Operand data lying within
            // those three words therefore also counts as execution.
            if (kCounting) Bump(static_cast<std::uint16_t>((a & 0xFFFE) - instruction) < 6 ? executeHits[a >> 1] : readHits[a >> 1]);
            return mem[a >> 1];
        }
        [[gnu::always_inline]] void Write(std::uint16_t a, std::uint16_t v) {
            cycles += access;
            if (kCounting) Bump(writeHits[a >> 1]);
            mem[a >> 1] = v;
        }
        [[gnu::always_inline]] std::uint16_t Next() {
            const std::uint16_t w = Read(pc);
            pc = static_cast<std::uint16_t>(pc + 2);
            return w;
        }
        [[gnu::always_inline]] std::uint16_t Reg(int n) const { return static_cast<std::uint16_t>(wp + 2 * n); }

        // A general operand (Ts/S or Td/D with its register): its address, and the register's
        // increment done.
        [[gnu::always_inline]] std::uint16_t Address(int field, bool byte) {
            const int r = field & 15;
            switch (field >> 4 & 3) {
            case 0: return Reg(r);
            case 1: return Read(Reg(r));
            case 2: {
                const std::uint16_t base = Next();
                // Register 0 cannot index: with r at 0 the word after the opcode is the address
                // itself, and no register read is charged.
                return static_cast<std::uint16_t>(base + (r ? Read(Reg(r)) : 0));
            }
            default: {
                const std::uint16_t a = Read(Reg(r));
                // The register is stepped here, before the operand is read, while the caller gets
                // the old value as its address.
                Write(Reg(r), static_cast<std::uint16_t>(a + (byte ? 1 : 2)));
                return a;
            }
            }
        }
        // Sets the three comparison bits as Compare(v, 0) would and leaves carry, overflow, parity
        // and the interrupt mask as they were. For 0x8000 that is L without A: nonzero, but
        // negative as a signed number.
        [[gnu::always_inline]] void Compare0(std::uint16_t v) {
            st = static_cast<std::uint16_t>(st & ~(L | A | EQ));
            if (v != 0) st |= L;
            if (static_cast<std::int16_t>(v) > 0) st |= A;
            if (v == 0) st |= EQ;
        }
        [[gnu::always_inline]] void Compare(std::uint16_t a, std::uint16_t b) {
            st = static_cast<std::uint16_t>(st & ~(L | A | EQ));
            if (a > b) st |= L;
            if (static_cast<std::int16_t>(a) > static_cast<std::int16_t>(b)) st |= A;
            if (a == b) st |= EQ;
        }
        [[gnu::always_inline]] void Flag(std::uint16_t bit, bool on) { st = static_cast<std::uint16_t>(on ? st | bit : st & ~bit); }
        [[gnu::always_inline]] void Parity(std::uint8_t b) { Flag(OP, __builtin_parity(b)); }

        // The source is addressed and read before the destination is addressed, so in MOV
        // *R1+,*R1+ the destination uses the R1 already stepped by the source. The cycles added
        // here come on top of the accesses: MOV R1,R2 at 2 cycles each takes 4 * 2 + 6 = 14.
        [[gnu::always_inline]] void TwoOperands(std::uint16_t w) {
            const int op = w >> 12;
            const bool byte = op & 1;
            const std::uint16_t sa = Address(w & 0x3F, byte);
            const std::uint16_t sw = Read(sa);
            const std::uint16_t da = Address(w >> 6 & 0x3F, byte);
            const std::uint16_t dw = Read(da);
            cycles += 6;
            // A byte operand is moved to the high half with zeros below, so that the 16-bit sign,
            // carry and overflow tests serve bytes too: 0xFF00 + 0x0100 is 0x10000, which gives
            // carry and a zero result.
            const std::uint32_t s = byte ? (sa & 1 ? sw & 0xFF : sw >> 8) << 8 : sw;
            const std::uint32_t d = byte ? (da & 1 ? dw & 0xFF : dw >> 8) << 8 : dw;
            std::uint32_t r;
            switch (op & ~1) {
            case 0x4: r = d & ~s; break;
            case 0x6: r = d - s; break;
            case 0x8:
                Compare(static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(d));
                if (byte) Parity(static_cast<std::uint8_t>(s >> 8));
                return;
            case 0xA: r = d + s; break;
            case 0xC: r = s; break;
            default: r = d | s; break;
            }
            const auto result = static_cast<std::uint16_t>(r);
            Compare0(result);
            if (byte) Parity(static_cast<std::uint8_t>(result >> 8));
            if ((op & ~1) == 0x6) {
                // Carry after a subtraction means no borrow. Overflow needs operands of different
                // sign and a result whose sign differs from the destination's, as in 0x8000 - 1 =
                // 0x7FFF.
                Flag(C, d >= s);
                Flag(OV, ((s ^ d) & 0x8000) && ((result ^ d) & 0x8000));
            } else if ((op & ~1) == 0xA) {
                Flag(C, r > 0xFFFF);
                Flag(OV, !((s ^ d) & 0x8000) && ((result ^ d) & 0x8000));
            }
            std::uint16_t out = result;
            // Memory is written by whole words, so the other byte comes from the destination word
            // read earlier. With dw 0x1234 and result 0xAB00, an odd address stores 0x12AB and an
            // even one 0xAB34.
            if (byte) out = da & 1 ? static_cast<std::uint16_t>((dw & 0xFF00) | result >> 8)
                                   : static_cast<std::uint16_t>((result & 0xFF00) | (dw & 0xFF));
            Write(da, out);
        }

        // The displacement is a signed count of words from the address after the jump, since Step
        // has already advanced pc. For 0x10FD at >0104 that is >0106 - 6 = >0100.
        [[gnu::always_inline]] void Jump(std::uint16_t w, bool taken) {
            if (taken) pc = static_cast<std::uint16_t>(pc + 2 * static_cast<std::int8_t>(w & 0xFF));
            cycles += taken ? 8 : 6;
        }

        // The operand is addressed and read before the opcode is decoded, so B, CLR and SETO pay
        // for that read as well, though they do not use the value.
        [[gnu::always_inline]] void OneOperand(std::uint16_t w) {
            const std::uint16_t ea = Address(w & 0x3F, false);
            const std::uint16_t v = Read(ea);
            switch (w & 0xFFC0) {
            case 0x0400:  // BLWP
                // Offsets 26, 28 and 30 are R13, R14 and R15 of the new workspace, whose address
                // is v. wp must still hold the old workspace here, and pc the return address, so
                // both are replaced only after being saved.
                Write(static_cast<std::uint16_t>(v + 26), wp);
                Write(static_cast<std::uint16_t>(v + 28), pc);
                Write(static_cast<std::uint16_t>(v + 30), st);
                pc = Read(static_cast<std::uint16_t>(ea + 2));
                wp = v;
                cycles += 14;
                return;
            case 0x0440: pc = ea; cycles += 4; return;  // B
            case 0x0680: Write(Reg(11), pc); pc = ea; cycles += 6; return;  // BL
            case 0x04C0: Write(ea, 0); break;  // CLR
            // 0x8000 is the one value whose negation does not fit; it comes out as 0x8000 again
            // and sets overflow.
            case 0x0500: Compare0(static_cast<std::uint16_t>(-v)); Flag(OV, v == 0x8000); Write(ea, static_cast<std::uint16_t>(-v)); cycles += 2; break;
            case 0x0540: Compare0(static_cast<std::uint16_t>(~v)); Write(ea, static_cast<std::uint16_t>(~v)); break;
            case 0x0580:  // INC
            case 0x05C0:  // INCT
            case 0x0600:  // DEC
            case 0x0640: {  // DECT
                const int delta = (w & 0xFFC0) == 0x0580 ? 1 : (w & 0xFFC0) == 0x05C0 ? 2 : (w & 0xFFC0) == 0x0600 ? -1 : -2;
                const auto r = static_cast<std::uint16_t>(v + delta);
                Compare0(r);
                if (delta > 0) {
                    Flag(C, v + delta > 0xFFFF);
                    Flag(OV, !(v & 0x8000) && (r & 0x8000));
                } else {
                    // Carry means no borrow: 1 - 1 sets it, 0 - 1 clears it.
                    Flag(C, v >= -delta);
                    Flag(OV, (v & 0x8000) && !(r & 0x8000));
                }
                Write(ea, r);
                break;
            }
            case 0x06C0: Write(ea, static_cast<std::uint16_t>(v << 8 | v >> 8)); break;  // SWPB
            case 0x0700: Write(ea, 0xFFFF); break;  // SETO
            case 0x0740:  // ABS
                // The status describes the value before the change, so a negative operand leaves A
                // clear; a positive one is not written back.
                Compare0(v);
                Flag(OV, v == 0x8000);
                if (v & 0x8000) Write(ea, static_cast<std::uint16_t>(-v));
                cycles += 4;
                break;
            // An opcode without a case, such as 0x0480, has still had its operand fetched, so an
            // address word is skipped and an autoincrement done.
            default: break;
            }
            cycles += 4;
        }

        [[gnu::always_inline]] void Shift(std::uint16_t w) {
            const std::uint16_t ra = Reg(w & 15);
            const std::uint16_t v = Read(ra);
            int k = w >> 4 & 15;
            // A zero count field takes the count from the low four bits of R0, at the cost of one
            // more access; if those are zero too, the shift is by 16.
            if (k == 0) k = Read(Reg(0)) & 15;
            if (k == 0) k = 16;
            std::uint16_t r;
            bool carry;
            switch (w >> 8 & 3) {
            case 0: r = static_cast<std::uint16_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(v)) >> k); carry = v >> (k - 1) & 1; break;
            case 1: r = static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) >> k); carry = v >> (k - 1) & 1; break;
            case 2:
                r = static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) << k);
                carry = v >> (16 - k) & 1;
                // Compare0 below does not touch overflow, so this setting survives it; the other
                // three shifts leave the bit unchanged.
                Flag(OV, (r ^ v) & 0x8000);
                break;
            default:
                // Masking the count turns a rotation by 16 into the value itself. For k = 4,
                // 0x1234 becomes 0x0123 | 0x4000 = 0x4123.
                r = static_cast<std::uint16_t>((v >> (k & 15)) | (static_cast<std::uint32_t>(v) << (16 - k)));
                carry = v >> (k - 1) & 1;
                break;
            }
            Write(ra, r);
            Compare0(r);
            Flag(C, carry);
            cycles += 6 + 2 * k;
        }

        [[gnu::always_inline]] void Immediate(std::uint16_t w) {
            const std::uint16_t ra = Reg(w & 15);
            switch (w & 0xFFE0) {
            case 0x0200: {  // LI
                const std::uint16_t i = Next();
                Write(ra, i);
                Compare0(i);
                cycles += 6;
                return;
            }
            case 0x0220: {  // AI
                const std::uint16_t r = Read(ra), i = Next();
                const std::uint32_t sum = std::uint32_t{r} + i;
                const auto result = static_cast<std::uint16_t>(sum);
                Write(ra, result);
                Compare0(result);
                Flag(C, sum > 0xFFFF);
                Flag(OV, !((r ^ i) & 0x8000) && ((result ^ r) & 0x8000));
                cycles += 6;
                return;
            }
            case 0x0240:
            case 0x0260: {  // ANDI, ORI
                const std::uint16_t r = Read(ra), i = Next();
                const auto result = static_cast<std::uint16_t>((w & 0xFFE0) == 0x0240 ? r & i : r | i);
                Write(ra, result);
                Compare0(result);
                cycles += 6;
                return;
            }
            case 0x0280: {  // CI
                const std::uint16_t r = Read(ra), i = Next();
                Compare(r, i);
                cycles += 6;
                return;
            }
            case 0x02E0: wp = Next(); cycles += 6; return;  // LWPI
            // Only the low four status bits, the interrupt mask, are replaced.
            case 0x0300: st = static_cast<std::uint16_t>((st & ~0xF) | (Next() & 0xF)); cycles += 12; return;  // LIMI
            case 0x0380: {  // RTWP
                // Undoes BLWP from R13, R14 and R15. The old pointer is kept because wp changes
                // before the other two are read.
                const std::uint16_t old = wp;
                wp = Read(static_cast<std::uint16_t>(old + 26));
                pc = Read(static_cast<std::uint16_t>(old + 28));
                st = Read(static_cast<std::uint16_t>(old + 30));
                cycles += 6;
                return;
            }
            default: cycles += 6; return;
            }
        }

        // pc moves past the opcode before dispatch, so that Next finds the operand words and jumps
        // count from the following word. instruction keeps the opcode's own address for Read's
        // execution test.
        [[gnu::always_inline]] void Step() {
            instruction = pc;
            const std::uint16_t w = Peek(pc);
            cycles += access;
            if (kCounting) Bump(executeHits[pc >> 1]);
            pc = static_cast<std::uint16_t>(pc + 2);
            switch (w >> 8) {
            case 0x40 ... 0xFF: TwoOperands(w); return;
            case 0x10: Jump(w, true); return;
            case 0x11: Jump(w, !(st & (A | EQ))); return;
            case 0x12: Jump(w, !(st & L)); return;
            case 0x13: Jump(w, st & EQ); return;
            case 0x14: Jump(w, st & (L | EQ)); return;
            case 0x15: Jump(w, st & A); return;
            case 0x16: Jump(w, !(st & EQ)); return;
            case 0x17: Jump(w, !(st & C)); return;
            case 0x18: Jump(w, st & C); return;
            case 0x19: Jump(w, !(st & OV)); return;
            case 0x1A: Jump(w, !(st & (L | EQ))); return;
            case 0x1B: Jump(w, st & L); return;
            case 0x1C: Jump(w, st & OP); return;
            case 0x08 ... 0x0B: Shift(w); return;
            case 0x04 ... 0x07: OneOperand(w); return;
            case 0x02 ... 0x03: Immediate(w); return;
            // No operand is fetched here, so execution goes on at the word right after the opcode,
            // even if that word was meant as an operand address.
            default: cycles += 6; return;
            }
        }
    };

    template <bool kCounting> void Loop(std::uint32_t count) {
        // The initializers follow Core's member order, with the 0 going to instruction; reordering
        // Core's fields means reordering these.
        Core<kCounting> s{words.data(), readHits.data(), writeHits.data(), executeHits.data(), m_access, pc, wp, st, 0, cycles};
        for (std::uint32_t i = 0; i < count; ++i) s.Step();
        pc = s.pc;
        wp = s.wp;
        st = s.st;
        cycles = s.cycles;
        instructions += count;
    }

    int m_access;
};
