/*
 * Answers the processor's ROM, EEPROM and scratch-pad words inline, and declares the rest of the
 * console's decoding, block access and settings. DecodeMemory picks the image and offset from the
 * address and the switches in m_dip, and the two word methods then use them at once, so each
 * decode replaces the state of the last.
 */
#pragma once
// The TI-99/4A console as one device: console ROM or two-bank EEPROM at >0000->1FFF,
// scratch pad at >8000->83FF, console GROMs on every port, and the settings of the
// console modifications (switch bit addresses, clock period, NMI detector).
#include "kelvo/target/GromCard.h"

class CConsoleCard final : public CGromCard {
public:
    using CGromCard::Init;
    // The four file sets fill images 0 to 3: GROM, ROM, scratch pad and EEPROM.
    int Init(int id, const std::string& name, int cruBase, int switchedOn,
             const std::string& file0, std::uint32_t size0, int type0,
             const std::string& file1, std::uint32_t size1, int type1,
             const std::string& file2, std::uint32_t size2, int type2,
             const std::string& file3, std::uint32_t size3, int type3);

    int Decode(int address, int gromAddress) override;
    int ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) override;
    int WriteWord(int address, std::uint16_t value, int* accessTime) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;
    int SetPage(int address, int page) override;
    int DecodeEeprom(int address);
    void Serialize(plat::CArchive& ar, int apply) override;

    // ROM, EEPROM and scratch-pad words, inline for the bus (address below >2000 or in
    // >8000->83FF); the same as ReadWord and WriteWord there.
    int ReadMemoryWord(int address, std::uint16_t& value, int* accessTime) {
        if (!DecodeMemory(address)) return 0;
        const CChip& chip = m_images[m_image];
        // Both bytes must lie within the declared size and the storage; a word outside reads as
        // >FFFF but still counts as answered.
        if (m_offset + 1 < chip.m_size && m_offset + 1 < chip.Length())
            value = static_cast<std::uint16_t>(chip.Bytes()[m_offset] << 8 | chip.Bytes()[m_offset + 1]);
        else
            value = 0xFFFF;
        // The time is only ever raised, so a slower device that was asked earlier keeps its longer
        // time.
        if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
        return 1;
    }
    int WriteMemoryWord(int address, std::uint16_t value, int* accessTime) {
        if (!DecodeMemory(address)) return 0;
        CChip& chip = m_images[m_image];
        // A write to ROM or EEPROM changes nothing, yet it takes its access time and returns 1
        // like any other.
        if ((chip.m_type == CChip::ram || chip.m_type == CChip::nvRam) && m_offset + 1 < chip.m_size &&
            m_offset + 1 < chip.Length()) {
            chip.Bytes()[m_offset] = static_cast<std::uint8_t>(value >> 8);
            chip.Bytes()[m_offset + 1] = static_cast<std::uint8_t>(value);
            chip.m_dirty = 1;
        }
        if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
        return 1;
    }
    int DecodeMemory(int address) {
        if (m_switchedOn < 1) return 0;
        if (address < 0x2000) {
            m_gromPort = 0;
            if (m_dip[1]) {
                m_image = 1;
                m_offset = static_cast<std::uint32_t>(address);
                m_page = -1;
                return 1;
            }
            return DecodeEeprom(address);
        }
        if (!m_dip[0]) return 0;
        m_image = 2;
        // Only the low byte counts, so the 256 bytes repeat four times: >8024 and >8324 are both
        // offset >24.
        m_offset = static_cast<std::uint32_t>(address & 0xFF);
        m_page = -1;
        m_gromPort = 0;
        return 1;
    }

    CBusField<int> m_waitStateAddress[4] = {0x0400, 0x0402, 0x0404, 0x0406};
    CBusField<int> m_secondPageAddress = 0x0034;
    CDeviceField<int> m_highSpeedAddress = 0x0022;
    CBusField<int> m_clockPeriod = 333;
    int m_nmiAddress = 0x0020;
    CDeviceField<int> m_nmiState = 1;
    // 0 ends the GROM range at >1800 and 1 at >5800; from 2 up the console's GROMs do not answer.
    int m_gromSelection = 1;
    // Kept at 0 or 1 by SetPage, as it is multiplied by >2000 to give the offset in image 3.
    int m_eepromBank = 0;

private:
    // Cuts count to what fits from the returned offset; the result is the image's index, or -1.
    int BlockTarget(int address, int& count, int page, std::uint32_t& offset) const;
};
