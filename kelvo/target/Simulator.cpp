/*
 * Sets up the simulated machine and does the work around its instructions: reset, interrupt entry,
 * passing time to the devices and recording their state. The constructor creates the devices,
 * gives them their initial values and has BuildOrders turn the slots into packed lists, one per
 * job, which the other methods walk. AdvanceTime serves the tick list, PendingInterrupt gathers
 * the interrupt lines into a level, and TakeInterrupt enters the routine for a level. Methods that
 * depend on device time call CatchUpDevices first, because time may have been counted but not yet
 * handed out.
 */
#include "kelvo/target/Simulator.h"

#include <typeinfo>

#include "kelvo/common/Types.h"
#include "kelvo/target/IdeCard.h"
#include "kelvo/target/Mem32kCard.h"
#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/UsbsmCard.h"
#include "kelvo/target/VdpCard.h"
#include "platform/Archive.h"

namespace {

// Indexed by device id: entries 1 to 10 match the ids given in kRoster and in the console's Init
// call.
const char* const kDeviceNames[13] = {
    "Current",     "Ramdisk",    "IDE card",    "USB-SM card", "SuperAMS",
    "RS232 card",  "32K memory", "p-code card", "Console",     "Cartridge",
    "GramKarte",   "PGram card", "HSGPL card",
};

// Initial values of the devices, in the order in which the constructor sets them up.
struct RosterEntry {
    // The slot finds the device in m_devices; the id is a separate numbering, so the RS232 card is
    // slot 0 but id 5.
    CSimulator::Slot slot;
    int id;
    const char* name;
    int cruBase;
    int switchedOn;
    const char* file0;
    std::uint32_t size0;
    int type0;
    const char* file1;
    std::uint32_t size1;
    int type1;
};

// The console has no entry because it has four images and an entry holds at most two. An empty
// file name with size 0 fills an unused place.
const RosterEntry kRoster[] = {
    {CSimulator::slotVdp, 0, "VDP", 0x2000, 2, "VdpRam.bin", 0x4000, CChip::ram, "", 0, CChip::rom},
    {CSimulator::slotMem32k, 6, "MEM32K", 0x2000, 2, "MemExp.bin", 0x8000, CChip::ram, "", 0, CChip::rom},
    {CSimulator::slotRamdisk, 1, "HRD", 0x1000, -1, "HrdDsr.bin", 0x2000, CChip::nvRam, "HrdDisk.bin", 0x400000, CChip::nvRam},
    {CSimulator::slotIde, 2, "IDE", 0x1D00, 1, "IdeRam.bin", 0x80000, CChip::nvRam, "IdeXram.bin", 0x1000, CChip::nvRam},
    {CSimulator::slotUsbsm, 3, "USBSM", 0x1800, 1, "UsbRom.bin", 0x400000, CChip::rom, "UsbRam.bin", 0x100000, CChip::ram},
    {CSimulator::slotSams, 4, "AMS", 0x1E00, -1, "AmsRam.bin", 0x1000000, CChip::ram, "AmsEeprom.bin", 0x1000000, CChip::eeprom},
    {CSimulator::slotKarte, 10, "GKARTE", 0x1700, -1, "GramKarteRom.bin", 0x2000, CChip::rom, "GramKarteRam.bin", 0x20000, CChip::ram},
    {CSimulator::slotPcode, 7, "PCODE", 0x1F00, -1, "pCodeGroms.bin", 0x10000, CChip::rom, "pCodeRom.bin", 0x3000, CChip::rom},
    {CSimulator::slotCartridge, 9, "CARTRIDGE", 0x2000, 2, "", 0, CChip::rom, "", 0, CChip::rom},
    {CSimulator::slotRs232, 5, "RS232", 0x1300, 2, "Rs232Rom.bin", 0x1000, CChip::rom, "", 0, CChip::none},
};

}  // namespace

// The order of steps matters: devices must exist and know the folder before InitDevices names
// their image files, and Reset walks a list that BuildOrders fills.
CSimulator::CSimulator(const std::filesystem::path& folder)
    : m_folder(folder.empty() ? std::filesystem::current_path() : folder) {
    m_cardTime.owner = this;
    CreateDevices();
    for (auto& card : m_devices)
        if (card) card->SetFolder(m_folder);
    for (int i = 0; i < 13; ++i) m_deviceNames[i] = kDeviceNames[i];
    InitDevices();
    BuildOrders();
    m_timeNs = 0;
    // Kind 3 is neither 0 nor 2, so the registers are loaded and the devices are reset as well.
    Reset(3);
}

// Time still held for the IDE and USB-SM cards is settled while they exist, and the pointers are
// cleared so that m_cardTime never refers to a destroyed card.
CSimulator::~CSimulator() {
    m_cardTime.Settle();
    m_cardTime.ide = nullptr;
    m_cardTime.usbsm = nullptr;
    for (int i = slotCount - 1; i >= 0; --i) m_devices[i].reset();
}

void CSimulator::InitDevices() {
    m_console->Init(8, "CONSOLE", 0x0400, 2, "ConsoleGroms.bin", 0x5800, CChip::rom,
                    "ConsoleRom.bin", 0x2000, CChip::rom, "ConsoleRam.bin", 0x0100, CChip::ram,
                    "ConsoleEeprom.bin", 0x4000, CChip::eeprom);
    // Device classes with a set-up of their own take these values as their base.
    for (const RosterEntry& e : kRoster) {
        CCard* card = m_devices[e.slot].get();
        if (!card) continue;
        card->Init(e.id, e.name, e.cruBase, e.switchedOn, e.file0, e.size0, e.type0, e.file1,
                   e.size1, e.type1);
    }
}

// Must run again whenever a slot changes, because the lists and direct pointers set here are
// copies of what m_devices holds at this moment.
void CSimulator::BuildOrders() {
    CatchUpDevices();  // with the devices the time was counted for
    CCard* const rs232 = m_devices[slotRs232].get();
    CCard* const tms9901 = m_devices[slotTms9901].get();
    CCard* const vdp = m_devices[slotVdp].get();
    CCard* const ide = m_devices[slotIde].get();
    CCard* const sams = m_devices[slotSams].get();
    CCard* const usbsm = m_devices[slotUsbsm].get();
    CCard* const pcode = m_devices[slotPcode].get();
    CCard* const karte = m_devices[slotKarte].get();
    CCard* const cartridge = m_devices[slotCartridge].get();
    CCard* const ramdisk = m_devices[slotRamdisk].get();
    CCard* const mem32k = m_devices[slotMem32k].get();
    CCard* const console = m_devices[slotConsole].get();
    m_rs232 = rs232;
    m_ide = ide;
    m_sams = sams;
    m_usbsm = usbsm;
    // The cast gives null both for an empty slot and for a device that is not a CGromCard, so one
    // null test covers both.
    m_pcode = dynamic_cast<CGromCard*>(pcode);
    m_karte = dynamic_cast<CGromCard*>(karte);
    m_cartridge = dynamic_cast<CGromCard*>(cartridge);
    m_ramdisk = ramdisk;
    m_mem32k = mem32k;

    m_resetOrder = {tms9901, vdp, console, ramdisk, ide, usbsm, rs232};
    m_tickOrder = {ide, usbsm, rs232, tms9901, vdp};
    m_interruptOrder = {ide, usbsm, vdp};
    // ReadCru keeps the last answer it gets, so where two devices answer the same address the
    // later one in this list wins.
    m_cruOrder = {tms9901, console, ramdisk, sams, ide, usbsm, pcode, karte, rs232};
    m_expansionOrder = {mem32k, sams};
    m_dsrOrder = {ramdisk, sams, ide, usbsm, karte, pcode, rs232};
    m_cartridgeOrder = {cartridge, ramdisk, karte, ide};
    m_gromRead = {cartridge, karte, console};
    m_gromWrite = {cartridge, console, karte};

    // Every order lists only built devices, so the loops need no null tests.
    auto pack = [](auto& order, std::size_t& used) {
        used = 0;
        // Packing in place works because the write index never passes the entry being read: {null,
        // A, B} becomes {A, B, null} with used at 2.
        for (CCard* c : order)
            if (c) order[used++] = c;
        for (std::size_t i = used; i < order.size(); ++i) order[i] = nullptr;
    };
    pack(m_resetOrder, m_used.reset);
    pack(m_tickOrder, m_used.tick);
    pack(m_interruptOrder, m_used.interrupt);
    pack(m_cruOrder, m_used.cru);
    pack(m_expansionOrder, m_used.expansion);
    pack(m_dsrOrder, m_used.dsr);
    pack(m_cartridgeOrder, m_used.cartridge);
    pack(m_gromRead, m_used.gromRead);
    pack(m_gromWrite, m_used.gromWrite);
    // The CRU list may hold other devices now, so switch bits kept from the old ones have to be
    // read again.
    CruWritten();

    // Devices of exactly these classes are called directly (and inlined) once per
    // instruction; a class derived from them keeps its virtual calls.
    m_plain9901 = m_tms9901 && typeid(*m_tms9901) == typeid(C9901Card) ? m_tms9901 : nullptr;
    m_plainVdp = m_vdp && typeid(*m_vdp) == typeid(CVdpCard) ? m_vdp : nullptr;
    m_plainRs232 = rs232 && typeid(*rs232) == typeid(CRS232Card) ? static_cast<CRS232Card*>(rs232) : nullptr;
    m_plainMem32k = mem32k && typeid(*mem32k) == typeid(CMem32kCard) ? mem32k : nullptr;
    m_plainIde = ide && typeid(*ide) == typeid(CIdeCard) ? static_cast<CIdeCard*>(ide) : nullptr;
    m_plainUsbsm = usbsm && typeid(*usbsm) == typeid(CUsbsmCard) ? static_cast<CUsbsmCard*>(usbsm) : nullptr;
    const bool plainOthers = m_plainRs232 && m_plain9901 && m_plainVdp && m_console && tms9901 == m_plain9901;
    // Positions are tested as well as classes, since the direct path relies on a fixed sequence.
    // This flag needs three ticking devices and the next one five, so they are never both set.
    m_plainRoster = plainOthers && m_used.tick == 3 && m_tickOrder[0] == rs232 && m_tickOrder[1] == tms9901 &&
                    m_tickOrder[2] == vdp && m_used.interrupt == 1 && m_interruptOrder[0] == vdp;
    m_plainFullRoster = plainOthers && m_plainIde && m_plainUsbsm && m_used.tick == 5 && m_tickOrder[0] == ide &&
                        m_tickOrder[1] == usbsm && m_tickOrder[2] == rs232 && m_tickOrder[3] == tms9901 &&
                        m_tickOrder[4] == vdp && m_used.interrupt == 3 && m_interruptOrder[0] == ide &&
                        m_interruptOrder[1] == usbsm && m_interruptOrder[2] == vdp;
    // The two cards keep their time with the direct path only on it (InstallDevice gave
    // them the time counted before).
    m_cardTime.Settle();
    // The link runs both ways: m_cardTime points at the cards and each card's m_time points back,
    // so both sides must be set or cleared together.
    m_cardTime.ide = m_plainFullRoster ? m_plainIde : nullptr;
    m_cardTime.usbsm = m_plainFullRoster ? m_plainUsbsm : nullptr;
    if (m_plainIde) m_plainIde->m_time = m_plainFullRoster ? &m_cardTime : nullptr;
    if (m_plainUsbsm) m_plainUsbsm->m_time = m_plainFullRoster ? &m_cardTime : nullptr;
}

int CSimulator::CruBaseOfId(int device) { return device::CruBaseOf(device); }

// Kind 0 loads only the processor registers, kind 2 resets only the devices, and other kinds do
// both. The vector is read first, so it comes from memory as it stood before the devices were
// reset.
void CSimulator::Reset(int kind) {
    CatchUpDevices();
    if (kind != 2) {
        m_wp = static_cast<std::uint16_t>(ReadMemory(0x0000, nullptr));
        m_pc = static_cast<std::uint16_t>(ReadMemory(0x0002, nullptr));
        m_st = 0;
    }
    if (kind != 0) {
        // Switch bits read before the reset must not outlive it.
        CruWritten();
        m_idle = 0;
        for (std::size_t i = 0; i < m_used.reset; ++i) m_resetOrder[i]->Reset(kind);
    }
}

void CSimulator::TakeInterrupt(int level, int forced) {
    // Unless forced, a level must not exceed the mask in the low four status bits: mask 0 refuses
    // level 1, mask 2 lets it through. A negative level, as NmiLevel returns it, is never masked.
    if (level >= 0 && level > (m_st & 0x000F) && !forced) return;
    // A vector is two words, WP then PC: level 1 uses >0004 and >0006, a negative level >FFFC and
    // >FFFE.
    const int vector = level < 0 ? 0xFFFC : level * 4;
    const auto wp = static_cast<std::uint16_t>(ReadMemory(vector, nullptr));
    const auto pc = static_cast<std::uint16_t>(ReadMemory(vector + 2, nullptr));
    // The old WP, PC and ST go to R13, R14 and R15 of the new workspace (2 * 13 = 26), so this
    // must happen before m_wp and m_pc are replaced.
    WriteMemory((wp + 26) & 0xFFFF, m_wp, nullptr);
    WriteMemory((wp + 28) & 0xFFFF, m_pc, nullptr);
    WriteMemory((wp + 30) & 0xFFFF, m_st, nullptr);
    m_idle = 0;
    m_wp = wp;
    m_pc = pc;
}

int CSimulator::ClockPeriodBySwitch() {
    // 250 ns per cycle is 4 MHz and 333 ns about 3 MHz. ClockPeriod asks here only when the
    // console sets no period of its own; without a console the slower clock applies.
    return m_console && SwitchBit(switchHighSpeed, m_console->m_highSpeedAddress) ? 250 : 333;
}

// A tick may return extra cycles, which are added at once, so later devices and the clock see
// them: 10 cycles plus 2 returned, at 333 ns each, move m_timeNs on by 3996.
int CSimulator::AdvanceTime(int cycles) {
    CatchUpDevices();  // when called from outside an instruction
    const std::int64_t period = ClockPeriod();
    const std::int64_t ns = cycles * period;
    int c = cycles;
    for (std::size_t i = 0; i < m_used.tick; ++i) {
        CCard* const card = m_tickOrder[i];
        // A qualified call would miss an override in a derived class, so it is made only when the
        // card is the very object that BuildOrders found to be of the exact class.
        if (card == m_plain9901)
            c += m_plain9901->C9901Card::Tick(c, ns);
        else if (card == m_plainVdp)
            c += m_plainVdp->CVdpCard::Tick(c, ns);
        else if (card == m_plainRs232)
            c += m_plainRs232->CRS232Card::Tick(c, ns);
        else
            c += card->Tick(c, ns);
    }
    m_timeNs += c * period;
    return 0;
}

int CSimulator::PendingInterrupt() {
    CatchUpDevices();
    int lines = 0;
    for (std::size_t i = 0; i < m_used.interrupt; ++i) {
        CCard* const card = m_interruptOrder[i];
        lines |= card == m_plainVdp ? m_plainVdp->CVdpCard::GetInterruptLines() : card->GetInterruptLines();
    }
    CCard* const tms9901 = m_devices[slotTms9901].get();
    int request = 0;
    // UpdateInterrupt is called even when lines is 0, so the TMS9901 is also given the state in
    // which no device asks.
    if (tms9901 && tms9901 == m_plain9901)
        request = m_plain9901->C9901Card::UpdateInterrupt(lines);
    else if (tms9901)
        request = tms9901->UpdateInterrupt(lines);
    // A request becomes level 1 whichever device raised it. Without a TMS9901 request stays 0, and
    // no device can interrupt.
    const int level = request ? 1 : 0;
    // State 0 leaves the detector out; NmiLevel works with 1 (armed) and 2 (fired).
    if (m_console && m_console->m_nmiState != 0) return NmiLevel(level);
    return level;
}

int CSimulator::NmiLevel(int level) {
    // The detector fires on the TMS9901's request, once: it stays fired until the
    // request or the switch goes away, so the LOAD routine can run to its end.
    // Without a request the switch changes nothing, so it is read only with one.
    if (level == 0) {
        m_console->m_nmiState = 1;
        return level;
    }
    const int bit = SwitchBit(switchNmi, m_console->m_nmiAddress);
    // With the switch on, the first request returns -1, which TakeInterrupt turns into the >FFFC
    // vector. While the request lasts, later calls return the ordinary level 1.
    if (m_console->m_nmiState == 1 && bit) {
        m_console->m_nmiState = 2;
        return -1;
    }
    if (bit == 0) m_console->m_nmiState = 1;
    return level;
}

void CSimulator::SerializeDevices(plat::CArchive& ar, int apply) {
    CatchUpDevices();
    // This sequence is part of the record's layout: loading has to visit the same devices in the
    // same order as saving. Empty slots write nothing, so the set of built devices matters too.
    const Slot order[] = {slotVdp, slotTms9901, slotConsole, slotCartridge, slotKarte, slotMem32k,
                          slotSams, slotPcode, slotRamdisk, slotIde, slotUsbsm, slotRs232};
    for (Slot s : order)
        if (m_devices[s]) m_devices[s]->Serialize(ar, apply);
    // Loading may have replaced CRU bits, so the kept switch bits are dropped.
    CruWritten();
}
