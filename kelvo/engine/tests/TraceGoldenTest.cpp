// The execution trace of a short program as the application writes it, with the real
// TMS9900 disassembly on its ">" lines: every byte of "Trace.txt" is checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
