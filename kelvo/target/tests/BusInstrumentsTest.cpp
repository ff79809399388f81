// The instruments wired to the simulated bus: a short program run on a simulator whose
// memory expansion is a test card, with its trace, counts and breakpoints checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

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
        : dir(std::filesystem::temp_directory_path() / "bus_instruments"),
          sim((std::filesystem::create_directories(dir), dir)),
          machine(sim),
          hooks(trace, patch, hits, maps, &machine) {}
    void SetUp() override {
        ram = static_cast<CTestRamCard*>(sim.InstallDevice(
            CSimulator::slotMem32k, std::make_unique<CTestRamCard>(6, 0x2000, 0x3FFF, 0x2000)));
        other = static_cast<CTestRamCard*>(sim.InstallDevice(
            CSimulator::slotSams, std::make_unique<CTestRamCard>(4, 0x3F00, 0x3FFF, 0x1300)));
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

}  // namespace
