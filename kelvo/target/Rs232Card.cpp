/*
 * Models the RS232 card as three pairs of CRU words, block 0 for the card itself and one block per
 * serial chip, plus a few registers loaded through them. CRU writes are stored in the output words
 * first, then WriteChip turns them into register loads, buffer changes and timer restarts. The
 * outside calls change the input words, which CruRead hands to the program once Summary has
 * refreshed the combined bits. Memory accesses go through Decode, which chooses between the ROM
 * and the parallel port. Code that changes block 0 calls SyncBase afterwards, as CCard holds its
 * own copy.
 */
#include "kelvo/target/Rs232Card.h"

namespace {

constexpr std::uint32_t Bit(int n) { return 1u << n; }

// Card-block bits that the output and input words share.
constexpr std::uint32_t kMirrored = Bit(1) | Bit(4) | Bit(5) | Bit(6) | Bit(7);

// A line argument of the outside operations: -2 toggles, 0 clears, 1 sets.
void ApplyLine(std::uint32_t& word, int bit, int how) {
    // Any other value leaves the word alone, so a caller can change one line and keep the other.
    if (how == -2) word ^= Bit(bit);
    else if (how == 0) word &= ~Bit(bit);
    else if (how == 1) word |= Bit(bit);
}

}  // namespace

CRS232Card::CRS232Card() { ResetCard(); }

// The two low control bits choose 5 to 8 data bits: 2 gives (1 << 7) - 1 = 0x7F, and 3 gives 0xFF.
int CRS232Card::CharMask(int chip) const { return (1 << (5 + (m_control[chip] & 3))) - 1; }

// The arrays of this class hide the CCard words of the same names, so the base words need
// qualified names and go stale unless copied here.
void CRS232Card::SyncBase() {
    CCard::m_cruIn = m_cruIn[blockCard];
    CCard::m_cruOut = m_cruOut[blockCard];
}

void CRS232Card::ResetCard() {
    m_cruIn[blockCard] = 0;
    m_cruOut[blockCard] = 0;
    for (int c = 0; c < 2; ++c) {
        // The transmitter starts empty: TakeTransmitted sends nothing until WriteChip clears
        // iXBRE.
        m_cruIn[1 + c] = Bit(iXBRE) | Bit(iXSRE);
        // All four load flags start set, so WriteChip takes the first data writes as control,
        // interval and rates, in that order, before any reaches the transmit buffer.
        m_cruOut[1 + c] = Bit(oLXDR) | Bit(oLRDR) | Bit(oLDIR) | Bit(oLDCTRL);
        m_timer[c] = 0;
        m_control[c] = 0;
        m_interval[c] = 0;
        m_transmitRate[c] = 0;
        m_receiveBuffer[c] = 0;
        m_transmitBuffer[c] = 0;
    }
    SyncBase();
}

void CRS232Card::Reset(int kind) {
    if (kind != 0) ResetCard();
    CCard::Reset(kind);
    // Whatever CCard::Reset leaves in the base word becomes the card block's output word, or the
    // two would differ.
    m_cruOut[blockCard] = CCard::m_cruOut;
}

void CRS232Card::RestartTimer(int chip) {
    const std::uint32_t out = m_cruOut[1 + chip];
    // Control bit 3 chooses a factor of 4 instead of 3, and test mode replaces 64 by 2. An
    // interval of 10 with both bits clear gives 10 * 3 * 64 = 1920 cycles.
    const int clock = (m_control[chip] & 0x08) ? 4 : 3;
    const int scale = (out & Bit(oTSTMD)) ? 2 : 64;
    m_timer[chip] = m_interval[chip] * clock * scale;
}

void CRS232Card::CountTimers(int cycles) {
    for (int c = 0; c < 2; ++c) {
        // Interval 0 means a stopped timer; without this test RestartTimer would load 0 and the
        // timer would expire on every call.
        if (m_interval[c] == 0) continue;
        m_timer[c] -= cycles;
        if (m_timer[c] > 0) continue;
        std::uint32_t& in = m_cruIn[1 + c];
        // A second expiry before a write to oTIMENB has cleared iTIMELP counts as a timer error,
        // so this test must come before iTIMELP is set.
        if (in & Bit(iTIMELP)) in |= Bit(iTIMERR);
        in |= Bit(iTIMELP);
        if (m_cruOut[1 + c] & Bit(oTIMENB)) in |= Bit(iINT) | Bit(iTIMINT);
        // The overshoot is carried over to keep the period exact: with 1920 cycles per interval, 5
        // left and 12 counted, the remainder is -7 and the next expiry is 1913 cycles away.
        const int remainder = m_timer[c];
        RestartTimer(c);
        m_timer[c] += remainder;
    }
}

// Leaves its choice in m_image and m_offset, so ReadWord and WriteWord must call it first. The
// lower 4 KB is ROM; the upper 4 KB is the parallel port, marked by image -1. With cOn clear the
// card answers nowhere.
int CRS232Card::Decode(int address, int) {
    if (m_switchedOn < 1 || !(m_cruOut[blockCard] & Bit(cOn))) return 0;
    if (address < 0x4000 || address >= 0x6000) return 0;
    if (address >= 0x5000) {
        m_image = -1;
        m_offset = 0;
    } else {
        m_image = 0;
        m_offset = static_cast<std::uint32_t>(address & 0xFFF);
    }
    return 1;
}

int CRS232Card::ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) {
    if (!Decode(address, -1)) return 0;
    if (m_image >= 0) return CCard::ReadWord(address, value, accessTime, delta);
    // The port sits on the high byte: a data byte of 0x41 reads as 0x41FF.
    value = PioInput() ? static_cast<std::uint16_t>(m_pioData << 8 | 0xFF) : 0xFFFF;
    // The access time is only raised, so a slower value already there stays.
    if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
    return 1;
}

int CRS232Card::WriteWord(int address, std::uint16_t value, int* accessTime) {
    if (!Decode(address, -1)) return 0;
    if (m_image >= 0) return CCard::WriteWord(address, value, accessTime);
    // With the direction set to input the data byte belongs to the outside, so the write is
    // dropped but still answered with 1.
    if (!PioInput()) m_pioData = static_cast<std::uint8_t>(value >> 8);
    if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
    return 1;
}

// Works out again the bits that only combine others. They are cleared first, so each one falls as
// soon as its last cause is gone.
void CRS232Card::Summary(int chip) {
    std::uint32_t& in = m_cruIn[1 + chip];
    const std::uint32_t out = m_cruOut[1 + chip];
    in &= ~(Bit(iRCVERR) | Bit(iINT) | Bit(iFLAG));
    if (in & (Bit(iRPER) | Bit(iROVER) | Bit(iRFER))) in |= Bit(iRCVERR);
    if (in & (Bit(iRBINT) | Bit(iXBINT) | Bit(iTIMINT) | Bit(iDSCINT))) in |= Bit(iINT);
    if (out & (Bit(oLXDR) | Bit(oLRDR) | Bit(oLDIR) | Bit(oLDCTRL) | Bit(oRTSON) | Bit(oBRKON)))
        in |= Bit(iFLAG);
}

void CRS232Card::Receive(int chip, std::uint8_t byte, int* overrun) {
    std::uint32_t& in = m_cruIn[1 + chip];
    m_receiveBuffer[chip] = byte;
    in = (in & ~0xFFu) | byte;
    // iRBRL still set means the previous character was not acknowledged; the new one has already
    // replaced it, and iROVER records the loss.
    if (in & Bit(iRBRL)) {
        in |= Bit(iRCVERR) | Bit(iROVER);
        if (overrun) *overrun = 1;
        return;
    }
    in |= Bit(iRBRL);
    if (m_cruOut[1 + chip] & Bit(oRIENB)) in |= Bit(iINT) | Bit(iRBINT);
}

// Applies the effects of bits that CruWrite has already stored. The mask tells which bits were
// addressed, whatever their values, so writing 0 to oRIENB clears iRBRL just as writing 1 does.
void CRS232Card::WriteChip(int chip, std::uint32_t written) {
    std::uint32_t& out = m_cruOut[1 + chip];
    std::uint32_t& in = m_cruIn[1 + chip];
    if (written & Bit(oRESET)) {
        // ResetCard rewrites the words of both chips, so none of the other written bits may be
        // applied after it.
        ResetCard();
        for (int c = 0; c < 2; ++c) Summary(c);
        return;
    }
    if (written & Bit(oDSCENB)) in &= ~Bit(iDSCH);
    if (written & Bit(oTIMENB)) in &= ~(Bit(iTIMERR) | Bit(iTIMELP));
    if (written & Bit(oRIENB)) in &= ~Bit(iRBRL);
    if (written & Bit(oRTSON)) {
        in = (out & Bit(oRTSON)) ? in | Bit(iRTS) : in & ~Bit(iRTS);
        if (out & Bit(oTSTMD)) in = (in & Bit(iRTS)) ? in | Bit(iDSR) : in & ~Bit(iDSR);
    }
    bool restart = (written & Bit(oLDIR)) != 0;
    if (written & 0x7FFF) {
        const int data = static_cast<int>(out & 0x7FF);
        // One register is loaded per call, chosen by the highest load flag still set. Writing the
        // register's last data bit clears its flag, which lets the next write reach the next
        // register.
        if (out & Bit(oLDCTRL)) {
            m_control[chip] = static_cast<std::uint8_t>(data);
            if (written & Bit(7)) out &= ~Bit(oLDCTRL);
        } else if (out & Bit(oLDIR)) {
            m_interval[chip] = static_cast<std::uint8_t>(data);
            if (written & Bit(7)) out &= ~Bit(oLDIR);
            restart = true;
        } else if (out & (Bit(oLRDR) | Bit(oLXDR))) {
            // With both flags set, one value sets both rates and bit 10 drops both flags together.
            const std::uint32_t loaded = out & (Bit(oLRDR) | Bit(oLXDR));
            if (loaded & Bit(oLRDR)) m_receiveRate[chip] = static_cast<std::uint16_t>(data);
            if (loaded & Bit(oLXDR)) m_transmitRate[chip] = static_cast<std::uint16_t>(data);
            if (written & Bit(10)) out &= ~loaded;
        } else if (!(out & Bit(oBRKON))) {
            // A break holds the transmitter; RTS alone does not, or a DSR that raises
            // RTS before it writes a character would never send it.
            m_transmitBuffer[chip] = static_cast<std::uint8_t>(data);
            if (written & Bit(7)) {
                in &= ~Bit(iXBRE);
                if (out & Bit(oTSTMD)) Receive(chip, static_cast<std::uint8_t>(data & CharMask(chip)), nullptr);
            }
        }
    }
    // While oLDIR is set the interval is still being loaded, so the timer starts only once the
    // flag has dropped, through bit 7 of the data or a direct write to oLDIR.
    if (restart && !(out & Bit(oLDIR))) RestartTimer(chip);
    Summary(chip);
}

// The lowest bit of value goes to the first address. With base 0x1300, address 0x137E gives block
// (0x137E >> 6) & 3 = 1 and bit 31, which is oRESET of port 1. Effects wait until all bits are
// stored, so a transfer acts as a whole.
int CRS232Card::CruWrite(int cruAddress, int value, int bitCount, int side) {
    if ((cruAddress & 0xFF00) != m_cruBase) return 0;
    if (((cruAddress >> 6) & 3) == 3) return 0;
    std::uint32_t written[3] = {0, 0, 0};
    for (int i = 0; i < bitCount; ++i) {
        const int a = (cruAddress + 2 * i) & 0xFFFF;
        if ((a & 0xFF00) != m_cruBase) break;
        const int block = (a >> 6) & 3;
        if (block == 3) continue;
        const int bit = (a / 2) & 31;
        std::uint32_t& target = side ? m_cruOut[block] : m_cruIn[block];
        if ((value >> i) & 1) target |= Bit(bit);
        else target &= ~Bit(bit);
        written[block] |= Bit(bit);
    }
    if (written[blockCard]) {
        std::uint32_t& from = side ? m_cruOut[blockCard] : m_cruIn[blockCard];
        std::uint32_t& to = side ? m_cruIn[blockCard] : m_cruOut[blockCard];
        // The direction bit and bits 4 to 7 read back what was written. Handshake and spare are
        // left out because their input side is driven by SetPioLines.
        to = (to & ~kMirrored) | (from & kMirrored);
    }
    for (int c = 0; c < 2; ++c)
        if (written[1 + c]) {
            if (side) WriteChip(c, written[1 + c]);
            else Summary(c);
        }
    SyncBase();
    return 1;
}

int CRS232Card::CruRead(int cruAddress, int& value, int bitCount, int side) {
    if ((cruAddress & 0xFF00) != m_cruBase) return 0;
    if (((cruAddress >> 6) & 3) == 3) return 0;
    bool touched[2] = {false, false};
    value = 0;
    for (int i = 0; i < bitCount; ++i) {
        const int a = (cruAddress + 2 * i) & 0xFFFF;
        if ((a & 0xFF00) != m_cruBase) break;
        const int block = (a >> 6) & 3;
        if (block == 3) continue;
        // Summary must run before the chip's first bit is taken, and once per call is enough as
        // nothing changes in between.
        if (block > 0 && !touched[block - 1]) {
            Summary(block - 1);
            touched[block - 1] = true;
        }
        const std::uint32_t bits = side ? m_cruOut[block] : m_cruIn[block];
        value |= static_cast<int>((bits >> ((a / 2) & 31)) & 1) << i;
    }
    // Test mode loops RTS back to DSR; the reader sees it from the next read on.
    for (int c = 0; c < 2; ++c)
        if (touched[c] && (m_cruOut[1 + c] & Bit(oTSTMD))) {
            std::uint32_t& in = m_cruIn[1 + c];
            in = (in & Bit(iRTS)) ? in | Bit(iDSR) : in & ~Bit(iDSR);
        }
    return 1;
}

// Unlike ReadWord, this ignores the cOn and direction bits. ROM past the end of the image reads 0,
// odd port addresses read 0xFF, and the first address outside >4000->5FFF ends the transfer.
int CRS232Card::ReadBlock(ByteString& out, int space, int address, int count, int) {
    if (space != 0) return 0;
    int moved = 0;
    const CChip& rom = m_images[0];
    for (int i = 0; i < count; ++i) {
        const int a = address + i;
        if (a < 0x4000 || a >= 0x6000) break;
        std::uint8_t b = 0xFF;
        if (a < 0x5000) {
            const std::uint32_t offset = static_cast<std::uint32_t>(a & 0xFFF);
            b = offset < rom.Length() ? rom.Bytes()[offset] : 0;
        } else if ((a & 1) == 0) {
            b = m_pioData;
        }
        out.push_back(b);
        ++moved;
    }
    return moved;
}

int CRS232Card::WriteBlock(const ByteString& data, int space, int address, int count, int) {
    if (space != 0) return 0;
    int moved = 0;
    CChip& rom = m_images[0];
    for (int i = 0; i < count && i < static_cast<int>(data.size()); ++i) {
        const int a = address + i;
        if (a < 0x4000 || a >= 0x6000) break;
        if (a < 0x5000) {
            const std::uint32_t offset = static_cast<std::uint32_t>(a & 0xFFF);
            if (offset < rom.Length()) {
                rom.Bytes()[offset] = data[static_cast<std::size_t>(i)];
                rom.m_dirty = 1;
            }
        } else if ((a & 1) == 0) {
            m_pioData = data[static_cast<std::size_t>(i)];
        }
        // Bytes with nowhere to go, such as those for odd port addresses, still count as moved.
        ++moved;
    }
    return moved;
}

int CRS232Card::GetPioLines(int& data, int& handshakeOut, int& spareOut, int* handshakeIn, int* spareIn) {
    const std::uint32_t out = m_cruOut[blockCard];
    const std::uint32_t in = m_cruIn[blockCard];
    handshakeOut = (out >> cHandshake) & 1;
    spareOut = (out >> cSpare) & 1;
    if (handshakeIn) *handshakeIn = static_cast<int>((in >> cHandshake) & 1);
    if (spareIn) *spareIn = static_cast<int>((in >> cSpare) & 1);
    if (!PioInput()) {
        data = m_pioData;
        return 1;
    }
    data = -1;
    return 0;
}

int CRS232Card::SetPioLines(int data, int handshakeIn, int spareIn) {
    // The lines change even when the data byte is refused below.
    ApplyLine(m_cruIn[blockCard], cHandshake, handshakeIn);
    ApplyLine(m_cruIn[blockCard], cSpare, spareIn);
    SyncBase();
    if (data < 0) return 1;
    if (!PioInput()) return 0;
    m_pioData = static_cast<std::uint8_t>(data);
    return 1;
}

int CRS232Card::TakeTransmitted(int port, int* byte, int* rts, int* controlLine, int* dsr) {
    if (port != 1 && port != 2) return 0;
    const int c = port - 1;
    std::uint32_t& in = m_cruIn[1 + c];
    const std::uint32_t out = m_cruOut[1 + c];
    if (rts) *rts = (out & Bit(oRTSON)) ? 1 : 0;
    // Port 1 uses card output bit 5 and port 2 bit 6; the caller gets the bit inverted.
    if (controlLine) *controlLine = (m_cruOut[blockCard] & Bit(4 + port)) ? 0 : 1;
    if (dsr) *dsr = (in & Bit(iDSR)) ? 1 : 0;
    // Without a byte pointer the call is only a look at the lines: no chip state has changed up to
    // here.
    if (!byte) return 0;
    *byte = 0xFF;
    if (!(out & Bit(oRTSON))) {
        in &= ~Bit(iRTS);
        return 0;
    }
    in |= Bit(iRTS);
    // Without CTS a loaded character stays in the buffer for a later call.
    if (!(in & Bit(iCTS))) return 0;
    if (in & Bit(iXBRE)) {
        if (in & (Bit(iRBINT) | Bit(iXBINT))) *byte = 0;
        return 0;
    }
    *byte = m_transmitBuffer[c] & CharMask(c);
    in |= Bit(iXBRE);
    if (out & Bit(oXBIENB)) in |= Bit(iINT) | Bit(iRBINT) | Bit(iXBINT);
    in |= Bit(iXSRE);
    return 1;
}

int CRS232Card::FeedReceiver(int port, int byte, int line) {
    if (port != 1 && port != 2) return 0;
    const int c = port - 1;
    std::uint32_t& in = m_cruIn[1 + c];
    // The old state is kept so that only a real change raises iDSCH; setting lines that are
    // already set does nothing.
    const std::uint32_t before = in & (Bit(iDSR) | Bit(iCTS));
    if (line == -2) in ^= Bit(iDSR) | Bit(iCTS);
    else if (line == 0) in &= ~(Bit(iDSR) | Bit(iCTS));
    else if (line == 1) in |= Bit(iDSR) | Bit(iCTS);
    if ((in & (Bit(iDSR) | Bit(iCTS))) != before) {
        in |= Bit(iDSCH);
        if (m_cruOut[1 + c] & Bit(oDSCENB)) in |= Bit(iINT) | Bit(iDSCINT);
    }
    if (byte < 0) return 1;
    int overrun = 0;
    // The character is stored even on an overrun; the result 0 then tells the caller that an
    // earlier one was lost.
    Receive(c, static_cast<std::uint8_t>(byte & CharMask(c)), &overrun);
    return overrun ? 0 : 1;
}

int CRS232Card::SetErrorBits(int port, std::uint32_t bits) {
    if (port != 1 && port != 2) return 0;
    // Port numbers equal block numbers, so no offset is needed here.
    std::uint32_t& in = m_cruIn[port];
    // The low eight bits hold the received character, so they are among those a caller cannot set
    // here.
    bits &= ~(0x1FFu | Bit(18));
    in |= bits;
    if (bits & (Bit(iRPER) | Bit(iROVER) | Bit(iRFER))) in |= Bit(iRCVERR);
    if (bits & (Bit(iRBINT) | Bit(iXBINT) | Bit(iTIMINT) | Bit(iDSCINT))) in |= Bit(iINT);
    return 1;
}
