// The instruments wired to the simulated bus: a short program run on a simulator whose
// memory expansion is a test card, with its trace, counts and breakpoints checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kelvo/common/Types.h"
#include "kelvo/target/BpSimulator.h"
#include "kelvo/target/DebugHooks.h"
#include "kelvo/target/HitCounts.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/TraceLog.h"
#include "platform/UserPrompt.h"

namespace {

// RAM over [first, last] and CRU bits at its base: enough of a card for the bus.
class CTestRamCard : public CCard {
public:
    CTestRamCard(int id, int first, int last, int cruBase) : m_first(first), m_last(last), m_ram(0x10000) {
        m_id = id;
        m_switchedOn = 1;
        m_cruBase = static_cast<std::uint16_t>(cruBase);
    }
    int Decode(int address, int) override {
        m_image = -1;
        return address >= m_first && address <= m_last;
    }
    int ReadWord(int address, std::uint16_t& value, int* accessTime, int) override {
        if (!Decode(address, -1)) return 0;
        value = static_cast<std::uint16_t>(m_ram[address] << 8 | m_ram[address + 1]);
        if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
        return 1;
    }
    int WriteWord(int address, std::uint16_t value, int* accessTime) override {
        if (!Decode(address, -1)) return 0;
        m_ram[address] = static_cast<std::uint8_t>(value >> 8);
        m_ram[address + 1] = static_cast<std::uint8_t>(value);
        if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
        return 1;
    }
    int ReadBlock(ByteString& out, int, int address, int count, int) override {
        int n = 0;
        for (; n < count && address + n <= m_last; ++n) out.push_back(m_ram[address + n]);
        return n;
    }
    void Put(int address, std::initializer_list<int> words) {
        for (int w : words) {
            m_ram[address++] = static_cast<std::uint8_t>(w >> 8);
            m_ram[address++] = static_cast<std::uint8_t>(w);
        }
    }
    int m_first, m_last;
    std::vector<std::uint8_t> m_ram;
};

std::string ReadAll(CTraceLog& log) {
    std::FILE* f = log.File();
    std::fseek(f, 0, SEEK_END);
    std::string s(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::fseek(f, 0, SEEK_SET);
    s.resize(std::fread(s.data(), 1, s.size(), f));
    return s;
}

std::string FakeTms9900(int op, int w2, int w3, int, int& extra, int) {
    extra = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%04X %04X %04X]", op, w2, w3);
    return buf;
}

class BusInstruments : public ::testing::Test {
protected:
    BusInstruments()
        : dir(std::filesystem::temp_directory_path() /
              (std::string("bus_instruments_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               std::to_string(::getpid()))),
          sim((std::filesystem::create_directories(dir), dir)),
          machine(sim),
          hooks(trace, patch, hits, maps, &machine) {}
    void SetUp() override {
        ram = static_cast<CTestRamCard*>(sim.InstallDevice(
            CSimulator::slotMem32k, std::make_unique<CTestRamCard>(6, 0x2000, 0x3FFF, 0x2000)));
        other = static_cast<CTestRamCard*>(sim.InstallDevice(
            CSimulator::slotSams, std::make_unique<CTestRamCard>(4, 0x3F00, 0x3FFF, 0x1300)));
        // The test card stands at the RS232 card's CRU base; the golden logs know no third.
        sim.InstallDevice(CSimulator::slotRs232, nullptr);
        ASSERT_EQ(trace.Open((dir / "Trace.txt").string(), 65536, 1), 1);
        ASSERT_EQ(patch.Open((dir / "Patch.txt").string(), 65536, 0), 1);
        trace.SetSource(&machine);
        trace.SetDisassemblers(FakeTms9900, nullptr);
        context.m_reportReadConflicts = 0;
        sim.SetContext(&context);
        // The program, at >2000:
        ram->Put(0x2000, {
            0x0201, 0x1234,  // LI   R1,>1234
            0xC801, 0x2100,  // MOV  R1,@>2100
            0xC0A0, 0x3F00,  // MOV  @>3F00,R2     two cards answer
            0x020C, 0x1300,  // LI   R12,>1300
            0x1D02,          // SBO  2
            0x1F02,          // TB   2
            0x3081,          // LDCR R1,2
            0x10FF,          // JMP  $
        });
        sim.m_wp = 0x8300;
        sim.m_pc = 0x2000;
    }
    void TearDown() override {
        sim.SetContext(nullptr);
        trace.Close();
        patch.Close();
        std::filesystem::remove_all(dir);
    }
    // What the Step command does: log the PC, then execute.
    void Step(int n) {
        for (int i = 0; i < n; ++i) {
            hooks.Sync(context);
            trace.LogInstruction(sim.m_pc);
            sim.ExecuteInstruction();
        }
    }

    std::filesystem::path dir;
    CSimulator sim;
    CBpSimulator machine;
    CTraceLog trace, patch;
    CHitCounts hits;
    BreakpointMaps maps;
    CDebugHooks hooks;
    CDebugContext context;
    CTestRamCard* ram = nullptr;
    CTestRamCard* other = nullptr;
};

void EnableTraceOfProgram(CTraceLog& log) {
    log.m_on = 1;
    for (int s : {tsInstructions, tsDisassembly, tsCpuRead, tsCpuWrite, tsCpuValues, tsCruRead,
                  tsCruWrite, tsCruValues, tsReadConflict, tsConflictPc, tsCpuSkipInstruction})
        log.SetSwitch(s, 1);
}

TEST_F(BusInstruments, GoldenTraceOfAShortProgram) {
    EnableTraceOfProgram(trace);
    Step(7);
    EXPECT_EQ(ReadAll(trace),
              ">2000 [0201 1234 C801]\r\n"
              "@>8302w = 0000 -> 1234\r\n"
              ">2004 [C801 2100 C0A0]\r\n"
              "@>8302  = 1234\r\n"
              "@>2100  = 0000\r\n"
              "@>2100w = 0000 -> 1234\r\n"
              ">2008 [C0A0 3F00 020C]\r\n"
              "Device conflict: 2 reading memory at 3F00  PC: 2008\r\n"
              "@>3F00  = 0000\r\n"
              "@>8304  = 0000\r\n"
              "@>8304w = 0000 -> 0000\r\n"
              ">200C [020C 1300 1D02]\r\n"
              "@>8318w = 0000 -> 1300\r\n"
              ">2010 [1D02 1F02 3081]\r\n"
              "W@>1304 00 -> 01 (1 bit) \r\n"
              ">2012 [1F02 3081 10FF]\r\n"
              "U@>1304 = 00 (1 bit) \r\n"
              ">2014 [3081 10FF 0000]\r\n"
              "@>8302  = 1234\r\n"
              "W@>1300 00 -> 02 (2 bits)\r\n"
              "_\r\n");
    // The patch log takes the conflict and CRU lines, never ">" or "@" lines.
    patch.m_on = 1;
    for (int s : {tsCpuRead, tsCpuWrite, tsCruWrite, tsReadConflict}) patch.SetSwitch(s, 1);
    trace.m_on = 0;
    sim.m_pc = 0x2008;
    Step(1);
    sim.m_pc = 0x2010;
    Step(1);
    EXPECT_EQ(ReadAll(patch), "Device conflict: 2 reading memory at 3F00 \r\nW@>1304\r\n_\r\n");
}

TEST_F(BusInstruments, GoldenWrappedCircularTrace) {
    ASSERT_EQ(trace.Open((dir / "Trace.txt").string(), 200, 1), 1);
    EnableTraceOfProgram(trace);
    Step(7);
    // The newest lines stand before the first "_"; the older ones follow it, the first of
    // them cut, and the marker of the newest line before the wrap stays at the end.
    EXPECT_EQ(ReadAll(trace),
              ">2014 [3081 10FF 0000]\r\n"
              "@>8302  = 1234\r\n"
              "W@>1300 00 -> 02 (2 bits)\r\n"
              "_\r\n"
              "00 1D02]\r\n"
              "@>8318w = 0000 -> 1300\r\n"
              ">2010 [1D02 1F02 3081]\r\n"
              "W@>1304 00 -> 01 (1 bit) \r\n"
              ">2012 [1F02 3081 10FF]\r\n"
              "U@>1304 = 00 (1 bit) \r\n"
              "_\r\n"
              "_\r\n");
}

std::unique_ptr<CBp> AccessBp(int type, std::uint32_t key, int size, int read, int write) {
    auto bp = std::make_unique<CBp>();
    bp->m_type = type;
    bp->m_key = key;
    bp->m_size = size;
    bp->m_active = 1;
    bp->m_readEnable = read;
    bp->m_writeEnable = write;
    return bp;
}

TEST_F(BusInstruments, CpuMemoryBreakpointsByRangeAndDevice) {
    CBreakpointMap& cpu = maps[CBp::MapIndex(CBp::tCpuMemory)];
    // A write-only range over >20FE->2104 of the card that answers (the 32K slot).
    CBp* range = cpu.Add(AccessBp(CBp::tCpuMemory, BreakpointKey::Cpu(0x20FE, 6).raw, 4, 0, 1));
    CBp* otherDevice = cpu.Add(AccessBp(CBp::tCpuMemory, BreakpointKey::Cpu(0x2100, 4).raw, 1, 1, 1));
    range->m_counting = 1;
    range->m_counter = -100;
    sim.WriteMemory(0x8302, 0x1234, nullptr);  // R1
    sim.m_pc = 0x2004;
    Step(1);  // MOV R1,@>2100 reads, then writes >2100
    EXPECT_EQ(context.m_pStopBp, nullptr);
    EXPECT_EQ(range->m_counter, -98);  // both accesses counted
    EXPECT_EQ(otherDevice->m_counting, 0);
    range->m_counting = 0;
    sim.m_pc = 0x2004;
    Step(1);
    EXPECT_EQ(context.m_pStopBp, range);
    // The access has completed when the breakpoint fires.
    EXPECT_EQ(ram->m_ram[0x2100], 0x12);

    context.m_pStopBp = nullptr;
    cpu.Remove(range);
    sim.m_pc = 0x2004;
    Step(1);
    EXPECT_EQ(context.m_pStopBp, nullptr);
}

TEST_F(BusInstruments, SkippedBreakpointsAreLoggedAndTheFiringOneIsNot) {
    trace.m_on = 1;
    trace.SetSwitch(tsBpInactive, 1);
    trace.SetSwitch(tsBpPc, 1);
    CBreakpointMap& cpu = maps[CBp::MapIndex(CBp::tCpuMemory)];
    CBp* inactive = cpu.Add(AccessBp(CBp::tCpuMemory, BreakpointKey::Cpu(0x2100, 6).raw, 1, 0, 1));
    inactive->m_active = 0;
    CBp* any = cpu.Add(AccessBp(CBp::tCpuMemory, BreakpointKey::Cpu(0x2100).raw, 1, 0, 1));
    sim.m_pc = 0x2004;
    Step(1);
    EXPECT_EQ(context.m_pStopBp, any);
    // The inactive key is tried first on the read and the write; PC is past the operand.
    EXPECT_EQ(ReadAll(trace), "BP t3  FFF62100  PC: 2008\r\nBP t3  FFF62100  PC: 2008\r\n_\r\n");
}

TEST_F(BusInstruments, GromVdpAndCruBreakpointsThroughTheBus) {
    ram->Put(0x2200, {
        0x0200, 0x0010,  // LI   R0,>0010
        0xD800, 0x9C02,  // MOVB R0,@>9C02      GROM address high byte
        0x06C0,          // SWPB R0
        0xD800, 0x9C02,  // MOVB R0,@>9C02      low byte
        0xD0A0, 0x9800,  // MOVB @>9800,R2      GROM >0010
        0xD0A0, 0x8800,  // MOVB @>8800,R2      VDP data
    });
    CBp* grom = maps[CBp::MapIndex(CBp::tGrom)].Add(
        AccessBp(CBp::tGrom, BreakpointKey::Grom(0x0010, 8, 0x9800).raw, 1, 1, 0));
    CBp* vdp = maps[CBp::MapIndex(CBp::tVdpMemory)].Add(
        AccessBp(CBp::tVdpMemory, BreakpointKey::kAnyAddress, 1, 1, 0));
    sim.m_pc = 0x2200;
    Step(4);
    EXPECT_EQ(context.m_pStopBp, nullptr);
    Step(1);
    EXPECT_EQ(context.m_pStopBp, grom);
    context.m_pStopBp = nullptr;
    Step(1);
    EXPECT_EQ(context.m_pStopBp, vdp);

    // CRU breakpoints fire even with breakpoints ignored.
    context.m_pStopBp = nullptr;
    CBp* cru = maps[CBp::MapIndex(CBp::tCru)].Add(AccessBp(CBp::tCru, 0x1304, 1, 0, 1));
    context.m_obeyBreakpoints = 0;
    sim.m_pc = 0x200C;
    Step(2);  // LI R12,>1300; SBO 2
    EXPECT_EQ(context.m_pStopBp, cru);
    context.m_pStopBp = nullptr;
    Step(1);  // TB 2 reads, the breakpoint takes writes only
    EXPECT_EQ(context.m_pStopBp, nullptr);
}

TEST_F(BusInstruments, HitCountsThroughTheBus) {
    hits.SetEnabled(true);
    Step(3);  // LI, MOV R1,@>2100, MOV @>3F00,R2
    EXPECT_EQ(hits.Get(CHitCounts::sCpu, 0x2000, false, false, true), 1u);
    EXPECT_EQ(hits.Get(CHitCounts::sCpu, 0x2002, false, false, true), 1u);
    EXPECT_EQ(hits.Get(CHitCounts::sCpu, 0x2100, true, false, false), 1u);
    EXPECT_EQ(hits.Get(CHitCounts::sCpu, 0x2100, false, true, false), 1u);
    EXPECT_EQ(hits.Get(CHitCounts::sCpu, 0x8302, false, true, false), 1u);

    // Ignoring breakpoints stops counting memory accesses but not CRU transfers.
    context.m_obeyBreakpoints = 0;
    const std::uint32_t before = hits.SumInRange(CHitCounts::sCpu, true, true, true, 0, 0xFFFF);
    Step(3);  // LI R12; SBO 2; TB 2
    EXPECT_EQ(hits.SumInRange(CHitCounts::sCpu, true, true, true, 0, 0xFFFF), before);
    EXPECT_EQ(hits.Get(CHitCounts::sCru, 0x1304, false, true, false), 1u);
    EXPECT_EQ(hits.Get(CHitCounts::sCru, 0x1304, true, false, false), 1u);
}

TEST_F(BusInstruments, RunLoopLookupsOnTheSimulation) {
    trace.m_on = patch.m_on = 1;
    for (CTraceLog* log : {&trace, &patch}) log->SetSwitch(tsBpConditional, 1);
    CBp* pc = maps[CBp::MapIndex(CBp::tPc)].Add(AccessBp(CBp::tPc, BreakpointKey::Cpu(0x2004, 6).raw, 1, 0, 0));
    pc->m_condition = "R1 == 1234";
    CBp* op = maps[CBp::MapIndex(CBp::tOpcode)].Add(AccessBp(CBp::tOpcode, 0x1D02, 1, 0, 0));
    EXPECT_EQ(hooks.TestPc(0x2004, -1), nullptr);  // R1 is still 0
    Step(1);
    EXPECT_EQ(hooks.TestPc(sim.m_pc, -1), pc);
    EXPECT_EQ(hooks.TestOpcode(0x1D02, 0x2010, -1), op);
    EXPECT_EQ(ReadAll(trace), "BP t1* FFF62004 \r\n_\r\n");
    EXPECT_EQ(ReadAll(patch), "");
}

TEST_F(BusInstruments, GplRunLoopLookupsWriteToBothLogsAndKnowTheFmtRoutine) {
    trace.m_on = patch.m_on = 1;
    for (CTraceLog* log : {&trace, &patch}) {
        log->SetSwitch(tsBpConditional, 1);
        log->SetSwitch(tsBpGpl, 1);
    }
    CBp* gplPc = maps[CBp::MapIndex(CBp::tGplPc)].Add(
        AccessBp(CBp::tGplPc, BreakpointKey::Grom(0x6010).raw, 1, 0, 0));
    gplPc->m_condition = "R1 == 1";
    EXPECT_EQ(hooks.TestGplPc(0x6010, 0x9800, 0x0070), nullptr);
    gplPc->m_condition.clear();
    EXPECT_EQ(hooks.TestGplPc(0x6010, 0x9800, 0x0070), gplPc);
    const std::string line = "BP t2* 3FF06010  GPL: 6010\r\n_\r\n";
    EXPECT_EQ(ReadAll(trace), line);
    EXPECT_EQ(ReadAll(patch), line);

    // A FMT sub-instruction key is only looked up while the processor runs the FMT routine.
    CBp* fmt = maps[CBp::MapIndex(CBp::tGplOpcode)].Add(
        AccessBp(CBp::tGplOpcode, 0x1F00 | 0x100000FFu, 1, 0, 0));
    EXPECT_EQ(hooks.TestGplOpcode(0x1F, 0x00, 0x04DE, 0x6010), nullptr);
    EXPECT_EQ(hooks.TestGplOpcode(0x1F, 0x00, 0x04E0, 0x6010), fmt);
}

TEST_F(BusInstruments, ConditionsReadTheSimulation) {
    sim.WriteMemory(0x8C02, 0xF500, nullptr);  // VR7 = >F5
    sim.WriteMemory(0x8C02, 0x8700, nullptr);
    sim.WriteMemory(0x8C02, 0x3400, nullptr);  // video address >0834
    sim.WriteMemory(0x8C02, 0x0800, nullptr);
    sim.WriteMemory(0x8302, 0x2100, nullptr);  // R1
    ram->Put(0x2100, {0xBEEF});
    ASSERT_EQ(sim.WriteDeviceMemory(ByteString{0xA5}, 2, 0x0010, 1, 2, 0x9800), 1);
    sim.m_pc = 0x2004;
    struct Case {
        const char* condition;
        int fires;
    } cases[] = {
        {"VR7 == F5", 1}, {"VA == 834", 1},  {"PC == 2004", 1},       {"WS == 8300", 1},
        {"*R1 == BEEF", 1}, {"@2100[MEM32K] == BEEF", 1}, {"@2100[AMS] == BEEF", 0},
        {"R1 == 2100", 1},  {"U1300 == 0", 1},
        {"{BYTE}G9800:0010[CONSOLE] == A500", 1}, {"{BYTE}G9800:0010[CARTRIDGE] == A500", 0},
    };
    for (const Case& c : cases) {
        CBp bp;
        bp.m_type = CBp::tPc;
        bp.m_active = 1;
        bp.m_condition = c.condition;
        EXPECT_EQ(bp.Test(0, 0, &machine), c.fires) << c.condition;
    }
}

TEST_F(BusInstruments, GromAndVdpLinesGoToBothLogs) {
    ram->Put(0x2200, {
        0x0200, 0x0010,  // LI   R0,>0010
        0xD800, 0x9C02,  // MOVB R0,@>9C02      GROM address high byte
        0x06C0,          // SWPB R0
        0xD800, 0x9C02,  // MOVB R0,@>9C02      low byte
        0xD0A0, 0x9800,  // MOVB @>9800,R2      GROM >0010
        0xD800, 0x8C00,  // MOVB R0,@>8C00      VDP data write
    });
    for (CTraceLog* log : {&trace, &patch}) {
        log->m_on = 1;
        for (int s : {tsGromRead, tsGromValues, tsGromPc, tsVdpRead, tsVdpWrite, tsVdpValues,
                      tsVdpPc, tsCpuRead, tsCpuWrite})
            log->SetSwitch(s, 1);
    }
    ASSERT_EQ(sim.WriteDeviceMemory(ByteString{0xA5}, 2, 0x0010, 1, 2, 0x9800), 1);
    sim.m_pc = 0x2200;
    for (int i = 0; i < 6; ++i) {
        hooks.Sync(context);
        sim.ExecuteInstruction();
    }
    // The PC field is the address of the instruction that made the access.
    const std::string patchLines = ReadAll(patch);
    EXPECT_EQ(patchLines, "G@>0010  = A5 PC: 220E\r\nV@>0000w = 10 PC: 2212\r\n_\r\n");
    const std::string traceLines = ReadAll(trace);
    EXPECT_NE(traceLines.find("\nG@>0010  = A5 PC: 220E\r\n"), std::string::npos) << traceLines;
    EXPECT_NE(traceLines.find("\nV@>0000w = 10 PC: 2212\r\n"), std::string::npos) << traceLines;
    EXPECT_NE(traceLines.find("@>8300"), std::string::npos);  // CPU lines only in the trace

    // A "G>" line disassembles 33 bytes of simulated GROM at the base kept at >83FA.
    sim.WriteMemory(0x83FA, 0x9800, nullptr);
    trace.Clear();
    trace.SetSwitch(tsGplInstructions, 1);
    trace.SetSwitch(tsGplDisassembly, 1);
    trace.SetDisassemblers(nullptr, [](const std::vector<std::uint8_t>& bytes, int address,
                                       int& length, int& fmtDepth, int names) {
        length = 1;
        char buf[48];
        std::snprintf(buf, sizeof buf, "%zu bytes %02X at %04X, depth %d, names %d", bytes.size(),
                      bytes.empty() ? 0 : bytes[0], address, fmtDepth, names);
        return std::string(buf);
    });
    trace.LogGplInstruction(0x0010, 0x0070);
    EXPECT_EQ(ReadAll(trace), "G>0010   33 bytes A5 at 0010, depth 0, names 0\r\n_\r\n");
}

}  // namespace

namespace {

// A log that is on without a switch for access lines (the patch log as the debugger
// starts it) leaves the bus alone; a switch turned on reaches the bus at the next sync.
TEST_F(BusInstruments, LogsWithoutAccessLinesStayOffTheBus) {
    patch.m_on = 1;
    patch.SetSwitch(tsPatches, 1);
    trace.m_on = 1;
    trace.SetSwitch(tsInstructions, 1);
    hooks.Sync(context);
    EXPECT_FALSE(context.m_traceOn);
    EXPECT_FALSE(context.m_patchOn);
    const struct {
        CTraceLog* log;
        int sw;
        CBusField<bool> CDebugContext::*flag;
    } cases[] = {
        {&trace, tsCpuRead, &CDebugContext::m_traceOn},
        {&patch, tsGromWrite, &CDebugContext::m_patchOn},
        {&patch, tsCruRead, &CDebugContext::m_patchOn},
        {&trace, tsReadConflict, &CDebugContext::m_traceOn},
    };
    for (const auto& c : cases) {
        c.log->SetSwitch(c.sw, 1);
        hooks.Sync(context);
        EXPECT_TRUE(context.*c.flag) << c.sw;
        c.log->m_on = 0;
        hooks.Sync(context);
        EXPECT_FALSE(context.*c.flag) << c.sw;
        c.log->m_on = 1;
        c.log->SetSwitch(c.sw, 0);
    }
    Step(3);  // LI, MOV to >2100, MOV from >3F00: no "@" lines
    EXPECT_EQ(ReadAll(trace), ">2000\r\n>2004\r\n>2008\r\n_\r\n");
}

}  // namespace

namespace {

// Breakpoints on scratch pad registers while the logs take no access lines: a program in
// the console's ROM that touches only the scratch pad runs on the console's fast path, and
// the accesses of those addresses leave it.  Their "BP" lines, counters, hit counts and
// the breakpoint that fires are those of the general path (the trace taking CPU lines,
// which are left out of the comparison).
TEST_F(BusInstruments, PadBreakpointsGiveTheGeneralPathsLinesAndCounts) {
    //   0100  0201 1234   LI   R1,>1234
    //   0104  C081        MOV  R1,R2
    //   0106  C042        MOV  R2,R1
    //   0108  0581        INC  R1
    //   010A  10FA        JMP  >0100
    const ByteString program = {0x02, 0x01, 0x12, 0x34, 0xC0, 0x81, 0xC0, 0x42, 0x05, 0x81, 0x10, 0xFA};
    ASSERT_EQ(sim.WriteDeviceMemory(program, spaceCpu, 0x0100, static_cast<int>(program.size()), 0, -1),
              static_cast<int>(program.size()));
    struct Outcome {
        std::vector<std::string> lines;
        std::vector<int> stops;  // steps after which a breakpoint had fired
        int counter = 0;
        std::uint32_t hits8302 = 0, hits8304 = 0, hitsAll = 0;
        std::int64_t cycles = 0;
        std::uint16_t r1 = 0;
    };
    auto run = [&](bool general) {
        CBreakpointMap& cpu = maps[CBp::MapIndex(CBp::tCpuMemory)];
        cpu.RemoveAll();
        hits.Clear(CHitCounts::sCpu, true, true, true, 0, 0xFFFF);
        trace.Clear();
        trace.m_on = 1;
        for (int s : {tsBpCounting, tsBpCount, tsBpPc}) trace.SetSwitch(s, 1);
        trace.SetSwitch(tsCpuRead, general);
        trace.SetSwitch(tsCpuWrite, general);
        hits.SetEnabled(true);
        CBp* counted = cpu.Add(AccessBp(CBp::tCpuMemory, BreakpointKey::Cpu(0x8302).raw, 1, 1, 1));
        counted->m_counting = 1;
        counted->m_counter = -4;
        sim.m_cycles = 0;
        sim.m_pc = 0x0100;
        Outcome o;
        for (int i = 0; i < 12; ++i) {
            // Added between instructions, as the debugger's windows do.
            if (i == 2) cpu.Add(AccessBp(CBp::tCpuMemory, BreakpointKey::Cpu(0x8304).raw, 1, 0, 1));
            Step(1);
            if (context.m_pStopBp) o.stops.push_back(i);
            context.m_pStopBp = nullptr;
        }
        EXPECT_EQ(context.m_traceOn, general);
        std::istringstream text(ReadAll(trace));
        for (std::string line; std::getline(text, line);)
            if (line.rfind("@>", 0) != 0) o.lines.push_back(line);
        o.counter = counted->m_counter;
        o.hits8302 = hits.Get(CHitCounts::sCpu, 0x8302, true, true, false);
        o.hits8304 = hits.Get(CHitCounts::sCpu, 0x8304, true, true, false);
        o.hitsAll = hits.SumInRange(CHitCounts::sCpu, true, true, true, 0, 0xFFFF);
        o.cycles = sim.m_cycles;
        o.r1 = static_cast<std::uint16_t>(sim.ReadMemory(0x8302, nullptr));
        return o;
    };
    const Outcome fast = run(false);
    const Outcome general = run(true);
    EXPECT_EQ(fast.lines, general.lines);
    EXPECT_EQ(fast.stops, general.stops);
    EXPECT_EQ(fast.counter, general.counter);
    EXPECT_EQ(fast.hits8302, general.hits8302);
    EXPECT_EQ(fast.hits8304, general.hits8304);
    EXPECT_EQ(fast.hitsAll, general.hitsAll);
    EXPECT_EQ(fast.cycles, general.cycles);
    EXPECT_EQ(fast.r1, general.r1);
    // MOV reads its destination before it writes it: the counter reaches 0 on the write
    // of MOV R2,R1; the write breakpoint on R2 fires at each MOV R1,R2 after it came.
    EXPECT_EQ(fast.stops, (std::vector<int>{2, 6, 11}));
    EXPECT_EQ(fast.counter, 10);
    EXPECT_EQ(fast.hits8302, 14u);
    ASSERT_EQ(fast.lines.size(), 14u);  // 13 "BP" lines and the marker
    EXPECT_EQ(fast.lines[0], "BP t3* FFF08302  #:-3 PC: 0104\r");
}

}  // namespace
