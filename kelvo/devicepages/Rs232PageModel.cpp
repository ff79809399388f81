/*
 * Moves state between the RS232 page's fields and either the simulated card or the real console.
 * The simulation is reached through the card object's members and its CruWrite, the console
 * through CRU and byte transfers over the remote link. m_port picks the serial chip and thereby
 * the array index, the CRU address and the force bit. Handlers that change a chip bit read the
 * state back afterwards, so the boxes show what the card reports and not just what was clicked.
 */
#include "kelvo/devicepages/Rs232PageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/Simulator.h"

namespace {

// The PIO port latches and shows the byte at the even address.
constexpr int kPio = 0x5000;

// Load-select bits 11-14 of a TMS9902 register write on the real console, and the data
// bits that follow, by register (receive has none there).
struct RegisterLoad {
    // Written as four bits from bit 11 up, so 1 sets bit 11, 2 sets bit 12, 4 sets bit 13 and 8
    // sets bit 14; -1 marks a register that is not loaded.
    int select;
    int bits;
};
// Indexed by the Register enum, so the two must keep the same order.
constexpr RegisterLoad kLoads[6] = {{-1, 0}, {0, 8}, {1, 11}, {2, 11}, {4, 8}, {8, 8}};

}  // namespace

// Ties each flag's control id to its CRU input bit, which is also its index in m_uartIn. The page
// looks entries up by id, so their order here does not matter.
const std::vector<CRS232PageModel::UartBox>& CRS232PageModel::Flags() {
    static const std::vector<UartBox> boxes = {
        {1228, 30, "Loading"},          {1221, 23, "Not emmiting"},       {1220, 22, "Emit buffer empty"},
        {1212, 13, "First bit received"}, {1213, 14, "All bits received"}, {1219, 21, "Input buffer full"},
        {1209, 10, "Parity error"},     {1210, 11, "Overflow"},           {1211, 12, "Frame error"},
        {1208, 9, "Any of the above"},  {1222, 24, "Timer overflow"},     {1223, 25, "Time elapsed"},
        {1215, 16, ""},                 {1216, 17, ""},                   {1217, 19, ""},
        {1218, 20, ""},                 {1229, 31, "Any of the above"},   {1214, 15, "Rin"},
        {1224, 26, "RTS (inv)"},        {1225, 27, "DSR (inv)"},          {1226, 28, "CTS (inv)"},
        {1227, 29, "CTS/DSR change"}};
    return boxes;
}

const std::vector<CRS232PageModel::UartBox>& CRS232PageModel::Outputs() {
    static const std::vector<UartBox> boxes = {
        {1207, 31, "Reset"},           {1200, 15, "Test mode"},         {1202, 17, "Break transmission"},
        {1201, 16, "Enable RTS"},      {1203, 18, "Input buffer full"}, {1204, 19, "Ouput buffer empty"},
        {1205, 20, "Time elapsed"},    {1206, 21, "CTS/DSR changed"}};
    return boxes;
}

const std::vector<std::pair<int, int>>& CRS232PageModel::Pairs() {
    static const std::vector<std::pair<int, int>> pairs = {{11, 31}, {8, 15},  {9, 17},  {10, 16},
                                                           {12, 18}, {13, 19}, {14, 20}, {15, 21}};
    return pairs;
}

const std::vector<std::string>& CRS232PageModel::Registers() {
    static const std::vector<std::string> list = {"Receive", "Emit", "Out rate", "In rate", "Interval", "Control"};
    return list;
}

CRS232PageModel::CRS232PageModel(CDebuggerApp& app) : CCardPageModel(app, app.Simulator().m_rs232) {
    m_imageRows = 1;
    // The console's card may sit at another CRU base than the simulated one, so its base is looked
    // up separately, and just when a remote system exists.
    if (app.Remote()) m_remoteCruBase = static_cast<std::uint16_t>(Remote().m_cruTable[m_pCard->m_id]);
}

// The cast holds because the constructor gives the base the simulator's RS232 card.
CRS232Card& CRS232PageModel::Card() const { return static_cast<CRS232Card&>(*m_pCard); }

// The output boxes are visible just with the simulation, since their states come from the
// simulated card's output word.
void CRS232PageModel::OnSetActive() {
    for (const UartBox& b : Outputs()) Show(b.id, SimulationSelected());
    ReadUartState();
    CCardPageModel::OnSetActive();
}

void CRS232PageModel::ReadCardState() {
    ReadUartState();
    ReadCruBits();
}

// The chips' words sit at indexes 1 and 2 of the card's arrays. On the console the flags come as
// two halves, the second 32 address units on because a CRU bit takes two; if either half fails,
// the word becomes all ones and every flag shows as checked.
void CRS232PageModel::ReadUartState() {
    const int chip = m_port == 1 ? 1 : 0;
    std::uint32_t in = Card().m_cruIn[1 + chip];
    if (RemoteSelected()) {
        // All 32 flags: the link reads at most 31 bits at once.
        const int low = Remote().CruRead(RemoteChip(), 16);
        const int high = Remote().CruRead(RemoteChip() + 32, 16);
        in = low < 0 || high < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16;
    }
    for (const UartBox& b : Flags()) m_uartIn[b.bit] = (in >> b.bit) & 1;
    const std::uint32_t out = Card().m_cruOut[1 + chip];
    for (const UartBox& b : Outputs()) m_uartOut[b.bit] = (out >> b.bit) & 1;
}

// Overrides an input flag, which is possible in the simulation alone. The last argument of
// CruWrite is 0 for input flags here and 1 for output bits in SetCardBit.
void CRS232PageModel::SetUartBit(int bit) {
    if (!SimulationSelected()) return;
    Card().CruWrite(SimChip() + 2 * bit, m_uartIn[bit] ? 1 : 0, 1, 0);
    ReadCardState();
    UpdateAllDocuments();
}

void CRS232PageModel::SetCardBit(int bit) {
    const int value = m_uartOut[bit] ? 1 : 0;
    if (SimulationSelected()) Card().CruWrite(SimChip() + 2 * bit, value, 1, 1);
    // With a console base of 0x1300, port 0 and bit 31, the address is 0x1340 + 62 = 0x137E.
    if (RemoteSelected()) Remote().CruWrite((RemoteChip() + 2 * bit) & 0xFFFF, static_cast<std::uint32_t>(value), 1);
    ReadCardState();
    UpdateAllDocuments();
}

// The force bit counts from the card's first CRU bit: bit 18 of port 1 is 32 * 2 + 18 = 82.
void CRS232PageModel::ForceUartBit(int bit, int value) {
    ForceCruBit(32 * (m_port + 1) + bit, value);
    ReadCardState();
}

// The simulation gives up any of the six registers. On the console just the receive register is
// read, as the chip's first eight input bits; for the others, or after a failed read, the field is
// left empty.
void CRS232PageModel::OnReadRegister() {
    const int chip = m_port == 1 ? 1 : 0;
    CRS232Card& card = Card();
    if (SimulationSelected()) {
        switch (m_register) {
        case regReceive: m_value = Hex(card.m_receiveBuffer[chip], 2); break;
        case regEmit: m_value = Hex(card.m_transmitBuffer[chip], 2); break;
        case regOutRate: m_value = Hex(card.m_transmitRate[chip], 3); break;
        case regInRate: m_value = Hex(card.m_receiveRate[chip], 3); break;
        case regInterval: m_value = Hex(card.m_interval[chip], 2); break;
        case regControl: m_value = Hex(card.m_control[chip], 2); break;
        default: break;
        }
    } else if (RemoteSelected()) {
        m_value.clear();
        if (m_register == regReceive) {
            const int v = Remote().CruRead(RemoteChip(), 8);
            if (v != -1) m_value = Hex(static_cast<std::uint32_t>(v), 2);
        }
    }
}

void CRS232PageModel::OnKillFocusRegister() {
    GetNumber(m_value, m_register == regOutRate || m_register == regInRate ? 3 : 2);
}

// Stores the typed value in the chosen register; text that yields -1 changes nothing. Rates keep
// 11 bits and the others 8, so 0xFFF becomes 0x7FF for a rate.
void CRS232PageModel::OnSetRegister() {
    // Also guards the index into kLoads further down.
    if (m_register < 0 || m_register > 5) return;
    const bool rate = m_register == regOutRate || m_register == regInRate;
    int v = GetNumber(m_value, rate ? 3 : 2);
    if (v == -1) return;
    v &= rate ? 0x7FF : 0xFF;
    const int chip = m_port == 1 ? 1 : 0;
    if (SimulationSelected()) {
        CRS232Card& card = Card();
        switch (m_register) {
        case regReceive: card.m_receiveBuffer[chip] = static_cast<std::uint8_t>(v); break;
        case regEmit: card.m_transmitBuffer[chip] = static_cast<std::uint8_t>(v); break;
        case regOutRate: card.m_transmitRate[chip] = static_cast<std::uint16_t>(v); break;
        case regInRate: card.m_receiveRate[chip] = static_cast<std::uint16_t>(v); break;
        case regInterval: card.m_interval[chip] = static_cast<std::uint8_t>(v); break;
        case regControl: card.m_control[chip] = static_cast<std::uint8_t>(v); break;
        default: break;
        }
    }
    const RegisterLoad& load = kLoads[m_register];
    if (RemoteSelected() && load.select >= 0) {
        // The select bits must go first, because the chip uses them to decide which register takes
        // the data bits that follow. Interval writes 4, setting bit 13, and then its 8 bits from
        // bit 0.
        Remote().CruWrite(RemoteChip() + 2 * 11, static_cast<std::uint32_t>(load.select), 4);
        Remote().CruWrite(RemoteChip(), static_cast<std::uint32_t>(v), load.bits);
    }
    UpdateAllDocuments();
}

// A failed console read empties the field, so no stale byte is left on show.
void CRS232PageModel::OnPioRead() {
    if (SimulationSelected()) {
        m_pio = Hex(Card().m_pioData, 2);
    } else if (RemoteSelected()) {
        const int v = Remote().ReadByte(kPio, m_remoteCruBase);
        m_pio = v >= 0 ? Hex(static_cast<std::uint32_t>(v), 2) : std::string();
    }
}

// For the console the byte moves to the high half of the word: 0x41 is sent as 0x4100.
void CRS232PageModel::OnPioSet() {
    const int v = GetNumber(m_pio, 2);
    if (v == -1) return;
    if (SimulationSelected()) Card().m_pioData = static_cast<std::uint8_t>(v);
    // One byte at the even address: as a word it would land on the odd one.
    if (RemoteSelected()) Remote().WriteByte(kPio, (v & 0xFF) << 8, m_remoteCruBase);
    UpdateAllDocuments();
}
