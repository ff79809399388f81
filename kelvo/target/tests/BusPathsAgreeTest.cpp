// The bus has shortcuts beside its general path: the console's memory and the plain 32K
// card settled once per instruction, device time and interrupts called directly for the
// usual roster.  Random programs touch every kind of device, the CRU, X, BLWP and
// interrupts; whichever path runs them, the machine must end up the same.
#include <array>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelvo/target/Bp.h"
#include "kelvo/target/BpSimulator.h"
#include "kelvo/target/DebugHooks.h"
#include "kelvo/target/TraceLog.h"
#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/target/tests/RandomProgram.h"
#include "kelvo/target/tests/RecordingHooks.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

namespace {

// Registers, time, the decoding state the devices keep, the scratch pad and the 32K.
std::string Picture(TestMachine& m, bool memory) {
    CSimulator& s = m.S();
    CDebugContext* const ctx = &s.Context();
    s.SetContext(nullptr);  // the looks below are no part of the run
    s.CatchUpDevices();     // the RS232 timers below are device time
    std::ostringstream o;
    o << std::hex << "pc " << s.m_pc << " wp " << s.m_wp << " st " << s.m_st << " cycles " << s.m_cycles
      << " ns " << s.m_timeNs << " idle " << s.m_idle;
    const CConsoleCard& c = *s.m_console;
    o << " console " << c.m_image << '/' << c.m_offset << '/' << c.m_page << '/' << c.m_gromPort << '/'
      << c.m_eepromBank << " nmi " << c.m_nmiState;
    if (s.m_mem32k) o << " 32k " << s.m_mem32k->m_image << '/' << s.m_mem32k->m_offset;
    o << " 9901 " << s.m_tms9901->m_cruOut.Value() << '/' << s.m_tms9901->m_cruIn;
    if (const auto* rs232 = dynamic_cast<const CRS232Card*>(s.m_rs232))
        o << " rs232 " << rs232->m_timer[0] << '/' << rs232->m_timer[1] << '/' << rs232->m_cruIn[1] << '/'
          << rs232->m_cruIn[2];
    o << " pad";
    for (int a = 0x8300; a < 0x8400; a += 2) o << ' ' << m.Word(a);
    if (memory) {
        std::uint32_t hash = 0;
        for (int a = 0x2000; a < 0x4000; a += 2) hash = hash * 31 + m.Word(a);
        for (int a = 0xA000; a < 0x10000; a += 2) hash = hash * 31 + m.Word(a);
        o << " 32k hash " << hash;
    }
    s.SetContext(ctx);
    return o.str();
}

// Count hooks that also look at memory (untimed) in the middle of instructions, as the
// debugger's windows may.
struct LookingHooks : RecordingHooks {
    CSimulator* sim = nullptr;
    unsigned n = 0;
    CTraceLog* trace = nullptr;  // takes the CPU memory lines, as the debugger's hooks do
    void LogMemory(int address, int write, int value, int previous, int instr, int gpl) override {
        if (trace) trace->LogMemory(address, !write, value, previous, instr, gpl);
        else RecordingHooks::LogMemory(address, write, value, previous, instr, gpl);
    }
    void CountCpu(int address, int write, int instr) override {
        RecordingHooks::CountCpu(address, write, instr);
        if (!sim) return;
        static constexpr int kLooks[] = {0x0100, 0x8300, 0xA000, 0x2000, 0x6000, 0x4000, 0x83FE, 0xFFFE};
        const int a = kLooks[n++ % std::size(kLooks)];
        const auto value = static_cast<std::uint16_t>(sim->ReadMemory(a, nullptr));
        if (n % 3 == 0) sim->WriteMemory(a, value, nullptr);
    }
};

enum class Path { quiet, fast, general };

struct Outcome {
    std::vector<std::string> pictures;
    std::vector<std::string> counts;
};

// counters: the hit counters count (the fast path straight into them), else the hooks.
// traced: the execution trace writes every CPU memory line with every field, and its lines
// join the counts; the fast path writes them to the log itself, the general path through
// the hooks.
Outcome RunPath(unsigned seed, Path path, bool looks, const std::function<void(TestMachine&)>& setUp,
                bool counters = false, bool traced = false) {
    TestMachine m;
    if (setUp) setUp(m);
    LoadRandomProgram(m, seed);
    LookingHooks hooks;
    if (looks) hooks.sim = &m.S();
    CDebugContext ctx;
    ctx.m_pHooks = &hooks;
    ctx.m_hitCounting = path != Path::quiet;
    // The trace's lines taken by the hooks: every access takes the general path.
    ctx.m_traceOn = path == Path::general;
    CHitCounts hits;
    if (counters) {
        hits.SetEnabled(true);
        ctx.m_pHits = &hits;
    }
    CTraceLog trace;
    if (traced) {
        trace.Open((m.folder.Path() / "Trace.txt").string(), 1u << 26, 0);
        trace.m_on = 1;
        for (int n : {tsCpuRead, tsCpuWrite, tsCpuValues, tsCpuPc, tsCpuGpl}) trace.SetSwitch(n, 1);
        ctx.m_traceOn = true;
        if (path == Path::general) hooks.trace = &trace;
        else ctx.m_pTrace = &trace;
    }
    m.S().SetContext(&ctx);
    Outcome out;
    for (int i = 1; i <= 1500; ++i) {
        // The GPL field comes and goes, as the GPL interpreter's address does.
        if (traced) m.S().m_gplAddress = i % 7 == 0 ? -1 : i;
        m.Step();
        if (i % 100 == 0) out.pictures.push_back(Picture(m, i == 1500));
    }
    m.S().SetContext(nullptr);
    if (traced) {
        trace.Flush();
        std::vector<std::uint8_t> bytes;
        plat::ReadWholeFile(m.folder.Path() / "Trace.txt", bytes);
        EXPECT_GT(bytes.size(), 1500u * 20);
        std::istringstream lines(std::string(bytes.begin(), bytes.end()));
        for (std::string line; std::getline(lines, line);) out.counts.push_back("trace " + line);
    }
    for (int a = 0; counters && a < 0x10000; a += 2) {
        const std::uint32_t read = hits.Get(CHitCounts::sCpu, a, true, false, false);
        const std::uint32_t write = hits.Get(CHitCounts::sCpu, a, false, true, false);
        const std::uint32_t execute = hits.Get(CHitCounts::sCpu, a, false, false, true);
        if (read + write + execute != 0)
            out.counts.push_back("hits " + std::to_string(a) + ' ' + std::to_string(read) + ' ' +
                                 std::to_string(write) + ' ' + std::to_string(execute));
    }
    for (const std::string& line : hooks.calls)
        if (line.rfind("count ", 0) == 0 || line.rfind("conflict ", 0) == 0) out.counts.push_back(line);
    return out;
}

void ExpectSame(const Outcome& a, const Outcome& b, bool counts) {
    ASSERT_EQ(a.pictures.size(), b.pictures.size());
    for (std::size_t i = 0; i < a.pictures.size(); ++i) {
        ASSERT_EQ(a.pictures[i], b.pictures[i]) << "after " << (i + 1) * 100 << " instructions";
    }
    if (counts) {
        EXPECT_EQ(a.counts, b.counts);
    }
}

TEST(BusPathsAgree, RandomProgramsRunAlikeOnTheFastAndTheGeneralPath) {
    plat::ScriptedPrompt prompt;  // conflicts of cards answering together
    plat::PromptGuard guard{prompt};
    const struct {
        const char* what;
        std::function<void(TestMachine&)> setUp;
    } machines[] = {
        {"as built", nullptr},
        {"SAMS card on", [](TestMachine& m) { m.S().m_sams->m_switchedOn = 1; }},
        {"EEPROM in place of the ROM",
         [](TestMachine& m) {
             m.S().m_console->m_dip[1] = 0;
             m.S().m_console->m_dip[2] = 1;
         }},
        {"32K card of another class", [](TestMachine& m) { m.AddRam(); }},
        {"clock period from the switch", [](TestMachine& m) { m.S().m_console->m_clockPeriod = 0; }},
        {"slow memory",
         [](TestMachine& m) {
             m.S().m_console->m_accessTime = 800;
             m.S().m_mem32k->m_accessTime = 300;
         }},
    };
    for (const auto& machine : machines)
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(machine.what) + ", seed " + std::to_string(seed));
            const Outcome general = RunPath(seed, Path::general, false, machine.setUp);
            ExpectSame(RunPath(seed, Path::fast, false, machine.setUp), general, true);
            ExpectSame(RunPath(seed, Path::quiet, false, machine.setUp), general, false);
            ExpectSame(RunPath(seed, Path::fast, true, machine.setUp),
                       RunPath(seed, Path::general, true, machine.setUp), true);
            const Outcome counted = RunPath(seed, Path::fast, false, machine.setUp, true);
            EXPECT_FALSE(counted.counts.empty());
            ExpectSame(counted, RunPath(seed, Path::general, false, machine.setUp, true), true);
            for (const bool counters : {false, true})
                ExpectSame(RunPath(seed, Path::fast, false, machine.setUp, counters, true),
                           RunPath(seed, Path::general, false, machine.setUp, counters, true), true);
        }
}

// TickDevices calls the RS232 card, the TMS9901 and the VDP directly when they
// are the whole roster; one more device (answering nothing) sends it through the loops.
std::vector<std::string> RunRoster(unsigned seed, bool loops) {
    TestMachine m;
    if (loops) {
        auto idle = std::make_unique<CCard>();
        idle->m_cruBase = 0x1A00;
        m.S().InstallDevice(CSimulator::slotIde, std::move(idle));
    }
    LoadRandomProgram(m, seed);
    PutInterruptStart(m);
    std::mt19937 rng(seed * 7919u);
    std::vector<std::string> pictures;
    for (int i = 1; i <= 20000; ++i) {
        // The NMI detector and the interrupt mask, moved now and then from outside.
        if (i > 14 && rng() % 64 == 0) {
            CSimulator& s = m.S();
            switch (rng() % 4) {
            case 0: s.m_console->m_nmiState = static_cast<int>(rng() % 3); break;
            case 1: s.m_console->m_nmiAddress = rng() % 2 ? 0x0020 : 0x0004; break;
            case 2: s.m_tms9901->m_cruOut ^= 1u << (rng() % 16); break;
            default: s.m_tms9901->m_clockRegister = static_cast<std::uint16_t>(rng() & 0x3FFF); break;
            }
        }
        m.Step();
        if (i % 250 == 0) pictures.push_back(Picture(m, false));
    }
    return pictures;
}

TEST(BusPathsAgree, DirectDeviceRosterRunsAsTheLoops) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<std::string> direct = RunRoster(seed, false);
        const std::vector<std::string> loops = RunRoster(seed, true);
        ASSERT_EQ(direct.size(), loops.size());
        for (std::size_t i = 0; i < direct.size(); ++i) {
            ASSERT_EQ(direct[i], loops[i]) << "after " << (i + 1) * 250 << " instructions";
        }
    }
}

}  // namespace

namespace {

// CPU breakpoints of known addresses keep the fast path on: only the accesses of their
// addresses go the general way.  The trace forces the general path for every access (its
// "mem" lines are left out of the comparison); breakpoints come and go between
// instructions, an any-address one stands for a while, the debugger obeys breakpoints
// or not.
struct BreakpointRun {
    std::vector<std::string> pictures;
    std::vector<std::string> lines;  // counts, conflicts, tests, and the steps that stopped
};

BreakpointRun RunBreakpoints(unsigned seed, bool general, bool counting, bool looks) {
    TestMachine m;
    LoadRandomProgram(m, seed);
    LookingHooks hooks;
    if (looks) hooks.sim = &m.S();
    CBp fired;
    hooks.fireCpu = &fired;
    std::array<std::uint64_t, 0x10000 / 64> bits{};
    auto flip = [&](std::uint32_t a) { bits[a >> 6] ^= 1ull << (a & 63); };
    for (std::uint32_t a : {0x8300u, 0x8320u, 0xA100u, 0x2100u, 0x0100u}) flip(a);
    CDebugContext ctx;
    ctx.m_pHooks = &hooks;
    ctx.m_hitCounting = counting;
    ctx.m_cpuBps = true;
    ctx.m_cpuBpAddresses = bits.data();
    ctx.m_traceOn = general;
    m.S().SetContext(&ctx);
    std::mt19937 rng(seed * 104729u);
    static constexpr std::uint32_t kMoved[] = {0x8302, 0x8304, 0x831E, 0x83FE, 0xA000, 0xA002, 0x0000, 0x6000};
    BreakpointRun out;
    for (int i = 1; i <= 1500; ++i) {
        // Between instructions, as the debugger's windows change them.
        if (rng() % 16 == 0) flip(kMoved[rng() % std::size(kMoved)]);
        if (i == 400 || i == 700) flip(0xFFFF);  // an any-address key for a while
        ctx.m_obeyBreakpoints = !(i >= 1000 && i < 1200);
        m.Step();
        if (ctx.m_pStopBp) hooks.calls.push_back("stop after " + std::to_string(i));
        ctx.m_pStopBp = nullptr;
        if (i % 100 == 0) out.pictures.push_back(Picture(m, i == 1500));
    }
    m.S().SetContext(nullptr);
    for (const std::string& line : hooks.calls)
        if (line.rfind("count ", 0) == 0 || line.rfind("conflict ", 0) == 0 || line.rfind("test ", 0) == 0 ||
            line.rfind("stop ", 0) == 0)
            out.lines.push_back(line);
    return out;
}

TEST(BusPathsAgree, BreakpointsOfKnownAddressesRunAsTheGeneralPath) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    for (unsigned seed = 1; seed <= 4; ++seed)
        for (const bool counting : {false, true})
            for (const bool looks : {false, true}) {
                if (looks && !counting) continue;  // the looks ride on the count hooks
                SCOPED_TRACE("seed " + std::to_string(seed) + (counting ? ", counting" : "") +
                             (looks ? ", looks" : ""));
                const BreakpointRun fast = RunBreakpoints(seed, false, counting, looks);
                const BreakpointRun general = RunBreakpoints(seed, true, counting, looks);
                ASSERT_EQ(fast.pictures.size(), general.pictures.size());
                for (std::size_t i = 0; i < fast.pictures.size(); ++i) {
                    ASSERT_EQ(fast.pictures[i], general.pictures[i]) << "after " << (i + 1) * 100 << " instructions";
                }
                ASSERT_EQ(fast.lines.size(), general.lines.size());
                for (std::size_t i = 0; i < fast.lines.size(); ++i) {
                    ASSERT_EQ(fast.lines[i], general.lines[i]) << "line " << i;
                }
            }
}

}  // namespace

namespace {

// The start of an instruction is worked out once and taken back while nothing it depends
// on moved.  The context's switches changed between instructions, as the debugger's
// commands change them, must take effect at the next instruction: a run that has the
// start worked out anew before every instruction (handing the context over again does
// that) ends up the same, with the same counts, tests and stops.
BreakpointRun RunContextChanges(unsigned seed, bool anew) {
    TestMachine m;
    LoadRandomProgram(m, seed);
    LookingHooks hooks;
    CBp fired;
    hooks.fireCpu = &fired;
    std::array<std::uint64_t, 0x10000 / 64> bits{}, otherBits{};
    for (std::uint32_t a : {0x8300u, 0x8320u, 0xA100u, 0x2100u}) bits[a >> 6] |= 1ull << (a & 63);
    otherBits[0x8302 >> 6] |= 1ull << (0x8302 & 63);
    CHitCounts counts;
    counts.SetEnabled(true);
    // A trace log the bus writes to itself, or the hooks take the lines.
    CTraceLog trace;
    trace.Open((m.folder.Path() / "Trace.txt").string(), 1u << 26, 0);
    trace.m_on = 1;
    for (int n : {tsCpuRead, tsCpuWrite, tsCpuValues, tsCpuPc}) trace.SetSwitch(n, 1);
    CDebugContext ctx;
    ctx.m_pHooks = &hooks;
    m.S().SetContext(&ctx);
    std::mt19937 rng(seed * 7727u), traceRng(seed);
    BreakpointRun out;
    for (int i = 1; i <= 3000; ++i) {
        if (traceRng() % 16 == 0) ctx.m_pTrace = ctx.m_pTrace ? nullptr : &trace;
        if (rng() % 8 == 0) {
            switch (rng() % 8) {
            case 0: ctx.m_hitCounting = !ctx.m_hitCounting; break;
            case 1: ctx.m_cpuBps = !ctx.m_cpuBps; break;
            case 2: ctx.m_cpuBpAddresses = rng() % 3 == 0 ? nullptr : rng() % 2 ? bits.data() : otherBits.data(); break;
            case 3: ctx.m_pHits = ctx.m_pHits ? nullptr : &counts; break;
            case 4: ctx.m_obeyBreakpoints = !ctx.m_obeyBreakpoints; break;
            case 5: ctx.m_traceOn = rng() % 4 == 0; break;
            case 6: counts.SetEnabled(!counts.IsEnabled()); break;
            default: ctx.m_patchOn = !ctx.m_patchOn; break;
            }
        }
        if (anew) m.S().SetContext(&ctx);
        m.Step();
        if (ctx.m_pStopBp) hooks.calls.push_back("stop after " + std::to_string(i));
        ctx.m_pStopBp = nullptr;
        if (i % 100 == 0) out.pictures.push_back(Picture(m, i == 3000));
    }
    m.S().SetContext(nullptr);
    for (const std::string& line : hooks.calls)
        if (line.rfind("count ", 0) == 0 || line.rfind("test ", 0) == 0 || line.rfind("stop ", 0) == 0 ||
            line.rfind("mem ", 0) == 0)
            out.lines.push_back(line);
    trace.Flush();
    std::vector<std::uint8_t> bytes;
    plat::ReadWholeFile(m.folder.Path() / "Trace.txt", bytes);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(lines, line);) out.lines.push_back("trace " + line);
    std::ostringstream sums;
    for (int a = 0; a < 0x10000; a += 0x800)
        sums << ' ' << counts.SumInRange(CHitCounts::sCpu, true, true, true, a, a + 0x7FE);
    out.lines.push_back("counters" + sums.str());
    return out;
}

TEST(BusPathsAgree, ContextChangesBetweenInstructionsTakeEffectAtTheNext) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const BreakpointRun kept = RunContextChanges(seed, false);
        const BreakpointRun anew = RunContextChanges(seed, true);
        ASSERT_EQ(kept.pictures.size(), anew.pictures.size());
        for (std::size_t i = 0; i < kept.pictures.size(); ++i) {
            ASSERT_EQ(kept.pictures[i], anew.pictures[i]) << "after " << (i + 1) * 100 << " instructions";
        }
        ASSERT_EQ(kept.lines.size(), anew.lines.size());
        for (std::size_t i = 0; i < kept.lines.size(); ++i) {
            ASSERT_EQ(kept.lines[i], anew.lines[i]) << "line " << i;
        }
    }
}

}  // namespace

namespace {

// Execute(n) runs instructions in one loop instead of one call each: random programs with
// the TMS9901 timer and the VDP frame interrupting, real breakpoints on CPU reads and writes
// that pass a few times before they fire, PC stops, cycle limits and the execution trace,
// every card switched on.  Against a loop of single ExecuteInstruction steps that tests
// after each instruction what Execute promises to test, the machine, the trace, the hit
// counts, the breakpoints' counters and where each run stopped must come out the same.
struct ExecuteRun {
    std::vector<std::string> pictures;
    std::vector<std::string> lines;
};

// linesAlone: the trace takes instruction lines and no access lines, and no breakpoint stands,
// so that the counting run writes the lines itself (access lines would have every run
// traced, breakpoints checked).
ExecuteRun RunExecute(unsigned seed, bool whole, bool everyCard, bool linesAlone) {
    TestMachine m;
    if (everyCard) SwitchEveryCardOn(m);
    LoadRandomProgram(m, seed);
    PutInterruptStart(m);
    CSimulator& s = m.S();
    CBpSimulator machine(s);
    CTraceLog trace, patch;
    trace.Open((m.folder.Path() / "Trace.txt").string(), 1u << 26, 0);
    patch.Open((m.folder.Path() / "Patch.txt").string(), 1u << 26, 0);
    trace.SetSource(&machine);
    trace.m_on = 1;
    for (int n = 1; n <= traceSwitchCount; ++n) trace.SetSwitch(n, !linesAlone || n == tsInstructions);
    CHitCounts hits;
    hits.SetEnabled(true);
    BreakpointMaps maps;
    CDebugHooks hooks(trace, patch, hits, maps, &machine);
    // Writes of R1 and of the interrupt workspace's R13 to R15, reads of R0, both of two
    // words the program's pointers reach; few passes, so that each fires now and then.
    static constexpr std::uint32_t kAddresses[] = {0x8302, 0x83DA, 0x83DC, 0x83DE, 0x8300, 0xA100, 0x2100};
    static constexpr bool kReads[] = {false, false, false, false, true, true, true};
    static constexpr bool kWrites[] = {true, true, true, true, false, true, true};
    static constexpr int kPasses[] = {40, 5, 5, 5, 90, 3, 2};
    std::vector<CBp*> bps;
    for (std::size_t i = 0; i < std::size(kAddresses) && !linesAlone; ++i)
        bps.push_back(AddCountingBp(maps[2], CBp::tCpuMemory, kAddresses[i], kReads[i], kWrites[i], kPasses[i]));
    CDebugContext ctx;
    ctx.m_reportReadConflicts = 0;
    hooks.Sync(ctx);
    s.SetContext(&ctx);
    // PC stops: a sprinkling of word addresses, sometimes every address.
    std::array<std::uint64_t, 0x10000 / 64> stops{};
    std::mt19937 rng(seed * 6151u);
    for (int i = 0; i < 600; ++i) {
        const std::uint32_t a = rng() & 0xFFFE;
        stops[a >> 6] |= 1ull << (a & 63);
    }
    ExecuteRun out;
    std::uint32_t total = 0;
    for (int run = 1; total < 6000 && run < 2000; ++run) {
        // Between runs, as the debugger's commands and pages change them.
        switch (rng() % 10) {
        case 0: hits.SetEnabled(!hits.IsEnabled()); break;
        case 1: trace.m_on = !trace.m_on; break;
        case 2: ctx.m_obeyBreakpoints = !ctx.m_obeyBreakpoints; break;
        case 3: s.m_tms9901->m_cruOut ^= 1u << (rng() % 16); break;
        case 4: s.WriteCru(0x1300 + 2 * static_cast<int>(rng() % 8), static_cast<int>(rng() & 1), 1, 0); break;
        case 5: stops[0xFFFF >> 6] ^= 1ull << 63; break;  // the any-address bit
        case 6: s.m_console->m_nmiState = static_cast<int>(rng() % 3); break;
        // The memory lines without the instruction lines: Execute is then given no trace,
        // and the run's counted instructions still give each line its instruction address.
        case 7: trace.SetSwitch(tsInstructions, !trace.Switch(tsInstructions)); break;
        default: break;
        }
        hooks.Sync(ctx);
        ctx.m_pStopBp = nullptr;
        const auto count = static_cast<std::uint32_t>(1 + rng() % 400);
        const std::int64_t limit = rng() % 3 == 0 ? s.m_cycles + rng() % 3000 : INT64_MAX;
        const std::uint64_t* pcStops = rng() % 2 ? stops.data() : nullptr;
        CTraceLog* log = trace.Wants(tsInstructions) ? &trace : nullptr;
        CSimulator::ExecuteResult r{0, CSimulator::executeCount};
        if (whole) {
            r = s.Execute(count, limit, pcStops, log);
        } else {
            while (r.ran < count) {
                if (log) log->LogInstruction(s.m_pc);
                s.ExecuteInstruction();
                ++r.ran;
                if (ctx.m_pStopBp) {
                    r.why = CSimulator::executeBreakpoint;
                    break;
                }
                if (pcStops && BreakpointMayStand(pcStops, s.m_pc & 0xFFFEu)) {
                    r.why = CSimulator::executePc;
                    break;
                }
                if (s.m_cycles >= limit) {
                    r.why = CSimulator::executeCycles;
                    break;
                }
            }
        }
        // A breakpoint that fired is armed again for its passes, as a user would.
        for (std::size_t i = 0; i < bps.size(); ++i)
            if (ctx.m_pStopBp == bps[i]) bps[i]->m_counter = -kPasses[i];
        total += r.ran;
        out.lines.push_back("run " + std::to_string(run) + " ran " + std::to_string(r.ran) + " why " +
                            std::to_string(r.why) + " pc " + std::to_string(s.m_pc));
        if (run % 10 == 0) out.pictures.push_back(Picture(m, false));
    }
    s.SetContext(nullptr);
    out.pictures.push_back(Picture(m, true));
    std::ostringstream sums;
    for (int a = 0; a < 0x10000; a += 0x800)
        for (const bool read : {false, true})
            sums << ' ' << hits.SumInRange(CHitCounts::sCpu, read, !read, read, a, a + 0x7FE);
    out.lines.push_back("counters" + sums.str());
    for (CBp* bp : bps) out.lines.push_back("bp counter " + std::to_string(bp->m_counter));
    trace.Flush();
    std::vector<std::uint8_t> bytes;
    plat::ReadWholeFile(m.folder.Path() / "Trace.txt", bytes);
    std::string text(bytes.begin(), bytes.end());
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out.lines.push_back(line);
    return out;
}

TEST(BusPathsAgree, ExecuteRunsAsSingleSteps) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    for (const bool linesAlone : {false, true})
        for (const bool everyCard : {false, true})
            for (unsigned seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE("seed " + std::to_string(seed) + (everyCard ? ", every card on" : "") +
                             (linesAlone ? ", instruction lines alone" : ""));
                const ExecuteRun whole = RunExecute(seed, true, everyCard, linesAlone);
                const ExecuteRun steps = RunExecute(seed, false, everyCard, linesAlone);
                ASSERT_EQ(whole.pictures.size(), steps.pictures.size());
                for (std::size_t i = 0; i < whole.pictures.size(); ++i) {
                    ASSERT_EQ(whole.pictures[i], steps.pictures[i]) << "picture " << i;
                }
                ASSERT_EQ(whole.lines.size(), steps.lines.size());
                for (std::size_t i = 0; i < whole.lines.size(); ++i) {
                    ASSERT_EQ(whole.lines[i], steps.lines[i]) << "line " << i;
                }
            }
}

}  // namespace

namespace {

// Device time is counted down to the next thing that can happen on a ticking device, and
// the devices are given it only then, or before anything outside the fast path can see
// them.  A run that has them brought up to date before every instruction (as every
// instruction once ticked them) must see the same instruction for instruction: time,
// cycles, the interrupts taken, and every device field whenever it is looked at.  The
// TMS9901's timer and the VDP's frame interrupt fire and are acknowledged, the RS232
// timers run, every card of the roster is on, and between instructions the fields the
// Devices pages and the debugger's menus write are moved at random.
std::string DevicePicture(TestMachine& m) {
    CSimulator& s = m.S();
    std::ostringstream o;
    o << Picture(m, false);  // brings the devices up to date
    const C9901Card& t = *s.m_tms9901;
    const CVdpCard& v = *s.m_vdp;
    o << std::hex << " 9901 " << t.m_decrementer << '/' << t.m_prescaler << '/' << t.m_readRegister << '/'
      << t.m_timerExpiries << '/' << t.m_interrupt << '/' << t.m_clockRegister << '/' << t.m_forcedPeInterrupt
      << " vdp " << int{v.m_status} << '/' << v.m_interruptPending << '/' << v.m_frameTime << '/' << v.m_frameRate
      << '/' << v.m_address << '/' << v.m_periodRate;
    plat::CArchive records;
    s.SerializeDevices(records, 1);
    std::uint32_t hash = 0;
    for (std::uint8_t b : records.Data()) hash = hash * 131 + b;
    o << " records " << hash;
    return o.str();
}

struct CountdownRun {
    std::vector<std::string> steps;     // after every instruction: what no device time holds
    std::vector<std::string> pictures;  // now and then: the devices whole
    int interrupts = 0;                 // instructions that began at the level-1 handler
    int frames = 0;                     // frames ended between pictures
};

// A loop of random instructions that keeps to the workspace, the scratch pad and the 32K
// most of the time, as programs do, with now and then an access of the VDP, the GROMs,
// the cards' memory, the TMS9901's and the RS232 card's CRU bits, an RS232 chip's
// registers, or the interrupt mask closed for a few instructions.
std::vector<std::uint16_t> DeviceLoop(std::mt19937& rng, int start, int instructions) {
    std::vector<std::uint16_t> w;
    auto reg = [&] { return static_cast<std::uint16_t>(rng() % 12); };  // R12 and up kept
    auto pad = [&] { return static_cast<std::uint16_t>(0x8340 + 2 * (rng() % 64)); };
    auto ram = [&] { return static_cast<std::uint16_t>(0xB000 + 2 * (rng() % 0x400)); };
    for (int i = 0; i < instructions; ++i) {
        const int kind = static_cast<int>(rng() % 100);
        if (kind < 30) {  // A, S, SOC, SZC, MOV, C, MOVB, XOR between registers
            static constexpr std::uint16_t kOps[] = {0xA000, 0x6000, 0xE000, 0x4000, 0xC000, 0x8000, 0xD000, 0x2800};
            w.push_back(static_cast<std::uint16_t>(kOps[rng() % 8] | reg() << 6 | reg()));
        } else if (kind < 45) {  // to and from the scratch pad and the 32K
            const std::uint16_t a = rng() % 2 ? pad() : ram();
            w.push_back(static_cast<std::uint16_t>(rng() % 2 ? 0xC020 | reg() << 6 : 0xC800 | reg()));
            w.push_back(a);
        } else if (kind < 60) {  // INC, DEC, INV, NEG, SWPB, CLR, ABS
            static constexpr std::uint16_t kOps[] = {0x0580, 0x0600, 0x0540, 0x0500, 0x06C0, 0x04C0, 0x0740};
            w.push_back(static_cast<std::uint16_t>(kOps[rng() % 7] | reg()));
        } else if (kind < 68) {  // SLA, SRL, SRA, SRC
            w.push_back(static_cast<std::uint16_t>(0x0800 | (rng() % 4) << 8 | (1 + rng() % 15) << 4 | reg()));
        } else if (kind < 74) {  // MPY, DIV
            w.push_back(static_cast<std::uint16_t>((rng() % 2 ? 0x3800 : 0x3C00) | (rng() % 11) << 6 | reg()));
        } else if (kind < 82) {  // LI, AI, ANDI, ORI, CI
            w.push_back(static_cast<std::uint16_t>(0x0200 | (rng() % 5) << 5 | reg()));
            w.push_back(static_cast<std::uint16_t>(rng()));
        } else if (kind < 88) {  // VDP status, data, GROM data, the cards' and the cartridge's memory
            static constexpr std::uint16_t kReads[] = {0x8802, 0x8800, 0x9800, 0x4000, 0x5FF8, 0x6000};
            if (rng() % 4 == 0) {
                w.push_back(static_cast<std::uint16_t>(0xD800 | reg()));  // MOVB Rn,@>8C00
                w.push_back(0x8C00);
            } else {
                w.push_back(static_cast<std::uint16_t>(0xD020 | reg() << 6));
                w.push_back(kReads[rng() % 6]);
            }
        } else if (kind < 95) {  // CRU: the TMS9901's keyboard and pins, the RS232 card
            const bool rs232 = rng() % 2;
            w.push_back(0x020C);
            w.push_back(rs232 ? 0x1340 : 0x0000);
            const std::uint16_t bit = static_cast<std::uint16_t>(rs232 ? rng() % 32 : 18 + rng() % 3);
            static constexpr std::uint16_t kOps[] = {0x1F00, 0x1D00, 0x1E00};  // TB, SBO, SBZ
            const std::uint16_t op = rs232 || rng() % 2 ? kOps[rng() % 3] : 0x1F00;
            w.push_back(static_cast<std::uint16_t>(op | (op == 0x1F00 && !rs232 ? 3 + rng() % 8 : bit)));
        } else if (kind < 96) {  // an RS232 chip's registers: its interval timer restarts
            w.push_back(0x020C);
            w.push_back(rng() % 2 ? 0x1340 : 0x1380);
            w.push_back(0x0201);  // LI R1,...
            w.push_back(static_cast<std::uint16_t>(rng()));
            w.push_back(static_cast<std::uint16_t>(0x3001 | (8 + rng() % 8) << 6));  // LDCR R1,8-15
        } else {  // the mask closed for a few instructions
            w.insert(w.end(), {0x0300, 0x0000});
            for (int k = static_cast<int>(rng() % 4); k >= 0; --k)
                w.push_back(static_cast<std::uint16_t>(0xA000 | reg() << 6 | reg()));
            w.insert(w.end(), {0x0300, 0x0002});
        }
    }
    w.push_back(0x0460);  // B @start
    w.push_back(static_cast<std::uint16_t>(start));
    return w;
}

// The machine of the count-down tests: every card on, the VDP's frame interrupt, the
// TMS9901's timer and an RS232 interval timer running, the mask open, and at >A032 the
// device loop; or (idle) a loop of an IDLE and two register instructions, whose handler
// returns past the instruction it interrupted, so the machine idles, is woken, runs a few
// instructions and idles again.
void StartDeviceMachine(TestMachine& m, std::mt19937& rng, bool idle = false) {
    CSimulator& s = m.S();
    for (CSimulator::Slot slot : {CSimulator::slotSams, CSimulator::slotPcode, CSimulator::slotKarte,
                                  CSimulator::slotRamdisk, CSimulator::slotIde, CSimulator::slotUsbsm})
        s.m_devices[slot]->m_switchedOn = 1;
    //   A000  0200 E081   LI   R0,>E081
    //   A004  D800 8C02   MOVB R0,@>8C02
    //   A008  06C0        SWPB R0
    //   A00A  D800 8C02   MOVB R0,@>8C02     VDP register 1: interrupts on
    //   A00E  020C 0000   LI   R12,>0000
    //   A012  0201 8041   LI   R1,>8041
    //   A016  3001        LDCR R1,0          clock mode, the clock register >20
    //   A018  1E00        SBZ  0             the decrementer starts
    //   A01A  1D02        SBO  2             the VDP's line
    //   A01C  1D03        SBO  3             the timer's
    //   A01E  020C 1340   LI   R12,>1340
    //   A022  0201 0000   LI   R1,>0000
    //   A026  3201        LDCR R1,8          port 1's control register
    //   A028  0202 0800   LI   R2,>0800
    //   A02C  3202        LDCR R2,8          its interval: the timer runs
    //   A02E  0300 0002   LIMI 2
    //   A032              the loop
    m.Put(0xA000, {0x0200, 0xE081, 0xD800, 0x8C02, 0x06C0, 0xD800, 0x8C02, 0x020C, 0x0000, 0x0201, 0x8041, 0x3001,
                   0x1E00, 0x1D02, 0x1D03, 0x020C, 0x1340, 0x0201, 0x0000, 0x3201, 0x0202, 0x0800, 0x3202, 0x0300,
                   0x0002});
    //   A032  0340        IDLE
    //   A034  0581        INC  R1
    //   A036  A081        A    R1,R2
    //   A038  10FC        JMP  >A032
    if (idle)
        m.Put(0xA032, {0x0340, 0x0581, 0xA081, 0x10FC});
    else
        m.Put(0xA032, DeviceLoop(rng, 0xA032, 300));
    // The level-1 handler, in the ROM:
    //   0900  0300 0000   LIMI 0
    //   0904  020C 0000   LI   R12,>0000
    //   0908  1D03        SBO  3             acknowledges the timer
    //   090A  D020 8802   MOVB @>8802,R0     the VDP's status: acknowledges the frame
    //   090E  0380        RTWP
    // (idle: INCT R14 before the RTWP, past the instruction interrupted)
    if (idle)
        m.Put(0x0900, {0x0300, 0x0000, 0x020C, 0x0000, 0x1D03, 0xD020, 0x8802, 0x05CE, 0x0380});
    else
        m.Put(0x0900, {0x0300, 0x0000, 0x020C, 0x0000, 0x1D03, 0xD020, 0x8802, 0x0380});
    m.Put(0x0004, {0x83C0, 0x0900});
    m.Put(0xFFFC, {0x83E0, 0x0900});  // LOAD
    m.Start(0xA000, 0x8300);
}

// A field the Devices pages and the menus write, at random, without a word to the simulator.
void WriteADeviceField(CSimulator& s, std::mt19937& rng) {
    C9901Card& t = *s.m_tms9901;
    CVdpCard& v = *s.m_vdp;
    switch (rng() % 12) {
    case 0: t.m_cruIn ^= 1u << (1 + rng() % 15); break;
    case 1: t.m_decrementer = static_cast<std::uint16_t>(rng() % 8 ? 1 + rng() % 0x3F : 0); break;
    case 2: t.m_forcedPeInterrupt = t.m_forcedPeInterrupt == 0 ? 1 : 0; break;
    case 3: t.m_timerExpiries = rng() % 2; break;
    case 4: t.m_interrupt = rng() % 2; break;
    case 5: t.m_cruOut ^= 1u << (rng() % 2 ? 2 + rng() % 2 : 16 + rng() % 16); break;  // VDP, timer, pins
    case 6: v.m_interruptPending = v.m_interruptPending == 0 ? 1 : 0; break;
    case 7: v.m_frameRate = rng() % 2 ? 50 : 60; break;
    case 8: s.m_console->m_nmiState = static_cast<int>(rng() % 3); break;
    case 9: s.m_console->m_clockPeriod = rng() % 3 == 0 ? 0 : rng() % 2 ? 250 : 333; break;
    case 10: static_cast<CRS232Card*>(s.m_rs232)->m_interval[rng() % 2] = static_cast<std::uint8_t>(rng() % 4); break;
    default: s.m_console->m_highSpeedAddress = rng() % 2 ? 0x0022 : 0x0024; break;
    }
}

// What no device time holds, after an instruction.
std::string StepPicture(CSimulator& s) {
    std::ostringstream o;
    o << std::hex << s.m_pc << ' ' << s.m_wp << ' ' << s.m_st << ' ' << s.m_cycles << ' ' << s.m_timeNs << ' '
      << s.m_idle << ' ' << s.m_tms9901->m_interrupt << ' ' << s.m_tms9901->m_cruIn << ' '
      << s.m_tms9901->m_decrementer << ' ' << s.m_vdp->m_interruptPending << ' ' << s.m_console->m_nmiState;
    return o.str();
}

CountdownRun RunCountdown(unsigned seed, bool everyInstruction) {
    TestMachine m;
    CSimulator& s = m.S();
    std::mt19937 rng(seed * 6007u);
    StartDeviceMachine(m, rng);
    CountdownRun out;
    std::uint64_t frameTime = 0;
    for (int i = 1; i <= 40000; ++i) {
        if (i > 25 && rng() % 400 == 0) WriteADeviceField(s, rng);
        if (everyInstruction) s.CatchUpDevices();
        if (s.m_pc == 0x0900) ++out.interrupts;
        m.Step();
        out.steps.push_back(StepPicture(s));
        if (i % 997 == 0) {
            out.pictures.push_back(DevicePicture(m));
            if (s.m_vdp->m_frameTime < frameTime) ++out.frames;
            frameTime = s.m_vdp->m_frameTime;
        }
    }
    return out;
}

TEST(BusPathsAgree, DeviceTimeCountedDownRunsAsTickedEveryInstruction) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const CountdownRun counted = RunCountdown(seed, false);
        const CountdownRun ticked = RunCountdown(seed, true);
        ASSERT_EQ(counted.steps.size(), ticked.steps.size());
        for (std::size_t i = 0; i < counted.steps.size(); ++i) {
            ASSERT_EQ(counted.steps[i], ticked.steps[i]) << "after instruction " << i + 1;
        }
        ASSERT_EQ(counted.pictures.size(), ticked.pictures.size());
        for (std::size_t i = 0; i < counted.pictures.size(); ++i) {
            ASSERT_EQ(counted.pictures[i], ticked.pictures[i]) << "picture " << i;
        }
        // The run saw what it is about.
        EXPECT_GT(ticked.interrupts, 100);
        EXPECT_GT(ticked.frames, 10);
    }
}

// Execute counts the device time down over many instructions and gives it to the members
// only when someone else can look; whether the run is one Execute or single steps, every
// run of instructions (its length drawn, some cut short by a cycle limit) ends alike:
// registers, cycles, time, the idle state and the devices whole, with fields written
// between runs as the pages write them.
struct RunsCase {
    const char* what;
    bool idle;
    int instructions;
    // In place of the device loop, INC R1 over and over in the ROM (10 cycles each, and
    // counted only: the SAMS card on sends the 32K's accesses the general way): the
    // TMS9901's 64-cycle steps then end exactly at an instruction's end again and again.
    // The interrupt handler keeps the address of each instruction it interrupted (R14 of
    // its workspace, at >C000 on): an interrupt taken one instruction late shows there,
    // though the runs' ends may not.
    bool interrupted;
};

struct RunsOutcome {
    std::vector<std::string> lines;
    int idleEnds = 0, awakeEnds = 0;  // runs that ended idle, and not
};

RunsOutcome RunInRuns(const RunsCase& c, unsigned seed, bool whole) {
    TestMachine m;
    CSimulator& s = m.S();
    std::mt19937 rng(seed * 7919u);
    StartDeviceMachine(m, rng, c.idle);
    if (c.interrupted) {
        //   A032  0460 0A00   B    @>0A00
        //   0A00  0581 ...    INC  R1            60 times
        //   0A78  10C3        JMP  >0A00
        m.Put(0xA032, {0x0460, 0x0A00});
        std::vector<std::uint16_t> loop(60, 0x0581);
        loop.push_back(0x10C3);
        m.Put(0x0A00, loop);
        //   090E  CE8E        MOV  R14,*R10+     the address interrupted, R10 from >C000
        //   0910  0380        RTWP
        m.Put(0x090E, {0xCE8E, 0x0380});
        m.Put(0x83D4, {0xC000});
    }
    RunsOutcome out;
    int ran = 0;
    for (int run = 1; ran < c.instructions; ++run) {
        if (run > 3 && rng() % 40 == 0) WriteADeviceField(s, rng);
        const auto count = static_cast<std::uint32_t>(1 + rng() % 300);
        const std::int64_t limit = rng() % 3 == 0 ? s.m_cycles + rng() % 2500 : INT64_MAX;
        CSimulator::ExecuteResult r{0, CSimulator::executeCount};
        if (whole) {
            r = s.Execute(count, limit);
        } else {
            while (r.ran < count) {
                s.ExecuteInstruction();
                ++r.ran;
                if (s.m_cycles >= limit) {
                    r.why = CSimulator::executeCycles;
                    break;
                }
            }
        }
        ran += static_cast<int>(r.ran);
        ++(s.m_idle ? out.idleEnds : out.awakeEnds);
        out.lines.push_back("ran " + std::to_string(r.ran) + " why " + std::to_string(r.why) + ' ' + StepPicture(s));
        if (run % 25 == 0) out.lines.push_back(DevicePicture(m));
    }
    out.lines.push_back(DevicePicture(m));
    if (c.interrupted) {
        const int end = m.Word(0x83D4);
        EXPECT_GT(end - 0xC000, 2 * 100) << "interrupts";
        for (int a = 0xC000; a < end; a += 2) out.lines.push_back("interrupted " + std::to_string(m.Word(a)));
    }
    return out;
}

TEST(BusPathsAgree, ExecuteCountsDeviceTimeDownAsSingleSteps) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    static constexpr RunsCase kCases[] = {
        {"device loop", false, 30000, false},
        {"idle woken by the timer", true, 30000, false},
        {"INC loop, the instructions interrupted kept", false, 30000, true},
    };
    for (const RunsCase& c : kCases)
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            const RunsOutcome whole = RunInRuns(c, seed, true);
            const RunsOutcome steps = RunInRuns(c, seed, false);
            ASSERT_EQ(whole.lines.size(), steps.lines.size());
            for (std::size_t i = 0; i < whole.lines.size(); ++i) {
                ASSERT_EQ(whole.lines[i], steps.lines[i]) << "entry " << i;
            }
            // The runs ended both idle and awake: the idle loop is woken, runs a few
            // instructions and idles again.
            if (c.idle) {
                EXPECT_GT(whole.idleEnds, 10) << whole.awakeEnds;
                EXPECT_GT(whole.awakeEnds, 10) << whole.idleEnds;
            }
        }
}

// A line for every CPU address with a count, in address order: its read, write and
// execute counts.
void AppendCpuHits(const CHitCounts& hits, std::vector<std::string>& out) {
    for (int a = 0; a < 0x10000; a += 2) {
        const std::uint32_t read = hits.Get(CHitCounts::sCpu, a, true, false, false);
        const std::uint32_t write = hits.Get(CHitCounts::sCpu, a, false, true, false);
        const std::uint32_t execute = hits.Get(CHitCounts::sCpu, a, false, false, true);
        if (read + write + execute != 0)
            out.push_back("hits " + std::to_string(a) + ' ' + std::to_string(read) + ' ' + std::to_string(write) +
                          ' ' + std::to_string(execute));
    }
}

// Registers of a workspace wholly in the scratch pad are served without the tests of
// where an address lies; a workspace at the pad's edges, partly or not at all in it, an
// odd WP, and one reached by BLWP and left by RTWP must run as where every access is
// tested as it comes: registers, cycles, decoding, the pad, the 32K, the hit counts.
std::vector<std::string> RunWorkspace(std::uint16_t wp, bool checked, bool counters) {
    TestMachine m;
    CSimulator& s = m.S();
    // INC R0, INC R1 and then LWPI wp, within the first run
    std::vector<std::uint16_t> code = {0x0580, 0x0581, 0x02E0, wp};
    for (std::uint16_t n = 0; n < 16; ++n) code.push_back(static_cast<std::uint16_t>(0x0580 | n));  // INC Rn
    for (std::uint16_t n = 0; n < 16; ++n)  // MOV Rn,Rn+1 (R15 to R0)
        code.push_back(static_cast<std::uint16_t>(0xC000 | ((n + 1) & 15) << 6 | n));
    code.insert(code.end(), {
        0x0A1F,          // SLA  R15,1
        0x020F, 0x1234,  // LI   R15,>1234
        0x022F, 0x0001,  // AI   R15,1
        0x028F, 0x1235,  // CI   R15,>1235
        0x02AE,          // STWP R14
        0x02CD,          // STST R13
        0x2B4F,          // XOR  R15,R13
        0x0901,          // SRL  R1,0 (the count in R0)
        0x06A0, 0xA200,  // BL   @>A200
        0x0420, 0xA210,  // BLWP @>A210
        0x10FF,          // JMP  $
    });
    m.Put(0xA100, code);
    m.Put(0xA200, {0x058B, 0x060B, 0x045B});  // INC R11; DEC R11; B *R11
    //   A210  8380 A214   the vector: WP >8380, PC >A214
    //   A214  05CD        INCT R13   the caller's WP, two on
    //   A216  0380        RTWP
    m.Put(0xA210, {0x8380, 0xA214, 0x05CD, 0x0380});
    m.Start(0xA100, 0x8300);
    CHitCounts hits;
    CDebugContext ctx;
    ctx.m_hitCounting = counters;
    if (counters) {
        hits.SetEnabled(true);
        ctx.m_pHits = &hits;
    }
    // CPU breakpoints on with no address marked: every access tested as it comes, the
    // registers among them.
    const std::array<std::uint64_t, 0x10000 / 64> noAddresses{};
    ctx.m_cpuBps = checked;
    ctx.m_cpuBpAddresses = noAddresses.data();
    s.SetContext(&ctx);
    std::vector<std::string> out;
    for (const std::uint32_t count : {6u, 30u, 60u}) {
        const CSimulator::ExecuteResult r = s.Execute(count);
        out.push_back("ran " + std::to_string(r.ran) + ' ' + Picture(m, true));
    }
    s.SetContext(nullptr);
    if (counters) AppendCpuHits(hits, out);
    return out;
}

TEST(BusPathsAgree, WorkspacesAtTheScratchPadsEdgesRunAsEveryAccessTested) {
    static constexpr std::uint16_t kWorkspaces[] = {0x8300, 0x8000, 0x83E0, 0x83E1, 0x83E2, 0x83F0,
                                                    0x7FF0, 0x7FFF, 0x8400, 0xA000, 0xFFF0, 0x0000};
    for (const bool counters : {false, true})
        for (const std::uint16_t wp : kWorkspaces) {
            SCOPED_TRACE("WP " + std::to_string(wp) + (counters ? ", counting" : ""));
            const std::vector<std::string> fast = RunWorkspace(wp, false, counters);
            const std::vector<std::string> tested = RunWorkspace(wp, true, counters);
            ASSERT_EQ(fast.size(), tested.size());
            for (std::size_t i = 0; i < fast.size(); ++i) {
                ASSERT_EQ(fast[i], tested[i]) << "entry " << i;
            }
        }
}

}  // namespace

namespace {

// Each field a page or a menu writes between instructions, one at a time, while the
// devices' time is being counted down: the next instruction ends as in a machine ticked
// after every instruction, and the writes that raise a request have the processor take it
// right after that instruction.
std::vector<std::string> RunOneWrite(const std::function<void(CSimulator&)>& write, bool everyInstruction) {
    TestMachine m;
    CSimulator& s = m.S();
    //   A000  020C 0000   LI   R12,>0000
    //   A004  1D01        SBO  1             external interrupts
    //   A006  1D02        SBO  2             the VDP's
    //   A008  1D03        SBO  3             the timer's
    //   A00A  0300 0002   LIMI 2
    //   A00E  0581        INC  R1
    //   A010  10FE        JMP  >A00E
    m.Put(0xA000, {0x020C, 0x0000, 0x1D01, 0x1D02, 0x1D03, 0x0300, 0x0002, 0x0581, 0x10FE});
    m.Put(0x0004, {0x83C0, 0x0900});
    m.Put(0x0900, {0x10FF});  // JMP $
    m.Start(0xA000, 0x8300);
    std::vector<std::string> steps;
    for (int i = 1; i <= 400; ++i) {
        if (i == 300) write(s);
        if (everyInstruction) s.CatchUpDevices();
        m.Step();
        std::ostringstream o;
        o << std::hex << s.m_pc << ' ' << s.m_st << ' ' << s.m_timeNs << ' ' << s.m_tms9901->m_interrupt << ' '
          << s.m_tms9901->m_cruIn << ' ' << s.m_vdp->m_interruptPending;
        steps.push_back(o.str());
    }
    steps.push_back(Picture(m, false));
    return steps;
}

TEST(BusPathsAgree, FieldsWrittenBetweenInstructionsTakeEffectAtTheNext) {
    const struct {
        const char* what;
        std::function<void(CSimulator&)> write;
        bool interrupts;  // the processor takes level 1 after the next instruction
    } writes[] = {
        {"forced INT1", [](CSimulator& s) { s.m_tms9901->m_forcedPeInterrupt = 1; }, true},
        {"INT1 input low", [](CSimulator& s) { s.m_tms9901->m_cruIn &= ~2u; }, false},  // the line rules it
        {"timer expired", [](CSimulator& s) { s.m_tms9901->m_timerExpiries = 1; }, true},
        {"request bit", [](CSimulator& s) { s.m_tms9901->m_interrupt = 1; }, false},
        {"decrementer started", [](CSimulator& s) { s.m_tms9901->m_decrementer = 3; }, false},  // 3 steps on
        {"mask bit", [](CSimulator& s) { s.m_tms9901->m_cruOut |= 1u << 13; }, true},  // INT13 reads low
        {"VDP interrupt", [](CSimulator& s) { s.m_vdp->m_interruptPending = 1; }, true},
        {"VDP frame rate", [](CSimulator& s) { s.m_vdp->m_frameRate = 50; }, false},
        {"NMI detector", [](CSimulator& s) { s.m_console->m_nmiState = 2; }, false},
        {"clock period", [](CSimulator& s) { s.m_console->m_clockPeriod = 250; }, false},
        {"clock period from the switch", [](CSimulator& s) { s.m_console->m_clockPeriod = 0; }, false},
        {"high-speed switch", [](CSimulator& s) { s.m_console->m_highSpeedAddress = 0x0024; }, false},
        {"RS232 interval",
         [](CSimulator& s) { static_cast<CRS232Card*>(s.m_rs232)->m_interval[0] = 2; }, false},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        const std::vector<std::string> counted = RunOneWrite(w.write, false);
        const std::vector<std::string> ticked = RunOneWrite(w.write, true);
        ASSERT_EQ(counted.size(), ticked.size());
        for (std::size_t i = 0; i < counted.size(); ++i) {
            ASSERT_EQ(counted[i], ticked[i]) << "after instruction " << i + 1;
        }
        EXPECT_EQ(ticked[299].rfind("900 ", 0) == 0, w.interrupts) << ticked[299];
    }
}

}  // namespace

namespace {

// A run keeps what only others read (the cycles, the console's EEPROM bank its ROM reads
// select) to itself and gives it back where anyone can look.  Hooks counting every access
// look in the middle of instructions; between runs the bank is moved by hand, as the
// Devices page moves it.  Execute must show them what single steps show.
struct StateLookingHooks : RecordingHooks {
    CSimulator* sim = nullptr;
    std::vector<std::string> seen;
    int movedBank = 0;  // the bank moved by hand before the run
    int resets = 0;     // looks after a ROM read that reset it
    void CountCpu(int address, int write, int instr) override {
        const int bank = sim->m_console->m_eepromBank;
        if (address < 0x2000 && bank != movedBank) ++resets;
        std::ostringstream o;
        o << std::hex << address << (write ? " w" : " r") << " at " << instr << " pc " << sim->m_pc << " wp "
          << sim->m_wp << " st " << sim->m_st << " cycles " << sim->m_cycles << " ns " << sim->m_timeNs
          << " instructions " << sim->m_instructionCount << " previous " << sim->m_previousValue << " bank "
          << bank;
        seen.push_back(o.str());
    }
};

struct Looked {
    std::vector<std::string> seen;
    int resets;
};

Looked RunLooked(unsigned seed, bool whole) {
    TestMachine m;
    LoadRandomProgram(m, seed);
    PutInterruptStart(m);
    CSimulator& s = m.S();
    StateLookingHooks hooks;
    hooks.sim = &s;
    CDebugContext ctx;
    ctx.m_pHooks = &hooks;
    ctx.m_hitCounting = true;
    ctx.m_reportReadConflicts = 0;
    s.SetContext(&ctx);
    std::mt19937 rng(seed * 7919u);
    for (int run = 0; run < 80; ++run) {
        hooks.movedBank = s.m_console->m_eepromBank = static_cast<int>(rng() & 1);
        const auto count = static_cast<std::uint32_t>(1 + rng() % 40);
        if (whole)
            s.Execute(count);
        else
            for (std::uint32_t i = 0; i < count; ++i) s.ExecuteInstruction();
        hooks.seen.push_back("run " + std::to_string(run) + ' ' + Picture(m, false));
    }
    s.SetContext(nullptr);
    return {hooks.seen, hooks.resets};
}

TEST(BusPathsAgree, HooksInTheMiddleOfARunSeeWhatSingleStepsShow) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    int resets = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Looked whole = RunLooked(seed, true);
        const Looked steps = RunLooked(seed, false);
        ASSERT_EQ(whole.seen.size(), steps.seen.size());
        for (std::size_t i = 0; i < whole.seen.size(); ++i) {
            ASSERT_EQ(whole.seen[i], steps.seen[i]) << "look " << i;
        }
        resets += whole.resets;
    }
    // The programs run in the ROM for odd seeds, whose reads reset the bank moved by hand
    // while the run goes on.
    EXPECT_GT(resets, 10);
}

}  // namespace

namespace {

// The hit counters where a program's words meet its other accesses: a program in the
// scratch pad among its registers (registers in the execute window, the opcode and the
// two words after it), come to by each way there is; X of instructions whose words of
// their own lie far from X's operand (read after X's words, inside the window or past it);
// both ends of the address space; every counter of the three sets starting close to >FFFF
// on every other word, so that counts run into the saturation.  Counted on the fast path,
// run and single-stepped, they are as where every access is tested as it comes and where
// every access takes the general path.
struct CountCase {
    const char* what;
    std::uint16_t pc, wp;
    std::vector<std::pair<int, std::vector<std::uint16_t>>> code;
};

enum class CountPath { run, steps, tested, general };

std::vector<std::string> RunCounted(const CountCase& c, CountPath path) {
    TestMachine m;
    CSimulator& s = m.S();
    for (const auto& [address, words] : c.code) m.Put(address, words);
    m.Start(c.pc, c.wp);
    // Three counters close to >FFFF on every other word of the ranges the programs reach.
    std::string start;
    char line[64];
    for (const auto& [from, to] : {std::pair{0x0000, 0x0010}, {0x7FF0, 0x8400}, {0xA000, 0xA200}, {0xFFF0, 0x10000}})
        for (int a = from; a < to; a += 4) {
            std::snprintf(line, sizeof line, "@>%04X *FFFD\r\n@>%04Xw *FFFE\r\n>%04X *FFFD\r\n", a, a, a);
            start += line;
        }
    start += "_\r\n";
    CHitCounts hits;
    plat::CArchive in(std::vector<std::uint8_t>(start.begin(), start.end()));
    hits.Serialize(in);
    hits.SetEnabled(true);
    RecordingHooks hooks;
    CDebugContext ctx;
    ctx.m_pHooks = &hooks;
    ctx.m_hitCounting = true;
    ctx.m_pHits = &hits;
    // Tested: CPU breakpoints on with no address marked.  General: the trace's lines taken
    // by the hooks.
    const std::array<std::uint64_t, 0x10000 / 64> noAddresses{};
    ctx.m_cpuBps = path == CountPath::tested;
    ctx.m_cpuBpAddresses = noAddresses.data();
    ctx.m_traceOn = path == CountPath::general;
    s.SetContext(&ctx);
    std::vector<std::string> out;
    for (const std::uint32_t count : {1u, 7u, 40u, 200u}) {
        if (path == CountPath::steps)
            for (std::uint32_t i = 0; i < count; ++i) s.ExecuteInstruction();
        else
            s.Execute(count);
        out.push_back(Picture(m, true));
    }
    s.SetContext(nullptr);
    AppendCpuHits(hits, out);
    return out;
}

TEST(BusPathsAgree, HitCountsWhereAProgramsWordsMeetItsOtherAccesses) {
    // In the scratch pad, workspace >83E0: R8 to R15 are the program's own words.
    //   83F0  C009        MOV  R9,R0      R9 in the window: executed
    //   83F2  A048        A    R8,R1      R8 before it: read
    //   83F4  C08C        MOV  R12,R2     R12 at its window's last word
    //   83F6  C0CD        MOV  R13,R3     R13 (>83FA) in the window
    //   83F8  10FB        JMP  >83F0
    const std::pair<int, std::vector<std::uint16_t>> padLoop{0x83F0, {0xC009, 0xA048, 0xC08C, 0xC0CD, 0x10FB}};
    // Code at >A000 that comes to the scratch pad after three INC R4: within a run, past
    // its first instruction (after which the run looks at everything again).
    auto from32k = [](std::vector<std::uint16_t> words) {
        words.insert(words.begin(), {0x0584, 0x0584, 0x0584});
        return std::pair<int, std::vector<std::uint16_t>>{0xA000, words};
    };
    const CountCase cases[] = {
        {"started in the scratch pad", 0x83F0, 0x83E0, {padLoop}},
        {"B from the 32K", 0xA000, 0x83E0, {padLoop, from32k({0x0460, 0x83F0})}},
        {"BL from the 32K", 0xA000, 0x83E0, {padLoop, from32k({0x06A0, 0x83F0})}},
        {"BLWP from the 32K", 0xA000, 0x8300, {padLoop, from32k({0x0420, 0xA100}), {0xA100, {0x83E0, 0x83F0}}}},
        {"RTWP from the 32K",
         0xA000,
         0x8300,
         {padLoop, from32k({0x020D, 0x83E0, 0x020E, 0x83F0, 0x020F, 0x0000, 0x0380})}},
        {"XOP from the 32K", 0xA000, 0x8300, {padLoop, from32k({0x2C00}), {0x0040, {0x83E0, 0x83F0}}}},
        {"out of the scratch pad by B and back",
         0xA000,
         0x83E0,
         {{0x83F0, {0xC009, 0xA048, 0x0460, 0xA000}}, from32k({0xC048, 0x0460, 0x83F0})}},
        // The pad's last word, its register in the window (the program then runs on past
        // the pad):
        //   83FE  C00F        MOV  R15,R0      R15 is the opcode: executed
        {"the pad's last word", 0x83FE, 0x83E0, {{0x83FE, {0xC00F}}}},
        // Workspace >8300, X at >A000 and its operands at >A100:
        //   A000  04A0 A100   X    @>A100   MOV @>A004,@>A006's addresses after X's words
        //   A008  0485        X    R5       LI R1 (R5): its immediate in X's window
        //   A00C  0496        X    *R6      AI R2 (>A102): the same after X's one word
        //   A010  04A0 A104   X    @>A104   X @>A106 (its address at >A014), MOV @>A016,@>A018
        //   A01A  10F2        JMP  >A000
        {"X far from its operand",
         0xA000,
         0x8300,
         {{0x8300, {0, 0, 0, 0, 0, 0x0201, 0xA102}},
          {0xA000,
           {0x04A0, 0xA100, 0xA004, 0xA006, 0x0485, 0x1234, 0x0496, 0x0001, 0x04A0, 0xA104, 0xA106, 0xA016, 0xA018,
            0x10F2}},
          {0xA100, {0xC820, 0x0222, 0x04A0, 0xC820}}}},
        // FFFC  C820 8300   MOV  @>8300,@>8302 (its last word at >0000)
        // 0002  10FC        JMP  >FFFC
        {"the end of the address space", 0xFFFC, 0x8300, {{0xFFFC, {0xC820, 0x8300}}, {0x0000, {0x8302, 0x10FC}}}},
        // A000  C820 0000 FFFE   MOV  @>0000,@>FFFE
        // A006  C060 FFFE        MOV  @>FFFE,R1
        // A00A  10FA             JMP  >A000
        {"data at both ends", 0xA000, 0x8300, {{0xA000, {0xC820, 0x0000, 0xFFFE, 0xC060, 0xFFFE, 0x10FA}}}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> general = RunCounted(c, CountPath::general);
        for (const CountPath path : {CountPath::run, CountPath::steps, CountPath::tested}) {
            SCOPED_TRACE(static_cast<int>(path));
            const std::vector<std::string> counted = RunCounted(c, path);
            ASSERT_EQ(counted.size(), general.size());
            for (std::size_t i = 0; i < counted.size(); ++i) {
                ASSERT_EQ(counted[i], general[i]) << "entry " << i;
            }
        }
    }
}

}  // namespace

namespace {

// Within a run the status bits a result sets are kept as the result and worked out only
// where ST is read.  Each instruction that sets them (word and byte, results zero, positive
// and negative, compares of every outcome) before each that reads them: the jumps, STST,
// COC, CZC and TB changing EQ alone, BLWP and XOP storing ST, LIMI, the VDP's and the CRU's
// hooks in the middle of an instruction; and before an interrupt, and a run ending by its
// count, its cycle limit or a PC stop.  Run by Execute the machine comes out as in single
// steps, which give ST back after every instruction, and the hooks see the same ST.
struct StatusCode {
    const char* source;
    std::vector<std::uint16_t> code;
    int instructions;
};

const StatusCode kSetters[] = {
    {"MOV R1,R2", {0xC081}, 1},
    {"A R1,R2", {0xA081}, 1},
    {"S R1,R2", {0x6081}, 1},
    {"SOC R1,R2", {0xE081}, 1},
    {"SZC R2,R1", {0x4042}, 1},
    {"C R1,R2", {0x8081}, 1},
    {"C R2,R1", {0x8042}, 1},
    {"MOVB R1,R2", {0xD081}, 1},
    {"AB R1,R2", {0xB081}, 1},
    {"SB R1,R2", {0x7081}, 1},
    {"CB R1,R2", {0x9081}, 1},
    {"CB R2,R1", {0x9042}, 1},
    {"INC R1", {0x0581}, 1},
    {"DECT R1", {0x0641}, 1},
    {"NEG R1", {0x0501}, 1},
    {"ABS R1", {0x0741}, 1},
    {"INV R1", {0x0541}, 1},
    {"SLA R1,1", {0x0A11}, 1},
    {"SRC R1,1", {0x0B11}, 1},
    {"XOR R2,R1", {0x2842}, 1},
    {"LI R2,0", {0x0202, 0x0000}, 1},
    {"AI R1,1", {0x0221, 0x0001}, 1},
    {"ANDI R1,>FF00", {0x0241, 0xFF00}, 1},
    {"CI R1,1", {0x0281, 0x0001}, 1},
    {"LDCR R1,8", {0x3201}, 1},
    {"STCR R2,8", {0x3602}, 1},
    {"X R6 (INC R1)", {0x0486}, 1},
    {"MOV R1,R2, COC R3,R1", {0xC081, 0x2043}, 2},
    {"MOVB R1,@>8C02", {0xD801, 0x8C02}, 1},  // the VDP's hooks after the result
};

const StatusCode kReaders[] = {
    {"JLT", {0x1101}, 1}, {"JLE", {0x1201}, 1}, {"JEQ", {0x1301}, 1}, {"JHE", {0x1401}, 1},
    {"JGT", {0x1501}, 1}, {"JNE", {0x1601}, 1}, {"JNC", {0x1701}, 1}, {"JOC", {0x1801}, 1},
    {"JNO", {0x1901}, 1}, {"JL", {0x1A01}, 1},  {"JH", {0x1B01}, 1},  {"JOP", {0x1C01}, 1},
    {"STST R5", {0x02C5}, 1},
    {"COC R3,R4, JH", {0x2103, 0x1B01}, 2},
    {"CZC R3,R4, JGT", {0x2503, 0x1501}, 2},
    {"TB 0, JLT", {0x1F00, 0x1101}, 2},
    {"BLWP @>0200", {0x0420, 0x0200}, 1},
    {"XOP R1,1", {0x2C41}, 1},
    {"LIMI 0, JHE", {0x0300, 0x0000, 0x1401}, 2},
    {"MOVB @>8800,R5", {0xD160, 0x8800}, 1},  // the VDP's hooks before the result
};

// interrupts: a level-1 request stands throughout (the mask opens it right after the setter).
// The hooks of the VDP and CRU breakpoints and counts note ST as the bus shows it to them
// in the middle of an instruction, and the rest a run keeps to itself: the cycles, the
// instruction count, the instruction's address, the previous value the trace lines show and
// the EEPROM bank the ROM's reads leave (MoveBank).
struct StatusLookingHooks : RecordingHooks {
    CSimulator* sim = nullptr;
    void Look(const char* what) {
        std::ostringstream o;
        o << what << std::hex << " pc " << sim->m_pc << " wp " << sim->m_wp << " st " << sim->m_st << " cycles "
          << sim->m_cycles << " ns " << sim->m_timeNs << " bank " << sim->m_console->m_eepromBank << " instructions "
          << sim->m_instructionCount << " at " << sim->m_instructionAddress << " previous " << sim->m_previousValue;
        calls.push_back(o.str());
    }
    void CountVdp(int address, int write, int cpu) override {
        Look("count vdp");
        RecordingHooks::CountVdp(address, write, cpu);
    }
    void CountCru(int address, int output, int value, int bits) override {
        Look("count cru");
        RecordingHooks::CountCru(address, output, value, bits);
    }
    CBp* TestVdp(int address, int write, int pc, int gpl) override {
        Look("test vdp");
        return RecordingHooks::TestVdp(address, write, pc, gpl);
    }
    CBp* TestCru(int address, int write, int pc, int gpl) override {
        Look("test cru");
        return RecordingHooks::TestCru(address, write, pc, gpl);
    }
};

struct StatusRig {
    TestMachine m;
    CDebugContext ctx;
    StatusLookingHooks hooks;
    CHitCounts hits;
    StatusRig(bool counting, bool interrupts) {
        if (interrupts) m.AddInterrupts()->m_request = 1;
        m.Put(0x0004, {0x83C0, 0x0900});  // level 1
        m.Put(0x0044, {0x8340, 0x0300});  // XOP 1
        m.Put(0x0200, {0x8340, 0x0300});  // BLWP @>0200
        m.Put(0x0300, {0x1601, 0x02C5});  // JNE, STST R5
        m.Put(0x0900, {0x1301, 0x02C5});  // JEQ, STST R5
        // VDP and CRU breakpoints leave the run on its plain or counting fast path.
        hooks.sim = &m.S();
        ctx.m_pHooks = &hooks;
        ctx.m_vdpBps = ctx.m_cruBps = true;
        if (counting) {
            hits.SetEnabled(true);
            ctx.m_hitCounting = true;
            ctx.m_pHits = &hits;
        }
        m.S().SetContext(&ctx);
    }
    // At >0100 a JMP to the setter: the device time is counted down from its end, so that
    // the setter's time is only counted (its bits stay kept) where the roster allows.
    void Load(const StatusCode& setter, const StatusCode& reader, std::uint16_t r1, std::uint16_t st) {
        std::vector<std::uint16_t> code = {0x1000};
        code.insert(code.end(), setter.code.begin(), setter.code.end());
        code.insert(code.end(), reader.code.begin(), reader.code.end());
        code.insert(code.end(), {0x10FF, 0x10FF});
        m.Put(0x0100, code);
        std::vector<std::uint16_t> pad(128, 0);
        pad[1] = r1;
        pad[2] = 0x0101;
        pad[3] = 0x00FF;
        pad[4] = 0x0F0F;
        pad[6] = 0x0581;  // INC R1, for X
        pad[12] = 0x0400;  // the console's CRU bits
        m.Put(0x8300, pad);
        m.Start(0x0100, 0x8300, st);
        hooks.calls.clear();
    }
    // The EEPROM bank moved by hand, as the Devices page moves it: the ROM's next read
    // leaves it as the fast path was settled on.
    void MoveBank() { m.S().m_console->m_eepromBank = 1 - m.S().m_console->m_eepromBank; }
};

// The registers, ST, the time and the scratch pad (workspaces, and where BLWP, XOP and the
// interrupt store ST).
std::string StatusPicture(TestMachine& m) {
    CSimulator& s = m.S();
    CDebugContext* const ctx = &s.Context();
    s.SetContext(nullptr);
    std::ostringstream o;
    o << std::hex << "pc " << s.m_pc << " wp " << s.m_wp << " st " << s.m_st << " cycles " << s.m_cycles << " ns "
      << s.m_timeNs << " pad";
    for (int a = 0x8300; a < 0x8400; a += 2) o << ' ' << m.Word(a);
    s.SetContext(ctx);
    return o.str();
}

TEST(BusPathsAgree, StatusBitsOfAResultReadRightAfterItRunAsSingleSteps) {
    static constexpr std::uint16_t kValues[] = {0x0000, 0x0001, 0x7FFF, 0x8000, 0xFFFF};
    enum End { once, count, cycleLimit, pcStop };
    std::array<std::uint64_t, 0x10000 / 64> stops{};
    for (const bool counting : {false, true})
        for (const bool interrupts : {false, true}) {
            StatusRig steps(counting, interrupts), runs(counting, interrupts);
            CSimulator& s = runs.m.S();
            for (const StatusCode& setter : kSetters)
                for (const StatusCode& reader : kReaders)
                    for (const std::uint16_t r1 : kValues)
                        for (const std::uint16_t st : {std::uint16_t{0x0000}, std::uint16_t{0xFC00}})
                            for (const End end : {once, count, cycleLimit, pcStop}) {
                                // A run ending right after the setter: one reader after it is enough.
                                if (end != once && &reader != &kReaders[0]) continue;
                                auto what = [&] {
                                    return std::string(setter.source) + " then " + reader.source + ", R1 " +
                                           std::to_string(r1) + ", ST " + std::to_string(st) + ", end " +
                                           std::to_string(end) + (counting ? ", counting" : "") +
                                           (interrupts ? ", interrupts" : "");
                                };
                                const auto stIn = static_cast<std::uint16_t>(st | (interrupts ? 2 : 0));
                                steps.Load(setter, reader, r1, stIn);
                                runs.Load(setter, reader, r1, stIn);
                                steps.m.Step();
                                s.Execute(1);
                                steps.MoveBank();
                                runs.MoveBank();
                                const auto total = static_cast<std::uint32_t>(setter.instructions + reader.instructions);
                                const auto after = static_cast<std::uint32_t>(setter.instructions);
                                const int stop = 0x0102 + 2 * static_cast<int>(setter.code.size());
                                stops[stop >> 6] = end == pcStop ? 1ull << (stop & 63) : 0;
                                CSimulator::ExecuteResult first{0, CSimulator::executeCount};
                                switch (end) {
                                case once: first = s.Execute(total); break;
                                case count: first = s.Execute(after); break;
                                case cycleLimit: first = s.Execute(total, s.m_cycles + 1); break;
                                default: first = s.Execute(total, INT64_MAX, stops.data()); break;
                                }
                                for (std::uint32_t i = 0; i < first.ran; ++i) steps.m.Step();
                                ASSERT_EQ(StatusPicture(runs.m), StatusPicture(steps.m))
                                    << what() << ": after " << first.ran;
                                ASSERT_EQ(runs.hooks.calls, steps.hooks.calls) << what() << ": after " << first.ran;
                                if (first.ran == total) continue;
                                const CSimulator::ExecuteResult rest = s.Execute(total - first.ran);
                                for (std::uint32_t i = 0; i < rest.ran; ++i) steps.m.Step();
                                ASSERT_EQ(StatusPicture(runs.m), StatusPicture(steps.m)) << what() << ": at the end";
                                ASSERT_EQ(runs.hooks.calls, steps.hooks.calls) << what() << ": at the end";
                            }
        }
}

}  // namespace
