#pragma once
// The IDE card of the peripheral expansion box: 512 KB of battery-backed SRAM in 8 KB
// pages (image 0), an ATA task file for a master and a slave drive kept in files on the
// PC, and a real-time clock of one of four chip types with its own interrupt (the
// RTC65271's extended RAM is image 1).
//
// CRU output bits: 0 card on, 1 register select (the registers are mapped while it
// equals input bit 1), 2 page by write, 3 paging of >4000->4FFF, 4 SRAM at >6000->7FFF,
// 5 write protect, 6 ATA reset (with bit 7 clear).  Input bits 4 and 5 follow the output
// bits; input bit 2 is the clock's interrupt output (0 = interrupt).
#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "kelvo/target/Card.h"
#include "kelvo/target/CardTime.h"

class CIdeCard : public CCard {
public:
    enum ClockType { clockNone = 0, clockRtc65271 = 1, clockBq4847 = 2, clockBq4842 = 3, clockBq4852 = 4 };

    CIdeCard();
    ~CIdeCard() override;

    int Init(int id, const std::string& name, int cruBase, int switchedOn, const std::string& file0,
             std::uint32_t size0, int type0, const std::string& file1, std::uint32_t size1,
             int type1) override;
    int Decode(int address, int gromAddress) override;
    int ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) override;
    int WriteWord(int address, std::uint16_t value, int* accessTime) override;
    int CruWrite(int cruAddress, int value, int bitCount, int side) override;
    int CruRead(int cruAddress, int& value, int bitCount, int side) override;
    // Odd kinds and kinds 2 and 3 set the clock chip's reset flags; the task file and the
    // CRU bits are kept.
    void Reset(int kind) override;
    int Tick(int cycles, std::int64_t elapsedNs) override;
    int GetInterruptLines() override;
    // The IDE page's page: below >4020 with the RTC65271 the extended-RAM page; below
    // >5000 with output bit 3 clear 0 (nothing is set); otherwise the SRAM page.
    int SetPage(int address, int page) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;
    void Serialize(plat::CArchive& ar, int apply) override;

    // Attaches a drive file (master 1, slave 0): an empty name or a size of 0 does
    // nothing (0).  The file is opened for reading and writing, created when missing;
    // a shorter file is lengthened to the size, a longer one is kept whole (the size
    // bounds access).  "Cannot open file %s" and 0 when it cannot be opened or lengthened.
    int OpenDrive(const std::string& fileName, std::uint32_t size, int master);
    // The largest drive the card can describe: IDENTIFY DEVICE gives the sector count in
    // 23 bits (words 60 and 61), so 8 388 607 sectors of 512 bytes.  A larger size, typed
    // or read, attaches no file.
    static constexpr std::uint64_t kMaxDriveBytes = 0x7FFFFFull * 512;
    // Clock register access as the bus sees it (BCD unless binary mode or raw).
    std::uint8_t ReadClock(int reg, int chip, int raw);
    void WriteClock(int reg, int value, int chip, int raw);
    void SetClockFromPc();
    // The clock register copy of the IDE page: hours, minutes, seconds, hundredths, date,
    // month, year, weekday (1-7), alarm hours, minutes, seconds and date, registers A-D.
    std::array<std::uint8_t, 16> ClockCopy();
    void SetClockCopy(const std::array<std::uint8_t, 16>& copy);
    // The task-file reset of CRU bit 6 and device control bit 2.
    void ResetTaskFile();

    // The simulator's direct path keeps the card's time (CardTime.h): every operation
    // first settles it; so does whoever changes the card's fields directly.
    void Settle() {
        if (m_time) m_time->Settle();
    }
    // The direct path's counted time, less than QuietNs: the countdowns pass no mark.
    void Drain(std::int64_t lag);
    // Nanoseconds from now within which no tick can change anything.
    std::int64_t QuietNs() const;
    CCardTime* m_time = nullptr;

    struct Drive {
        std::fstream file;
        std::string name;
        std::uint32_t size = 0;
        bool open = false;
        // The sector read last, so that a transfer reads the file once a sector.
        std::uint64_t cachedSector = ~0ull;
        std::uint8_t cache[512] = {};
    };

    std::uint8_t m_rtcRam[64] = {};
    int m_dst = 0;
    std::int64_t m_periodicNs = 0;
    std::int64_t m_watchdogNs = 0;
    std::int64_t m_tickNs = 0;
    // ATA registers: the value in the high byte.
    int m_dataIndex = 0;
    std::uint16_t m_sectorCount = 0, m_error = 0, m_sectorNumber = 0, m_cylinderLow = 0,
                  m_cylinderHigh = 0, m_driveHead = 0, m_status = 0, m_command = 0, m_altRegister = 0,
                  m_driveAddress = 0, m_deviceControl = 0;
    std::uint16_t m_buffer[256] = {};
    // Clock time and alarm, binary.
    std::uint8_t m_hours = 0, m_minutes = 0, m_seconds = 0, m_hundredths = 0, m_date = 1, m_month = 1,
                 m_year = 0, m_weekday = 1;
    std::uint8_t m_alarmHours = 0, m_alarmMinutes = 0, m_alarmSeconds = 0, m_alarmDate = 0;
    std::uint8_t m_regA = 0, m_regB = 0, m_regC = 0, m_regD = 0;
    int m_pcClock = 0;
    std::uint16_t m_rtcIndex = 0;
    int m_xramPage = 0;
    int m_clockType = clockBq4842;
    Drive m_master, m_slave;

private:
    bool RegistersMapped() const { return ((m_cruOut >> 1) & 1) == ((m_cruIn >> 1) & 1); }
    // The page that >4000->4FFF shows.
    int LowPage() const { return (m_cruOut & 0x08) ? m_page : 0; }
    bool ClockPageAt5000() const;
    std::uint16_t ReadRegister(int address);
    void WriteRegister(int address, std::uint16_t value);
    std::uint16_t ReadData();
    void WriteData(std::uint16_t value);
    void NextDataWord();
    Drive& SelectedDrive() { return (m_driveHead & 0x1000) ? m_slave : m_master; }
    std::uint64_t WordOffset() const;
    std::uint16_t IdentifyWord(int index);
    // The field behind a clock register of a chip; kind: 0 plain, 1 time (BCD on the bus),
    // 2 hours, 3 alarm hours.  nullptr for registers the chip does not have.
    std::uint8_t* ClockField(int reg, int chip, int& kind);
    std::int64_t PeriodNs() const;
    void AdvanceClock(std::int64_t steps);
    void AdvanceDay();
    void DaylightSaving();
    void CloseDrive(Drive& drive);
    // fromRecord: the size came from a workspace, not from the user; a file it would
    // create or lengthen is made only after a question naming the file and the size.
    int OpenDriveFile(Drive& drive, bool fromRecord = false);

    int Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page);
};
