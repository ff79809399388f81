/*
 * Emulates an IDE interface card: paged SRAM, two hard drives kept in files on the PC, and one of
 * several clock chips. A bus access goes through Decode, which either picks a memory image and
 * offset in m_image and m_offset or sets m_image to -1, and then ReadWord and WriteWord use memory
 * or the register methods accordingly. The output bits in m_cruOut and the page in m_page steer
 * that choice. Writing a command to the task file rewinds m_dataIndex, after which each data
 * access moves one word between the processor and a drive, the buffer or the identify text. Time
 * reaches the clock through Tick, or through QuietNs and Drain, so the methods that work with
 * clock state call Settle first.
 */
#include "kelvo/target/IdeCard.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "kelvo/target/CardBlocks.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

namespace {

constexpr std::int64_t kStepNs = 10000000;  // the clocks count hundredths of seconds
// The data request bit of the status. Task file registers keep their byte in the high half of the
// word, so status bit 3 is 0x0800 here.
constexpr std::uint16_t kDrq = 0x0800;

// Two decimal digits, one per nibble: 59 gives 5 * 16 + 9 = 0x59, and BcdToBin turns it back.
std::uint8_t BinToBcd(int n) { return static_cast<std::uint8_t>(((n / 10) * 16 + n % 10) & 0xFF); }
std::uint8_t BcdToBin(int b) { return static_cast<std::uint8_t>(((b / 16) * 10 + b % 16) & 0xFF); }

// Bits 6-7 carry flags (PM, the alarms' "don't care") only in values that cannot be
// numbers: above 99 in binary, a high digit above 9 in BCD.  Testing the bits alone would
// turn the minutes 40 to 59 and the years 64 to 99 into flags.
std::uint8_t ToBcd(int value) {
    value &= 0xFF;
    // The alarm's "don't care" value 0xC0 is 192, above 99, so its top two bits are kept and the
    // remaining 0 is converted, giving 0xC0 again. 45 also has bits in common with the flags when
    // written as 0x45, but goes the plain way.
    if (value > 99) return static_cast<std::uint8_t>((value & 0xC0) | BinToBcd(value & 0x3F));
    return BinToBcd(value);
}

std::uint8_t FromBcd(int value) {
    value &= 0xFF;
    if (value >= 0xA0) return static_cast<std::uint8_t>((value & 0xC0) | BcdToBin(value & 0x3F));
    return BcdToBin(value);
}

// 12-hour form of a 24-hour value: 0 is 12, 12 is 12 PM, 13-23 are value - 12 PM.
int To12Hour(int h) {
    if (h == 0) return 12;
    if (h == 12) return 0x80 | 12;
    if (h >= 13 && h <= 23) return 0x80 | (h - 12);
    return h;
}

int From12Hour(int n, bool pm) {
    // Undoes To12Hour once the caller has split off the PM bit: 11 PM gives 23, 12 PM gives 12 and
    // 12 AM gives 0.
    if (pm) return n == 12 ? 12 : n + 12;
    return n == 12 ? 0 : n;
}

int MonthLength(int month, int year) {
    switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return year != 0 && year % 4 == 0 ? 29 : 28;
    default: return 31;
    }
}

// Periods of the rate field n, ns: the chips differ in rates 1 and 2 only.
std::int64_t RatePeriod(int chip, int n) {
    // Zero means "no periodic interrupt"; Tick and QuietNs both test for a period above 0 before
    // using it.
    if (n == 0) return 0;
    // From rate 3 on, one formula serves every chip: n = 6 gives 32 / 32768 s, rounded to 976563
    // ns. Callers mask n to four bits, so the 64-bit product cannot overflow.
    if (n <= 2) {
        switch (chip) {
        case CIdeCard::clockRtc65271: return n == 1 ? 3906250 : 7812500;
        case CIdeCard::clockBq4847: return n == 1 ? 30518 : 61035;
        default: return n == 1 ? 10000000 : 100000000;
        }
    }
    // 2^(n-1) / 32768 s, rounded.
    return ((std::int64_t{1} << (n - 1)) * 1000000000 + 16384) / 32768;
}

// Both texts must hold 26 characters: IdentifyWord takes words 27 to 39 from them, two characters
// a word, without checking the length. The blank at the end of the slave's text makes up that
// length.
const char kMasterText[] = "Simulated IDE master drive";
const char kSlaveText[] = "Simulated IDE slave drive ";

}  // namespace

CIdeCard::CIdeCard() {
    m_page = 0;
    m_cruIn = 0x04;  // no clock interrupt
    ResetTaskFile();
}

CIdeCard::~CIdeCard() {
    CloseDrive(m_master);
    CloseDrive(m_slave);
}

int CIdeCard::Init(int id, const std::string& name, int cruBase, int switchedOn, const std::string& file0,
                   std::uint32_t size0, int type0, const std::string& file1, std::uint32_t size1, int type1) {
    CCard::Init(id, name, cruBase, switchedOn, file0, size0, type0, file1, size1, type1);
    m_clockType = clockBq4842;
    // Input bit 1 starts as the inverse of DIP switch 1; the IDE page may set it.
    m_cruIn = (m_cruIn & ~0x02u) | (m_dip[0] ? 0u : 0x02u);
    SetClockFromPc();
    // The result is not looked at: if the file cannot be opened, the card still starts, with the
    // master closed but its name and size set.
    OpenDrive("IdeMaster.hdd", 0x500000, 1);
    CloseDrive(m_slave);
    // With size 0 the slave is only named, not opened. Data reads from it give 0 and writes are
    // dropped until it gets a size and is opened.
    m_slave.name = "IdeSlave.hdd";
    m_slave.size = 0;
    return 1;
}

// --- drives ----------------------------------------------------------------------

void CIdeCard::CloseDrive(Drive& drive) {
    // No sector has this number, so the first read after a new file is opened cannot be answered
    // from the old file's cache.
    drive.cachedSector = ~0ull;
    if (drive.open) drive.file.close();
    // Error bits left on the stream would make later operations fail when the same Drive object is
    // opened again. The name and size are left alone, because Serialize still stores them.
    drive.file.clear();
    drive.open = false;
}

// Expects a closed drive with its name and size already set. It returns 1 with the drive open, or
// 0 with it closed and the name and size unchanged, so a failed open does not lose what the
// workspace says.
int CIdeCard::OpenDriveFile(Drive& drive, bool fromRecord) {
    if (drive.size > kMaxDriveBytes) {
        plat::Prompt().Tell("Cannot open file " + drive.name + ": a drive of " + std::to_string(drive.size) +
                                " bytes is larger than the IDE card can address (at most " +
                                std::to_string(kMaxDriveBytes) + " bytes).",
                            {}, plat::PromptIcon::Error);
        return 0;
    }
    const std::filesystem::path path = plat::ResolveIn(m_images[0].Folder(), drive.name);
    if (fromRecord) {
        // A workspace may name any file with any size: a file of the user's is not made or
        // lengthened (gigabytes, perhaps) without the user's word.
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
        const std::uintmax_t length = exists ? std::filesystem::file_size(path, ec) : 0;
        // If the length of an existing file cannot be read, ec is set and no question is put; the
        // open below then decides.
        if (!exists || (!ec && length < drive.size)) {
            const std::string question =
                !exists ? "File " + drive.name + " does not exist. Do you wish to create it as a drive of " +
                              std::to_string(drive.size) + " bytes?"
                        : "File " + drive.name + " holds " + std::to_string(length) +
                              " bytes. Do you wish to lengthen it to " + std::to_string(drive.size) + " bytes?";
            if (plat::Prompt().Ask(question, {}, plat::PromptButtons::YesNo, plat::PromptIcon::Question) !=
                plat::PromptAnswer::Yes)
                return 0;
        }
    }
    if (!OpenKeep(path, drive.file)) {
        drive.file.clear();
        CannotOpenFile(drive.name);
        return 0;
    }
    // A shorter file grows to the size; a longer one keeps what lies beyond it.
    std::error_code ec;
    const auto length = std::filesystem::file_size(path, ec);
    if (!ec && length < drive.size) {
        std::filesystem::resize_file(path, drive.size, ec);
        if (ec) {
            // A drive file the disk will not lengthen (full, a size limit) is not opened
            // short: it keeps what it holds, and the drive its name and size.
            drive.file.close();
            drive.file.clear();
            CannotOpenFile(drive.name);
            return 0;
        }
    }
    drive.open = true;
    return 1;
}

int CIdeCard::OpenDrive(const std::string& fileName, std::uint32_t size, int master) {
    // Checked before CloseDrive, so an empty name or a zero size leaves the drive that is now open
    // untouched.
    if (fileName.empty() || size == 0) return 0;
    Drive& drive = master ? m_master : m_slave;
    CloseDrive(drive);
    drive.name = fileName;
    drive.size = size;
    return OpenDriveFile(drive);
}

// --- memory map ------------------------------------------------------------------

bool CIdeCard::ClockPageAt5000() const {
    // Only the low page bits count, so the clock shows up again on every 16th page (15, 31, 47,
    // 63) for one chip and on every 64th for the other.
    return (m_clockType == clockBq4842 && (m_page & 15) == 15) || (m_clockType == clockBq4852 && (m_page & 63) == 63);
}

int CIdeCard::Decode(int address, int) {
    // Output bit 0 switches the card's memory in. Without it, or with the card switched off, no
    // address is answered and m_image and m_offset keep their old values.
    if (m_switchedOn < 1 || !(m_cruOut & 1)) return 0;
    int page = m_page;
    if (address >= 0x4000 && address < 0x6000) {
        // The registers are tested before the SRAM because they lie over its first 256 bytes. With
        // the RTC 65271, the first 32 of those addresses are a window on the chip's extended RAM
        // instead, one 32-byte page at a time.
        if (address < 0x4100 && RegistersMapped()) {
            if (address < 0x4020 && m_clockType == clockRtc65271) {
                m_image = 1;
                m_offset = static_cast<std::uint32_t>(m_xramPage & 0xFFFF) * 32 + static_cast<std::uint32_t>(address & 31);
            } else {
                m_image = -1;
                m_offset = 0;
            }
            return 1;
        }
        if (address < 0x5000) {
            page = LowPage();
        } else if (address >= 0x5FE0 && ClockPageAt5000()) {
            // The bq chips' clock registers lie over the top of their last page.
            m_image = -1;
            m_offset = 0;
            return 1;
        }
    } else if (!(address >= 0x6000 && address < 0x8000 && (m_cruOut & 0x10))) {
        return 0;
    }
    // Both windows reduce to an offset within an 8 KB page, so >4000 and >6000 name the same byte
    // when the page is the same. For example, >5010 on page 3 gives 3 * 0x2000 + 0x1010 = 0x7010.
    m_image = 0;
    m_offset = static_cast<std::uint32_t>(page & 0xFFFF) * 0x2000 + static_cast<std::uint32_t>(address & 0x1FFF);
    return 1;
}

int CIdeCard::ReadWord(int address, std::uint16_t& value, int* accessTime, int) {
    if (!Decode(address, -1)) return 0;
    Settle();
    // Decode has just set m_image. A word outside the fitted memory reads as 0xFFFF; a register
    // read may have side effects, such as moving the data index.
    if (m_image >= 0) {
        const CChip& chip = m_images[m_image];
        value = chip.WordFits(m_offset)
                    ? static_cast<std::uint16_t>(chip.Bytes()[m_offset] << 8 | chip.Bytes()[m_offset + 1])
                    : 0xFFFF;
    } else {
        value = ReadRegister(address);
    }
    // The caller's access time is only ever raised, so the slowest party to the access sets it.
    if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
    return 1;
}

int CIdeCard::WriteWord(int address, std::uint16_t value, int* accessTime) {
    if (!Decode(address, -1)) return 0;
    Settle();
    if (m_image >= 0) {
        CChip& chip = m_images[m_image];
        // Write protect (bit 5) covers the SRAM, not the clock's extended RAM.
        const bool protectedSram = m_image == 0 && (m_cruOut & 0x20);
        // The store comes before the page latch below, so the word lands on the page that was
        // current. The latch does not depend on the protection: with output bit 2 set, a write to
        // >4006 selects page 3 even if the SRAM itself was not changed.
        if (!protectedSram && chip.WordFits(m_offset)) {
            chip.Bytes()[m_offset] = static_cast<std::uint8_t>(value >> 8);
            chip.Bytes()[m_offset + 1] = static_cast<std::uint8_t>(value);
            chip.m_dirty = 1;
        }
        // Page by write: the SRAM write latches address bits 1-6 as the page.
        if (m_image == 0 && (m_cruOut & 0x04)) m_page = (address & 0x7E) / 2;
    } else {
        WriteRegister(address, value);
    }
    if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
    return 1;
}

int CIdeCard::CruWrite(int cruAddress, int value, int bitCount, int side) {
    if ((cruAddress & 0xFF00) != m_cruBase) return 0;
    // Time still owed must be accounted for under the old output bits and registers, before this
    // write changes them.
    Settle();
    const int answered = CCard::CruWrite(cruAddress, value, bitCount, side);
    // This tests the state of output bits 6 and 7, not a change: every answered write with side
    // set resets the task file while bit 6 is 1 and bit 7 is 0.
    if (answered && side && (m_cruOut & 0xC0) == 0x40) ResetTaskFile();
    return answered;
}

int CIdeCard::CruRead(int cruAddress, int& value, int bitCount, int side) {
    if ((cruAddress & 0xFF00) != m_cruBase) return 0;
    Settle();
    // Input bits 4 and 5 echo the output bits of the same number. They are refreshed here, on
    // reading, so m_cruIn may be out of date between reads.
    m_cruIn = (m_cruIn & ~0x30u) | (m_cruOut & 0x30u);
    return CCard::CruRead(cruAddress, value, bitCount, side);
}

int CIdeCard::SetPage(int address, int page) {
    Settle();
    // A page of -1 only asks: the current page is returned and nothing changes. The extended RAM
    // has its own page number, apart from that of the SRAM.
    if (address < 0x4020 && m_clockType == clockRtc65271) {
        const int old = m_xramPage;
        if (page != -1) m_xramPage = page;
        return old;
    }
    // While output bit 3 is clear, the lower half is fixed at page 0, so there is nothing to set.
    if (address < 0x5000 && !(m_cruOut & 0x08)) return 0;
    const int old = m_page;
    if (page != -1) m_page = page;
    return old;
}

int CIdeCard::Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page) {
    // Serves both directions: out is set for a read, data for a write. It works on the images
    // directly, so it passes by write protection, the page latch and the registers.
    if (space != 0 || count < 1 || address < 0x4000 || address >= 0x8000) return 0;
    if (page == -1) page = address < 0x5000 && !(m_cruOut & 0x08) ? 0 : m_page;
    int moved = 0;
    // Page numbers below 0x1000 mean SRAM and those from 0x1000 on mean the extended RAM, which
    // keeps the two apart where their addresses overlap.
    if (page >= 0 && page < 0x1000) {
        const auto offset = static_cast<std::uint32_t>(page & 63) * 0x2000 + static_cast<std::uint32_t>(address & 0x1FFF);
        // A piece ends at the page boundary: 0x40 bytes asked for at >5FF0 give at most 0x2000 -
        // 0x1FF0 = 0x10. The caller learns from the result how much was moved.
        moved = MovePiece(m_images[0], out, data, 0, offset, std::min(count, 0x2000 - (address & 0x1FFF)));
        if (data && moved > 0) m_images[0].m_dirty = 1;
    } else if (page >= 0x1000 && m_clockType == clockRtc65271 && address < 0x4020) {
        const auto offset = static_cast<std::uint32_t>(page & 127) * 32 + static_cast<std::uint32_t>(address & 31);
        moved = MovePiece(m_images[1], out, data, 0, offset, std::min(count, 0x4020 - address));
        if (data && moved > 0) m_images[1].m_dirty = 1;
    }
    return moved;
}

int CIdeCard::ReadBlock(ByteString& out, int space, int address, int count, int page) {
    return Transfer(&out, nullptr, space, address, count, page);
}

int CIdeCard::WriteBlock(const ByteString& data, int space, int address, int count, int page) {
    // The count is cut to what data holds, so the copy cannot read past its end.
    count = std::min(count, static_cast<int>(data.size()));
    return Transfer(nullptr, &data, space, address, count, page);
}

// --- registers -------------------------------------------------------------------

std::uint16_t CIdeCard::ReadRegister(int address) {
    // Each word covers two 8-bit clock registers, the even one in the high byte. Masking with 0xE
    // makes the 16 registers appear twice between >5FE0 and >5FFF.
    if (address >= 0x5000) {
        const int r = address & 0xE;
        return static_cast<std::uint16_t>(ReadClock(r, m_clockType, 0) << 8 | ReadClock(r + 1, m_clockType, 0));
    }
    if (address >= 0x4020 && address < 0x4040) {
        if (m_clockType == clockRtc65271) {
            if (address < 0x4030) return 0xFFFF;
            // The register was chosen by an earlier write below >4030. Multiplying by 0x0101 puts
            // the byte in both halves of the word: 0x25 reads as 0x2525.
            return static_cast<std::uint16_t>(ReadClock(m_rtcIndex & 0x3F, m_clockType, 0) * 0x0101);
        }
        if (m_clockType == clockBq4847)
            return static_cast<std::uint16_t>(ReadClock((address & 0x1E) / 2, m_clockType, 0) * 0x0101);
        return 0;
    }
    // The task file reads at >4040->404E only: the processor reads a word before it
    // writes it, and a write to >4050 must not move the data index twice.
    if (address >= 0x4040 && address < 0x4050) {
        switch (address & 0xE) {
        // This read is not passive: ReadData also steps m_dataIndex, so reading it twice gives two
        // successive words.
        case 0x0: return ReadData();
        case 0x2: return m_error;
        case 0x4: return m_sectorCount;
        case 0x6: return m_sectorNumber;
        case 0x8: return m_cylinderLow;
        case 0xA: return m_cylinderHigh;
        case 0xC: return m_driveHead;
        default: return m_status;
        }
    }
    if (address == 0x406C) return m_altRegister = 0;
    if (address == 0x406E) return m_driveAddress;
    if (address >= 0x4080 && address < 0x40A0 && m_clockType == clockRtc65271)
        return static_cast<std::uint16_t>(m_xramPage);
    return 0;
}

void CIdeCard::WriteRegister(int address, std::uint16_t value) {
    const auto high = static_cast<std::uint16_t>(value & 0xFF00);
    if (address >= 0x5000) {
        const int r = address & 0xE;
        WriteClock(r, value >> 8, m_clockType, 0);
        WriteClock(r + 1, value & 0xFF, m_clockType, 0);
        return;
    }
    if (address >= 0x4020 && address < 0x4040) {
        if (m_clockType == clockRtc65271) {
            // The lower half takes the register number, the upper half the data for it. The number
            // stays until it is written again, so one register can be accessed repeatedly.
            if (address < 0x4030)
                m_rtcIndex = value;
            else
                WriteClock(m_rtcIndex & 0x3F, value >> 8, m_clockType, 0);
        } else if (m_clockType == clockBq4847) {
            WriteClock((address & 0x1E) / 2, value >> 8, m_clockType, 0);
        }
        return;
    }
    if (address >= 0x4040 && address < 0x4060) {
        switch (address & 0xE) {
        case 0x0: WriteData(value); break;
        case 0x2: break;  // features
        case 0x4: m_sectorCount = high; break;
        case 0x6: m_sectorNumber = high; break;
        case 0x8: m_cylinderLow = high; break;
        case 0xA: m_cylinderHigh = high; break;
        case 0xC: m_driveHead = high; break;
        default:
            m_command = high;
            // Commands that move data rewind the index and raise the data request; the choice of
            // source or target is made later, in ReadData and WriteData, from m_command. Other
            // commands are only recorded, apart from 0x90, whose result goes to the error
            // register.
            switch (value >> 8) {
            case 0x20: case 0x21: case 0x30: case 0x31: case 0xE4: case 0xE8: case 0xEC:
                m_dataIndex = 0;
                m_status |= kDrq;
                break;
            case 0x90: m_error = 0x0100; break;
            default: break;
            }
        }
        return;
    }
    if (address == 0x407C) {
        m_deviceControl = high;
        // Bit 2 of the high byte is the software reset of the ATA device control register.
        if (value & 0x0400) ResetTaskFile();
        return;
    }
    if (address >= 0x4080 && address < 0x40A0 && m_clockType == clockRtc65271) m_xramPage = value;
}

void CIdeCard::ResetTaskFile() {
    // The data request bit is clear in this value, so no transfer is pending after a reset. The
    // sector buffer, the device control value and the open drives are not touched.
    m_status = 0x5000;
    m_driveAddress = 0x3C00;
    m_command = m_error = m_sectorCount = m_sectorNumber = m_cylinderLow = m_cylinderHigh = m_driveHead = 0;
    m_dataIndex = 0;
}

std::uint64_t CIdeCard::WordOffset() const {
    // The sector number has 24 bits, taken from three registers. With cylinder low 1 and sector
    // number 2, sector 258 is meant, and data index 3 gives (258 * 256 + 3) * 2 = 132102. 64 bits
    // are needed since 24-bit sector numbers reach 8 GB.
    const std::uint64_t lba = static_cast<std::uint64_t>(m_cylinderHigh >> 8) * 65536 +
                              static_cast<std::uint64_t>(m_cylinderLow >> 8) * 256 + (m_sectorNumber >> 8);
    return (lba * 256 + static_cast<std::uint64_t>(m_dataIndex)) * 2;
}

void CIdeCard::NextDataWord() {
    // 256 words are one sector. The request drops at that count, but the index goes on counting,
    // so further words belong to the sector that follows.
    if (++m_dataIndex == 256) m_status &= static_cast<std::uint16_t>(~kDrq);
}

std::uint16_t CIdeCard::ReadData() {
    std::uint16_t value = 0;
    switch (m_command >> 8) {
    case 0x20: case 0x21: {
        Drive& drive = SelectedDrive();
        if (&drive == &m_slave) m_driveAddress |= 0x0100;
        // Only a word that lies wholly inside the drive is read.
        const std::uint64_t offset = WordOffset();
        // A closed drive or an offset beyond its size gives 0, and the index still moves on, so
        // the program's transfer loop stays in step.
        if (drive.open && offset + 2 <= drive.size) {
            const std::uint64_t sector = offset / 512;
            if (drive.cachedSector != sector) {
                // The cache is cleared first so that a short read leaves zeros rather than bytes
                // of the previous sector. The stream's end-of-file state is cleared afterwards, or
                // the next seek or write would fail.
                std::fill(std::begin(drive.cache), std::end(drive.cache), 0);
                drive.file.seekg(static_cast<std::streamoff>(sector * 512));
                drive.file.read(reinterpret_cast<char*>(drive.cache), 512);
                drive.file.clear();
                drive.cachedSector = sector;
            }
            const std::size_t at = static_cast<std::size_t>(offset % 512);
            value = static_cast<std::uint16_t>(drive.cache[at] << 8 | drive.cache[at + 1]);
        }
        break;
    }
    // The buffer holds 256 words, so the index wraps within it instead of running past its end.
    case 0xE4: value = m_buffer[m_dataIndex & 255]; break;
    case 0xEC: value = IdentifyWord(m_dataIndex); break;
    default: break;
    }
    NextDataWord();
    return value;
}

void CIdeCard::WriteData(std::uint16_t value) {
    switch (m_command >> 8) {
    case 0x30: case 0x31: {
        Drive& drive = SelectedDrive();
        if (&drive == &m_slave)
            m_driveAddress |= 0x0100;
        else
            m_driveAddress &= static_cast<std::uint16_t>(~0x0100);
        const std::uint64_t offset = WordOffset();
        if (drive.open && offset + 2 <= drive.size) {
            const char bytes[2] = {static_cast<char>(value >> 8), static_cast<char>(value)};
            drive.file.seekp(static_cast<std::streamoff>(offset));
            drive.file.write(bytes, 2);
            // Words go straight to the file, not through the cache, so a cached copy of the same
            // sector must be changed as well, or a read would return the old data.
            if (drive.cachedSector == offset / 512) {
                drive.cache[offset % 512] = static_cast<std::uint8_t>(bytes[0]);
                drive.cache[offset % 512 + 1] = static_cast<std::uint8_t>(bytes[1]);
            }
            // The file on the PC is up to date at the end of each sector.
            if (((m_dataIndex + 1) & 255) == 0) drive.file.flush();
            drive.file.clear();
        }
        break;
    }
    case 0xE8: m_buffer[m_dataIndex & 255] = value; break;
    default: break;
    }
    NextDataWord();
}

std::uint16_t CIdeCard::IdentifyWord(int index) {
    // Bit 4 of the drive/head byte selects the slave, as in the ATA standard. The text and
    // capacity given follow that bit.
    const bool slave = (m_driveHead & 0x1000) != 0;
    const std::uint32_t sectors = (slave ? m_slave.size : m_master.size) / 512;
    if (index >= 27 && index <= 39) {
        const char* text = slave ? kSlaveText : kMasterText;
        const int i = (index - 27) * 2;
        // The earlier character goes in the low byte. Words of this block are byte-swapped against
        // the usual ATA layout, the capacity below included.
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(text[i + 1]) << 8 | static_cast<std::uint8_t>(text[i]));
    }
    if ((index >= 11 && index <= 18)) return 0x3030;
    if ((index >= 40 && index <= 46) || index == 25 || index == 26) return 0x2020;
    switch (index) {
    case 0: return 0x4404;
    case 1: return 0x0800;
    case 3: return 0x1000;
    case 5: return 0x0020;
    case 6: return 0x3F00;
    case 10: case 19: return 0x3130;
    case 23: return 0x3120;
    case 24: return 0x302E;
    case 47: return 0x0100;
    case 49: return 0x0002;
    case 51: return 0x5802;
    // The low byte of the sector count goes in the high half. The default master of 0x500000 bytes
    // has 10240 = 0x2800 sectors, which gives 0x0028 here and 0 in word 61.
    case 60: return static_cast<std::uint16_t>((sectors & 0xFF) << 8 | ((sectors >> 8) & 0xFF));
    // Sizes are 32-bit byte counts, so a sector count has at most 23 bits and the mask with 0x7F
    // loses nothing.
    case 61: return static_cast<std::uint16_t>(((sectors >> 16) & 0x7F) << 8);
    default: return 0;
    }
}

// --- clock -----------------------------------------------------------------------

std::uint8_t* CIdeCard::ClockField(int reg, int chip, int& kind) {
    // The kind tells ReadClock and WriteClock how to convert: 0 is a plain byte, 1 a number that
    // may be in BCD, 2 the hours with their 12-hour form, and 3 the alarm hours, which may also be
    // "don't care".
    kind = 0;
    if (chip == clockRtc65271) {
        reg &= 0x3F;
        std::uint8_t* const time[10] = {&m_seconds, &m_alarmSeconds, &m_minutes, &m_alarmMinutes, &m_hours,
                                        &m_alarmHours, &m_weekday, &m_date, &m_month, &m_year};
        if (reg < 10) {
            kind = reg == 4 ? 2 : reg == 5 ? 3 : 1;
            return time[reg];
        }
        std::uint8_t* const control[4] = {&m_regA, &m_regB, &m_regC, &m_regD};
        if (reg < 14) return control[reg - 10];
        // Registers 14 to 63 are the chip's general RAM, indexed by register number, so the first
        // 14 entries are not reached from here.
        return &m_rtcRam[reg];
    }
    // A null result tells the callers that no such register exists: reads then give 0 and writes
    // do nothing.
    if (reg < 0 || reg > 15) return nullptr;
    if (chip == clockBq4847) {
        std::uint8_t* const fields[16] = {&m_seconds, &m_alarmSeconds, &m_minutes, &m_alarmMinutes,
                                          &m_hours,   &m_alarmHours,   &m_date,    &m_alarmDate,
                                          &m_weekday, &m_month,        &m_year,    &m_regA,
                                          &m_regB,    &m_regC,         &m_regD,    &m_rtcRam[15]};
        kind = reg <= 10 ? 1 : 0;
        return fields[reg];
    }
    if (chip == clockBq4842 || chip == clockBq4852) {
        std::uint8_t* const fields[16] = {&m_regA,    &m_hundredths, &m_alarmSeconds, &m_alarmMinutes,
                                          &m_alarmHours, &m_alarmDate, &m_regB,       &m_regC,
                                          &m_regD,    &m_seconds,    &m_minutes,      &m_hours,
                                          &m_weekday, &m_date,       &m_month,        &m_year};
        kind = (reg >= 1 && reg <= 5) || reg >= 9 ? 1 : 0;
        return fields[reg];
    }
    return nullptr;
}

std::uint8_t CIdeCard::ReadClock(int reg, int chip, int raw) {
    Settle();
    // When the clock follows the PC, the time is fetched afresh on each register read, replacing
    // whatever a program wrote to the time fields.
    if (m_pcClock) SetClockFromPc();
    int kind = 0;
    std::uint8_t* field = ClockField(reg, chip, kind);
    if (!field) return 0;
    // The fields are held in binary and 24-hour form. Raw access skips BCD; otherwise only the RTC
    // 65271 can choose binary, by bit 2 of its register B.
    const bool binary = raw || (chip == clockRtc65271 && (m_regB & 0x04));
    int v = *field;
    if (chip == clockRtc65271 && (reg & 0x3F) == 12 && !raw) *field = 0;  // reading C clears it
    if (kind == 0) return static_cast<std::uint8_t>(v);
    if (kind >= 2) {
        const bool dontCare = kind == 3 && (v & 0xC0) == 0xC0;
        // Bit 1 of register B selects the 24-hour form. When it is clear, 23 becomes 0x8B, and in
        // BCD the last line of this block gives 0x80 | 0x11 = 0x91. "Don't care" is left out, as
        // it is not an hour.
        if (!dontCare && !(m_regB & 0x02)) v = To12Hour(v);
        if (binary) return static_cast<std::uint8_t>(v);
        if (dontCare) return ToBcd(v);
        return static_cast<std::uint8_t>((v & 0x80) | BinToBcd(v & 0x7F));
    }
    return binary ? static_cast<std::uint8_t>(v) : ToBcd(v);
}

void CIdeCard::WriteClock(int reg, int value, int chip, int raw) {
    Settle();
    int kind = 0;
    std::uint8_t* field = ClockField(reg, chip, kind);
    if (!field) return;
    value &= 0xFF;
    const bool binary = raw || (chip == clockRtc65271 && (m_regB & 0x04));
    if (chip == clockRtc65271) {
        const int r = reg & 0x3F;
        if (r == 12 || r == 13) return;  // C and D are read-only
    } else if (chip == clockBq4847) {
        // Bit 0 of this register is kept set whatever the program writes.
        if (reg == 13) value |= 1;
    } else {
        if (reg >= 9 && !raw && !(m_regD & 0x80)) return;  // the time is written only with W set
        if (reg == 7) {
            static const std::int64_t units[4] = {62500000, 250000000, 1000000000, 4000000000};
            // Writing the watchdog register clears its flag and restarts the countdown. Bits 0 and
            // 1 choose the unit and bits 2 to 6 the multiplier: 0x0A is unit 2 (one second) times
            // 2, so 2 s. A multiplier of 0 stops the watchdog.
            m_regA &= 0x7F;
            m_watchdogNs = units[value & 3] * ((value >> 2) & 0x1F);
        }
    }
    int stored = value;
    if (kind == 1) {
        stored = binary ? value : FromBcd(value);
    } else if (kind >= 2) {
        // No valid hour sets bit 6 in either form, so that bit alone marks "don't care". It is
        // stored with both top bits set, which is what ReadClock looks for.
        if (kind == 3 && (value & 0x40)) {
            stored = 0xC0 | (binary ? value & 0x3F : FromBcd(value & 0x3F));
        } else if (m_regB & 0x02) {
            stored = binary ? value : FromBcd(value);
        } else {
            // The PM bit is taken off before the digits are converted: BCD 0x91 gives 11 with PM,
            // stored as 23.
            const int n = binary ? value & 0x7F : FromBcd(value & 0x7F);
            stored = From12Hour(n, (value & 0x80) != 0);
        }
    }
    *field = static_cast<std::uint8_t>(stored);
}

void CIdeCard::SetClockFromPc() {
    Settle();
    const plat::LocalTime t = plat::TheClock().Local();
    m_seconds = static_cast<std::uint8_t>(t.second);
    m_minutes = static_cast<std::uint8_t>(t.minute);
    m_hours = static_cast<std::uint8_t>(t.hour);
    m_date = static_cast<std::uint8_t>(t.day);
    // The PC's month and weekday count from 0, the chip's from 1; AdvanceDay and MonthLength rely
    // on the latter.
    m_month = static_cast<std::uint8_t>(t.month + 1);
    m_year = static_cast<std::uint8_t>(t.year % 100);
    m_weekday = static_cast<std::uint8_t>(t.weekday + 1);
    m_hundredths = static_cast<std::uint8_t>(t.millisecond / 10);
}

namespace {

// The order of this list is the layout of the array that ClockCopy returns and SetClockCopy takes,
// so both must go through it. Inserting or moving a field changes the meaning of every later byte.
template <class Card> auto ClockFields(Card& c) {
    return std::array<decltype(&c.m_hours), 16>{
        &c.m_hours,      &c.m_minutes,      &c.m_seconds,      &c.m_hundredths, &c.m_date, &c.m_month,
        &c.m_year,       &c.m_weekday,      &c.m_alarmHours,   &c.m_alarmMinutes, &c.m_alarmSeconds,
        &c.m_alarmDate,  &c.m_regA,         &c.m_regB,         &c.m_regC,       &c.m_regD};
}

}  // namespace

std::array<std::uint8_t, 16> CIdeCard::ClockCopy() {
    Settle();
    std::array<std::uint8_t, 16> copy{};
    const auto fields = ClockFields(*this);
    for (std::size_t i = 0; i < 16; ++i) copy[i] = *fields[i];
    return copy;
}

void CIdeCard::SetClockCopy(const std::array<std::uint8_t, 16>& copy) {
    Settle();
    const auto fields = ClockFields(*this);
    // The bytes are stored as they come, in binary, with no conversion or range check. The
    // countdowns are not part of the copy and run on.
    for (std::size_t i = 0; i < 16; ++i) *fields[i] = copy[i];
}

std::int64_t CIdeCard::PeriodNs() const {
    // The rate field is in the low four bits of register A for two of the chips and of register B
    // for the others.
    const int rate = (m_clockType == clockRtc65271 || m_clockType == clockBq4847 ? m_regA : m_regB) & 15;
    return RatePeriod(m_clockType, rate);
}

void CIdeCard::AdvanceDay() {
    // Weekdays run from 1 to 7: 7 % 7 + 1 gives 1 again.
    m_weekday = static_cast<std::uint8_t>(m_weekday % 7 + 1);
    if (++m_date > MonthLength(m_month, m_year)) {
        m_date = 1;
        if (++m_month > 12) {
            m_month = 1;
            m_year = static_cast<std::uint8_t>((m_year + 1) % 100);
        }
    }
}

void CIdeCard::AdvanceClock(std::int64_t steps) {
    // Each unit takes the remainder and passes the quotient up: one step from 23:59:59.99 sets all
    // four fields to 0 and leaves one day. Days are added singly because AdvanceDay needs the
    // length of each month it crosses.
    std::int64_t t = m_hundredths + steps;
    m_hundredths = static_cast<std::uint8_t>(t % 100);
    t = m_seconds + t / 100;
    m_seconds = static_cast<std::uint8_t>(t % 60);
    t = m_minutes + t / 60;
    m_minutes = static_cast<std::uint8_t>(t % 60);
    t = m_hours + t / 60;
    m_hours = static_cast<std::uint8_t>(t % 24);
    for (std::int64_t days = t / 24; days > 0; --days) AdvanceDay();
    DaylightSaving();
}

void CIdeCard::DaylightSaving() {
    const bool on = (m_clockType == clockRtc65271 && (m_regB & 0x01)) || (m_clockType == clockBq4847 && (m_regD & 0x01));
    // The change is made only when an advance ends within 2:00:00 on weekday 1, Sunday. Setting
    // the hour to 3 or 1 means the next step no longer matches.
    if (!on || m_hours != 2 || m_minutes != 0 || m_seconds != 0 || m_weekday != 1) return;
    if (m_month == 4 && m_date < 8) {
        m_hours = 3;
        // Remembers that the hour was put forward. In October it allows one step back only;
        // without it the clock would return to 1:00 each time it reached 2:00.
        m_dst = 1;
    } else if (m_dst && m_month == 10 && m_date >= 25) {
        m_hours = 1;
        m_dst = 0;
    }
}

int CIdeCard::Tick(int, std::int64_t elapsedNs) {
    Settle();
    if (m_clockType < clockRtc65271 || m_clockType > clockBq4852) return 0;
    // Periodic interrupt; rate 0 has no period and raises no flag.
    if (m_periodicNs <= elapsedNs) {
        const std::int64_t period = PeriodNs();
        if (period > 0) {
            // Only the flag is raised here, in the register and bit the chip uses. Whether it
            // causes an interrupt is decided in GetInterruptLines from the enable bits.
            if (m_clockType == clockRtc65271) m_regC |= 0x40;
            else if (m_clockType == clockBq4847) m_regC |= 0x04;
            else m_regA |= 0x08;
        }
        m_periodicNs = period;
    } else {
        m_periodicNs -= elapsedNs;
    }
    // Watchdog.
    if (m_watchdogNs > elapsedNs)
        m_watchdogNs -= elapsedNs;
    else if (m_watchdogNs != 0 && !(m_regC & 0x80))
        m_regA |= 0x80;
    // The time fields stand still if the PC supplies the time or if bits 4 to 6 of the RTC 65271's
    // register A are 0. The periodic and watchdog countdowns above have run by then.
    if (m_pcClock || (m_clockType == clockRtc65271 && (m_regA & 0x70) == 0)) return 0;
    // Time below a full step is carried over: 25 ms advance the clock by two hundredths, and 5 ms
    // stay in m_tickNs.
    m_tickNs += elapsedNs;
    if (m_tickNs < kStepNs) return 0;
    // Each chip has its own bits for holding updates. For the last two it is either of the top
    // bits of register D, hence the test for more than 63.
    const bool held = (m_clockType == clockRtc65271 && (m_regB & 0x80)) ||
                      (m_clockType == clockBq4847 && (m_regD & 0x08)) ||
                      (m_clockType >= clockBq4842 && m_regD > 63);
    const std::int64_t steps = m_tickNs / kStepNs;
    m_tickNs %= kStepNs;
    // While updates are held the clock stands; the time held is not made up afterwards.
    if (!held) AdvanceClock(steps);
    return 0;
}

// --- time as the direct path passes it ----------------------------------------------

std::int64_t CIdeCard::QuietNs() const {
    // Tells how long time may pass before Tick has something to do. Drain may then take any
    // shorter span off the countdowns without raising a flag or moving the clock.
    if (m_clockType < clockRtc65271 || m_clockType > clockBq4852) return INT64_MAX;
    std::int64_t quiet = INT64_MAX;
    // With no period the countdown stays at 0 and raises nothing.
    if (PeriodNs() > 0) quiet = m_periodicNs;
    if (m_watchdogNs > 0) quiet = std::min(quiet, m_watchdogNs);
    if (!m_pcClock && !(m_clockType == clockRtc65271 && (m_regA & 0x70) == 0))
        quiet = std::min(quiet, kStepNs - m_tickNs);
    return quiet;
}

void CIdeCard::Drain(std::int64_t lag) {
    // Less than QuietNs: the countdowns pass no mark.
    if (m_clockType < clockRtc65271 || m_clockType > clockBq4852) return;
    // The countdown stops at 0 rather than going negative; at 0 the next Tick treats the period as
    // over.
    m_periodicNs = m_periodicNs > lag ? m_periodicNs - lag : 0;
    if (m_watchdogNs > lag) m_watchdogNs -= lag;
    // The condition must stay the same as in Tick and QuietNs, or time would be gathered for a
    // clock that is standing still.
    if (!m_pcClock && !(m_clockType == clockRtc65271 && (m_regA & 0x70) == 0)) m_tickNs += lag;
}

int CIdeCard::GetInterruptLines() {
    bool interrupt = false;
    switch (m_clockType) {
    case clockRtc65271:
        m_regC |= 0x20;  // the alarm flag: the alarm time is not compared
        // Flags in register C and their enables in register B share bit positions, so an AND pairs
        // them. The alarm flag was just set, so its enable bit alone is tested.
        interrupt = (m_regB & 0x20) || (m_regC & m_regB & 0x10) || (m_regC & m_regB & 0x40);
        if (interrupt) m_regA |= 0x80;
        break;
    case clockBq4847:
        m_regC |= 0x08;
        interrupt = (m_regB & 0x08) || (m_regC & m_regB & 0x04) || (m_regC & m_regB & 0x02);
        break;
    case clockBq4842:
    case clockBq4852:
        m_regA |= 0x40;
        // Here flags and enables sit at different bits: 0x08 of register A goes with 0x10 of B,
        // and 0x20 with 0x40. The watchdog flag 0x80 has no enable and interrupts by itself.
        interrupt = (m_regB & 0x80) || ((m_regA & 0x08) && (m_regB & 0x10)) || ((m_regA & 0x20) && (m_regB & 0x40)) ||
                    (m_regA & 0x80);
        break;
    default: break;
    }
    if (interrupt) {
        // Input bit 2 is active low: 0 while an interrupt is pending, 1 otherwise, the opposite of
        // the return value.
        m_cruIn &= ~0x04u;
        return 1;
    }
    m_cruIn |= 0x04u;
    return 0;
}

void CIdeCard::Reset(int kind) {
    Settle();
    if (kind & 1) {
        if (m_clockType == clockRtc65271) {
            m_regD = 0x80;
            if (m_dip[0]) {
                m_regC = 0;
                // Clears bits 3 to 6, the three interrupt enables among them, and keeps the update
                // hold, the binary and 24-hour choices and daylight saving.
                m_regB &= 0x87;
            }
        } else if (m_clockType == clockBq4847) {
            m_regC |= 1;
        }
    }
    // Kinds 2 and 3 raise the flag that GetInterruptLines pairs with 0x02 of register B on one
    // chip and 0x40 on the others. Kind 3 has bit 0 set too, so it also runs the block above.
    if (kind == 2 || kind == 3) {
        if (m_clockType == clockBq4847) m_regC |= 2;
        else if (m_clockType == clockBq4842 || m_clockType == clockBq4852) m_regA |= 0x20;
    }
}

// --- record ----------------------------------------------------------------------

void CIdeCard::Serialize(plat::CArchive& ar, int apply) {
    Settle();
    if (ar.IsStoring()) {
        // The archive holds no field names, so the order and width of the values written here must
        // match the reads below exactly.
        StoreCard(ar);
        ar.WriteValue<std::int32_t>(m_clockType);
        ar.WriteValue<std::int32_t>(m_pcClock);
        ar.WriteString(m_master.name);
        ar.WriteValue<std::uint32_t>(m_master.size);
        ar.WriteString(m_slave.name);
        ar.WriteValue<std::uint32_t>(m_slave.size);
        return;
    }
    // Everything is read into locals first. If apply is 0 or the archive has failed, the card is
    // left as it was, while the archive has still moved past this record.
    const CardRecord record = LoadCard(ar);
    const int clockType = ar.ReadValue<std::int32_t>();
    const int pcClock = ar.ReadValue<std::int32_t>();
    std::string names[2];
    std::uint32_t sizes[2];
    names[0] = ar.ReadString();
    sizes[0] = ar.ReadValue<std::uint32_t>();
    names[1] = ar.ReadString();
    sizes[1] = ar.ReadValue<std::uint32_t>();
    if (!apply || ar.Failed()) return;
    ApplyCard(record);
    m_clockType = clockType;
    m_pcClock = pcClock;
    // The drives the workspace names are the ones served from now on.
    Drive* drives[2] = {&m_master, &m_slave};
    for (int i = 0; i < 2; ++i) {
        // The old file is closed before the name and size are replaced. An empty name or a size of
        // 0 then leaves the drive closed.
        CloseDrive(*drives[i]);
        drives[i]->name = names[i];
        drives[i]->size = sizes[i];
        if (!names[i].empty() && sizes[i] != 0) OpenDriveFile(*drives[i], true);
    }
}
