/*
 * Moves values between the page's strings and the simulated IDE card or, for memory pages and
 * clock registers, the card in the real console. Simulation and remote are tested separately when
 * something is set, while clock reads take the remote card whenever it is selected. Layout() folds
 * the four clock chips into three table rows, and is meaningful only after HasClock() has accepted
 * the chip. A change of m_chip must be followed by ShowLayout(), which shows the matching
 * controls, rebuilds the register list and drops the chosen register.
 */
#include "kelvo/devicepages/IdePageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/IdeCard.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"

#include <climits>
#include <cstdlib>

namespace {

// Passed with each page request here, so that the simulator and the real console know which
// device's page is meant.
constexpr int kDevice = 2;
// The window address tells the two page settings of the card apart.
constexpr int kSramWindow = 0x5000, kClockWindow = 0x4000;
using M = CIdePageModel;

// The real chip's registers of the page's fields, by chip type (bq4842 and bq4852 share
// one layout), in the order of the page's fields.
constexpr int kRemoteRegisters[3][M::kFields] = {
    // hours, minutes, seconds, hundredths, day, month, year, weekday, alarm h/m/s, alarm day, fields 1-4
    {4, 2, 0, -1, 7, 8, 9, 6, 5, 3, 1, -1, 10, 11, 12, 13},   // RTC65271
    {4, 2, 0, -1, 6, 9, 10, 8, 5, 3, 1, 7, 11, 12, 13, 14},   // bq4847
    {11, 10, 9, 1, 13, 14, 15, 12, 4, 3, 2, 5, 0, 6, 7, 8},   // bq4842, bq4852
};

// Whatever is not one of the first two chips falls into row 2, even "None", so a caller has to
// check HasClock() before using the row.
int Layout(int chip) { return chip == CIdeCard::clockRtc65271 ? 0 : chip == CIdeCard::clockBq4847 ? 1 : 2; }
// The type the real card is reached with: bq4842 and bq4852 alike.
int RemoteType(int chip) { return chip == CIdeCard::clockBq4852 ? CIdeCard::clockBq4842 : chip; }

using Captions = std::vector<std::string>;
// Indexed by Layout(), then by register field 0 to 3, then from bit 7 down to bit 0. The field
// order must match kFieldLabels and fReg1 to fReg4: [1][3] describes the bq4847's control
// register.
const Captions kCaptions[3][4] = {
    {{">80  Register updating", ">60  Osc on, div off", ">20  Osc+div on", ">10", ">08  }", ">04  } Square wave",
      ">02  } frequency", ">01  }"},
     {">80  Stop register updates", ">40  Enable periodic interrupts", ">20  Enable alarm interrupts",
      ">10  Enable update interrupts", ">08  Issue square wave on SQW pin", ">04  Hex format (vs BCD)",
      ">02  24-hour format (vs am/pm)", ">01  Daylight savings time on"},
     {">80  An interrupt occured", ">40  Periodic interrupt occured", ">20  Alarm interrupt occured",
      ">10  Update interrupt occured", ">08", ">04", ">02", ">01"},
     {">80  Voltage normal", ">40", ">20", ">10", ">08", ">04", ">02", ">01"}},
    {{">80 0", ">40  )", ">20  ) Watchdog timer rate", ">10  )", ">08   }", ">04   } Periodic interrupt", ">02   } rate",
      ">01   }"},
     {">80  0", ">40  0", ">20  0", ">10  0", ">08  Enable alarm interrupts", ">04  Enable periodic interrupts",
      ">02  Enable power failure interrupts", ">01  Enable alarms while on battery"},
     {">80  0", ">40  0", ">20  0", ">10  0", ">08  An alarm occured", ">04  A periodic interrupt occured",
      ">02  A power failure occured", ">01  Battery voltage ok"},
     {">80  0", ">40  0", ">20  0", ">10  0", ">08  Disable updates for writing", ">04  Clock on when power if off",
      ">02  ap/pm format (vs 24-hrs)", ">01  Daylight savings time on"}},
    {{">80  Watchdog timed out", ">40  An alarm occured", ">20  Mains power went down", ">10  Battery is low",
      ">08  Periodic interrupt occured", ">04", ">02", ">01"},
     {">80  Enable alarm interrupts", ">40  Enable power failure interrupts", ">20  Enable alarms while on battery",
      ">10  Enable periodic interrupts", ">08  }", ">04  } Periodic interrupt", ">02  } frequency", ">01  }"},
     {">80  Pulse RSET* when watchdog fires", ">40  }", ">20  } Watchdog timer", ">10  } period", ">08  }", ">04  }",
      ">02   ) Multiplier: 00=1/16 ", ">01   ) 01=1/4  10=1 sec  11=4 sec"},
     {">80  Enable writing to registers", ">40  Freeze registers for reading", ">20  Calibration positive",
      ">10  }", ">08  } Calibration value", ">04  } +10.7 sec/month", ">02  } -5.35 sec.month", ">01  }"}},
};

// What field k's "?" writes on the real console.  The bq4847's status register (13) is
// never written by the card, and its control register (14) takes the user's settings.
constexpr int kExplainRegisters[3][4] = {{10, 11, -1, -1}, {11, 12, -1, 14}, {-1, 6, 7, 8}};

const char* const kFieldLabels[3][4] = {{"Ctrl A:", "Ctrl B:", "Status:", "Pwr:"},
                                        {"Rates:", "  Ints:", "Status:", "Ctrl:"},
                                        {"Status:", "   Ints", "Wdog:", "Ctrl:"}};

// A range test, so it relies on the card's clock types being consecutive from the RTC65271 to the
// bq4852.
bool HasClock(int chip) { return chip >= CIdeCard::clockRtc65271 && chip <= CIdeCard::clockBq4852; }
// The register fields stand last in the enum, so one comparison separates hexadecimal fields from
// decimal ones.
bool IsRegisterField(int field) { return field >= M::fReg1; }

}  // namespace

const std::vector<std::string>& CIdePageModel::ChipTypes() {
    // A position in this list is used directly as the card's clock type, so the order must follow
    // CIdeCard's values.
    static const std::vector<std::string> list = {"None", "RTC65271", "bq4847", "bq4842", "bq4852"};
    return list;
}

const std::vector<std::string>& CIdePageModel::Weekdays() {
    // Position 0 is Sunday, whereas the clocks count from 1; reading subtracts 1 and setting adds
    // it, so "Tue" is position 2 and clock value 3.
    static const std::vector<std::string> list = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return list;
}

std::vector<std::string> CIdePageModel::Captions(int chip, int field) {
    if (!HasClock(chip) || field < 0 || field > 3) return {};
    return kCaptions[Layout(chip)][field];
}

// Looks the field up in the chip's row: fHundredths gives 1 for a bq4842 but -1 for an RTC65271.
// An unknown chip or field also gives -1, so callers need only one test.
int CIdePageModel::RemoteRegister(int chip, int field) {
    if (!HasClock(chip) || field < 0 || field >= kFields) return -1;
    return kRemoteRegisters[Layout(chip)][field];
}

// Differs from RemoteRegister in that it gives -1 for registers that are read but not written by
// the "?" dialog, such as the bq4847's status register.
int CIdePageModel::ExplainRegister(int chip, int field) {
    if (!HasClock(chip) || field < 0 || field > 3) return -1;
    return kExplainRegisters[Layout(chip)][field];
}

CIdePageModel::CIdePageModel(CDebuggerApp& app) : CCardPageModel(app, app.Simulator().m_ide) {
    m_cruRows = true;
}

// The cast is unchecked and relies on the constructor having given the base the simulator's m_ide.
CIdeCard& CIdePageModel::Card() const { return static_cast<CIdeCard&>(*m_pCard); }

// Returns a pointer into the card itself, so writing through it changes the simulated clock at
// once. The array must keep the order of enum Field, and field must lie between 0 and kFields - 1,
// as it is not checked.
std::uint8_t* CIdePageModel::SimField(int field) const {
    CIdeCard& c = Card();
    std::uint8_t* fields[kFields] = {&c.m_hours,        &c.m_minutes,      &c.m_seconds,      &c.m_hundredths,
                                     &c.m_date,         &c.m_month,        &c.m_year,         &c.m_weekday,
                                     &c.m_alarmHours,   &c.m_alarmMinutes, &c.m_alarmSeconds, &c.m_alarmDate,
                                     &c.m_regA,         &c.m_regB,         &c.m_regC,         &c.m_regD};
    return fields[field];
}

void CIdePageModel::OnSetActive() {
    CIdeCard& c = Card();
    // A page of -1 asks for the current page instead of selecting one.
    m_sramPage = Hex(static_cast<std::uint32_t>(Sim().DevicePage(-1, kSramWindow, kDevice) & 0xFF), 2);
    m_clockPage = Hex(static_cast<std::uint32_t>(Sim().DevicePage(-1, kClockWindow, kDevice) & 0xFF), 2);
    m_masterFile = c.m_master.name;
    m_slaveFile = c.m_slave.name;
    m_masterSize = Hex(c.m_master.size, 4);
    m_slaveSize = Hex(c.m_slave.size, 4);
    m_chip = c.m_clockType;
    m_source = c.m_pcClock ? 1 : 0;
    Enable(idSource, SimulationSelected());
    // The number came from the simulator, so it is not shown when only another target is selected.
    if (!SimulationSelected()) m_sramPage.clear();
    CCardPageModel::OnSetActive();
    // m_chip must be set by now. ShowLayout also resets m_register, so the ReadClock that follows
    // fills the clock fields without reading a single "#" register.
    ShowLayout();
    ReadClock();
}

void CIdePageModel::OnSetSramPage() {
    // A negative result means the text gave no usable number, and neither card is touched.
    const int v = GetNumber(m_sramPage, 4);
    if (v < 0) return;
    // The page is cut to six bits, so an entry of 45 hexadecimal selects page 05.
    if (SimulationSelected()) Sim().DevicePage(v & 0x3F, kSramWindow, kDevice);
    if (RemoteSelected()) Remote().SelectPage(v & 0x3F, kSramWindow, kDevice);
    UpdateAllDocuments();
}

void CIdePageModel::OnSetClockPage() {
    const int v = GetNumber(m_clockPage, 4);
    if (v < 0) return;
    if (SimulationSelected()) Sim().DevicePage(v & 0x3F, kClockWindow, kDevice);
    if (RemoteSelected()) Remote().SelectPage(v & 0x7F, kClockWindow, kDevice);
    UpdateAllDocuments();
}

// An empty path, as from a cancelled dialog, ends the call before anything changes. The size is
// checked before the name is stored, so the name shown is not replaced unless the drive is also
// opened with it.
void CIdePageModel::ChangeDrive(bool master, const std::function<std::string()>& choose) {
    const std::string path = choose ? choose() : std::string();
    if (path.empty()) return;
    std::string& size = master ? m_masterSize : m_slaveSize;
    const int v = GetNumber(size, 4);
    if (v <= 0) return;
    (master ? m_masterFile : m_slaveFile) = path;
    // The last argument is 1 for the master and 0 for the slave.
    Card().OpenDrive(path, static_cast<std::uint32_t>(v), master ? 1 : 0);
}

void CIdePageModel::OnDriveSize(bool master) {
    std::string& size = master ? m_masterSize : m_slaveSize;
    const int v = GetNumber(size, 8);
    if (v <= 0) return;
    CIdeCard::Drive& drive = master ? Card().m_master : Card().m_slave;
    // This runs each time the edit loses the focus, so the drive is reopened only if the size
    // really differs; otherwise just passing through the edit would reopen it.
    if (static_cast<std::uint32_t>(v) != drive.size)
        Card().OpenDrive(master ? m_masterFile : m_slaveFile, static_cast<std::uint32_t>(v), master ? 1 : 0);
}

void CIdePageModel::OnBootClockRam() {
    CIdeCard& c = Card();
    c.m_dip[1] = m_dip[1] ? 1 : 0;
    // The input bit is the inverse of the switch: on clears bit 1, off sets it. With m_cruIn at 3,
    // switching on leaves 1 and switching off gives 3 again. The other bits are kept.
    c.m_cruIn = (c.m_cruIn & ~2u) | (m_dip[1] ? 0u : 2u);
    m_inBit[1] = !m_dip[1];
}

void CIdePageModel::ShowLayout() {
    const bool clock = HasClock(m_chip);
    const int layout = Layout(m_chip);
    // This loop and the next depend on the ids being consecutive in the enum, 2131 to 2135 and
    // 2117 to 2130. An id put between them is shown and hidden with the clock.
    for (int id = idClockGroup; id <= idRegisterLabel; ++id) Show(id, clock);
    for (int id = idHours; id <= idAlarmDayLabel; ++id) Show(id, clock);
    for (int id : {idRead, idSet, idRegister, idRegisterValue}) Show(id, clock);
    for (int k = 0; k < 4; ++k) {
        Show(idField + k, clock);
        Show(idFieldLabel + k, clock);
        Show(idExplain + k, clock);
        if (clock) SetLabel(idFieldLabel + k, kFieldLabels[layout][k]);
    }
    // These lines must come after the loops, which have shown all time and alarm fields:
    // hundredths exist only on the bq4842 and bq4852, an alarm day on every clock chip but the
    // RTC65271.
    const bool hundredths = clock && layout == 2;
    Show(idHundredths, hundredths);
    Show(idHundredthsDot, hundredths);
    Show(idAlarmDay, clock && layout != 0);
    Show(idAlarmDayLabel, clock && layout != 0);
    const bool clockPage = m_chip == CIdeCard::clockRtc65271;
    for (int id : {idClockPage, idSetClockPage, idClockPageLabel}) Show(id, clockPage);
    m_registers.clear();
    if (clock)
        for (int r = 0; r < (layout == 0 ? 64 : 16); ++r) m_registers.push_back(Hex(static_cast<std::uint32_t>(r), 2));
    // The old choice may not exist in the new list: register 20 hexadecimal is one of the
    // RTC65271's 64 but beyond the 16 of the other chips.
    m_register = -1;
}

void CIdePageModel::OnChipType() {
    Card().m_clockType = m_chip;
    ShowLayout();
    // Only the RTC65271 shows the clock page controls, so only then is the number fetched again.
    if (m_chip == CIdeCard::clockRtc65271)
        m_clockPage = Hex(static_cast<std::uint32_t>(Sim().DevicePage(-1, kClockWindow, kDevice) & 0xFF), 2);
    ShowRegister();
}

// The list positions serve as the flag: 0 is the emulated clock, 1 the PC's. ReadClock acts on it
// at its next call.
void CIdePageModel::OnSource() { Card().m_pcClock = m_source; }

// Fills the fields from one source: the real card if remote is selected, otherwise the simulated
// one. The simulated fields are plain numbers, while the real chip's time values have to be
// converted.
void CIdePageModel::ReadClock() {
    if (!HasClock(m_chip)) return;
    if (!RemoteSelected()) {
        CIdeCard& c = Card();
        // Only a clock that follows the PC's is brought up to date: the emulated one keeps
        // the time it counts, and the time "Set" gave it.
        if (c.m_pcClock) c.SetClockFromPc();
        for (int f = 0; f < kFields; ++f) {
            const std::uint8_t v = *SimField(f);
            if (f == fWeekday) m_weekday = v - 1;
            else m_field[f] = IsRegisterField(f) ? Hex(v, 2) : std::to_string(v);
        }
        if (m_register >= 0) m_registerValue = Hex(c.ReadClock(m_register, m_chip, 0), 2);
        return;
    }
    CRemoteIdeCard& ide = Remote().m_ideCard;
    const int type = RemoteType(m_chip);
    for (int f = 0; f < kFields; ++f) {
        const int reg = RemoteRegister(m_chip, f);
        // A field for which the chip has no register keeps its old text.
        if (reg < 0) continue;
        if (IsRegisterField(f)) {
            // The control registers as they stand, with the chip's own type.
            m_field[f] = Hex(ide.ReadClock(reg, type, 1), 2);
            continue;
        }
        // The chip's own value, BCD unless it counts in binary; the fields are decimal.
        const int v = ide.FromBcd(ide.ReadClock(reg, type, 1), 0, type);
        if (f == fWeekday) m_weekday = v - 1;
        else m_field[f] = std::to_string(v);
    }
    if (m_register >= 0) m_registerValue = Hex(ide.ReadClock(m_register, type, 1), 2);
}

// Any negative result means "no value", and SetClock then leaves that field alone. An empty text
// gives -1; trailing characters are ignored, so "12x" gives 12.
int CIdePageModel::FieldNumber(int field) {
    if (IsRegisterField(field)) return GetNumber(m_field[field], 4);
    // The time fields are decimal.
    const std::string& text = m_field[field];
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // A number too large for an int is none: cut to an int it would set a made-up value.
    if (end == text.c_str() || v < INT_MIN || v > INT_MAX) return -1;
    return static_cast<int>(v);
}

void CIdePageModel::SetClock() {
    if (!HasClock(m_chip)) return;
    int value[kFields];
    // All fields are read before anything is written, because the closing ReadClock overwrites the
    // texts.
    for (int f = 0; f < kFields; ++f) value[f] = f == fWeekday ? m_weekday + 1 : FieldNumber(f);
    if (SimulationSelected())
        for (int f = 0; f < kFields; ++f)
            if (value[f] >= 0) *SimField(f) = static_cast<std::uint8_t>(value[f]);
    if (RemoteSelected()) {
        CRemoteIdeCard& ide = Remote().m_ideCard;
        const int type = RemoteType(m_chip);
        // Register order per chip: the bq4842 family takes its alarm and control registers
        // before the time; the other two the time first.
        std::vector<int> order;
        if (Layout(m_chip) == 2)
            order = {fHundredths, fAlarmSeconds, fAlarmMinutes, fAlarmHours, fAlarmDay, fReg2, fReg3, fReg4,
                     fSeconds,    fMinutes,      fHours,        fWeekday,    fDay,      fMonth, fYear};
        std::vector<std::pair<int, int>> writes;  // (register, field)
        if (Layout(m_chip) == 2) {
            for (int f : order) writes.emplace_back(RemoteRegister(m_chip, f), f);
        } else {
            // Registers 0 up in order; then the control registers that take settings (the
            // bq4847's status register 13 is the chip's own).
            for (int reg = 0; reg <= (Layout(m_chip) == 0 ? 9 : 10); ++reg)
                for (int f = 0; f < fReg1; ++f)
                    if (RemoteRegister(m_chip, f) == reg) writes.emplace_back(reg, f);
            // For the RTC65271 these are registers 10 and 11, for the bq4847 registers 11, 12 and
            // 14. They follow time and alarm, which the loop has queued by ascending register
            // number: seconds, alarm seconds, minutes and so on.
            const std::vector<int> controls = Layout(m_chip) == 0 ? std::vector<int>{fReg1, fReg2}
                                                                  : std::vector<int>{fReg1, fReg2, fReg4};
            for (int f : controls) writes.emplace_back(RemoteRegister(m_chip, f), f);
        }
        for (const auto& [reg, f] : writes) {
            if (value[f] < 0) continue;
            // Control bytes go out as typed, while time values are converted to the chip's own
            // form: a decimal 45 becomes the byte 45 hexadecimal on a BCD chip.
            if (IsRegisterField(f)) ide.WriteClock(reg, value[f] & 0xFF, type, 1);
            else ide.WriteClock(reg, ide.ToBcd(value[f], 0, type), type, 1);
        }
    }
    // Shows what the clock now holds. If the simulated clock follows the PC and remote is not
    // selected, this brings back the PC's time over the values just set.
    ReadClock();
}

// Reads the register chosen in "#" straight from the chip, without BCD conversion. With no
// register chosen the text stays as it is.
void CIdePageModel::ShowRegister() {
    if (m_register < 0 || !HasClock(m_chip)) return;
    const int v = RemoteSelected() ? Remote().m_ideCard.ReadClock(m_register, RemoteType(m_chip), 1)
                                   : Card().ReadClock(m_register, m_chip, 0);
    m_registerValue = Hex(static_cast<std::uint32_t>(v & 0xFF), 2);
}

void CIdePageModel::WriteRegister() {
    if (m_register < 0 || !HasClock(m_chip)) return;
    const int v = GetNumber(m_registerValue, 4);
    if (v < 0) return;
    if (SimulationSelected()) Card().WriteClock(m_register, v & 0xFF, m_chip, 0);
    if (RemoteSelected()) Remote().m_ideCard.WriteClock(m_register, v & 0xFF, RemoteType(m_chip), 1);
    // Reading back shows what the register really holds, which need not be the byte written.
    ShowRegister();
}

// Lets the dialog edit one control byte, then stores it in the selected targets and the field's
// text. A missing dialog or one that returns false changes nothing.
void CIdePageModel::Explain(int field, const std::function<bool(CRegisterBits&)>& run) {
    if (field < 0 || field > 3 || !HasClock(m_chip)) return;
    CRegisterBits bits;
    const std::vector<std::string> captions = Captions(m_chip, field);
    for (std::size_t i = 0; i < captions.size() && i < 8; ++i) bits.m_caption[i] = captions[i];
    const int f = fReg1 + field;
    const int v = GetNumber(m_field[f], 4);
    // If the text is no number, the dialog starts with the byte that CRegisterBits sets itself.
    if (v >= 0) bits.m_byte = static_cast<std::uint8_t>(v);
    if (!run || !run(bits)) return;
    if (SimulationSelected()) *SimField(f) = bits.m_byte;
    const int reg = ExplainRegister(m_chip, field);
    // For the bq4847's status field reg is -1, so the real chip is left alone and only the
    // simulated copy, if selected, and the text change.
    if (RemoteSelected() && reg >= 0) Remote().m_ideCard.WriteClock(reg, bits.m_byte, RemoteType(m_chip), 1);
    m_field[f] = Hex(bits.m_byte, 2);
}
