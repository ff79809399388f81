#pragma once
// The USB-SM card: 4 MB of StrataFlash-type flash memory (image 0) with the Intel-style
// command set, a 1 MB RAM (image 1), a SmartMedia card slot and a USB device controller,
// which it owns.  The flash and the RAM are seen through two 4 KB windows, >4000 and
// >5000, the chips' registers at the top of each window (>4FF0 SmartMedia, >5FF0 USB).
//
// CRU output bits: 0 card on, 1 map registers, 2 enable interrupts, 3 SmartMedia on,
// 4 write flash, 5-15 the flash page, 16-23 the RAM page.  Input bits: 1 the controller's
// interrupt, 4 flash ready, 5 SmartMedia ready.  DIP switch 1 allows flash writes.
#include <cstdint>

#include "kelvo/target/Card.h"
#include "kelvo/target/CardTime.h"
#include "kelvo/target/SmartMediaChip.h"
#include "kelvo/target/UsbDcChip.h"

class CUsbsmCard : public CCard {
public:
    CUsbsmCard();

    int Init(int id, const std::string& name, int cruBase, int switchedOn, const std::string& file0,
             std::uint32_t size0, int type0, const std::string& file1, std::uint32_t size1,
             int type1) override;
    void SetFolder(const std::filesystem::path& folder) override;
    // Resets the flash state for every kind but 0; CRU bits and the chips are kept.
    void Reset(int kind) override;
    int Decode(int address, int gromAddress) override;
    int ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) override;
    int WriteWord(int address, std::uint16_t value, int* accessTime) override;
    int CruWrite(int cruAddress, int value, int bitCount, int side) override;
    int CruRead(int cruAddress, int& value, int bitCount, int side) override;
    int Tick(int cycles, std::int64_t elapsedNs) override;
    int GetInterruptLines() override;
    // Below >5000 the flash page (CRU bits 5-15), else the RAM page (bits 16-23).
    int SetPage(int address, int page) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;
    void Serialize(plat::CArchive& ar, int apply) override;

    int FlashPage() const {
        const std::uint32_t mask = m_images[0].m_size < 0x800000 ? 0x3FF : 0x7FF;
        return static_cast<int>((m_cruOut >> 5) & mask);
    }
    int RamPage() const { return static_cast<int>((m_cruOut >> 16) & 0xFF); }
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

    int Locked(std::uint32_t offset) const { return static_cast<int>((m_lockBits >> ((offset / 0x20000) & 63)) & 1); }

    // Flash state.
    std::uint32_t m_state = 0xFF;
    std::uint32_t m_readMode = 0xFF;
    std::uint32_t m_status = 0x80;
    std::int32_t m_busyNs = 0;
    std::int32_t m_suspendedNs = 0;
    std::uint64_t m_lockBits = 0;
    std::uint8_t m_configuration = 0;
    std::int32_t m_bufferCount = -1;
    std::uint32_t m_startAddress = 0;
    std::uint32_t m_eraseAddress = 0xFFFFFFFF;
    std::uint16_t m_writeBuffer[16] = {};

    CSmartMediaChip m_smartMedia;
    CUsbDcChip m_usbDc;

private:
    bool WritesAllowed() const { return (m_cruOut & 0x10) && m_dip[0]; }
    int ReadFlash(int address, std::uint16_t& value, int* accessTime);
    void WriteFlash(std::uint16_t v);
    // Step 1 of a flash write: the pending operation takes the value; false when it
    // goes on to step 2 as a command.
    bool Continue(std::uint16_t v);
    void FlashCommand(int command);
    void BufferedProgram(std::uint16_t v);
    void ResetFlash();
    int Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page);

};

// What the chips call at the start of their operations.
inline void SettleOwner(CUsbsmCard* owner) {
    if (owner) owner->Settle();
}
