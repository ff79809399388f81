// The TMS9900 instruction interpreter and the run of instructions, a template by way of
// accessing memory (FastMode), each instantiated in a file of its own (SimulatorRun*.cpp)
// so that the four compile side by side.  Decoding follows the opcode map; each group's
// internal cycles sit next to its execution, and every memory access goes through the
// bus with the instruction's cycle counter.
#pragma once

#include "kelvo/target/Simulator.h"

// The run keeps the processor's 16-bit registers in host registers; gcc's straight-line
// vectorizer would pack them into vector registers for the stores that give them back,
// and take them out again lane by lane on every instruction.  The run's handlers each end
// with the next instruction's fetch and a jump of their own (RunIn): gcc's tail merging and
// cross-jumping would fold those copies back into one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize", "no-tree-tail-merge", "no-crossjumping")
#endif

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "kelvo/target/IdeCard.h"
#include "kelvo/target/UsbsmCard.h"

#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/Tms9901Card.h"
#include "kelvo/target/TraceLog.h"
#include "kelvo/target/VdpCard.h"

// gcc's allocator treats the run (thousands of blocks) as one region and keeps most of its
// state in stack slots, loaded again on every instruction.  The counting run's file
// (SimulatorRunHits.cpp) gives PC, WP and the hit counters' block global register variables
// instead (KELVO_RUN_PINNED_PC, _WP, _BLOCK): caller-saved registers that no call of the run
// passes an argument in, and which its code then never needs elsewhere.  Any call may
// change them, and In, which follows every call out of line, takes all three back; the one
// call that In does not follow (the trace line's) keeps them itself.  Other compilers,
// targets and modes keep them in locals of the run.
namespace {
#ifdef KELVO_RUN_PINNED_PC
constexpr bool kPinPc = true;
#else
constexpr bool kPinPc = false;
#endif
#ifdef KELVO_RUN_PINNED_WP
constexpr bool kPinWp = true;
#else
constexpr bool kPinWp = false;
#endif
#ifdef KELVO_RUN_PINNED_BLOCK
constexpr bool kPinBlock = true;
#else
constexpr bool kPinBlock = false;
#endif
// A value of the run in its register (kWhich: 0 PC, 1 WP, 2 the block).
template <class T, int kWhich> struct CPinned {
    [[gnu::always_inline]] operator T() const {
#ifdef KELVO_RUN_PINNED_PC
        if constexpr (kWhich == 0) return static_cast<T>(KELVO_RUN_PINNED_PC);
#endif
#ifdef KELVO_RUN_PINNED_WP
        if constexpr (kWhich == 1) return static_cast<T>(KELVO_RUN_PINNED_WP);
#endif
#ifdef KELVO_RUN_PINNED_BLOCK
        if constexpr (kWhich == 2) return reinterpret_cast<T>(KELVO_RUN_PINNED_BLOCK);
#endif
    }
    [[gnu::always_inline]] CPinned& operator=(T v) {
#ifdef KELVO_RUN_PINNED_PC
        if constexpr (kWhich == 0) KELVO_RUN_PINNED_PC = v;
#endif
#ifdef KELVO_RUN_PINNED_WP
        if constexpr (kWhich == 1) KELVO_RUN_PINNED_WP = v;
#endif
#ifdef KELVO_RUN_PINNED_BLOCK
        if constexpr (kWhich == 2) KELVO_RUN_PINNED_BLOCK = reinterpret_cast<std::uint64_t>(v);
#endif
        static_cast<void>(v);
        return *this;
    }
    CPinned& operator=(const CPinned&) = delete;
};
template <class T, int kWhich, bool kPinned>
using Pinned = std::conditional_t<kPinned, CPinned<T, kWhich>, T>;
}  // namespace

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

// The processor's state while a run of instructions lasts, in locals of the run (this object
// never has its address taken outside its inlined functions): the images' byte stores,
// which may alias anything in memory, then leave it in host registers.  It is given back to
// the members (Out) where anyone else can look: before every call out of the fast path (the
// general bus path, the CRU, the hooks' counting, the device ticks, the trace) and when the
// run returns; and taken back (In) after each call, as the call may have ended the fast path
// (the limits then all fail as m_live does), changed the registers (an interrupt, a hook)
// or the device count-down.
template <CSimulator::FastMode M, bool kOne> struct CSimulator::Core {
    CSimulator& sim;
    const FastPath& f;  // as settled for the run's start
    // What its file may pin to host registers (CPinned): the counting run's (the plain run
    // gains nothing by it).
    static constexpr bool kPinned = !kOne && M == FastMode::hits;
    // A single step's is m_live itself: within one instruction only a call out of line
    // changes either (no kept start is taken), and copying it in and out costs more than
    // the step's loads of it.
    std::conditional_t<kOne, Live&, Live> live;
    // A plain or counting run, which keeps more of its state in locals than the checked
    // and traced runs (below: the cycles, the counts, what the accesses leave).
    static constexpr bool kLocal = !kOne && (M == FastMode::hits || M == FastMode::plain);
    // m_cycles, which only others read: in locals of the run, given back in Out and taken
    // back in In (a single step's is the member itself, counted once).  A plain or
    // counting run counts down the cycles left to its limit (SetLimit),
    // m_cycles being the limit less what is left: one subtract on every instruction and a
    // jump on its sign.  left is then a local of RunIn's, not of this object (which lives
    // in host registers and spill slots only): the subtract works on it in memory, with
    // nothing loaded.  The checked and traced runs, which look at nearly every instruction
    // after it, count m_cycles up in at and compare it with limit.
    std::int64_t at = 0;
    std::int64_t& left;  // unused but counting down
    std::int64_t limit = INT64_MIN;  // unused counting down
    [[gnu::always_inline]] std::int64_t Cycles() const {
        if constexpr (kOne)
            return sim.m_cycles;
        else if constexpr (kLocal)
            return at - left;
        else
            return at;
    }
    // An instruction's cycles counted, and whether the limit is reached: counting down, on
    // x86-64 the subtract's own flags, as gcc would compare what it keeps in memory again.
    [[gnu::always_inline]] bool Spend(int n) {
        if constexpr (!kLocal) {
            at += n;
            return at >= limit;
        } else {
#if defined(__GNUC__) && defined(__x86_64__)
            bool reached;
            asm("subq %2, %0" : "+m"(left), "=@ccle"(reached) : "r"(static_cast<std::int64_t>(n)));
            return reached;
#else
            left -= n;
            return left <= 0;
#endif
        }
    }
    [[gnu::always_inline]] void AddCycles(std::int64_t n) {
        if constexpr (kOne)
            sim.m_cycles += n;
        else if constexpr (kLocal)
            left -= n;
        else
            at += n;
    }
    // 16-bit values in 32-bit locals (Word): gcc spills some of them in the big run, and
    // reads a spilled 16-bit value back with a 32- or 64-bit load, which the processor
    // cannot take from the store still in flight (a stall of about a dozen cycles, on nearly
    // every instruction).  The same holds for the opcode and the operands' addresses.  A
    // single step, which holds them for one instruction, keeps them in 16 bits, as it runs
    // faster so.
    using Word = std::conditional_t<kOne, std::uint16_t, std::uint32_t>;
    Pinned<Word, 0, kPinned && kPinPc> pc{};
    Pinned<Word, 1, kPinned && kPinWp> wp{};
    // A counting run keeps live's off in the bit above WP's 16 (kOffInWp), where every
    // access finds it without a load: whatever takes WP as a value takes its 16 bits, and
    // what sets WP (SetWp) keeps the bit.  live.off stays as it is, for Out.
    static constexpr bool kOffInWp = kPinned;
    static_assert(kFastOff == 0x10000, "off is the bit above an address");
    [[gnu::always_inline]] unsigned Off() const {
        if constexpr (kOffInWp) return wp & kFastOff; else return live.off;
    }
    [[gnu::always_inline]] void SetWp(std::uint16_t v) {
        if constexpr (kOffInWp) wp = v | (wp & kFastOff); else wp = v;
    }
    [[gnu::always_inline]] void OffToWp() {
        if constexpr (kOffInWp) wp = (wp & 0xFFFFu) | live.off;
    }
    // live as the accesses see it (ReadFast, WriteFast).
    [[gnu::always_inline]] decltype(auto) Now() const {
        if constexpr (kOffInWp) {
            Live l = live;
            l.off = Off();
            return l;
        } else {
            return (live);
        }
    }
    Word st = 0;
    // m_instructionCount, m_instructionAddress and m_previousValue, which only others read:
    // a plain or counting run keeps them in locals, given back in Out and taken back in In
    // (as cycles).  The checked and traced runs keep them in the members, where gcc
    // allocates its registers better.
    std::uint32_t count = 0;
    std::uint16_t ia = 0, prev = 0;
    [[gnu::always_inline]] std::uint32_t& Count() {
        if constexpr (kLocal) return count; else return sim.m_instructionCount;
    }
    [[gnu::always_inline]] std::uint16_t& Ia() {
        if constexpr (kLocal) return ia; else return sim.m_instructionAddress;
    }
    [[gnu::always_inline]] std::uint16_t& Prev() {
        if constexpr (kLocal) return prev; else return sim.m_previousValue;
    }
    // What the accesses leave (PendingNow): a plain or counting run keeps the images' dirty
    // marks to give back in Out, as nothing inside the run looks at them but the calls out
    // of line, and their stores would have the members' counts and pointers loaded again
    // after each.  The decoding left pending goes to the members.  A ROM access stores no
    // EEPROM bank (LiveTaken).
    struct Pending : PendingNow {
        bool pad = false, ram = false;
        [[gnu::always_inline]] void RomRead() {}
        [[gnu::always_inline]] void PadWritten() { pad = true; }
        [[gnu::always_inline]] void RamWritten() { ram = true; }
    } pending{{sim.m_fast}};
    // A ROM access of the fast path sets the console's EEPROM bank to the one the path was
    // settled on: where the bank already stands so, it changes nothing.  Inside a run only
    // the general path's ROM accesses set it, to the same bank (a CRU write that moves the
    // switch has the run end after its instruction, as the start changed), so a plain or
    // counting run looks at it where it begins (a memory page of the debugger's may have
    // moved it): where it stands otherwise, every access takes the general path (off
    // forced) until a call has set it and it is looked at again, the members left as they
    // were (Out).
    bool bankUnknown = true, forcedOff = false;
    // live as taken back (In, the kept start): the bank looked at, off put beside WP.
    [[gnu::always_inline]] void LiveTaken() {
        if constexpr (kLocal) {
            forcedOff = false;
            if (bankUnknown && live.off == 0) [[unlikely]] {
                if (*f.eepromBank != f.bank) {
                    live.off = kFastOff;
                    forcedOff = true;
                } else {
                    bankUnknown = false;
                }
            }
        }
        OffToWp();
    }
    [[gnu::always_inline]] decltype(auto) Pend() {
        if constexpr (kLocal) return (pending); else return PendingNow{sim.m_fast};
    }
    // L>, A> and EQ: while last is at most >FFFF, those compare0 gives it (the last result;
    // st's three are stale then), else st's own (kOwnBits).  Nearly every result's three are
    // set again by the next instruction before anything reads them: in a run they are
    // worked out only where ST is read (St, the jumps), and a result costs one move.  A
    // single step gives ST back after its one instruction, and the traced run before
    // nearly every access: they set the three at once.
    static constexpr bool kKept = !kOne && (M == FastMode::plain || M == FastMode::hits);
    static constexpr std::uint32_t kOwnBits = 0x10000;
    std::uint32_t last = kOwnBits;
    int c = 0;  // the instruction's cycles
    // The hit counters' CPU block (null: they do not count; hits, checked and traced): in a
    // local, as the images' stores would have it loaded again after each.  Where the file
    // does not pin it to a register, the counting and traced runs (HitBlock) load it from
    // m_fast at each count all the same: gcc would keep the local in a stack slot, and a
    // spilled local costs the load and its slot.
    Pinned<std::uint8_t*, 2, kPinned && kPinBlock> hitBlock{};
    // Something out of line ran since the last look at the instruction's start: the start,
    // the device changes and the stop breakpoint are looked at again.
    bool called = true;
    // An instruction of the run that ends with m_cycles below the limit was only counted
    // and stops nothing: its time fits the device count-down, no cycle limit is reached,
    // and nothing out of line ran (In), no IDLE, no trace.  Everything else is looked at
    // after it one test after the other (LookAtEach: the next instruction is).
    [[gnu::always_inline]] void SetLimit(std::int64_t to) {
        if constexpr (kLocal) {
            const std::int64_t now = Cycles();
            at = to;
            left = to - now;
        } else {
            limit = to;
        }
    }
    [[gnu::always_inline]] void LookAtEach() {
        if constexpr (kLocal) {
            at = Cycles();
            left = 0;
        } else {
            limit = INT64_MIN;
        }
    }
    // m_cycles when the device time (m_timeNs, the count-down's left) was last given all of
    // it: the instructions only counted since then add their cycles to m_cycles alone.
    std::int64_t synced = 0;

    Core(CSimulator& s, std::int64_t& cyclesLeft) : sim(s), f(s.m_fast), live(s.m_live), left(cyclesLeft) { In(); }

    // What only others read but m_cycles (the previous value, the instruction's address,
    // the decoding left pending, the device time) is stored straight into the members,
    // the images' dirty marks a run keeps (Pending) given back.  The status bits are made
    // st's own (In then takes st alone).
    [[gnu::always_inline]] void Out(const Live& l) {
        Settle();
        sim.m_pc = pc;
        sim.m_wp = wp;
        Own();
        sim.m_st = st;
        if constexpr (!kOne) sim.m_cycles = Cycles();
        if constexpr (kLocal) {
            sim.m_instructionCount = count;
            sim.m_instructionAddress = ia;
            sim.m_previousValue = prev;
            if (pending.pad) f.padChip->m_dirty = 1;
            if (pending.ram) f.ramChip->m_dirty = 1;
            pending.pad = pending.ram = false;
        }
        if (!kOne || &l != &live) sim.m_live = l;
        if constexpr (kLocal)
            if (forcedOff && &l == &live) sim.m_live.off = 0;  // the members' fast path as it was
    }
    [[gnu::always_inline]] void Out() { Out(live); }
    // kByField after the general path and the CRU: they may just have stored m_live's
    // fields one by one (EndConsoleOnly), and a load of the whole would wait for all of
    // them (a store the load spans is not forwarded), about a tenth of the execution
    // trace's time, where every access takes the general path.
    template <bool kByField = false> [[gnu::always_inline]] void In() {
        pc = sim.m_pc;
        wp = sim.m_wp;
        st = sim.m_st;
        if constexpr (!kOne) {
            at = sim.m_cycles;
            if constexpr (kLocal) left = 0; else limit = INT64_MIN;
        }
        if constexpr (kLocal) {
            count = sim.m_instructionCount;
            ia = sim.m_instructionAddress;
            prev = sim.m_previousValue;
        }
        if constexpr (kOne) {
        } else if constexpr (kByField) {
            static_assert(sizeof(Live) == 8, "every field of Live is copied here");
            live.off = sim.m_live.off;
            live.on = sim.m_live.on;
            live.mode = sim.m_live.mode;
            live.quiet = sim.m_live.quiet;
        } else {
            live = sim.m_live;
        }
        called = true;
        if constexpr (M == FastMode::hits || Checked(M)) hitBlock = sim.m_fast.hitBlock;
        LiveTaken();
        Regs();
        if constexpr (!kOne) {
            synced = Cycles();
        }
    }
    // The device time of the instructions only counted: each would have added its cycles
    // times the count-down's period to m_timeNs and taken them from what is left.
    [[gnu::always_inline]] void Settle() {
        if constexpr (kOne) return;  // a single step counts nothing without its time
        const std::int64_t lag = Cycles() - synced;
        if (lag == 0) return;
        const std::int64_t ns = lag * sim.m_deviceTime.period;
        sim.m_deviceTime.left -= ns;
        sim.m_timeNs += ns;
        synced = Cycles();
    }
    // The first m_cycles after an instruction that no longer fits the count-down (settled):
    // an instruction fits while the nanoseconds counted since stay below what is left.
    [[gnu::always_inline]] std::int64_t DeviceEnd() {
        const auto& time = sim.m_deviceTime;
        if (time.left <= 0) return Cycles();
        return Cycles() + (time.left + time.period - 1) / time.period;
    }

    // What ReadFast and WriteFast leave to the outside, with the state given back first.
    // The general path adds to a counter of its own: the instruction's stays a local.
    [[gnu::always_inline]] std::uint32_t ReadGeneral(int address, int* cy, int gromDelta) {
        Out();
        int t = 0;
        const std::uint32_t value = sim.ReadGeneral(address, cy ? &t : nullptr, gromDelta);
        In<true>();
        if (cy) *cy += t;
        return value;
    }
    [[gnu::always_inline]] void WriteGeneral(int address, std::uint16_t value, int* cy) {
        Out();
        int t = 0;
        sim.WriteGeneral(address, value, cy ? &t : nullptr);
        In<true>();
        if (cy) *cy += t;
    }
    [[gnu::always_inline]] std::uint8_t* HitBlock() const {
        if constexpr (!kOne && (M == FastMode::traced || (M == FastMode::hits && !kPinBlock)))
            return sim.m_fast.hitBlock;
        else
            return hitBlock;
    }
    // A word of the program after the opcode at a (hits) lies in the execute window but
    // under X, whose instruction reads its words after X's (past the window or not), and
    // where the instruction runs past >FFFE into >0000 (the window does not go round):
    // below programFrom the window is tested.  X sets it past every address and has the
    // run's loop end take EndInstruction after it, which sets it back.
    unsigned programFrom = 4;
    [[gnu::always_inline]] bool ProgramWordExecuted(unsigned a) const { return a >= programFrom; }
    [[gnu::always_inline]] void CountCpu(int address, int write) {
        Out();
        sim.CountCpu(address, write);
        In();
    }
    // The trace line takes nothing of the run's state but what is stored straight into
    // the members, and changes none of it.
    [[gnu::always_inline]] void LogCpu(CTraceLog& trace, int address, int write, std::uint16_t value) {
        sim.LogCpu(trace, address, write, value);
    }
    [[gnu::always_inline]] int CruOut(int displacement, int value, int bitCount) {
        Out();
        const int answers = sim.CruOut(displacement, value, bitCount);
        In<true>();
        return answers;
    }
    [[gnu::always_inline]] int CruIn(int displacement, int bitCount) {
        Out();
        const int value = sim.CruIn(displacement, bitCount);
        In<true>();
        return value;
    }

    [[gnu::always_inline]] std::uint16_t rd(int a) {
        return static_cast<std::uint16_t>(ReadFast<M>(f, Pend(), Now(), Ia(), a, &c, 0, *this));
    }
    // A word of the program after the opcode (an immediate or a symbolic address): its
    // regions tested in the program's order.
    [[gnu::always_inline]] std::uint16_t ProgramWord() {
        return static_cast<std::uint16_t>(
            ReadFast<M, false, true>(f, Pend(), Now(), Ia(), pc, &c, 0, *this));
    }
    // The opcode word: at the instruction's address, so counted as execution.
    [[gnu::always_inline]] std::uint16_t Fetch() {
        return static_cast<std::uint16_t>(
            ReadFast<M, true>(f, Pend(), Now(), Ia(), pc, &c, 0, *this));
    }
    [[gnu::always_inline]] std::uint16_t ReadUntimed(int a) {
        return static_cast<std::uint16_t>(ReadFast<M>(f, Pend(), Now(), Ia(), a, nullptr, 0, *this));
    }
    [[gnu::always_inline]] void wr(int a, int v) {
        WriteFast<M>(f, Pend(), Now(), Ia(), a, static_cast<std::uint16_t>(v), &c, *this);
    }
    [[gnu::always_inline]] int reg(int n) const { return (wp + 2 * n) & 0xFFFF; }
    // R0 to R15 lie in the scratch pad as the fast path serves it (unchecked: no CPU
    // breakpoint is tested there): a register is one load or store at its place in the
    // pad, without the tests of where an address lies.  Worked out again wherever WP or
    // live changes (In, the kept start, LWPI, BLWP, XOP, RTWP).
    // A single step without the hit counters does not earn back the working out.
    // Counted, a register read is never in the execute window (the opcode and the two words
    // after) while the program runs outside >7FFA->83FF: regs is then 1, and 2 (the window
    // tested) while it runs there.  It is worked out again also wherever the program may
    // come into that range without a call out of line (B and BL besides; a jump cannot
    // reach it from the ROM or the 32K, the cartridge space before it takes the general
    // path), always with PC at the next instruction.
    std::uint8_t regs = 0;
    [[gnu::always_inline]] void Regs() {
        const bool padWorkspace = Off() == 0 && static_cast<unsigned>(wp & 0xFFFE) - 0x8000u <= 0x3E0u;
        if constexpr (M == FastMode::hits)
            regs = !padWorkspace ? 0 : pc - 0x7FFAu < 0x406u ? 2 : 1;
        else if constexpr (M == FastMode::plain && !kOne)
            regs = padWorkspace;
    }
    // A register's word (ra: WP plus twice its number), as ReadFast and WriteFast serve the
    // scratch pad.
    [[gnu::always_inline]] std::uint16_t RegRd(int ra) {
        if constexpr (M == FastMode::hits) {
            if (regs == 1) [[likely]] return PadRegister<false>(ra);
            return regs ? PadRegister<true>(ra) : rd(ra);
        }
        if (!regs) return rd(ra);
        return PadRegister<true>(ra);
    }
    // kWindow: the read is counted as execution when it lies in the execute window.
    template <bool kWindow> [[gnu::always_inline]] std::uint16_t PadRegister(int ra) {
        unsigned a = static_cast<unsigned>(ra) & 0xFFFEu;
        if constexpr (M != FastMode::hits) Opaque(a);
        Pend().Console(static_cast<int>(a));
        const auto value = static_cast<std::uint16_t>(WordAt(f.pad + (a & 0xFFu)));
        c += f.readCycles;
        if constexpr (M == FastMode::hits && !kWindow)
            CHitCounts::CountPlainReadAt(HitBlock(), a);
        else
            CountFast<M>(f, static_cast<int>(a), 0, Ia(), *this);
        return value;
    }
    [[gnu::always_inline]] void RegWr(int ra, std::uint16_t value) {
        if (!regs) return wr(ra, value);
        unsigned a = static_cast<unsigned>(ra) & 0xFFFEu;
        if constexpr (M != FastMode::hits) Opaque(a);
        Pend().Console(static_cast<int>(a));
        PutWordAt(f.pad + (a & 0xFFu), value);
        Pend().PadWritten();
        c += f.writeCycles;
        CountFast<M>(f, static_cast<int>(a), 1, Ia(), *this);
    }
    // L> for any non-zero value, A> for a positive one, EQ for zero.
    [[gnu::always_inline]] static std::uint16_t Compare0(std::uint16_t st, std::uint16_t v) {
        return static_cast<std::uint16_t>((st & ~(stL | stA | stEq)) | (v != 0 ? stL : 0) |
                                          (static_cast<std::int16_t>(v) > 0 ? stA : 0) | (v == 0 ? stEq : 0));
    }
    [[gnu::always_inline]] void compare0(std::uint16_t v) {
        if constexpr (kKept) last = v;
        else st = Compare0(st, v);
    }
    // ST as anyone sees it.
    [[gnu::always_inline]] std::uint16_t St() const {
        if (!kKept || last >= kOwnBits) return st;
        return Compare0(st, static_cast<std::uint16_t>(last));
    }
    [[gnu::always_inline]] void Own() {
        if (!kKept || last >= kOwnBits) return;
        st = St();
        last = kOwnBits;
    }
    // EQ alone changed (COC, CZC, TB): L> and A> as they stand.
    [[gnu::always_inline]] void SetEq(bool on) {
        Own();
        flag(stEq, on);
    }
    [[gnu::always_inline]] void flag(std::uint16_t bit, bool on) {
        if (on) st |= bit; else st &= static_cast<std::uint16_t>(~bit);
    }
    [[gnu::always_inline]] std::uint16_t immediate() {
        const std::uint16_t i = ProgramWord();
        pc = static_cast<std::uint16_t>(pc + 2);
        return i;
    }
    [[gnu::always_inline]] void CompareBits(std::uint16_t a, std::uint16_t b) {
        if constexpr (kKept) last = kOwnBits;
        st &= static_cast<std::uint16_t>(~(stL | stA | stEq));
        if (a > b) st |= stL;
        if (static_cast<std::int16_t>(a) > static_cast<std::int16_t>(b)) st |= stA;
        if (a == b) st |= stEq;
    }
    [[gnu::always_inline]] void Parity(std::uint8_t byte) {
        if (__builtin_parity(byte)) st |= stOp; else st &= static_cast<std::uint16_t>(~stOp);
    }

    [[gnu::always_inline]] std::uint16_t Operand(int field, int byteOperand, Word& address) {
        const int r = field & 15;
        const auto ra = static_cast<Word>((wp + 2 * r) & 0xFFFFu);
        // Registers are the operands of most instructions: tested first.
        const int mode = (field >> 4) & 3;
        if (mode == 0) {
            address = ra;
            return RegRd(ra);
        }
        switch (mode) {
        case 1:
            address = RegRd(ra);
            return rd(address);
        case 2: {
            std::uint16_t index = 0;
            if (r != 0) index = RegRd(ra);
            const std::uint16_t a = ProgramWord();
            pc = static_cast<std::uint16_t>(pc + 2);
            address = static_cast<std::uint16_t>(a + index);
            return rd(address);
        }
        default: {
            const std::uint16_t v0 = RegRd(ra);
            address = v0;
            const std::uint16_t v = rd(v0);
            Prev() = v0;  // the trace line of the increment shows the register's old value
            RegWr(ra, static_cast<std::uint16_t>(v0 + (byteOperand ? 1 : 2)));
            return v;
        }
        }
    }

    // Device time and interrupts after the instruction.  While nothing can happen on a
    // ticking device before the time counted down runs out, and nothing changed their
    // inputs (CDeviceChanges; only a call out of line can), the instruction's time is only
    // counted: the devices' ticks would only add it up, and the interrupt request would
    // come out as after the last tick.
    [[gnu::always_inline]] void EndInstruction() {
        if constexpr (M == FastMode::hits) programFrom = 4;
        Settle();
        auto& time = sim.m_deviceTime;
        const std::int64_t ns = c * time.period;
        if (ns < time.left && (!called || time.changes == CDeviceChanges::Count())) {
            time.left -= ns;
            sim.m_timeNs += ns;
            AddCycles(c);
            if constexpr (!kOne) synced = Cycles();
            return;
        }
        Out(Live{});  // the fast path ends with the instruction
        sim.TickDevices(c);
        In();
    }

    // Two-operand instructions, called with the opcode's top four bits as a constant from
    // a case of its own: the operation and the byte form are decided at compile time.  Odd
    // opcodes (bit 12) are the byte forms.
    [[gnu::always_inline]] void Format1(const int op, const Word w) {
        const bool byte = op & 1;
        Word sa, da;
        const std::uint16_t sw = Operand(w & 0x3F, byte, sa);
        const std::uint16_t dw = Operand((w >> 6) & 0x3F, byte, da);
        Prev() = dw;
        c += kFormat1Cycles;
        if (!byte) {
            const std::uint32_t s = sw, d = dw;
            std::uint32_t r = 0;
            switch (op) {
            case 0x4: r = d & ~s; break;
            case 0x6: r = d - s; break;
            case 0x8: CompareBits(sw, dw); return;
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
                CompareBits(static_cast<std::uint16_t>(s << 8), static_cast<std::uint16_t>(d << 8));
                Parity(static_cast<std::uint8_t>(s));
                return;
            case 0xB: r = d + s; break;
            case 0xD: r = s; break;
            default:  r = d | s; break;  // SOCB
            }
            const auto result = static_cast<std::uint8_t>(r);
            compare0(static_cast<std::uint16_t>(result << 8));
            Parity(result);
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

    [[gnu::always_inline]] void Jump(std::uint16_t w, bool taken) {
        if (taken) {
            pc = static_cast<std::uint16_t>(pc + 2 * static_cast<std::int8_t>(w & 0xFF));
            c += 8;
        } else {
            c += 6;
        }
    }

    // The groups of the opcode map, each a case of Instruction's decoding and a handler of
    // the run's (RunIn).
    // >2000->3FFF: COC, CZC, XOR, XOP, LDCR, STCR, MPY, DIV.
    [[gnu::always_inline]] void RegisterAndOperand(const Word w) {
        const int op = (w >> 10) & 7;
        const int d = (w >> 6) & 15;
        const int rdAddr = reg(d);
        const int k = d ? d : 16;
        // LDCR and STCR of 1 to 8 bits have byte operands.
        const bool byte = (op == 4 || op == 5) && k <= 8;
        Word ea;
        const std::uint16_t s = Operand(w & 0x3F, byte, ea);
        switch (op) {
        case 0: {  // COC
            const std::uint16_t r = RegRd(rdAddr);
            SetEq((s & ~r & 0xFFFF) == 0);
            Prev() = s;
            c += 8;
            break;
        }
        case 1: {  // CZC
            const std::uint16_t r = RegRd(rdAddr);
            SetEq((s & r) == 0);
            Prev() = s;
            c += 8;
            break;
        }
        case 2: {  // XOR
            const auto r = static_cast<std::uint16_t>(RegRd(rdAddr) ^ s);
            Prev() = s;
            RegWr(rdAddr, r);
            compare0(r);
            c += 6;
            break;
        }
        case 3: {  // XOP
            const std::uint16_t nwp = rd(0x0040 + 4 * d);
            wr(nwp + 26, wp);
            wr(nwp + 28, pc);
            wr(nwp + 30, St());
            wr(nwp + 22, ea);
            SetWp(nwp);
            pc = rd(0x0042 + 4 * d);
            Regs();
            st |= stX;
            c += 20;
            break;
        }
        case 4: {  // LDCR
            const std::uint16_t value = byte ? ByteOf(s, ea) : s;
            Prev() = s;
            CruOut(0, value, k);
            compare0(byte ? static_cast<std::uint16_t>(value << 8) : value);
            if (byte) Parity(static_cast<std::uint8_t>(value));
            c += 14 + 2 * k;
            break;
        }
        case 5: {  // STCR
            const auto bits = static_cast<std::uint16_t>(CruIn(0, k) & ((1u << k) - 1));
            Prev() = s;
            std::uint16_t word;
            if (byte) {
                word = PutByte(s, ea, bits);
                compare0(static_cast<std::uint16_t>(bits << 8));
                Parity(static_cast<std::uint8_t>(bits));
            } else {
                word = bits;
                compare0(word);
            }
            wr(ea, word);
            c += k <= 7 ? 34 : k == 8 ? 36 : k <= 15 ? 50 : 52;
            break;
        }
        case 6: {  // MPY
            const std::uint16_t r = RegRd(rdAddr);
            const std::uint32_t product = static_cast<std::uint32_t>(r) * s;
            Prev() = r;
            RegWr(rdAddr, static_cast<std::uint16_t>(product >> 16));
            wr(rdAddr + 2, static_cast<std::uint16_t>(product));
            c += 42;
            break;
        }
        default: {  // DIV
            const std::uint16_t r = RegRd(rdAddr);
            Prev() = r;
            if (r >= s) {
                st |= stOv;
                c += 10;
                break;
            }
            const std::uint16_t low = rd(rdAddr + 2);
            const std::uint32_t dividend = static_cast<std::uint32_t>(r) << 16 | low;
            RegWr(rdAddr, static_cast<std::uint16_t>(dividend / s));
            Prev() = low;
            wr(rdAddr + 2, static_cast<std::uint16_t>(dividend % s));
            st &= static_cast<std::uint16_t>(~stOv);
            c += 100;
            break;
        }
        }
    }
    // The jumps: the condition is the whole of the decoding.
    template <int kOp> [[gnu::always_inline]] bool Taken() const {
        if constexpr (kOp == 0x10) return true;  // JMP
        else if constexpr (kOp == 0x11) return !(St() & (stA | stEq));  // JLT
        else if constexpr (kOp == 0x12) return !(St() & stL);  // JLE
        else if constexpr (kOp == 0x13) return St() & stEq;  // JEQ
        else if constexpr (kOp == 0x14) return St() & (stL | stEq);  // JHE
        else if constexpr (kOp == 0x15) return St() & stA;  // JGT
        else if constexpr (kOp == 0x16) return !(St() & stEq);  // JNE
        else if constexpr (kOp == 0x17) return !(st & stC);  // JNC
        else if constexpr (kOp == 0x18) return st & stC;  // JOC
        else if constexpr (kOp == 0x19) return !(st & stOv);  // JNO
        else if constexpr (kOp == 0x1A) return !(St() & (stL | stEq));  // JL
        else if constexpr (kOp == 0x1B) return St() & stL;  // JH
        else return st & stOp;  // JOP
    }
    [[gnu::always_inline]] void TestBit(const Word w) {  // TB
        const int bit = CruIn(w & 0xFF, 1);
        Prev() = St();
        SetEq(bit & 1);
        c += 8;
    }
    // Shifts: SRA, SRL, SLA, SRC.
    [[gnu::always_inline]] void Shift(const Word w) {
        const int op = (w >> 8) & 3;
        const int ra = reg(w & 15);
        const std::uint16_t v = RegRd(ra);
        Prev() = v;
        int k = (w >> 4) & 15;
        if (k == 0) k = RegRd(wp) & 15;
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
        RegWr(ra, r);
        compare0(r);
        flag(stC, carry);
        c += 6 + 2 * k;
    }
    // >0400->07FF, the one-operand instructions.  X gives back true with w its operand, the
    // instruction to decode in its place.  kTop: the opcode's top byte where the caller
    // knows it (a handler of the run's for each), which leaves four of them to tell apart.
    template <int kTop = -1> [[gnu::always_inline]] bool SingleOperand(Word& w) {
        const int sub = kTop < 0 ? w & 0xFFC0 : kTop << 8 | (w & 0xC0);
        if (sub >= 0x0780) {
            c += 4;
            return false;
        }
        Word ea;
        const std::uint16_t v = Operand(w & 0x3F, 0, ea);
        switch (sub) {
        case 0x0480:  // X
            w = v;
            c += 8;
            if constexpr (M == FastMode::hits) {
                programFrom = 0x10000;
                LookAtEach();
            }
            return true;
        case 0x0400: {  // BLWP
            const std::uint16_t newPc = rd(ea + 2);
            wr(v + 26, wp);
            wr(v + 28, pc);
            wr(v + 30, St());
            SetWp(v);
            pc = newPc;
            Regs();
            c += 14;
            break;
        }
        case 0x0440:  // B
            pc = ea;
            if constexpr (M == FastMode::hits) Regs();
            c += 4;
            break;
        case 0x0680: {  // BL
            Prev() = static_cast<std::uint16_t>(ReadUntimed(reg(11)));
            RegWr(reg(11), pc);
            pc = ea;
            if constexpr (M == FastMode::hits) Regs();
            c += 6;
            break;
        }
        default: {
            Prev() = v;
            std::uint16_t r = v;
            bool write = true;
            int internal = 4;
            switch (sub) {
            case 0x04C0: r = 0; break;  // CLR
            case 0x0500:                // NEG
                r = static_cast<std::uint16_t>(-v);
                compare0(r);
                flag(stOv, v == 0x8000);
                internal = 6;
                break;
            case 0x0540: r = static_cast<std::uint16_t>(~v); compare0(r); break;  // INV
            case 0x0580:                                                         // INC
                r = static_cast<std::uint16_t>(v + 1);
                compare0(r);
                // Neither C nor OV but from >7FFF and >FFFF (the two tested at once).
                if ((v & 0x7FFF) != 0x7FFF) {
                    st &= static_cast<std::uint16_t>(~(stC | stOv));
                } else {
                    flag(stC, v == 0xFFFF);
                    flag(stOv, v == 0x7FFF);
                }
                break;
            case 0x05C0:  // INCT
                r = static_cast<std::uint16_t>(v + 2);
                compare0(r);
                if ((v & 0x7FFE) != 0x7FFE) {
                    st &= static_cast<std::uint16_t>(~(stC | stOv));
                } else {
                    flag(stC, v >= 0xFFFE);
                    flag(stOv, v == 0x7FFE || v == 0x7FFF);
                }
                break;
            case 0x0600:  // DEC
                r = static_cast<std::uint16_t>(v - 1);
                compare0(r);
                // C and no OV but from >0000 and >8000.
                if (v & 0x7FFF) {
                    st = static_cast<std::uint16_t>((st & ~stOv) | stC);
                } else {
                    flag(stC, v != 0);
                    flag(stOv, v == 0x8000);
                }
                break;
            case 0x0640:  // DECT
                r = static_cast<std::uint16_t>(v - 2);
                compare0(r);
                if (v & 0x7FFE) {
                    st = static_cast<std::uint16_t>((st & ~stOv) | stC);
                } else {
                    flag(stC, v >= 2);
                    flag(stOv, v == 0x8000 || v == 0x8001);
                }
                break;
            case 0x06C0: r = static_cast<std::uint16_t>(v << 8 | v >> 8); break;  // SWPB
            case 0x0700: r = 0xFFFF; break;                                       // SETO
            default:                                                              // ABS
                write = (v & 0x8000) != 0;
                if (write) r = static_cast<std::uint16_t>(-v);
                compare0(r);
                flag(stOv, v == 0x8000);
                internal = 8;
                break;
            }
            if (write) wr(ea, r);
            c += internal;
            break;
        }
        }
        return false;
    }
    // >0300->03FF: LIMI, IDLE, RSET, RTWP, CKON, CKOF, LREX.
    [[gnu::always_inline]] void Control(const Word w) {
        switch (w & 0xFFE0) {
        case 0x0300: {  // LIMI
            const std::uint16_t i = immediate();
            Prev() = St();
            st = static_cast<std::uint16_t>((st & ~0x000F) | (i & 0x000F));
            c += 12;
            break;
        }
        case 0x0320: c += 4; break;
        case 0x0340:  // IDLE
            sim.m_idle = 1;
            LookAtEach();  // the run looks at m_idle after it
            pc = static_cast<std::uint16_t>(pc - 2);
            c += 10;
            break;
        case 0x0360: st &= static_cast<std::uint16_t>(~0x000F); c += 10; break;  // RSET
        case 0x0380: {                                                            // RTWP
            const std::uint16_t old = wp;
            SetWp(RegRd(old + 26));
            pc = RegRd(old + 28);
            st = RegRd(old + 30);
            if constexpr (kKept) last = kOwnBits;
            Regs();
            c += 6;
            break;
        }
        default: c += 10; break;  // CKON, CKOF, LREX
        }
    }
    // >0200->02FF: LI, AI, ANDI, ORI, CI, STWP, STST, LWPI.
    [[gnu::always_inline]] void Immediates(const Word w) {
        const int ra = reg(w & 15);
        switch (w & 0xFFE0) {
        case 0x0200: {  // LI
            const std::uint16_t i = immediate();
            Prev() = static_cast<std::uint16_t>(ReadUntimed(ra));
            RegWr(ra, i);
            compare0(i);
            c += 6;
            break;
        }
        case 0x0220: {  // AI
            const std::uint16_t r = RegRd(ra);
            const std::uint16_t i = immediate();
            const std::uint32_t sum = static_cast<std::uint32_t>(r) + i;
            const auto result = static_cast<std::uint16_t>(sum);
            Prev() = r;
            RegWr(ra, result);
            compare0(result);
            flag(stC, sum > 0xFFFF);
            flag(stOv, !((r ^ i) & 0x8000) && ((result ^ r) & 0x8000));
            c += 6;
            break;
        }
        case 0x0240:    // ANDI
        case 0x0260: {  // ORI
            const std::uint16_t r = RegRd(ra);
            const std::uint16_t i = immediate();
            const auto result = static_cast<std::uint16_t>((w & 0xFFE0) == 0x0240 ? r & i : r | i);
            Prev() = r;
            RegWr(ra, result);
            compare0(result);
            c += 6;
            break;
        }
        case 0x0280: {  // CI
            const std::uint16_t r = RegRd(ra);
            const std::uint16_t i = immediate();
            Prev() = r;
            CompareBits(r, i);
            c += 6;
            break;
        }
        case 0x02A0:    // STWP
        case 0x02C0: {  // STST
            Prev() = static_cast<std::uint16_t>(ReadUntimed(ra));
            RegWr(ra, (w & 0xFFE0) == 0x02A0 ? wp : St());
            c += 4;
            break;
        }
        default: {  // LWPI
            const std::uint16_t i = immediate();
            Prev() = wp;
            SetWp(i);
            Regs();
            c += 6;
            break;
        }
        }
    }

    // One instruction: decoding, execution and its memory accesses, with its cycles in c.
    // Decoding follows the opcode map; each group's internal cycles sit next to its
    // execution.
    [[gnu::always_inline]] void Instruction() {
        // While idle the run does not come here (RunIn).
        Word w = Fetch();
        ++Count();
        pc = static_cast<std::uint16_t>(pc + 2);

        // X comes back here with the instruction its operand holds (in the >0400 group).
    decode:
        // One jump on the opcode's top byte (a table), to its group.
        switch (w >> 8) {
        case 0x40 ... 0x4F: Format1(0x4, w); return;  // SZC
        case 0x50 ... 0x5F: Format1(0x5, w); return;  // SZCB
        case 0x60 ... 0x6F: Format1(0x6, w); return;  // S
        case 0x70 ... 0x7F: Format1(0x7, w); return;  // SB
        case 0x80 ... 0x8F: Format1(0x8, w); return;  // C
        case 0x90 ... 0x9F: Format1(0x9, w); return;  // CB
        case 0xA0 ... 0xAF: Format1(0xA, w); return;  // A
        case 0xB0 ... 0xBF: Format1(0xB, w); return;  // AB
        case 0xC0 ... 0xCF: Format1(0xC, w); return;  // MOV
        case 0xD0 ... 0xDF: Format1(0xD, w); return;  // MOVB
        case 0xE0 ... 0xEF: Format1(0xE, w); return;  // SOC
        case 0xF0 ... 0xFF: Format1(0xF, w); return;  // SOCB

        case 0x20 ... 0x3F: RegisterAndOperand(w); return;

        // The jumps, each its own case.
        case 0x10: Jump(w, Taken<0x10>()); return;  // JMP
        case 0x11: Jump(w, Taken<0x11>()); return;  // JLT
        case 0x12: Jump(w, Taken<0x12>()); return;  // JLE
        case 0x13: Jump(w, Taken<0x13>()); return;  // JEQ
        case 0x14: Jump(w, Taken<0x14>()); return;  // JHE
        case 0x15: Jump(w, Taken<0x15>()); return;  // JGT
        case 0x16: Jump(w, Taken<0x16>()); return;  // JNE
        case 0x17: Jump(w, Taken<0x17>()); return;  // JNC
        case 0x18: Jump(w, Taken<0x18>()); return;  // JOC
        case 0x19: Jump(w, Taken<0x19>()); return;  // JNO
        case 0x1A: Jump(w, Taken<0x1A>()); return;  // JL
        case 0x1B: Jump(w, Taken<0x1B>()); return;  // JH
        case 0x1C: Jump(w, Taken<0x1C>()); return;  // JOP
        case 0x1D: CruOut(w & 0xFF, 1, 1); c += 8; return;  // SBO
        case 0x1E: CruOut(w & 0xFF, 0, 1); c += 8; return;  // SBZ
        case 0x1F: TestBit(w); return;

        case 0x0C ... 0x0F: c += 4; return;
        case 0x08 ... 0x0B: Shift(w); return;
        case 0x04 ... 0x07:
            if (SingleOperand(w)) goto decode;
            return;
        case 0x03: Control(w); return;
        case 0x02: Immediates(w); return;
        default: return;  // >0000->01FF: undefined, no operation and no internal cycles
        }
    }
};

// The run: instructions one after the other while each next start is the one kept
// (BeginInstruction's test, which only a call out of line can change), with Execute's stops
// after each.  Every instruction is exactly as ExecuteInstruction runs it.
// Threaded: each group's handler ends with the run's test of the instruction, the next fetch
// and a jump of its own on the next opcode.  A single jump to every group, which a switch
// compiles to, goes somewhere else nearly every time; each handler's own learns where the
// program goes after its group.
template <CSimulator::FastMode M>
CSimulator::RunResult CSimulator::RunIn(std::uint32_t count, std::int64_t cycleLimit, const std::uint64_t* pcStops,
                                        CTraceLog* trace) {
    using Run = Core<M, false>;
    std::int64_t cyclesLeft = 0;
    Run s(*this, cyclesLeft);
    RunResult result{0, executeCount, false};
    std::uint32_t toGo = count;  // instructions still to run (count is at least 1)
    typename Run::Word w = 0;
    // The groups as Instruction decodes them, by the opcode's top byte.
#define KELVO_2(x) x, x
#define KELVO_4(x) KELVO_2(x), KELVO_2(x)
#define KELVO_16(x) KELVO_4(x), KELVO_4(x), KELVO_4(x), KELVO_4(x)
    static const void* const kGroups[] = {
        // >0000->0FFF
        KELVO_2(&&undefined), &&immediates, &&control,
        &&singleOperand4, &&singleOperand5, &&singleOperand6, &&singleOperand7,
        KELVO_4(&&shift), KELVO_4(&&noOperation),
        // >1000->1FFF
        &&jmp, &&jlt, &&jle, &&jeq, &&jhe, &&jgt, &&jne, &&jnc,
        &&joc, &&jno, &&jl, &&jh, &&jop, &&sbo, &&sbz, &&tb,
        // >2000->3FFF, then >4000->FFFF by 4K
        KELVO_16(&&registerAndOperand), KELVO_16(&&registerAndOperand),
        KELVO_16(&&opSzc), KELVO_16(&&opSzcb), KELVO_16(&&opS), KELVO_16(&&opSb),
        KELVO_16(&&opC), KELVO_16(&&opCb), KELVO_16(&&opA), KELVO_16(&&opAb),
        KELVO_16(&&opMov), KELVO_16(&&opMovb), KELVO_16(&&opSoc), KELVO_16(&&opSocb)};
#undef KELVO_16
#undef KELVO_4
#undef KELVO_2
    static_assert(std::size(kGroups) == 256);
    // The table's address is worked out again at each jump: gcc would keep it in one
    // register for all of them, which it then spills, one load more an instruction.
#if defined(__x86_64__)
#define KELVO_GROUPS(table) asm volatile("lea %1, %0" : "=r"(table) : "m"(kGroups))
#else
#define KELVO_GROUPS(table) table = kGroups
#endif
    // The next instruction's fetch and the jump to its group.
#define KELVO_DISPATCH()                             \
    do {                                             \
        s.c = 0;                                     \
        w = s.Fetch();                               \
        ++s.Count();                                 \
        s.pc = static_cast<std::uint16_t>(s.pc + 2); \
        const void* const* table;                    \
        KELVO_GROUPS(table);                         \
        goto* table[w >> 8];                         \
    } while (0)
    // After an instruction: only counted, as EndInstruction would count it (its time given
    // later, Settle), and none of the tests after it can stop the run but the PC's and the
    // count (the count first, its decrement and test in one; after the last instruction the
    // PC's stop is looked at still, as the reason it comes before the count); else the
    // instruction ends out of line.
#define KELVO_NEXT()                                                                              \
    do {                                                                                          \
        if (s.Spend(s.c)) [[unlikely]]                                                            \
            goto ended;                                                                           \
        if (--toGo == 0) [[unlikely]]                                                             \
            goto last;                                                                            \
        if (pcStops && BreakpointMayStand(pcStops, s.pc & 0xFFFEu)) [[unlikely]]                  \
            goto pcStop;                                                                          \
        s.Ia() = s.pc;                                                                            \
        KELVO_DISPATCH();                                                                         \
    } while (0)

    // An instruction while idle: IDLE's own work again, without its fetch (the limit fails
    // after In).
    if (m_idle) {
        s.c = 10;
        s.AddCycles(s.c);
        goto ended;
    }
    KELVO_DISPATCH();

opSzc: s.Format1(0x4, w); KELVO_NEXT();
opSzcb: s.Format1(0x5, w); KELVO_NEXT();
opS: s.Format1(0x6, w); KELVO_NEXT();
opSb: s.Format1(0x7, w); KELVO_NEXT();
opC: s.Format1(0x8, w); KELVO_NEXT();
opCb: s.Format1(0x9, w); KELVO_NEXT();
opA: s.Format1(0xA, w); KELVO_NEXT();
opAb: s.Format1(0xB, w); KELVO_NEXT();
opMov: s.Format1(0xC, w); KELVO_NEXT();
opMovb: s.Format1(0xD, w); KELVO_NEXT();
opSoc: s.Format1(0xE, w); KELVO_NEXT();
opSocb: s.Format1(0xF, w); KELVO_NEXT();
registerAndOperand: s.RegisterAndOperand(w); KELVO_NEXT();
jmp: s.Jump(w, s.template Taken<0x10>()); KELVO_NEXT();
jlt: s.Jump(w, s.template Taken<0x11>()); KELVO_NEXT();
jle: s.Jump(w, s.template Taken<0x12>()); KELVO_NEXT();
jeq: s.Jump(w, s.template Taken<0x13>()); KELVO_NEXT();
jhe: s.Jump(w, s.template Taken<0x14>()); KELVO_NEXT();
jgt: s.Jump(w, s.template Taken<0x15>()); KELVO_NEXT();
jne: s.Jump(w, s.template Taken<0x16>()); KELVO_NEXT();
jnc: s.Jump(w, s.template Taken<0x17>()); KELVO_NEXT();
joc: s.Jump(w, s.template Taken<0x18>()); KELVO_NEXT();
jno: s.Jump(w, s.template Taken<0x19>()); KELVO_NEXT();
jl: s.Jump(w, s.template Taken<0x1A>()); KELVO_NEXT();
jh: s.Jump(w, s.template Taken<0x1B>()); KELVO_NEXT();
jop: s.Jump(w, s.template Taken<0x1C>()); KELVO_NEXT();
sbo: s.CruOut(w & 0xFF, 1, 1); s.c += 8; KELVO_NEXT();
sbz: s.CruOut(w & 0xFF, 0, 1); s.c += 8; KELVO_NEXT();
tb: s.TestBit(w); KELVO_NEXT();
noOperation: s.c += 4; KELVO_NEXT();
shift: s.Shift(w); KELVO_NEXT();
    // X decodes its operand in its own place.
#define KELVO_SINGLE_OPERAND(top)                                   \
    singleOperand##top : if (s.template SingleOperand<0x0##top>(w)) \
        goto* kGroups[w >> 8];                                      \
    KELVO_NEXT()
    KELVO_SINGLE_OPERAND(4);
    KELVO_SINGLE_OPERAND(5);
    KELVO_SINGLE_OPERAND(6);
    KELVO_SINGLE_OPERAND(7);
#undef KELVO_SINGLE_OPERAND
control: s.Control(w); KELVO_NEXT();
immediates: s.Immediates(w); KELVO_NEXT();
undefined: KELVO_NEXT();  // >0000->01FF: no operation and no internal cycles

last:
    if (pcStops && BreakpointMayStand(pcStops, s.pc & 0xFFFEu)) result.why = executePc;
    goto done;
pcStop:
    result.why = executePc;
    goto done;
ended:
    --toGo;
    s.AddCycles(-s.c);
    s.EndInstruction();
    if (s.called && m_ctx->m_pStopBp) {
        result.why = executeBreakpoint;
        goto done;
    }
    if (pcStops && BreakpointMayStand(pcStops, s.pc & 0xFFFEu)) {
        result.why = executePc;
        goto done;
    }
    if (s.Cycles() >= cycleLimit) {
        result.why = executeCycles;
        goto done;
    }
    if (toGo == 0) goto done;
    if (trace) {
        if (trace->InstructionLinePeeks()) {
            s.Out(Live{});
            SetDownDecoding();  // the trace's hooks may look at the devices
            trace->LogInstruction(s.pc);
            s.In();
        } else if constexpr (Run::kPinned && (kPinPc || kPinWp || kPinBlock)) {
            // The PC alone: nothing of the run's is looked at.  What the file pins to
            // registers (CPinned) the call may change, and In does not follow it.
            const std::uint32_t pc = s.pc, wp = s.wp;
            std::uint8_t* const hitBlock = s.hitBlock;
            trace->LogInstruction(static_cast<std::uint16_t>(pc));
            s.pc = pc;
            s.wp = wp;
            s.hitBlock = hitBlock;
        } else {
            trace->LogInstruction(s.pc);  // the PC alone: nothing of the run's is looked at
        }
    }
    // Unless something ran out of line, the start is the one of the instruction before
    // (live untouched, as In alone changes it); after the first instruction (In) it is
    // always looked at.
    if (s.called) {
        if (m_begin.changes != CruChanges() || m_begin.live.mode != M) {
            result.again = true;
            goto done;
        }
        s.live = m_begin.live;
        s.LiveTaken();
        s.Regs();
        s.called = false;
    }
    s.Ia() = s.pc;
    if (trace)
        s.LookAtEach();
    else
        s.SetLimit(std::min(cycleLimit, s.DeviceEnd()));
    if (m_idle) {
        s.LookAtEach();
        s.c = 10;
        s.AddCycles(s.c);
        goto ended;
    }
    KELVO_DISPATCH();
#undef KELVO_NEXT
#undef KELVO_DISPATCH
#undef KELVO_GROUPS

done:
    s.Out(Live{});
    result.ran = count - toGo;
    return result;
}

// A single step: the run's instruction and device time alone, on m_live itself (Core).
template <CSimulator::FastMode M> void CSimulator::StepIn() {
    std::int64_t unused = 0;
    Core<M, true> s(*this, unused);
    if (m_idle)
        s.c = 10;  // IDLE's own work again, without its fetch
    else
        s.Instruction();
    s.EndInstruction();
    s.Out(Live{});
}
