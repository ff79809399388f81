#pragma once
// The GramKarte page: the base's controls and output bits 0-7, the GRAM base pair, the
// GRAM address, the RAM page with the GRAM 2 range it overlaps, and the fixed page.
#include "kelvo/devicepages/CardPageModel.h"

#include <vector>

class CKarteCard;

class CKartePageModel : public CCardPageModel {
public:
    enum : int {
        idGramAddress = 1635, idSetGramAddress = 1636, idBases = 1637, idFixedPage = 1638,
        idSetRamPage = 1639, idRamPage = 1640, idOverlap = 1641
    };
    static const std::vector<std::string>& BaseList();

    explicit CKartePageModel(CDebuggerApp& app);

    void OnSetActive() override;
    void OnSetGramAddress();
    void OnSetRamPage();
    void OnBases();
    void OnFixedPage();
    void OnKillFocusRamPage();
    void OnKillFocusGramAddress() { GetNumber(m_gramAddress, 4); }

    CKarteCard& Card() const;
    int PortBase() const { return 0x9800 + 4 * (m_bases < 0 ? 0 : m_bases); }
    static std::string OverlapText(int page);

    int m_bases = -1;
    std::string m_gramAddress;
    std::string m_ramPage;
    std::string m_overlap;
    int m_fixedPage = -1;
};
