// TMS9900 programs of our own, assembled with the demo's ROM assembler, driving the IDE and
// USB-SM cards of the simulated console in a copy of the demo folder: the drive files, the
// clock, the flash memory and the SmartMedia card as a program on the TI-99/4A sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "demo/BuildStep.h"
#include "kelvo/target/IdeCard.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/UsbsmCard.h"
#include "platform/Clock.h"
#include "platform/UserPrompt.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened reads as empty, so the tests' size and content checks fail on it.
Bytes ReadFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the bytes are in the file before a simulator started afterwards
// opens it.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test a folder with a copy of the console ROM, a fake clock and scripted answers to
// prompts. A test writes the card files it needs, calls Start, sets up the card and then calls
// Run; its program leaves results at >A000 for Word to read.
class CardPrograms : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef DEMO_ROM
        // Skipping here keeps the test body from running, but TearDown still runs, with no folder
        // and no simulator.
        GTEST_SKIP() << "the demo ROM is not part of this build";
#else
        if (!fs::exists(DEMO_ROM)) GTEST_SKIP() << "the demo ROM is not built";
        static std::atomic<int> serial{0};
        // The process number keeps test programs running at the same time apart, and the serial
        // number does so for tests within one process.
        folder = fs::temp_directory_path() /
                 ("kelvo-cards-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(folder);
        ASSERT_TRUE(fs::copy_file(DEMO_ROM, folder / "ConsoleRom.bin"));
        // Clock and prompt are in place before Start, so the simulator is built with them.
        plat::SetClock(&clock);
        guard = std::make_unique<plat::PromptGuard>(prompt);
#endif
    }
    void TearDown() override {
        // The simulator goes first: destroying it writes card contents back, which needs the
        // folder, and the clock and prompt should still be there while it does.
        sim.reset();
        guard.reset();
        // The fake clock is a member of the fixture and must not stay installed after it is gone.
        plat::SetClock(nullptr);
        std::error_code ec;
        // The folder is empty when SetUp skipped early, and then there is nothing to remove.
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
    // Not part of SetUp, because a test may first have to place a drive or flash file in the
    // folder.
    void Start() { sim = std::make_unique<CSimulator>(folder); }
    // Assembles the program, places it at >2000 in the memory expansion and runs it up to
    // its label DONE (a jump to itself).
    void Run(const std::string& source, std::int64_t maxInstructions = 2000000) {
        // An ASSERT in here leaves Run and not the calling test, which goes on to its own checks.
        CRomAssembler assembler = Tms9900RomAssembler();
        Bytes image;
        std::string error;
        ASSERT_EQ(assembler.Assemble(source, 0x3000, image, error), 1) << error;
        // The image starts at address 0, so the program's part begins >2000 bytes in and is >1000
        // bytes long. Code or data from >3000 up would not assemble.
        const Bytes program(image.begin() + 0x2000, image.end());
        ASSERT_EQ(sim->WriteDeviceMemory(program, spaceCpu, 0x2000, static_cast<int>(program.size()), 0, -1),
                  static_cast<int>(program.size()));
        // Each program must define DONE; at() throws if it does not.
        const int done = assembler.Symbols().at("DONE");
        sim->m_pc = 0x2000;
        sim->m_wp = 0x8300;
        sim->m_st = 0;
        // Stops on reaching DONE, before the jump there is executed. The limit ends a program that
        // waits for a card forever, and the next check reports it.
        for (std::int64_t i = 0; i < maxInstructions && sim->m_pc != done; ++i) sim->ExecuteInstruction();
        ASSERT_EQ(sim->m_pc, done) << "the program did not end";
    }
    // Reads simulated memory as a 16-bit word, the byte at the even address in the upper half.
    int Word(int address) { return static_cast<int>(sim->ReadMemory(address, nullptr)); }

    fs::path folder;
    plat::FakeClock clock;
    plat::ScriptedPrompt prompt;
    std::unique_ptr<plat::PromptGuard> guard;
    std::unique_ptr<CSimulator> sim;
};

// Maps the IDE card's registers: output bit 1 must equal input bit 1.
const char* const kIdeOn =
    "START  LIMI 0\n"
    "       LI   R12,>1D00\n"
    "       SBO  0\n"
    "       SBZ  1\n"
    "       TB   1\n"
    "       JNE  MAPPED\n"
    "       SBO  1\n"
    "MAPPED CLR  R15\n";

// Takes one sector through the data register in both directions, then writes to the card's SRAM,
// and checks the console's memory, the drive file and the card's state.
TEST_F(CardPrograms, IdeReadSectorsIntoA000AndWriteThemBack) {
    // A drive of 8 sectors with a pattern, as the master.
    Bytes drive(8 * 512);
    // The multiple of 7 repeats every 256 bytes and would make all sectors alike; adding the
    // sector number tells them apart. Sector 0 starts with >00, sector 1 with >01.
    for (std::size_t i = 0; i < drive.size(); ++i) drive[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    WriteFile(folder / "IdeMaster.hdd", drive);
    Start();
    auto* ide = dynamic_cast<CIdeCard*>(sim->Card(2));
    // The cast gives null if another card sits in this place, so the test stops before using it.
    ASSERT_NE(ide, nullptr);
    ASSERT_EQ(ide->OpenDrive("IdeMaster.hdd", static_cast<std::uint32_t>(drive.size()), 1), 1);
    const std::string source = std::string("       AORG >2000\n") + kIdeOn +
        "* READ SECTORS of LBA 1 into >A000\n"
        "       LI   R0,>0100\n"
        "       MOV  R0,@>4046\n"
        "       CLR  @>4048\n"
        "       CLR  @>404A\n"
        "       CLR  @>404C\n"
        "       LI   R0,>2000\n"
        "       MOV  R0,@>404E\n"
        "       LI   R1,>A000\n"
        "       LI   R2,256\n"
        "RD     MOV  @>4040,*R1+\n"
        "       DEC  R2\n"
        "       JNE  RD\n"
        "       MOV  @>404E,@>A200\n"
        "* invert it and WRITE SECTORS back to LBA 1 (through >4050: a MOV reads its\n"
        "* destination first, and reads there leave the data register alone)\n"
        "       LI   R0,>3000\n"
        "       MOV  R0,@>404E\n"
        "       LI   R1,>A000\n"
        "       LI   R2,256\n"
        "WR     MOV  *R1+,R3\n"
        "       INV  R3\n"
        "       MOV  R3,@>4050\n"
        "       DEC  R2\n"
        "       JNE  WR\n"
        "* SRAM page 3 by a write to >4006 with the registers unmapped, then data at >5000\n"
        "       SBZ  1\n"
        "       TB   1\n"
        "       JEQ  UNMAP\n"
        "       SBO  1\n"
        "UNMAP  SBO  2\n"
        "       CLR  @>4006\n"
        "       SBZ  2\n"
        "       LI   R0,>1DE0\n"
        "       MOV  R0,@>5000\n"
        "       LI   R0,>CAFE\n"
        "       MOV  R0,@>5002\n"
        "DONE   JMP  DONE\n";
    Run(source);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Word(0xA000 + 2 * i), drive[512 + 2 * i] << 8 | drive[513 + 2 * i]) << i;
    EXPECT_EQ(Word(0xA200) & 0x0800, 0);  // DRQ clear after 256 words
    Bytes expected = drive;
    // Only sector 1, bytes 512 to 1023, is inverted, so a write that reached another sector would
    // show. The cast cuts the inverted int back to a byte: >01 becomes >FE.
    for (int i = 512; i < 1024; ++i) expected[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(~drive[static_cast<std::size_t>(i)]);
    // The roster opened the master at 5 MB: the shorter file grew, its sectors kept.
    expected.resize(0x500000, 0);
    // Read while the simulator still exists: sector writes must reach the file without waiting for
    // the end of the run.
    EXPECT_EQ(ReadFile(folder / "IdeMaster.hdd"), expected);
    EXPECT_EQ(ide->m_page, 3);
    // >5000 is the upper half of the 8 KB page.
    EXPECT_EQ(ide->m_images[0].Bytes()[3 * 0x2000 + 0x1000], 0x1D);
    // Byte >5003 holds the low half of >CAFE, at offset >7003 of the SRAM: three pages of >2000,
    // then >1003.
    EXPECT_EQ(ide->m_images[0].Bytes()[3 * 0x2000 + 0x1003], 0xFE);
}

// Sets the clock to the last second of 1999 and lets simulated time carry it over, so that every
// field rolls at once. The program walks a table of index and data pairs until an index is
// negative; >FFFF ends it. Data such as >9900 is negative too, but the program does not test it.
TEST_F(CardPrograms, Rtc65271SetAndRunForOneSecond) {
    Start();
    auto* ide = dynamic_cast<CIdeCard*>(sim->Card(2));
    ASSERT_NE(ide, nullptr);
    // Chosen before the program runs, as its register numbers and data are laid out for this
    // clock.
    ide->m_clockType = CIdeCard::clockRtc65271;
    // Index words carry the register in their low bits; data bytes go in the high byte.
    const std::string source = std::string("       AORG >2000\n") + kIdeOn +
        "       LI   R4,REGS\n"
        "SET    MOV  *R4+,R0\n"
        "       JLT  RUN\n"
        "       MOV  R0,@>4020\n"
        "       MOV  *R4+,@>4030\n"
        "       JMP  SET\n"
        "* about one second: 3 MHz, 14 + 10 cycles and the wait states a turn\n"
        "RUN    LI   R2,0\n"
        "       LI   R5,3\n"
        "WAIT   DEC  R2\n"
        "       JNE  WAIT\n"
        "       DEC  R5\n"
        "       JNE  WAIT\n"
        "       LI   R0,>0000\n"
        "       MOV  R0,@>4020\n"
        "       MOV  @>4030,@>A000\n"
        "       LI   R0,>0002\n"
        "       MOV  R0,@>4020\n"
        "       MOV  @>4030,@>A002\n"
        "       LI   R0,>0004\n"
        "       MOV  R0,@>4020\n"
        "       MOV  @>4030,@>A004\n"
        "       LI   R0,>0007\n"
        "       MOV  R0,@>4020\n"
        "       MOV  @>4030,@>A006\n"
        "       LI   R0,>0009\n"
        "       MOV  R0,@>4020\n"
        "       MOV  @>4030,@>A008\n"
        "DONE   JMP  DONE\n"
        "* B: SET and 24 hours; A: oscillator on; 31 December 99, 23:59:59; B: run\n"
        "REGS   DATA >000B,>8200,>000A,>2000\n"
        "       DATA >0000,>5900,>0002,>5900,>0004,>2300\n"
        "       DATA >0007,>3100,>0008,>1200,>0009,>9900,>0006,>0600\n"
        "       DATA >000B,>0200,>FFFF\n";
    const std::int64_t start = sim->m_timeNs;
    // The wait makes 3 x 65536 = 196608 turns, since R2 starts at 0 and wraps on its first DEC.
    Run(source, 5000000);
    const std::int64_t ran = sim->m_timeNs - start;
    // The bounds guard the checks below: under one second the clock might not have rolled over,
    // and from two seconds on the seconds could have passed 00.
    ASSERT_GE(ran, 1000000000) << "the wait loop ran " << ran << " ns";
    ASSERT_LT(ran, 2000000000);
    EXPECT_EQ(Word(0xA000), 0x0000);  // 23:59:59 and one second or a little more: 00 seconds
    EXPECT_EQ(Word(0xA002), 0x0000);  // minutes 00
    EXPECT_EQ(Word(0xA004), 0x0000);  // hours 00
    // The day, 01, is expected in both halves of the word.
    EXPECT_EQ(Word(0xA006), 0x0101);  // 1 January
    EXPECT_EQ(Word(0xA008), 0x0000);  // year 00
    // The table sets the weekday to 6, and midnight must move it on along with the date.
    EXPECT_EQ(ide->m_weekday, 7);
}

// Programs a word in block 0, erases block 1 and locks block 2, polling for ready after each, then
// tries to program the locked block. Pages are >1000 bytes, so block 1 starts at page >20 and
// block 2 at page >40.
TEST_F(CardPrograms, FlashProgramEraseAndLockWrittenBackAtExit) {
    // A flash file of >FF with block 1 programmed to 0.
    Bytes rom(0x400000, 0xFF);
    // Block 1 starts as zeros because an erase turns bytes to >FF, which would not show in a blank
    // block.
    std::fill(rom.begin() + 0x20000, rom.begin() + 0x40000, 0x00);
    WriteFile(folder / "UsbRom.bin", rom);
    Start();
    auto* usbsm = dynamic_cast<CUsbsmCard*>(sim->Card(3));
    ASSERT_NE(usbsm, nullptr);
    usbsm->m_dip[0] = 1;  // "Allow EEPROM write"
    const std::string source =
        "       AORG >2000\n"
        "START  LIMI 0\n"
        "       LI   R12,>1800\n"
        "       SBO  0\n"
        "       SBO  4\n"
        "* word program at offset 0\n"
        "       LI   R0,>0040\n"
        "       MOV  R0,@>4000\n"
        "       LI   R0,>1234\n"
        "       MOV  R0,@>4000\n"
        "W1     TB   4\n"
        "       JNE  W1\n"
        "* erase block 1: page >20\n"
        "       SBO  10\n"
        "       LI   R0,>0020\n"
        "       MOV  R0,@>4000\n"
        "       LI   R0,>00D0\n"
        "       MOV  R0,@>4000\n"
        "W2     TB   4\n"
        "       JNE  W2\n"
        "* lock block 2: page >40, then a program there fails\n"
        "       SBZ  10\n"
        "       SBO  11\n"
        "       LI   R0,>0060\n"
        "       MOV  R0,@>4000\n"
        "       LI   R0,>0001\n"
        "       MOV  R0,@>4000\n"
        "W3     TB   4\n"
        "       JNE  W3\n"
        "       LI   R0,>0040\n"
        "       MOV  R0,@>4010\n"
        "       CLR  R0\n"
        "       MOV  R0,@>4010\n"
        "       SBZ  4\n"
        "       MOV  @>4010,@>A000\n"
        "DONE   JMP  DONE\n";
    Run(source, 3000000);
    EXPECT_EQ(Word(0xA000), 0x0092);  // ready, lock error
    // One bit for each block: 4 is bit 2, block 2 alone.
    EXPECT_EQ(usbsm->m_lockBits, 4u);
    // The file has to be read after this, as the card's changes are written when the simulator is
    // destroyed. The usbsm pointer is dead from here on.
    sim.reset();  // the program ends: the flash goes back to its file
    const Bytes back = ReadFile(folder / "UsbRom.bin");
    ASSERT_EQ(back.size(), rom.size());
    EXPECT_EQ(back[0], 0x12);
    EXPECT_EQ(back[1], 0x34);
    EXPECT_TRUE(std::all_of(back.begin() + 0x20000, back.begin() + 0x40000, [](std::uint8_t b) { return b == 0xFF; }));
    // Offset >10 of block 2, where the program tried to write 0: still >FF because the lock held.
    EXPECT_EQ(back[0x40010], 0xFF);
    // The rest of block 0 must be as it was, so the word program touched its two bytes and no
    // others.
    EXPECT_TRUE(std::equal(back.begin() + 2, back.begin() + 0x20000, rom.begin() + 2));
}

// Sends 16 bytes to page 2 of a new card image, then reads them back through the same data
// register, checking both the image file and the console's memory. In the program, TEXT is a label
// in the first column and a directive after it.
TEST_F(CardPrograms, SmartMediaPageProgrammedAndReadBack) {
    Start();
    auto* usbsm = dynamic_cast<CUsbsmCard*>(sim->Card(3));
    ASSERT_NE(usbsm, nullptr);
    // Queued ahead, since OpenImage is given a file that the test has not made and the answer must
    // be ready when it asks.
    prompt.Queue(plat::PromptAnswer::Yes);
    ASSERT_EQ(usbsm->m_smartMedia.OpenImage("Card.smc", 64 * 528), 1);
    const std::string source =
        "       AORG >2000\n"
        "START  LIMI 0\n"
        "       LI   R12,>1800\n"
        "       SBO  0\n"
        "       SBO  1\n"
        "       SBO  3\n"
        "* data input for page 2: column 0, row bytes 2 and 0\n"
        "       LI   R0,>8000\n"
        "       MOV  R0,@>4FF4\n"
        "       CLR  @>4FF2\n"
        "       LI   R0,>0200\n"
        "       MOV  R0,@>4FF2\n"
        "       CLR  @>4FF2\n"
        "       LI   R1,TEXT\n"
        "       LI   R2,16\n"
        "PUT    MOVB *R1+,@>4FF0\n"
        "       DEC  R2\n"
        "       JNE  PUT\n"
        "* program (a short page) and wait for ready\n"
        "       LI   R0,>1000\n"
        "       MOV  R0,@>4FF4\n"
        "WAIT   TB   5\n"
        "       JNE  WAIT\n"
        "* read the page back into >A000\n"
        "       CLR  R0\n"
        "       MOV  R0,@>4FF4\n"
        "       CLR  @>4FF2\n"
        "       LI   R0,>0200\n"
        "       MOV  R0,@>4FF2\n"
        "       CLR  @>4FF2\n"
        "       LI   R1,>A000\n"
        "       LI   R2,16\n"
        "GET    MOVB @>4FF0,*R1+\n"
        "       DEC  R2\n"
        "       JNE  GET\n"
        "DONE   JMP  DONE\n"
        "TEXT   TEXT 'SMARTMEDIA PAGE!'\n";
    Run(source);
    const std::string text = "SMARTMEDIA PAGE!";
    const Bytes card = ReadFile(folder / "Card.smc");
    // 64 pages of 528 bytes follow 16 bytes at the front of the file, so page 2 begins at 16 + 2 x
    // 528 = 1072.
    ASSERT_EQ(card.size(), 64u * 528 + 16);
    EXPECT_EQ(std::string(card.begin() + 16 + 2 * 528, card.begin() + 16 + 2 * 528 + 16), text);
    // The byte after the text is still >FF: a short page programs just the bytes that were sent.
    EXPECT_EQ(card[16 + 2 * 528 + 16], 0xFF);
    std::string back;
    for (int i = 0; i < 16; i += 2) {
        // Each word holds two characters, the first in the high byte: >534D is SM.
        back += static_cast<char>(Word(0xA000 + i) >> 8);
        back += static_cast<char>(Word(0xA000 + i) & 0xFF);
    }
    EXPECT_EQ(back, text);
}

}  // namespace
