/*
 * Simulates a cartridge port whose slots each pair a GROM image, at an even index of m_images,
 * with a banked ROM image at the odd index after it. Decode turns an address into slot, image and
 * offset and leaves them in fields. In multi-base mode the GROM port address picks the slot, and
 * ROM accesses follow the slot last picked; otherwise the switch m_slot picks both. The GROM
 * address lives in m_savedGrom between port accesses: Decode loads it, and ReadWord and WriteWord
 * store it back.
 */
#include "kelvo/target/CartridgeCard.h"

#include <algorithm>

#include "kelvo/target/CardBlocks.h"
#include "platform/Archive.h"

namespace {

bool InGromPorts(int address) { return address >= 0x9800 && address <= 0x9FFF; }
bool InRom(int address) { return address >= 0x6000 && address < 0x8000; }

// GROM end by the size of a slot's GROM image, largest first.
struct GromEndRow {
    // The compare is strict: an image of >6000 bytes fails the >6000 row and takes >BFFF from the
    // next, its last address when it starts at >6000.
    std::uint32_t above;
    int end;
};
constexpr GromEndRow kGromEnds[] = {
    {0x8000, 0xFFFF}, {0x6000, 0xDFFF}, {0x4000, 0xBFFF}, {0x2000, 0x9FFF}, {0, 0x7FFF},
};

}  // namespace

CCartridgeCard::CCartridgeCard() { SetDefaults(); }

void CCartridgeCard::SetDefaults() {
    m_slot = 0;
    m_multiBase = 1;
    m_currentSlot = 0;
    std::fill(std::begin(m_romBank), std::end(m_romBank), 0);
    m_gromBase[0] = 0x9800;
    m_gromBase[1] = 0x9808;
    m_gromBase[2] = 0x9828;
    std::fill(std::begin(m_savedGrom), std::end(m_savedGrom), 0);
    m_gromPort = 0;
    m_gromFirst = 0x6000;
    m_gromEnd = 0xFFFF;
    m_lastOffset = 0xFFFF;
    m_portBase = 0x9800;
    m_gromAccessTime = 2235;
    CGromCard::Reset(3);
}

int CCartridgeCard::Init(int id, const std::string& name, int cruBase, int switchedOn,
                         const std::string& file0, std::uint32_t size0, int type0,
                         const std::string& file1, std::uint32_t size1, int type1) {
    SetDefaults();
    CGromCard::Init(id, name, cruBase, switchedOn, file0, size0, type0, 0x6000, 0xFFFF, 0xFFFF, 0x9800);
    // The GROM set-up takes a single file, so the base set-up follows to link file1 as image 1,
    // the ROM of the first slot.
    CCard::Init(id, name, cruBase, switchedOn, file0, size0, type0, file1, size1, type1);
    m_gromAccessTime = 2235;
    return 1;
}

int CCartridgeCard::GromEndFor(std::uint32_t size) {
    for (const GromEndRow& row : kGromEnds)
        if (size > row.above) return row.end;
    // Only size 0 gets here, as any other size is above the last row's 0.
    return 0x7FFF;
}

int CCartridgeCard::RomSlot() const {
    if (m_multiBase) return m_currentSlot >= 0 && m_currentSlot < kSlots ? m_currentSlot : -1;
    return SwitchValid() ? m_slot : -1;
}

int CCartridgeCard::SlotOfBase(int address) const {
    // The mask drops the bits that tell read from write port and data from address port, so all
    // ports of one base compare equal: >9C2A becomes >9828 and finds the slot with that base. If
    // two slots share a base, the lower one wins.
    for (int s = 0; s < kSlots; ++s)
        if ((m_gromBase[s] & 0x9BFC) == (address & 0x9BFC)) return s;
    return -1;
}

int CCartridgeCard::Decode(int address, int gromAddress) {
    if (!SwitchValid()) return 0;
    if (InRom(address)) {
        const int s = RomSlot();
        if (s < 0) return 0;
        m_currentSlot = s;
        if (!Exists(Rom(s))) return 0;
        // The page shows the full bank number while the offset uses only its low two bits: bank 5
        // at >6010 gives page 5 and offset >2010.
        const int bank = m_romBank[s];
        m_page = bank;
        m_image = 2 * s + 1;
        // The processor reaches four banks, whatever the bank number.
        m_offset = static_cast<std::uint32_t>((bank & 3) * 0x2000 + (address & 0x1FFF));
        m_gromPort = 0;
        return 1;
    }
    if (InGromPorts(address)) {
        int s = m_slot;
        if (m_multiBase) {
            s = SlotOfBase(address);
            if (s < 0) return 0;
            m_portBase = static_cast<std::uint16_t>(m_gromBase[s] & 0x9BFC);
        } else {
            m_portBase = 0;
        }
        m_currentSlot = s;
        if (!Exists(Grom(s))) return 0;
        m_gromAddress = m_savedGrom[m_slot];
        // The subtraction wraps in 16 bits, so a GROM address below >6000 becomes an offset of
        // >A000 or more instead of a negative one.
        m_offset = static_cast<std::uint16_t>(m_gromAddress - 0x6000);
        m_gromEnd = static_cast<std::uint16_t>(GromEndFor(Grom(s).m_size));
        m_image = 2 * s;
        m_gromPort = 1;
        // The range matters only when a data port is asked about a particular GROM address. Asked
        // about >5000 the slot returns 0, though the fields above are already set.
        if ((address & 2) || gromAddress == -1) return 1;
        return gromAddress >= 0x6000 && gromAddress <= m_gromEnd;
    }
    return 0;
}

int CCartridgeCard::ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) {
    if (!InGromPorts(address)) return CGromCard::ReadWord(address, value, accessTime, delta);
    // Decode must come first, as it loads the saved GROM address that the base class then works
    // on; the address it leaves is saved again below.
    if (!Decode(address, -1)) return 0;
    const int answered = CGromCard::ReadWord(address, value, accessTime, delta);
    m_savedGrom[m_slot] = m_gromAddress;
    return answered;
}

int CCartridgeCard::WriteWord(int address, std::uint16_t value, int* accessTime) {
    if (InGromPorts(address)) {
        if (!Decode(address, -1)) return 0;
        const int answered = CGromCard::WriteWord(address, value, accessTime);
        m_savedGrom[m_slot] = m_gromAddress;
        return answered;
    }
    // Address bits 1 to 4 give the bank, whatever the data word: >6002 selects bank 1 and >601E
    // bank 15. Decode runs first because it settles m_currentSlot.
    if (InRom(address)) {
        if (!Decode(address, -1)) return 0;
        // Writing to the ROM space selects the bank, as the cartridge's latch does.
        m_romBank[m_currentSlot] = (address & 0x1E) / 2;
        m_page = m_romBank[m_currentSlot];
    }
    return CGromCard::WriteWord(address, value, accessTime);
}

int CCartridgeCard::SetPage(int, int page) {
    const int s = RomSlot();
    // Here -1 means that no slot is usable, and nothing is changed.
    if (s < 0) return -1;
    const int old = m_romBank[s];
    m_page = old;
    if (page != -1) {
        // The bank is stored uncut; it is masked only where an offset is formed.
        m_romBank[s] = page;
        m_page = page;
    }
    return old;
}

int CCartridgeCard::DefaultGromBase() const {
    if (m_multiBase && m_currentSlot >= 0 && m_currentSlot < kSlots) return m_gromBase[m_currentSlot];
    return 0x9800;
}

void CCartridgeCard::SetGromAddress(int gromAddress, int base) {
    const auto g = static_cast<std::uint16_t>(gromAddress);
    // A base picks the slot through Decode, and nothing changes if no slot answers. Base 0 means
    // none was given: the address is then set in any case and saved only for a usable slot.
    if (base != 0) {
        if (Decode(base | 2, -1)) {
            m_savedGrom[m_slot] = g;
            m_gromAddress = g;
        }
        return;
    }
    m_gromAddress = g;
    const int s = RomSlot();
    if (s >= 0) m_savedGrom[s] = g;
}

// Serves both directions: a non-null out reads, otherwise data is written.
int CCartridgeCard::Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page) {
    if (!SwitchValid() || count < 1) return 0;
    if (space == 0) {
        if (!InRom(address)) return 0;
        const int s = RomSlot();
        if (s < 0 || !Exists(Rom(s))) return 0;
        // A given page reaches all sixteen banks. Without one the current bank counts as it does
        // for the processor: addresses here carry only bits 13 and 14 above the 8 KB, so the AND
        // keeps the bank's low two bits. Bank 5 at >6010 gives >BFFF & >6010 = >2010.
        const std::uint32_t offset =
            page >= 0 ? static_cast<std::uint32_t>((page & 15) * 0x2000 + (address & 0x1FFF))
                      : static_cast<std::uint32_t>(((m_romBank[s] & 15) * 0x2000 + 0x1FFF) & address);
        // Stops at the end of the ROM window, so a transfer never runs on into the next bank: 32
        // bytes from >7FF0 become 16.
        count = std::min(count, 0x8000 - address);
        return MovePiece(Rom(s), out, data, 0, offset, count);
    }
    if (space == 2) {
        int s = m_slot;
        // For GROM, page is a port base rather than a bank, and 0 stands for the first slot.
        if (m_multiBase) s = page == 0 ? 0 : SlotOfBase(page);
        if (s < 0 || !Exists(Grom(s)) || address < 0x6000 || address > 0xFFFF) return 0;
        const int end = GromEndFor(Grom(s).m_size);
        if (address > end) return 0;
        count = std::min(count, end - address + 1);
        return MovePiece(Grom(s), out, data, 0, static_cast<std::uint32_t>(address - 0x6000), count);
    }
    return 0;
}

int CCartridgeCard::ReadBlock(ByteString& out, int space, int address, int count, int page) {
    return Transfer(&out, nullptr, space, address, count, page);
}

int CCartridgeCard::WriteBlock(const ByteString& data, int space, int address, int count, int page) {
    count = std::min(count, static_cast<int>(data.size()));
    return Transfer(nullptr, &data, space, address, count, page);
}

void CCartridgeCard::Serialize(plat::CArchive& ar, int apply) {
    if (ar.IsStoring()) {
        StoreCard(ar);
        ar.WriteValue<std::int32_t>(m_slot);
        ar.WriteValue<std::int32_t>(m_multiBase);
        for (std::uint16_t base : m_gromBase) ar.WriteValue<std::uint16_t>(base);
        return;
    }
    const CardRecord record = LoadCard(ar);
    const int slot = ar.ReadValue<std::int32_t>();
    const int multiBase = ar.ReadValue<std::int32_t>();
    std::uint16_t bases[kSlots];
    for (std::uint16_t& base : bases) base = ar.ReadValue<std::uint16_t>();
    // Both parts of the record have been read by now, so a failure in either leaves the device
    // unchanged. ROM banks and GROM addresses are not recorded and keep their values through a
    // load.
    if (!apply || ar.Failed()) return;
    ApplyCard(record);
    m_slot = slot;
    m_multiBase = multiBase;
    std::copy(std::begin(bases), std::end(bases), m_gromBase);
}
