/*
 * Turns debugger requests for the console's memory, VDP, GROM, CRU bits and registers into command
 * frames on the byte link. A block access first resolves its device to a card kind, then selects
 * the card's page or saves the GROM address, and then moves the data in chunks that each make one
 * frame. The CRU-base table, indexed by card kind, serves paging, device lookup and block
 * transfers alike. Registers are a cached copy that counts only while the link's open count and
 * contact mode still match, so writing them starts by making sure the copy is current.
 */
#include "kelvo/target/RemoteSystem.h"

#include <algorithm>

#include "kelvo/common/Types.h"
#include "platform/Archive.h"

namespace {

// Frame commands of the hook routine.
enum : int {
    // The two Card commands carry a CRU base between the header and the count; the Block and Port
    // commands go straight to count and address.
    cmdBlockRead = 0x02, cmdPortRead = 0x04, cmdCardRead = 0x06, cmdBlockWrite = 0x0A,
    cmdPortWrite = 0x0C, cmdCardWrite = 0x0E, cmdCruTest = 0x14, cmdResume = 0x16,
    cmdResumeCard = 0x18, cmdState = 0x1C
};

// Device kinds of the CRU-base table.
enum : int {
    // These values index m_cruTable, so their order must match kDefaultCruTable: kindIde is 2 and
    // entry 2 is >1D00.
    kindCurrent = 0, kindRamdisk = 1, kindIde = 2, kindUsbsm = 3, kindSams = 4, kindRs232 = 5,
    kindMem32k = 6, kindPcode = 7, kindConsole = 8, kindCartridge = 9, kindKarte = 10,
    kindPgram = 11, kindHsgpl = 12
};

// The frame's count is a 16-bit field; larger blocks go out as several frames.
constexpr int kChunk = 0x8000;

// The range from address up to but not including end overlaps low to high, high excluded: >5FFE to
// >6002 touches both >4000->5FFF and >6000->7FFF.
bool Touches(int address, int end, int low, int high) { return address < high && end > low; }

}  // namespace

const int CRemoteSystem::kDefaultCruTable[16] = {0,      0x1000, 0x1D00, 0x1800, 0x1E00, 0x1300, 0x2000, 0x1F00,
                                                 0,      0,      0x1700, 0x1C00, 0x1B00, 0,      0,      0};

// The IDE card keeps its own link pointer, so it is set here and again in SetLink; otherwise its
// frames would take another link than the rest.
CRemoteSystem::CRemoteSystem() {
    std::copy(std::begin(kDefaultCruTable), std::end(kDefaultCruTable), m_cruTable);
    m_ideCard.m_link = &m_link;
    m_link.Open(0);
}

// --- single values -------------------------------------------------------------------

int CRemoteSystem::ReadByte(int address, int cru) { return Link().ReadByte(address, cru); }
int CRemoteSystem::ReadWord(int address, int cru) { return Link().ReadWord(address, cru); }
int CRemoteSystem::WriteByte(int address, int value, int cru) { return Link().WriteByte(address, value, cru); }
int CRemoteSystem::WriteWord(int address, int value, int cru) { return Link().WriteWord(address, value, cru); }
int CRemoteSystem::CruWrite(int cruAddress, std::uint32_t value, int count) {
    return Link().CruWrite(cruAddress, value, count);
}
int CRemoteSystem::CruRead(int cruAddress, int count) { return Link().CruRead(cruAddress, count); }

// The result is the byte the console answers with, or a negative value when the frame cannot be
// sent or no answer comes.
int CRemoteSystem::CruTest(int cruAddress) {
    if (!Link().SendHeader(cmdCruTest) || !Link().SendWord(cruAddress)) return -1;
    return Link().ReceiveByte();
}

// Keeps success apart from the value read; on failure value is left negative and must not be used
// as a word.
int CRemoteSystem::Word(int address, int& value) {
    value = ReadWord(address & 0xFFFF, -1);
    return value >= 0;
}

// The TMS9900 stores a word's high byte first, so >83E0 goes out as >83, >E0. The result is true
// only when the bytes of all the words were sent.
int CRemoteSystem::PutWords(int address, std::initializer_list<int> words) {
    Bytes b;
    for (int w : words) {
        b.push_back(static_cast<std::uint8_t>(w >> 8));
        b.push_back(static_cast<std::uint8_t>(w));
    }
    return WriteChunks(b, cmdBlockWrite, -1, static_cast<int>(b.size()), address & 0xFFFF, true) ==
           static_cast<int>(b.size());
}

// --- frames of a block ---------------------------------------------------------------

int CRemoteSystem::ReadFrame(Bytes& out, int command, int cru, int count, int address) {
    int sent = Link().SendHeader(command);
    if (sent && command == cmdCardRead) sent = Link().SendWord(cru);
    if (!sent || !Link().SendWord(count) || !Link().SendWord(address)) return -1;
    for (int i = 0; i < count; ++i) {
        const int b = Link().ReceiveByte();
        // A missing byte ends the frame early: the bytes before it stay in out and the result is
        // their number. -1 is kept for a frame that could not be requested at all.
        if (b < 0) return i;
        out.push_back(static_cast<std::uint8_t>(b));
    }
    return count;
}

// from is the chunk's offset in data, which lets one buffer go out in several frames without
// copying.
int CRemoteSystem::WriteFrame(const Bytes& data, std::size_t from, int command, int cru, int count, int address) {
    int sent = Link().SendHeader(command);
    if (sent && command == cmdCardWrite) sent = Link().SendWord(cru);
    if (!sent || !Link().SendWord(count) || !Link().SendWord(address)) return -1;
    for (int i = 0; i < count; ++i)
        if (!Link().SendByte(data[from + static_cast<std::size_t>(i)], 1)) return i - 1;
    return count;
}

// With advance the address moves on with the data and wraps at 64K; without it each frame uses the
// same address, as a VDP or GROM port needs. A count of >10000 becomes two frames of >8000.
int CRemoteSystem::ReadChunks(Bytes& out, int command, int cru, int count, int address, bool advance) {
    int total = 0;
    while (total < count) {
        const int n = std::min(kChunk, count - total);
        const int got = ReadFrame(out, command, cru, n, advance ? (address + total) & 0xFFFF : address);
        // Once some bytes have arrived, a later frame that fails gives the shorter total instead
        // of -1, so callers must compare the result with count.
        if (got < 0) return total ? total : -1;
        total += got;
        if (got < n) break;
    }
    return total;
}

// data is read from its start, so count must not exceed data.size(); WriteBlock limits it before
// calling.
int CRemoteSystem::WriteChunks(const Bytes& data, int command, int cru, int count, int address, bool advance) {
    int total = 0;
    while (total < count) {
        const int n = std::min(kChunk, count - total);
        const int put = WriteFrame(data, static_cast<std::size_t>(total), command, cru, n,
                                   advance ? (address + total) & 0xFFFF : address);
        if (put < n) return total + put;
        total += put;
    }
    return total;
}

// Range check and page selection of a card kind before a CPU-memory transfer.  1 to go
// on, 0 when the kind does not serve the range.
int CRemoteSystem::CpuRange(int kind, int address, int count, int page) {
    // end is one past the last byte and is not wrapped at 64K, so the comparisons below also hold
    // for a block that reaches the top of memory.
    const int end = address + count;
    const int b = kind >= 0 && kind < 16 ? m_cruTable[kind] : 0;
    const bool dsr = Touches(address, end, 0x4000, 0x6000);
    const bool cart = address >= 0x6000 && address < 0x8000;
    switch (kind) {
    case kindRamdisk:
        if (!dsr && !cart) return 0;
        // A CRU address rises by 2 for each bit, so b + 2 is bit 1 and leaves the card's enable
        // bit 0 alone. A block that stays below >5800 leaves the page as it is.
        if (page >= 0 && (cart || end > 0x5800)) CruWrite(b + 2, static_cast<std::uint32_t>(page), 14);
        return 1;
    case kindIde:
        if (!dsr && !cart) return 0;
        if (page >= 0) {
            CruWrite(b + 4, 1, 1);
            CruWrite(b + 10, 1, 1);
            WriteWord(0x5F00 + 2 * (page & 0xFF), 0, -1);
            CruWrite(b + 4, 0, 1);
            CruWrite(b + 10, 0, 1);
        }
        return 1;
    case kindUsbsm:
        if (!dsr) return 0;
        // The two halves of the window are paged separately. A block of >200 bytes at >4F00 ends
        // at >5100 and so sets both to the same page.
        if (page >= 0 && Touches(address, end, 0x4000, 0x5000)) CruWrite(b + 0x0A, static_cast<std::uint32_t>(page), 11);
        if (page >= 0 && Touches(address, end, 0x5000, 0x6000)) CruWrite(b + 0x20, static_cast<std::uint32_t>(page), 8);
        return 1;
    case kindSams:
        // One register word serves 4K of address space: for >A000 the shift and mask give >14,
        // hence >5FF4. The page is set just for the 4K that holds the start address.
        if (page >= 0) WriteWord(0x5FE0 + ((address >> 11) & 0x1E), page & 0xFFF, -1);
        return 1;
    case kindRs232:
        return dsr ? 1 : 0;
    case kindMem32k:
        // A block in the low 8K must lie wholly inside it; for the upper 24K the start address
        // decides.
        return (address >= 0x2000 && end <= 0x4000) || address >= 0xA000;
    case kindPcode:
        if (!dsr) return 0;
        if (page >= 0 && end > 0x5000) CruWrite(b + 0x80, static_cast<std::uint32_t>(page), 1);
        return 1;
    case kindConsole:
        if (end > 0x2000) return 0;
        // A negative entry in m_switchCru means that no CRU bit is assigned, and then nothing is
        // switched.
        if (page >= 0 && m_switchCru[4] >= 0) CruWrite(m_switchCru[4], static_cast<std::uint32_t>(page), 1);
        return 1;
    case kindCartridge: {
        if (!Touches(address, end, 0x6000, 0x8000)) return 0;
        // A bank switch: the write of any value to the bank's word selects it.
        const int bank = 0x6000 + 2 * (page & 0xFF);
        int word = 0;
        // Writing back the word just read keeps the contents if RAM answers at that address. When
        // the read fails nothing is written.
        if (Word(bank, word)) WriteWord(bank, word, -1);
        return 1;
    }
    case kindKarte:
        if (!Touches(address, end, 0x4000, 0x8000)) return 0;
        if (page >= 0 && Touches(address, end, 0x6000, 0x8000)) {
            // Both CRU bits are 0 while the bank is written and go back to 1 before the transfer
            // starts. Page 5, for example, is a write to >600A.
            CruWrite(b + 0x0E, 0, 1);
            CruWrite(b + 8, 0, 1);
            WriteWord(0x6000 + 2 * (page & 15), 0, -1);
            CruWrite(b + 0x0E, 1, 1);
            CruWrite(b + 8, 1, 1);
        }
        return 1;
    case kindPgram:
    case kindHsgpl:
        return Touches(address, end, 0x4000, 0x8000) ? 1 : 0;
    default:
        return 1;
    }
}

// --- block transfers -------------------------------------------------------------------

// The kind of card a block access names: GROM device numbers count from the p-code card,
// and a number from 13 on (or a CRU base) names the card at that base, given back too.
int CRemoteSystem::BlockDevice(int space, int device, int& cardBase) const {
    cardBase = -1;
    if (device >= device::FirstCruSlot) {
        cardBase = device::CruBaseOf(device);
        // A base found in the table gives its kind. An unknown one gives -1, for which ReadBlock
        // and WriteBlock skip CpuRange and address the card by cardBase instead.
        return FindDevice(cardBase);
    }
    if (space == 2 && device != 0) return device::FromGromDevice(device);
    return device;
}

// The GROM port of a block access: 0 the first port, negative the one the console's
// interpreter keeps at >83FA (the first port when that cannot be read).
int CRemoteSystem::GromBase(int pageOrBase) {
    if (pageOrBase == 0) return 0x9800;
    if (pageOrBase > 0) return pageOrBase;
    const int base = ReadWord(kGplBase, -1);
    return base < 0 ? 0x9800 : base;
}

// The result is the number of bytes placed in out, which can fall short of count when the console
// stops answering. out is emptied first, so a failed call leaves no old data in it.
int CRemoteSystem::ReadBlock(Bytes& out, int space, int address, int count, int device, int pageOrBase) {
    out.clear();
    if (count <= 0) return 0;
    address &= 0xFFFF;
    count = std::min(count, 0x10000);
    if (space == 1) {
        // The VDP has 14 address bits and steps its address after each byte, so the address is set
        // once and the transfer then reads the same port throughout.
        if (!SetVdpAddress(address & 0x3FFF)) return -1;
        return ReadChunks(out, cmdPortRead, -1, count, 0x8800, false);
    }
    int cardBase = -1;
    const int kind = BlockDevice(space, device, cardBase);
    if (space == 2) {
        if (kind == kindPcode) return 0;
        if (kind == kindConsole && address >= 0x6000) return -1;
        const int base = GromBase(pageOrBase);
        // The running program uses the same GROM address counter, and each byte read moves it. It
        // is therefore fetched before anything is changed and set back after the transfer; without
        // it the transfer does not start.
        const int saved = ReadGromAddress(base);
        if (saved < 0) return -1;
        // GROM addresses from >6000 up can be answered by either of two kinds: the bits are set to
        // reach the cartridge and cleared to reach kindKarte.
        if (kind == kindCartridge && address + count > 0x6000) KarteGromBits(1);
        if (kind == kindKarte) KarteGromBits(0);
        if (!SetGromAddress(address, base)) return -1;
        const int got = ReadChunks(out, cmdPortRead, -1, count, base, false);
        SetGromAddress(saved, base);
        return got;
    }
    if (space != 0) return -1;
    if (kind >= 1 && kind <= 12 && !CpuRange(kind, address, count, pageOrBase)) return -1;
    const bool dsr = address >= 0x4000 && address < 0x6000;
    // Cards share >4000->5FFF, so a frame for this window names the CRU base of the card meant.
    // Elsewhere a plain memory frame is enough.
    if (dsr && !(kind == kindMem32k)) {
        const int cru = kind >= 0 && kind < 16 ? m_cruTable[kind] : cardBase;
        return ReadChunks(out, cmdCardRead, cru, count, address, true);
    }
    return ReadChunks(out, cmdBlockRead, -1, count, address, true);
}

int CRemoteSystem::WriteBlock(const Bytes& data, int space, int address, int count, int device, int pageOrBase) {
    // A count of zero or less, or one beyond the data, means the whole buffer.
    if (count <= 0 || count > static_cast<int>(data.size())) count = static_cast<int>(data.size());
    if (count <= 0) return 0;
    address &= 0xFFFF;
    count = std::min(count, 0x10000);
    if (space == 1) {
        // Bit 14 tells the VDP that the address is set up for writing: >1234 is sent as >5234.
        // Without it the VDP would prepare a read.
        if (!SetVdpAddress((address & 0x3FFF) | 0x4000)) return -1;
        return WriteChunks(data, cmdPortWrite, -1, count, 0x8C00, false);
    }
    int cardBase = -1;
    const int kind = BlockDevice(space, device, cardBase);
    if (space == 2) {
        if (kind == kindPcode) return -1;
        if (kind == kindConsole && address >= 0x6000) return -1;
        const int base = GromBase(pageOrBase);
        // The program's GROM address is kept across the transfer here too, since writes also move
        // the counter.
        const int saved = ReadGromAddress(base);
        if (saved < 0) return 0;
        if (kind == kindCartridge && address + count > 0x6000) KarteGromBits(1);
        if (kind == kindKarte) KarteGromBits(0);
        if (!SetGromAddress(address, base)) return -1;
        // GROM write ports lie >400 above the read ports, so base >9800 is written through >9C00.
        const int put = WriteChunks(data, cmdPortWrite, -1, count, (base + 0x400) & 0xFFFF, false);
        SetGromAddress(saved, base);
        return put;
    }
    if (space != 0) return -1;
    if (kind >= 1 && kind <= 12 && !CpuRange(kind, address, count, pageOrBase)) return -1;
    const bool dsr = address >= 0x4000 && address < 0x6000;
    if (dsr && !(kind == kindMem32k)) {
        const int cru = kind >= 0 && kind < 16 ? m_cruTable[kind] : cardBase;
        return WriteChunks(data, cmdCardWrite, cru, count, address, true);
    }
    return WriteChunks(data, cmdBlockWrite, -1, count, address, true);
}

// The VDP takes its address as two writes to one port, low byte first, so both bytes travel in a
// single two-byte frame to >8C02.
int CRemoteSystem::SetVdpAddress(int address) {
    return Link().SendHeader(cmdPortWrite) && Link().SendWord(2) && Link().SendWord(0x8C02) &&
           Link().SendByte(address & 0xFF, 1) && Link().SendByte((address >> 8) & 0xFF, 1);
}

// A base of zero or less stands for the first GROM port. The address is written at base + >402,
// which is >9C02 for >9800.
int CRemoteSystem::SetGromAddress(int address, int base) {
    if (base <= 0) base = 0x9800;
    return Link().SendHeader(cmdPortWrite) && Link().SendWord(2) && Link().SendWord((base + 0x402) & 0xFFFF) &&
           Link().SendWord(address & 0xFFFF);
}

int CRemoteSystem::ReadGromAddress(int base) {
    if (base <= 0) base = 0x9800;
    // Clearing >400 gives the read side even when base names a write port: both >9800 and >9C00
    // lead to >9802.
    const int port = (base & ~0x400) | 2;
    if (!Link().SendHeader(cmdPortRead) || !Link().SendWord(2) || !Link().SendWord(port)) return -1;
    const int address = Link().ReceiveWord();
    if (address < 0) return -1;
    // A GROM fetches ahead, so its counter reads one above the next byte to be delivered: >6001
    // means >6000, and >0000 wraps to >FFFF.
    m_lastGromAddress = (address - 1) & 0xFFFF;
    return m_lastGromAddress;
}

// Entry 0 is skipped because it stands for the current card. When two kinds share a base the lower
// kind wins.
int CRemoteSystem::FindDevice(int cruBase) const {
    for (int kind = 1; kind < 16; ++kind)
        if (m_cruTable[kind] == cruBase) return kind;
    return -1;
}

// The addresses come from the high byte of the card's base: with >1700 the two bits are at >1704
// and >1706. The result is true only when both writes succeed.
int CRemoteSystem::KarteGromBits(int on) {
    const int high = m_cruTable[kindKarte] & 0xFF00;
    return CruWrite(high | 0x04, on ? 1 : 0, 1) == 1 && CruWrite(high | 0x06, on ? 1 : 0, 1) == 1;
}

// Just the IDE and SAMS branches can answer the previous page, which a caller may use to restore
// it. The other kinds return -1 even after switching, so -1 is not a sign of failure for them.
int CRemoteSystem::SelectPage(int page, int address, int kind) {
    if (kind < 1 || kind > 12) return -1;
    const int b = m_cruTable[kind];
    switch (kind) {
    case kindRamdisk:
        CruWrite(b + 2, static_cast<std::uint32_t>(page), 14);
        return -1;
    case kindIde:
        // The IDE card has two page mechanisms, and the address chooses between them: from >4100
        // up SelectPage, below that the page register.
        return address >= 0x4100 ? m_ideCard.SelectPage(page) : m_ideCard.PageRegister(page);
    case kindUsbsm:
        if (address >= 0x5000) CruWrite(b + 0x20, static_cast<std::uint32_t>(page), 8);
        else CruWrite(b + 0x0A, static_cast<std::uint32_t>(page), 11);
        return -1;
    case kindSams: {
        // Masking out bit 11 keeps the register offset even, so both halves of a 4K block find the
        // same word: >B800 becomes >B000, the shift gives >16 and the register is >5FF6.
        const int reg = 0x5FE0 + ((address & 0xF7FF) >> 11);
        const int old = ReadWord(reg, b);
        // Without the old page nothing is written, so a failed call leaves the mapping unchanged.
        if (old < 0) return -1;
        WriteWord(reg, page & 0xFFFF, b);
        return old;
    }
    case kindPcode:
        CruWrite(b + 0x80, static_cast<std::uint32_t>(page), 1);
        return -1;
    case kindConsole:
        if (m_switchCru[4] >= 0) CruWrite(m_switchCru[4], static_cast<std::uint32_t>(page), 1);
        return -1;
    case kindCartridge:
        WriteWord(0x6000 + 2 * (page & 0xFFF), 0, -1);
        return -1;
    case kindKarte:
        CruWrite(b + 0x0C, 0, 2);
        CruWrite(b + 8, 0, 1);
        WriteWord(0x6000 + 2 * (page & 15), 0, -1);
        return -1;
    default:
        return -1;
    }
}

int CRemoteSystem::GetAmsPage(int address, int kind) {
    if (kind != kindSams) return -1;
    return ReadWord(0x5FE0 + ((address & 0xF7FF) >> 11), -1);
}

// --- registers -------------------------------------------------------------------------

bool CRemoteSystem::StateKnown() const {
    // Reopening the link or changing the contact mode makes the cached state stale by itself, with
    // no need for a reset call.
    return m_stateRead && m_stateOpenCount == m_pLink->OpenCount() && m_stateContact == m_pLink->m_contact;
}

int CRemoteSystem::KnowState() {
    if (StateKnown()) return 1;
    return ReadMonitorState(1);
}

// -1 keeps a register as it is. >FFFF can still be set, because it arrives as 65535 and not as -1.
int CRemoteSystem::SetRegisters(int wp, int pc, int st) {
    // Without the state the hook workspace is not known, nor the registers kept by -1.
    if (!KnowState()) return 0;
    if (wp != -1) m_wp = static_cast<std::uint16_t>(wp);
    if (pc != -1) m_pc = static_cast<std::uint16_t>(pc);
    if (st != -1) m_st = static_cast<std::uint16_t>(st);
    // Offset >1A is R13 of the hook workspace; R13 to R15 are where RTWP takes WP, PC and ST from,
    // in this order.
    return PutWords(m_hookWorkspace + 0x1A, {m_wp, m_pc, m_st});
}

// useTimeout applies to the first byte sent; the command byte after it is sent with 1 in any case.
int CRemoteSystem::ReadMonitorState(int useTimeout) {
    if (!Link().SendByte(0, useTimeout) || !Link().SendByte(cmdState, 1)) return 0;
    // The eight words are gathered in a local array and copied to the members only when all have
    // come.
    std::uint16_t w[8];
    for (std::uint16_t& word : w) {
        const int v = Link().ReceiveWord();
        // A state cut short is no state: nothing of it reaches the registers.
        if (v < 0) return 0;
        word = static_cast<std::uint16_t>(v);
    }
    m_hookCard = w[0];
    m_hookReloc = w[1];
    m_hookWorkspace = static_cast<std::uint16_t>(w[2] - 21);
    m_hookWord3 = w[3];
    m_hookWord4 = w[4];
    m_wp = w[5];
    m_pc = w[6];
    m_st = w[7];
    m_stateRead = true;
    // Records which opening and contact mode the state belongs to, for StateKnown to compare
    // later.
    m_stateOpenCount = Link().OpenCount();
    m_stateContact = Link().m_contact;
    // HookLocation is computed from m_hookReloc, so the link can be told only after that member
    // has its new value.
    Link().SetHookLocation(HookLocation());
    if (m_pendingStep.on) SettleStep();
    return 1;
}

// Needs the fresh PC, ST and relocation, so ReadMonitorState calls it after storing them. The flag
// is cleared first, so one step is settled by one state read.
void CRemoteSystem::SettleStep() {
    m_pendingStep.on = false;
    // The instruction in the step buffer falls into the re-entry point, whose BLWP leaves
    // the address after itself as the PC: the instruction ran.  Any other PC is the one
    // written before the step: the console never got the frame that runs it.
    const int reentry = HookLocation() + 6;
    // With the hook at >A000 the re-entry point is >A006, and a PC from >A006 to >A00A counts as
    // having run. A PC below it wraps to a large difference and fails the test.
    if (((m_pc - reentry) & 0xFFFF) <= 4) m_pc = m_pendingStep.next;
    // The hook routine ran it with the interrupt mask cleared.
    m_st = static_cast<std::uint16_t>((m_st & 0xFFF0) | m_pendingStep.mask);
}

// The format is sixteen 32-bit values in table order, so changing the table's size would break
// archives already stored.
void CRemoteSystem::SerializeCruTable(plat::CArchive& ar, int apply) {
    if (ar.IsStoring()) {
        for (int v : m_cruTable) ar.WriteValue<std::int32_t>(v);
        return;
    }
    int table[16];
    // The values are read even when apply is 0, to leave the archive positioned behind them. They
    // pass through a local table, so a failed read does not disturb the one in use.
    for (int& v : table) v = ar.ReadValue<std::int32_t>();
    if (apply && !ar.Failed()) std::copy(std::begin(table), std::end(table), m_cruTable);
}

// --- breakpoint conditions ---------------------------------------------------------------

int CRemoteSystem::ReadRegister(BpRegister reg, int) {
    switch (reg) {
    case BpRegister::PC: return m_pc;
    case BpRegister::ST: return m_st;
    case BpRegister::WS: return m_wp;
    case BpRegister::GA: return ReadGromAddress(-1) < 0 ? -1 : m_lastGromAddress;
    default: return -1;
    }
}

int CRemoteSystem::ReadDeviceMemory(std::vector<std::uint8_t>& out, int space, int address, int count, int device,
                                    int page) {
    // A failed read is reported as 0 bytes, so a condition sees it as no data and never gets a
    // negative count.
    const int got = ReadBlock(out, space, address, count, device, page);
    return got < 0 ? 0 : got;
}

int CRemoteSystem::ReadCru(int cruAddress, int bitCount, int side) {
    if (side != 0) return -1;  // output bits cannot be read back through the hook
    return CruRead(cruAddress, bitCount);
}
