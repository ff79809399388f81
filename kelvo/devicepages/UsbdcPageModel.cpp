/*
 * Shows and edits the registers and endpoints of a USB device controller, either in the simulator,
 * whose fields it reads and writes directly, or in a real console, through command and data ports.
 * OnSetActive loads the register fields and ends in ShowTable, which fills four columns starting
 * at endpoint m_first. The edit handlers go the other way, and many of them act on the simulation
 * alone. Remote access depends on m_remote, which OnSetActive sets, so that must run first. The
 * interrupt register of the real chip is read only on request, and m_interruptCopy holds the last
 * value for the fields and the table.
 */
#include "kelvo/devicepages/UsbdcPageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/UsbDcChip.h"
#include "kelvo/target/UsbsmCard.h"

#include <algorithm>

namespace {

using M = CUsbdcPageModel;
// The card's ports of the chip on the real console.
constexpr int kCommandPort = 0x5FFE, kReadPort = 0x5FF4, kWritePort = 0x5FFC;
// Index into the remote system's m_cruTable, where OnSetActive finds the card's CRU address.
constexpr int kUsbsmSlot = 3;
// Equal values in different registers: the first is tested in the interrupt register, the second
// in the device address.
constexpr std::uint32_t kSuspended = 0x80, kAddressEnabled = 0x80;

const char* const kErrorNames[16] = {"}  No error",
                                     "}  Packet ID encoding error",
                                     "}  Unknown packed ID",
                                     "}  Unexpected packet type",
                                     "}  CRC error in token packet",
                                     "}  CRC error in data packet",
                                     "}  Timeout error",
                                     "}  Babble error",
                                     "}  Unexpected end of packet",
                                     "}  NAK packet sent or received",
                                     "}  Sent STALL (packet arrived to stalled EP)",
                                     "}  Overflow, incoming packet too large",
                                     "}  Sent empty iso packet",
                                     "}  Bit stuffing error ",
                                     "}  Sync error",
                                     "}  Wrong data ID toggle (DATA0 vs DATA1)"};

// The status bits of the boxes, in the order of Status.
constexpr std::uint8_t kStatusBits[7] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02};

// Takes 64 bits so that register values and the interrupt copy both fit, then keeps the low 32: -1
// is passed on as FFFFFFFF.
std::string Hex32(std::int64_t v, int digits) { return Hex(static_cast<std::uint32_t>(v), digits); }

// Sets or clears the bits of a register of the simulated chip, as a box on the page says.
void PutBits(std::uint8_t& reg, int bits, bool on) { reg = static_cast<std::uint8_t>(on ? reg | bits : reg & ~bits); }

}  // namespace

// The index is the size code in the low bits of an endpoint's configuration. The sizes must stay
// in ascending order, as SizeIndex takes the first one that is large enough. Isochronous endpoints
// use all sixteen codes, the others only 0-3, that is 16 to 64 bytes.
const int CUsbdcPageModel::kBufferSizes[16] = {16,  32,  48,  64,  96,  128, 160, 192,
                                               256, 320, 384, 512, 640, 768, 896, 1023};

// The position in this list is the value of m_state: OnSetActive, OnState and the page's list all
// rely on this order.
const std::vector<std::string>& CUsbdcPageModel::States() {
    static const std::vector<std::string> list = {"Hard Reset",  "Bus Reset",  "Disabled",  "Configure",
                                                  "Operational", "Suspending", "Suspended", "Waking up"};
    return list;
}

// Rounds up to the next buffer size; limit is the highest code allowed and is the answer when no
// smaller code fits. With limit 3, a size of 50 gives 3 (64 bytes), and so does 500; with limit
// 15, 200 gives 8 (256 bytes).
int CUsbdcPageModel::SizeIndex(int size, int limit) {
    for (int i = 0; i < limit && i < 16; ++i)
        if (kBufferSizes[i] >= size) return i;
    return limit;
}

std::string CUsbdcPageModel::Label(int endpoint) {
    // Two characters for each endpoint index. Indexes 0 and 1 read ">0" and "0>", so the numbers
    // lag by one from there on: index 2 is labelled 1 and index 15 is labelled E.
    static const char kLabels[] = ">00> 1 2 3 4 5 6 7 8 9 A B C D E";
    const int k = endpoint & 15;
    return std::string(" ") + kLabels[2 * k] + kLabels[2 * k + 1];
}

// Captions run from the highest bit down: entry i belongs to bit 15 - i of a 16-bit register, or
// to bit 7 - i of a byte. The blank entries and the lone braces therefore hold places, and
// removing one would shift the captions after it to the wrong bits.
std::vector<std::string> CUsbdcPageModel::Captions(Register reg) {
    switch (reg) {
    case regDmaConfig:
        return {">8000  Generates EOT when counter reaches 0",
                ">4000  Short or empty OUT packets cause EOT",
                " ", " ", " ", " ", " ",
                ">0100  Last DMA access was a word",
                "}", "}  Endpoint used for DMA (+1)", "}", "}", " ", " ",
                "} Burst size:  >0000=1 byte    >0001=4 bytes",
                "}                   >0002=8 bytes  >0003=16 bytes"};
    case regIntEnable:
        return {"           (Other bits: Enable endpoint interrupts)",
                ">00000040  Short packets detected",
                ">00000020  No start-of-frame detected for 1 msec",
                ">00000010  Start-of-frame detected",
                ">00000008  End-of-transmission",
                ">00000004  Entering suspended state",
                ">00000002  Entering resume state",
                ">00000001  Bus reset"};
    case regInterrupts:
        return {">00000080  Bus is suspended",       ">00000040  Short packet detected",
                ">00000020  Pseudo-SOF generated",   ">00000010  Start-of-frame detected",
                ">00000008  End-of-transmission by DMA", ">00000004  Entering suspended state",
                ">00000002  Entering resume state",  ">00000001  Bus reset"};
    case regMode:
        return {">80  DMA bus is 16-bit", " ", ">20  Toggling 0 - 1 - 0: Suspend", " ", ">08  Enable interrupts",
                ">04  NAK and errors trigger interrupts", " ", ">01  Connect internal pull-up resistor"};
    case regHwConfig:
        return {" ",
                ">4000  External pull-up resistor on DP ",
                ">2000  Disable CLOCKOUT when suspended",
                ">1000  Don't stop clock when suspended",
                "}", "} >0x00  Clock frequency = 48 / (x+1)", "}", "}",
                ">0080  DACK-only DMA mode (vs 8237)",
                ">0040  DREQ2 is active high",
                ">0020  DACK2 is active high",
                ">0010  EOT is active high. ",
                ">0008  Wakeup when CS* pin goes low",
                ">0004  Power off when suspended",
                ">0002  Pulse INT2 (edge-tiggered)",
                ">0001  INT2 is active high"};
    }
    return {};
}

std::vector<std::string> CUsbdcPageModel::ErrorCaptions(int errorByte) {
    // The error code sits in bits 1-4, so a byte of >08 gives code 4, the CRC error in a token
    // packet. Its name takes the place of the caption for bit 3, between the braces of the other
    // code bits.
    return {">80  Previous error overwritten", ">40  Last sucessful was DATA1", " ", "}",
            kErrorNames[(errorByte >> 1) & 15], "}", "}", ">01  Successful transmission"};
}

// The simulator's card must exist before this page is made: m_usbsm is dereferenced here, and the
// chip's address is kept for later use.
CUsbdcPageModel::CUsbdcPageModel(CDebuggerApp& app)
    : CCardPageModel(app, nullptr), m_chip(&static_cast<CUsbsmCard&>(*app.Simulator().m_usbsm).m_usbDc) {
    m_cruRows = false;
}

// --- the real chip --------------------------------------------------------------------

int CUsbdcPageModel::SendCommand(int command) {
    // The command travels in the high byte of the word. The count from WriteByte is reduced to 1
    // or -1, so callers can test for less than zero.
    return Remote().WriteByte(kCommandPort, (command & 0xFF) << 8, m_remote) >= 1 ? 1 : -1;
}

// Size is the number of hex digits: up to 4 reads 16 bits, more reads 32. Returns -1 when a
// transfer fails. A 32-bit value from 0x80000000 up also comes back negative, so testing for less
// than zero is meant for the short form.
int CUsbdcPageModel::ReadChipRegister(int command, int size) {
    CRemoteSystem& r = Remote();
    r.CruWrite((m_remote + 2) & 0xFFFF, 1, 1);
    if (SendCommand(command) < 0) return -1;
    const int w1 = r.ReadWord(kReadPort, m_remote);
    if (w1 < 0) return -1;
    // The word arrives with its bytes swapped: 0x3412 becomes 0x1234.
    if (size <= 4) return ((w1 & 0xFF) << 8) | ((w1 >> 8) & 0xFF);
    // The long form issues the command again and drops one byte, so that the next word holds the
    // two middle bytes. The first word supplied the outer ones: 0x7812 and then 0x3456 make
    // 0x12345678.
    if (SendCommand(command) < 0) return -1;
    if (r.ReadByte(kReadPort, m_remote) < 0) return -1;
    const int w2 = r.ReadWord(kReadPort, m_remote);
    if (w2 < 0) return -1;
    return static_cast<int>(static_cast<std::uint32_t>(w1 & 0xFF) << 24 | static_cast<std::uint32_t>(w2) << 8 |
                            static_cast<std::uint32_t>((w1 >> 8) & 0xFF));
}

// Sends one byte after the command. Success is a result of 1 or more, which is what the callers
// check before going on.
int CUsbdcPageModel::WriteChipRegister(int command, int value) {
    if (SendCommand(command) < 0) return -1;
    return Remote().WriteByte(kWritePort, (value & 0xFF) << 8, m_remote);
}

// --- registers ------------------------------------------------------------------------

void CUsbdcPageModel::OnSetActive() {
    // The boxes and buttons disabled here have no counterpart on the real chip: their handlers act
    // on the simulation alone.
    const bool sim = SimulationSelected();
    for (int id : {int(idLocked), int(idSetupAck)}) Enable(id, sim);
    for (int c = 0; c < 4; ++c) {
        Enable(idOnStack + c, sim);
        Enable(idView + c, sim);
    }
    if (sim) {
        CUsbDcChip& chip = Chip();
        SettleOwner(chip.m_owner);
        m_device = Hex(chip.m_address, 2);
        m_mode = Hex(chip.m_mode, 2);
        m_chipId = Hex(chip.m_chipId, 4);
        m_frame = Hex(chip.m_frame, 4);
        m_hwConfig = Hex(chip.m_hwConfig, 4);
        m_scratch = Hex(chip.m_scratch, 4);
        m_dmaConfig = Hex(chip.m_dmaConfig, 4);
        m_dmaCount = Hex(chip.m_dmaCounter, 4);
        m_intEnable = Hex(chip.m_interruptEnable, 8);
        m_interrupts = Hex(chip.m_interrupt, 8);
        m_locked = chip.m_locked != 0;
        m_setupAck = chip.m_setupAcknowledged != 0;
        // The suspended bit is tested first, then the wake-up time, then the address. An address
        // of >85 with neither of the others set shows as Operational (4), and >05 as Disabled (2).
        if (chip.m_interrupt & kSuspended) m_state = chip.m_suspendingNs > 0 ? 5 : 6;
        else if (chip.m_wakeUpNs > 0) m_state = 7;
        else m_state = (chip.m_address & kAddressEnabled) ? 4 : 2;
    } else if (RemoteSelected()) {
        // Must come before the first register read, since all remote commands use this address.
        m_remote = Remote().m_cruTable[kUsbsmSlot];
        const int device = ReadChipRegister(0xB7, 4);
        m_device = Hex32(device, 2);
        m_mode = Hex32(ReadChipRegister(0xB9, 4), 2);
        m_chipId = Hex32(ReadChipRegister(0xB5, 4), 4);
        m_frame = Hex32(ReadChipRegister(0xB4, 4), 4);
        m_hwConfig = Hex32(ReadChipRegister(0xBB, 4), 4);
        m_scratch = Hex32(ReadChipRegister(0xB3, 4), 4);
        m_dmaConfig = Hex32(ReadChipRegister(0xF1, 4), 4);
        m_dmaCount = Hex32(ReadChipRegister(0xF3, 4), 4);
        m_intEnable = Hex32(ReadChipRegister(0xC3, 8), 8);
        m_state = (device & kAddressEnabled) ? 4 : 2;
        // The interrupt register is not read here. Its field and the Suspended state come from the
        // copy, and while that is -1 the field asks for a click on its "?" button, which makes
        // Explain fetch the value.
        if (m_interruptCopy != -1) {
            m_interrupts = Hex32(m_interruptCopy, 8);
            if (m_interruptCopy & kSuspended) m_state = 6;
        } else {
            m_interrupts = "Click [?]";
        }
    }
    // Comes last because the table shows parts of the registers loaded above.
    ShowTable();
}

void CUsbdcPageModel::OnDevice() {
    const int v = GetNumber(m_device, 2);
    if (v == -1) return;
    if (SimulationSelected()) Chip().m_address = static_cast<std::uint8_t>(v);
    if (RemoteSelected()) WriteChipRegister(0xB6, v);
    // Bit 7 of the address decides between Operational and Disabled, so the whole page is loaded
    // again.
    OnSetActive();
}

void CUsbdcPageModel::OnMode() {
    const int v = GetNumber(m_mode, 2);
    if (v == -1) return;
    if (SimulationSelected()) Chip().m_mode = static_cast<std::uint8_t>(v);
    if (RemoteSelected()) WriteChipRegister(0xB8, v);
}

// Maps a control to its text for OnWord and OnLongWord; both give up on a null result. A new word
// field needs a case here and another in the switch that stores it.
std::string* CUsbdcPageModel::WordField(int id) {
    switch (id) {
    case idChipId: return &m_chipId;
    case idHwConfig: return &m_hwConfig;
    case idFrame: return &m_frame;
    case idDmaConfig: return &m_dmaConfig;
    case idDmaCount: return &m_dmaCount;
    case idScratch: return &m_scratch;
    case idIntEnable: return &m_intEnable;
    case idInterrupts: return &m_interrupts;
    default: return nullptr;
    }
}

void CUsbdcPageModel::OnWord(int id) {
    std::string* field = WordField(id);
    if (!field) return;
    const int v = GetNumber(*field, 4);
    // These registers are changed in the simulation only; with the real console the typed text
    // goes nowhere.
    if (v == -1 || !SimulationSelected()) return;
    CUsbDcChip& chip = Chip();
    const auto w = static_cast<std::uint16_t>(v);
    switch (id) {
    case idChipId: chip.m_chipId = w; break;
    case idHwConfig: chip.m_hwConfig = w; break;
    case idFrame: chip.m_frame = w; break;
    case idDmaConfig: chip.m_dmaConfig = w; break;
    case idDmaCount: chip.m_dmaCounter = w; break;
    case idScratch: chip.m_scratch = w; break;
    default: break;
    }
}

void CUsbdcPageModel::OnLongWord(int id) {
    std::string* field = WordField(id);
    if (!field) return;
    // "FFFFFFFF" reads as the parser's "no number": the typed text tells it apart.
    const bool allOnes = TrimmedUpper(*field) == "FFFFFFFF";
    const int v = GetNumber(*field, 8);
    if (v == -1 && !allOnes) return;
    // Puts the typed value back in the field, whatever the parser left there. Here v is -1, which
    // the cast below turns into the intended 0xFFFFFFFF.
    if (allOnes) *field = "FFFFFFFF";
    if (!SimulationSelected()) return;
    (id == idIntEnable ? Chip().m_interruptEnable : Chip().m_interrupt) = static_cast<std::uint32_t>(v);
    // Bits 8-23 of both registers are the endpoint bits, so the two interrupt rows of the table
    // must follow.
    ShowTable();
}

void CUsbdcPageModel::OnFlags() {
    if (!SimulationSelected()) return;
    Chip().m_locked = m_locked ? 1 : 0;
    Chip().m_setupAcknowledged = m_setupAck ? 1 : 0;
}

// Changes bit 7 of the real chip's address and keeps the other seven: >05 becomes >85 when
// switched on. If the read fails nothing is written, as that would store a made-up address.
void CUsbdcPageModel::DeviceBit(bool on) {
    const int device = ReadChipRegister(0xB7, 4);
    if (device < 0) return;
    WriteChipRegister(0xB6, on ? device | 0x80 : device & ~0x80);
}

// Puts the chip into the state picked in the list. Some states have an action for the simulation
// only.
void CUsbdcPageModel::OnState() {
    const bool sim = SimulationSelected(), remote = RemoteSelected();
    // Kept apart because OnSetActive overwrites m_state with what it finds in the chip. A value in
    // after then replaces that result; -1 lets it stand.
    const int chosen = m_state;
    int after = -1;
    CUsbDcChip& chip = Chip();
    if (sim) SettleOwner(chip.m_owner);
    switch (chosen) {
    case 0:
        if (sim) chip.Reset(3);
        if (remote) SendCommand(0xF6);
        after = 2;
        break;
    case 1:
        if (sim) chip.Reset(-1);
        after = 4;
        break;
    case 2:
        if (sim) chip.m_address &= ~kAddressEnabled;
        if (remote) DeviceBit(false);
        break;
    case 3:
        if (sim) {
            // The configurations are marked as pending for all endpoints before the buffers are
            // laid out, the same order as in SetConfiguration.
            for (CUsbDcChip::Endpoint& ep : chip.m_endpoints) ep.pendingConfig = ep.config;
            chip.LayoutBuffers();
            chip.m_address |= kAddressEnabled;
        }
        if (remote) {
            // Zero bits under a zero mask change nothing: the call just reads the sixteen
            // configurations and writes them back.
            SetEndpointBits(0, 0, 0);
            DeviceBit(true);
        }
        after = 4;
        break;
    case 4:
        if (sim) {
            chip.m_address |= kAddressEnabled;
            chip.m_suspendingNs = 0;
            // With the suspended bit cleared, a wake-up time left above zero would make
            // OnSetActive show Waking up instead of Operational.
            chip.m_wakeUpNs = 0;
            chip.m_suspendTimer = 3000000;
            chip.m_frameTimer = 1000000;
            chip.m_interrupt &= ~kSuspended;
            chip.m_poweredOff = 0;
        }
        if (remote) DeviceBit(true);
        break;
    case 5:
    case 6:
        if (sim) {
            chip.m_interrupt |= kSuspended;
            // The chip signals resume after this time (none: it stays suspended).
            chip.Suspend(chosen == 5 ? 5000000 : 0);
        }
        if (remote) {
            const int mode = ReadChipRegister(0xB9, 4);
            // Suspend is a 0 - 1 - 0 pulse on bit 5 of the mode register. The other mode bits are
            // kept, and the second write is made only if the first went through.
            if (mode >= 0 && WriteChipRegister(0xB8, mode | 0x20) >= 1) WriteChipRegister(0xB8, mode & ~0x20);
        }
        break;
    case 7:
        if (sim) {
            chip.m_wakeUpNs = 10000000;
            // OnSetActive tests this bit before the wake-up time, so left set it would hide the
            // Waking up state.
            chip.m_interrupt &= ~kSuspended;
            chip.m_poweredOff = 0;
        }
        break;
    default: return;
    }
    OnSetActive();
    if (after >= 0) m_state = after;
}

// Opens the bits dialog on a register and stores the result if run returns true. The simulation
// accepts changes to all five registers, the real chip only to the mode register.
void CUsbdcPageModel::Explain(Register reg, const std::function<bool(CRegisterBits&)>& run) {
    const bool sim = SimulationSelected();
    CUsbDcChip& chip = Chip();
    CRegisterBits bits;
    const std::vector<std::string> captions = Captions(reg);
    for (std::size_t i = 0; i < captions.size() && i < 16; ++i) bits.m_caption[i] = captions[i];
    bits.m_sixteenBits = reg == regDmaConfig || reg == regHwConfig;
    std::int64_t value = 0;
    switch (reg) {
    case regDmaConfig: value = sim ? chip.m_dmaConfig : ReadChipRegister(0xF1, 4); break;
    case regIntEnable: value = sim ? chip.m_interruptEnable : ReadChipRegister(0xC3, 8); break;
    case regInterrupts:
        if (sim) {
            value = chip.m_interrupt;
        } else {
            value = ReadChipRegister(0xC0, 8);
            // The only place where the real chip's interrupt register is read; the copy serves the
            // field, the state and the table afterwards.
            m_interruptCopy = value;
        }
        break;
    case regMode: value = sim ? chip.m_mode : ReadChipRegister(0xB9, 4); break;
    case regHwConfig: value = sim ? chip.m_hwConfig : ReadChipRegister(0xBB, 4); break;
    }
    // Both widths are filled in; m_sixteenBits tells which one counts, and the switch below takes
    // w or b to match.
    bits.m_word = static_cast<std::uint16_t>(value);
    bits.m_byte = static_cast<std::uint8_t>(value);
    const bool set = run && run(bits);
    if (set) {
        const std::uint8_t b = bits.m_byte;
        const std::uint16_t w = bits.m_word;
        switch (reg) {
        case regDmaConfig:
            if (sim) {
                chip.m_dmaConfig = w;
                m_dmaConfig = Hex(w, 4);
            }
            break;
        case regIntEnable:
            if (sim) {
                // Only the seven captioned bits are replaced, because bit 7 has no caption of its
                // own here: >00000180 with a byte of >05 gives >00000185. The interrupt register
                // below replaces all eight.
                chip.m_interruptEnable = (chip.m_interruptEnable & ~0x7Fu) | (b & 0x7Fu);
                m_intEnable = Hex(chip.m_interruptEnable, 8);
            }
            break;
        case regInterrupts:
            if (sim) {
                chip.m_interrupt = (chip.m_interrupt & ~0xFFu) | b;
                m_interrupts = Hex(chip.m_interrupt, 8);
            }
            break;
        case regMode:
            if (sim) chip.m_mode = b;
            if (RemoteSelected()) WriteChipRegister(0xB8, b);
            m_mode = Hex(b, 2);
            break;
        case regHwConfig:
            if (sim) {
                chip.m_hwConfig = w;
                m_hwConfig = Hex(w, 4);
            }
            break;
        }
    }
    // Done even when the dialog was cancelled, since opening it may have fetched a new interrupt
    // copy.
    if (reg == regInterrupts) OnSetActive();
}

// --- the endpoint table -----------------------------------------------------------------

int CUsbdcPageModel::Configuration(int endpoint) {
    if (SimulationSelected()) return Chip().m_endpoints[endpoint].config;
    const int v = ReadChipRegister(0x30 + endpoint, 4);
    // Only the low byte is configuration; a failed read is passed on as a negative number.
    return v < 0 ? v : v & 0xFF;
}

// Fills the four columns from endpoint m_first on. With neither target selected it returns early
// and leaves the old contents.
void CUsbdcPageModel::ShowTable() {
    const bool sim = SimulationSelected();
    CUsbDcChip& chip = Chip();
    std::int64_t enable = 0;
    if (sim) {
        enable = chip.m_interruptEnable;
        // In the simulation the copy is renewed on each call; with the real console it stays as
        // Explain left it.
        m_interruptCopy = chip.m_interrupt;
    } else if (RemoteSelected()) {
        enable = ReadChipRegister(0xC3, 8);
    } else {
        return;
    }
    const auto copy = static_cast<std::uint32_t>(m_interruptCopy);
    for (int c = 0; c < 4; ++c) {
        Column& col = m_columns[static_cast<std::size_t>(c)];
        const int k = m_first + c;
        col.label = Label(k);
        const int config = Configuration(k);
        col.in = (config >> 6) & 1;
        col.pingPong = (config >> 5) & 1;
        col.iso = (config >> 4) & 1;
        // Bit 4 (isochronous) decides how many bits the size code has. >C2 is an enabled In
        // endpoint with code 2, shown as 0030 (48 bytes); >9A is isochronous with code 10, shown
        // as 0180 (384 bytes). Without bit 7 the size stays blank.
        const int index = (config & 0x10) ? config & 15 : config & 3;
        col.stackSize = (config & 0x80) ? Hex(static_cast<std::uint32_t>(kBufferSizes[index]), 4) : std::string();
        // The endpoint bits start at bit 8, so endpoint 3 has bit 11.
        col.intEnabled = (static_cast<std::uint32_t>(enable) >> (8 + k)) & 1;
        col.interrupt = (copy >> (8 + k)) & 1;
        const int error = sim ? chip.m_endpoints[k].error : ReadChipRegister(0xA0 + k, 4);
        col.errorCode = Hex32(error, 2);
        const int status = sim ? chip.m_endpoints[k].status : ReadChipRegister(0xD0 + k, 4);
        for (int b = 0; b < 7; ++b) col.status[b] = (status & kStatusBits[b]) != 0;
        col.onStack = "N/A";
        if (sim) {
            const int word = chip.PeekEndpointWord(k);
            // A negative word leaves "N/A" in place, as does the real console, where the buffer is
            // not read.
            if (word >= 0) col.onStack = Hex(static_cast<std::uint32_t>(word), 2);
        }
    }
}

void CUsbdcPageModel::OnPrevious() {
    if (m_first != 0) m_first -= 4;
    ShowTable();
}

void CUsbdcPageModel::OnNext() {
    // Going on from 8 leads to 12, the last page, and from 12 the test fails, so the columns stop
    // at endpoint 15.
    if (m_first < 11) m_first += 4;
    ShowTable();
}

// Replaces the bits under mask in one endpoint of the real chip. All sixteen configurations are
// read before any is written, so a failed read changes nothing; a failed write returns 0 with the
// earlier ones already stored.
int CUsbdcPageModel::SetEndpointBits(int endpoint, int bits, int mask) {
    int config[16];
    for (int i = 0; i < 16; ++i) {
        const int v = ReadChipRegister(0x30 + i, 4);
        if (v < 0) return 0;
        config[i] = v & 0xFF;
    }
    // The bits are added, not ORed, so they must lie within mask or they would carry into the bits
    // kept. With >20 for both, >82 becomes >A2.
    config[endpoint] = bits + (config[endpoint] & ~mask);
    for (int i = 0; i < 16; ++i)
        if (WriteChipRegister(0x20 + i, config[i]) < 1) return 0;
    ShowTable();
    return 1;
}

void CUsbdcPageModel::SetConfiguration(int endpoint, int value) {
    CUsbDcChip& chip = Chip();
    chip.m_endpoints[endpoint].config = static_cast<std::uint8_t>(value);
    // The simulation lays out all buffers anew, not just the one changed, since a different size
    // can move the others.
    for (CUsbDcChip::Endpoint& ep : chip.m_endpoints) ep.pendingConfig = ep.config;
    chip.LayoutBuffers();
}

// Turns a typed buffer size into a configuration. A size below 1 disables the endpoint; other
// sizes are rounded up and enable it.
void CUsbdcPageModel::WriteConfiguration(int endpoint, std::string& sizeText) {
    const bool empty = TrimmedUpper(sizeText).empty();
    const int v = GetNumber(sizeText, 4);
    // Unreadable text is ignored, but a blank field goes on, as it stands for a disabled endpoint.
    if (!empty && v == -1) return;
    if (!SimulationSelected()) {
        if (!RemoteSelected()) return;
        if (v < 1) SetEndpointBits(endpoint, 0, 0xFF);
        else SetEndpointBits(endpoint, 0x80 + SizeIndex(v, 15), 0x8F);
        return;
    }
    SettleOwner(Chip().m_owner);
    const int config = Chip().m_endpoints[endpoint].config;
    if (v < 1) {
        // Keeps direction, ping-pong and isochronous while disabled, so a size typed later brings
        // the endpoint back as it was.
        SetConfiguration(endpoint, config & 0x70);
    } else {
        // The enable bit is set, not added: an enabled endpoint keeps it.
        const int limit = (config & 0x10) ? 15 : 3;
        // A size of 32 on a configuration of >40 has code 1 and gives >C1.
        SetConfiguration(endpoint, (config & 0x70) | 0x80 | SizeIndex(v, limit));
    }
    // Replaces the typed size with the one really chosen: 50 comes back as 0040.
    ShowTable();
}

void CUsbdcPageModel::ConfigurationBit(int column, int bit, bool on, bool resize) {
    const int k = m_first + column;
    if (SimulationSelected()) {
        PutBits(Chip().m_endpoints[k].config, bit, on);
        // The bit is stored first because WriteConfiguration reads the configuration back to
        // choose the size limit. Turning isochronous off at 256 bytes thus brings the size down to
        // 64.
        if (resize) WriteConfiguration(k, m_columns[static_cast<std::size_t>(column)].stackSize);
    }
    if (RemoteSelected()) SetEndpointBits(k, on ? bit : 0, bit);
}

void CUsbdcPageModel::OnIn(int column) {
    ConfigurationBit(column, 0x40, m_columns[static_cast<std::size_t>(column)].in, false);
    // No resize is asked for here, so unlike ping-pong and isochronous this one has to refresh the
    // table itself.
    ShowTable();
}

void CUsbdcPageModel::OnPingPong(int column) {
    ConfigurationBit(column, 0x20, m_columns[static_cast<std::size_t>(column)].pingPong, true);
}

void CUsbdcPageModel::OnIso(int column) {
    ConfigurationBit(column, 0x10, m_columns[static_cast<std::size_t>(column)].iso, true);
}

void CUsbdcPageModel::OnStackSize(int column) {
    WriteConfiguration(m_first + column, m_columns[static_cast<std::size_t>(column)].stackSize);
}

void CUsbdcPageModel::OnIntBox(int column, bool interrupt) {
    if (!SimulationSelected()) return;
    const int k = m_first + column;
    const Column& col = m_columns[static_cast<std::size_t>(column)];
    std::uint32_t& reg = interrupt ? Chip().m_interrupt : Chip().m_interruptEnable;
    const bool box = interrupt ? col.interrupt : col.intEnabled;
    // Endpoint 0 has bit 8 and endpoint 15 bit 23, the layout ShowTable reads.
    const std::uint32_t bit = 0x100u << k;
    reg = box ? reg | bit : reg & ~bit;
    (interrupt ? m_interrupts : m_intEnable) = Hex(reg, 8);
    if (interrupt) m_interruptCopy = reg;
}

void CUsbdcPageModel::OnErrorCode(int column) {
    const int v = GetNumber(m_columns[static_cast<std::size_t>(column)].errorCode, 2);
    // Error codes are stored in the simulation only; a number that cannot be read leaves the old
    // one.
    if (v == -1 || !SimulationSelected()) return;
    Chip().m_endpoints[m_first + column].error = static_cast<std::uint8_t>(v);
}

void CUsbdcPageModel::ExplainError(int column, const std::function<bool(CRegisterBits&)>& run) {
    const int k = m_first + column;
    const bool sim = SimulationSelected();
    const int error = sim ? Chip().m_endpoints[k].error : ReadChipRegister(0xA0 + k, 4);
    CRegisterBits bits;
    const std::vector<std::string> captions = ErrorCaptions(error);
    for (std::size_t i = 0; i < 8; ++i) bits.m_caption[i] = captions[i];
    bits.m_byte = static_cast<std::uint8_t>(error);
    // On the real console the dialog only informs: whatever it returns, nothing is written.
    if (!run || !run(bits) || !sim) return;
    Chip().m_endpoints[k].error = bits.m_byte;
    m_columns[static_cast<std::size_t>(column)].errorCode = Hex(bits.m_byte, 2);
}

void CUsbdcPageModel::OnStalled(int column) {
    const int k = m_first + column;
    const bool box = m_columns[static_cast<std::size_t>(column)].status[stStalled];
    if (SimulationSelected()) PutBits(Chip().m_endpoints[k].status, 0x80, box);
    // Stalling and releasing are commands with the endpoint added: >43 stalls endpoint 3 and >83
    // releases it.
    if (RemoteSelected()) SendCommand(box ? 0x40 + k : 0x80 + k);
}

void CUsbdcPageModel::OnFull(int column, bool pong) {
    const int k = m_first + column;
    const Column& col = m_columns[static_cast<std::size_t>(column)];
    const bool box = col.status[pong ? stPongFull : stPingFull];
    if (SimulationSelected()) PutBits(Chip().m_endpoints[k].status, pong ? 0x20 : 0x40, box);
    if (RemoteSelected()) {
        // The real chip gets a command in two cases only: marking an In buffer full, or emptying
        // an Out buffer. Ping and pong are not told apart there.
        if (box && col.in) SendCommand(0x60 + k);
        else if (!box && !col.in) SendCommand(0x70 + k);
    }
    // Puts the box back to the chip's own state where no command was sent.
    ShowTable();
}

void CUsbdcPageModel::OnStatusBit(int column, Status bit) {
    // The remaining status bits are changed in the simulation only.
    if (!SimulationSelected()) return;
    const bool box = m_columns[static_cast<std::size_t>(column)].status[bit];
    PutBits(Chip().m_endpoints[m_first + column].status, kStatusBits[bit], box);
}
