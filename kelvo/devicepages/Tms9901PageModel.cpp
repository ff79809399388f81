/*
 * Translates between the TMS9901 page's fields and the chip's output word, input word, pin
 * directions and timer registers. Refresh derives the boxes and lists from these, and the handlers
 * do the reverse, mostly changing the simulated chip's members directly; the column select goes
 * out as CRU writes instead, to the simulation or the console. In both words bits 1 to 15 belong
 * to the interrupts and bits 16 to 31 to P0 to P15. The timer fields and the IntReq* box are
 * loaded apart from Refresh.
 */
#include "kelvo/devicepages/Tms9901PageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/Tms9901Card.h"

namespace {

// Indexed by keyboard column, then by key input. The last row serves both joystick columns.
const char* const kKeys[7][8] = {
    {"=", "Space", "Enter", " ", "Fctn", "Shift", "Ctrl", " "},
    {".", "L", "O", "9", "2", "S", "W", "X"},
    {",", "K", "I", "8", "3", "D", "E", "C"},
    {"M", "J", "U", "7", "4", "F", "R", "V"},
    {"N", "H", "Y", "6", "5", "G", "T", "B"},
    {"/", ";", "P", "0", "1", "A", "Q", "Z"},
    {"Fire", "Left", "Right", "Down", "Up", " ", " ", " "},  // columns 6 and 7: the joysticks
};

// The column select: P2 to P4, bit 2 of the column first.
constexpr int kColumnBits[3] = {0x0028, 0x0026, 0x0024};
// CRU addresses step by two, so this is bit 27, the input of P11.
constexpr int kCassetteIn = 0x0036;

}  // namespace

const int C9901PageModel::kLineIds[5] = {1133, 1134, 1136, 1135, 1137};
const int C9901PageModel::kKeyBoxIds[8] = {1115, 1116, 1117, 1118, 1119, 1128, 1129, 1130};

// P0's ids stand apart; from P1 on, box and list ids alternate with the list just below its box:
// P1 has box 1664 and list 1663, P15 has 1692 and 1691.
int C9901PageModel::PinBoxId(int k) { return k == 0 ? 1649 : 1664 + 2 * (k - 1); }
int C9901PageModel::PinListId(int k) { return k == 0 ? 1650 : PinBoxId(k) - 1; }
// Goes on from the pins' ids but counts down: I6 has box 1694, I1 has 1704.
int C9901PageModel::IntBoxId(int n) { return 1694 + 2 * (6 - n); }
int C9901PageModel::IntListId(int n) { return IntBoxId(n) - 1; }

const std::vector<std::string>& C9901PageModel::Columns() {
    static const std::vector<std::string> list = {"0", "1", "2", "3", "4", "5", "6 Stick 1", "7 Stick 2"};
    return list;
}

// Columns 6 and 7 share row 6, and a negative column, as with no selection, falls back to row 0.
const char* const* C9901PageModel::KeyLabels(int column) { return kKeys[column >= 6 ? 6 : column < 0 ? 0 : column]; }

C9901PageModel::C9901PageModel(CDebuggerApp& app) : CCardPageModel(app, app.Simulator().m_tms9901) {
    m_imageRows = 0;
}

C9901Card& C9901PageModel::Chip() const { return *Sim().m_tms9901; }

void C9901PageModel::SetBit(std::uint32_t& word, int bit, bool on) {
    if (on) word |= 1u << bit;
    else word &= ~(1u << bit);
}

void C9901PageModel::Relabel() {
    const char* const* labels = KeyLabels(m_column);
    for (int i = 0; i < 8; ++i) SetLabel(kKeyBoxIds[i], labels[i]);
}

void C9901PageModel::Refresh() {
    C9901Card& chip = Chip();
    const std::uint32_t out = chip.m_cruOut, in = chip.m_cruIn;
    // Bits 18 to 20 are P2 to P4; if just bits 18 and 20 are set, the column is 5.
    m_column = static_cast<int>((out >> 18) & 7);
    Relabel();
    for (int i = 0; i < 5; ++i) m_line[i] = (out >> (21 + i)) & 1;
    m_input = (RemoteSelected() ? Remote().CruRead(kCassetteIn, 1) : Sim().ReadCru(kCassetteIn, 1, 0)) & 1;
    for (int n = 1; n <= 6; ++n) m_int[n] = (in >> n) & 1;
    for (int k = 0; k < 16; ++k) m_pin[k] = (in >> (16 + k)) & 1;
    const int directions = chip.m_pinDirections;
    for (int k = 0; k < 7; ++k) m_pinMode[k] = (directions >> k) & 1;
    // Direction wins over the mask: an output pin is mode 2, an input pin is 0 if its interrupt is
    // enabled and 1 if not. P9, for instance, looks at mask bit 13.
    for (int k = 7; k < 16; ++k)
        m_pinMode[k] = ((directions >> k) & 1) ? 2 : ((out >> (22 - k)) & 1) ? 0 : 1;
    for (int n = 1; n <= 6; ++n) m_intMode[n] = ((out >> n) & 1) ? 0 : 1;
    ReadCruBits();
}

// The controls that act on the simulated chip's internals are enabled just while the simulation is
// selected, and the timer fields are loaded in that case too.
void C9901PageModel::OnSetActive() {
    const bool sim = SimulationSelected();
    if (sim) {
        m_intReq = Chip().m_interrupt != 0;
        OnReadTimer();
    }
    for (int id : kLineIds) Show(id, sim);
    for (int id : std::initializer_list<int>{1104, idReadTimer, idSetTimer, idLoaded, idCurrent, idRead, idTimerInterrupt, idIntReq, idSoftReset})
        Enable(id, sim);
    for (int k = 0; k < 16; ++k) {
        Enable(PinBoxId(k), sim);
        Enable(PinListId(k), sim);
    }
    for (int n = 1; n <= 6; ++n) {
        Enable(IntBoxId(n), sim);
        Enable(IntListId(n), sim);
    }
    Refresh();
    CCardPageModel::OnSetActive();
    // The base shows the output boxes again with the simulation; the IntReq* box sits
    // where output bit 10 would.
    Show(idIntReq, true);
}

// Sends the column one bit at a time, highest first: 5 writes 1 to 0x28, 0 to 0x26 and 1 to 0x24.
// Refresh reads the column back from the chip's output word.
void C9901PageModel::OnColumn() {
    if (m_column < 0) return;
    if (SimulationSelected())
        for (int i = 0; i < 3; ++i) Sim().WriteCru(kColumnBits[i], (m_column >> (2 - i)) & 1, 1, 1);
    if (RemoteSelected())
        for (int i = 0; i < 3; ++i) Remote().CruWrite(kColumnBits[i], static_cast<std::uint32_t>((m_column >> (2 - i)) & 1), 1);
    Relabel();
    Refresh();
    UpdateAllDocuments();
}

// Sets the pin's level in the output and the input word alike, at bit 16 + k. P7 thus changes bit
// 23 in both, and input bit 15 as well.
void C9901PageModel::OnPinBox(int k) {
    C9901Card& chip = Chip();
    std::uint32_t out = chip.m_cruOut;
    SetBit(out, 16 + k, m_pin[k]);
    chip.m_cruOut = out;
    std::uint32_t in = chip.m_cruIn;
    SetBit(in, 16 + k, m_pin[k]);
    // P7 to P15 are also the interrupt inputs I15 down to I7.
    if (k >= 7) SetBit(in, 22 - k, m_pin[k]);
    chip.m_cruIn = in;
    Refresh();
    UpdateAllDocuments();
}

void C9901PageModel::OnIntBox(int n) {
    std::uint32_t in = Chip().m_cruIn;
    SetBit(in, n, m_int[n]);
    Chip().m_cruIn = in;
    Refresh();
    UpdateAllDocuments();
}

// Writes the mode back in the form Refresh reads it. P0 to P6 have no interrupt mask, so they are
// done once the direction is set. For P9, "Int" clears direction bit 9 and sets mask bit 13, while
// "In" and "Out" both clear the mask bit.
void C9901PageModel::OnPinList(int k) {
    C9901Card& chip = Chip();
    std::uint32_t out = chip.m_cruOut;
    const int mode = m_pinMode[k];
    if (mode < 0) return;
    const auto dir = static_cast<std::uint16_t>(1u << k);
    if (k < 7) {
        if (mode == 1) chip.m_pinDirections |= dir;
        else chip.m_pinDirections &= static_cast<std::uint16_t>(~dir);
        return;
    }
    if (mode == 2) chip.m_pinDirections |= dir;
    else chip.m_pinDirections &= static_cast<std::uint16_t>(~dir);
    SetBit(out, 22 - k, mode == 0);
    chip.m_cruOut = out;
}

void C9901PageModel::OnIntList(int n) {
    if (m_intMode[n] < 0) return;
    std::uint32_t out = Chip().m_cruOut;
    SetBit(out, n, m_intMode[n] == 0);
    Chip().m_cruOut = out;
    // The masks of I1 and I2 are the base's boxes of the PE-box and the VDP.
    if (n <= 2) Refresh();
}

// The box stands for a count of expiries: checking it makes the count 1, clearing it drops the
// whole count.
void C9901PageModel::OnTimerInterrupt() { Chip().m_timerExpiries = m_timerInterrupt ? 1 : 0; }

void C9901PageModel::OnIntReq() { Chip().m_interrupt = m_intReq ? 1 : 0; }

void C9901PageModel::OnReadTimer() {
    C9901Card& chip = Chip();
    m_loaded = Hex(chip.m_clockRegister, 4);
    m_current = Hex(chip.m_decrementer, 4);
    m_read = Hex(chip.m_readRegister, 4);
    m_timerInterrupt = chip.m_timerExpiries != 0;
}

// The three registers are set independently, and a field that gives no number leaves its register
// alone. Values are cut to 14 bits, so 0xFFFF is stored as 0x3FFF.
void C9901PageModel::OnSetTimer() {
    C9901Card& chip = Chip();
    int v = GetNumber(m_loaded, 4);
    if (v >= 0) chip.m_clockRegister = static_cast<std::uint16_t>(v & 0x3FFF);
    v = GetNumber(m_current, 4);
    if (v >= 0) chip.m_decrementer = static_cast<std::uint16_t>(v & 0x3FFF);
    v = GetNumber(m_read, 4);
    if (v >= 0) chip.m_readRegister = static_cast<std::uint16_t>(v & 0x3FFF);
}

// Applies the same cut to the text, so the field already shows what OnSetTimer would store.
void C9901PageModel::OnKillFocusTimer(std::string& field) {
    const int v = GetNumber(field, 4);
    if (v >= 0) field = Hex(static_cast<std::uint32_t>(v & 0x3FFF), 4);
}

void C9901PageModel::OnSoftReset() {
    // The chip's own software reset, as a program gives it by clearing bit 15 in
    // clock mode; a reset of the soft kind leaves the chip as it is.
    Chip().Reset(4);
    Refresh();
    UpdateAllDocuments();
}
