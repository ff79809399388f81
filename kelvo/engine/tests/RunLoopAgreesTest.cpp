// Run, Jog and Walk go through CSimulator::Execute many instructions at a time and look at
// the keys and the clock between; Walk runs one instruction a slice, as the loop of single
// instructions did.  On random programs with interrupts, counting PC breakpoints and CPU
// read and write breakpoints, the execution trace and the hit counters on, every stop must
// come at the same instruction and leave the same machine, trace, counts and counters.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/tests/RandomProgram.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyState.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class AgainShell : public CAppShell {
public:
    void UpdateAllDocuments(bool) override {}
    void PostAgain(unsigned token, int delayMs) override {
        pending = true;
        last = token;
        delay = delayMs;
    }
    bool RunTraceSetup(CTraceSetup&) override { return false; }
    void OpenUrl(const std::string&) override {}
    bool pending = false;
    unsigned last = 0;
    int delay = 0;
};

struct Session {
    Session(unsigned seed, bool everyCard) {
        plat::SetClock(&clock);
        plat::SetKeys(&keys);
        app.SetShell(&shell);
        app.InitInstance(m.folder.Path());
        app.m_options.m_statistics = 0;
        if (everyCard) SwitchEveryCardOn(m);
        LoadRandomProgram(m, seed);
        PutInterruptStart(m);
        // The whole trace, not its last 64 KB.
        app.m_traceLog.Close();
        app.m_traceLog.Open((m.folder.Path() / "Trace.txt").string(), 1u << 26, 0);
        app.m_traceLog.m_on = 1;
        for (int n : {tsInstructions, tsCpuRead, tsCpuWrite, tsBpCounting}) app.m_traceLog.SetSwitch(n, 1);
        app.m_hitCounts.SetEnabled(true);
        for (std::uint32_t a = 0x8300; a < 0x8320; a += 2) Add(2, CBp::tCpuMemory, a, a & 2, !(a & 2), 40 + a % 7);
        for (std::uint32_t a : {0x83DAu, 0x83DCu, 0x83DEu}) Add(2, CBp::tCpuMemory, a, false, true, 5);
        Add(0, CBp::tPc, 0xA100, false, false, 20);  // the interrupt routine
        for (std::uint32_t a : {0xA026u, 0xA040u, 0xA0F0u, 0xA200u, 0x2100u}) Add(0, CBp::tPc, a, false, false, 2);
    }
    ~Session() {
        plat::SetClock(nullptr);
        plat::SetKeys(nullptr);
    }
    void Add(int map, int type, std::uint32_t address, bool read, bool write, std::uint32_t passes) {
        CBp* bp = AddCountingBp(app.m_bpMaps[static_cast<std::size_t>(map)], type, address, read, write,
                                static_cast<int>(passes));
        bps.push_back({bp, passes});
    }
    // Slices until the run stops; false when it has not within many instructions.
    bool ToStop() {
        for (int slices = 0; slices < 100000 && m.S().m_instructionCount < 400000; ++slices) {
            if (!shell.pending) return true;
            shell.pending = false;
            clock.AdvanceMs(static_cast<std::uint64_t>(std::max(0, shell.delay)));
            app.AgainDue(shell.last);
        }
        return false;
    }
    std::string Trace() {
        app.m_traceLog.Flush();
        std::vector<std::uint8_t> bytes;
        plat::ReadWholeFile(m.folder.Path() / "Trace.txt", bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    TestMachine m;
    plat::FakeClock clock;
    plat::KeyTable keys;
    AgainShell shell;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    CDebuggerApp app{m.S()};
    struct Armed {
        CBp* bp;
        std::uint32_t passes;
    };
    std::vector<Armed> bps;
};

struct Stops {
    std::vector<std::string> lines;
    std::string trace;
};

// throttled: Run keeps to the console's speed, its slices ending at a cycle count; else
// they end by the clock, which stands still between slices: the run goes on to the stop.
Stops RunToStops(unsigned seed, bool everyCard, int command, bool throttled = true) {
    Session s(seed, everyCard);
    s.app.m_options.m_slowDown = throttled ? 1 : 0;
    Stops out;
    s.app.OnCommand(command);
    constexpr int kStops = 12;
    for (int stop = 0; stop < kStops; ++stop) {
        if (!s.ToStop()) {
            out.lines.push_back("no stop");
            break;
        }
        CSimulator& sim = s.m.S();
        std::ostringstream o;
        o << std::hex << "stop after " << std::dec << sim.m_instructionCount << std::hex << " pc " << sim.m_pc
          << " wp " << sim.m_wp << " st " << sim.m_st << " cycles " << sim.m_cycles << " ns " << sim.m_timeNs
          << " nmi " << sim.m_console->m_nmiState << " 9901 " << sim.m_tms9901->m_cruOut.Value() << " at";
        for (std::size_t i = 0; i < s.bps.size(); ++i)
            if (s.app.m_pStopBp == s.bps[i].bp) {
                o << ' ' << i;
                // Armed again, for more passes: a loop that holds it lets the others fire too.
                s.bps[i].bp->m_counter = -static_cast<std::int32_t>(s.bps[i].passes * 37);
            }
        std::uint32_t hash = 0;
        for (int a = 0x8300; a < 0x8400; a += 2) hash = hash * 31 + static_cast<std::uint16_t>(sim.ReadMemory(a, nullptr));
        for (int a = 0xA000; a < 0x10000; a += 2) hash = hash * 31 + static_cast<std::uint16_t>(sim.ReadMemory(a, nullptr));
        o << " memory " << hash << " counts";
        for (int a = 0; a < 0x10000; a += 0x1000)
            o << ' ' << s.app.m_hitCounts.SumInRange(CHitCounts::sCpu, true, true, true, a, a + 0xFFE);
        for (const Session::Armed& b : s.bps) o << ' ' << b.bp->m_counter;
        out.lines.push_back(o.str());
        if (stop + 1 < kStops) s.app.OnCommand(cmd::Again);
    }
    out.trace = s.Trace();
    return out;
}

TEST(RunLoopsAgree, RunAndJogStopWhereTheWalkStops) {
    for (const bool everyCard : {false, true})
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (everyCard ? ", every card on" : ""));
            const Stops walk = RunToStops(seed, everyCard, cmd::Walk);
            ASSERT_FALSE(walk.lines.empty());
            EXPECT_NE(walk.lines.back(), "no stop");
            const struct {
                const char* what;
                int command;
                bool throttled;
            } runs[] = {{"jog", cmd::Jog, true}, {"run", cmd::Run, true}, {"run unthrottled", cmd::Run, false}};
            for (const auto& run : runs) {
                SCOPED_TRACE(run.what);
                const Stops other = RunToStops(seed, everyCard, run.command, run.throttled);
                ASSERT_EQ(other.lines.size(), walk.lines.size());
                for (std::size_t i = 0; i < walk.lines.size(); ++i) {
                    ASSERT_EQ(other.lines[i], walk.lines[i]) << "stop " << i;
                }
                EXPECT_TRUE(other.trace == walk.trace) << "the traces differ";
            }
        }
}

}  // namespace
