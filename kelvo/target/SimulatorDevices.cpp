// Where the device classes meet the simulator.  A device whose class has landed is
// built here with one line; until then its slot stays empty and every device order
// skips it.
#include <memory>

#include "kelvo/target/Simulator.h"

#if __has_include("kelvo/target/VdpCard.h")
#include "kelvo/target/VdpCard.h"
#define KELVO_HAVE_VDP 1
#endif
#include "kelvo/target/AmsCard.h"
#include "kelvo/target/CartridgeCard.h"
#include "kelvo/target/KarteCard.h"
#include "kelvo/target/Mem32kCard.h"
#include "kelvo/target/PcodeCard.h"
#include "kelvo/target/RamdiskCard.h"
#if __has_include("kelvo/target/Tms9901Card.h")
#include "kelvo/target/Tms9901Card.h"
#define KELVO_HAVE_9901 1
#endif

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
#ifdef KELVO_HAVE_9901
    m_tms9901 = Adopt(m_devices[slotTms9901], std::make_unique<C9901Card>());
#endif
#ifdef KELVO_HAVE_VDP
    m_vdp = Adopt(m_devices[slotVdp], std::make_unique<CVdpCard>());
#endif
    m_devices[slotSams] = std::make_unique<CAmsCard>();
    m_devices[slotPcode] = std::make_unique<CPcodeCard>();
    m_devices[slotKarte] = std::make_unique<CKarteCard>();
    m_devices[slotCartridge] = std::make_unique<CCartridgeCard>();
    m_devices[slotRamdisk] = std::make_unique<CRamdiskCard>();
    m_devices[slotMem32k] = std::make_unique<CMem32kCard>();
    m_console = Adopt(m_devices[slotConsole], std::make_unique<CConsoleCard>());
}

int CSimulator::VdpReadPort([[maybe_unused]] int address, [[maybe_unused]] std::uint16_t& value,
                            [[maybe_unused]] int* accessTime) {
#ifdef KELVO_HAVE_VDP
    if (m_vdp) return m_vdp->ReadPort(address, value, accessTime);
#endif
    return 0;
}

int CSimulator::VdpWritePort([[maybe_unused]] int address, [[maybe_unused]] std::uint16_t value,
                             [[maybe_unused]] int* accessTime) {
#ifdef KELVO_HAVE_VDP
    if (m_vdp) return m_vdp->WritePort(address, value, accessTime);
#endif
    return 0;
}

int CSimulator::VdpAddress() const {
#ifdef KELVO_HAVE_VDP
    if (m_vdp) return m_vdp->m_address;
#endif
    return 0;
}

int CSimulator::Tms9901Interrupt(int lines) {
    CCard* tms9901 = m_devices[slotTms9901].get();
    return tms9901 ? tms9901->UpdateInterrupt(lines) : 0;
}

CCard* CSimulator::InstallDevice(Slot slot, std::unique_ptr<CCard> card) {
    CCard* raw = card.get();
    if (raw) raw->SetFolder(m_folder);
    m_devices[slot] = std::move(card);
    if (slot == slotConsole) m_console = dynamic_cast<CConsoleCard*>(raw);
#ifdef KELVO_HAVE_9901
    if (slot == slotTms9901) m_tms9901 = dynamic_cast<C9901Card*>(raw);
#endif
#ifdef KELVO_HAVE_VDP
    if (slot == slotVdp) m_vdp = dynamic_cast<CVdpCard*>(raw);
#endif
    BuildOrders();
    return raw;
}
