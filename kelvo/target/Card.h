#pragma once
// Base of every simulated device: the console, the VDP, the TMS9901, the cartridge port,
// the peripheral cards and the chips of the USB-SM card.
#include <cstdint>
#include <memory>
#include <string>

#include "kelvo/target/Chip.h"
#include "kelvo/target/BusField.h"
#include "kelvo/target/DevicePage.h"

namespace plat { class CArchive; }

class CCard {
public:
    CCard();
    virtual ~CCard();
    CCard(const CCard&) = delete;
    CCard& operator=(const CCard&) = delete;

    // Device time: called once per instruction; returns extra cycles.
    virtual int Tick(int cycles, std::int64_t elapsedNs);
    // TMS9901 interrupt inputs driven now: bit 0 INT1 (peripheral box), bit 1 INT2 (video).
    virtual int GetInterruptLines();
    // 0 soft, 1 console, 2 peripheral box, 3 both.
    virtual void Reset(int kind);
    // 1 when the device answers the CPU address; selects m_image and m_offset.
    // gromAddress other than -1 asks GROM devices to answer only when they hold it.
    virtual int Decode(int address, int gromAddress);

    // The bus's word operations: 1 answered, 0 not.  accessTime (ns) is raised to the
    // device's access time when given; delta is used only by GROM-port devices.
    virtual int ReadWord(int address, std::uint16_t& value, int* accessTime, int delta);
    virtual int WriteWord(int address, std::uint16_t value, int* accessTime);
    // side 1 output bits, 0 input bits; bitCount 1..16.
    virtual int CruWrite(int cruAddress, int value, int bitCount, int side);
    virtual int CruRead(int cruAddress, int& value, int bitCount, int side);
    // Returns the page before the call; page -1 only asks.
    virtual int SetPage(int address, int page);
    // Debugger block access by memory space (0 CPU, 1 VDP, 2 GROM); bytes moved.
    virtual int ReadBlock(ByteString& out, int space, int address, int count, int page);
    virtual int WriteBlock(const ByteString& data, int space, int address, int count, int page);
    // The TMS9901's part in interrupts: 1 when the interrupt lines (bit 0 INT1, bit 1
    // INT2) make it request a level-1 interrupt.  Other devices answer 0.
    virtual int UpdateInterrupt(int lines);
    // The largest memory image a record may give: the SAMS card's 16 pages of 1 MB.
    static constexpr std::uint32_t kMaxImageSize = 0x1000000;
    // Workspace record; reading with apply 0 consumes the record and changes nothing.
    // A record cut short or with an image above kMaxImageSize fails the archive.
    virtual void Serialize(plat::CArchive& ar, int apply);

    // Virtual so that the simulator's roster reaches each device's own set-up.
    virtual int Init(int id, const std::string& name, int cruBase, int switchedOn,
                     const std::string& file0, std::uint32_t size0, int type0,
                     const std::string& file1, std::uint32_t size1, int type1);
    // Folder of the image files of this device (and of the files of the chips it owns).
    virtual void SetFolder(const std::filesystem::path& folder);

    std::string m_name;
    int m_id = 0;
    CBusField<int> m_switchedOn = 0;
    CBusField<int> m_dip[4] = {0, 0, 0, 0};
    CBusField<int> m_accessTime = 70;
    CBusField<std::uint16_t> m_cruBase = 0;
    CDeviceField<std::uint32_t> m_cruIn = 0;
    CBusField<std::uint32_t> m_cruOut = 0;
    int m_page = -1;
    CChip m_images[8];
    std::unique_ptr<CDevicePage> m_pPage;
    int m_image = -1;
    std::uint32_t m_offset = 0;

protected:
    // The record's fields as read; applied only once the whole record of the device
    // has been read, so that a record cut short changes nothing.
    struct CardRecord {
        std::string name;
        int id = 0;
        std::uint16_t cruBase = 0;
        int switchedOn = 0;
        int dip[4] = {0, 0, 0, 0};
        int accessTime = 0;
        std::string files[8];
        std::uint32_t sizes[8] = {};
        int types[8] = {};
    };
    void StoreCard(plat::CArchive& ar) const;
    CardRecord LoadCard(plat::CArchive& ar) const;
    void ApplyCard(const CardRecord& record);
    void SerializeCard(plat::CArchive& ar, int apply);
};
