#pragma once
// The SmartMedia card slot of the USB-SM card: a NAND flash card with the SmartMedia
// command set, kept in a card file on the PC (".smc": an optional 16-byte "SM" header,
// then the pages, each its data area and its spare area).  The file is read and written
// at each access, so every change reaches the PC at once.  Only the USB-SM card reaches
// the chip: through its register window >4FF0->4FFF, its ready bit and its time.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "kelvo/target/Card.h"

class CUsbsmCard;

class CSmartMediaChip : public CCard {
public:
    CSmartMediaChip();
    ~CSmartMediaChip() override;

    // 1 when a value was delivered, -1 when refused.  Reads only at >4FF0.
    int ReadPort(int address, std::uint16_t& value, int* accessTime);
    // The byte is the value's high byte; address bits 1-2: 0 data, 1 address, 2 command,
    // 3 refused (-1).
    int WritePort(int address, std::uint16_t value, int* accessTime);
    void Reset(int kind) override;
    int Tick(int cycles, std::int64_t elapsedNs) override;

    // Opens, creates (after asking) or refuses a card file; 1 when a card is loaded.
    // size: the size of a card to create, 0 or less when none is given.
    int OpenImage(const std::string& fileName, std::int64_t size);
    // The largest card a header describes: 128 MB of data (chip ID C0A578EC), 262 144
    // pages of 528 bytes, and the 16-byte header.
    static constexpr std::uint64_t kMaxCardData = 262144ull * 528;
    static constexpr std::uint64_t kMaxCardLength = kMaxCardData + 16;
    // Rewrites the 16-byte header from the geometry; only a card that has one (1).
    int WriteHeader();
    // The header, then card length / 528 pages of >FF; 0 without a card file or when the
    // file refuses a write.
    int Format();
    void Serialize(plat::CArchive& ar, int apply) override;

    // The chip's part of the USB-SM card's record, read whole before it is applied.
    struct Record {
        CardRecord card;
        int present = 0;
        std::string fileName;
        std::uint32_t length = 0;
    };
    Record LoadRecord(plat::CArchive& ar) const;
    void ApplyRecord(const Record& record);

    int FullPage() const { return m_pageSize + m_pageSize / 32; }
    bool CardOpen() const { return m_open; }

    int m_present = 1;
    std::string m_fileName;
    std::uint32_t m_cardLength = 0;
    int m_flags = 0;
    int m_headerSize = 16;
    int m_addressCycles = 4;
    int m_pageSize = 512;
    int m_pagesPerBlock = 32;
    std::uint32_t m_chipId = 0x9879;
    std::uint16_t m_extendedId = 0x0021;
    int m_writeProtected = 0;
    int m_enforceProtection = 0;
    int m_state = 0;
    std::uint16_t m_status = 0xC0;
    std::int32_t m_busyNs = 0;
    std::uint32_t m_position = 0;
    int m_columnBase = 0;
    int m_column = 0;
    std::uint32_t m_row = 0;
    int m_addressCount = 0;
    int m_byteCount = 0;
    std::int32_t m_pending[4] = {-1, -1, -1, -1};
    std::vector<std::uint8_t> m_pageBuffer[4];

    // The USB-SM card that keeps this chip's time for the simulator's direct path: every
    // operation first gives it the time counted so far (see CUsbsmCard::Settle).
    CUsbsmCard* m_owner = nullptr;

private:
    void Command(int b);
    void Address(int b);
    int Data(int b);
    void Program();
    void Erase();
    int District(std::uint32_t row) const { return static_cast<int>((m_pagesPerBlock == 32 ? row >> 5 : row >> 4) & 3); }
    void ClearPending();
    // The geometry of a card of this length (when created, and without a header).
    void ChooseGeometry();
    void CloseCard();
    // OpenImage; ask: whether an empty file is made a card only after the question (the
    // record's own question was asked before).
    int Open(const std::string& fileName, std::int64_t size, bool ask);
    int OpenFromRecord(const std::string& fileName, std::int64_t size);
    static void TooLarge(const std::string& fileName, std::uint64_t cardLength);
    bool ReadBytes(std::uint64_t offset, std::uint8_t* bytes, std::size_t n);
    bool WriteBytes(std::uint64_t offset, const std::uint8_t* bytes, std::size_t n);
    bool Inside(std::uint64_t offset) const { return m_open && offset < m_cardLength; }

    std::fstream m_file;
    bool m_open = false;
    std::vector<std::uint8_t> m_cache;
    std::uint64_t m_cacheStart = 0;
};
