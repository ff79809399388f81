/*
 * Models the bus side of a card with paged flash, paged RAM, a SmartMedia chip and a USB
 * controller. An access first goes through Decode, which leaves the target in m_image and
 * m_offset; ReadWord and WriteWord then route it to flash, RAM or a chip's registers. Flash writes
 * run a command state machine in m_state: Continue takes the later words of a sequence,
 * FlashCommand starts a new one. Contents change at once, while m_busyNs counts down the time the
 * operation would take. Tick advances all countdowns; QuietNs and Drain let short spans pass
 * without a full tick, so entry points that depend on time call Settle first.
 */
#include "kelvo/target/UsbsmCard.h"

#include <algorithm>
#include <cstdint>

#include "kelvo/target/CardBlocks.h"
#include "platform/Archive.h"

namespace {

// Unit of erasing and locking, 128 KB. Dividing a flash offset by it gives the block number:
// >45000 lies in block 2.
constexpr std::uint32_t kBlock = 0x20000;

// The Common Flash Interface query table: device size 2^22 bytes, one erase region of 32
// blocks of 128 KB, a 32-byte write buffer, typical word program 2^7 us, block erase
// 2^10 ms.  Entries past >3F read 0.
std::uint8_t QueryEntry(int entry) {
    static const std::uint8_t table[0x40] = {
        0x89, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x51, 0x52, 0x59, 0x01, 0, 0x31, 0, 0, 0, 0, 0, 0x45, 0x55, 0, 0, 0x07,
        0x07, 0x0A, 0, 0x04, 0x04, 0x04, 0, 0x16, 0x02, 0, 0x05, 0, 0x01, 0x1F, 0, 0,
        0x02, 0x50, 0x52, 0x49, 0x31, 0x31, 0x0A, 0, 0, 0, 0x01, 0x01, 0, 0x50, 0, 0};
    return entry >= 0 && entry < 0x40 ? table[entry] : 0;
}

}  // namespace

// Both chips keep a plain pointer back to this card, so a copied or moved card would leave them
// pointing at the old one.
CUsbsmCard::CUsbsmCard() {
    ResetFlash();
    m_smartMedia.m_owner = this;
    m_usbDc.m_owner = this;
}

int CUsbsmCard::Init(int id, const std::string& name, int cruBase, int switchedOn, const std::string& file0,
                     std::uint32_t size0, int type0, const std::string& file1, std::uint32_t size1, int type1) {
    m_smartMedia.Init(0, "SmartMedia", 0x2000, 2, "", 0, CChip::none, "", 0, CChip::none);
    CCard::Init(id, name, cruBase, switchedOn, file0, size0, type0, file1, size1, type1);
    return 1;
}

void CUsbsmCard::SetFolder(const std::filesystem::path& folder) {
    CCard::SetFolder(folder);
    m_smartMedia.SetFolder(folder);
    m_usbDc.SetFolder(folder);
}

// Back to array reads with the ready bit >80 set and no operation running. The lock bits are left
// alone, so locked blocks stay locked through a reset.
void CUsbsmCard::ResetFlash() {
    m_state = 0xFF;
    m_readMode = 0xFF;
    m_status = 0x80;
    m_busyNs = 0;
    m_suspendedNs = 0;
    m_configuration = 0;
    m_bufferCount = -1;
    m_eraseAddress = 0xFFFFFFFF;
}

// Kind 0 only settles the time. The other kinds reset the flash state machine but neither of the
// two chips.
void CUsbsmCard::Reset(int kind) {
    Settle();
    if (kind != 0) ResetFlash();
}

// Answers only when the card is on, CRU output bit >01 is set and the address is in >4000->5FFF.
// On refusal m_image and m_offset keep their old values, so callers must stop at a 0 result.
int CUsbsmCard::Decode(int address, int) {
    if (m_switchedOn < 1 || !(m_cruOut & 1) || address < 0x4000 || address >= 0x6000) return 0;
    // With output bit >02 set, the last 16 bytes of each 4 KB half, >4FF0->4FFF and >5FF0->5FFF,
    // become registers and hide the memory there.
    const bool registers = (m_cruOut & 0x02) && (address & 0x0FF0) == 0x0FF0;
    if (registers) {
        m_image = -1;
        m_offset = 0;
    } else if (address < 0x5000) {
        m_image = 0;
        // The low address bit is dropped, so the offset is that of a whole word: page 3 and
        // address >4123 give >3122.
        m_offset = static_cast<std::uint32_t>(FlashPage()) * 0x1000 + static_cast<std::uint32_t>(address & 0xFFE);
    } else {
        m_image = 1;
        m_offset = static_cast<std::uint32_t>(RamPage()) * 0x1000 + static_cast<std::uint32_t>(address & 0xFFE);
    }
    return 1;
}

// Decode comes before Settle, so an address that is not the card's costs no settling.
int CUsbsmCard::ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) {
    if (!Decode(address, -1)) return 0;
    Settle();
    if (m_image == 1) return CCard::ReadWord(address, value, accessTime, delta);
    if (m_image == 0) return ReadFlash(address, value, accessTime);
    if (address < 0x5000) {
        if (m_cruOut & 0x08) {
            // Shows the SmartMedia chip as ready straight away; the next Tick sets this input bit
            // again from the chip's status.
            m_cruIn |= 0x20;
            return m_smartMedia.ReadPort(address, value, accessTime);
        }
    } else if (address == 0x5FF4 || address == 0x5FF6) {
        return m_usbDc.ReadPort(address, value, accessTime);  // delivered, not counted
    }
    // A register that nothing answers still takes the access: value stays as the caller passed it
    // and the time is charged.
    if (accessTime) *accessTime += 4;
    return 1;
}

int CUsbsmCard::WriteWord(int address, std::uint16_t value, int* accessTime) {
    if (!Decode(address, -1)) return 0;
    Settle();
    if (m_image < 0 && address < 0x5000 && (m_cruOut & 0x08)) {
        m_cruIn |= 0x20;
        return m_smartMedia.WritePort(address, value, accessTime);
    }
    if (m_image < 0) {
        // Writes to other register addresses are dropped, yet they still reach the common 4 cycles
        // below. The SmartMedia path above returns early and leaves the timing to the chip.
        if (address == 0x5FF4 || address == 0x5FF6 || address == 0x5FFC || address == 0x5FFE)
            m_usbDc.WritePort(address, value, accessTime);
    } else if (m_image == 1) {
        // The RAM takes the word whatever its image type, without marking it for saving.
        CChip& ram = m_images[1];
        const std::uint32_t offset = static_cast<std::uint32_t>(RamPage()) * 0x1000 + static_cast<std::uint32_t>(address & 0xFFF);
        // A page beyond the RAM fitted loses the word instead of writing past the image.
        if (ram.WordFits(offset)) {
            ram.Bytes()[offset] = static_cast<std::uint8_t>(value >> 8);
            ram.Bytes()[offset + 1] = static_cast<std::uint8_t>(value);
        }
    } else {
        WriteFlash(value);
    }
    if (accessTime) *accessTime += 4;
    return 1;
}

// The interrupt enable and the input bits: the counted time first.
int CUsbsmCard::CruWrite(int cruAddress, int value, int bitCount, int side) {
    if ((cruAddress & 0xFF00) != m_cruBase) return 0;
    Settle();
    return CCard::CruWrite(cruAddress, value, bitCount, side);
}

int CUsbsmCard::CruRead(int cruAddress, int& value, int bitCount, int side) {
    if ((cruAddress & 0xFF00) != m_cruBase) return 0;
    Settle();
    return CCard::CruRead(cruAddress, value, bitCount, side);
}

// --- flash -----------------------------------------------------------------------------

int CUsbsmCard::ReadFlash(int address, std::uint16_t& value, int* accessTime) {
    if (m_cruOut & 0x10) return 0;  // writing: the flash does not answer
    // The state decides what a read shows. Running or failed-style states give the status, the
    // plain read modes show themselves, and a half-entered sequence such as >40 still reads in
    // m_readMode.
    std::uint32_t mode = m_state;
    switch (m_state) {
    case 0x01: case 0xD0: case 0xF1: mode = 0x70; break;
    case 0x70: case 0x90: case 0x98: case 0xE8: case 0xFF: break;
    default: mode = m_readMode; break;
    }
    if (mode == 0xFF) return CCard::ReadWord(address, value, accessTime, 0);
    const std::uint32_t offset = m_offset;
    switch (mode) {
    case 0x70: value = static_cast<std::uint16_t>(m_status & 0xFF); break;
    case 0x90:
        // Identifier reads: offsets 0, 2 and 6 are fixed codes, with the second depending on
        // whether the image exceeds 4 MB. Other offsets give the lock state of the block they fall
        // in.
        if (offset == 0) value = 0x89;
        else if (offset == 2) value = m_images[0].m_size > 0x400000 ? 0x15 : 0x14;
        else if (offset == 6) value = 0;
        else value = static_cast<std::uint16_t>(Locked(offset));
        break;
    case 0x98: {
        // Each word address is one table entry, so >4020 reads entry >10. Only the low address
        // byte counts, and the table repeats every 256 bytes.
        const int entry = (address & 0xFE) / 2;
        if (entry == 2) value = static_cast<std::uint16_t>(Locked(offset));
        else if (entry == 3) value = 0;
        else if (entry == 0x27 && m_images[0].m_size > 0x400000) value = 0x17;
        else value = QueryEntry(entry);
        break;
    }
    // Before the word count has arrived the buffer reports ready (>80); afterwards the real status
    // shows.
    case 0xE8: value = static_cast<std::uint16_t>(m_bufferCount == -1 ? 0x80 : m_status & 0xFF); break;
    default: break;
    }
    if (accessTime) *accessTime += 4;
    return 1;
}

void CUsbsmCard::WriteFlash(std::uint16_t v) {
    // A word used up by a running sequence must not also act as a command, so it becomes 0, which
    // FlashCommand ignores.
    if (Continue(v)) v = 0;
    FlashCommand(v & 0xFF);
}

// Returns true when the word belonged to the sequence in m_state, false when it has to be taken as
// a new command.
bool CUsbsmCard::Continue(std::uint16_t v) {
    CChip& flash = m_images[0];
    const std::uint32_t offset = m_offset;
    const int low = v & 0xFF;
    switch (m_state) {
    case 0x10:
    case 0x40:
        // The state moves to status reading before the outcome is known, so success and failure
        // are both polled the same way.
        m_state = 0x70;
        if (!WritesAllowed()) {
            // Error bits build up in m_status until command >50 clears them. Here >10 marks a
            // failed program, >20 a failed erase or unlock, >08 goes with writes not allowed, >02
            // with a locked block, and >30 marks a bad sequence.
            m_status |= 0x18;
        } else if (Locked(offset)) {
            m_status |= 0x12;
        } else {
            m_status &= ~0x80u;
            m_busyNs = 210000;
            if (flash.WordFits(offset)) {
                // Programming can only clear bits, hence the AND: >F0 programmed with >3C leaves
                // >30. Only an erase brings bits back to 1.
                flash.Bytes()[offset] &= static_cast<std::uint8_t>(v >> 8);
                flash.Bytes()[offset + 1] &= static_cast<std::uint8_t>(v);
                flash.m_dirty = 1;
            }
        }
        return true;
    case 0x20:
        // The erase needs >D0 as its second word. It works on the address latched with the >20
        // command, not on the address of this confirmation.
        if (low != 0xD0) {
            m_status |= 0x30;
            m_state = 0x70;
        } else if (!WritesAllowed()) {
            m_status |= 0x28;
            m_state = 0x70;
        } else if (Locked(m_startAddress)) {
            m_status |= 0x22;
            m_state = 0x70;
        } else {
            m_state = 0xD0;
            m_eraseAddress = m_startAddress;
            m_status &= ~0x80u;
            m_busyNs = 1000000000;
            m_suspendedNs = 0;
            // Rounds down to the block start: >123456 gives >120000, and the fill ends before
            // >140000 or at the end of the image, whichever is lower.
            const std::uint32_t start = m_startAddress & 0x7E0000;
            const std::uint32_t end = std::min<std::uint32_t>(start + kBlock, std::min(flash.m_size.Value(), flash.Length()));
            if (start < end) std::fill(flash.Bytes() + start, flash.Bytes() + end, 0xFF);
            flash.m_dirty = 1;
        }
        return true;
    case 0x60:
        m_state = 0x70;
        // >D0 unlocks all blocks at once, while >01 locks just the block being addressed.
        if (low == 0xD0 || low == 0x01) {
            if (!WritesAllowed()) {
                m_status |= low == 0xD0 ? 0x28 : 0x18;
            } else if (low == 0xD0) {
                m_lockBits = 0;
                m_busyNs = 500000000;
            } else {
                m_lockBits |= 1ull << ((offset / kBlock) & 63);
                m_busyNs = 64000;
            }
        } else if (low == 0xF1) {
            m_status |= 0x18;
        } else if (low != 0x03) {
            m_status |= 0x30;
        }
        return true;
    case 0xB8:
        m_configuration = static_cast<std::uint8_t>(low);
        m_state = m_readMode;
        return true;
    case 0xD0:
        // Once the erase time has run out, the word is not part of the erase any more and goes on
        // to FlashCommand.
        if (m_busyNs <= 0) return false;
        // Suspending parks the remaining time in m_suspendedNs and sets ready >80 and suspended
        // >40. Other words written during the erase are swallowed.
        if (low == 0xB0) {
            m_status |= 0xC0;
            m_suspendedNs = m_busyNs;
            m_busyNs = 0;
            m_state = 0xB0;
        }
        return true;
    case 0xE8:
        BufferedProgram(v);
        return true;
    default:
        return false;
    }
}

// m_bufferCount holds the phase: -1 waits for the word count, a positive value is the number of
// data words still to come, and 0 waits for the >D0 confirmation. A count word of 3 therefore asks
// for four data words. A word that breaks the sequence sets both error bits and returns to
// m_readMode.
void CUsbsmCard::BufferedProgram(std::uint16_t v) {
    CChip& flash = m_images[0];
    const std::uint32_t offset = m_offset;
    const std::uint32_t block = m_startAddress / kBlock;
    bool violation = false;
    if (m_bufferCount == -1) {
        if (v <= 15 && offset / kBlock == block && (m_startAddress + v + 2) / kBlock == block)
            m_bufferCount = v + 1;
        else
            violation = true;
    } else if (m_bufferCount > 0) {
        // Data words may come in any order within the 32 bytes from the latched start address.
        if (offset >= m_startAddress && offset <= m_startAddress + 0x1F) {
            // The buffer holds words: the byte distance halves to a word index.
            m_writeBuffer[(offset - m_startAddress) / 2] = v;
            --m_bufferCount;
        } else {
            violation = true;
        }
    } else if ((v & 0xFF) == 0xD0 && offset / kBlock == block) {
        if (!WritesAllowed()) {
            m_status |= 0x18;
            m_state = m_readMode;
        } else if (Locked(m_startAddress)) {
            m_status |= 0x12;
            m_state = m_readMode;
        } else {
            m_status &= ~0x80u;
            m_busyNs = 800000000;
            const std::uint32_t end = std::min(flash.m_size.Value(), flash.Length());
            // All 32 bytes are programmed, even after a short count: slots not written hold >FFFF,
            // and ANDing with that changes nothing. Even offsets take the word's high byte.
            for (std::uint32_t i = 0; i < 32 && m_startAddress + i < end; ++i) {
                const std::uint16_t word = m_writeBuffer[i / 2];
                flash.Bytes()[m_startAddress + i] &= static_cast<std::uint8_t>(i & 1 ? word : word >> 8);
            }
            flash.m_dirty = 1;
            m_state = 0x70;
        }
    } else {
        violation = true;
    }
    if (violation) {
        m_status |= 0x30;
        m_state = m_readMode;
    }
}

void CUsbsmCard::FlashCommand(int command) {
    // While the flash is busy only the status command gets through.
    if (m_busyNs > 0 && command != 0x70) return;
    switch (command) {
    case 0x10: case 0x40: case 0xB8: m_state = static_cast<std::uint32_t>(command); break;
    case 0x20:
        // No new erase, and below no lock command, may start while an erase is suspended, since
        // m_suspendedNs still holds its remaining time.
        if (m_suspendedNs <= 0) {
            m_state = 0x20;
            m_startAddress = m_offset;
        }
        break;
    case 0x50: m_status = 0x80; break;
    case 0x60:
        if (m_suspendedNs <= 0) m_state = 0x60;
        break;
    case 0x70: case 0x90: case 0x98: case 0xFF:
        m_readMode = m_state;
        m_state = static_cast<std::uint32_t>(command);
        break;
    case 0xD0:
        // Resumes a suspended erase with the time it had left; without one, >D0 means nothing
        // here.
        if (m_suspendedNs > 0) {
            m_busyNs = m_suspendedNs;
            m_suspendedNs = 0;
            m_status &= ~0xC0u;
            m_state = 0xD0;
        }
        break;
    case 0xE8:
        m_bufferCount = -1;
        m_state = 0xE8;
        m_startAddress = m_offset;
        // Must be refilled for each sequence, because the final programming step relies on >FFFF
        // in unused slots.
        std::fill(std::begin(m_writeBuffer), std::end(m_writeBuffer), 0xFFFF);
        break;
    default: break;
    }
}

// --- time, interrupts, pages -------------------------------------------------------------

int CUsbsmCard::Tick(int cycles, std::int64_t elapsedNs) {
    Settle();
    m_smartMedia.Tick(cycles, elapsedNs);
    m_cruIn = (m_cruIn & ~0x20u) | ((m_smartMedia.m_status & 0x40) ? 0x20u : 0u);
    // Worked out in 64 bits, so a long elapsed time cannot wrap the smaller busy counter.
    const std::int64_t left = static_cast<std::int64_t>(m_busyNs) - elapsedNs;
    if (left > 0) {
        m_busyNs = static_cast<std::int32_t>(left);
        // Input bit >10 follows the busy state only while the low two configuration bits are 0;
        // otherwise it stays as it was.
        if (!(m_configuration & 0x03)) m_cruIn &= ~0x10u;
    } else {
        m_busyNs = 0;
        m_status |= 0x80;
        m_cruIn |= 0x10u;
    }
    m_usbDc.Tick(cycles, elapsedNs);
    return 0;
}

// --- time as the direct path passes it ----------------------------------------------------

std::int64_t CUsbsmCard::QuietNs() const {
    std::int64_t quiet = INT64_MAX;
    // Lowers the limit to the nearest event; one already overdue counts as 0.
    auto upTo = [&quiet](std::int64_t ns) { quiet = std::min(quiet, std::max<std::int64_t>(ns, 0)); };
    // The SmartMedia chip: its busy time, or ready with the status it sets at every tick.
    const CSmartMediaChip& sm = m_smartMedia;
    if (sm.m_busyNs > 0) upTo(sm.m_busyNs);
    else if (sm.m_busyNs != 0 || sm.m_status != 0xC0) upTo(0);
    // The input bit must match the chip's ready status. ReadWord and WriteWord set it directly, so
    // a mismatch calls for a tick.
    if (((m_cruIn >> 5) & 1) != ((sm.m_status >> 6) & 1u)) upTo(0);
    // The flash: its busy time, or ready with its ready bits set.
    if (m_busyNs > 0) {
        upTo(m_busyNs);
        if (!(m_configuration & 0x03) && (m_cruIn & 0x10)) upTo(0);
    } else if (!(m_status & 0x80) || !(m_cruIn & 0x10)) {
        upTo(0);
    }
    // The USB device controller's timers: each acts when it falls below 0.
    const CUsbDcChip& dc = m_usbDc;
    // The +1 lets the timer reach exactly 0: with 5 left the limit is 6, and the longest allowed
    // span of 5 leaves 0.
    upTo(dc.m_frameTimer + 1);
    if (!(dc.m_mode & 0x01)) {
        const std::uint32_t bits = (dc.m_interruptEnable & 0x04) | 0x80;
        // A timer resting at 0 with its interrupt bits already latched has nothing more to do and
        // sets no limit.
        const bool suspendedAlready = dc.m_suspendTimer == 0 && (dc.m_interrupt & bits) == bits;
        if (!suspendedAlready) upTo(dc.m_suspendTimer + 1);
    }
    if (dc.m_suspendingNs > 0) {
        // There is a mark when 2 ms remain: from 5000000 ns the limit is 3000001, so at most
        // 3000000 may pass.
        if ((dc.m_hwConfig & 0x0004) && !dc.m_poweredOff) upTo(dc.m_suspendingNs - 2000000 + 1);
        upTo(dc.m_suspendingNs);
    } else if (dc.m_suspendingNs < 0) {
        upTo(0);
    }
    if (dc.m_wakeUpNs > 0) upTo(dc.m_wakeUpNs);
    return quiet;
}

void CUsbsmCard::Drain(std::int64_t lag) {
    // Less than QuietNs: no countdown passes its mark.
    if (m_smartMedia.m_busyNs > 0) m_smartMedia.m_busyNs -= static_cast<std::int32_t>(lag);
    // The cast loses nothing, as the lag is below the counter it is taken from.
    if (m_busyNs > 0) m_busyNs -= static_cast<std::int32_t>(lag);
    CUsbDcChip& dc = m_usbDc;
    dc.m_frameTimer -= lag;
    // With mode bit >01 clear, a timer at 0 stays there, which keeps the resting condition in
    // QuietNs true.
    if (dc.m_mode & 0x01 || dc.m_suspendTimer != 0) dc.m_suspendTimer -= lag;
    if (dc.m_suspendingNs > 0) dc.m_suspendingNs -= lag;
    if (dc.m_wakeUpNs > 0) dc.m_wakeUpNs -= lag;
}

// Input bit >02 is set for a pending interrupt even when output bit >04 is off; that bit only
// decides whether the line is raised.
int CUsbsmCard::GetInterruptLines() {
    if (!m_usbDc.GetInterruptLines()) return 0;
    m_cruIn |= 0x02;
    return (m_cruOut & 0x04) ? 0x0001 : 0;
}

// Returns the previous page; page -1 only asks for it. The pages live in the CRU output bits,
// flash in bits 5-15 and RAM in bits 16-23, so flash page 3 is stored as >60 and RAM page 5 as
// >50000.
int CUsbsmCard::SetPage(int address, int page) {
    Settle();
    const bool flash = address < 0x5000;
    const int old = flash ? static_cast<int>((m_cruOut >> 5) & 0x7FF) : RamPage();
    m_page = old;
    if (page != -1) {
        const std::uint32_t mask = flash ? 0x7FFu << 5 : 0xFFu << 16;
        const std::uint32_t bits = flash ? static_cast<std::uint32_t>(page & 0x7FF) << 5 : static_cast<std::uint32_t>(page & 0xFF) << 16;
        m_cruOut = (m_cruOut & ~mask) | bits;
        m_page = flash ? page & 0x7FF : page & 0xFF;
    }
    return old;
}

// Exactly one of out and data is given, and that sets the direction. A block may cross >5000: 32
// bytes from >4FF0 take 16 from flash and 16 from RAM, with the same page argument applied to
// each. Returns the bytes moved.
int CUsbsmCard::Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page) {
    if (count < 1 || address < 0x4000 || address >= 0x6000) return 0;
    int moved = 0;
    int done = 0;
    if (address < 0x5000) {
        const int n = std::min(count, 0x5000 - address);
        const std::uint32_t p = page != -1 ? static_cast<std::uint32_t>(page & 0x7FF) : (m_cruOut >> 5) & 0x7FF;
        moved += MovePiece(m_images[0], out, data, 0, p * 0x1000 + static_cast<std::uint32_t>(address & 0xFFF), n);
        if (data && moved > 0) m_images[0].m_dirty = 1;
        done = n;
        address += n;
    }
    const int rest = count - done;
    if (rest <= 0) return moved;
    // Such page numbers select the USB chip's memory in the upper half: >4100 is its whole buffer,
    // >4003 the area of endpoint 3.
    if (page > 0x4000) {
        if (out) return moved + m_usbDc.ReadBlock(*out, space, address, rest, page);
        if (static_cast<std::size_t>(done) >= data->size()) return moved;
        // The chip's WriteBlock takes its data from the front, so the bytes already written to
        // flash are cut off first.
        const ByteString tail(data->begin() + done, data->end());
        return moved + m_usbDc.WriteBlock(tail, space, address, rest, page);
    }
    const std::uint32_t p = page != -1 ? static_cast<std::uint32_t>(page & 0xFF) : static_cast<std::uint32_t>(RamPage());
    const int n = std::min(rest, 0x6000 - address);
    moved += MovePiece(m_images[1], out, data, static_cast<std::size_t>(done), p * 0x1000 + static_cast<std::uint32_t>(address & 0xFFF), n);
    return moved;
}

int CUsbsmCard::ReadBlock(ByteString& out, int space, int address, int count, int page) {
    return Transfer(&out, nullptr, space, address, count, page);
}

int CUsbsmCard::WriteBlock(const ByteString& data, int space, int address, int count, int page) {
    // Keeps Transfer from reading past the end of data; an empty string moves nothing.
    count = std::min(count, static_cast<int>(data.size()));
    return Transfer(nullptr, &data, space, address, count, page);
}

// --- record ------------------------------------------------------------------------------

void CUsbsmCard::Serialize(plat::CArchive& ar, int apply) {
    // The fields must be read in the order they are written, with the lock bits as two 32-bit
    // halves, high half first.
    Settle();
    if (ar.IsStoring()) {
        StoreCard(ar);
        ar.WriteValue<std::uint32_t>(static_cast<std::uint32_t>(m_lockBits >> 32));
        ar.WriteValue<std::uint32_t>(static_cast<std::uint32_t>(m_lockBits));
        ar.WriteValue<std::uint16_t>(m_usbDc.m_chipId);
        ar.WriteValue<std::int32_t>(m_usbDc.m_hostPresent);
        m_smartMedia.Serialize(ar, apply);
        return;
    }
    const CardRecord card = LoadCard(ar);
    const std::uint64_t high = ar.ReadValue<std::uint32_t>();
    const std::uint64_t low = ar.ReadValue<std::uint32_t>();
    const std::uint16_t chipId = ar.ReadValue<std::uint16_t>();
    const int hostPresent = ar.ReadValue<std::int32_t>();
    const CSmartMediaChip::Record smartMedia = m_smartMedia.LoadRecord(ar);
    // The whole record has been read by now, so a trial load (apply 0) or a damaged archive leaves
    // the card unchanged while the stream has still moved past the fields.
    if (!apply || ar.Failed()) return;
    ApplyCard(card);
    m_lockBits = high << 32 | low;
    m_usbDc.m_chipId = chipId;
    m_usbDc.m_hostPresent = hostPresent;
    m_smartMedia.ApplyRecord(smartMedia);
}
