/*
 * Lays a ROM, RAM windows and GROM-style ports over two memory images. ReadWord calls Decode,
 * which leaves its result in m_image, m_offset and m_gromPort; that flag sends the access on to
 * CCard or to the GROM port code. WriteWord does the same, but first handles >6000->7FFF itself,
 * as a write there also picks the RAM page. Block access goes through Transfer, which works out
 * its own offsets and leaves the decoding state alone.
 */
#include "kelvo/target/KarteCard.h"

#include <algorithm>

#include "kelvo/target/CardBlocks.h"
#include "platform/Archive.h"

namespace {

bool InGromPorts(int address) { return address >= 0x9800 && address <= 0x9FFF; }

}  // namespace

CKarteCard::CKarteCard() { SetDefaults(); }

void CKarteCard::SetDefaults() {
    m_gramBase = 0x9800;
    m_fixedPage = 1;
    m_page = 5;
    m_gramSpace = 1;
    m_gromPort = 0;
    m_gromFirst = 0;
    m_gromEnd = 0xFFFF;
    m_lastOffset = 0xFFFF;
    m_portBase = 0x9800;
    m_gromAccessTime = 100;
    CGromCard::Reset(3);
}

int CKarteCard::Init(int id, const std::string& name, int cruBase, int switchedOn,
                     const std::string& file0, std::uint32_t size0, int type0,
                     const std::string& file1, std::uint32_t size1, int type1) {
    SetDefaults();
    CGromCard::Init(id, name, cruBase, switchedOn, file0, size0, type0, 0, 0xFFFF, 0xFFFF, 0x9800);
    CCard::Init(id, name, cruBase, switchedOn, file0, size0, type0, file1, size1, type1);
    // Set again after both base calls, so that 100 holds whatever they leave here.
    m_gromAccessTime = 100;
    return 1;
}

// The page is XORed with >E before it picks a 4 KB block of the upper 64 KB: page 5 gives block
// >B, offset >1B000; page >E gives block 0, the bytes that >6000->6FFF shows. The sum has 64 bits
// so that a huge page cannot overflow.
std::uint32_t CKarteCard::PageOffset(int p, int address) {
    // Pages set from outside may be negative or huge: they must not wrap back into the image.
    const std::int64_t at = 0x10000 + static_cast<std::int64_t>(p ^ 0xE) * 0x1000 + (address & 0xFFF);
    return at >= 0 && at < kPastImage ? static_cast<std::uint32_t>(at) : kPastImage;
}

int CKarteCard::Decode(int address, int gromAddress) {
    if (m_switchedOn < 1) return 0;
    if (address >= 0x4000 && address < 0x6000) {
        if (!Bit(0)) return 0;
        m_image = 0;
        m_offset = static_cast<std::uint32_t>(address & 0x1FFF);
        m_gromPort = 0;
        return 1;
    }
    if (address >= 0x6000 && address < 0x8000) {
        if (Bit(1)) return 0;
        m_image = 1;
        // The upper 64 KB are GRAM space 2 as well: a byte written at >6000 is found there at GRAM
        // address >0000.
        m_offset = address < 0x7000 ? 0x10000u + static_cast<std::uint32_t>(address & 0xFFF)
                                    : PageOffset(Bit(6) ? m_fixedPage : m_page, address);
        m_gromPort = 0;
        return 1;
    }
    if (!InGromPorts(address)) return 0;
    // The mask drops the write bit >0400 and the address bit >0002, so >9800, >9802, >9C00 and
    // >9C02 all give >9800.
    const int base = address & 0x9BFC;
    if (base == (m_gramBase & 0x9BFC)) {
        m_gramSpace = 1;
        m_offset = m_gromAddress;
    } else if (base == ((m_gramBase + 0x20) & 0x9BFC)) {
        m_gramSpace = 2;
        m_offset = m_gromAddress + 0x10000u;
    } else {
        return 0;
    }
    m_portBase = static_cast<std::uint16_t>(base);
    m_image = 1;
    m_gromPort = 1;
    if (address & 2) return 1;
    // Only data ports get here; -1, which ReadWord and WriteWord pass, stands for the card's own
    // counter.
    const int g = gromAddress == -1 ? m_gromAddress : gromAddress;
    return g < 0x6000 && !Bit(4) ? 0 : 1;
}

// A null accessTime marks a peek: it reads delta bytes past the decoded offset and moves neither
// the toggles nor the counter, so the running program notices nothing.
int CKarteCard::GromRead(int address, std::uint16_t& value, int* accessTime, int delta) {
    if (address & 0x0400) return 0;  // a write port
    if (m_gramSpace == 1 ? (Bit(2) && Bit(3)) : Bit(3)) return 0;
    const bool timed = accessTime != nullptr;
    if (address & 2) {
        // The port shows the counter plus one, high byte first, each in the word's high half:
        // counter >60FF reads as >61, then >00.
        const auto next = static_cast<std::uint16_t>(m_gromAddress + 1);
        value = m_readToggle ? static_cast<std::uint16_t>(next & 0xFF00) : static_cast<std::uint16_t>((next & 0xFF) << 8);
        if (timed) m_readToggle ^= 1;
    } else {
        if (timed) m_readToggle = m_writeToggle = 1;
        const CChip& chip = m_images[1];
        std::uint32_t offset = m_offset;
        if (!timed) offset += static_cast<std::uint32_t>(delta);
        if (chip.m_type == CChip::none || m_offset >= chip.m_size) {
            // The counter moves on although no byte is given, so that it stays in step with the
            // program's reads.
            if (timed) ++m_gromAddress;
            return 0;
        }
        const std::uint8_t byte = offset < chip.m_size && offset < chip.Length() ? chip.Bytes()[offset] : 0;
        value = static_cast<std::uint16_t>(byte << 8);
        if (timed) StepCounter();
    }
    if (accessTime && *accessTime < m_gromAccessTime) *accessTime = m_gromAccessTime;
    return 1;
}

int CKarteCard::GromWrite(int address, std::uint16_t value, int* accessTime) {
    if (!(address & 0x0400)) return 0;  // a read port
    const auto byte = static_cast<std::uint8_t>(value >> 8);
    if (address & 2) {
        m_readToggle = 1;
        // The address comes in two writes and m_writeToggle tells which half is due: from >1234,
        // writing >60 and >00 gives >6034, then >6000. A data access sets the toggle back to the
        // high half.
        if (m_writeToggle)
            m_gromAddress = static_cast<std::uint16_t>((m_gromAddress & 0x00FF) | byte << 8);
        else
            m_gromAddress = static_cast<std::uint16_t>((m_gromAddress & 0xFF00) | byte);
        m_writeToggle ^= 1;
    } else {
        m_readToggle = m_writeToggle = 1;
        CChip& chip = m_images[1];
        if (chip.m_type == CChip::none || m_offset >= chip.m_size) {
            ++m_gromAddress;
            return 0;
        }
        // A byte for an image that is not RAM is dropped, but the counter still steps.
        if ((chip.m_type == CChip::ram || chip.m_type == CChip::nvRam) && m_offset < chip.Length())
            chip.Bytes()[m_offset] = byte;
        if (accessTime) StepCounter();
    }
    if (accessTime && *accessTime < m_gromAccessTime) *accessTime = m_gromAccessTime;
    return 1;
}

int CKarteCard::ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) {
    if (!Decode(address, -1)) return 0;
    if (!m_gromPort) return CCard::ReadWord(address, value, accessTime, delta);
    return GromRead(address, value, accessTime, delta);
}

int CKarteCard::WriteWord(int address, std::uint16_t value, int* accessTime) {
    if (m_switchedOn >= 1 && address >= 0x6000 && address < 0x8000) {
        // The page comes from the address, before the write-enable test: a write to >600A selects
        // page 5 even when the RAM keeps its contents. With CRU bit 6 set m_page changes too,
        // though the window goes on showing m_fixedPage.
        if (!Bit(7)) m_page = (address & 0x1E) / 2;
        if (!Bit(4)) return 0;
        return CCard::WriteWord(address, value, accessTime);
    }
    if (!Decode(address, -1)) return 0;
    if (!m_gromPort) return CCard::WriteWord(address, value, accessTime);
    return GromWrite(address, value, accessTime);
}

// Exactly one of out and data is set and gives the direction. Of the CRU bits only bit 6 counts
// here, so a block also reaches memory that is switched off on the bus.
int CKarteCard::Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page) {
    if (count < 1) return 0;
    if (space == 2) {
        std::uint32_t base = 0;
        // For GRAM the page is a port base: with the default base, 0 and >9800 mean space 1 and
        // >9820 space 2.
        if (page != 0) {
            if ((page & 0x9BFC) == ((m_gramBase + 0x20) & 0x9BFC))
                base = 0x10000;
            else if ((page & 0x9BFC) != (m_gramBase & 0x9BFC))
                return 0;
        }
        if (address < 0 || address > 0xFFFF) return 0;
        count = std::min(count, 0x10000 - address);
        return MovePiece(m_images[1], out, data, 0, base + static_cast<std::uint32_t>(address), count);
    }
    if (space != 0 || address < 0x4000 || address >= 0x8000) return 0;
    const int end = std::min(0x8000, address + count);
    int moved = 0;
    // Each turn stays within one area. With page 5, >200 bytes from >6F00 become >100 at offset
    // >10F00 and >100 at >1B000, the second piece lying >100 bytes into the caller's block.
    for (int a = address; a < end;) {
        int areaEnd = 0;
        int image = 1;
        std::uint32_t offset = 0;
        if (a < 0x6000) {
            areaEnd = 0x6000;
            image = 0;
            offset = static_cast<std::uint32_t>(a & 0x1FFF);
        } else if (a < 0x7000) {
            areaEnd = 0x7000;
            offset = 0x10000u + static_cast<std::uint32_t>(a & 0x1FFF);
        } else {
            areaEnd = 0x8000;
            offset = PageOffset(page >= 0 ? page : (Bit(6) ? m_fixedPage : m_page), a);
        }
        const int n = std::min(end, areaEnd) - a;
        moved += MovePiece(m_images[image], out, data, static_cast<std::size_t>(a - address), offset, n);
        a += n;
    }
    return moved;
}

int CKarteCard::ReadBlock(ByteString& out, int space, int address, int count, int page) {
    return Transfer(&out, nullptr, space, address, count, page);
}

int CKarteCard::WriteBlock(const ByteString& data, int space, int address, int count, int page) {
    // Cut to the bytes at hand, so that Transfer does not ask for more than data holds.
    count = std::min(count, static_cast<int>(data.size()));
    return Transfer(nullptr, &data, space, address, count, page);
}

void CKarteCard::Serialize(plat::CArchive& ar, int apply) {
    if (ar.IsStoring()) {
        CGromCard::Serialize(ar, apply);
        ar.WriteValue<std::uint16_t>(m_gramBase);
        ar.WriteValue<std::int32_t>(m_fixedPage);
        return;
    }
    // The GROM card's part is read here too, so that a record cut short changes nothing.
    const CardRecord record = LoadCard(ar);
    const auto portBase = ar.ReadValue<std::uint16_t>();
    const auto first = ar.ReadValue<std::uint16_t>();
    const auto end = ar.ReadValue<std::uint16_t>();
    const auto last = ar.ReadValue<std::uint16_t>();
    const auto time = ar.ReadValue<std::int32_t>();
    const auto gramBase = ar.ReadValue<std::uint16_t>();
    const auto fixedPage = ar.ReadValue<std::int32_t>();
    // With apply 0 the record has been read through all the same, so the archive stands behind it
    // while the card keeps its state.
    if (!apply || ar.Failed()) return;
    ApplyCard(record);
    m_portBase = portBase;
    m_gromFirst = first;
    m_gromEnd = end;
    m_lastOffset = last;
    m_gromAccessTime = time;
    m_gramBase = gramBase;
    m_fixedPage = fixedPage;
}
