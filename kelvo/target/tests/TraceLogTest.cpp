/*
 * Checks the trace log against the exact bytes it leaves in its file. The fixture opens a log in a
 * directory of its own and attaches a fake machine and fake disassemblers; a test then turns on
 * switches, calls Log methods and compares what ReadAll returns. The tests share one file layout:
 * lines end in CR LF, a marker line "_" follows the newest one, and m_writePos points at the
 * marker so that the next line overwrites it. Further tests cover wrapping, a full log, refused
 * writes and the stored order of the switches. A line appears only with the log open, m_on set and
 * a switch for its kind turned on, so the tests do these steps before logging.
 */
#include "kelvo/target/TraceLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "BpTestMachine.h"
#include "kelvo/target/Bp.h"
#include "platform/UserPrompt.h"
#include "platform/tests/FileSizeLimit.h"

namespace {

// The suite, test name and process id go into the directory name, so test processes running side
// by side do not share files. Whatever an earlier process with the same id left there is removed
// first.
std::filesystem::path TestDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("tracelog_") + info->test_suite_name() + "_" + info->name() + "_" +
                std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Reads through the log's own stream, not a second one, so lines the log still holds in memory
// have to be visible through File(). A log without a file reads as empty, just like a cleared one.
// The call moves the stream's position, which the log must cope with on its next write.
std::string ReadAll(CTraceLog& log) {
    std::FILE* f = log.File();
    if (!f) return {};
    std::fseek(f, 0, SEEK_END);
    std::string s(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::fseek(f, 0, SEEK_SET);
    // The string is cut to the bytes really read, so a short read shows up as a mismatch and not
    // as trailing zeros.
    s.resize(std::fread(s.data(), 1, s.size(), f));
    return s;
}

// Stand-ins for the translators that show which words and bytes they were given.
std::string FakeTms9900(int op, int w2, int w3, int address, int& extra, int generate) {
    extra = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "DIS %04X %04X %04X @%04X g%d", op, w2, w3, address, generate);
    return buf;
}
// The size and first byte show what was fetched from GROM: the table below expects 33 bytes
// starting with BE for address 6010. An empty vector prints 00 and is not indexed.
std::string FakeGpl(const std::vector<std::uint8_t>& bytes, int address, int& length,
                    int& fmtDepth, int names) {
    length = 1;
    char buf[64];
    std::snprintf(buf, sizeof buf, "GPL %zu %02X @%04X f%d n%d", bytes.size(),
                  bytes.empty() ? 0 : bytes[0], address, fmtDepth, names);
    return buf;
}

// Gives each test an open circular log of 65536 bytes with m_on set. The log is handed a pointer
// to machine, which lives as long as the fixture, so words set later in a test are seen by the
// log.
class TraceLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestDir();
        // The last argument selects a circular log: with 1 writing goes back to offset 0 at the
        // maximum, with 0 further lines are dropped. If the assertion fails, the test body does
        // not run.
        ASSERT_EQ(log.Open((dir / "Trace.txt").string(), 65536, 1), 1);
        log.m_on = 1;
        log.SetSource(&machine);
        log.SetDisassemblers(FakeTms9900, FakeGpl);
    }
    void TearDown() override {
        // The file is closed before its directory is deleted, so nothing is written to a path that
        // is already gone.
        log.Close();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    CTraceLog log;
    CBpTestMachine machine;
};

// Runs a table of single calls. Each case starts from an empty file with only its listed switches
// on, so the text shows which switch adds which column. Several cases use a value just inside or
// outside a limit, and those pairs must be kept together when the table changes.
TEST_F(TraceLogTest, LineFormats) {
    // Three words are set because the disassembler is given the instruction word and the two after
    // it: 0201, 1234 and 0460 for address A000.
    machine.SetWord(0xA000, 0x0201);
    machine.SetWord(0xA002, 0x1234);
    machine.SetWord(0xA004, 0x0460);
    machine.grom[0x6010] = 0xBE;
    // This breakpoint is inactive, counting and conditional at once. With only tsBpCounting on it
    // is still logged, so one matching property is enough.
    CBp inactive;
    inactive.m_type = CBp::tCpuMemory;
    inactive.m_key = 0xFFF08300;
    inactive.m_counting = 1;
    inactive.m_counter = -2;
    inactive.m_condition = "R1 == 0";
    inactive.m_oldValue = 0x0042;
    // The copy is active, does not count and has no condition, so none of the three breakpoint
    // switches in its case selects it and no line is expected.
    CBp plain = inactive;
    plain.m_active = 1;
    plain.m_counting = 0;
    plain.m_condition.clear();

    // Values are cut to their width: a CRU write of 3A over 15 with 4 bits prints 05 -> 0A, and
    // GROM and VDP values print the high byte, so 12FF gives 12. A negative GPL address drops that
    // column, while 0 prints as 0000. Edit ranges end at start plus length minus 1 within 16 bits,
    // so FFFF with length 2 ends at 0000, and length 0 gives no line.
    struct Case {
        std::vector<int> switches;
        // The skip switches hide reads of the instruction itself. With the PC at A000 a read of
        // A004 is dropped and one of A006 is logged; with the GPL address at 6010, a GROM read of
        // 601F is dropped and one of 6020 is logged.
        std::function<void(CTraceLog&)> write;
        // A null line expects a file with no bytes at all: the marker is written only together
        // with a line.
        const char* line;  // without CR LF; null: no line
    } cases[] = {
        {{tsInstructions}, [](CTraceLog& l) { l.LogInstruction(0xA000); }, ">A000"},
        {{tsInstructions, tsDisassembly}, [](CTraceLog& l) { l.LogInstruction(0xA000); },
         ">A000 DIS 0201 1234 0460 @A000 g0"},
        {{tsGplInstructions}, [](CTraceLog& l) { l.LogGplInstruction(0x6010, 0x70); }, "G>6010"},
        {{tsGplInstructions, tsGplDisassembly},
         [](CTraceLog& l) { l.LogGplInstruction(0x6010, 0x70); }, "G>6010   GPL 33 BE @6010 f0 n0"},
        {{tsCpuWrite, tsCpuValues},
         [](CTraceLog& l) { l.LogMemory(0x8300, false, 0x2222, 0x1111, 0xA000, 0x6010); },
         "@>8300w = 1111 -> 2222"},
        {{tsCpuRead, tsCpuValues, tsCpuPc, tsCpuGpl},
         [](CTraceLog& l) { l.LogMemory(0x8300, true, 0x1234, 0, 0xA002, 0x6010); },
         "@>8300  = 1234 PC: A002 GPL: 6010"},
        {{tsCpuRead, tsCpuGpl},
         [](CTraceLog& l) { l.LogMemory(0x8300, true, 0x1234, 0, 0xA002, -1); }, "@>8300 "},
        {{tsCpuWrite, tsCpuValues, tsCpuPc, tsCpuGpl},
         [](CTraceLog& l) { l.LogMemory(0xFFFE, false, 0xFFFF, 0xABCD, 0x1234, 0x6010); },
         "@>FFFEw = ABCD -> FFFF PC: 1234 GPL: 6010"},
        {{tsCpuWrite, tsCpuPc, tsCpuGpl},
         [](CTraceLog& l) { l.LogMemory(0x0000, false, 0x2222, 0x1111, 0xA000, -2); }, "@>0000w PC: A000"},
        {{tsCpuRead, tsCpuGpl}, [](CTraceLog& l) { l.LogMemory(0x0002, true, 0, 0, 0, 0); }, "@>0002  GPL: 0000"},
        {{tsCpuRead}, [](CTraceLog& l) { l.LogMemory(0x8300, false, 1, 0, 0, 0); }, nullptr},
        {{tsCpuRead, tsCpuSkipInstruction},
         [](CTraceLog& l) { l.LogMemory(0xA004, true, 0, 0, 0xA000, -1); }, nullptr},
        {{tsCpuRead, tsCpuSkipInstruction},
         [](CTraceLog& l) { l.LogMemory(0xA006, true, 0, 0, 0xA000, -1); }, "@>A006 "},
        {{tsGromRead, tsGromValues, tsGromPc, tsGromGpl},
         [](CTraceLog& l) { l.LogGrom(0x6020, true, 0x12FF, 0x0070, 0x6010); },
         "G@>6020  = 12 PC: 0070 GPL: 6010"},
        {{tsGromRead, tsGromSkipInstruction},
         [](CTraceLog& l) { l.LogGrom(0x601F, true, 0, 0, 0x6010); }, nullptr},
        {{tsGromRead, tsGromSkipInstruction},
         [](CTraceLog& l) { l.LogGrom(0x6020, true, 0, 0, 0x6010); }, "G@>6020 "},
        {{tsGromWrite, tsGromSkipInstruction},
         [](CTraceLog& l) { l.LogGrom(0x6011, false, 0x5500, 0, -1); }, "G@>6011w"},
        {{tsVdpWrite, tsVdpValues, tsVdpGpl},
         [](CTraceLog& l) { l.LogVdp(0x0800, false, 0x4100, 0xA000, -1); }, "V@>0800w = 41"},
        {{tsVdpRead, tsVdpPc}, [](CTraceLog& l) { l.LogVdp(0x3FFF, true, 0, 0x1234, 5); },
         "V@>3FFF  PC: 1234"},
        {{tsCruRead, tsCruValues}, [](CTraceLog& l) { l.LogCru(0x1300, true, 1, 1, 0, -1, 0); },
         "U@>1300 = 01 (1 bit) "},
        {{tsCruRead, tsCruValues},
         [](CTraceLog& l) { l.LogCru(0x1300, true, 0x1FF, 8, 0, -1, 0); },
         "U@>1300 = FF (8 bits)"},
        {{tsCruWrite, tsCruValues, tsCruPc, tsCruGpl},
         [](CTraceLog& l) { l.LogCru(0x1300, false, 0x3A, 4, 0xA004, 0x6010, 0x15); },
         "W@>1300 05 -> 0A (4 bits) PC: A004 GPL: 6010"},
        {{tsCruWrite, tsCruValues}, [](CTraceLog& l) { l.LogCru(0x12FE, false, 1, 1, 0, -1, 0); },
         "W@>12FE 00 -> 01 (1 bit) "},
        {{tsCruWrite, tsCruValues},
         [](CTraceLog& l) { l.LogCru(0x0000, false, 0xABCD, 16, 0, -1, 0x1234); },
         "W@>0000 1234 -> ABCD (16 bits)"},
        {{tsBpInactive, tsBpCount, tsBpLValue, tsBpPc, tsBpGpl},
         [&](CTraceLog& l) { l.LogBreakpoint(inactive, 0xA002, 0x6010); },
         "BP t3  FFF08300  #:-2 = 0042 PC: A002 GPL: 6010"},
        {{tsBpInactive, tsBpCounting, tsBpConditional, tsBpPc},
         [&](CTraceLog& l) { l.LogBreakpoint(plain, 0xA002, -1); }, nullptr},
        {{tsBpCounting}, [&](CTraceLog& l) { l.LogBreakpoint(inactive, 0, -1); },
         "BP t3  FFF08300 "},
        {{tsPatches, tsPatchOld, tsPatchNew},
         [](CTraceLog& l) { l.LogPatch(true, 0xA000, "0200 1234", "0201 1234", "LI R0", "LI R1"); },
         "Patch >A000  = 0200 1234 -> 0201 1234  LI R0 -> LI R1"},
        {{tsGplPatches}, [](CTraceLog& l) { l.LogPatch(false, 0x6010, "BE", "BF", "a", "b"); },
         "Patch G@>6010  = BE -> BF"},
        {{tsGplPatches}, [](CTraceLog& l) { l.LogPatch(true, 0x6010, "BE", "BF", "a", "b"); },
         nullptr},
        {{tsManualChanges, tsOldValues}, [](CTraceLog& l) { l.LogModified("R3", "0001", "0002"); },
         "Modified R3 = 0001 -> 0002"},
        {{tsManualChanges}, [](CTraceLog& l) { l.LogModified("PC", "0001", "A000"); },
         "Modified PC = A000"},
        {{tsMemoryEdit}, [](CTraceLog& l) { l.LogEdit(false, 0, 0xA000, 0, -1, 0); }, nullptr},
        {{tsMemoryEdit}, [](CTraceLog& l) { l.LogEdit(true, 0, 0xA000, 0, -1, 0x100); },
         "Edit TI99/4a CPU mem: >A000-A0FF"},
        {{tsMemoryEdit}, [](CTraceLog& l) { l.LogEdit(false, 2, 0x6000, 2, 0x9800, 16); },
         "Edit simulation GROM: >9800:6000-600F[CONSOLE]"},
        {{tsMemoryEdit}, [](CTraceLog& l) { l.LogEdit(false, 1, 0xFFFF, 4, 2, 2); },
         "Edit simulation VDP mem: >0002:FFFF-0000"},
        {{tsMemoryEdit}, [](CTraceLog& l) { l.LogEdit(false, 0, 0x4000, 4, 1, 2); },
         "Edit simulation CPU mem: >0001:4000-4001[SAMS]"},
        {{tsLoading}, [](CTraceLog& l) { l.LogFileLoaded(false, 0, 0xA000, 0, -1, 4, "x\\y"); },
         "File loaded into simulation CPU mem: >A000-A003"},
        {{tsLoading, tsLoadFileNames},
         [](CTraceLog& l) { l.LogFileLoaded(true, 0, 0xA000, 0, -1, 4, "C:\\ti\\prog.ea5"); },
         "File loaded into TI99/4a CPU mem: >A000-A003  'C:/ti/prog.ea5'"},
        {{tsReadConflict, tsConflictPc, tsConflictGpl},
         [](CTraceLog& l) { l.LogConflict(2, true, 0x9800, true, 0xA000, 0x6010); },
         "Device conflict: 2 reading memory at 9800  PC: A000 GPL: 6010"},
        {{tsWriteConflict}, [](CTraceLog& l) { l.LogConflict(3, false, 0x1300, false, 0, -1); },
         "Device conflict: 3 writing CRU at 1300 "},
        {{tsWriteConflict}, [](CTraceLog& l) { l.LogConflict(3, false, 0x1300, true, 0, -1); },
         nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        log.Clear();
        // Switches are numbered from 1 to traceSwitchCount inclusive. All are cleared here, as
        // those of the previous case would otherwise add columns or lines.
        for (int s = 1; s <= traceSwitchCount; ++s) log.SetSwitch(s, 0);
        for (int s : c.switches) log.SetSwitch(s, 1);
        c.write(log);
        const std::string expected = c.line ? std::string(c.line) + "\r\n_\r\n" : "";
        EXPECT_EQ(ReadAll(log), expected) << "case " << n;
        ++n;
    }
}

// Turns every switch on and calls each kind of logging method, so m_on alone must hold the lines
// back. Not even the marker may appear, and the write position stays 0.
TEST_F(TraceLogTest, SwitchedOffLogWritesNothing) {
    for (int s = 1; s <= traceSwitchCount; ++s) log.SetSwitch(s, 1);
    log.m_on = 0;
    CBp bp;
    log.LogInstruction(0);
    log.LogGplInstruction(0, 0);
    // The skip switches are on as well, so the instruction addresses are 100, away from the
    // accessed address 0. Otherwise skipping alone could explain the missing line here and in the
    // GROM call below.
    log.LogMemory(0, true, 0, 0, 0x100, 0);
    log.LogGrom(0, true, 0, 0, 0x100);
    log.LogVdp(0, true, 0, 0, 0);
    log.LogCru(0, true, 0, 1, 0, 0, 0);
    log.LogBreakpoint(bp, 0, 0);
    log.LogPatch(true, 0, "", "", "", "");
    log.LogModified("", "", "");
    log.LogEdit(false, 0, 0, 0, 0, 1);
    log.LogFileLoaded(false, 0, 0, 0, 0, 1, "");
    log.LogConflict(2, true, 0, true, 0, 0);
    EXPECT_EQ(ReadAll(log), "");
    EXPECT_EQ(log.m_writePos, 0u);
}

// Each line takes 7 bytes and the maximum is 20. The third line starts at 14 and ends at 21, so
// the maximum limits where a line may start, not where it ends. With the marker the file is 24
// bytes long, and wrapping never shortens it.
TEST_F(TraceLogTest, CircularLogWrapsAndKeepsItsLength) {
    ASSERT_EQ(log.Open((dir / "small.txt").string(), 20, 1), 1);
    log.m_on = 1;
    log.SetSwitch(tsInstructions, 1);
    for (int pc = 1; pc <= 3; ++pc) log.LogInstruction(pc);
    // The third line starts below the maximum and is written whole.
    EXPECT_EQ(ReadAll(log), ">0001\r\n>0002\r\n>0003\r\n_\r\n");
    log.LogInstruction(4);
    EXPECT_EQ(ReadAll(log), ">0004\r\n_\r\n02\r\n>0003\r\n_\r\n");
    EXPECT_EQ(log.m_writePos, 7u);
    log.LogInstruction(5);
    log.LogInstruction(6);
    EXPECT_EQ(ReadAll(log), ">0004\r\n>0005\r\n>0006\r\n_\r\n");
}

TEST_F(TraceLogTest, FullLogDropsLinesAndStillEndsWithTheMarker) {
    ASSERT_EQ(log.Open((dir / "patch.txt").string(), 10, 0), 1);
    log.m_on = 1;
    log.SetSwitch(tsInstructions, 1);
    for (int pc = 1; pc <= 4; ++pc) log.LogInstruction(pc);
    EXPECT_EQ(ReadAll(log), ">0001\r\n>0002\r\n_\r\n");
}

TEST_F(TraceLogTest, ClearStartsAgainAtOffsetZero) {
    log.SetSwitch(tsInstructions, 1);
    log.LogInstruction(0x1111);
    log.LogInstruction(0x2222);
    // Clearing must also cut the file. If only the position went back to 0, the tail of the two
    // earlier lines would remain after the short new text.
    log.Clear();
    EXPECT_EQ(ReadAll(log), "");
    log.LogInstruction(0x3333);
    EXPECT_EQ(ReadAll(log), ">3333\r\n_\r\n");
}

// The stream is shared with whoever calls File(), and the read below leaves it at offset 5. The
// log has to seek to its own position before writing; C also requires a positioning call between a
// read and a write on one stream.
TEST_F(TraceLogTest, ReaderMayLeaveTheFilePositionAnywhere) {
    log.SetSwitch(tsInstructions, 1);
    log.LogInstruction(0x1111);
    std::FILE* f = log.File();
    std::fseek(f, 2, SEEK_SET);
    char buf[4];
    ASSERT_EQ(std::fread(buf, 1, 3, f), 3u);
    log.LogInstruction(0x2222);
    EXPECT_EQ(ReadAll(log), ">1111\r\n>2222\r\n_\r\n");
}

// Patches, changes, edits and loads are on disk as soon as they are logged, with every
// line before them, for any reader of the file and after a crash.
TEST_F(TraceLogTest, ChangesByHandReachTheFileAtOnce) {
    log.SetSwitch(tsInstructions, 1);
    log.SetSwitch(tsPatches, 1);
    log.SetSwitch(tsManualChanges, 1);
    log.SetSwitch(tsMemoryEdit, 1);
    log.SetSwitch(tsLoading, 1);
    const std::filesystem::path path = dir / "Trace.txt";
    // Opens the file a second time by its path and avoids File(), so only bytes that have really
    // left the log's own buffers are seen. A failed open gives an empty string.
    auto onDisk = [&path] {
        std::FILE* f = std::fopen(path.string().c_str(), "rb");
        std::string s;
        // The character is kept in an int so that EOF stays distinct from a byte of value FF.
        for (int c; f && (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
        if (f) std::fclose(f);
        return s;
    };
    struct Case {
        std::function<void(CTraceLog&)> write;
        const char* line;
    } cases[] = {
        {[](CTraceLog& l) { l.LogPatch(true, 0xA000, "0200", "0201", "", ""); },
         "Patch >A000  = 0200 -> 0201"},
        {[](CTraceLog& l) { l.LogModified("R1", "0000", "0001"); }, "Modified R1 = 0001"},
        {[](CTraceLog& l) { l.LogEdit(false, 0, 0xA000, 0, -1, 2); },
         "Edit simulation CPU mem: >A000-A001"},
        {[](CTraceLog& l) { l.LogFileLoaded(false, 0, 0xA000, 0, -1, 2, "x"); },
         "File loaded into simulation CPU mem: >A000-A001"},
    };
    for (const Case& c : cases) {
        log.Clear();
        // A bus line goes first because it may still be held in memory. The change logged after it
        // must push it out too, and in the right order.
        log.LogInstruction(0x1234);
        c.write(log);
        EXPECT_EQ(onDisk(), ">1234\r\n" + std::string(c.line) + "\r\n_\r\n");
    }
}

// A long run through both wraps and in-memory runs, against a byte model of the file.
TEST_F(TraceLogTest, LongRunsMatchAByteModel) {
    // A line is at least 16 bytes, so 12000 of them exceed 192,000 bytes and wrap more than once
    // even at 65536. The small maximum wraps every few dozen lines.
    for (std::uint32_t maxSize : {1000u, 65536u}) {
        ASSERT_EQ(log.Open((dir / "model.txt").string(), maxSize, 1), 1);
        log.m_on = 1;
        log.SetSwitch(tsCpuRead, 1);
        log.SetSwitch(tsCpuValues, 1);
        log.SetSwitch(tsCpuPc, 1);
        // The model starts empty for each size, so opening the same file again must discard the
        // content of the previous round.
        std::string model;
        std::uint32_t pos = 0;
        for (int i = 0; i < 12000; ++i) {
            // Switches the PC column off at 0, on at 7, off at 14 and so on. Lines thus change
            // between 16 and 25 bytes, and wraps fall at varying places within old lines.
            if (i % 7 == 0) log.SetSwitch(tsCpuPc, i % 2);
            // Moves the shared stream once in the middle of the run, to show that later writes do
            // not depend on where it was left.
            if (i == 6000) std::fseek(log.File(), 0, SEEK_SET);
            log.LogMemory(i & 0xFFFE, true, i, 0, 0x100, -1);
            char line[64];
            int n = std::snprintf(line, sizeof line, "@>%04X  = %04X", i & 0xFFFE, i & 0xFFFF);
            if (log.Switch(tsCpuPc)) n += std::snprintf(line + n, sizeof line - n, " PC: 0100");
            const std::string text = std::string(line, static_cast<std::size_t>(n)) + "\r\n_\r\n";
            // The wrap is decided before a line is placed, by its start alone, so a line may run
            // past the maximum.
            if (pos >= maxSize) pos = 0;
            // The model only grows, as the file does; old bytes behind the marker are part of the
            // comparison.
            if (model.size() < pos + text.size()) model.resize(pos + text.size());
            model.replace(pos, text.size(), text);
            // The 3 bytes of the marker are left out, so the next line lands on top of it.
            pos += static_cast<std::uint32_t>(text.size() - 3);
        }
        EXPECT_EQ(log.m_writePos, pos);
        EXPECT_EQ(ReadAll(log), model) << "maximum " << maxSize;
    }
}

// Lines are made in place in a buffer of about one run: a line longer than that (a long
// name or patch text) grows it and is written whole, between the bus's lines around it.
TEST_F(TraceLogTest, LineLongerThanARunIsWrittenWhole) {
    // The three rounds add up to about 354,000 bytes, well below this maximum, so nothing wraps
    // and the expected text is a plain concatenation.
    ASSERT_EQ(log.Open((dir / "long.txt").string(), 1u << 20, 1), 1);
    log.m_on = 1;
    log.SetSwitch(tsCpuRead, 1);
    log.SetSwitch(tsManualChanges, 1);
    const std::string name(100000, 'n');
    std::string expected;
    for (int round = 0; round < 3; ++round) {
        // These lines are 9 bytes each, 18,000 in a round, which is less than a run of 32 KB.
        // Lines are therefore still waiting in the buffer when the long one arrives and must stay
        // ahead of it.
        for (int i = 0; i < 2000; ++i) {
            log.LogMemory(i & 0xFFFE, true, 0, 0, 0, -1);
            char line[16];
            std::snprintf(line, sizeof line, "@>%04X \r\n", i & 0xFFFE);
            expected += line;
        }
        log.LogModified(name, "", std::to_string(round));
        expected += "Modified " + name + " = " + std::to_string(round) + "\r\n";
    }
    // One more bus line after the last long one shows that the log goes on normally once its
    // buffer has grown.
    log.LogMemory(0x1234, true, 0, 0, 0, -1);
    expected += "@>1234 \r\n_\r\n";
    EXPECT_EQ(ReadAll(log), expected);
    EXPECT_EQ(log.m_writePos, expected.size() - 3);
}

TEST_F(TraceLogTest, SerializeOrderOfTheSwitches) {
    // Index of each switch among the 49 stored values (the circular flag comes first).
    auto indexOf = [](int s) {
        // The stored order differs from the switch numbers: 1 to 20 keep their index, 27 to 38 go
        // to 21 to 32, 39 to 48 go to 33 to 42, and 21 to 26 come last at 43 to 48. Changing this
        // order would make existing records load into the wrong switches.
        if (s <= 20) return s;
        if (s >= 27 && s <= 38) return 20 + (s - 26);
        if (s >= 39) return 32 + (s - 38);
        return 42 + (s - 20);
    };
    for (int s = 1; s <= traceSwitchCount; ++s) {
        CTraceLog one;
        // With the circular flag at 0, the switch under test is the only value that may be 1.
        one.m_circular = 0;
        one.SetSwitch(s, 1);
        plat::CArchive out;
        one.Serialize(out);
        // Each value takes 4 bytes with the low one first, so the loop looks at byte 4 * i.
        ASSERT_EQ(out.Data().size(), 49u * 4);
        for (int i = 0; i < 49; ++i)
            EXPECT_EQ(out.Data()[4 * i], i == indexOf(s) ? 1 : 0) << "switch " << s << " value " << i;
    }
    CTraceLog source;
    source.m_circular = 1;
    // These are the first and last switches of the four groups above, where an error in the order
    // would show after loading.
    for (int s : {1, 20, 21, 26, 27, 38, 39, 48}) source.SetSwitch(s, 1);
    plat::CArchive out;
    source.Serialize(out);
    plat::CArchive in(out.Data());
    CTraceLog back;
    back.Serialize(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(back.m_circular, 1);
    for (int s = 1; s <= traceSwitchCount; ++s) EXPECT_EQ(back.Switch(s), source.Switch(s)) << s;
}

// A record loaded sets the switches of the lines the bus writes, as SetSwitch does.
TEST_F(TraceLogTest, CpuLinesFollowTheSwitchesOfALoadedRecord) {
    CTraceLog source;
    for (int s : {tsCpuWrite, tsCpuValues, tsCpuGpl}) source.SetSwitch(s, 1);
    plat::CArchive out;
    source.Serialize(out);
    // Turned on before loading and absent from the record, so loading must turn it off and not
    // merely add switches. The read at 8300 then leaves no line, while the write at 8302 does.
    log.SetSwitch(tsCpuRead, 1);
    plat::CArchive in(out.Data());
    log.Serialize(in);
    log.LogMemory(0x8300, true, 0x1234, 0, 0xA000, 0x6010);
    log.LogMemory(0x8302, false, 0x1234, 0x5678, 0xA000, 0x6010);
    EXPECT_EQ(ReadAll(log), "@>8302w = 5678 -> 1234 GPL: 6010\r\n_\r\n");
}

TEST(TraceLogOpen, FileThatCannotBeCreatedIsReportedOnceAndLogsNothing) {
    plat::ScriptedPrompt prompt;
    // The guard puts the scripted prompt in place for this scope, and asked collects the messages
    // that would go to the user.
    plat::PromptGuard guard(prompt);
    CTraceLog log;
    const std::string name = "/nonexistent-folder/Trace.txt";
    EXPECT_EQ(log.Open(name, 65536, 1), 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Cannot open file " + name);
    log.m_on = 1;
    log.SetSwitch(tsInstructions, 1);
    // Logging without a file must be harmless and must not raise a second message.
    log.LogInstruction(0);
    EXPECT_EQ(log.File(), nullptr);
    EXPECT_EQ(prompt.asked.size(), 1u);
}

// A disk that fills up under a circular trace: the user is told once, and the log writes
// nothing more, so the wrapped lines do not land at the start of a file that lacks the
// lines the disk refused and would still read as whole.
TEST_F(TraceLogTest, ARunTheDiskRefusesIsToldOnceAndEndsTheRecord) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    log.SetSwitch(tsInstructions, 1);
    log.SetSwitch(tsManualChanges, 1);
    {
        // The limit holds only inside this block. It has to be lifted before the log is cleared
        // below, or later writes could still be refused.
        FileSizeLimit limit(40000);  // the second run of 32 KB does not go in
        for (int pc = 1; pc <= 9400; ++pc) log.LogInstruction(pc);  // 7 bytes a line: wraps at 9363
        // These lines come after the wrap and would land near the start of the file. Their
        // distinct text makes it easy to see that none was written.
        for (int n = 0; n < 100; ++n) log.LogInstruction(0xAAAA);
        log.LogModified("R0", "0000", "0001");  // a change by hand is written at once
        const std::string text = ReadAll(log);
        // Searching backwards from position 0 succeeds only if the text begins with these lines,
        // so the start was not overwritten.
        EXPECT_EQ(text.rfind(">0001\r\n>0002\r\n", 0), 0u);
        EXPECT_EQ(text.find("AAAA"), std::string::npos);
        EXPECT_EQ(text.find("Modified"), std::string::npos);
    }
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Cannot write file " + (dir / "Trace.txt").string());

    // Wiping the log starts it again.
    log.Clear();
    log.LogInstruction(0x3333);
    EXPECT_EQ(ReadAll(log), ">3333\r\n_\r\n");
    EXPECT_EQ(prompt.asked.size(), 1u);
}

// On Linux /dev/full opens normally but refuses writes for lack of space, so Open succeeds and the
// failure appears only when a line is flushed. Two immediate writes and the closing could each
// report it, yet one message is expected.
TEST(TraceLogOpen, ALogOnAFullDeviceIsToldOnce) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    CTraceLog log;
    ASSERT_EQ(log.Open("/dev/full", 65536, 0), 1);
    log.m_on = 1;
    log.SetSwitch(tsManualChanges, 1);
    log.LogModified("R0", "0000", "0001");
    log.LogModified("R1", "0000", "0002");
    log.Close();
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Cannot write file /dev/full");
}

}  // namespace
