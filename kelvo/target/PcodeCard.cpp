/*
 * Serves a banked ROM window with GROM ports set into it. Decode picks image and offset for a bus
 * access and flags the ports, whose handling is inherited from CGromCard. The bank itself is CRU
 * output bit 4; m_page is a copy that Decode and SetPage refresh. Transfer moves blocks without
 * decoding, so it also reaches the ROM bytes behind the ports.
 */
#include "kelvo/target/PcodeCard.h"

#include <algorithm>

#include "kelvo/target/CardBlocks.h"

namespace {

bool IsPort(int address) {
    return address == 0x5BFC || address == 0x5BFE || address == 0x5FFC || address == 0x5FFE;
}

}  // namespace

CPcodeCard::CPcodeCard() { SetDefaults(); }

void CPcodeCard::SetDefaults() {
    m_gromPort = 0;
    m_gromFirst = 0;
    m_gromEnd = 0xFFFF;
    // Eight 6 KB GROMs: after >17FF comes >0800.
    m_lastOffset = 0x17FF;
    m_portBase = 0x5BFC & 0x9BFC;
    m_gromAccessTime = 0;
    m_page = 0;
    CGromCard::Reset(3);
}

int CPcodeCard::Init(int id, const std::string& name, int cruBase, int switchedOn,
                     const std::string& file0, std::uint32_t size0, int type0,
                     const std::string& file1, std::uint32_t size1, int type1) {
    SetDefaults();
    CGromCard::Init(id, name, cruBase, switchedOn, file0, size0, type0, 0, 0xFFFF, 0x17FF, 0x5BFC);
    CCard::Init(id, name, cruBase, switchedOn, file0, size0, type0, file1, size1, type1);
    // Set again after the base calls, so that 0 holds whatever they leave here.
    m_gromAccessTime = 0;
    return 1;
}

int CPcodeCard::Decode(int address, int) {
    if (m_switchedOn < 1 || !(m_cruOut & 1) || address < 0x4000 || address >= 0x6000) return 0;
    m_page = Bank();
    // Tested before the ROM, as the ports hide its bytes in both banks.
    if (IsPort(address)) {
        m_image = 0;
        m_gromPort = 1;
        m_offset = m_gromAddress;
        return 1;
    }
    m_image = 1;
    m_gromPort = 0;
    // The mask >1FFF keeps the >1000 of the upper window: >5000 gives offset >1000 in bank 0 and
    // >2000 in bank 1.
    m_offset = address < 0x5000 ? static_cast<std::uint32_t>(address & 0xFFF)
                                : static_cast<std::uint32_t>(m_page * 0x1000 + (address & 0x1FFF));
    return 1;
}

// The translation leaves the bits that choose the card alone, so other cards' addresses
// are turned away before it: every switch-bit read of the bus passes here.
int CPcodeCard::CruWrite(int cruAddress, int value, int bitCount, int side) {
    if ((cruAddress & 0xFF00) != m_cruBase) return 0;
    return CCard::CruWrite(TranslateCru(cruAddress), value, bitCount, side);
}

int CPcodeCard::CruRead(int cruAddress, int& value, int bitCount, int side) {
    if ((cruAddress & 0xFF00) != m_cruBase) return 0;
    return CCard::CruRead(TranslateCru(cruAddress), value, bitCount, side);
}

// Returns the bank from before the call; -1 just asks for it. m_page takes the page whole, the CRU
// bit only its bit 0, so page 3 selects bank 1.
int CPcodeCard::SetPage(int, int page) {
    const int old = Bank();
    m_page = old;
    if (page != -1) {
        m_page = page;
        m_cruOut = (m_cruOut & ~0x10u) | (static_cast<std::uint32_t>(page & 1) << 4);
    }
    return old;
}

int CPcodeCard::Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page) {
    if (count < 1) return 0;
    if (space == 2) {
        if (address < 0 || address > 0xFFFF) return 0;
        count = std::min(count, 0x10000 - address);
        return MovePiece(m_images[0], out, data, 0, static_cast<std::uint32_t>(address), count);
    }
    if (space != 0 || address < 0x4000 || address >= 0x6000) return 0;
    // A negative page means the bank last noted in m_page. Bit 0 alone counts, which keeps the
    // offset below >3000.
    const int bank = (page >= 0 ? page : m_page) & 1;
    const int end = std::min(0x6000, address + count);
    int moved = 0;
    // Split at >5000, where the bank begins to matter: in bank 1, >200 bytes from >4F00 are >100
    // at offset >0F00 and >100 at >2000.
    for (int a = address; a < end;) {
        const int areaEnd = a < 0x5000 ? 0x5000 : 0x6000;
        const std::uint32_t offset = a < 0x5000 ? static_cast<std::uint32_t>(a & 0xFFF)
                                                : static_cast<std::uint32_t>(0x1000 + bank * 0x1000 + (a & 0xFFF));
        const int n = std::min(end, areaEnd) - a;
        moved += MovePiece(m_images[1], out, data, static_cast<std::size_t>(a - address), offset, n);
        a += n;
    }
    return moved;
}

int CPcodeCard::ReadBlock(ByteString& out, int space, int address, int count, int page) {
    return Transfer(&out, nullptr, space, address, count, page);
}

int CPcodeCard::WriteBlock(const ByteString& data, int space, int address, int count, int page) {
    count = std::min(count, static_cast<int>(data.size()));
    return Transfer(nullptr, &data, space, address, count, page);
}
