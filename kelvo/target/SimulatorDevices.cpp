// Where the device classes meet the simulator.  A device whose class has landed is
// built here with one line (and its include); until then its slot stays empty and every
// device order skips it.
#include <memory>

#include "kelvo/target/Simulator.h"

#include "kelvo/target/AmsCard.h"
#include "kelvo/target/CartridgeCard.h"
#include "kelvo/target/IdeCard.h"
#include "kelvo/target/KarteCard.h"
#include "kelvo/target/Mem32kCard.h"
#include "kelvo/target/PcodeCard.h"
#include "kelvo/target/RamdiskCard.h"
#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/Tms9901Card.h"
#include "kelvo/target/UsbsmCard.h"
#include "kelvo/target/VdpCard.h"

namespace {

template <class T>
T* Adopt(std::unique_ptr<CCard>& slot, std::unique_ptr<T> card) {
    T* raw = card.get();
    slot = std::move(card);
    return raw;
}

}  // namespace

void CSimulator::CreateDevices() {
    // In member order: RS232, TMS9901, VDP, IDE, SAMS, USB-SM, p-code, GramKarte,
    // cartridge port, RAMdisk, 32K memory, console.
    Adopt(m_devices[slotRs232], std::make_unique<CRS232Card>());
    m_tms9901 = Adopt(m_devices[slotTms9901], std::make_unique<C9901Card>());
    m_vdp = Adopt(m_devices[slotVdp], std::make_unique<CVdpCard>());
    m_devices[slotIde] = std::make_unique<CIdeCard>();
    m_devices[slotSams] = std::make_unique<CAmsCard>();
    m_devices[slotUsbsm] = std::make_unique<CUsbsmCard>();
    m_devices[slotPcode] = std::make_unique<CPcodeCard>();
    m_devices[slotKarte] = std::make_unique<CKarteCard>();
    m_devices[slotCartridge] = std::make_unique<CCartridgeCard>();
    m_devices[slotRamdisk] = std::make_unique<CRamdiskCard>();
    m_devices[slotMem32k] = std::make_unique<CMem32kCard>();
    m_console = Adopt(m_devices[slotConsole], std::make_unique<CConsoleCard>());
}

// Of the devices in memory only the VDP and the IDE and USB-SM cards tick; the two cards
// take the counted time in when they settle (CardTime.h).
int CSimulator::VdpReadPort(int address, std::uint16_t& value, int* accessTime) {
    CatchUpDevices();
    return m_vdp ? m_vdp->ReadPort(address, value, accessTime) : 0;
}

int CSimulator::VdpWritePort(int address, std::uint16_t value, int* accessTime) {
    CatchUpDevices();
    return m_vdp ? m_vdp->WritePort(address, value, accessTime) : 0;
}

int CSimulator::VdpAddress() const { return m_vdp ? m_vdp->m_address : 0; }

CCard* CSimulator::InstallDevice(Slot slot, std::unique_ptr<CCard> card) {
    m_cardTime.Settle();  // while the devices time was counted for are still there
    CCard* raw = card.get();
    if (raw) raw->SetFolder(m_folder);
    m_devices[slot] = std::move(card);
    if (slot == slotConsole) m_console = dynamic_cast<CConsoleCard*>(raw);
    if (slot == slotTms9901) m_tms9901 = dynamic_cast<C9901Card*>(raw);
    if (slot == slotVdp) m_vdp = dynamic_cast<CVdpCard*>(raw);
    BuildOrders();
    return raw;
}
