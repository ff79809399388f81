// The execution trace of a short program as the application writes it, with the real
// TMS9900 disassembly on its ">" lines: every byte of "Trace.txt" is checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kelvo/engine/Asm9900.h"
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

namespace {

// One word at >3F00 that answers besides the memory expansion, so that reading it is a
// device conflict, and output bits at CRU base >1E00 (the SAMS card's, whose slot it
// takes) that keep what is written.
class CShadowCard : public CCard {
public:
    CShadowCard() {
        m_id = 4;
        m_switchedOn = 1;
        m_cruBase = 0x1E00;
    }
    int Decode(int address, int) override { return address == 0x3F00; }
    int ReadWord(int address, std::uint16_t& value, int*, int) override {
        if (!Decode(address, -1)) return 0;
        value = 0xBEEF;
        return 1;
    }
    int WriteWord(int address, std::uint16_t, int*) override { return Decode(address, -1); }
};

// At >A000 in the memory expansion:
//   A000  020C 1E00   LI   R12,>1E00
//   A004  1D00        SBO  0
//   A006  1F00        TB   0
//   A008  C060 3F00   MOV  @>3F00,R1    two devices answer; the later one's word wins
//   A00C  C801 A100   MOV  R1,@>A100
//   A010  3081        LDCR R1,2
//   A012  10FF        JMP  $
const std::vector<std::uint16_t> kProgram = {0x020C, 0x1E00, 0x1D00, 0x1F00, 0xC060, 0x3F00,
                                             0xC801, 0xA100, 0x3081, 0x10FF};

class TraceGolden : public ::testing::Test {
protected:
    void SetUp() override {
        m.AddRam();
        m.S().InstallDevice(CSimulator::slotSams, std::make_unique<CShadowCard>());
        app.InitInstance(m.folder.Path());
        app.m_options.m_readConflicts = 0;
        m.Put(0xA000, kProgram);
        m.Put(0xA100, {0x5555});
        m.Start(0xA000, 0x8300);
        CTraceLog& log = app.m_traceLog;
        log.m_on = 1;
        for (int s : {tsInstructions, tsDisassembly, tsCpuRead, tsCpuWrite, tsCpuValues, tsCruRead,
                      tsCruWrite, tsCruValues, tsReadConflict, tsConflictPc, tsCpuSkipInstruction})
            log.SetSwitch(s, 1);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) app.OnCommand(cmd::Step);
    }
    std::string Trace() {
        app.m_traceLog.Flush();
        std::vector<std::uint8_t> bytes;
        plat::ReadWholeFile(m.folder.Path() / "Trace.txt", bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    TestMachine m;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    CDebuggerApp app{m.S()};
};

TEST_F(TraceGolden, ShortProgramWithDisassembly) {
    Steps(7);
    EXPECT_EQ(Trace(),
              ">A000 LI   R12,>1E00\r\n"
              "@>8318w = 0000 -> 1E00\r\n"
              ">A004 SBO  0\r\n"
              "W@>1E00 00 -> 01 (1 bit) \r\n"
              ">A006 TB   0\r\n"
              "U@>1E00 = 00 (1 bit) \r\n"
              ">A008 MOV  @>3F00,R1\r\n"
              "Device conflict: 2 reading memory at 3F00  PC: A008\r\n"
              "@>3F00  = BEEF\r\n"
              "@>8302  = 0000\r\n"
              "@>8302w = 0000 -> BEEF\r\n"
              ">A00C MOV  R1,@>A100\r\n"
              "@>8302  = BEEF\r\n"
              "@>A100  = 5555\r\n"
              "@>A100w = 5555 -> BEEF\r\n"
              ">A010 LDCR R1,2\r\n"
              "@>8302  = BEEF\r\n"
              "W@>1E00 01 -> 02 (2 bits)\r\n"
              ">A012 JMP  >A012\r\n"
              "_\r\n");
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(TraceGolden, WrappedCircularTrace) {
    ASSERT_EQ(app.m_traceLog.Open((m.folder.Path() / "Trace.txt").string(), 150, 1), 1);
    Steps(7);
    // Wrapped twice: the newest lines stand before the first "_"; behind it the older
    // ones, the first of them cut, each earlier wrap leaving its marker behind.
    EXPECT_EQ(Trace(),
              "@>8302  = BEEF\r\n"
              "W@>1E00 01 -> 02 (2 bits)\r\n"
              ">A012 JMP  >A012\r\n"
              "_\r\n"
              "V  R1,@>A100\r\n"
              "@>8302  = BEEF\r\n"
              "@>A100  = 5555\r\n"
              "@>A100w = 5555 -> BEEF\r\n"
              ">A010 LDCR R1,2\r\n"
              "_\r\n"
              "onflict: 2 reading memory at 3F00  PC: A008\r\n"
              "_\r\n");
}

// A program that makes every kind of line the bus writes to the trace: instructions of
// every format and addressing mode (with their disassembly), CPU reads and writes, VDP and
// GROM data through their ports, CRU bits in and out, read and write conflicts and a
// breakpoint passed over.
const char* const kEveryKind[] = {
    "LWPI >8300", "LI 12,>1E00", "SBO 0", "SBZ 1", "TB 0", "LDCR 1,2", "STCR 2,4", "LDCR 3,0",
    "STCR 3,9",
    // VDP: address >0000 for writing, two bytes, then a read.
    "LI 0,>4000", "SWPB 0", "MOVB 0,@>8C02", "SWPB 0", "MOVB 0,@>8C02", "LI 1,>4142",
    "MOVB 1,@>8C00", "SWPB 1", "MOVB 1,@>8C00", "MOVB @>8800,3", "MOVB @>8802,3",
    // GROM: address >6000, a byte read, a byte written, the address read back.
    "LI 0,>6000", "MOVB 0,@>9C02", "SWPB 0", "MOVB 0,@>9C02", "MOVB @>9800,4", "MOVB 4,@>9C00",
    "MOVB @>9802,5", "MOVB @>9802,5",
    // Two devices answer >3F00.
    "MOV @>3F00,6", "MOV 6,@>3F00",
    // The breakpoint's word, and the general addressing modes.
    "LI 7,>A100", "MOV *7,8", "MOV *7+,@>0002(7)", "MOVB @>0001(7),*7", "A 1,2", "AB 1,2",
    "S 2,1", "SB 2,1", "C 1,2", "CB 1,2", "SOC 1,2", "SOCB 1,2", "SZC 1,2", "SZCB 1,2",
    "COC 1,2", "CZC 1,2", "XOR 1,2", "MPY 1,2", "LI 3,>0002", "DIV 3,1", "SLA 1,3", "SRA 1,0",
    "SRL 1,4", "SRC 1,15", "INC 1", "INCT 1", "DEC 1", "DECT 1", "NEG 1", "INV 1", "ABS 1",
    "SETO 9", "CLR 9", "SWPB 1", "AI 1,>0100", "ANDI 1,>0FF0", "ORI 1,>8000", "CI 1,>8000",
    "STWP 10", "STST 11", "LIMI 0", "X 13",
    "BLWP @>A200", "BL @>A208", "JEQ $+>0004", "JMP $+>0002", "JNE $+>0002", "JGT $+>0002",
    "JLT $+>0002", "JH $+>0002", "JL $+>0002", "JHE $+>0002", "JLE $+>0002", "JOC $+>0002",
    "JNC $+>0002", "JNO $+>0002", "JOP $+>0002", "JMP $"};

class TraceEveryKind : public TraceGolden {
protected:
    // Assembles the program at >A000, the BLWP vector and its subroutine, and the
    // breakpoint passed over; returns the number of instructions to step.
    int Place() {
        int address = 0xA000;
        for (const char* line : kEveryKind) {
            std::vector<std::uint8_t> bytes;
            AssembleTms9900(line, address, &bytes);
            EXPECT_FALSE(bytes.empty()) << line;
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
                m.Put(address + static_cast<int>(i), {static_cast<std::uint16_t>(bytes[i] << 8 | bytes[i + 1])});
            address += static_cast<int>(bytes.size());
        }
        // X 13 runs R13: a NOP (JMP $+2).  >A200: vector to >A204, which returns by RTWP;
        // >A208 returns by B *R11.
        m.Put(0x831A, {0x1000});
        m.Put(0xA200, {0x8320, 0xA204, 0x0380, 0x0000, 0x045B});
        m.Put(0xA100, {0x5555, 0x1234});
        auto bp = std::make_unique<CBp>();
        bp->m_type = CBp::tCpuMemory;
        bp->m_key = 0xFFF00000u | 0xA102;
        bp->m_size = 1;
        bp->m_counting = 1;
        bp->m_counter = 1000;
        bp->m_readEnable = 1;
        bp->m_writeEnable = 1;
        bp->m_active = 1;
        app.m_bpMaps[CBp::MapIndex(CBp::tCpuMemory)].Add(std::move(bp));
        app.m_options.m_writeConflicts = 0;
        return static_cast<int>(std::size(kEveryKind)) + 4;  // the calls' three and X's one
    }
};

// The trace of the program under two sets of switches, compared byte for byte with the
// file beside this test.  KELVO_WRITE_GOLDEN=1 writes that file anew instead, for a change
// of the trace's format that is meant.
TEST_F(TraceEveryKind, MatchesTheGoldenFile) {
    const int steps = Place();
    CTraceLog& log = app.m_traceLog;
    ASSERT_EQ(log.Open((m.folder.Path() / "Trace.txt").string(), 1 << 20, 1), 1);
    for (int s = 1; s <= traceSwitchCount; ++s) log.SetSwitch(s, 1);
    log.SetSwitch(tsCpuSkipInstruction, 0);
    Steps(steps);
    std::string trace = Trace();
    // Values, PCs and the instructions' own words left out; no disassembly.
    log.Clear();
    for (int s : {tsCpuValues, tsCpuPc, tsVdpValues, tsGromPc, tsCruValues, tsDisassembly, tsConflictPc,
                  tsBpCount, tsBpPc})
        log.SetSwitch(s, 0);
    log.SetSwitch(tsCpuSkipInstruction, 1);
    m.Start(0xA000, 0x8300);
    Steps(steps);
    trace += Trace();

    const std::string path = std::string(TEST_SOURCE_DIR) + "/TraceEveryKind.golden";
    if (std::getenv("KELVO_WRITE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << trace;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream golden;
    golden << in.rdbuf();
    const std::string expected = golden.str();
    // The first line that differs, for the report.
    std::size_t at = 0;
    while (at < trace.size() && at < expected.size() && trace[at] == expected[at]) ++at;
    const std::size_t line = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = line == std::string::npos ? 0 : line + 1;
    EXPECT_EQ(trace, expected) << "first difference at byte " << at << ": \""
                               << trace.substr(from, trace.find('\r', from) - from) << "\" where \""
                               << expected.substr(from, expected.find('\r', from) - from) << "\" was";
    EXPECT_GT(expected.size(), 8000u);
}

}  // namespace
