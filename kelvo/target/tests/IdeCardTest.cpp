// The IDE card: memory map and paging, the ATA task file on drive files, IDENTIFY, the
// four clock chips (registers, conversions, time keeping, interrupts), resets, block
// access and the workspace record.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "kelvo/target/IdeCard.h"
#include "kelvo/target/tests/CardTestHelpers.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/UserPrompt.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const ByteString& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ByteString ReadFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return ByteString((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class Ide : public ::testing::Test {
protected:
    // The order matters: the fake clock has to be in place before Init, which starts the card's
    // clock from the PC's time, and the folder too, as Init opens the master drive's file in it.
    void SetUp() override {
        plat::SetClock(&clock);
        clock.SetMs(0);  // Thursday 1 January 1970, 00:00:00 UTC
        card = std::make_unique<CIdeCard>();
        card->SetFolder(folder.Path());
        card->Init(2, "IDE", 0x1D00, 1, "IdeRam.bin", 0x80000, CChip::nvRam, "IdeXram.bin", 0x1000, CChip::nvRam);
    }
    // The card goes first, while its clock is still there; clearing the clock then drops the
    // pointer to the fixture's member before that is destroyed.
    void TearDown() override {
        card.reset();
        plat::SetClock(nullptr);
    }
    // CRU addresses step by 2 per bit, so bit 7 is 0x1D0E. The last argument 1 sets the card's
    // output bit; a test below passes 0 to change the input bit instead.
    void Bit(int bit, int value) { card->CruWrite(0x1D00 + 2 * bit, value, 1, 1); }
    int InBit(int bit) {
        int v = 0;
        card->CruRead(0x1D00 + 2 * bit, v, 1, 0);
        return v;
    }
    // Card on with the registers mapped (output bit 1 equals input bit 1).
    void MapRegisters() {
        Bit(0, 1);
        Bit(1, InBit(1));
    }
    // The registers use the upper byte of the word. The sector number is spread low byte first
    // over >4046, >4048 and >404A, so 0x1234 goes out as 0x34, 0x12 and 0, and bit 0x10 of
    // driveHead picks the slave. The command goes last because writing it starts the operation
    // with the values then in the registers.
    void Command(int lba, int op, int driveHead = 0) {
        WriteAt(*card, 0x4046, static_cast<std::uint16_t>((lba & 0xFF) << 8));
        WriteAt(*card, 0x4048, static_cast<std::uint16_t>(((lba >> 8) & 0xFF) << 8));
        WriteAt(*card, 0x404A, static_cast<std::uint16_t>(((lba >> 16) & 0xFF) << 8));
        WriteAt(*card, 0x404C, static_cast<std::uint16_t>(driveHead << 8));
        WriteAt(*card, 0x404E, static_cast<std::uint16_t>(op << 8));
    }
    fs::path File(const char* name) { return folder.Path() / name; }
    // The byte depends on its position, so PatternWord(n) is the word to expect at drive offset n.
    ByteString Patterned(std::size_t n) {
        ByteString b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = PatternByte(static_cast<std::uint32_t>(i));
        return b;
    }

    TempFolder folder;
    plat::FakeClock clock;
    std::unique_ptr<CIdeCard> card;
};

TEST_F(Ide, InitOpensTheMasterAndNamesTheSlave) {
    EXPECT_EQ(card->m_clockType, CIdeCard::clockBq4842);
    EXPECT_TRUE(card->m_master.open);
    EXPECT_EQ(fs::file_size(File("IdeMaster.hdd")), 0x500000u);
    EXPECT_EQ(card->m_slave.name, "IdeSlave.hdd");
    EXPECT_FALSE(card->m_slave.open);
    EXPECT_EQ(InBit(1), 1);  // NOT DIP switch 1
    EXPECT_EQ(card->m_status, 0x5000);
    EXPECT_EQ(card->m_driveAddress, 0x3C00);
    // The clock started from the PC's local time.
    EXPECT_EQ(card->m_year, 70);
    EXPECT_EQ(card->m_weekday, 5);  // Thursday
}

TEST_F(Ide, ReadSectorsOfLba1AndThe257thWord) {
    WriteFile(File("Drive.hdd"), Patterned(4096));
    ASSERT_EQ(card->OpenDrive("Drive.hdd", 4096, 1), 1);
    MapRegisters();
    Command(1, 0x20);
    EXPECT_EQ(ReadAt(*card, 0x404E) & 0x0800, 0x0800);
    // Sector 1 starts at byte 512, and each read moves on by 2. Bit 0x0800 of the status, DRQ in
    // its upper byte, is set while words of the sector are due and goes off after the 256th.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ReadAt(*card, 0x4040), PatternWord(512 + 2 * i)) << i;
    EXPECT_EQ(ReadAt(*card, 0x404E) & 0x0800, 0);
    EXPECT_EQ(ReadAt(*card, 0x4050), 0);  // reads at >4050 leave the data register alone
    EXPECT_EQ(ReadAt(*card, 0x4040), PatternWord(1024));  // delivered, with DRQ clear
    EXPECT_EQ(card->m_driveAddress & 0x0100, 0);
}

TEST_F(Ide, AWordMovesOnlyWhenItLiesInsideTheDrive) {
    WriteFile(File("Small.hdd"), Patterned(1024));
    ASSERT_EQ(card->OpenDrive("Small.hdd", 1024, 1), 1);
    MapRegisters();
    Command(1, 0x20);
    // Sector 1 starts at 512, so 255 words bring the offset to 512 + 510 = 1022, the last word of
    // the drive.
    for (int i = 0; i < 255; ++i) ReadAt(*card, 0x4040);
    EXPECT_EQ(ReadAt(*card, 0x4040), PatternWord(1022));  // offset + 2 = size: inside
    EXPECT_EQ(ReadAt(*card, 0x4040), 0);                   // offset = size: beyond
    // Writing at and past the end changes nothing and does not grow the file.
    Command(2, 0x30);
    for (int i = 0; i < 256; ++i) WriteAt(*card, 0x4040, 0x1234);
    // Destroying the card closes the drive, so the file then holds whatever was really written.
    card.reset();
    EXPECT_EQ(ReadFile(File("Small.hdd")), Patterned(1024));
}

TEST_F(Ide, WriteSectorsChangesTheSectorOnlyAndMarksTheSlave) {
    WriteFile(File("Slave.hdd"), Patterned(2048));
    ASSERT_EQ(card->OpenDrive("Slave.hdd", 2048, 0), 1);
    MapRegisters();
    // 0x10 selects the slave, and sector 2 starts at byte 1024; the words are stored high byte
    // first, which is why 0xA5 goes to the even offsets.
    Command(2, 0x30, 0x10);
    for (int i = 0; i < 256; ++i) WriteAt(*card, 0x4040, static_cast<std::uint16_t>(0xA500 + i));
    EXPECT_EQ(card->m_driveAddress & 0x0100, 0x0100);
    ByteString expected = Patterned(2048);
    for (int i = 0; i < 256; ++i) {
        expected[1024 + 2 * i] = 0xA5;
        expected[1025 + 2 * i] = static_cast<std::uint8_t>(i);
    }
    EXPECT_EQ(ReadFile(File("Slave.hdd")), expected);  // up to date at the sector's end
    // A master write clears the slave mark.
    Command(0, 0x30);
    WriteAt(*card, 0x4040, 0);
    EXPECT_EQ(card->m_driveAddress & 0x0100, 0);
}

TEST_F(Ide, BufferDiagnosticAndOtherCommands) {
    MapRegisters();
    // The sector buffer is filled with command 0xE8 and read with 0xE4, each starting at word 0.
    // Its index wraps after 256 words.
    WriteAt(*card, 0x404E, 0xE800);
    for (int i = 0; i < 256; ++i) WriteAt(*card, 0x4040, static_cast<std::uint16_t>(i * 3));
    WriteAt(*card, 0x404E, 0xE400);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ReadAt(*card, 0x4040), i * 3);
    EXPECT_EQ(ReadAt(*card, 0x4040), 0);  // index 256 reads word 0 again
    WriteAt(*card, 0x405E, 0x9000);
    EXPECT_EQ(ReadAt(*card, 0x4042), 0x0100);
    WriteAt(*card, 0x404E, 0xC600);
    EXPECT_EQ(card->m_command, 0xC600);
    WriteAt(*card, 0x4044, 0x12FF);  // task-file registers keep the high byte
    EXPECT_EQ(ReadAt(*card, 0x4044), 0x1200);
    EXPECT_EQ(ReadAt(*card, 0x406C), 0);
    EXPECT_EQ(ReadAt(*card, 0x406E), 0x3C00);
}

TEST_F(Ide, IdentifyWordForWord) {
    ASSERT_EQ(card->OpenDrive("Slave.hdd", 0x500000, 0), 1);
    MapRegisters();
    Command(0, 0xEC, 0x10);
    std::vector<int> words;
    for (int i = 0; i < 256; ++i) words.push_back(ReadAt(*card, 0x4040));
    // Words come with their bytes swapped: the drive has 0x500000 / 512 = 0x2800 sectors, and word
    // 60 reads 0x0028.
    const std::pair<int, int> expected[] = {
        {0, 0x4404}, {1, 0x0800}, {2, 0}, {3, 0x1000}, {5, 0x0020}, {6, 0x3F00}, {10, 0x3130},
        {11, 0x3030}, {18, 0x3030}, {19, 0x3130}, {23, 0x3120}, {24, 0x302E}, {25, 0x2020},
        {26, 0x2020}, {27, 'i' << 8 | 'S'}, {39, ' ' << 8 | 'e'}, {40, 0x2020}, {46, 0x2020},
        {47, 0x0100}, {49, 0x0002}, {51, 0x5802}, {60, 0x0028}, {61, 0}, {62, 0}, {255, 0}};
    for (auto [index, value] : expected) EXPECT_EQ(words[index], value) << index;
    std::string text;
    // The model name fills words 27 to 39 here, first character in the low byte: 13 words for 26
    // characters.
    for (int i = 27; i <= 39; ++i) {
        text += static_cast<char>(words[i] & 0xFF);
        text += static_cast<char>(words[i] >> 8);
    }
    EXPECT_EQ(text, "Simulated IDE slave drive ");
    // The master of 5 MB: the same count; a drive of >1000000 sectors shows bits 16-22.
    card->m_master.size = 0x10000u * 512 * 3 + 512 * 0x1234;
    Command(0, 0xEC);
    for (int i = 0; i < 60; ++i) ReadAt(*card, 0x4040);
    EXPECT_EQ(ReadAt(*card, 0x4040), 0x3412);
    EXPECT_EQ(ReadAt(*card, 0x4040), 0x0300);
}

TEST_F(Ide, TaskFileResetByCruBit6AndDeviceControl) {
    MapRegisters();
    Command(5, 0x20, 0x10);
    Bit(7, 1);
    Bit(6, 1);  // bit 7 set: no reset
    EXPECT_EQ(card->m_command, 0x2000);
    // The reset needs bit 6 on and bit 7 off, so taking bit 7 away with bit 6 still on sets it
    // off.
    Bit(7, 0);
    EXPECT_EQ(card->m_command, 0);
    EXPECT_EQ(card->m_status, 0x5000);
    EXPECT_EQ(card->m_sectorNumber, 0);
    // Bit 6 goes off again, so that the next reset comes from 0x04 written to the device control
    // register at >407C and not from the CRU.
    Bit(6, 0);
    Command(5, 0x20, 0x10);
    WriteAt(*card, 0x407C, 0x0400);
    EXPECT_EQ(card->m_driveHead, 0);
    EXPECT_EQ(card->m_driveAddress, 0x3C00);
}

struct MapCase {
    const char* what;
    // Bit 0 switches the card on, bit 1 selects the registers, bit 3 pages >4000 and bit 4 opens
    // >6000; 0x09 is thus card on with paging.
    std::uint32_t cru;  // output bits
    int page;
    int clock;
    int address;
    int image;  // -1 registers, -2 no answer
    std::uint32_t offset;
};

TEST_F(Ide, MemoryMapTable) {
    // Input bit 1 is 1 (DIP switch 1 off): output bit 1 set maps the registers.
    const MapCase cases[] = {
        {"card off", 0x00, 0, 3, 0x4000, -2, 0},
        {"registers", 0x03, 5, 3, 0x4040, -1, 0},
        {"RTC65271 extended RAM", 0x03, 5, 1, 0x4004, 1, 7 * 32 + 4},
        {"not mapped: SRAM page 0", 0x01, 5, 3, 0x4040, 0, 0x40},
        {"paging of >4000", 0x09, 5, 3, 0x4040, 0, 5 * 0x2000 + 0x40},
        {"registers only to >40FF", 0x03, 5, 3, 0x4100, 0, 0x100},
        {">5000 at the page", 0x01, 5, 3, 0x5002, 0, 5 * 0x2000 + 0x1002},
        {"bq4842 page 15 registers", 0x01, 15, 3, 0x5FF0, -1, 0},
        {"bq4842 page 15 below them", 0x01, 15, 3, 0x5FDE, 0, 15 * 0x2000 + 0x1FDE},
        {"bq4842 page 31 too", 0x01, 31, 3, 0x5FE0, -1, 0},
        {"bq4852 page 15 is SRAM", 0x01, 15, 4, 0x5FF0, 0, 15 * 0x2000 + 0x1FF0},
        {"bq4852 page 63 registers", 0x01, 63, 4, 0x5FF0, -1, 0},
        {">6000 without bit 4", 0x01, 5, 3, 0x6000, -2, 0},
        {">6000 with bit 4", 0x11, 5, 3, 0x7FFE, 0, 5 * 0x2000 + 0x1FFE},
        {"nothing above", 0x11, 5, 3, 0x8000, -2, 0},
    };
    // The extended RAM has pages of 32 bytes, so page 7 puts >4004 at 7 * 32 + 4 = 228 of image 1.
    card->m_xramPage = 7;
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields are set directly, so each row starts from its own state and not from that of
        // the row before. A page is 0x2000 bytes: >5002 on page 5 is 5 * 0x2000 + 0x1002 = 0xB002.
        card->m_cruOut = c.cru;
        card->m_page = c.page;
        card->m_clockType = c.clock;
        const int answered = card->Decode(c.address, -1);
        EXPECT_EQ(answered, c.image != -2);
        if (!answered) continue;
        EXPECT_EQ(card->m_image, c.image);
        if (c.image >= 0) {
            EXPECT_EQ(card->m_offset, c.offset);
        }
    }
}

TEST_F(Ide, PageByWriteAndWriteProtect) {
    Bit(0, 1);
    Bit(2, 1);
    // The page comes from the address, 6 / 2 = 3, while the data goes to memory: >4000 is not
    // paged with bit 3 off, so the byte lands in page 0 at offset 6.
    WriteAt(*card, 0x4006, 0xBEEF);  // registers not mapped
    EXPECT_EQ(card->m_page, 3);
    Bit(5, 1);
    WriteAt(*card, 0x4000, 0x0000);
    EXPECT_EQ(card->m_page, 0);
    EXPECT_EQ(card->m_images[0].Bytes()[0], 0);
    EXPECT_EQ(card->m_images[0].Bytes()[6], 0xBE);  // the first write reached page 0
    Bit(2, 0);
    // With bit 2 off the write is refused as a whole; otherwise it would have chosen page 3 as
    // well.
    WriteAt(*card, 0x4006, 0x1111);
    EXPECT_EQ(card->m_images[0].Bytes()[6], 0xBE);  // protected
    EXPECT_EQ(card->m_page, 0);
}

TEST_F(Ide, InputBitsFollowOutputsAndTheIdePageMaySetBit1) {
    Bit(4, 1);
    Bit(5, 1);
    EXPECT_EQ(InBit(4), 1);
    EXPECT_EQ(InBit(5), 1);
    Bit(4, 0);
    EXPECT_EQ(InBit(4), 0);
    card->CruWrite(0x1D02, 0, 1, 0);  // the page clears input bit 1
    Bit(0, 1);
    // Output bit 1 is now 0 like input bit 1: the registers are mapped when the two are equal,
    // whatever their level.
    Bit(1, 0);
    EXPECT_TRUE(card->Decode(0x4040, -1));
    EXPECT_EQ(card->m_image, -1);
}

struct ClockCase {
    const char* what;
    // 1 is the RTC65271, 2 the bq4847, 3 the bq4842 and 4 the bq4852.
    int chip;
    std::uint8_t regB;
    int reg;
    int written;
    int raw;
    int stored;  // the binary field afterwards, -1 unchanged
    int read;    // read back (not raw)
};

TEST_F(Ide, ClockConversionsTable) {
    // RTC registers are BCD unless bit 2 of B asks for binary, while the fields behind them are
    // kept in binary. In 12-hour mode bit 7 means PM: 0x91 is 11 + 12 = 23, 0x92 stays 12 and 0x12
    // is midnight, 0.
    const ClockCase cases[] = {
        {"RTC seconds BCD", 1, 0x02, 0, 0x59, 0, 59, 0x59},
        {"RTC year 99", 1, 0x02, 9, 0x99, 0, 99, 0x99},
        {"RTC binary mode", 1, 0x06, 2, 45, 0, 45, 45},
        {"RTC raw write", 1, 0x02, 2, 45, 1, 45, 0x45},
        {"RTC 12-hour 11 PM", 1, 0x00, 4, 0x91, 0, 23, 0x91},
        {"RTC 12-hour 12 PM", 1, 0x00, 4, 0x92, 0, 12, 0x92},
        {"RTC 12-hour 12 AM", 1, 0x00, 4, 0x12, 0, 0, 0x12},
        {"RTC 12-hour 9 AM", 1, 0x00, 4, 0x09, 0, 9, 0x09},
        {"RTC 24-hour", 1, 0x02, 4, 0x23, 0, 23, 0x23},
        {"RTC alarm don't care", 1, 0x00, 5, 0x40, 0, 0xC0, 0xC0},
        {"RTC alarm 1 PM", 1, 0x00, 5, 0x81, 0, 13, 0x81},
        {"RTC C read-only", 1, 0x02, 12, 0x55, 0, -1, 0},
        {"RTC RAM", 1, 0x02, 40, 0x99, 0, -1, 0x99},
        {"bq4847 C keeps bit 0", 2, 0, 13, 0x40, 0, -1, 0x41},
        {"bq4847 month", 2, 0, 9, 0x12, 0, 12, 0x12},
        {"bq4842 time without W", 3, 0, 9, 0x30, 0, -1, 0x00},
        {"bq4842 raw time without W", 3, 0, 10, 30, 1, 30, 0x30},
        {"bq4842 hundredths", 3, 0, 1, 0x42, 0, 42, 0x42},
        {"bq4842 flags raw", 3, 0, 0, 0x12, 0, -1, 0x12},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.what);
        card->m_clockType = c.chip;
        card->m_regA = c.chip == 3 ? 0x40 : 0;
        card->m_regB = c.regB;
        // D = 0 leaves the write bit of the bq4842 off, so registers 9 and 10 in the table take a
        // value only from a raw write.
        card->m_regC = card->m_regD = 0;
        card->m_seconds = card->m_minutes = card->m_hours = card->m_hundredths = 0;
        card->m_alarmHours = 0;
        card->WriteClock(c.reg, c.written, c.chip, c.raw);
        EXPECT_EQ(card->ReadClock(c.reg, c.chip, 0), c.read);
        if (c.stored >= 0) {
            // The binary field as stored: raw, and in 24-hour mode so that hours read as kept.
            card->m_regB |= 0x02;
            EXPECT_EQ(card->ReadClock(c.reg, c.chip, 1), c.stored);
        }
    }
}

TEST_F(Ide, RtcRegisterCIsClearedByReadingUnlessRaw) {
    card->m_clockType = CIdeCard::clockRtc65271;
    card->m_regC = 0x90;
    // The raw read comes first, because the plain one clears the register.
    EXPECT_EQ(card->ReadClock(12, 1, 1), 0x90);
    EXPECT_EQ(card->m_regC, 0x90);
    EXPECT_EQ(card->ReadClock(12, 1, 0), 0x90);
    EXPECT_EQ(card->m_regC, 0);
}

TEST_F(Ide, RtcThroughTheBusIndexAndDataPorts) {
    card->m_clockType = CIdeCard::clockRtc65271;
    card->m_regB = 0x02;
    MapRegisters();
    EXPECT_EQ(ReadAt(*card, 0x4020), 0xFFFF);
    WriteAt(*card, 0x4020, 0xFF02);  // a byte written to >4021: the low 6 bits count
    // Register 2 is the minutes, and the byte 0x37 in the upper half is BCD for 37; reading gives
    // the byte in both halves of the word.
    WriteAt(*card, 0x4030, 0x3700);
    EXPECT_EQ(card->m_minutes, 37);
    EXPECT_EQ(ReadAt(*card, 0x4030), 0x3737);
    // A write of 5 here picks the extended RAM page, so >4002 is then byte 5 * 32 + 2 = 162 of
    // image 1.
    WriteAt(*card, 0x4080, 0x0005);
    EXPECT_EQ(ReadAt(*card, 0x4086), 5);
    WriteAt(*card, 0x4002, 0xCAFE);  // extended RAM of page 5
    EXPECT_EQ(card->m_images[1].Bytes()[5 * 32 + 2], 0xCA);
}

TEST_F(Ide, Bq4842RegistersAtTheTopOfItsPage) {
    card->m_page = 15;
    Bit(0, 1);
    // Bit 7 of D has to be on before the time can be written. The registers lie at >5FF0 plus
    // their number, so >5FFA takes 10 in the upper byte and 11 in the lower.
    WriteAt(*card, 0x5FF8, 0x8000);  // D = W, and register 9 (seconds) = 0
    WriteAt(*card, 0x5FFA, 0x1530);  // minutes 15, hours 30 -> BCD 30 is 30
    EXPECT_EQ(card->m_minutes, 15);
    EXPECT_EQ(card->m_hours, 30);
    EXPECT_EQ(ReadAt(*card, 0x5FFA), 0x1530);
    // The watchdog: 4 x 250 ms, then A bit 7.
    card->WriteClock(7, 0x11, 3, 0);
    EXPECT_EQ(card->m_watchdogNs, 1000000000);
    card->Tick(0, 999999999);
    EXPECT_EQ(card->m_regA & 0x80, 0);
    card->Tick(0, 1);
    EXPECT_EQ(card->m_regA & 0x80, 0x80);
    EXPECT_EQ(card->GetInterruptLines(), 1);
    EXPECT_EQ(InBit(2), 0);
}

struct CalendarCase {
    const char* what;
    int date, month, year, weekday, hours, minutes, seconds, hundredths;
    std::int64_t ns;
    int eDate, eMonth, eYear, eWeekday, eHours, eMinutes, eSeconds, eHundredths;
};

TEST_F(Ide, TimeKeepingTable) {
    // 10000000 ns is one hundredth of a second, enough to carry 23:59:59.99 into the next day.
    // Weekdays run from 1 to 7, and 7 goes on to 1. Two days from 30 January pass the end of the
    // month: 1 February, weekday 2 + 2 = 4.
    const CalendarCase cases[] = {
        {"new year", 31, 12, 99, 7, 23, 59, 59, 99, 10000000, 1, 1, 0, 1, 0, 0, 0, 0},
        {"leap day", 28, 2, 4, 3, 23, 59, 59, 99, 10000000, 29, 2, 4, 4, 0, 0, 0, 0},
        {"00 is not a leap year", 28, 2, 0, 3, 23, 59, 59, 99, 10000000, 1, 3, 0, 4, 0, 0, 0, 0},
        {"end of April", 30, 4, 21, 5, 23, 59, 59, 99, 10000000, 1, 5, 21, 6, 0, 0, 0, 0},
        {"under 10 ms counts nothing", 5, 5, 5, 2, 1, 2, 3, 4, 9999999, 5, 5, 5, 2, 1, 2, 3, 4},
        {"one second", 5, 5, 5, 2, 1, 2, 3, 4, 1000000000, 5, 5, 5, 2, 1, 2, 4, 4},
        {"two days at once", 30, 1, 5, 2, 12, 0, 0, 0, 2 * 86400000000000LL, 1, 2, 5, 4, 12, 0, 0, 0},
    };
    for (const CalendarCase& c : cases) {
        SCOPED_TRACE(c.what);
        card->m_clockType = CIdeCard::clockBq4847;
        card->m_regD = 0;
        // Starts each row without a part of a hundredth left by the one before, such as the
        // 9999999 ns row.
        card->m_tickNs = 0;
        card->m_date = static_cast<std::uint8_t>(c.date);
        card->m_month = static_cast<std::uint8_t>(c.month);
        card->m_year = static_cast<std::uint8_t>(c.year);
        card->m_weekday = static_cast<std::uint8_t>(c.weekday);
        card->m_hours = static_cast<std::uint8_t>(c.hours);
        card->m_minutes = static_cast<std::uint8_t>(c.minutes);
        card->m_seconds = static_cast<std::uint8_t>(c.seconds);
        card->m_hundredths = static_cast<std::uint8_t>(c.hundredths);
        card->Tick(0, c.ns);
        EXPECT_EQ(card->m_date, c.eDate);
        EXPECT_EQ(card->m_month, c.eMonth);
        EXPECT_EQ(card->m_year, c.eYear);
        EXPECT_EQ(card->m_weekday, c.eWeekday);
        EXPECT_EQ(card->m_hours, c.eHours);
        EXPECT_EQ(card->m_minutes, c.eMinutes);
        EXPECT_EQ(card->m_seconds, c.eSeconds);
        EXPECT_EQ(card->m_hundredths, c.eHundredths);
    }
}

TEST_F(Ide, ClockHeldStoppedOrFollowingThePc) {
    card->m_clockType = CIdeCard::clockRtc65271;
    card->m_regA = 0;  // oscillator off
    card->m_seconds = 0;
    card->Tick(0, 1000000000);
    EXPECT_EQ(card->m_seconds, 0);
    card->m_regA = 0x20;
    card->m_regB = 0x80;  // SET
    card->Tick(0, 1000000000);
    EXPECT_EQ(card->m_seconds, 0);
    card->m_regB = 0x02;
    // The seconds that passed while the clock stood still are not made up: three ticks of a second
    // give 1.
    card->Tick(0, 1000000000);
    EXPECT_EQ(card->m_seconds, 1);
    card->m_clockType = CIdeCard::clockBq4842;
    // Bit 6 of D holds the bq4842's time.
    card->m_regD = 64;
    card->Tick(0, 1000000000);
    EXPECT_EQ(card->m_seconds, 1);
    // Following the PC clock: every read copies the PC's time.
    card->m_pcClock = 1;
    clock.SetMs(86400000ull * 3 + 3723450);  // Sunday 4 January 1970, 01:02:03.45
    // 3723450 ms is 1 h, 2 min and 3.45 s. Reading the seconds alone refreshes the other fields
    // too, even with bit 6 of D still on.
    EXPECT_EQ(card->ReadClock(9, 3, 0), 0x03);
    EXPECT_EQ(card->m_hours, 1);
    EXPECT_EQ(card->m_weekday, 1);
    EXPECT_EQ(card->m_hundredths, 45);
    EXPECT_EQ(card->m_date, 4);
}

TEST_F(Ide, ClockCopyOfTheIdePageInItsOrder) {
    // The values all differ, so two fields swapped would show: time from hours to hundredths, then
    // date, month, year and weekday, the alarm, and registers A to D at the end.
    const std::array<std::uint8_t, 16> copy = {23, 59, 58, 97, 31, 12, 99, 7, 0xC0, 1, 2, 3, 0x11, 0x22, 0x33, 0x44};
    card->SetClockCopy(copy);
    EXPECT_EQ(card->m_hours, 23);
    EXPECT_EQ(card->m_hundredths, 97);
    EXPECT_EQ(card->m_weekday, 7);
    EXPECT_EQ(card->m_alarmHours, 0xC0);
    EXPECT_EQ(card->m_alarmDate, 3);
    EXPECT_EQ(card->m_regA, 0x11);
    EXPECT_EQ(card->m_regD, 0x44);
    EXPECT_EQ(card->ClockCopy(), copy);
}

TEST_F(Ide, DaylightSaving) {
    card->m_clockType = CIdeCard::clockRtc65271;
    card->m_regA = 0x20;
    card->m_regB = 0x03;  // 24 hours, DSE
    // Sunday 6 April 01:59:59.99 + 10 ms: straight to 3:00.
    card->m_date = 6;
    card->m_month = 4;
    card->m_weekday = 1;
    card->m_hours = 1;
    card->m_minutes = card->m_seconds = 59;
    card->m_hundredths = 99;
    card->Tick(0, 10000000);
    EXPECT_EQ(card->m_hours, 3);
    EXPECT_EQ(card->m_dst, 1);
    // Sunday 26 October: back to 1:00 once.
    card->m_date = 26;
    card->m_month = 10;
    card->m_hours = 1;
    card->m_minutes = card->m_seconds = 59;
    card->m_hundredths = 99;
    card->Tick(0, 10000000);
    EXPECT_EQ(card->m_hours, 1);
    EXPECT_EQ(card->m_dst, 0);
    // The hour from 1:00 now runs a second time, and with m_dst already 0 the clock goes on to
    // 2:00 as usual.
    card->Tick(0, 3600LL * 1000000000);
    EXPECT_EQ(card->m_hours, 2);
}

struct PeriodicCase {
    int chip;
    int rate;
    std::int64_t period;  // 0: never
};

TEST_F(Ide, PeriodicFlagByRateAndRateZeroNever) {
    // The periods are fractions of a second in whole nanoseconds: 3906250 is 1/256 s, 122070 is
    // 1/8192 s and 976563 is 1/1024 s, rounded up from 976562.5.
    const PeriodicCase cases[] = {
        {1, 0, 0}, {1, 1, 3906250}, {1, 2, 7812500}, {1, 3, 122070}, {1, 15, 500000000},
        {2, 0, 0}, {2, 1, 30518},   {2, 2, 61035},   {3, 0, 0},      {3, 1, 10000000},
        {4, 2, 100000000}, {4, 6, 976563},
    };
    for (const PeriodicCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.chip) + "/" + std::to_string(c.rate));
        card->m_clockType = c.chip;
        card->m_regA = c.chip <= 2 ? static_cast<std::uint8_t>(c.rate) : 0;
        card->m_regB = c.chip >= 3 ? static_cast<std::uint8_t>(c.rate) : 0;
        card->m_regC = 0;
        card->m_periodicNs = 0;
        // The periodic flag is bit 6 of C on chip 1, bit 2 of C on chip 2 and bit 3 of A on the
        // others. The lambda reads the registers afresh at each call.
        auto flag = [&] {
            return c.chip == 1 ? card->m_regC & 0x40 : c.chip == 2 ? card->m_regC & 0x04 : card->m_regA & 0x08;
        };
        card->Tick(0, 1);  // the countdown starts
        if (c.period == 0) {
            for (int i = 0; i < 10; ++i) card->Tick(0, 1000000);
            EXPECT_EQ(flag(), 0);
            continue;
        }
        card->m_regA &= 0xF7;
        card->m_regC = 0;
        // The tick that started the countdown does not count towards it: the flag is still clear
        // one nanosecond before a full period after that tick.
        card->Tick(0, c.period - 1);
        EXPECT_EQ(flag(), 0);
        card->Tick(0, 1);
        EXPECT_NE(flag(), 0);
    }
}

TEST_F(Ide, InterruptOnInputBit2ByChip) {
    struct Case {
        int chip;
        std::uint8_t a, b, c;
        int lines;
    } cases[] = {
        {0, 0, 0xFF, 0xFF, 0}, {1, 0, 0x20, 0, 1}, {1, 0, 0x40, 0x40, 1}, {1, 0, 0x10, 0, 0},
        {2, 0, 0x08, 0, 1},    {2, 0, 0x04, 0x04, 1}, {2, 0, 0x02, 0, 0}, {3, 0, 0, 0, 0},
        {3, 0x08, 0x10, 0, 1}, {3, 0x20, 0x40, 0, 1}, {4, 0x80, 0, 0, 1}, {4, 0, 0x80, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        card->m_clockType = c.chip;
        card->m_regA = c.a;
        card->m_regB = c.b;
        card->m_regC = c.c;
        // For chip 1, 0x40 in both B and C is an enabled periodic flag and raises the line. Input
        // bit 2 is the reverse of the line, so it then reads 0.
        EXPECT_EQ(card->GetInterruptLines(), c.lines);
        EXPECT_EQ(InBit(2), c.lines ? 0 : 1);
    }
    // The last row set A to 0, so asking for the interrupt state is what raised this bit.
    EXPECT_EQ(card->m_regA & 0x40, 0x40);  // the bq chips' alarm flag
}

TEST_F(Ide, ResetKindsSetClockFlagsAndKeepTaskFileAndCru) {
    MapRegisters();
    Command(3, 0x20);
    const std::uint32_t cru = card->m_cruOut;
    card->m_clockType = CIdeCard::clockRtc65271;
    card->m_regB = 0xFF;
    card->m_regC = 0xFF;
    card->m_dip[0] = 1;
    card->Reset(1);
    EXPECT_EQ(card->m_regD, 0x80);
    EXPECT_EQ(card->m_regC, 0);
    EXPECT_EQ(card->m_regB, 0x87);
    card->m_clockType = CIdeCard::clockBq4847;
    card->m_regC = 0;
    card->Reset(3);
    EXPECT_EQ(card->m_regC, 3);
    card->m_clockType = CIdeCard::clockBq4852;
    card->m_regA = 0;
    card->Reset(2);
    EXPECT_EQ(card->m_regA, 0x20);
    EXPECT_EQ(card->m_cruOut, cru);
    EXPECT_EQ(card->m_command, 0x2000);
    EXPECT_EQ(card->m_sectorNumber, 0x0300);
}

TEST_F(Ide, BlockAccessByPage) {
    card->m_images[0].Bytes()[3 * 0x2000 + 0x10] = 0x33;
    card->m_images[0].Bytes()[0x1FFF] = 0x44;
    ByteString out;
    // Page 3 starts at 3 * 0x2000, and >4010 is byte 0x10 of it, whichever page is selected at the
    // time.
    EXPECT_EQ(card->ReadBlock(out, 0, 0x4010, 1, 3), 1);
    EXPECT_EQ(out[0], 0x33);
    out.clear();
    EXPECT_EQ(card->ReadBlock(out, 0, 0x5FFF, 16, -1), 1);  // up to the end of the 8 KB page
    EXPECT_EQ(out[0], 0x44);
    out.clear();
    EXPECT_EQ(card->ReadBlock(out, 1, 0x4000, 4, 0), 0);
    EXPECT_EQ(card->ReadBlock(out, 0, 0x8000, 4, 0), 0);
    // 0x1000 in the page number asks for the extended RAM; 0x1002 below is its page 2. A transfer
    // ends with the 32-byte page, so from byte 16 on only 16 of the 64 bytes fit.
    EXPECT_EQ(card->ReadBlock(out, 0, 0x4000, 4, 0x1000), 0);  // not an RTC65271
    card->m_clockType = CIdeCard::clockRtc65271;
    EXPECT_EQ(card->WriteBlock(ByteString(64, 0xAB), 0, 0x4010, 64, 0x1002), 16);
    EXPECT_EQ(card->m_images[1].Bytes()[2 * 32 + 16], 0xAB);
    EXPECT_EQ(card->m_images[1].Bytes()[2 * 32 + 15], 0);
    // The page of the IDE page.
    card->m_xramPage = 9;
    // SetPage returns the page that was selected before. Where an address has no page to select,
    // as >4800 with paging of >4000 off, it returns 0 and changes nothing.
    EXPECT_EQ(card->SetPage(0x4000, 4), 9);
    EXPECT_EQ(card->m_xramPage, 4);
    card->m_page = 6;
    EXPECT_EQ(card->SetPage(0x4800, 2), 0);
    EXPECT_EQ(card->m_page, 6);
    EXPECT_EQ(card->SetPage(0x5000, 2), 6);
    EXPECT_EQ(card->m_page, 2);
}

TEST_F(Ide, OpenDriveLengthensButNeverShortens) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    WriteFile(File("Short.hdd"), Patterned(10));
    ASSERT_EQ(card->OpenDrive("Short.hdd", 1024, 1), 1);
    EXPECT_EQ(fs::file_size(File("Short.hdd")), 1024u);
    WriteFile(File("Long.hdd"), Patterned(8192));
    ASSERT_EQ(card->OpenDrive("Long.hdd", 1024, 1), 1);
    EXPECT_EQ(fs::file_size(File("Long.hdd")), 8192u);
    // The size still bounds access.
    MapRegisters();
    Command(2, 0x20);
    // Sector 2 starts at 1024, the given size, so 0 comes back although the file goes on to 8192.
    EXPECT_EQ(ReadAt(*card, 0x4040), 0);
    EXPECT_EQ(card->OpenDrive("", 1024, 1), 0);
    EXPECT_EQ(card->OpenDrive("X.hdd", 0, 1), 0);
    // A refused empty name or size of 0 leaves the drive as it was, while the failed open below
    // has already taken the new name.
    EXPECT_EQ(card->m_master.name, "Long.hdd");
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(card->OpenDrive("no/such/folder/X.hdd", 1024, 0), 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Cannot open file no/such/folder/X.hdd");
    EXPECT_EQ(card->m_slave.name, "no/such/folder/X.hdd");
    EXPECT_FALSE(card->m_slave.open);
}

TEST_F(Ide, ADriveFileTheDiskWillNotLengthenIsNotOpened) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    WriteFile(File("Full.hdd"), Patterned(10));
    {
        // The limit ends with this block, so the same call succeeds afterwards.
        FileSizeLimit limit(4096);  // a full disk
        EXPECT_EQ(card->OpenDrive("Full.hdd", 8192, 0), 0);
    }
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Cannot open file Full.hdd");
    EXPECT_FALSE(card->m_slave.open);
    EXPECT_EQ(card->m_slave.name, "Full.hdd");
    EXPECT_EQ(card->m_slave.size, 8192u);
    EXPECT_EQ(ReadFile(File("Full.hdd")), Patterned(10));
    ASSERT_EQ(card->OpenDrive("Full.hdd", 8192, 0), 1);
    EXPECT_EQ(fs::file_size(File("Full.hdd")), 8192u);
}

// The record of a card as SetUp leaves it. It fixes the order and width of the saved fields, so a
// change in Serialize that moves a byte shows here.
const char* const kIdeRecord =
    "03 49 44 45  02 00 00 00  00 1D  01 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "  46 00 00 00"
    "  0A 49 64 65 52 61 6D 2E 62 69 6E  00 00 08 00  03 00 00 00"
    "  0B 49 64 65 58 72 61 6D 2E 62 69 6E  00 10 00 00  03 00 00 00"
    "  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00"
    "  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00"
    "  03 00 00 00  00 00 00 00"
    "  0D 49 64 65 4D 61 73 74 65 72 2E 68 64 64  00 00 50 00"
    "  0C 49 64 65 53 6C 61 76 65 2E 68 64 64  00 00 00 00";

TEST_F(Ide, GoldenRecordAndApplyZeroConsumesIt) {
    plat::CArchive out;
    card->Serialize(out, 1);
    EXPECT_EQ(out.Data(), Hex(kIdeRecord));
    ByteString bytes = Hex(kIdeRecord);
    // One byte more than the record: with apply 0 exactly this one must remain, so that whatever
    // follows in the workspace is read from the right place.
    bytes.push_back(0x77);
    plat::CArchive in(bytes);
    card->m_clockType = 1;
    card->Serialize(in, 0);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Remaining(), 1u);
    EXPECT_EQ(card->m_clockType, 1);
}

TEST_F(Ide, LoadingWithApplyReopensBothDrives) {
    WriteFile(File("Other.hdd"), Patterned(2048));
    card->m_clockType = 4;
    card->m_pcClock = 1;
    // Setting name and size does not open a drive; the record carries these fields, and loading it
    // with apply opens the files.
    card->m_master.name = "Other.hdd";
    card->m_master.size = 2048;
    card->m_slave.name = "Second.hdd";
    card->m_slave.size = 4096;
    plat::CArchive out;
    card->Serialize(out, 1);
    // The old card has to let go of its files before a new one opens those of the same folder.
    card.reset();
    card = std::make_unique<CIdeCard>();
    card->SetFolder(folder.Path());
    card->Init(2, "IDE", 0x1D00, 1, "IdeRam.bin", 0x80000, CChip::nvRam, "IdeXram.bin", 0x1000, CChip::nvRam);
    plat::CArchive in(out.Data());
    card->Serialize(in, 1);
    EXPECT_EQ(card->m_clockType, 4);
    EXPECT_EQ(card->m_pcClock, 1);
    EXPECT_TRUE(card->m_master.open);
    EXPECT_TRUE(card->m_slave.open);
    EXPECT_EQ(fs::file_size(File("Second.hdd")), 4096u);
    MapRegisters();
    Command(1, 0x20);
    EXPECT_EQ(ReadAt(*card, 0x4040), PatternWord(512));
    // A record cut short changes nothing.
    ByteString cut = out.Data();
    cut.resize(cut.size() - 3);
    plat::CArchive shortIn(cut);
    card->m_clockType = 2;
    // The record is read to its end before a field changes; the 3 bytes missing at the end keep
    // even the clock type at 2.
    card->Serialize(shortIn, 1);
    EXPECT_EQ(card->m_clockType, 2);
}

TEST_F(Ide, ARecordsDriveSizeMakesOrLengthensAFileOnlyAfterAskingAndWithinTheCardsReach) {
    // A workspace names the master drive's file and size; the user's 1 KB "Mine.hdd" is
    // there already.
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    WriteFile(File("Mine.hdd"), Patterned(1024));
    using A = plat::PromptAnswer;
    struct Case {
        const char* name;
        std::uint32_t size;
        A answer;
        std::string asked;  // "": no question, no message
        bool open;
        std::intmax_t length;  // of the file afterwards, -1 when there is none
    };
    // The most the card can address is 2^32 - 512 = 4294966784 bytes, a whole number of sectors
    // that fits in 32 bits. Above that there is no question, just the message.
    const Case cases[] = {
        {"Huge.hdd", 0xFFFFFFFF, A::Ok,
         "Cannot open file Huge.hdd: a drive of 4294967295 bytes is larger than the IDE card can address (at most "
         "4294966784 bytes).",
         false, -1},
        {"Big.hdd", 0x40000000, A::No, "File Big.hdd does not exist. Do you wish to create it as a drive of 1073741824 bytes?",
         false, -1},
        {"Mine.hdd", 0x100000, A::No, "File Mine.hdd holds 1024 bytes. Do you wish to lengthen it to 1048576 bytes?", false,
         1024},
        {"Mine.hdd", 512, A::Ok, "", true, 1024},  // a longer file is kept whole
        {"Mine.hdd", 4096, A::Yes, "File Mine.hdd holds 1024 bytes. Do you wish to lengthen it to 4096 bytes?", true, 4096},
        {"New.hdd", 8192, A::Yes, "File New.hdd does not exist. Do you wish to create it as a drive of 8192 bytes?", true,
         8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        card->m_master.name = c.name;
        card->m_master.size = c.size;
        plat::CArchive out;
        card->Serialize(out, 1);
        // Assigned to in place, because the guard was given this object; each row starts with an
        // empty list and one answer.
        prompt = plat::ScriptedPrompt();
        prompt.Queue(c.answer);
        plat::CArchive in(out.Data());
        card->Serialize(in, 1);
        if (c.asked.empty()) {
            EXPECT_TRUE(prompt.asked.empty());
        } else {
            ASSERT_EQ(prompt.asked.size(), 1u);
            EXPECT_EQ(prompt.asked[0].text, c.asked);
        }
        EXPECT_EQ(card->m_master.open, c.open);
        EXPECT_EQ(card->m_master.name, c.name);
        EXPECT_EQ(card->m_master.size, c.size);
        if (c.length < 0) EXPECT_FALSE(fs::exists(File(c.name)));
        else EXPECT_EQ(fs::file_size(File(c.name)), static_cast<std::uintmax_t>(c.length));
    }
    // The row that lengthened the file must not have touched the user's first 1024 bytes.
    const ByteString mine = ReadFile(File("Mine.hdd"));
    EXPECT_EQ(ByteString(mine.begin(), mine.begin() + 1024), Patterned(1024));
    // Typed on the page, a size beyond the card's reach is refused alike.
    prompt = plat::ScriptedPrompt();
    EXPECT_EQ(card->OpenDrive("Typed.hdd", 0xFFFFFFF0, 0), 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].text.find("at most 4294966784 bytes"), std::string::npos);
    EXPECT_FALSE(fs::exists(File("Typed.hdd")));
}

TEST_F(Ide, TheSimulatorBuildsTheCard) {
    TestMachine m;
    auto* ide = dynamic_cast<CIdeCard*>(m.S().Card(2));
    ASSERT_NE(ide, nullptr);
    EXPECT_EQ(ide->m_name, "IDE");
    EXPECT_EQ(ide->m_cruBase, 0x1D00);
    EXPECT_EQ(m.S().m_ide, ide);
    EXPECT_TRUE(fs::exists(m.folder.Path() / "IdeMaster.hdd"));
    // DevicePage reaches the card's own page rule.
    ide->m_page = 7;
    // The answer goes by address: >5000 gives the selected page, >4000 gives 0 as its paging is
    // off.
    EXPECT_EQ(m.S().DevicePage(-1, 0x5000, 2), 7);
    EXPECT_EQ(m.S().DevicePage(-1, 0x4000, 2), 0);
}

}  // namespace
