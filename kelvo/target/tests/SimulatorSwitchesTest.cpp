// The wait-state switches are kept from access to access within an instruction; a hook
// that turns one over in the middle of an instruction must be seen by the next access.
#include <gtest/gtest.h>

#include "kelvo/target/tests/RecordingHooks.h"
#include "kelvo/target/tests/TestMachine.h"

namespace {

// "Wait state #3 off": accesses of the 8-bit bus at 70 ns take 2 cycles instead of 6.
constexpr std::uint32_t kWs3Off = 1u << 2;

struct Flip {
    CConsoleCard* console = nullptr;
    int at = 0;  // the breakpoint test after which the switch is turned
    int calls = 0;
};

std::uint16_t FlipSwitch(void* arg) {
    Flip& f = *static_cast<Flip*>(arg);
    if (++f.calls == f.at) f.console->m_cruOut |= kWs3Off;
    return 0;
}

// MOV @>A100,@>A102 run from the 8-bit bus: every access is on it.  Returns its cycles.
std::int64_t RunMove(bool switchedBefore, int flipAt) {
    TestMachine m;
    m.AddRam()->m_accessTime = 70;
    CConsoleCard& console = *m.S().m_console;
    console.m_accessTime = 70;
    if (switchedBefore) console.m_cruOut |= kWs3Off;
    m.Put(0xA000, {0xC820, 0xA100, 0xA102});
    RecordingHooks hooks;
    Flip flip{&console, flipAt};
    hooks.peek = FlipSwitch;
    hooks.peekArg = &flip;
    CDebugContext ctx;
    ctx.m_cpuBps = true;
    ctx.m_pHooks = &hooks;
    m.S().SetContext(&ctx);
    m.Start(0xA000, 0x8300);
    const std::int64_t cycles = m.Step();
    m.S().SetContext(nullptr);
    return cycles;
}

TEST(SwitchesWithinInstruction, HookChangeShowsAtTheNextAccess) {
    const std::int64_t slow = RunMove(false, 0);
    const std::int64_t fast = RunMove(true, 0);
    ASSERT_GT(slow, fast + 12);
    for (int at = 1; at <= 3; ++at)
        EXPECT_EQ(RunMove(false, at), fast + 4 * at) << "switch turned after access " << at;
}

}  // namespace
