/*
 * Simulates a USB device controller between two sides that share sixteen endpoints and one buffer
 * memory. The TI writes a command, kept in m_lastCommand, and the data words it then reads or
 * writes go to the register or buffer that command selects. The host side runs a transaction as
 * HostToken, HostData and HostHandshake in that order; m_index, m_tokenPid and m_handshakePid
 * carry the state from one call to the next. Full bits in each endpoint's status pass a packet
 * from one side to the other. Tick supplies frames and suspend timing, and GetInterruptLines turns
 * the collected interrupt bits into a line level.
 */
#include "kelvo/target/UsbDcChip.h"

#include "kelvo/target/UsbsmCard.h"

#include <algorithm>
#include <cstring>

#include "kelvo/target/CardBlocks.h"

namespace {

// Nanoseconds: a frame lasts 1 ms, 3 ms without a start of frame count as an idle bus, and a chip
// woken from the bus needs 10 ms before it answers.
constexpr std::int64_t kFrameNs = 1000000;
constexpr std::int64_t kSuspendDetectNs = 3000000;
constexpr std::int64_t kWakeUpNs = 10000000;
constexpr int kHostBytes = 1024;

// Buffer sizes by the low bits of an endpoint's configuration. Isochronous endpoints use all four
// bits, the others two, and so only the first four sizes.
const int kSizes[16] = {16, 32, 48, 64, 96, 128, 160, 192, 256, 320, 384, 512, 640, 768, 896, 1023};

// A 16-bit register as the TI sees it: its low byte in the word's high byte.
std::uint16_t Swap(std::uint16_t v) { return static_cast<std::uint16_t>(v << 8 | v >> 8); }

}  // namespace

CUsbDcChip::CUsbDcChip() {
    m_hostPresent = 0;
    // Reset leaves the chip id and m_hostPresent alone, so they are set here.
    m_chipId = 0x6123;
    CUsbDcChip::Reset(3);
    // A hard reset enables the two control endpoints but keeps the areas from the last
    // layout; a new chip has none, so it lays its buffer memory out once: endpoint 0 has
    // its 64 bytes each way before the TI configures anything, for the Bus window's
    // script and for the Memory window's view of the endpoint.
    LayoutBuffers();
}

CUsbDcChip::~CUsbDcChip() = default;

void CUsbDcChip::CommonReset() {
    for (Endpoint& ep : m_endpoints) {
        ep.position = ep.areaStart = 0;
        ep.status = ep.error = ep.pendingConfig = ep.config = 0;
    }
    // 0x83 is enabled (bit 7) with size code 3, 64 bytes; 0xC3 adds bit 6, the direction to the
    // host. Endpoint 0 of the bus thus takes two entries, 0 for OUT and SETUP and 1 for IN.
    m_endpoints[0].config = 0x83;
    m_endpoints[1].config = 0xC3;
    // No SETUP is waiting, so Command may fill and clear the control endpoints at once.
    m_setupAcknowledged = 1;
    m_frameTimer = kFrameNs;
    m_suspendTimer = kSuspendDetectNs;
    m_lastCommand = m_wordToggle = 0;
    m_wakeUpNs = m_suspendingNs = 0;
}

// Kind 0 changes no register, -1 is the reset that keeps most of the TI's settings, and any other
// kind clears them all. Both real resets end in CommonReset.
void CUsbDcChip::Reset(int kind) {
    SettleOwner(m_owner);
    if (kind == 0) return;
    if (kind == -1) {
        m_mode &= static_cast<std::uint8_t>(~0x70);
        m_dmaConfig &= static_cast<std::uint16_t>(~0x0004);
        // Bit 7 enables the address, so the chip answers at address 0, where a host looks for a
        // device after a bus reset. The full reset stores 0 instead, and HostToken then matches no
        // address until the TI writes one with bit 7 set.
        m_address = 0x80;
        m_interrupt |= m_interruptEnable & 0x01;
    } else {
        m_hwConfig = 0x2340;
        m_dmaConfig = 0;
        m_mode = 0;
        m_dmaCounter = 0;
        m_address = 0;
        m_scratch = 0;
        m_interruptEnable = 0;
        m_frame = 0;
        m_interrupt = 0;
        m_interruptLevel = 0;
    }
    CommonReset();
}

// --- time ----------------------------------------------------------------------------

int CUsbDcChip::Tick(int, std::int64_t elapsedNs) {
    m_frameTimer -= elapsedNs;
    if (m_frameTimer < 0) {
        if (m_hostPresent) {
            HostSof(pidSof, -1);
        } else {
            m_frameTimer = kFrameNs;
            m_interrupt |= m_interruptEnable & 0x20;
        }
    }
    m_suspendTimer -= elapsedNs;
    if (m_suspendTimer < 0 && !(m_mode & 0x01)) {
        // Bit 7 is set whether enabled or not, because WakeUp takes it as the mark of a suspended
        // chip. Bit 2 is raised only if the TI enabled it.
        m_interrupt |= (m_interruptEnable & 0x04) | 0x80;
        m_suspendTimer = 0;
    }
    if (m_suspendingNs > 0) {
        m_suspendingNs -= elapsedNs;
        // Power goes off in the last 2 ms of the suspend time, if hardware configuration bit 2
        // allows it: of the 5 ms that Data starts, that is after 3 ms have passed.
        if (m_suspendingNs > 0 && m_suspendingNs < 2000000 && (m_hwConfig & 0x0004)) m_poweredOff = 1;
    }
    if (m_suspendingNs <= 0) m_suspendingNs = 0;
    if (m_wakeUpNs > 0) m_wakeUpNs = std::max<std::int64_t>(0, m_wakeUpNs - elapsedNs);
    return 0;
}

int CUsbDcChip::GetInterruptLines() {
    // While mode bit 3 is clear the level is frozen at its last value rather than dropped. The
    // hardware configuration then decides the output: bit 1 gives 0 whatever the level, and bit 0
    // inverts it, so that an idle line reads 1.
    if (m_mode & 0x08) m_interruptLevel = m_interrupt != 0 ? 1 : 0;
    if (m_hwConfig & 0x0002) return 0;
    if (m_hwConfig & 0x0001) return m_interruptLevel == 0 ? 1 : 0;
    return m_interruptLevel;
}

void CUsbDcChip::Suspend(std::int64_t ns) {
    SettleOwner(m_owner);
    // From here the TI reaches nothing but command 0xB0 and its data, which unlock the chip again.
    m_locked = 1;
    m_wakeUpNs = 0;
    m_suspendingNs = ns;
}

// Returns 1 when the chip is running and can take part, 0 while it is suspended or still waking.
// Bus activity on a suspended chip starts the 10 ms delay and returns 0, and so do later calls
// until Tick has counted the delay down. An access by the TI resumes the chip at once, but only
// with hardware configuration bit 7 set.
int CUsbDcChip::WakeUp(int busActivity) {
    SettleOwner(m_owner);
    const bool suspended = (m_interrupt & 0x80) != 0;
    if (!suspended && m_wakeUpNs == 0) return 1;
    // Only a suspended chip resumes: activity during the wake-up delay leaves it running.
    if (!suspended) return 0;
    // A chip still on its way into suspend cannot be woken by either side.
    if (m_suspendingNs > 0) return 0;
    if (!busActivity && !(m_hwConfig & 0x0080)) return 0;
    m_poweredOff = 0;
    m_interrupt |= m_interruptEnable & 0x02;
    m_interrupt &= ~0x80u;
    if (busActivity) {
        m_wakeUpNs = kWakeUpNs;
        return 0;
    }
    return 1;
}

// --- the TI's side -------------------------------------------------------------------

int CUsbDcChip::ReadPort(int, std::uint16_t& value, int*) {
    SettleOwner(m_owner);
    WakeUp(0);
    if (m_locked) return 0;
    const int c = m_lastCommand;
    Endpoint& ep = m_endpoints[c & 15];
    if (c >= 0x10 && c <= 0x1F) {
        value = ReadData();
    } else if (c >= 0x30 && c <= 0x3F) {
        value = static_cast<std::uint16_t>(ep.config << 8);
    } else if (c >= 0x50 && c <= 0x5F) {
        value = static_cast<std::uint16_t>(ep.status << 8);
        // Reading by 0x5x acknowledges: it drops the overwritten-SETUP bit and the endpoint's
        // interrupt, bit 10 for index 2. Commands 0xDx read the same status without these effects.
        ep.status &= static_cast<std::uint8_t>(~0x08);
        m_interrupt &= ~(0x100u << (c & 15));
    } else if (c >= 0xD0 && c <= 0xDF) {
        value = static_cast<std::uint16_t>(ep.status << 8);
    } else if (c >= 0xA0 && c <= 0xAF) {
        // The endpoint's error code, as the USB DC page reads it.
        value = static_cast<std::uint16_t>(ep.error << 8);
    } else {
        switch (c) {
        case 0xB3: value = Swap(m_scratch); break;
        case 0xB4: value = Swap(m_frame); break;
        case 0xB5: value = Swap(m_chipId); break;
        case 0xB7: value = static_cast<std::uint16_t>(m_address << 8); break;
        case 0xB9: value = static_cast<std::uint16_t>(m_mode << 8); break;
        case 0xBB: value = Swap(m_hwConfig); break;
        case 0xC0:
        case 0xC3: {
            // Both registers are 32 bits wide and read as two words, low word first; m_wordToggle
            // tells which is next. Reading the low word of m_interrupt clears its eight lowest
            // bits, while the endpoint bits above them stay until the endpoint's status is read.
            const std::uint32_t reg = c == 0xC0 ? m_interrupt : m_interruptEnable;
            value = Swap(static_cast<std::uint16_t>(m_wordToggle ? reg >> 16 : reg));
            if (c == 0xC0 && !m_wordToggle) m_interrupt &= ~0xFFu;
            m_wordToggle ^= 1;
            break;
        }
        case 0xF1: value = Swap(m_dmaConfig); break;
        case 0xF3: value = Swap(m_dmaCounter); break;
        default: break;
        }
    }
    return 0;
}

int CUsbDcChip::WritePort(int address, std::uint16_t value, int*) {
    SettleOwner(m_owner);
    WakeUp(0);
    // Address bit 1 tells a command from data, and the command is in the word's high byte. While
    // locked, only 0xB0 and the data that follows it get through.
    if (address & 0x0002) {
        const int command = value >> 8;
        if (!m_locked || command == 0xB0) Command(command);
    } else if (!m_locked || m_lastCommand == 0xB0) {
        Data(value);
    }
    return 0;
}

std::uint16_t CUsbDcChip::ReadData() {
    Endpoint& ep = m_endpoints[m_lastCommand & 15];
    // The CPU's position stays inside the endpoint's area.
    const std::uint32_t end = std::min<std::uint32_t>(ep.areaEnd, kBufferBytes);
    // Past the end the TI reads 0 and the position stays, so it cannot run into the next
    // endpoint's bytes.
    if (ep.position + 2 > end) return 0;
    const auto value = static_cast<std::uint16_t>(m_buffer[ep.position] << 8 | m_buffer[ep.position + 1]);
    ep.position += 2;
    return value;
}

// The tests run upward through the command codes and rely on their order: 0x5x is taken by the
// second one, so the branch for codes below 0x70 sees only 0x6x. Some commands act at once and
// leave m_lastCommand as it was.
void CUsbDcChip::Command(int c) {
    const int index = c & 15;
    Endpoint& ep = m_endpoints[index];
    // After a SETUP the two control endpoints refuse fill and clear commands until 0xF4
    // acknowledges it, so the TI cannot send or drop a buffer on account of an older transfer.
    const bool setupLock = index <= 1 && !m_setupAcknowledged;
    if (c < 0x20) {
        m_lastCommand = c;
        // Selecting a buffer also rewinds it. Status bit 1 names the half the TI works on: with an
        // area of 128 to 256 the position becomes 192 when it is set, otherwise 128.
        ep.position = ep.areaStart + ((ep.status & 0x02) ? (ep.areaEnd - ep.areaStart) / 2 : 0);
    } else if (c < 0x40 || (c >= 0x50 && c < 0x60) || (c >= 0xD0 && c < 0xE0)) {
        m_lastCommand = c;
    } else if (c < 0x50) {
        ep.status |= 0x80;
    } else if (c < 0x70) {
        if (setupLock) return;
        // Marks the buffer full. A double-buffered endpoint marks the TI's half, bit 6 for the
        // second and bit 5 for the first, then switches to the other half; a single buffer uses
        // both bits together.
        if (ep.config & 0x20) {
            ep.status |= (ep.status & 0x02) ? 0x40 : 0x20;
            ep.status ^= 0x02;
        } else {
            ep.status |= 0x60;
        }
    } else if (c < 0x80) {
        if (setupLock) return;
        // The reverse of filling: the TI's half becomes empty and the other half is next.
        if (ep.config & 0x20) {
            ep.status &= static_cast<std::uint8_t>(~((ep.status & 0x02) ? 0x40 : 0x20));
            ep.status ^= 0x02;
        } else {
            ep.status &= static_cast<std::uint8_t>(~0x60);
        }
    } else if (c < 0x90) {
        // Removes a stall together with the full bits, the half in use and the data toggle, so the
        // endpoint starts over with DATA0.
        ep.position = ep.areaStart;
        ep.status = 0;
    } else if (c == 0xC0 || c == 0xC2 || c == 0xC3) {
        m_lastCommand = c;
        // Selecting a 32-bit register starts again at its low word, even if the last access
        // stopped halfway.
        m_wordToggle = 0;
    } else if (c == 0xF4) {
        m_setupAcknowledged = 1;
    } else if (c == 0xF6) {
        Reset(3);
    } else if (c != 0xF5 && c < 0xF7) {
        m_lastCommand = c;  // >F5 and >F7->FF are ignored
    }
}

void CUsbDcChip::Data(std::uint16_t value) {
    const int c = m_lastCommand;
    Endpoint& ep = m_endpoints[c & 15];
    if (c < 0x10) {
        // Words that do not fit in the area are dropped. The TI's high byte goes to the lower
        // address.
        const std::uint32_t end = std::min<std::uint32_t>(ep.areaEnd, kBufferBytes);
        if (ep.position + 2 > end) return;
        m_buffer[ep.position] = static_cast<std::uint8_t>(value >> 8);
        m_buffer[ep.position + 1] = static_cast<std::uint8_t>(value);
        ep.position += 2;
        return;
    }
    if (c >= 0x20 && c < 0x30) {
        // Configurations are only collected here and take effect together when that of the last
        // endpoint, 15, is written; the layout depends on all of them.
        ep.pendingConfig = static_cast<std::uint8_t>(value >> 8);
        if ((c & 15) == 15) LayoutBuffers();
        return;
    }
    switch (c) {
    case 0xB0:
        // Any other value leaves the chip locked.
        if ((value >> 8) == 0x79) m_locked = 0;
        break;
    case 0xB2: m_scratch = Swap(value); break;
    case 0xB6: m_address = static_cast<std::uint8_t>(value >> 8); break;
    case 0xB8: {
        const auto mode = static_cast<std::uint8_t>(value >> 8);
        // Suspend is asked for by taking mode bit 5 from 1 to 0; writing 0 twice does nothing.
        // Interrupt bit 7 marks the chip as suspended for WakeUp.
        if ((m_mode & 0x20) && !(mode & 0x20)) {
            Suspend(5000000);
            m_interrupt |= 0x80;
        }
        m_mode = mode;
        break;
    }
    case 0xBA: m_hwConfig = Swap(value); break;
    case 0xC2: {
        // The enable register is written as two words, low first, and each write keeps the other
        // half.
        const std::uint32_t word = Swap(value);
        m_interruptEnable = m_wordToggle ? (m_interruptEnable & 0x0000FFFFu) | word << 16
                                         : (m_interruptEnable & 0xFFFF0000u) | word;
        m_wordToggle ^= 1;
        break;
    }
    case 0xF0: m_dmaConfig = Swap(value); break;
    case 0xF2: m_dmaCounter = Swap(value); break;
    default: break;
    }
}

// Assigns the buffer memory anew, in index order, first to the ordinary endpoints up to
// kNonIsoLimit and then to the isochronous ones up to kBufferBytes. The control endpoints get
// fixed settings whatever was written for them. With 0xA3, a double buffer of 64 bytes, for index
// 2, the areas are 0 to 64, 64 to 128 and 128 to 256.
int CUsbDcChip::LayoutBuffers() {
    SettleOwner(m_owner);
    for (Endpoint& ep : m_endpoints) {
        ep.config = 0;
        ep.position = ep.areaStart = ep.areaEnd = 0;
    }
    m_endpoints[0].pendingConfig = 0x83;
    m_endpoints[1].pendingConfig = 0xC3;
    std::uint32_t offset = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const bool iso = pass == 1;
        const std::uint32_t limit = iso ? kBufferBytes : kNonIsoLimit;
        for (Endpoint& ep : m_endpoints) {
            const std::uint8_t p = ep.pendingConfig;
            if (!(p & 0x80) || ((p & 0x10) != 0) != iso) continue;
            std::uint32_t size = static_cast<std::uint32_t>(kSizes[iso ? p & 15 : p & 3]);
            if (p & 0x20) size *= 2;
            // An endpoint that does not fit ends the layout: it and those not yet reached stay
            // disabled, while the earlier ones keep their areas.
            if (offset + size > limit) return 0;
            ep.config = p;
            ep.areaStart = ep.position = offset;
            ep.areaEnd = offset + size;
            offset += size;
        }
    }
    return 1;
}

// --- the host's side -------------------------------------------------------------------

CUsbDcChip::Half CUsbDcChip::HostHalf(const Endpoint& ep) const {
    // The host works on the half the TI is not using, so one side can fill while the other
    // empties. With status bit 1 set the TI has the second half and the host the first, whose full
    // bit is 0x20. A single buffer is shared whole, with both bits as its mark.
    const std::uint32_t size = ep.areaEnd > ep.areaStart ? ep.areaEnd - ep.areaStart : 0;
    if (!(ep.config & 0x20)) return {ep.areaStart, size, 0x60};
    const std::uint32_t half = size / 2;
    if (ep.status & 0x02) return {ep.areaStart, half, 0x20};
    return {ep.areaStart + half, half, 0x40};
}

int CUsbDcChip::PacketLength(std::uint32_t offset, std::uint32_t end) const {
    end = std::min<std::uint32_t>(end, kBufferBytes);
    if (offset + 2 > end) return 0;
    // A packet is stored behind its length, low byte first. The length in memory may be anything
    // the TI wrote, so it is cut to the bytes up to end and to what the caller's buffer holds.
    const int length = m_buffer[offset] | m_buffer[offset + 1] << 8;
    return std::min({length, static_cast<int>(end - offset - 2), kHostBytes});
}

int CUsbDcChip::HostToken(int pid, int address, int endpoint) {
    SettleOwner(m_owner);
    if (endpoint < 0 || endpoint > 14) return 0;
    // A token for another address, or one that comes while the chip wakes, is ignored and leaves
    // the previous transaction's state in place.
    if (m_address != ((address & 0x7F) | 0x80) || !WakeUp(1)) return 0;
    // Endpoint numbers shift by one because endpoint 0 has two entries: OUT and SETUP to 0 give
    // index 0, IN from 0 gives 1, and endpoint 3 gives 4. Hence the limit of 14.
    const int index = endpoint == 0 && pid != pidIn ? 0 : endpoint + 1;
    m_handshakePid = pidAck;
    m_index = index;
    m_tokenPid = pid;
    Endpoint& ep = m_endpoints[index];
    const bool in = (ep.config & 0x40) != 0;
    const bool stalled = (ep.status & 0x80) != 0;
    // Disabled, stalled or wrong-way endpoints answer STALL. A SETUP gets no answer at all here,
    // but a stall alone does not stop it.
    if (!(ep.config & 0x80) || (stalled && pid != pidSetup) || (in && pid != pidIn) || (!in && pid == pidIn)) {
        m_handshakePid = pid == pidSetup ? 0 : pidStall;
        return 0;
    }
    // Only a SETUP gets this far on a stalled endpoint, and it lifts the stall.
    if (stalled) {
        ep.status = static_cast<std::uint8_t>((ep.status & ~0x80) | 0x04);
        ep.position = ep.areaStart;
    }
    const Half half = HostHalf(ep);
    const bool full = (ep.status & half.fullBit) != 0;
    if (pid == pidIn) {
        if (!full) {
            m_handshakePid = pidNak;
            return 0;
        }
        return 1;
    }
    if (pid == pidOut || pid == pidSetup) {
        // The TI has not emptied the buffer yet: an OUT is put off with NAK, a SETUP goes
        // unanswered.
        if (full) {
            m_handshakePid = pid == pidOut ? pidNak : 0;
            return 0;
        }
        if (pid == pidOut) return 1;
        if (index >= 2) {
            SetError(index, 0x08);
            m_handshakePid = 0;
            return 0;
        }
        // Bit 3 tells the TI that a new SETUP replaced one it had not acknowledged.
        if ((ep.status & 0x04) && !m_setupAcknowledged) ep.status |= 0x08;
        m_setupAcknowledged = 0;
        // Clearing the toggle makes HostData expect DATA0, with which the data of a SETUP begins.
        // Bit 2 marks the contents as a SETUP packet.
        ep.status = static_cast<std::uint8_t>((ep.status & ~0x10) | 0x04);
        return 1;
    }
    const bool packet = pid == pidData0 || pid == pidData1 || pid == pidAck || pid == pidNak || pid == pidStall;
    SetError(index, packet ? 0x08 : 0x12);
    m_handshakePid = 0;
    return 0;
}

// The data stage of the transaction begun by HostToken. For IN it fills pid, length and data from
// the buffer; for OUT and SETUP it takes them from the caller and stores the packet.
int CUsbDcChip::HostData(int& pid, int& length, std::uint8_t* data) {
    SettleOwner(m_owner);
    WakeUp(1);
    Endpoint& ep = m_endpoints[m_index];
    const Half half = HostHalf(ep);
    if (m_tokenPid == pidIn) {
        // The token was refused, so the NAK or STALL goes out in place of a data packet.
        if (m_handshakePid != pidAck) {
            pid = m_dataPid = m_handshakePid;
            SetError(m_index, m_handshakePid == pidStall ? 0x14 : 0x12);
            return 0;
        }
        pid = m_dataPid = (ep.status & 0x10) ? pidData1 : pidData0;
        m_lastPacket = half.start;
        // The packet's bytes stay inside the half and the caller's 1024 bytes.
        const int count = PacketLength(half.start, half.start + half.size);
        if (count > 0) std::memcpy(data, m_buffer + half.start + 2, static_cast<std::size_t>(count));
        length = count;
        ep.status ^= 0x10;
        // Isochronous transfers have no handshake, so the buffer is released here instead of in
        // HostHandshake.
        if (Iso(ep)) {
            if (count == 0) SetError(m_index, 0x18);
            ep.status &= static_cast<std::uint8_t>(~half.fullBit);
            RaiseEndpoint(m_index);
        }
        return 1;
    }
    if (m_tokenPid != pidOut && m_tokenPid != pidSetup) return 0;
    m_dataPid = pid;
    if (m_handshakePid != pidAck) return 0;
    // Ordinary packets must leave two bytes of the half for the length word, so a half of 64 bytes
    // takes at most 62. A longer packet is refused with STALL and not stored.
    const int limit = static_cast<int>(half.size) - (Iso(ep) ? 0 : 2);
    if (length < 0 || length > limit) {
        m_handshakePid = pidStall;
        SetError(m_index, 0x16);
        return 0;
    }
    const bool toggle = (ep.status & 0x10) != 0;
    // DATA0 and DATA1 must alternate. A packet with the wrong one is refused before the buffer is
    // touched, so what is stored there survives.
    if ((pid == pidData0 && toggle) || (pid == pidData1 && !toggle)) {
        m_handshakePid = pidNak;
        SetError(m_index, 0x1E);
        return 0;
    }
    if (half.size >= 2 && half.start + half.size <= kBufferBytes) {
        m_buffer[half.start] = static_cast<std::uint8_t>(length);
        m_buffer[half.start + 1] = static_cast<std::uint8_t>(length >> 8);
        // An isochronous packet of the whole half loses its last two bytes to the length word.
        const int kept = std::min(length, static_cast<int>(half.size) - 2);
        if (kept > 0) std::memcpy(m_buffer + half.start + 2, data, static_cast<std::size_t>(kept));
    }
    m_lastPacket = half.start;
    ep.status ^= 0x10;
    if (Iso(ep)) {
        ep.status |= half.fullBit;
        RaiseEndpoint(m_index);
    }
    return 1;
}

// Ends the transaction. For IN, pid is the host's answer to the packet; for OUT and SETUP it is
// set to the chip's own answer.
int CUsbDcChip::HostHandshake(int& pid) {
    SettleOwner(m_owner);
    WakeUp(1);
    Endpoint& ep = m_endpoints[m_index];
    if (Iso(ep)) return 1;
    const Half half = HostHalf(ep);
    if (m_tokenPid == pidIn) {
        if (m_handshakePid != pidAck) return 0;
        // Only an ACK empties the half. After any other answer it stays full, and the host can ask
        // for the packet again.
        if (pid == pidAck) {
            ep.status &= static_cast<std::uint8_t>(~half.fullBit);
            RaiseEndpoint(m_index);
            return 1;
        }
        SetError(m_index, pid == pidNak ? 0x12 : pid == pidStall ? 0x14 : 0x08);
        return 0;
    }
    if (m_tokenPid != pidOut && m_tokenPid != pidSetup) return 0;
    pid = m_handshakePid;
    if (m_handshakePid != pidAck) {
        SetError(m_index, 0x12);
        return 0;
    }
    // The packet counts as received only from here on; until then its bytes are in the buffer but
    // the half is still marked empty.
    ep.status |= half.fullBit;
    return 1;
}

int CUsbDcChip::HostSof(int pid, int frame) {
    SettleOwner(m_owner);
    if (pid != pidSof) return 0;
    WakeUp(1);
    // A negative frame means that the caller has no number, as in Tick, and the count goes on by
    // one.
    m_frame = static_cast<std::uint16_t>(frame >= 0 ? frame & 0x7FFF : (m_frame + 1) & 0x7FFF);
    m_frameTimer = kFrameNs;
    m_suspendTimer = kSuspendDetectNs;
    m_interrupt |= m_interruptEnable & 0x10;
    return 1;
}

// Reports the last transaction without changing the chip. The length and bytes are read from the
// buffer memory now, not from a copy, so they show what has been written there since.
int CUsbDcChip::HostLastPacket(int& address, int& endpoint, int& tokenPid, int& dataPid, int& handshakePid,
                               int& length, std::uint8_t* data) {
    address = m_address & 0x7F;
    endpoint = m_index ? m_index - 1 : 0;
    tokenPid = m_tokenPid;
    dataPid = m_dataPid;
    handshakePid = m_handshakePid;
    const Endpoint& ep = m_endpoints[m_index];
    // The packet's own area bounds the copy, or the buffer memory once another token moved on.
    const bool inArea = m_lastPacket >= ep.areaStart && m_lastPacket < ep.areaEnd;
    const std::uint32_t end = inArea ? ep.areaEnd : kBufferBytes;
    length = PacketLength(m_lastPacket, end);
    if (length > 0) std::memcpy(data, m_buffer + m_lastPacket + 2, static_cast<std::size_t>(length));
    return 1;
}

int CUsbDcChip::HostBusEvent(int address, int index, int code) {
    SettleOwner(m_owner);
    if (address != (m_address & 0x7F)) return 0;
    if (code < 256) {
        SetError(index & 15, code);
    } else if (code == 256) {
        // Code 256 makes the bus idle at once: the expired timer sends it through the suspend test
        // in Tick, where mode bit 0 can still prevent it. Codes below 256 are recorded as endpoint
        // errors.
        m_suspendTimer = -1;
        Tick(0, 0);
    }
    return 1;
}

void CUsbDcChip::SetError(int index, int code) {
    SettleOwner(m_owner);
    Endpoint& ep = m_endpoints[index & 15];
    // Bit 7 shows that an earlier error was still recorded: 0x12 after 0x1E gives 0x92. Bit 4 is
    // also set while the data toggle is clear. The endpoint's interrupt follows only if mode bit 2
    // asks for errors to be reported.
    ep.error = static_cast<std::uint8_t>(ep.error > 1 ? 0x80 : 0);
    ep.error |= static_cast<std::uint8_t>(code);
    if (!(ep.status & 0x10)) ep.error |= 0x10;
    if (m_mode & 0x04) RaiseEndpoint(index & 15);
}

// The length word of the half the host would use next, read without moving any position or waking
// the chip. -1 stands for a disabled endpoint, 0 for an isochronous one.
int CUsbDcChip::PeekEndpointWord(int index) {
    const Endpoint& ep = m_endpoints[index & 15];
    if (!(ep.config & 0x80)) return -1;
    if (Iso(ep)) return 0;
    const std::uint32_t start = HostHalf(ep).start;
    if (start + 2 > kBufferBytes) return 0;
    return m_buffer[start] | m_buffer[start + 1] << 8;
}

// Serves both directions: out set means read, otherwise data must be given. Page bit 8 selects the
// whole buffer memory, any other page the area of one enabled endpoint. Requests are cut at the
// end: in an area of 64 to 128, 32 bytes from address 0x30 start at 112 and yield 16. The result
// is the number of bytes moved.
int CUsbDcChip::Transfer(ByteString* out, const ByteString* data, int address, int count, int page) {
    if (count < 1) return 0;
    std::uint32_t start = 0, end = kBufferBytes;
    if (!(page & 0x0100)) {
        const Endpoint& ep = m_endpoints[page & 15];
        if (!(ep.config & 0x80)) return 0;
        start = ep.areaStart;
        end = std::min<std::uint32_t>(ep.areaEnd, kBufferBytes);
    }
    const std::uint32_t at = start + static_cast<std::uint32_t>(address & 0xFFF);
    if (at >= end) return 0;
    const int n = std::min(count, static_cast<int>(end - at));
    if (out) {
        out->insert(out->end(), m_buffer + at, m_buffer + at + n);
        return n;
    }
    const int m = std::min(n, static_cast<int>(data->size()));
    std::copy(data->begin(), data->begin() + m, m_buffer + at);
    return m;
}

// The bytes are added behind what out already holds.
int CUsbDcChip::ReadBlock(ByteString& out, int, int address, int count, int page) {
    return Transfer(&out, nullptr, address, count, page);
}

int CUsbDcChip::WriteBlock(const ByteString& data, int, int address, int count, int page) {
    return Transfer(nullptr, &data, address, count, page);
}
