#pragma once
// The Widget page: the cartridge port as a three-slot expander, each slot with a GROM
// and a ROM image, its GROM address and ROM page; the selected slot, the multi-base mode
// with a GROM base per slot, and quick loading of four cartridges from their files.
#include "kelvo/devicepages/CardPageModel.h"

#include <vector>

class CCartridgeCard;

class CWidgetPageModel : public CCardPageModel {
public:
    enum : int { idSlot = 1733, idMultiBase = 1752, idQuickLoad = 1753 };
    static constexpr int kSlots = 3;
    struct SlotIds {
        int gromAddress, setGromAddress, romPage, setRomPage, bases;
    };
    static const SlotIds kSlotIds[kSlots];
    static const std::vector<std::string>& SlotList();
    static const std::vector<std::string>& BaseList();
    static const std::vector<std::string>& QuickLoadList();
    static const char* const kRefusedBases;

    explicit CWidgetPageModel(CDebuggerApp& app);

    void OnSetActive() override;
    void OnMultiBase();
    void OnBases(int slot);
    void OnSlot();
    void OnQuickLoad();
    void OnSetGromAddress(int slot);
    void OnSetRomPage(int slot);
    void OnKillFocusGromAddress(int slot) { GetNumber(m_gromAddress[slot], 4); }
    void OnKillFocusRomPage(int slot);

    CCartridgeCard& Cartridge() const;
    // The GROM port base of a slot on the real console: its own in multi-base mode, else
    // the console's default (0 for >9800).
    int PortBase(int slot) const;

    int m_slot = 0;
    bool m_multiBase = false;
    int m_bases[kSlots] = {-1, -1, -1};
    int m_quickLoad = 0;
    std::string m_gromAddress[kSlots];
    std::string m_romPage[kSlots];

private:
    int m_shownBases[kSlots] = {-1, -1, -1};
};
