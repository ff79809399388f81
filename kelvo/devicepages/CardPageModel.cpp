/*
 * Holds what a card page shows and passes edits to the simulated card, the real console or both,
 * depending on which systems are selected. OnSetActive notes the control states, loads the card's
 * fields and CRU bases, and reads the CRU bits last, since their addresses come from those bases.
 * A bit change writes to the selected systems, reads the bits back and refreshes the documents.
 * Where both systems are selected, the simulation decides which controls show.
 */
#include "kelvo/devicepages/CardPageModel.h"

#include "kelvo/common/Number.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Card.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "platform/UserPrompt.h"

#include <cctype>
#include <cstdio>

namespace {

// The largest image a card addresses: the SAMS card's 16 MB.  A larger size would only
// ask for memory that no card reads.
constexpr std::uint32_t kLargestImage = 0x1000000;

}  // namespace

// Indexed by CRU bit. The ids jump from 1111 to 1120 after bit 7, with input ids in between, so
// they cannot be computed from the first.
const int CCardPageModel::kOutBoxIds[16] = {1104, 1105, 1106, 1107, 1108, 1109, 1110, 1111,
                                            1120, 1121, 1122, 1123, 1124, 1125, 1126, 1127};
const int CCardPageModel::kInBoxIds[16] = {1112, 1113, 1114, 1115, 1116, 1117, 1118, 1119,
                                           1128, 1129, 1130, 1131, 1132, 1133, 1134, 1135};
const int CCardPageModel::kDipIds[4] = {1579, 1580, 1576, 1581};
const CCardPageModel::ImageRowIds CCardPageModel::kImageRows[kImages] = {
    {1473, 1475, 1565, 1477}, {1474, 1476, 1566, 1478}, {1575, 1506, 1567, 1481},
    {1530, 1483, 1568, 1482}, {1484, 1486, 1569, 1485}, {1508, 1551, 1570, 1487},
    {-1, -1, -1, -1},         {-1, -1, -1, -1}};

std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    // digits is a minimum: Hex(0x12345, 4) gives "12345". Eight digits, the most a value needs,
    // fit the buffer.
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string TrimmedUpper(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    // toupper is undefined for most negative values, which a char past ASCII can be.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

CCardPageModel::CCardPageModel(CDebuggerApp& app, CCard* card) : m_pCard(card), m_app(app) {
    if (card) m_cruBase = card->m_cruBase;
    // The "0"/"1" pairs are there for the real console only.
    for (int i = 0; i < 32; ++i) Show(idForce + i, false);
}

bool CCardPageModel::Shown(int id) const {
    auto it = m_controls.find(id);
    // An id that has not been noted counts as shown; Enabled follows the same rule.
    return it == m_controls.end() || it->second.shown;
}

bool CCardPageModel::Enabled(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() || it->second.enabled;
}

bool CCardPageModel::SimulationSelected() const { return (m_app.m_system & 1) != 0; }
bool CCardPageModel::RemoteSelected() const { return m_app.RemoteSelected(); }
CSimulator& CCardPageModel::Sim() const { return m_app.Simulator(); }
// Needs a console: callers ask RemoteSelected or m_app.Remote() before they call this.
CRemoteSystem& CCardPageModel::Remote() const { return *m_app.Remote(); }
void CCardPageModel::UpdateAllDocuments() const { m_app.UpdateAllDocuments(true); }

void CCardPageModel::Tell(const std::string& text) const {
    plat::Prompt().Tell(text, {}, plat::PromptIcon::None);
}

void CCardPageModel::TellTitled(const std::string& text) const {
    plat::Prompt().Tell(text, "Kelvo", plat::PromptIcon::None);
}

void CCardPageModel::ReportCruWrite(int answers) const {
    if (answers == 0) Tell("No device at this address");
    else if (answers >= 2) Tell(std::to_string(answers) + " devices answered");
}

int CCardPageModel::GetNumber(std::string& field, int width) {
    // The text last shown is handed on as the one to restore; a field that was not shown yet falls
    // back on its own content.
    auto shown = m_shownText.find(&field);
    const std::string restore = shown == m_shownText.end() ? field : shown->second;
    const NumberField r = ::GetNumber(NumberVariant::CardPage, field, restore, width, true);
    field = r.text;
    return r.value;
}

void CCardPageModel::ShowForSystems() {
    // The simulation selects the output boxes, its absence the "0"/"1" pairs. DIP switches, the
    // power switch and image rows stay in place but can be changed with the simulation alone.
    const bool sim = SimulationSelected();
    for (int id : kOutBoxIds) Show(id, sim);
    for (int i = 0; i < 32; ++i) Show(idForce + i, !sim);
    for (int id : kDipIds) Enable(id, sim);
    Enable(idSwitchedOn, sim);
    for (const ImageRowIds& row : kImageRows)
        for (int id : {row.file, row.size, row.type, row.change})
            if (id >= 0) Enable(id, sim);
}

void CCardPageModel::ReadImages(int from, int to) {
    for (int i = from; i < to && i < kImages; ++i) {
        const CChip& chip = m_pCard->m_images[i];
        m_file[i] = chip.m_fileName;
        m_size[i] = Hex(chip.m_size, 4);
        m_type[i] = chip.m_type;
    }
}

void CCardPageModel::OnSetActive() {
    ShowForSystems();
    if (m_pCard) {
        m_switchedOn = m_pCard->m_switchedOn > 0;
        m_cruBase = m_pCard->m_cruBase;
        // The table is indexed by the card's id, so ids outside 0 to 15 leave m_remoteCruBase as
        // it was.
        if (m_app.Remote() && m_pCard->m_id >= 0 && m_pCard->m_id < 16)
            m_remoteCruBase = static_cast<std::uint16_t>(Remote().m_cruTable[m_pCard->m_id]);
        m_id = m_pCard->m_name;
        for (int i = 0; i < 4; ++i) m_dip[i] = m_pCard->m_dip[i] != 0;
        ReadImages(0, m_imageRows);
        m_cruText = SimulationSelected() ? " " + Hex(m_cruBase, 4) : "-->" + Hex(m_remoteCruBase, 4);
    }
    ReadCruBits();
}

void CCardPageModel::ReadCruBits() {
    if (!m_cruRows) return;
    // Output bits come from the simulator in either case, input bits from the console when it is
    // selected. Bit k of the result is box k: 5 ticks boxes 0 and 2.
    const int out = Sim().ReadCru(m_cruBase, 16, 1);
    for (int k = 0; k < 16; ++k) m_outBit[k] = (out >> k) & 1;
    const int in = RemoteSelected() ? Remote().CruRead(m_remoteCruBase, 16) : Sim().ReadCru(m_cruBase, 16, 0);
    for (int k = 0; k < 16; ++k) m_inBit[k] = (in >> k) & 1;
}

void CCardPageModel::SetCruBit(bool box, int bit, int side, int remoteBit) {
    if (remoteBit == -1) remoteBit = bit;
    // CRU addresses advance by two per bit, so base 0x1000 and bit 3 give 0x1006; the mask wraps
    // the sum at 16 bits. A remoteBit of -1 means the same bit on both systems.
    SetCruBitAt(box, (m_cruBase + 2 * bit) & 0xFFFF, side, (m_remoteCruBase + 2 * remoteBit) & 0xFFFF);
}

void CCardPageModel::SetCruBitAt(bool box, int simAddress, int side, int remoteAddress) {
    const int value = box ? 1 : 0;
    // Input bits are never written on the real console.
    if (RemoteSelected() && side == 1 && remoteAddress >= 0)
        Remote().CruWrite(remoteAddress, static_cast<std::uint32_t>(value), 1);
    // A negative address leaves that system out. Reading the bits back afterwards replaces the
    // user's tick with what the systems report.
    if (SimulationSelected() && simAddress >= 0) ReportCruWrite(Sim().WriteCru(simAddress, value, 1, side));
    ReadCruBits();
    UpdateAllDocuments();
}

void CCardPageModel::ForceCruBit(int bit, int value) {
    ForceCruBitAt((m_remoteCruBase + 2 * bit) & 0xFFFF, value);
}

void CCardPageModel::ForceCruBitAt(int remoteAddress, int value) {
    if (!RemoteSelected()) return;
    if (remoteAddress >= 0) Remote().CruWrite(remoteAddress, static_cast<std::uint32_t>(value & 1), 1);
    ReadCruBits();
    UpdateAllDocuments();
}

void CCardPageModel::ChangeFile(int image, const FileChooser& choose) {
    using plat::PromptAnswer;
    const PromptAnswer a = plat::Prompt().Ask("Save memory to existing file?", {}, plat::PromptButtons::YesNoCancel,
                                              plat::PromptIcon::Question);
    if (a == PromptAnswer::Cancel) return;
    CChip& chip = m_pCard->m_images[image];
    // Saved before the load below replaces the chip's content, and under the name in the field,
    // which may differ from chip.m_fileName. The save stands even when no new file is chosen.
    if (a == PromptAnswer::Yes) chip.SaveFile(m_file[image], chip.m_size);
    const std::string chosen = choose ? choose(m_app.m_simulationFolder) : std::string();
    if (!chosen.empty()) {
        m_file[image] = chosen;
        chip.LoadFile(chosen, chip.m_size);
        chip.m_fileName = chosen;
    }
    UpdateAllDocuments();
}

int CCardPageModel::ChangeSize(int image) {
    const int v = GetNumber(m_size[image], 8);
    if (v == -1) return 0;
    // "FFFFFFFE" and every other size past what a card addresses change nothing.
    if (v < 0 || static_cast<std::uint32_t>(v) > kLargestImage) return 0;
    CChip& chip = m_pCard->m_images[image];
    const auto size = static_cast<std::uint32_t>(v);
    // Growing loads the file again at the new size, while m_size still holds the old one;
    // shrinking changes m_size alone.
    if (size > chip.m_size) chip.LoadFile(chip.m_fileName, size);
    chip.m_size = size;
    UpdateAllDocuments();
    return 1;
}

void CCardPageModel::OnSwitchedOn() {
    if (m_pCard) m_pCard->m_switchedOn = m_switchedOn ? 1 : 0;
}

void CCardPageModel::OnSelchangeType(int image) {
    if (m_pCard && m_type[image] >= 0) m_pCard->m_images[image].m_type = m_type[image];
}

void CCardPageModel::OnDipSwitch(int n) {
    if (m_pCard) m_pCard->m_dip[n] = m_dip[n] ? 1 : 0;
}

void CCardPageModel::OnCruBitBox(int bit, int side) {
    // Handle has already read the box, so the member holds the new state; it is passed by value
    // because ReadCruBits refills these arrays.
    SetCruBit(side == 1 ? m_outBit[bit] : m_inBit[bit], bit, side);
}
