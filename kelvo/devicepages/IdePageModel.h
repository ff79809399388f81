#pragma once
// The IDE page: the card's CRU bits, DIP switches, the master and slave drive files, the
// SRAM and clock pages and the real-time clock.  The simulated card's clock works on its
// fields (time, alarm and the four control registers); the card in the real console is
// read and written one clock register at a time.
#include "kelvo/devicepages/CardPageModel.h"
#include "kelvo/devicepages/RegisterBitsModel.h"

#include <array>
#include <vector>

class CIdeCard;

class CIdePageModel : public CCardPageModel {
public:
    enum : int {
        idSramPage = 2100, idSetSramPage = 2101, idClockPage = 2102, idSetClockPage = 2103, idClockPageLabel = 2104,
        idMasterFile = 2105, idMasterChange = 2106, idMasterSize = 2107, idSlaveFile = 2108, idSlaveChange = 2109,
        idSlaveSize = 2110, idChip = 2111, idSource = 2112, idRead = 2113, idSet = 2114, idRegister = 2115,
        idRegisterValue = 2116, idHours = 2117, idMinutes = 2118, idSeconds = 2119, idHundredths = 2120,
        idHundredthsDot = 2121, idDay = 2122, idMonth = 2123, idYear = 2124, idWeekday = 2125, idAlarmHours = 2126,
        idAlarmMinutes = 2127, idAlarmSeconds = 2128, idAlarmDay = 2129, idAlarmDayLabel = 2130,
        idClockGroup = 2131, idTimeLabel = 2132, idDateLabel = 2133, idAlarmLabel = 2134, idRegisterLabel = 2135,
        // Register fields 1 to 4: field, label and "?" by field k (0-3).
        idField = 2140, idFieldLabel = 2144, idExplain = 2148
    };
    enum Field {
        fHours, fMinutes, fSeconds, fHundredths, fDay, fMonth, fYear, fWeekday, fAlarmHours, fAlarmMinutes,
        fAlarmSeconds, fAlarmDay, fReg1, fReg2, fReg3, fReg4, kFields
    };
    static const std::vector<std::string>& ChipTypes();
    static const std::vector<std::string>& Weekdays();
    // The captions of field k's "?" for a chip type, bit 7 first (empty: the dialog's own).
    static std::vector<std::string> Captions(int chip, int field);
    // The real chip's register of a page field for a chip type (-1: the chip has none).
    static int RemoteRegister(int chip, int field);
    // The register that field k's "?" writes on the real console (-1: none).
    static int ExplainRegister(int chip, int field);

    explicit CIdePageModel(CDebuggerApp& app);

    void OnSetActive() override;
    void OnSetSramPage();
    void OnSetClockPage();
    void ChangeDrive(bool master, const std::function<std::string()>& choose);
    void OnDriveSize(bool master);
    void OnBootClockRam();

    void OnChipType();
    void OnSource();
    void ReadClock();
    void SetClock();
    void ShowRegister();
    void WriteRegister();
    // Field k's "?": run is the dialog (true on "Set").
    void Explain(int field, const std::function<bool(CRegisterBits&)>& run);

    CIdeCard& Card() const;
    int Chip() const { return m_chip; }

    std::string m_sramPage, m_clockPage, m_masterFile, m_slaveFile, m_masterSize, m_slaveSize;
    int m_chip = 0, m_source = 0, m_register = -1;
    std::string m_registerValue;
    // Time, date and alarm in decimal; the register fields in hexadecimal.
    std::array<std::string, kFields> m_field;
    int m_weekday = 0;
    // The "#" list as shown.
    std::vector<std::string> m_registers;

private:
    // Simulated clock copy by field, in the fields' order.
    std::uint8_t* SimField(int field) const;
    void ShowLayout();
    int FieldNumber(int field);
};
