/*
 * Routes each access of the console to one of its images and keeps its settings in the workspace
 * record. Processor words go through the decoders, which leave image, offset and page in members
 * for the transfer that follows. Debugger blocks of CPU memory go through BlockTarget instead,
 * which changes no decode state. GROM words and blocks are left to CGromCard once the console's
 * own checks are done.
 */
#include "kelvo/target/ConsoleCard.h"

#include <algorithm>

#include "platform/Archive.h"

int CConsoleCard::Init(int id, const std::string& name, int cruBase, int switchedOn,
                       const std::string& file0, std::uint32_t size0, int type0,
                       const std::string& file1, std::uint32_t size1, int type1,
                       const std::string& file2, std::uint32_t size2, int type2,
                       const std::string& file3, std::uint32_t size3, int type3) {
    m_waitStateAddress[0] = 0x0400;
    m_waitStateAddress[1] = 0x0402;
    m_waitStateAddress[2] = 0x0404;
    m_waitStateAddress[3] = 0x0406;
    m_secondPageAddress = 0x0034;
    m_highSpeedAddress = 0x0022;
    m_clockPeriod = 333;
    m_nmiAddress = 0x0020;
    m_nmiState = 1;
    m_gromSelection = 1;
    m_eepromBank = 0;
    // As the decoders use them: 0 enables the scratch pad, 1 the ROM, 2 the EEPROM, 3 makes the
    // EEPROM writable. The console so starts with ROM and scratch pad only.
    m_dip[0] = 1;
    m_dip[1] = 1;
    m_dip[2] = 0;
    m_dip[3] = 0;
    m_gromAccessTime = 2235;
    m_images[2].Link(type2, file2, size2);
    m_images[3].Link(type3, file3, size3);
    CGromCard::Init(id, name, cruBase, switchedOn, file0, size0, type0, 0, 0x5800, 0x17FF, 0);
    CCard::Init(id, name, cruBase, switchedOn, file0, size0, type0, file1, size1, type1);
    return 1;
}

int CConsoleCard::Decode(int address, int gromAddress) {
    if (m_switchedOn < 1) return 0;
    if (address < 0x2000) {
        m_gromPort = 0;
        // The ROM goes before the EEPROM, which answers only while this switch is off.
        if (m_dip[1]) {
            m_image = 1;
            m_offset = static_cast<std::uint32_t>(address);
            m_page = -1;
            return 1;
        }
        return DecodeEeprom(address);
    }
    if (address >= 0x8000 && address < 0x8400) return DecodeMemory(address);
    if (address >= 0x9800 && address <= 0x9FFF) {
        if (m_gromSelection >= 2) return 0;
        m_gromEnd = m_gromSelection == 1 ? 0x5800 : 0x1800;
        m_image = 0;
        m_gromPort = 1;
        m_page = -1;
        m_offset = static_cast<std::uint16_t>(m_gromAddress - m_gromFirst);
        // The address ports (bit value 2) answer whatever the GROM address is, and -1 asks for no
        // range test. Otherwise the address must lie in the range just set: with selection 0,
        // >1800 answers and >1801 does not.
        if ((address & 2) || gromAddress == -1) return 1;
        return gromAddress >= m_gromFirst && gromAddress <= m_gromEnd;
    }
    return 0;
}

int CConsoleCard::DecodeEeprom(int address) {
    if (!m_dip[2]) return 0;
    m_image = 3;
    // Bank 1 lies behind bank 0 in the same image: address >0100 in bank 1 is offset >2100.
    m_offset = static_cast<std::uint32_t>(address + 0x2000 * m_eepromBank);
    m_page = m_eepromBank;
    // The type is set anew at each decode, so a change of switch 3 counts from the next access.
    // WriteMemoryWord stores into the image only while it is RAM.
    m_images[3].m_type = m_dip[3] ? CChip::ram : CChip::eeprom;
    return 1;
}

int CConsoleCard::ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) {
    // ReadMemoryWord must get only addresses below >2000 or in >8000->83FF, because DecodeMemory
    // takes everything from >2000 up as scratch pad.
    if (address >= 0x2000 && (address < 0x8000 || address >= 0x8400))
        return CGromCard::ReadWord(address, value, accessTime, delta);
    return ReadMemoryWord(address, value, accessTime);
}

int CConsoleCard::WriteWord(int address, std::uint16_t value, int* accessTime) {
    if (address >= 0x2000 && (address < 0x8000 || address >= 0x8400))
        return CGromCard::WriteWord(address, value, accessTime);
    return WriteMemoryWord(address, value, accessTime);
}

// Which image a debugger block access of CPU memory reaches, at which offset, and how
// many of its bytes fit there: the ROM or the EEPROM bank below >2000, the scratch pad at
// >8000->83FF (mirrored over its size).  -1 when nothing answers.
int CConsoleCard::BlockTarget(int address, int& count, int page, std::uint32_t& offset) const {
    if (address >= 0 && address < 0x2000) {
        count = std::min(count, 0x2000 - address);
        if (m_dip[1]) {
            offset = static_cast<std::uint32_t>(address);
            return 1;
        }
        if (m_dip[2]) {
            // Page -1 means the bank in use; another page reaches its bank without switching the
            // processor's.
            const int bank = page != -1 ? (page & 1) : m_eepromBank;
            offset = static_cast<std::uint32_t>(address + 0x2000 * bank);
            return 3;
        }
        return -1;
    }
    if (address >= 0x8000 && address < 0x8400) {
        // An empty scratch pad is refused here, before its size serves as the divisor.
        if (!m_dip[0] || m_images[2].m_size == 0) return -1;
        count = std::min(count, 0x8400 - address);
        offset = static_cast<std::uint32_t>(address) % m_images[2].m_size;
        // A block does not run on into the next mirror: with 256 bytes, 64 bytes from >80F0 start
        // at offset >F0 and are cut to 16.
        count = std::min<int>(count, static_cast<int>(m_images[2].m_size - offset));
        return 2;
    }
    return -1;
}

int CConsoleCard::ReadBlock(ByteString& out, int space, int address, int count, int page) {
    if (count <= 0) return 0;
    if (space == 2) {
        // Called for the state it sets, m_gromEnd above all, before CGromCard reads; -1 leaves out
        // the range test.
        if (!Decode(0x9800, -1)) return 0;
        return CGromCard::ReadBlock(out, space, address, count, page);
    }
    if (space != 0) return 0;
    std::uint32_t offset = 0;
    const int image = BlockTarget(address, count, page, offset);
    if (image < 0) return 0;
    return m_images[image].ReadBlock(out, offset, static_cast<std::uint32_t>(count));
}

int CConsoleCard::WriteBlock(const ByteString& data, int space, int address, int count, int page) {
    if (count <= 0) return 0;
    if (space == 2) {
        if (m_gromSelection == 3) return 0;
        return CGromCard::WriteBlock(data, space, address, count, page);
    }
    if (space != 0) return 0;
    std::uint32_t offset = 0;
    const int image = BlockTarget(address, count, page, offset);
    if (image < 0) return 0;
    return m_images[image].WriteBlock(data, offset, static_cast<std::uint32_t>(count));
}

int CConsoleCard::SetPage(int, int page) {
    const int old = m_eepromBank;
    m_page = old;
    // Page -1 only asks for the bank. Only the lowest bit selects, so page 3 gives bank 1 while
    // m_page holds 3.
    if (page != -1) {
        m_page = page;
        m_eepromBank = page & 1;
    }
    return old;
}

void CConsoleCard::Serialize(plat::CArchive& ar, int apply) {
    // The console's record is the card record and its settings, without the GROM part.
    if (ar.IsStoring()) {
        StoreCard(ar);
        // The order is the record's format and must match the indexes used in loading below.
        const int fields[] = {m_waitStateAddress[0], m_waitStateAddress[1], m_waitStateAddress[2],
                              m_waitStateAddress[3], m_highSpeedAddress, m_clockPeriod,
                              m_secondPageAddress, m_gromSelection, m_nmiState, m_nmiAddress};
        for (int f : fields) ar.WriteValue<std::int32_t>(f);
        return;
    }
    const CardRecord record = LoadCard(ar);
    int v[10];
    for (int& value : v) value = ar.ReadValue<std::int32_t>();
    // All ten values are read before this test, so a record that is not applied is still passed
    // over whole, and a failed read changes no setting.
    if (!apply || ar.Failed()) return;
    ApplyCard(record);
    for (int i = 0; i < 4; ++i) m_waitStateAddress[i] = v[i];
    m_highSpeedAddress = v[4];
    m_clockPeriod = v[5];
    m_secondPageAddress = v[6];
    m_gromSelection = v[7];
    m_nmiState = v[8];
    m_nmiAddress = v[9];
    // A clock period of 0 in a record is replaced by the default.
    if (m_clockPeriod == 0) m_clockPeriod = 333;
}
