#pragma once
// The SAMS page: the card's sixteen mapper registers, its eight output CRU bits and three
// DIP switches, and for the Hyper-AMS the chips of its sixteen sockets and two links.
#include "kelvo/devicepages/CardPageModel.h"

#include <vector>

class CAmsCard;

class CAmsPageModel : public CCardPageModel {
public:
    enum : int {
        idType = 1651, idDipLabel = 1711, idEepromLabel = 1712, idEepromSizeLabel = 1713,
        idEepromTypeLabel = 1714, idReadBack = 1893, idChips = 1710, idLink1 = 1660, idLink2 = 1672
    };
    static int MapperId(int n) { return n == 0 ? 1661 : 1671 + 2 * n; }
    static int ChipId(int slot);
    static const std::vector<std::string>& TypeList();
    static const std::vector<std::string>& ChipList();
    // Ids of the chip grid's column and layer labels (shown with the Hyper-AMS only).
    static const std::vector<int>& ChipLabelIds();
    static constexpr int kPagesEntry = 4;

    explicit CAmsPageModel(CDebuggerApp& app);

    void OnSetActive() override;
    void SetMapperRegister(int n);
    void ApplyCardType();
    void OnChipList(int slot);
    void OnLink1();
    void OnLink2();
    void ApplyLinks();

    CAmsCard& Card() const;
    // The text of "Pages..." for a socket.
    static std::string PagesText(int slot);

    std::string m_mapper[16];
    int m_cardType = 2;
    int m_chip[16] = {-1};
    bool m_link1 = false;
    bool m_link2 = false;

private:
    int m_shownChip[16] = {};
};
