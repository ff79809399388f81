// The remote road end to end: one simulated console runs our hook routine from its 32K
// memory on its RS232 card's PIO port in the internal contact mode, a second one is the
// reference that executes the same instructions directly.
#include <gtest/gtest.h>

#include "kelvo/target/Bp.h"
#include "kelvo/target/tests/CutLink.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Files.h"
#include "platform/KeyState.h"

namespace {

constexpr int kHook = 0xA000;
constexpr int kHookWs = 0xA180;
constexpr int kProgram = 0xB000;
constexpr int kWs = 0xB100;

ByteString Words(std::initializer_list<std::uint16_t> words) {
    ByteString b;
    for (std::uint16_t w : words) {
        b.push_back(static_cast<std::uint8_t>(w >> 8));
        b.push_back(static_cast<std::uint8_t>(w));
    }
    return b;
}

// Console ROM vectors both machines share: XOP 1 (the breakpoint) enters a handler in
// 32K memory, XOP 2 a test routine.
void PutVectors(TestMachine& m) {
    m.Put(0x0044, {0xFFD8, 0xFFF8});
    m.Put(0x0048, {0xB300, 0xB400});
}

class RemoteLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        remote.AddRam();
        reference.AddRam();
        PutVectors(remote);
        PutVectors(reference);

        std::vector<std::uint8_t> file;
        ASSERT_TRUE(plat::ReadWholeFile(HOOK_EA5, file));
        ASSERT_GT(file.size(), 6u);
        const int length = file[2] << 8 | file[3];
        const int load = file[4] << 8 | file[5];
        ASSERT_EQ(load, kHook);
        ASSERT_EQ(file.size(), 6u + static_cast<std::size_t>(length));
        ByteString code(file.begin() + 6, file.end());
        remote.S().WriteDeviceMemory(code, spaceCpu, load, length, 0, -1);

        // Started the way the loader starts it; it then waits for the first frame.
        remote.Start(kHook, 0x8300);
        for (int i = 0; i < 200; ++i) remote.Step();

        sys.m_link.m_contact = CPioLink::contactInternal;
        sys.m_link.SetSimulator(&remote.S());
        ASSERT_EQ(sys.ReadMonitorState(1), 1);
        ASSERT_EQ(sys.m_hookWorkspace, kHookWs);
        ASSERT_EQ(sys.m_hookReloc, 0);
    }

    // The same memory in both machines outside the hook's code, buffer and workspace.
    void ExpectSameMemory() {
        struct Range {
            int from, to;
        } ranges[] = {{0x2000, 0x4000}, {0x8300, 0x8400}, {0xA200, 0x10000}};
        for (const Range& r : ranges) {
            ByteString a, b;
            remote.S().ReadDeviceMemory(a, spaceCpu, r.from, r.to - r.from, 0, -1);
            reference.S().ReadDeviceMemory(b, spaceCpu, r.from, r.to - r.from, 0, -1);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ(a[i], b[i]) << "memory differs at >" << std::hex << r.from + static_cast<int>(i);
        }
    }

    void PutBoth(int address, std::initializer_list<std::uint16_t> words) {
        remote.Put(address, words);
        reference.Put(address, words);
    }

    TestMachine remote;
    TestMachine reference;
    CRemoteSystem sys;
};

TEST_F(RemoteLoopback, BlockCruVdpAndGromMatchTheSimulation) {
    const ByteString pattern = Words({0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x0102});
    ASSERT_EQ(sys.WriteBlock(pattern, spaceCpu, 0xB800, 10, 0, -1), 10);
    ByteString direct;
    remote.S().ReadDeviceMemory(direct, spaceCpu, 0xB800, 10, 0, -1);
    EXPECT_EQ(direct, pattern);

    remote.Put(0x8320, {0xCAFE, 0xBEEF});
    ByteString viaLink;
    ASSERT_EQ(sys.ReadBlock(viaLink, spaceCpu, 0x8320, 4, 0, -1), 4);
    EXPECT_EQ(viaLink, Words({0xCAFE, 0xBEEF}));
    EXPECT_EQ(sys.ReadWord(0x8322, -1), 0xBEEF);
    EXPECT_EQ(sys.ReadByte(0x8321, -1), 0xFE);
    ASSERT_EQ(sys.WriteByte(0x8323, 0x0042, -1), 1);
    EXPECT_EQ(remote.Word(0x8322), 0xBE42);

    // The RS232 card's own ROM through a card frame.
    remote.S().WriteDeviceMemory(Words({0xAA55, 0x0F0F}), spaceCpu, 0x4000, 4, 5, -1);
    ASSERT_EQ(sys.ReadBlock(viaLink, spaceCpu, 0x4000, 4, 5, -1), 4);
    EXPECT_EQ(viaLink, Words({0xAA55, 0x0F0F}));

    // VDP memory both ways.
    const ByteString vdp = Words({0x4142, 0x4344});
    ASSERT_EQ(sys.WriteBlock(vdp, spaceVdp, 0x0123, 4, 0, -1), 4);
    remote.S().ReadDeviceMemory(direct, spaceVdp, 0x0123, 4, 0, -1);
    EXPECT_EQ(direct, vdp);
    remote.S().WriteDeviceMemory(Words({0x1122, 0x3344}), spaceVdp, 0x2000, 4, 0, -1);
    ASSERT_EQ(sys.ReadBlock(viaLink, spaceVdp, 0x2000, 4, 0, -1), 4);
    EXPECT_EQ(viaLink, Words({0x1122, 0x3344}));

    // Console GROM.
    remote.S().WriteDeviceMemory(Words({0x0A0B, 0x0C0D}), spaceGrom, 0x0010, 4, 2, 0x9800);
    ASSERT_EQ(sys.ReadBlock(viaLink, spaceGrom, 0x0010, 4, 2, 0x9800), 4);
    EXPECT_EQ(viaLink, Words({0x0A0B, 0x0C0D}));

    // CRU: an output bit of the second TMS9902 and input bits of the first.
    auto* card = dynamic_cast<CRS232Card*>(remote.S().m_rs232);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(sys.CruWrite(0x1380 + 2 * CRS232Card::oRIENB, 1, 1), 1);
    EXPECT_TRUE(card->m_cruOut[2] & (1u << CRS232Card::oRIENB));
    EXPECT_EQ(sys.CruRead(0x1340 + 2 * CRS232Card::iXBRE, 2), remote.S().ReadCru(0x1340 + 2 * CRS232Card::iXBRE, 2, 0));
    EXPECT_EQ(sys.CruRead(0x1340 + 2 * CRS232Card::iXBRE, 2), 3);
    EXPECT_EQ(sys.CruTest(0x1340 + 2 * CRS232Card::iRBRL) & 1, 0);
}

// The places of the routine that the debugger relies on, in the file a user loads.
TEST(HookRoutine, FileCarriesTheLayoutTheDebuggerReliesOn) {
    std::vector<std::uint8_t> f;
    ASSERT_TRUE(plat::ReadWholeFile(HOOK_EA5, f));
    ASSERT_GE(f.size(), 6u + 0x16);
    auto word = [&](std::size_t offset) { return f[offset] << 8 | f[offset + 1]; };
    EXPECT_EQ(word(0), 0x0000);  // no file follows
    const int length = word(2);
    EXPECT_EQ(f.size(), 6u + static_cast<std::size_t>(length));
    EXPECT_EQ(word(4), kHook);
    EXPECT_LE(kHook + length, kHookWs);  // code and workspace do not overlap
    const std::size_t l = 6;
    EXPECT_EQ(word(l + 0x06), 0x0420);
    EXPECT_EQ(word(l + 0x08), kHook + 0x0C);
    EXPECT_EQ(word(l + 0x0A), length);
    EXPECT_EQ(word(l + 0x0C), kHookWs);
    EXPECT_EQ(word(l + 0x10), kHookWs);
    EXPECT_EQ(word(l + 0x12), kHook + 0x14);
}

struct StepCase {
    const char* name;
    std::vector<std::uint16_t> program;
    std::uint16_t st;
};

TEST_F(RemoteLoopback, StepEndsLikeDirectExecution) {
    const StepCase cases[] = {
        {"JMP taken", {0x1003}, 0x0002},
        {"JEQ not taken", {0x1305}, 0x0002},
        {"JNE taken backwards", {0x16FE}, 0x0000},
        {"B @", {0x0460, 0xB040}, 0x0002},
        {"B *R1+", {0x0471}, 0x0000},
        {"BL @", {0x06A0, 0xB040}, 0x0002},
        {"BLWP @", {0x0420, 0xB200}, 0x0003},
        {"X register, single word", {0x0482}, 0x0001},
        {"X register, operand word after X", {0x0483, 0xB050}, 0x0001},
        {"XOP @,2", {0x2CA0, 0xB050}, 0x0002},
        {"RTWP", {0x0380}, 0x0000},
        {"LIMI", {0x0300, 0x0001}, 0x0002},
        {"MOV @,@ by the hook", {0xC820, 0xB050, 0xB052}, 0x0002},
        {"A R1,R2 by the hook", {0xA081}, 0x0002},
        {"LI by the hook", {0x0205, 0x8001}, 0x0003},
        {"INCT @(R1) by the hook", {0x05E1, 0x0004}, 0x0000},
        {"MOVB *R6+,R7 by the hook", {0xD1F6}, 0x0000},
        {"SLA by the hook", {0x0A31}, 0x0000},
        {"LWPI by the hook", {0x02E0, 0xB120}, 0x0002},
        {"STST by the hook", {0x02C3}, 0x4002},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (TestMachine* m : {&remote, &reference}) {
            m->Put(kProgram, std::vector<std::uint16_t>(c.program.begin(), c.program.end()));
            // Registers: R1 an address, R2 an INCT R3 to execute, R3 a MOV @>xxxx,R4,
            // R6 a byte pointer, R13-R15 a context to return to.
            m->Put(kWs, {0x0001, 0xB048, 0x05C3, 0xC120, 0x0000, 0x0000, 0xB060, 0x0000, 0, 0, 0, 0, 0,
                         0xB120, 0xB010, 0x2001});
            m->Put(0xB040, {0x7777, 0x1111, 0x2222});
            m->Put(0xB048, {0x4444, 0x5555});
            m->Put(0xB050, {0x3333, 0x0000});
            m->Put(0xB060, {0x8081});
            m->Put(0xB200, {0xB300, 0xB044});
            m->Put(0xB300, std::vector<std::uint16_t>(16, 0));
        }
        reference.Start(kProgram, kWs, c.st);
        reference.Step();
        ASSERT_EQ(sys.SetRegisters(kWs, kProgram, c.st), 1);
        CBp* stop = nullptr;
        ASSERT_EQ(sys.Step(&stop), 1);
        EXPECT_EQ(stop, nullptr);
        EXPECT_EQ(sys.m_wp, reference.S().m_wp);
        EXPECT_EQ(sys.m_pc, reference.S().m_pc);
        EXPECT_EQ(sys.m_st, reference.S().m_st);
        ExpectSameMemory();
    }
}

TEST_F(RemoteLoopback, IdleIsSteppedOverWithoutHangingTheConsole) {
    remote.Put(kProgram, {0x0340});
    ASSERT_EQ(sys.SetRegisters(kWs, kProgram, 0x0002), 1);
    ASSERT_EQ(sys.Step(nullptr), 1);
    EXPECT_EQ(sys.m_pc, kProgram + 2);
    EXPECT_EQ(sys.ReadWord(kProgram, -1), 0x0340);  // the hook still answers
}

TEST_F(RemoteLoopback, BreakpointStopsAFreeRunAndGivesItsWordBack) {
    // B000 INC R1 / B002 INC R1 / B004 INC R1 / B006 JMP B000
    remote.Put(kProgram, {0x0581, 0x0581, 0x0581, 0x10FC});
    remote.Put(kWs, std::vector<std::uint16_t>(16, 0));
    CBp bp;
    bp.m_type = CBp::tRemotePc;
    bp.m_key = kProgram + 4;
    bp.m_active = 1;
    const int saved = sys.SetBreakWord(kProgram + 4);
    ASSERT_EQ(saved, 0x0581);
    bp.m_savedWord = static_cast<std::uint16_t>(saved);
    EXPECT_EQ(remote.Word(kProgram + 4), 0x2C40);
    sys.m_breakpoints[kProgram + 4] = &bp;

    ASSERT_EQ(sys.HookXop(-1), 1);
    EXPECT_EQ(remote.Word(0xFFF8), 0x0420);
    EXPECT_EQ(remote.Word(0xFFFA), kHook + 0x0C);
    ASSERT_EQ(sys.SetRegisters(kWs, kProgram, 0x0000), 1);
    ASSERT_EQ(sys.Resume(), 1);
    ASSERT_EQ(sys.ReadMonitorState(0), 1);
    ASSERT_EQ(sys.Rtwp(true), 1);
    EXPECT_EQ(sys.m_pc, kProgram + 4);
    EXPECT_EQ(sys.m_wp, kWs);
    EXPECT_EQ(remote.Word(kWs + 2), 2);

    // A step at the breakpoint stops there and executes nothing.
    const std::uint32_t before = sys.m_instructions;
    CBp* stop = nullptr;
    ASSERT_EQ(sys.Step(&stop), 1);
    EXPECT_EQ(stop, &bp);
    EXPECT_EQ(sys.m_pc, kProgram + 4);
    EXPECT_EQ(sys.m_instructions, before);

    // Resuming runs the replaced instruction first: one more round adds exactly 3.
    ASSERT_EQ(sys.HookXop(-1), 1);
    ASSERT_EQ(sys.Resume(), 1);
    ASSERT_EQ(sys.ReadMonitorState(0), 1);
    ASSERT_EQ(sys.Rtwp(true), 1);
    EXPECT_EQ(sys.m_pc, kProgram + 4);
    EXPECT_EQ(remote.Word(kWs + 2), 5);

    ASSERT_EQ(sys.RestoreWord(kProgram + 4, bp.m_savedWord), 1);
    EXPECT_EQ(remote.Word(kProgram + 4), 0x0581);
    sys.m_breakpoints.clear();
}

TEST_F(RemoteLoopback, MovedHookKeepsAnswering) {
    ASSERT_EQ(sys.MoveHook(0xC000, 0xC200), 1);
    EXPECT_EQ(sys.HookLocation(), 0xC000);
    EXPECT_EQ(sys.m_hookWorkspace, 0xC200);
    EXPECT_EQ(remote.Word(0xC200 + 0x12), 0x2000);
    EXPECT_EQ(remote.Word(0xC00C), 0xC200);
    EXPECT_EQ(remote.Word(0xC008), 0xC00C);

    ASSERT_EQ(sys.ReadMonitorState(1), 1);
    EXPECT_EQ(sys.m_hookReloc, 0x2000);
    EXPECT_EQ(sys.m_hookWorkspace, 0xC200);

    // An instruction run by the hook uses the buffer of the new copy.
    remote.Put(kProgram, {0x0205, 0x4321});
    ASSERT_EQ(sys.SetRegisters(kWs, kProgram, 0), 1);
    ASSERT_EQ(sys.Step(nullptr), 1);
    EXPECT_EQ(remote.Word(kWs + 10), 0x4321);
    EXPECT_EQ(sys.m_pc, kProgram + 4);
    EXPECT_EQ(remote.Word(0xC002), 0x0205);
}

TEST_F(RemoteLoopback, EscapeOrAClickEndsTheWaitForAConsoleThatNeverStops) {
    remote.Put(kProgram, {0x10FF});  // JMP $
    ASSERT_EQ(sys.SetRegisters(kWs, kProgram, 0), 1);
    ASSERT_EQ(sys.Resume(), 1);
    plat::KeyTable keys;
    keys.Press(plat::vk::Escape);
    plat::SetKeys(&keys);
    EXPECT_EQ(sys.ReadMonitorState(0), 0);
    // The stop holds for the rest of the command: another wait fails at once.
    EXPECT_TRUE(sys.m_link.StopAsked());
    keys.Release(plat::vk::Escape);
    EXPECT_EQ(sys.ReadMonitorState(0), 0);
    // The next command: the click that chose it came before the wait and does not end
    // it; one made while the console runs does.
    sys.m_link.ClearStop();
    struct ClickLater : CLinkIdle {
        plat::KeyTable& keys;
        int calls = 0;
        explicit ClickLater(plat::KeyTable& k) : keys(k) {}
        void Idle() override {
            if (++calls == 3) keys.Press(plat::vk::LButton);
        }
    };
    plat::KeyTable click;
    click.Press(plat::vk::LButton);
    plat::SetKeys(&click);
    ClickLater idle(click);
    sys.m_link.SetIdle(&idle);
    EXPECT_EQ(sys.ReadMonitorState(0), 0);
    EXPECT_EQ(idle.calls, 3);
    EXPECT_FALSE(click.TakePressed(plat::vk::LButton));  // the click was taken
    sys.m_link.SetIdle(nullptr);
    plat::SetKeys(nullptr);
}

// Bytes sent with the time-out, however long it is, are no wait for a running console: a
// click, latched or new, does not end them.
TEST_F(RemoteLoopback, AClickDoesNotEndAnOrdinaryFrame) {
    sys.m_link.m_timeout = 0;
    plat::KeyTable click;
    click.Press(plat::vk::LButton);
    plat::SetKeys(&click);
    EXPECT_EQ(sys.ReadMonitorState(1), 1);
    EXPECT_EQ(sys.ReadWord(kProgram, -1) >= 0, true);
    EXPECT_TRUE(click.TakePressed(plat::vk::LButton)) << "the click was left alone";
    plat::SetKeys(nullptr);
}

// A step whose link is cut short (Escape, or a time-out) after the instruction went to
// the hook routine: the next command reads where the console is, so the instruction is
// never run twice; cut before, the console never got it and the next step runs it.
TEST_F(RemoteLoopback, AStepCutShortIsNeverRunTwice) {
    // The bytes a step of a two-word instruction sends: its fetch (6), the buffer write
    // (6 + 4), the registers (6 + 6), the frame that runs it (4), then the state read.
    constexpr int kRunFrame = 28, kStateRead = 32;
    struct CutCase {
        const char* name;
        int cutAt;
        std::uint16_t pcAfterNextStep;
    };
    const CutCase cases[] = {
        {"state read after the run", kStateRead, kProgram},  // INC ran, the JMP is next
        {"the run frame itself", kRunFrame, kProgram + 4},   // INC never ran
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        remote.Put(0xB200, {0});
        remote.Put(kProgram, {0x05A0, 0xB200, 0x10FD});  // INC @>B200, JMP back
        ASSERT_EQ(sys.SetRegisters(kWs, kProgram, 0x0002), 1);
        CCutLink cut;
        cut.m_contact = CPioLink::contactInternal;
        cut.SetSimulator(&remote.S());
        sys.SetLink(&cut);
        ASSERT_EQ(sys.ReadMonitorState(1), 1);  // the state read through this link
        cut.sent = 0;
        cut.cutAt = c.cutAt;
        EXPECT_EQ(sys.Step(nullptr), 0);
        cut.ClearStop();  // the user's next command
        EXPECT_EQ(sys.Step(nullptr), 1);
        EXPECT_EQ(remote.S().ReadMemory(0xB200, nullptr), 1) << "the counter";
        EXPECT_EQ(sys.m_pc, c.pcAfterNextStep);
        EXPECT_EQ(sys.m_st & 15, 2) << "the program's interrupt mask";
        sys.SetLink(nullptr);
        ASSERT_EQ(sys.ReadMonitorState(1), 1);
    }
}

}  // namespace
