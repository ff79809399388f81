#pragma once
// The simulated TI-99/4A: TMS9900 registers and counters, simulated time, the memory
// and CRU bus, and every simulated device.
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "kelvo/target/Card.h"
#include "kelvo/target/CardTime.h"
#include "kelvo/target/ConsoleCard.h"
#include "kelvo/target/DebugContext.h"
#include "kelvo/target/GromCard.h"
#include "kelvo/target/HitCounts.h"
#include "kelvo/target/Tms9901Card.h"

namespace plat { class CArchive; }

// Devices whose classes come with their own files (built in SimulatorDevices.cpp).  The
// bus drives the VDP through its ports and reads its address counter; the TMS9901
// answers CCard::UpdateInterrupt.
class CVdpCard;
class CRS232Card;
class CIdeCard;
class CUsbsmCard;
class CTraceLog;

enum MemorySpaceValue { spaceCpu = 0, spaceVdp = 1, spaceGrom = 2 };

class CSimulator {
public:
    // Slots of the device roster, in member order.
    enum Slot {
        slotRs232, slotTms9901, slotVdp, slotIde, slotSams, slotUsbsm, slotPcode,
        slotKarte, slotCartridge, slotRamdisk, slotMem32k, slotConsole, slotCount
    };

    // Image files are taken from folder (the simulation folder); the default is the
    // current folder at construction.
    explicit CSimulator(const std::filesystem::path& folder = {});
    ~CSimulator();
    CSimulator(const CSimulator&) = delete;
    CSimulator& operator=(const CSimulator&) = delete;

    // --- processor -------------------------------------------------------------
    void ExecuteInstruction();
    // Why Execute returned, after the instruction that ended its run.
    enum ExecuteStop {
        executeCount,       // the count ran
        executeCycles,      // m_cycles reached the cycle limit
        executeBreakpoint,  // an access set the context's stop breakpoint
        executePc           // the PC is now on an address of pcStops
    };
    struct ExecuteResult {
        std::uint32_t ran;
        ExecuteStop why;
    };
    // Up to count instructions, each exactly as ExecuteInstruction runs it, in one loop
    // that pays the call once.  Each ends the run when, after it, the context's stop
    // breakpoint is set (the caller clears it first), the PC may hold a breakpoint by the
    // bits of pcStops (BreakpointMayStand's), or m_cycles has reached cycleLimit; these
    // are tested in that order.  A trace log given takes each instruction's PC line
    // before it runs.
    ExecuteResult Execute(std::uint32_t count, std::int64_t cycleLimit = INT64_MAX,
                          const std::uint64_t* pcStops = nullptr, CTraceLog* trace = nullptr);

    // --- bus ---------------------------------------------------------------------
    // How one instruction's accesses of the fast path's memory are made, chosen once at its
    // start: plain (or the fast path off), counted by the hit counters, or everything
    // tested as it comes (CPU breakpoints of known addresses, counting by the hooks), and
    // that with the execution trace's lines (traced).
    enum class FastMode : std::uint8_t { plain, hits, checked, traced };
    static constexpr bool Checked(FastMode m) { return m == FastMode::checked || m == FastMode::traced; }
    // cycles null: a debugger look (untimed, never logged, counted, tested or reported).
    [[gnu::always_inline]] std::uint32_t ReadMemory(int address, int* cycles, int gromDelta = 0) {
        return Read<FastMode::traced>(address, cycles, gromDelta);
    }
    [[gnu::always_inline]] void WriteMemory(int address, std::uint16_t value, int* cycles) {
        Write<FastMode::traced>(address, value, cycles);
    }
    int CruOut(int displacement, int value, int bitCount);
    int CruIn(int displacement, int bitCount);

    // --- machine -----------------------------------------------------------------
    void Reset(int kind);
    void TakeInterrupt(int level, int forced);
    int AdvanceTime(int cycles);
    int PendingInterrupt();
    void SerializeDevices(plat::CArchive& ar, int apply);
    // Nanoseconds per processor cycle now.
    int ClockPeriod() {
        if (m_console && m_console->m_clockPeriod != 0) return m_console->m_clockPeriod;
        return ClockPeriodBySwitch();
    }

    // --- registry and debugger access ------------------------------------------
    int ReadDeviceMemory(ByteString& out, int space, int address, int count, int device, int page);
    int WriteDeviceMemory(const ByteString& data, int space, int address, int count, int device, int page);
    int ReadCru(int cruAddress, int bitCount, int side) {
        CatchUpDevices();
        int value = 0;
        for (std::size_t i = 0; i < m_used.cru; ++i) {
            int v = 0;
            if (m_cruOrder[i]->CruRead(cruAddress, v, bitCount, side)) value = v;
        }
        return value;
    }
    int WriteCru(int cruAddress, int value, int bitCount, int side);
    int DeviceFromCruBase(int cruBase);
    int DeviceAt(int address, int* cruBase, int* page, int gromAddress);
    int DevicePage(int newPage, int address, int device);
    int GetDevicePage(int address, int device) { return DevicePage(-1, address, device); }
    int GetGromAddress(int* base, int* device, int gromAddress);
    void SetGromAddress(int gromAddress, int base);
    std::string GetDeviceName(int device, int space);
    int GetCruBase(int device);
    int DeviceFromName(const std::string& name);
    // The device of DeviceId 1-10 (nullptr for others and for devices not built).
    CCard* Card(int device) const;
    // The GROM-port device of DeviceId 7-10, else nullptr.
    CGromCard* GromCard(int device) const;
    // A DeviceId of 13 and up as CRU base (>1000 and up are bases already).
    static int CruBaseOfId(int device);

    // The ticking devices (TMS9901, VDP, RS232 card, IDE and USB-SM cards) are given the
    // time counted since their last tick, and are ticked again after the next instruction.
    // The bus does it before any access outside the fast path; whoever else looks at or
    // changes a ticking device's time (the TMS9901's prescaler, the VDP's frame time, the
    // RS232 timers, the cards' countdowns) or a field the tick reads does it first (the
    // IDE and USB-SM cards' Settle does).  Fields that only change what the next tick
    // decides are counted instead (CDeviceField).
    void CatchUpDevices() {
        if (m_deviceTime.set != m_deviceTime.left) CatchUpLag();
        m_deviceTime.left = m_deviceTime.set = 0;
    }

    // The application's debugging context; nullptr restores the default (all off).
    void SetContext(CDebugContext* context) {
        m_ctx = context ? context : &m_defaultContext;
        m_begin.changes = 0;  // another context may have come to the same address
    }
    CDebugContext& Context() { return *m_ctx; }

    const std::filesystem::path& Folder() const { return m_folder; }

    // --- state, in the order of the machine's description ------------------------
    std::int64_t m_timeNs = 0;
    int m_idle = 0;
    std::uint32_t m_instructionCount = 0;
    std::uint32_t m_gplInstructionCount = 0;
    CCard* m_rs232 = nullptr;
    std::array<std::string, 13> m_deviceNames;
    std::int64_t m_cycles = 0;
    int m_gplAddress = -1;
    std::uint16_t m_previousValue = 0;
    std::uint16_t m_instructionAddress = 0;
    C9901Card* m_tms9901 = nullptr;
    CVdpCard* m_vdp = nullptr;
    CCard* m_ide = nullptr;
    CCard* m_sams = nullptr;
    CCard* m_usbsm = nullptr;
    CGromCard* m_pcode = nullptr;
    CGromCard* m_karte = nullptr;
    CGromCard* m_cartridge = nullptr;
    CCard* m_ramdisk = nullptr;
    CCard* m_mem32k = nullptr;
    CConsoleCard* m_console = nullptr;
    std::uint16_t m_st = 0;
    std::uint16_t m_wp = 0;
    std::uint16_t m_pc = 0;

    // Puts a device into a slot (replacing what was there) and rebuilds the device
    // orders; returns the device.  For devices built outside the roster, tests included.
    CCard* InstallDevice(Slot slot, std::unique_ptr<CCard> card);

    // Every built device by slot (nullptr until its class exists); owns them.
    std::array<std::unique_ptr<CCard>, slotCount> m_devices;

private:
    // The processor's state while a run of instructions lasts, in locals of the run
    // (SimulatorRun.h).
    template <FastMode M, bool kOne> struct Core;
    // What a run of instructions in one way of accessing memory ended on: a stop of
    // Execute's, or again (the next instruction's start is not the one the run was chosen
    // for; its trace line, when there is a trace, is written).
    struct RunResult {
        std::uint32_t ran;
        ExecuteStop why;
        bool again;
    };
    // Instructions from the start BeginInstruction made, as long as each next start is
    // the same (kept) one; the run loop, the interpreter and the device count-down in
    // one function, so the processor's state stays in host registers.
    [[gnu::always_inline]] inline RunResult Run(std::uint32_t count, std::int64_t cycleLimit,
                                                const std::uint64_t* pcStops, CTraceLog* trace);
    template <FastMode M>
    [[gnu::noinline]] RunResult RunIn(std::uint32_t count, std::int64_t cycleLimit, const std::uint64_t* pcStops,
                                      CTraceLog* trace);
    // A single instruction from the start BeginInstruction made, nothing tested after it
    // (ExecuteInstruction).
    template <FastMode M> [[gnu::noinline]] void StepIn();
    // The devices' ticks and the interrupt request after an instruction, as every
    // instruction had them before the count-down; then the count-down to the next tick.
    [[gnu::noinline]] void TickDevices(int cycles);
    void CountDownDevices(std::int64_t period);
    [[gnu::noinline]] void CatchUpLag();
    // The level after the NMI detector, given the TMS9901's level (console built, its
    // detector armed).
    int NmiLevel(int level);
    void CreateDevices();
    void InitDevices();
    void BuildOrders();

    // VDP and TMS9901 specifics (SimulatorDevices.cpp).
    int VdpReadPort(int address, std::uint16_t& value, int* accessTime);
    int VdpWritePort(int address, std::uint16_t value, int* accessTime);
    int VdpAddress() const;

    int ClockPeriodBySwitch();
    std::uint32_t ReadOther(int address, int* cycles, int gromDelta);
    // ReadMemory and WriteMemory of the console's 16-bit memory (below >2000 and
    // >8000->83FF) on the general path (SimulatorBus.cpp).
    [[gnu::noinline]] std::uint32_t ReadConsole(int address, int* cycles);
    [[gnu::noinline]] void WriteConsole(int address, std::uint16_t value, int* cycles);
    // What the console's ROM and scratch pad answer there, and the cycles of a timed
    // access, kept while CruChanges() stands still: everything they hang on is counted
    // (BusField.h), as for the fast path.  All accesses take this path while the
    // execution trace is on.
    struct ConsoleAnswers {
        std::uint64_t changes = 0;  // CruChanges() when worked out (0: nothing kept)
        const std::uint8_t* rom = nullptr;  // the ROM's image whole (null: decoded in full)
        std::uint8_t* pad = nullptr;        // the scratch pad's (null: decoded in full)
        CChip* padChip = nullptr;
        bool padWritable = false;
        int readCycles = 0, writeCycles = 0;
    };
    ConsoleAnswers m_consoleAnswers;
    const ConsoleAnswers& KeptConsoleAnswers() {
        if (m_consoleAnswers.changes != CruChanges()) KeepConsoleAnswers();
        return m_consoleAnswers;
    }
    void KeepConsoleAnswers();
    void WriteOther(int address, std::uint16_t value, int* cycles);
    void SetEepromBank() {
        if (m_console)
            m_console->m_eepromBank = SwitchBit(switchSecondPage, m_console->m_secondPageAddress);
    }
    // The console's modification switches are output bits on the CRU, read on nearly
    // every access.  Asking every CRU device each time is what made the bus slow, so a
    // bit is kept once read, until the CRU state changes: a CRU field of any device (its
    // output bits, base or on switch, the TMS9901's clock register; see BusField.h), or
    // a CRU write, reset, record or device swap through the simulator.
    enum SwitchUse {
        switchSecondPage, switchNmi, switchHighSpeed, switchWaitState1, switchUses = switchWaitState1 + 4
    };
    int SwitchBit(SwitchUse use, int cruAddress) {
        SwitchCache& entry = m_switchCache[use];
        if (entry.stamp == m_cruStamp && entry.address == cruAddress && CruUnchanged()) return entry.value;
        return ReadSwitchBit(entry, cruAddress);
    }
    bool CruUnchanged() const {
        return m_cruPicture.writes == m_cruWrites && m_cruPicture.changes == CBusChanges::Count();
    }
    struct SwitchCache {
        std::uint64_t stamp = 0;  // 0: never read
        int address = -1;
        int value = 0;
    };
    int ReadSwitchBit(SwitchCache& entry, int cruAddress);
    // Records what CRU reads depend on now and moves m_cruStamp.
    void TakeCruPicture();
    // Simulator paths that change CRU state call this; the picture is taken anew.
    void CruWritten() { ++m_cruWrites; }
    // Both counts of CRU changes only grow: while their sum stands still, neither moved.
    std::uint64_t CruChanges() const { return m_cruWrites + CBusChanges::Count(); }
    // Instruments besides the hit counters that take every access of the fast path's
    // memory: the execution trace through the hooks, and CPU breakpoints whose addresses
    // are not known.  The patch log and the GROM and VDP maps take only port accesses; a
    // trace log the bus writes to itself takes the fast path's lines from it (LogFast).
    static bool EveryConsoleAccessHooked(const CDebugContext& ctx) {
        return (ctx.m_traceOn && !ctx.m_pTrace) || (ctx.m_cpuBps && !ctx.m_cpuBpAddresses);
    }
    // The fast path serves an access: it is on, and no CPU breakpoint may stand on the
    // address (such an access takes the general path, which tests it and ends the fast
    // path for the rest of the instruction).
    enum FastState : std::uint8_t { fastOff, fastOn, fastOnWithBreakpoints };
    // What an instruction's accesses look at, from its start until an access outside the
    // fast path's memory (the console's ROM and scratch pad, the 32K card) ends the fast
    // path: then every access takes the general path.
    struct Live {
        // 0 while the fast path serves its memory; else a bit above every address, which
        // the region tests see on every address (ReadFast, WriteFast).
        unsigned off = kFastOff;
        FastState on = fastOff;
        FastMode mode = FastMode::plain;
        // No instrument that takes accesses of that memory was on at the start.  Only
        // application code (a hook, or a caller between instructions) changes them.
        bool quiet = false;
    };
    Live m_live;
    Live LiveOf(FastState on, bool quiet) const {
        Live live;
        live.on = on;
        live.quiet = quiet;
        if (on == fastOff) return live;
        live.off = 0;
        live.mode = m_fast.trace                                    ? FastMode::traced
                    : on == fastOnWithBreakpoints || m_fast.counting ? FastMode::checked
                    : m_fast.hits                                    ? FastMode::hits
                                                                     : FastMode::plain;
        return live;
    }
    // What the instruments and the fast path were settled on is all counted (the CRU
    // picture, the context's flags, BusField.h): while the counts did not move (and the
    // context was not swapped, which forgets the kept start), the start of an instruction
    // is the one worked out last.
    [[gnu::always_inline]] void BeginInstruction() {
        if (m_begin.changes == CruChanges()) {
            m_live = m_begin.live;
            return;
        }
        BeginInstructionAnew();
    }
    [[gnu::noinline]] void BeginInstructionAnew() {
        if (!CruUnchanged()) TakeCruPicture();
        const CDebugContext& ctx = *m_ctx;
        const bool obey = ctx.m_obeyBreakpoints != 0;
        const bool quiet = !(obey && (ctx.m_traceOn || ctx.m_hitCounting || ctx.m_cpuBps));
        m_consoleFast = !(obey && EveryConsoleAccessHooked(ctx));
        m_consoleCounting = m_consoleFast && obey && ctx.m_hitCounting;
        m_fast.bpAddresses = m_consoleFast && obey && ctx.m_cpuBps ? ctx.m_cpuBpAddresses.Value() : nullptr;
        m_fast.trace = m_consoleFast && obey && ctx.m_traceOn ? ctx.m_pTrace.Value() : nullptr;
        PrepareFastConsole();
        m_live = LiveOf(m_fast.on, quiet);
        // Kept when the outcome holds for as long as the picture: the fast path is off by
        // the instruments, or settled on the picture of now.  A settling that failed is
        // tried again at the next instruction, as before.
        m_begin.changes = 0;
        if (m_consoleFast && m_console && !(m_fast.settled && m_fast.cruStamp == m_cruStamp)) return;
        if (!CruUnchanged()) return;
        m_begin = {m_cruPicture.writes + m_cruPicture.changes, m_live};
    }
    struct {
        std::uint64_t changes = 0;  // CruChanges() of the kept start (0: nothing kept)
        Live live;
    } m_begin;
    bool m_consoleFast = false;
    bool m_consoleCounting = false;
    // The fast path ends: every later access takes the general path.
    void EndConsoleOnly() {
        SetDownDecoding();
        m_live = Live{};
    }
    void SetDownDecoding() {
        // The console's decoding state ends as the last access of the fast path left it.
        if (m_fast.last >= 0) {
            // What DecodeMemory leaves, with the switches the fast path was settled on.
            CConsoleCard& console = *m_console;
            const bool rom = m_fast.last < 0x2000;
            console.m_image = rom ? 1 : 2;
            console.m_offset = static_cast<std::uint32_t>(rom ? m_fast.last : m_fast.last & 0xFF);
            console.m_page = -1;
            console.m_gromPort = 0;
            m_fast.last = -1;
        }
        if (m_fast.lastRam >= 0) {
            // What the 32K card's Decode leaves: its offset in the image.
            const int a = m_fast.lastRam;
            m_plainMem32k->m_image = 0;
            m_plainMem32k->m_offset = static_cast<std::uint32_t>(a - (a >= 0xA000 ? 0x8000 : 0x2000));
            m_fast.lastRam = -1;
        }
    }
    // The fast path of the console's ROM and scratch pad, for the accesses of one
    // instruction up to the first access elsewhere: what ReadConsole and WriteConsole would
    // find there (the ROM on, the scratch pad on and writable, both images whole, no
    // instrument on but the hit counters, the cycles of the console's access time and
    // clock period, the EEPROM bank switch) is settled once at the start, as none of it
    // can change before another device or a hook other than a counter has run.
    void PrepareFastConsole() {
        m_fast.on = fastOff;
        // Counted straight into the debugger's counters when its hooks own them.
        CHitCounts* const hits = m_consoleCounting ? m_ctx->m_pHits.Value() : nullptr;
        // Counters switched off count nothing: the fast path leaves them out.
        m_fast.hits = hits && hits->IsEnabled() ? hits : nullptr;
        m_fast.hitBlock = m_fast.hits ? m_fast.hits->CpuBlock() : nullptr;
        m_fast.counting = m_consoleCounting && !hits;
        if (!m_consoleFast || !m_console) return;
        // Everything the path was settled on is a counted field (BusField.h): while the
        // picture of the CRU and those fields is the one it was settled at, it holds.
        if (m_fast.settled && m_fast.cruStamp == m_cruStamp) {
            m_fast.on = FastOnState();
            return;
        }
        SettleFastConsole();
    }
    FastState FastOnState() const { return m_fast.bpAddresses ? fastOnWithBreakpoints : fastOn; }
    void SettleFastConsole();
    // The 32K memory expansion joins the fast path when nothing else can answer there.
    void SettleFastExpansion();
    // What the fast path was settled on, and the decoding it leaves pending.  A run of
    // instructions reads it as settled at its start, the counters' block in a local (Core).
    struct FastPath {
        FastState on = fastOff;  // as settled at the start of the instruction
        bool counting = false;  // the hooks count the fast path's timed accesses
        CHitCounts* hits = nullptr;  // or these counters do
        std::uint8_t* hitBlock = nullptr;  // their CPU sets (CHitCounts::CpuBlock)
        const std::uint64_t* bpAddresses = nullptr;  // CPU breakpoints stand on these
        CTraceLog* trace = nullptr;  // takes the line of every timed access (LogFast)
        const std::uint8_t* rom = nullptr;
        std::uint8_t* pad = nullptr;
        CChip* padChip = nullptr;
        int* eepromBank = nullptr;  // the console's, set to bank by every ROM access
        int bank = 0;
        int readCycles = 0, writeCycles = 0;
        int last = -1;  // console address accessed last through the fast path
        // The 32K card's RAM (null: its accesses take the general path), its cycles and
        // the address accessed last there.
        std::uint8_t* ram = nullptr;
        // By 8 KB block, the image's address less the block's first address in the RAM's
        // four blocks (>2000, >A000, >C000, >E000), else 0 (every block while ram is
        // null, and the eight past the address space, where Live::off puts every address
        // while the fast path is off): one load tells whether an address is the RAM's and
        // where it lies, with the scratch pad and the ROM tested first as before.
        std::array<std::uintptr_t, 16> ramAt{};
        CChip* ramChip = nullptr;
        int ramReadCycles = 0, ramWriteCycles = 0;
        int lastRam = -1;
        // The picture of the CRU and the counted fields the path was settled at.
        std::uint64_t cruStamp = 0;
        bool settled = false;
    };
    FastPath m_fast;
    static constexpr unsigned kFastOff = 0x10000;
    // The address as computed once: gcc otherwise works it out anew for each of its uses,
    // masked in another way each time (the hit counters' index is better left to it).
    [[gnu::always_inline]] static void Opaque(unsigned& a) { asm("" : "+r"(a)); }
    // A big-endian word of an image: one load or store and a byte swap.
    [[gnu::always_inline]] static std::uint32_t WordAt(const std::uint8_t* p) {
        std::uint16_t w;
        std::memcpy(&w, p, 2);
        return __builtin_bswap16(w);
    }
    [[gnu::always_inline]] static void PutWordAt(std::uint8_t* p, std::uint16_t value) {
        const std::uint16_t w = __builtin_bswap16(value);
        std::memcpy(p, &w, 2);
    }
    // What an access of the fast path leaves besides its value and cycles: the decoding
    // pending (the console's address, the 32K card's), the EEPROM bank a ROM access sets,
    // the image a write changes.  Between instructions the members take them at once; a
    // run keeps them in locals until it gives its state back (Core's Pending).
    struct PendingNow {
        FastPath& f;
        [[gnu::always_inline]] void Console(int a) { f.last = a; }
        [[gnu::always_inline]] void Ram(int a) { f.lastRam = a; }
        [[gnu::always_inline]] void RomRead() { *f.eepromBank = f.bank; }
        [[gnu::always_inline]] void PadWritten() { f.padChip->m_dirty = 1; }
        [[gnu::always_inline]] void RamWritten() { f.ramChip->m_dirty = 1; }
    };
    // Timed and untimed accesses of one instruction, in the mode chosen at its start, on
    // the state given: the members between instructions (Read, Write), a run's locals
    // inside it (Core).  What an access leaves goes to pending (PendingNow).  What the
    // fast path does not serve goes to outside's ReadGeneral or WriteGeneral, counting by
    // the hooks to its CountCpu.
    // kProgram: a word of the program (kOpcode: its opcode), whose regions are tested in
    // the order programs run in.
    template <FastMode M, bool kOpcode = false, bool kProgram = kOpcode, class Pending, class Outside>
    [[gnu::always_inline]] static std::uint32_t ReadFast(const FastPath& f, Pending&& pending, const Live& live,
                                                         unsigned instruction, int address, int* cycles, int gromDelta,
                                                         Outside& outside) {
        const unsigned plain = static_cast<unsigned>(address) & 0xFFFEu;
        if (!Checked(M) || live.on != fastOnWithBreakpoints || !BreakpointMayStand(f.bpAddresses, plain)) {
            // Past every region while the fast path is off; in a region it is the address.
            unsigned a = plain | live.off;
            if constexpr (M != FastMode::hits) Opaque(a);
            auto served = [&](std::uint32_t value, int regionCycles) __attribute__((always_inline)) {
                if (cycles) {
                    *cycles += regionCycles;
                    CountFast<M, kOpcode, kProgram>(f, static_cast<int>(a), 0, instruction, outside);
                    LogFast<M>(f, static_cast<int>(a), 0, value, outside);
                }
                return value;
            };
            auto pad = [&]() __attribute__((always_inline)) {
                pending.Console(static_cast<int>(a));
                return served(WordAt(f.pad + (a & 0xFFu)), f.readCycles);
            };
            auto rom = [&]() __attribute__((always_inline)) {
                pending.RomRead();
                pending.Console(static_cast<int>(a));
                return served(WordAt(f.rom + a), f.readCycles);
            };
            auto ram = [&](std::uintptr_t at) __attribute__((always_inline)) {
                pending.Ram(static_cast<int>(a));
                return served(WordAt(reinterpret_cast<const std::uint8_t*>(at + a)), f.ramReadCycles);
            };
            if constexpr (kProgram) {
                // Programs run in the console ROM or the 32K far more often than in the
                // scratch pad.
                if (a < 0x2000u) return rom();
                if (const std::uintptr_t at = f.ramAt[a >> 13]) return ram(at);
                if (a - 0x8000u < 0x400u) return pad();
            } else {
                if (a - 0x8000u < 0x400u) return pad();
                if (a < 0x2000u) return rom();
                if (const std::uintptr_t at = f.ramAt[a >> 13]) return ram(at);
            }
        }
        return outside.ReadGeneral(static_cast<int>(plain), cycles, gromDelta);
    }
    template <FastMode M, class Pending, class Outside>
    [[gnu::always_inline]] static void WriteFast(const FastPath& f, Pending&& pending, const Live& live,
                                                 unsigned instruction, int address, std::uint16_t value, int* cycles,
                                                 Outside& outside) {
        const unsigned plain = static_cast<unsigned>(address) & 0xFFFEu;
        if (!Checked(M) || live.on != fastOnWithBreakpoints || !BreakpointMayStand(f.bpAddresses, plain)) {
            unsigned a = plain | live.off;
            if constexpr (M != FastMode::hits) Opaque(a);
            if (a - 0x8000u < 0x400u) {
                pending.Console(static_cast<int>(a));
                PutWordAt(f.pad + (a & 0xFFu), value);
                pending.PadWritten();
                if (cycles) {
                    *cycles += f.writeCycles;
                    CountFast<M>(f, static_cast<int>(a), 1, instruction, outside);
                    LogFast<M>(f, static_cast<int>(a), 1, value, outside);
                }
                return;
            }
            if (const std::uintptr_t at = f.ramAt[a >> 13]) {
                pending.Ram(static_cast<int>(a));
                PutWordAt(reinterpret_cast<std::uint8_t*>(at + a), value);
                pending.RamWritten();
                if (cycles) {
                    *cycles += f.ramWriteCycles;
                    CountFast<M>(f, static_cast<int>(a), 1, instruction, outside);
                    LogFast<M>(f, static_cast<int>(a), 1, value, outside);
                }
                return;
            }
        }
        outside.WriteGeneral(static_cast<int>(plain), value, cycles);
    }
    template <FastMode M> [[gnu::always_inline]] std::uint32_t Read(int address, int* cycles, int gromDelta = 0) {
        return ReadFast<M>(m_fast, PendingNow{m_fast}, m_live, m_instructionAddress, address, cycles, gromDelta, *this);
    }
    template <FastMode M> [[gnu::always_inline]] void Write(int address, std::uint16_t value, int* cycles) {
        WriteFast<M>(m_fast, PendingNow{m_fast}, m_live, m_instructionAddress, address, value, cycles, *this);
    }
    // The hit counters' CPU block the fast path counts into (CountFast): a run keeps it in a
    // local (Core).
    std::uint8_t* HitBlock() const { return m_fast.hitBlock; }
    // The general path, out of line: the inlined accesses above then compute no more of
    // the address than the fast path needs.  The console's ROM and scratch pad carry most
    // accesses and hold one device only.
    [[gnu::noinline]] std::uint32_t ReadGeneral(int address, int* cycles, int gromDelta) {
        if (address < 0x2000 || (address & 0xFC00) == 0x8000) return ReadConsole(address, cycles);
        return ReadOther(address, cycles, gromDelta);
    }
    [[gnu::noinline]] void WriteGeneral(int address, std::uint16_t value, int* cycles) {
        if (address < 0x2000 || (address & 0xFC00) == 0x8000) return WriteConsole(address, value, cycles);
        WriteOther(address, value, cycles);
    }
    // Cycles of one timed access: the console's 16-bit memory (most accesses) is
    // answered from the last access time and clock period seen there.
    int WaitStates(int address, int write, int accessTime) {
        const int p = ClockPeriod();
        if ((address < 0x2000 || (address >= 0x8000 && address < 0x8400)) && accessTime == m_fast16.w &&
            p == m_fast16.p)
            return write ? m_fast16.write : m_fast16.read;
        return WaitStatesSlow(address, write, accessTime, p);
    }
    // WaitStates of an address of the console's 16-bit memory.
    int WaitStates16(int address, int write, int accessTime) {
        const int p = ClockPeriod();
        if (accessTime == m_fast16.w && p == m_fast16.p) return write ? m_fast16.write : m_fast16.read;
        return WaitStatesSlow(address, write, accessTime, p);
    }
    int WaitStatesSlow(int address, int write, int accessTime, int period);
    template <class On> static int SlowCycles(bool port, int write, const int* t, On&& on);
    void Conflict(int count, int space, int address, int write);
    // Logging, counting and breakpoint tests of a timed memory access.
    void AfterAccess(int address, std::uint16_t value, int gromAddress, int write);
    // Those of an address outside the ports (the console's memory among them).
    void AfterCpuAccess(int address, std::uint16_t value, int write);
    // The hit count of a timed access of the fast path; kOpcode: the read of the opcode
    // at the instruction's address, which counts as execution; kProgram: a word of the
    // program after it, which a run counts so without the window test where it knows the
    // word lies in the window (the Core's ProgramWordExecuted).
    template <FastMode M, bool kOpcode = false, bool kProgram = false, class Outside>
    [[gnu::always_inline]] static void CountFast(const FastPath& f, int address, int write, unsigned instruction,
                                                 Outside& outside) {
        // In a region, the address is even and below >10000: the counters' block takes it as
        // it is.
        const auto a = static_cast<unsigned>(address);
        const unsigned window = instruction & 0xFFFEu;
        if constexpr (M == FastMode::hits && kOpcode) {
            CHitCounts::CountExecuteAt(outside.HitBlock(), a);
        } else if constexpr (M == FastMode::hits) {
            if (write)
                CHitCounts::CountWriteAt(outside.HitBlock(), a);
            else if (kProgram && outside.ProgramWordExecuted(a))
                CHitCounts::CountExecuteAt(outside.HitBlock(), a);
            else
                CHitCounts::CountReadAt(outside.HitBlock(), a, window);
        } else if constexpr (Checked(M)) {
            if (std::uint8_t* const block = outside.HitBlock()) {
                if (write)
                    CHitCounts::CountWriteAt(block, a);
                else
                    CHitCounts::CountReadAt(block, a, window);
            } else if (f.counting) {
                outside.CountCpu(address, write);
            }
        }
    }
    // The trace line of a timed access of the fast path, when a trace is settled (the
    // traced mode; the members' accesses take it too, as they serve every mode).
    template <FastMode M, class Outside>
    [[gnu::always_inline]] static void LogFast(const FastPath& f, int address, int write, std::uint32_t value,
                                               Outside& outside) {
        if constexpr (M == FastMode::traced)
            if (f.trace) outside.LogCpu(*f.trace, address, write, static_cast<std::uint16_t>(value));
    }
    // The trace line of a CPU access, as the general path writes it: out of line, as the
    // line would make every access of the run long.  It reads and changes nothing of the
    // processor's but the log.
    [[gnu::noinline]] void LogCpu(CTraceLog& trace, int address, int write, std::uint16_t value);
    // The hit count of a timed CPU access.
    void CountCpu(int address, int write) {
        if (CHitCounts* hits = m_ctx->m_pHits)
            hits->CountCpu(address, !write, m_instructionAddress);
        else
            m_ctx->m_pHooks->CountCpu(address, write, m_instructionAddress);
    }
    std::uint16_t Reg(int n) { return static_cast<std::uint16_t>(ReadMemory(m_wp + 2 * n, nullptr)); }

    // Device orders, fixed by the machine; entries are null for devices not built.
    template <std::size_t N> using Order = std::array<CCard*, N>;
    Order<7> m_resetOrder{};
    Order<5> m_tickOrder{};
    Order<3> m_interruptOrder{};
    Order<9> m_cruOrder{};
    Order<2> m_expansionOrder{};  // >2000->3FFF and >A000->FFFF
    // >4000->5FFF (peripheral cards) and >6000->7FFF (cartridge space)
    Order<7> m_dsrOrder{};
    Order<4> m_cartridgeOrder{};
    Order<3> m_gromRead{}, m_gromWrite{};

    struct WaitTerms {
        int w = -1, p = -1;
        int t[11] = {};
        int wOverP = 0;
    };
    std::array<WaitTerms, 4> m_waitTerms{};
    struct {
        int w = -1, p = -1, read = 0, write = 0;
    } m_fast16;
    // The cycles of the 8-bit bus [0] and of the ports [1], two sets each, with what they
    // were worked out from (stamp 0: nothing kept).
    struct SlowWaits {
        std::uint64_t stamp = 0;
        int w = -1, p = -1;
        const CBusField<int>* ws = nullptr;
        int address[4] = {-1, -1, -1, -1};
        int read = 0, write = 0;
    };
    std::array<std::array<SlowWaits, 2>, 2> m_slowWaits{};
    std::array<std::size_t, 2> m_lastSlowWaits{};  // the set of each region filled last
    std::size_t m_nextWaitTerms = 0;
    std::size_t m_lastWaitTerms = 0;

    struct Used {
        std::size_t reset, tick, interrupt, cru, expansion, dsr, cartridge, gromRead, gromWrite;
    } m_used{};

    C9901Card* m_plain9901 = nullptr;
    CVdpCard* m_plainVdp = nullptr;
    CRS232Card* m_plainRs232 = nullptr;
    CCard* m_plainMem32k = nullptr;
    // The devices that tick and drive interrupt lines are the plain RS232 card, TMS9901
    // and VDP, in the machine's order: TickDevices calls them directly.
    bool m_plainRoster = false;
    // The same with the plain IDE and USB-SM cards before them (the full roster): they
    // are called directly too, and count time until something can happen on them.
    bool m_plainFullRoster = false;
    CIdeCard* m_plainIde = nullptr;
    CUsbsmCard* m_plainUsbsm = nullptr;
    CCardTime m_cardTime;
    // The count-down to the next tick of the ticking devices (the run's EndInstruction).
    struct {
        std::int64_t left = 0;    // ns the next instructions may take without a tick; 0: tick
        std::int64_t set = 0;     // left as worked out: set - left is time not yet given
        std::int64_t period = 0;  // ns per cycle while counting down
        std::uint64_t changes = 0;  // CDeviceChanges::Count() when worked out
        bool tms9901Counts = false;  // the decrementer ran: the prescaler takes the cycles
        bool rs232Counts[2] = {false, false};  // an interval timer ran
    } m_deviceTime;

    std::array<SwitchCache, switchUses> m_switchCache{};
    std::uint64_t m_cruStamp = 1;
    std::uint64_t m_cruWrites = 0;
    // The counts of CRU changes the kept switch bits were read at.
    struct {
        std::uint64_t writes = ~0ull;
        std::uint64_t changes = 0;
    } m_cruPicture;

    std::filesystem::path m_folder;
    CDebugContext m_defaultContext;
    CDebugContext* m_ctx = &m_defaultContext;
};
