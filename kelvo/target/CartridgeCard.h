#pragma once
// The cartridge port with a Widget-type switch: three cartridge slots, each with a GROM
// image (GROM addresses >6000 up; images 0, 2, 4) and a banked ROM image at >6000->7FFF
// (images 1, 3, 5).  The switch selects one slot, or, in multi-base mode, every slot's
// GROMs answer on a port base of their own and the ROM follows the slot whose GROMs
// were used last.
#include "kelvo/target/GromCard.h"

class CCartridgeCard : public CGromCard {
public:
    static constexpr int kSlots = 3;
    static constexpr int kSwitchOff = 3;

    CCartridgeCard();

    int Init(int id, const std::string& name, int cruBase, int switchedOn,
             const std::string& file0, std::uint32_t size0, int type0,
             const std::string& file1, std::uint32_t size1, int type1) override;

    int Decode(int address, int gromAddress) override;
    int ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) override;
    int WriteWord(int address, std::uint16_t value, int* accessTime) override;
    // The ROM bank of the slot in use; a page other than -1 becomes that bank.
    int SetPage(int address, int page) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;
    void Serialize(plat::CArchive& ar, int apply) override;

    int DefaultGromBase() const override;
    void SetGromAddressFor(int gromAddress, int base) override { SetGromAddress(gromAddress, base); }
    void SetGromAddress(int gromAddress, int base);

    CChip& Grom(int slot) { return m_images[2 * slot]; }
    CChip& Rom(int slot) { return m_images[2 * slot + 1]; }

    int m_slot = 0;
    int m_multiBase = 1;
    int m_currentSlot = 0;
    int m_romBank[kSlots] = {0, 0, 0};
    std::uint16_t m_gromBase[kSlots] = {0x9800, 0x9808, 0x9828};
    std::uint16_t m_savedGrom[kSlots] = {0, 0, 0};

private:
    void SetDefaults();
    bool SwitchValid() const { return m_slot >= 0 && m_slot < kSlots; }
    // The slot whose ROM the processor sees; -1 with the switch off.
    int RomSlot() const;
    // The slot whose port base matches (multi-base mode), else -1.
    int SlotOfBase(int address) const;
    static bool Exists(const CChip& chip) { return chip.m_type != CChip::none && chip.m_size != 0; }
    static int GromEndFor(std::uint32_t size);
    int Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page);
};
