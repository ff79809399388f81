#pragma once
// The USB-SM page: the card's CRU bits and DIP switches, its SRAM and EEPROM pages (the
// only settings that also reach the real console), the state of its StrataFlash EEPROM
// and the SmartMedia card in its slot.  Everything but the two pages works on the
// simulated card, and is disabled without it.
#include "kelvo/devicepages/CardPageModel.h"
#include "kelvo/devicepages/RegisterBitsModel.h"

#include <vector>

class CUsbsmCard;
class CSmartMediaChip;

class CUsbsmPageModel : public CCardPageModel {
public:
    enum : int {
        idSramPage = 2200, idSetSramPage = 2201, idEepromPage = 2202, idSetEepromPage = 2203, idFlashCommand = 2204,
        idBusy = 2205, idFlashStatus = 2206, idConfig = 2207, idLocked = 2208, idSmFile = 2209, idSmChange = 2210,
        idSmSize = 2211, idWipe = 2212, idAddressBytes = 2213, idBytesPerSector = 2214, idSectorsPerBlock = 2215,
        idInserted = 2216, idWriteProtected = 2217, idChipId = 2218, idExtendedId = 2219, idFlags = 2220,
        idSmCommand = 2221, idSmStatus = 2222,
        // The six "?" buttons.
        idExplainFlashCommand = 2230, idExplainFlashStatus = 2231, idExplainConfig = 2232, idExplainFlags = 2233,
        idExplainSmCommand = 2234, idExplainSmStatus = 2235
    };
    // The registers a "?" explains bit by bit.
    enum Register { regFlags, regSmStatus, regFlashStatus, regConfig };
    static constexpr const char* kSmcFilter = "Smartmedia card files (*.smc)|*.smc|All files (*.*)|*.*||";
    static const std::vector<std::string>& ChipIds();
    static const std::vector<std::string>& Captions(Register reg);
    // The name of a command of either side, "Unsupported command" for others (-1 too).
    static std::string SmartMediaCommand(int command);
    static std::string FlashCommand(int command);

    explicit CUsbsmPageModel(CDebuggerApp& app);

    void OnSetActive() override;
    void OnKillFocusSramPage() { GetNumber(m_sramPage, 2); }
    void OnKillFocusEepromPage() { GetNumber(m_eepromPage, 4); }
    void OnSetSramPage();
    void OnSetEepromPage();
    void OnFlashCommand();
    void OnBusy();
    void OnFlashStatus();
    void OnConfig();
    void OnLocked();
    void OnChange(const std::function<std::string()>& choose);
    void OnKillFocusSmSize() { GetNumber(m_smSize, 8); }
    void OnWipe();
    void OnInserted();
    void OnWriteProtected();
    void OnGeometry();
    void OnChipId();
    void OnExtendedId();
    void OnFlags();
    void OnSmStatus();
    void OnSmCommand();
    // A "?" of a register: run is the dialog (true on "Set").
    void Explain(Register reg, const std::function<bool(CRegisterBits&)>& run);
    // A "?" of a command field: the command's name in a message box.
    void NameSmartMediaCommand();
    void NameFlashCommand();

    CUsbsmCard& Card() const;
    CSmartMediaChip& Chip() const;

    std::string m_sramPage, m_eepromPage, m_flashCommand, m_busy, m_flashStatus, m_config, m_locked;
    std::string m_smFile, m_smSize, m_chipId, m_extendedId, m_flags, m_smCommand, m_smStatus;
    int m_addressBytes = 0, m_bytesPerSector = 0, m_sectorsPerBlock = 0;
    bool m_inserted = false, m_writeProtected = false;

private:
    void ShowLocked();
    void TakeFlashStatus(int v);
};
