/*
 * Moves values between the text fields of the page and the fields of the simulated USB-SM card.
 * OnSetActive fills the members from the card; the other handlers go the opposite way, parsing a
 * member with GetNumber, giving up on a negative or -1 result, and storing the number. Handlers
 * that change the flash chip's state, busy time or status call the card's Settle first. Values
 * that depend on each other, such as busy time and Ready bit, are adjusted together, and changes
 * to the SmartMedia card's geometry, IDs or flags are followed by WriteHeader. The two page
 * numbers take another path, through CRU writes or the remote system.
 */
#include "kelvo/devicepages/UsbsmPageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Chip.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/UsbsmCard.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <map>

namespace {

using M = CUsbsmPageModel;
constexpr int kKind = 3;
// Masks for the StrataFlash status byte, the same bits that Captions lists as ">80  Ready" and
// ">40  Suspended".
constexpr std::uint32_t kReady = 0x80, kSuspended = 0x40;

// The controls that only the simulated card has.
constexpr int kSimulationOnly[] = {
    M::idAddressBytes, M::idBytesPerSector, M::idSectorsPerBlock, M::idInserted, M::idWriteProtected, M::idFlags,
    M::idSmCommand, M::idSmStatus, M::idWipe, M::idFlashCommand, M::idFlashStatus, M::idConfig, M::idBusy,
    M::idLocked, M::idExplainFlashCommand, M::idExplainFlashStatus, M::idExplainConfig, M::idExplainFlags,
    M::idExplainSmCommand, M::idExplainSmStatus};

// Looks a command up for both tables. Unparsed text arrives as -1, which is a key of neither
// table, and so also ends at the fallback text.
std::string Name(const std::map<int, std::string>& names, int command) {
    auto it = names.find(command);
    return it == names.end() ? "Unsupported command" : it->second;
}

}  // namespace

const std::vector<std::string>& CUsbsmPageModel::ChipIds() {
    static const std::vector<std::string> list = {"E8EC (1 MB)",      "EAEC (2 MB)",  "E3EC (4 MB)",
                                                  "E6EC (8 MB)",      "C0A573EC (16 MB)", "75EC (32 MB)",
                                                  "76EC (64 MB)",     "C0A578EC (128 MB)"};
    return list;
}

// The four rows must stay in the order of the Register enum, which is the index. Within a row the
// captions run from the highest bit down, so entry i describes bit >80 shifted right by i: entry 1
// is >40, entry 7 is >01. Explain copies exactly eight of them.
const std::vector<std::string>& CUsbsmPageModel::Captions(Register reg) {
    static const std::vector<std::string> captions[4] = {
        {">80  Write-protected", ">40  No file header", ">20", ">10", ">08", ">04", ">02  Has extended ID",
         ">01  Supports multiple writes"},
        {">80  Not protected", ">40  Ready", ">20", ">10  Write/erase failed (district 3)",
         ">08  Write/erase failed (district 2)", ">04  Write/erase failed (district 1)",
         ">02  Write/erase failed (district 0)", ">01  Write/erase failed (global)"},
        {">80  Ready", ">40  Suspended", ">20  Erase/clear bits error", ">10  Write/set bit error",
         ">08  Write protected (external)", ">04", ">02  Block is locked", ">01"},
        {">80", ">40", ">20", ">10", ">08", ">04", ">02 Pulse after write   } >00 = low if busy",
         ">01 Pulse after erase  } (keep it so)"}};
    return captions[reg];
}

std::string CUsbsmPageModel::SmartMediaCommand(int command) {
    static const std::map<int, std::string> names = {
        {0x00, ">00 Read sector from offset 000-0FF"},
        // As the card's documentation prints it.
        {0x01, ">00 Read sector from offset 100-1FF"},
        {0x10, ">10 Writing"},
        {0x11, ">11 End buffer input, more to come"},
        {0x15, ">15 Writing (without reseting status)"},
        {0x50, ">50 Read extra bytes only"},
        {0x60, ">60 Prepare for erasure"},
        {0x70, ">70 Read status"},
        {0x71, ">71 Read status (including district bits)"},
        {0x80, ">80 Input bytes for writing"},
        {0x90, ">90 Read chip ID"},
        {0x91, ">91 Read extended ID"},
        {0xD0, ">D0 Erasing"},
        {0xFF, ">FF Reset"}};
    return Name(names, command);
}

// The byte alone is not always enough to tell what the chip is doing: >D0 confirms or resumes
// whatever came before it, so its text lists all four readings. >10 and >40 are two codes for the
// same operation and share one text.
std::string CUsbsmPageModel::FlashCommand(int command) {
    static const std::map<int, std::string> names = {
        {0x01, ">01 Confirm set bit"},
        {0x10, ">10 or >40 Write one word"},
        {0x40, ">10 or >40 Write one word"},
        {0x20, ">20 Erase block"},
        {0x50, ">50 Clear error bits in status"},
        {0x60, ">60 Set/clear lock bits"},
        {0x70, ">70 Read status"},
        {0x90, ">90 Read chip ID"},
        {0x98, ">98 Read chip query"},
        {0xB0, ">B0 Suspend erasing"},
        {0xB8, ">B8 Set configuration"},
        {0xD0, ">D0 can be either:\n Confirm buffered write\n Confirm erase\n Resume erase\n Confirm clear lock bits"},
        {0xE8, ">E8 Buffered write"},
        {0xF1, ">F1 Confirm set master lock bit"},
        {0xFF, ">FF Read data array"}};
    return Name(names, command);
}

CUsbsmPageModel::CUsbsmPageModel(CDebuggerApp& app) : CCardPageModel(app, app.Simulator().m_usbsm) {}

// The downcast relies on the constructor having handed the base the simulator's m_usbsm.
CUsbsmCard& CUsbsmPageModel::Card() const { return static_cast<CUsbsmCard&>(*m_pCard); }
CSmartMediaChip& CUsbsmPageModel::Chip() const { return Card().m_smartMedia; }

// Hex takes 32 bits, so the 64 lock bits are printed as two halves of eight digits, high half
// first. OnLocked splits the text at the same place.
void CUsbsmPageModel::ShowLocked() {
    const std::uint64_t bits = Card().m_lockBits;
    m_locked = Hex(static_cast<std::uint32_t>(bits >> 32), 8) + Hex(static_cast<std::uint32_t>(bits), 8);
}

// Refreshes the page from the simulated card. Without the simulation the members keep their former
// contents and only the enabling of the controls changes.
void CUsbsmPageModel::OnSetActive() {
    const bool sim = SimulationSelected();
    for (int id : kSimulationOnly) Enable(id, sim);
    if (sim) {
        CUsbsmCard& c = Card();
        // Settle comes before the state, busy time and status are read, just as the handlers call
        // it before they write them.
        c.Settle();
        const CSmartMediaChip& sm = c.m_smartMedia;
        // In m_cruOut the SRAM page fills bits 16 to 23 and the EEPROM page bits 5 to 15. With
        // m_cruOut at >120060 the fields show 12 and 0003.
        m_sramPage = Hex(static_cast<std::uint32_t>((c.m_cruOut >> 16) & 0xFF), 2);
        m_eepromPage = Hex(static_cast<std::uint32_t>((c.m_cruOut >> 5) & 0x7FF), 4);
        m_flashCommand = Hex(c.m_state & 0xFF, 2);
        m_busy = Hex(static_cast<std::uint32_t>(c.m_busyNs), 8);
        m_flashStatus = Hex(c.m_status & 0xFF, 2);
        m_config = Hex(c.m_configuration, 2);
        ShowLocked();
        m_smFile = sm.m_fileName;
        m_smSize = Hex(sm.m_cardLength, 4);
        // Turns sizes into list indexes: 4 address cycles give 4 - 3 = 1, 512 bytes give 512 / 256
        // - 1 = 1, and 32 sectors give 32 / 16 - 1 = 1. OnGeometry does the reverse.
        m_addressBytes = sm.m_addressCycles - 3;
        m_bytesPerSector = sm.m_pageSize / 256 - 1;
        m_sectorsPerBlock = sm.m_pagesPerBlock / 16 - 1;
        m_inserted = sm.m_present != 0;
        m_writeProtected = sm.m_writeProtected != 0;
        m_chipId = Hex(sm.m_chipId, 4);
        m_extendedId = Hex(sm.m_extendedId, 2);
        m_flags = Hex(static_cast<std::uint32_t>(sm.m_flags) & 0xFF, 2);
        m_smCommand = Hex(static_cast<std::uint32_t>(sm.m_state) & 0xFF, 2);
        m_smStatus = Hex(sm.m_status & 0xFF, 2);
    }
    CCardPageModel::OnSetActive();
}

// On the simulation the page goes out as eight CRU bits. A CRU address is twice the bit number, so
// offset >20 is bit 16, where OnSetActive reads the page back. The real console is asked for the
// page by its address, >5000. The two tests are independent, and neither excludes the other.
void CUsbsmPageModel::OnSetSramPage() {
    const int v = GetNumber(m_sramPage, 2);
    if (v < 0) return;
    if (SimulationSelected()) Sim().WriteCru(m_cruBase + 0x20, v & 0xFF, 8, 1);
    if (RemoteSelected()) Remote().SelectPage(v, 0x5000, kKind);
    UpdateAllDocuments();
}

// Works like OnSetSramPage, with eleven bits from offset >0A, which is bit 5, and address >4000 on
// the real console.
void CUsbsmPageModel::OnSetEepromPage() {
    const int v = GetNumber(m_eepromPage, 4);
    if (v < 0) return;
    if (SimulationSelected()) Sim().WriteCru(m_cruBase + 0x0A, v & 0x7FF, 11, 1);
    if (RemoteSelected()) Remote().SelectPage(v, 0x4000, kKind);
    UpdateAllDocuments();
}

// Replaces the whole of m_state, although the field shows only its low byte.
void CUsbsmPageModel::OnFlashCommand() {
    const int v = GetNumber(m_flashCommand, 2);
    if (v < 0 || !SimulationSelected()) return;
    Card().Settle();
    Card().m_state = static_cast<std::uint32_t>(v);
}

// Keeps the Ready bit opposite to the busy time. With the status at >80, typing 00000100 clears
// the bit and the status field shows 00; typing 0 sets it again.
void CUsbsmPageModel::OnBusy() {
    const int v = GetNumber(m_busy, 8);
    // Only -1 means "no number" here: eight digits can set the top bit, and such a value arrives
    // as a negative int that must still be accepted.
    if (v == -1 || !SimulationSelected()) return;
    CUsbsmCard& c = Card();
    c.Settle();
    c.m_busyNs = v;
    if (v != 0) c.m_status &= ~kReady;
    else c.m_status |= kReady;
    m_flashStatus = Hex(c.m_status & 0xFF, 2);
}

// Shared by the status field and its "?" dialog, and the counterpart of OnBusy: a status with
// Ready set ends the busy time, and one without Suspended drops the suspended time. So >80 zeroes
// both, while >C0 zeroes the busy time and keeps the suspended one. A status without Ready leaves
// the busy time as it was.
void CUsbsmPageModel::TakeFlashStatus(int v) {
    CUsbsmCard& c = Card();
    c.Settle();
    c.m_status = static_cast<std::uint32_t>(v);
    if (v & kReady) {
        c.m_busyNs = 0;
        m_busy = "00000000";
    }
    if (!(v & kSuspended)) c.m_suspendedNs = 0;
}

void CUsbsmPageModel::OnFlashStatus() {
    const int v = GetNumber(m_flashStatus, 2);
    if (v < 0 || !SimulationSelected()) return;
    TakeFlashStatus(v);
}

void CUsbsmPageModel::OnConfig() {
    const int v = GetNumber(m_config, 2);
    if (v < 0 || !SimulationSelected()) return;
    Card().m_configuration = static_cast<std::uint8_t>(v);
}

// Takes up to sixteen digits, the last eight being the low half: "123456789" splits into "1" and
// "23456789". If either half is not a number, the card keeps its old bits, and the closing
// ShowLocked puts them back in the field.
void CUsbsmPageModel::OnLocked() {
    if (!SimulationSelected()) return;
    const std::string text = TrimmedUpper(m_locked);
    const std::size_t split = text.size() > 8 ? text.size() - 8 : 0;
    std::string low = text.substr(split), high = text.substr(0, split);
    const std::string lowTyped = low, highTyped = high;
    // "FFFFFFFF" reads as the parser's "no number": the typed text tells them apart.
    const int lo = GetNumber(low, 8);
    const int hi = high.empty() ? 0 : GetNumber(high, 8);
    const bool keep = (lo == -1 && lowTyped != "FFFFFFFF") || (hi == -1 && highTyped != "FFFFFFFF");
    // Each half passes through uint32 before it is widened. A low half of >80000000 is a negative
    // int, and widening it directly would fill the high half with ones.
    if (!keep)
        Card().m_lockBits = static_cast<std::uint64_t>(static_cast<std::uint32_t>(hi)) << 32 |
                            static_cast<std::uint32_t>(lo);
    ShowLocked();
}

// The size typed in the page goes to OpenImage along with the path. Name and size are then read
// back from the chip, so the fields show what it holds and not what was asked for. An empty path
// changes nothing.
void CUsbsmPageModel::OnChange(const std::function<std::string()>& choose) {
    const std::string path = choose ? choose() : std::string();
    if (path.empty()) return;
    const int size = GetNumber(m_smSize, 8);
    m_smFile = path;
    CSmartMediaChip& sm = Chip();
    sm.OpenImage(path, size);
    m_smFile = sm.m_fileName;
    m_smSize = Hex(sm.m_cardLength, 4);
}

void CUsbsmPageModel::OnWipe() {
    if (plat::Prompt().Ask("This will erase the whole file. Are you sure?", {}, plat::PromptButtons::YesNo,
                           plat::PromptIcon::Question) != plat::PromptAnswer::Yes)
        return;
    // A card file that refuses the erased pages (a full disk) is not wiped: the user is told.
    CSmartMediaChip& sm = Chip();
    // Without an open card file the test stops before Format, and no message appears.
    if (sm.CardOpen() && !sm.Format()) CannotOpenFile(sm.m_fileName);
}

void CUsbsmPageModel::OnInserted() { Chip().m_present = m_inserted ? 1 : 0; }

// Write protection is held twice, in the chip's own member and in bit >80 of its flags, and the
// two must change together. Ticking the box turns flags of 02 into 82 and refreshes the flags
// field as well.
void CUsbsmPageModel::OnWriteProtected() {
    CSmartMediaChip& sm = Chip();
    sm.m_writeProtected = m_writeProtected ? 1 : 0;
    sm.m_flags = m_writeProtected ? sm.m_flags | 0x80 : sm.m_flags & ~0x80;
    m_flags = Hex(static_cast<std::uint32_t>(sm.m_flags) & 0xFF, 2);
    sm.WriteHeader();
}

// A negative index leaves the chip's value alone. It can come from OnSetActive itself: 8 sectors
// per block give 8 / 16 - 1 = -1, and the 8 then survives a change in another list. Otherwise
// index 1 stands for 4 address bytes, 512 bytes or 32 sectors.
void CUsbsmPageModel::OnGeometry() {
    CSmartMediaChip& sm = Chip();
    if (m_addressBytes >= 0) sm.m_addressCycles = m_addressBytes + 3;
    if (m_bytesPerSector >= 0) sm.m_pageSize = (m_bytesPerSector + 1) * 256;
    if (m_sectorsPerBlock >= 0) sm.m_pagesPerBlock = (m_sectorsPerBlock + 1) * 16;
    sm.WriteHeader();
}

void CUsbsmPageModel::OnChipId() {
    const int v = GetNumber(m_chipId, 8);
    // IDs may use all 32 bits: C0A573EC is negative as an int yet valid, so the test is for -1
    // alone and the cast restores the unsigned value.
    if (v == -1) return;
    Chip().m_chipId = static_cast<std::uint32_t>(v);
    Chip().WriteHeader();
}

void CUsbsmPageModel::OnExtendedId() {
    const int v = GetNumber(m_extendedId, 2);
    if (v == -1) return;
    Chip().m_extendedId = static_cast<std::uint16_t>(v);
    Chip().WriteHeader();
}

void CUsbsmPageModel::OnFlags() {
    const int v = GetNumber(m_flags, 2);
    if (v == -1) return;
    Chip().m_flags = v;
    Chip().WriteHeader();
}

// Status and command are stored in the chip only; unlike the IDs and the geometry, they cause no
// WriteHeader.
void CUsbsmPageModel::OnSmStatus() {
    const int v = GetNumber(m_smStatus, 2);
    if (v >= 0) Chip().m_status = static_cast<std::uint16_t>(v);
}

void CUsbsmPageModel::OnSmCommand() {
    const int v = GetNumber(m_smCommand, 2);
    if (v >= 0) Chip().m_state = v;
}

// Shows a register in the bit dialog and stores the result when run returns true; otherwise
// nothing is written to the card. The fields array follows the order of the Register enum, as
// Captions does. Text that is not a number leaves the dialog's byte at its initial value.
void CUsbsmPageModel::Explain(Register reg, const std::function<bool(CRegisterBits&)>& run) {
    std::string* fields[4] = {&m_flags, &m_smStatus, &m_flashStatus, &m_config};
    std::string& field = *fields[reg];
    CRegisterBits bits;
    const std::vector<std::string>& captions = Captions(reg);
    for (std::size_t i = 0; i < 8; ++i) bits.m_caption[i] = captions[i];
    const int v = GetNumber(field, 2);
    if (v >= 0) bits.m_byte = static_cast<std::uint8_t>(v);
    if (!run || !run(bits)) return;
    const int value = bits.m_byte;
    CSmartMediaChip& sm = Chip();
    switch (reg) {
    // Flags carry the write protection in bit >80, so the chip's member and the check box follow
    // it: >82 sets both, >02 clears both.
    case regFlags:
        sm.m_flags = value;
        sm.m_writeProtected = (value & 0x80) ? 1 : 0;
        m_writeProtected = sm.m_writeProtected != 0;
        sm.WriteHeader();
        break;
    case regSmStatus: sm.m_status = static_cast<std::uint16_t>(value); break;
    case regFlashStatus: TakeFlashStatus(value); break;
    case regConfig: Card().m_configuration = static_cast<std::uint8_t>(value); break;
    }
    // The text is rewritten last, from the byte that was stored, so field and register agree.
    field = Hex(static_cast<std::uint32_t>(value), 2);
}

void CUsbsmPageModel::NameSmartMediaCommand() { Tell(SmartMediaCommand(GetNumber(m_smCommand, 2))); }

void CUsbsmPageModel::NameFlashCommand() { Tell(FlashCommand(GetNumber(m_flashCommand, 2))); }
