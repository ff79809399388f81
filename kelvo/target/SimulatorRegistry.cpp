// Finding devices by number, name, CRU base and address, and the debugger's untimed
// access to device memory and CRU bits.
#include <algorithm>

#include "kelvo/common/Types.h"
#include "kelvo/target/Simulator.h"

namespace {

// Short names by DeviceId, for devices whose class is not built yet.
const char* const kShortNames[11] = {"",       "HRD",    "IDE",   "USBSM",     "AMS",   "RS232",
                                     "MEM32K", "PCODE", "CONSOLE", "CARTRIDGE", "GKARTE"};

// Indexed by device number, whose order is not that of the slots. Entry 0 only fills the place of
// "no device": Card turns 0 away before it looks here.
const CSimulator::Slot kSlotOfId[11] = {
    CSimulator::slotCount, CSimulator::slotRamdisk, CSimulator::slotIde,   CSimulator::slotUsbsm,
    CSimulator::slotSams,  CSimulator::slotRs232,   CSimulator::slotMem32k, CSimulator::slotPcode,
    CSimulator::slotConsole, CSimulator::slotCartridge, CSimulator::slotKarte};

// DeviceAt asks in this order.
const int kDeviceAtIds[10] = {9, 1, 2, 4, 5, 6, 3, 7, 10, 8};

// The range must match the cases of GromCard. DeviceAt keeps a narrower set of its own, without 7,
// when it hands a GROM address to Decode.
bool IsGromDevice(int id) { return id >= 7 && id <= 10; }

}  // namespace

CGromCard* CSimulator::GromCard(int device) const {
    switch (device) {
    case 7: return m_pcode;
    case 8: return m_console;
    case 9: return m_cartridge;
    case 10: return m_karte;
    default: return nullptr;
    }
}

// Null stands both for a number outside 1 to 10 and for an empty slot, so callers can pass on a 0
// or -1 from a failed search and need just the one test.
CCard* CSimulator::Card(int device) const {
    if (device < 1 || device > 10) return nullptr;
    return m_devices[kSlotOfId[device]].get();
}

// Takes a whole CRU address where CruOut works one out from R12, and leaves out the conflict
// report, the log, the counts and the breakpoints. Device time is settled first, so that the cards
// take the bits at the present moment. The result is the sum of the cards' answers.
int CSimulator::WriteCru(int cruAddress, int value, int bitCount, int side) {
    CatchUpDevices();
    int answers = 0;
    CruWritten();
    for (std::size_t i = 0; i < m_used.cru; ++i)
        answers += m_cruOrder[i]->CruWrite(cruAddress, value, bitCount, side);
    return answers;
}

// When two cards share a base, the lower device number wins.
int CSimulator::DeviceFromCruBase(int cruBase) {
    for (int id = 1; id <= 10; ++id)
        if (const CCard* card = Card(id); card && card->m_cruBase == cruBase) return id;
    return -1;
}

// The first card in kDeviceAtIds order that decodes the address settles the result, so overlapping
// devices are not reported here. A gromAddress of -1 asks about the CPU address alone. On a result
// of 0 neither cruBase nor page is written: callers preset them.
int CSimulator::DeviceAt(int address, int* cruBase, int* page, int gromAddress) {
    SetEepromBank();
    for (int id : kDeviceAtIds) {
        CCard* card = Card(id);
        if (!card) continue;
        const bool grom = id == 8 || id == 9 || id == 10;
        if (!card->Decode(address, grom ? gromAddress : -1)) continue;
        if (gromAddress != -1 && !(GromCard(id) && GromCard(id)->HoldsGrom(gromAddress))) return 0;
        if (cruBase) *cruBase = card->m_cruBase;
        if (page) *page = GetDevicePage(address, id);
        return id;
    }
    return 0;
}

// Device 0 means whichever device answers at the address. If none does, DeviceAt's 0 finds no card
// and the result is -1.
int CSimulator::DevicePage(int newPage, int address, int device) {
    CatchUpDevices();
    if (device == 0) device = DeviceAt(address, nullptr, nullptr, -1);
    CCard* card = Card(device);
    if (!card) return -1;
    if (device == 8) SetEepromBank();
    return card->SetPage(address, newPage);
}

// Both pointers are in and out: a null base is read from kGplBase, a device of 0 is looked up, and
// the values used are written back. ReadOther and WriteOther therefore pass a copy of their
// address.
int CSimulator::GetGromAddress(int* base, int* device, int gromAddress) {
    int b = base ? *base : static_cast<int>(ReadMemory(kGplBase, nullptr));
    // Without a GROM address the port is turned into its address-read port, for example >9800 into
    // >9802, and the caller gets that base back.
    if (gromAddress < 0) b |= 2;
    int d = device && *device ? *device : DeviceAt(b, nullptr, nullptr, gromAddress);
    int result = -1;
    if (d == 11 || d == 12) {
        result = gromAddress;
    } else if (CGromCard* card = GromCard(d)) {
        // Base 0 means the device's own port; the read-address bit set above is kept.
        if ((b & ~2) == 0) b = card->DefaultGromBase() | (b & 2);
        // The card's own counter counts only if the card answers at this base. Otherwise the
        // cartridge port hands back the caller's address and the other cards leave -1.
        if (card->Decode(b, -1))
            result = card->m_gromAddress;
        else if (d == 9)
            result = gromAddress;
    } else {
        d = 0;
    }
    if (base) *base = b;
    if (device) *device = d;
    return result;
}

// Sets the counter in each GROM device that answers at the base, not just in the first. Base 0
// reaches the console and m_karte without decoding; a negative base is read from kGplBase.
void CSimulator::SetGromAddress(int gromAddress, int base) {
    if (base < 0) base = static_cast<int>(ReadMemory(kGplBase, nullptr));
    const auto g = static_cast<std::uint16_t>(gromAddress);
    if (m_pcode && m_pcode->Decode(base, -1)) m_pcode->m_gromAddress = g;
    if (m_console && (base == 0 || m_console->Decode(base | 2, -1))) m_console->m_gromAddress = g;
    if (m_cartridge) m_cartridge->SetGromAddressFor(gromAddress, base);
    if (m_karte && (base == 0 || m_karte->Decode(base | 2, -1))) m_karte->m_gromAddress = g;
}

// GROM space has device numbers of its own, which are translated before the range check; 0 is left
// alone and gives an empty name.
std::string CSimulator::GetDeviceName(int device, int space) {
    if (space == spaceGrom && device != 0) device = device::FromGromDevice(device);
    if (device < 1 || device > 10) return {};
    if (const CCard* card = Card(device)) return card->m_name;
    return kShortNames[device];
}

int CSimulator::GetCruBase(int device) {
    const CCard* card = Card(device);
    return card ? card->m_cruBase.Value() : -1;
}

// Compares with the installed card's name, or with the short name where the slot is empty. The
// match is exact, including case.
int CSimulator::DeviceFromName(const std::string& name) {
    for (int id = 1; id <= 10; ++id)
        if (GetDeviceName(id, spaceCpu) == name) return id;
    return -1;
}

namespace {

struct Pieces {
    int address[2];
    int count[2];
    int n;
};

// A request that runs past the end of its 2 KB block is served in two pieces.
Pieces Split(int address, int count) {
    Pieces p{};
    // For address >27F0 and count >20 the block ends at >2800, giving >10 bytes at >27F0 and >10
    // at >2800. From >FFF0 the second piece wraps round to >0000. It takes all that remains,
    // however long.
    const int blockEnd = (address & 0xF800) + 0x800;
    if (address + count > blockEnd) {
        p.address[0] = address;
        p.count[0] = blockEnd - address;
        p.address[1] = blockEnd & 0xFFFF;
        p.count[1] = count - p.count[0];
        p.n = 2;
    } else {
        p.address[0] = address;
        p.count[0] = count;
        p.n = 1;
    }
    return p;
}

}  // namespace

int CSimulator::ReadDeviceMemory(ByteString& out, int space, int address, int count, int device, int page) {
    CatchUpDevices();
    out.clear();
    if (count <= 0) return 0;
    address &= 0xFFFF;
    const Pieces p = Split(address, count);
    int total = 0;
    if (space == spaceCpu) {
        for (int i = 0; i < p.n; ++i) {
            // What the first piece finds stays in device and page and serves the second as well,
            // which is looked up again only if the page is still -1.
            if ((i == 0 && (device == 0 || page == -1)) || (i == 1 && page == -1)) {
                int found = -1;
                const int d = DeviceAt(p.address[i], nullptr, &found, -1);
                if (device == 0) device = d;
                if (page < 0) page = found;
            }
            // Numbers from FirstCruSlot up name a device by its CRU base. If no card has that
            // base, the -1 finds no card and nothing is read.
            if (device >= device::FirstCruSlot) device = DeviceFromCruBase(CruBaseOfId(device));
            if (CCard* card = Card(device))
                total += card->ReadBlock(out, spaceCpu, p.address[i], p.count[i], page);
        }
    } else if (space == spaceVdp) {
        if (CCard* vdp = m_devices[slotVdp].get())
            for (int i = 0; i < p.n; ++i) total += vdp->ReadBlock(out, spaceVdp, p.address[i], p.count[i], page);
    } else if (space == spaceGrom) {
        // In GROM space the page argument carries the port base, and a negative one means the base
        // held at kGplBase. The null cycle pointer keeps this read out of the timing and the
        // instruments.
        const int base = page >= 0 ? page : static_cast<int>(ReadMemory(kGplBase, nullptr));
        if (device == 0)
            device = DeviceAt(base, nullptr, nullptr, p.address[0]);
        else
            device = device::FromGromDevice(device);
        if (device >= device::FirstCruSlot) device = DeviceFromCruBase(CruBaseOfId(device));
        if (IsGromDevice(device))
            if (CCard* card = Card(device))
                for (int i = 0; i < p.n; ++i)
                    total += card->ReadBlock(out, spaceGrom, p.address[i], p.count[i], base);
    }
    return total;
}

int CSimulator::WriteDeviceMemory(const ByteString& data, int space, int address, int count, int device, int page) {
    CatchUpDevices();
    // The count is cut to the data supplied, so the two slices below stay within it.
    count = std::min(count, static_cast<int>(data.size()));
    if (count <= 0) return 0;
    address &= 0xFFFF;
    const Pieces p = Split(address, count);
    ByteString piece[2];
    piece[0].assign(data.begin(), data.begin() + p.count[0]);
    if (p.n == 2) piece[1].assign(data.begin() + p.count[0], data.begin() + count);
    int total = 0;
    if (space == spaceCpu) {
        // Device and page are looked up once, at the first piece's address, and both pieces go
        // there; ReadDeviceMemory can look again for its second piece.
        if (device == 0 || page == -1) {
            int found = -1;
            const int d = DeviceAt(p.address[0], nullptr, &found, -1);
            if (device == 0) device = d;
            if (page < 0) page = found;
        }
        if (device >= device::FirstCruSlot) device = DeviceFromCruBase(CruBaseOfId(device));
        if (CCard* card = Card(device))
            for (int i = 0; i < p.n; ++i)
                total += card->WriteBlock(piece[i], spaceCpu, p.address[i], p.count[i], page);
    } else if (space == spaceVdp) {
        if (CCard* vdp = m_devices[slotVdp].get())
            for (int i = 0; i < p.n; ++i) total += vdp->WriteBlock(piece[i], spaceVdp, p.address[i], p.count[i], page);
    } else if (space == spaceGrom) {
        const int base = page >= 0 ? page : static_cast<int>(ReadMemory(kGplBase, nullptr));
        if (device == 0)
            device = DeviceAt(base, nullptr, nullptr, p.address[0]);
        else
            device = device::FromGromDevice(device);
        if (device >= device::FirstCruSlot) device = DeviceFromCruBase(CruBaseOfId(device));
        // A number that is not a GROM device's, such as 0 or -1 from a failed search, writes
        // nothing and leaves the total at 0.
        if (IsGromDevice(device))
            if (CCard* card = Card(device))
                for (int i = 0; i < p.n; ++i)
                    total += card->WriteBlock(piece[i], spaceGrom, p.address[i], p.count[i], base);
    }
    return total;
}
