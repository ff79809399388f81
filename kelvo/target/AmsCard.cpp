/*
 * Emulates a paged memory card: the top four bits of a 16-bit address choose a mapper register,
 * and the page number in it chooses a 4 KB block of an image. Processor accesses go through
 * Decode, which leaves its result in m_image and m_offset for ReadWord and WriteWord; an image of
 * -1 stands for the mapper registers themselves. Block transfers walk their range without Decode
 * but share MappedPage and Place with it. The card type sets the page width and the areas that
 * answer, and only typeHyperAms spreads its pages over chip slots.
 */
#include "kelvo/target/AmsCard.h"

#include <algorithm>

#include "kelvo/target/CardBlocks.h"

#include "platform/Archive.h"

namespace {

// Default chips: four RAM, one EEPROM, three RAM, then eight empty slots.
constexpr int kDefaultSlots[16] = {0, 0, 0, 0, 1, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};

}  // namespace

CAmsCard::CAmsCard() {
    std::copy(std::begin(kDefaultSlots), std::end(kDefaultSlots), m_slotType);
    m_dip[2] = 1;
    NumberSlots();
}

int CAmsCard::Init(int id, const std::string& name, int cruBase, int switchedOn,
                   const std::string& file0, std::uint32_t size0, int type0,
                   const std::string& file1, std::uint32_t size1, int type1) {
    NumberSlots();
    CCard::Init(id, name, cruBase, switchedOn, file0, size0, type0, file1, size1, type1);
    return 1;
}

// RAM and EEPROM chips are counted apart because each kind has its own image. With the default
// slots, slot 4 is EEPROM 0 and slots 5 to 7 are RAM 4 to 6. The 0 of an empty slot is not used,
// since Place looks at the type first.
void CAmsCard::NumberSlots() {
    int ram = 0;
    int eeprom = 0;
    for (int s = 0; s < 16; ++s) {
        if (m_slotType[s] == 0)
            m_slotIndex[s] = ram++;
        else if (m_slotType[s] > 0)
            m_slotIndex[s] = eeprom++;
        else
            m_slotIndex[s] = 0;
    }
}

// At 4 KB a page these masks reach 512 KB, 1 MB and 16 MB.
int CAmsCard::PageMask() const {
    switch (m_cardType) {
    case typeAms: return 0x7F;
    case typeSuperAms: return 0xFF;
    default: return 0xFFF;
    }
}

// With Bit(1) off an address maps to itself: 0xA123 is in page 10. The mask also drops the 0x80
// that WriteWord adds to typeAms registers.
int CAmsCard::MappedPage(int address) const {
    const int bank = (address >> 12) & 15;
    return (Bit(1) ? m_mapper[bank] : bank) & PageMask();
}

// Returns the image, 0 for RAM or 1 for EEPROM, or -1 for an empty slot, which leaves offset
// unset. On typeHyperAms, page bits 1, 3, 10 (inverted) and 11 pick the slot, and the others place
// the block within a 1 MB chip. With m_link1 set and Bit(3) off, page 0x1A gives slot 7, by
// default RAM chip 6, and offset 0x604000 plus the low address bits.
int CAmsCard::Place(int address, int page, std::uint32_t& offset) const {
    const auto low = static_cast<std::uint32_t>(address & 0xFFF);
    if (m_cardType != typeHyperAms) {
        // The pages simply follow each other in image 0: page 0x12 at address 0xA345 gives offset
        // 0x12345.
        offset = static_cast<std::uint32_t>(page & PageMask()) * 0x1000 + low;
        return 0;
    }
    const auto p = static_cast<std::uint32_t>(page & 0xFFF);
    auto bit = [p](int n) { return (p >> n) & 1; };
    std::uint32_t slot = bit(1) + 2 * bit(3) + 4 * (1 - bit(10)) + 8 * bit(11);
    if (!m_link1)
        slot &= 3;
    else if (!m_link2)
        slot &= 7;
    // As bit 10 counts inverted, page 0 falls in slot 4 when m_link1 is set, by default the
    // EEPROM; with Bit(3) on it falls in slot 0, RAM.
    if (Bit(3)) slot &= 3;
    const int type = m_slotType[slot];
    if (type < 0) return -1;
    // A chip number from a workspace may lie far past the image: it must not wrap back into it.
    const std::int64_t at = static_cast<std::int64_t>(m_slotIndex[slot]) * 0x100000 + low + bit(0) * 0x1000 +
                            bit(2) * 0x2000 + (p & 0x3F0) * 0x400;
    offset = at >= 0 && at < kPastImage ? static_cast<std::uint32_t>(at) : kPastImage;
    return type == 0 ? 0 : 1;
}

CAmsCard::Area CAmsCard::ProcessorArea(int address) const {
    const bool registers = address >= 0x4000 && address < 0x6000;
    if (m_cardType != typeHyperAms) {
        if (registers) return Bit(0) ? areaRegisters : areaNone;
        if (address >= 0xA000) return areaMapped;
        if (m_cardType == typeSuperAms && address >= 0x2000 && address < 0x4000) return areaMapped;
        return areaNone;
    }
    if (address < 0x2000) return m_dip[1] && !Bit(2) ? areaMapped : areaNone;
    if ((address >= 0x2000 && address < 0x4000) || address >= 0xA000) return m_dip[2] ? areaMapped : areaNone;
    // The registers answer at the top 32 bytes whatever Bit(4) says; Bit(4) spreads them over the
    // whole 8 KB.
    if (registers) return address >= 0x5FE0 || Bit(4) ? areaRegisters : areaMapped;
    if (address < 0x8000) return areaMapped;
    if (address < 0x8400) return m_dip[0] && !Bit(6) ? areaMapped : areaNone;
    return areaNone;
}

// On 0 the members m_image and m_offset keep the values of an earlier access, so callers must test
// the result before using them.
int CAmsCard::Decode(int address, int) {
    if (m_switchedOn < 1) return 0;
    address &= 0xFFFF;
    switch (ProcessorArea(address)) {
    case areaRegisters:
        m_image = -1;
        m_offset = 0;
        return 1;
    case areaMapped: {
        std::uint32_t offset = 0;
        const int image = Place(address, MappedPage(address), offset);
        if (image < 0) return 0;
        m_image = image;
        m_offset = offset;
        return 1;
    }
    default:
        return 0;
    }
}

int CAmsCard::ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) {
    if (!Decode(address, -1)) return 0;
    if (m_image >= 0) return CCard::ReadWord(address, value, accessTime, delta);
    // The sixteen word registers repeat every 32 bytes: 0x4002 and 0x4022 both give register 1.
    const std::uint16_t reg = m_mapper[(address & 0x1E) / 2];
    value = m_cardType == typeAms ? static_cast<std::uint16_t>((reg & 0x7F) | 0x80)
                                  : static_cast<std::uint16_t>(reg & 0xFF);
    // The longest time wins: a slower one already noted by the caller stays.
    if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
    return 1;
}

int CAmsCard::WriteWord(int address, std::uint16_t value, int* accessTime) {
    if (!Decode(address, -1)) return 0;
    if (m_image >= 0) return CCard::WriteWord(address, value, accessTime);
    std::uint16_t& reg = m_mapper[(address & 0x1E) / 2];
    switch (m_cardType) {
    case typeAms: reg = static_cast<std::uint16_t>((value & 0x7F) | 0x80); break;
    case typeSuperAms: reg = static_cast<std::uint16_t>(value & 0xFF); break;
    default: reg = static_cast<std::uint16_t>(value & 0xFFF); break;
    }
    if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
    return 1;
}

// Returns the page in force before the call; a page of -1 only asks. A new page goes into the
// register even with Bit(1) off, but MappedPage does not use it until that bit is on.
int CAmsCard::SetPage(int address, int page) {
    const int bank = (address >> 12) & 15;
    const int old = Bit(1) ? (m_mapper[bank] & 0xFFF) : bank;
    m_page = old;
    if (page != -1) {
        const int masked = page & PageMask();
        m_mapper[bank] = static_cast<std::uint16_t>(masked);
        m_page = masked;
    }
    return old;
}

int CAmsCard::Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page) {
    if (space != 0 || count < 1 || address < 0 || address > 0xFFFF) return 0;
    const bool hyper = m_cardType == typeHyperAms;
    // A page given by the caller overrides Bit(2) and Bit(6) below, but not the m_dip switches.
    const bool explicitPage = page >= 0;
    const int end = std::min(0x10000, address + count);
    int moved = 0;
    for (int a = address; a < end;) {
        // A page holds for one 4 KB block only, so the range is cut at each border: 0x300 bytes
        // from 0x2F00 go as 0x100 and then 0x200.
        const int pieceEnd = std::min(end, (a & 0xF000) + 0x1000);
        const int n = pieceEnd - a;
        bool mapped = false;
        if (hyper) {
            // Reaching the registers ends the transfer, whereas an unmapped area is only stepped
            // over and adds nothing to the count.
            if (a >= 0x4000 && a < 0x6000 && (a >= 0x5FE0 || Bit(4))) break;
            if (a < 0x2000) {
                if (Bit(2) && !explicitPage) break;
                mapped = m_dip[1] != 0;
            } else if (a < 0x4000 || a >= 0xA000) {
                mapped = m_dip[2] != 0;
            } else if (a < 0x8000) {
                mapped = true;
            } else if (a < 0x8400) {
                mapped = m_dip[0] && (explicitPage || !Bit(6));
            }
        } else {
            mapped = a >= 0xA000 || (m_cardType == typeSuperAms && a >= 0x2000 && a < 0x4000);
        }
        if (mapped) {
            const int p = explicitPage ? (page & PageMask()) : MappedPage(a);
            std::uint32_t offset = 0;
            const int image = Place(a, p, offset);
            if (image >= 0) {
                moved += MovePiece(m_images[image], out, data, static_cast<std::size_t>(a - address), offset, n);
            }
        }
        a = pieceEnd;
    }
    return moved;
}

int CAmsCard::ReadBlock(ByteString& out, int space, int address, int count, int page) {
    return Transfer(&out, nullptr, space, address, count, page);
}

int CAmsCard::WriteBlock(const ByteString& data, int space, int address, int count, int page) {
    // Empty data makes the count 0, which Transfer answers with 0.
    count = std::min(count, static_cast<int>(data.size()));
    return Transfer(nullptr, &data, space, address, count, page);
}

void CAmsCard::Serialize(plat::CArchive& ar, int apply) {
    if (ar.IsStoring()) {
        StoreCard(ar);
        ar.WriteValue<std::int32_t>(m_cardType);
        ar.WriteValue<std::int32_t>(m_link1);
        ar.WriteValue<std::int32_t>(m_link2);
        for (int s = 0; s < 16; ++s) {
            ar.WriteValue<std::int32_t>(m_slotType[s]);
            ar.WriteValue<std::int32_t>(m_slotIndex[s]);
        }
        return;
    }
    // Everything is read before anything is set, in the order it was stored. With apply at 0 the
    // archive still moves past this card's data, and after a failed read the card keeps its state.
    const CardRecord record = LoadCard(ar);
    const int cardType = ar.ReadValue<std::int32_t>();
    const int link1 = ar.ReadValue<std::int32_t>();
    const int link2 = ar.ReadValue<std::int32_t>();
    int types[16];
    int indexes[16];
    for (int s = 0; s < 16; ++s) {
        types[s] = ar.ReadValue<std::int32_t>();
        indexes[s] = ar.ReadValue<std::int32_t>();
    }
    if (!apply || ar.Failed()) return;
    ApplyCard(record);
    m_cardType = cardType;
    m_link1 = link1;
    m_link2 = link2;
    std::copy(std::begin(types), std::end(types), m_slotType);
    // The chip numbers are taken as stored, not counted again, which is why Place checks their
    // range.
    std::copy(std::begin(indexes), std::end(indexes), m_slotIndex);
}
