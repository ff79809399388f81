/*
 * Answers reads and writes at GROM port addresses from a 16-bit address counter, and a debugger's
 * block requests straight from image 0. A port access passes through Decode, which turns the
 * counter into an image offset; then bit >0400 tells write ports from read ports, and bit 2 the
 * address port from the data port. Reads and writes share the counter and reset each other's byte
 * toggles, so the order of accesses matters. While m_gromPort is zero, decoded accesses go to
 * CCard instead.
 */
#include "kelvo/target/GromCard.h"

#include <algorithm>

#include "platform/Archive.h"

namespace {

bool InPortRange(int address) {
    // The upper bounds are exclusive: >9FFE is taken, >9FFF is not.
    return (address >= 0x9800 && address < 0x9FFF) || (address >= 0x5BFC && address < 0x5FFF);
}

}  // namespace

void CGromCard::Init(int id, const std::string& name, int cruBase, int switchedOn,
                     const std::string& file, std::uint32_t size, int type,
                     int firstGrom, int gromEnd, int lastOffset, int portBase) {
    m_gromPort = 0;
    m_gromFirst = static_cast<std::uint16_t>(firstGrom);
    m_gromEnd = static_cast<std::uint16_t>(gromEnd);
    m_lastOffset = static_cast<std::uint16_t>(lastOffset);
    // The mask drops bit >0400 and the two lowest bits, so any port of a base names the same base:
    // >9C02 becomes >9800. A base of 0 makes BaseMatches accept every port.
    m_portBase = static_cast<std::uint16_t>(portBase & 0x9BFC);
    Reset(3);
    CCard::Init(id, name, cruBase, switchedOn, file, size, type, "", 0, CChip::rom);
}

void CGromCard::Reset(int kind) {
    // Kind 0 keeps the counter and toggles; any other kind makes the next address byte the high
    // one.
    if (kind == 0) return;
    m_gromAddress = 0;
    m_readToggle = 1;
    m_writeToggle = 1;
}

int CGromCard::Decode(int address, int) {
    if (m_switchedOn < 1 || !InPortRange(address) || !BaseMatches(address)) return 0;
    // The range is not checked here. A counter below m_gromFirst wraps to a large offset (>5FFF -
    // >6000 gives >FFFF), so InRange must pass before the offset is used.
    m_offset = static_cast<std::uint16_t>(m_gromAddress - m_gromFirst);
    return 1;
}

bool CGromCard::InRange() const {
    // A coarse test on 4 KB blocks that still admits the block of m_gromEnd; the offset test below
    // makes the exact cut. With first >6000, end >8000 and size >2000, address >8000 passes here,
    // but its offset >2000 is refused.
    const int top = m_gromAddress & 0xF000;
    if (top < (m_gromFirst & 0xF000) || top > (m_gromEnd & 0xF000)) return false;
    if (m_image < 0 || m_image > 7) return false;
    const CChip& chip = m_images[m_image];
    const std::uint32_t offset = static_cast<std::uint16_t>(m_gromAddress - m_gromFirst);
    return chip.m_type != CChip::none && offset < chip.m_size;
}

void CGromCard::StepCounter() {
    // The cast takes >FFFF round to 0. With m_lastOffset at >1FFF the test below cannot hold, and
    // the counter runs on from >7FFF to >8000.
    std::uint16_t next = static_cast<std::uint16_t>(m_gromAddress + 1);
    // A GROM is 8 KB of address space but holds only last offset + 1 bytes: the counter
    // wraps inside the chip instead of running into the next one.
    if ((next & 0x1FFF) > m_lastOffset) next = static_cast<std::uint16_t>(next & ~m_lastOffset);
    m_gromAddress = next;
}

int CGromCard::ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) {
    if (!Decode(address, -1)) return 0;
    if (!m_gromPort) return CCard::ReadWord(address, value, accessTime, delta);
    if (m_switchedOn < 1 || !InPortRange(address) || !BaseMatches(address)) return 0;
    if (!Decode(address, -1)) return 0;
    if (address & 0x0400) return 0;  // a write port
    // An untimed read, one without an access time to fill in, moves neither the counter nor the
    // toggles.
    const bool timed = accessTime != nullptr;
    if (address & 2) {
        // The address port gives the counter plus one, high byte first, each byte in the upper
        // half of the word: counter >6012 reads as >6000, then >1300.
        const std::uint16_t next = static_cast<std::uint16_t>(m_gromAddress + 1);
        if (m_readToggle) {
            value = next & 0xFF00;
            if (timed) m_readToggle = 0;
        } else {
            value = static_cast<std::uint16_t>((next & 0xFF) << 8);
            if (timed) m_readToggle = 1;
        }
    } else {
        // A data access breaks off a half-finished address, so that the next address byte starts
        // again with the high one.
        if (timed) m_readToggle = m_writeToggle = 1;
        if (!InRange()) {
            // The counter moves on even though the card does not answer.
            if (timed) ++m_gromAddress;
            return 0;
        }
        // The byte comes from where the device's own decoding pointed, which may bank it.
        std::uint32_t offset = m_offset;
        // Lets an untimed reader look around the counter without moving it. A sum below zero wraps
        // to a huge offset and reads as 0 through the test below.
        if (!timed) offset += static_cast<std::uint32_t>(delta);
        const CChip& chip = m_images[m_image];
        const std::uint8_t byte = offset < chip.m_size && offset < chip.Length() ? chip.Bytes()[offset] : 0;
        value = static_cast<std::uint16_t>(byte << 8);
        if (timed) StepCounter();
    }
    // Only raises the time: a slower access already noted by the caller stands.
    if (accessTime && *accessTime < m_gromAccessTime) *accessTime = m_gromAccessTime;
    return 1;
}

int CGromCard::WriteWord(int address, std::uint16_t value, int* accessTime) {
    if (!Decode(address, -1)) return 0;
    if (!m_gromPort) return CCard::WriteWord(address, value, accessTime);
    if (m_switchedOn < 1 || !InPortRange(address) || !BaseMatches(address)) return 0;
    if (!Decode(address, -1)) return 0;
    if (!(address & 0x0400)) return 0;  // a read port
    const std::uint8_t byte = static_cast<std::uint8_t>(value >> 8);
    if (address & 2) {
        m_readToggle = 1;
        // Each write replaces one half of the counter: >60 and then >12 turn >ABCD into >60CD and
        // then >6012.
        if (m_writeToggle) {
            m_gromAddress = static_cast<std::uint16_t>((m_gromAddress & 0x00FF) | byte << 8);
            m_writeToggle = 0;
        } else {
            m_gromAddress = static_cast<std::uint16_t>((m_gromAddress & 0xFF00) | byte);
            m_writeToggle = 1;
        }
    } else {
        m_readToggle = m_writeToggle = 1;
        if (!InRange()) {
            ++m_gromAddress;
            return 0;
        }
        CChip& chip = m_images[m_image];
        const std::uint32_t offset = m_offset;
        // Other chip types ignore the byte, yet the access still counts as answered and the
        // counter still steps.
        if ((chip.m_type == CChip::ram || chip.m_type == CChip::nvRam) && offset < chip.Length())
            chip.Bytes()[offset] = byte;
        if (accessTime) StepCounter();
    }
    if (accessTime && *accessTime < m_gromAccessTime) *accessTime = m_gromAccessTime;
    return 1;
}

int CGromCard::ReadBlock(ByteString& out, int space, int address, int count, int page) {
    if (space != 2 || count <= 0) return 0;
    if (page != 0) {
        // A page is a port base here, and 0 fits any card. The mask makes >9800 and >9C00 equal; a
        // card without a base of its own takes any page from >9800 to >9FFF.
        if (m_portBase != 0 ? (page & 0x9BFC) != m_portBase : (page < 0x9800 || page > 0x9FFF)) return 0;
    }
    if (address < m_gromFirst || address >= m_gromEnd) return 0;
    // Cuts the block at the end of the range: with end >8000, >20 bytes from >7FF0 become >10.
    count = std::min(count, m_gromEnd - address);
    // Blocks use image 0 whatever m_image selects, and leave the counter alone.
    return m_images[0].ReadBlock(out, static_cast<std::uint32_t>(address - m_gromFirst),
                                 static_cast<std::uint32_t>(count));
}

int CGromCard::WriteBlock(const ByteString& data, int space, int address, int count, int page) {
    if (space != 2 || count <= 0) return 0;
    if (page != 0 && m_portBase != 0 && (page & 0x9BFC) != m_portBase) return 0;
    if (address < m_gromFirst || address >= m_gromEnd) return 0;
    count = std::min(count, m_gromEnd - address);
    return m_images[0].WriteBlock(data, static_cast<std::uint32_t>(address - m_gromFirst),
                                  static_cast<std::uint32_t>(count));
}

void CGromCard::SetGromAddressFor(int gromAddress, int) {
    // The toggles stay as they are, so a half-written address remains half-written.
    m_gromAddress = static_cast<std::uint16_t>(gromAddress);
}

void CGromCard::Serialize(plat::CArchive& ar, int apply) {
    if (ar.IsStoring()) {
        StoreCard(ar);
        ar.WriteValue<std::uint16_t>(m_portBase);
        ar.WriteValue<std::uint16_t>(m_gromFirst);
        ar.WriteValue<std::uint16_t>(m_gromEnd);
        ar.WriteValue<std::uint16_t>(m_lastOffset);
        ar.WriteValue<std::int32_t>(m_gromAccessTime);
        return;
    }
    // The record is read in full, in the order it was stored, before anything is applied: the
    // archive moves past it even when apply is 0, and a failed read leaves the card unchanged.
    const CardRecord record = LoadCard(ar);
    const auto base = ar.ReadValue<std::uint16_t>();
    const auto first = ar.ReadValue<std::uint16_t>();
    const auto end = ar.ReadValue<std::uint16_t>();
    const auto last = ar.ReadValue<std::uint16_t>();
    const auto time = ar.ReadValue<std::int32_t>();
    if (!apply || ar.Failed()) return;
    ApplyCard(record);
    m_portBase = base;
    m_gromFirst = first;
    m_gromEnd = end;
    m_lastOffset = last;
    m_gromAccessTime = time;
}
