#pragma once
// The p-code card page: the base's controls, "Card on" and "Second page" (bit 64, at the
// card's CRU base + >80) and the card's GROM address on each system.
#include "kelvo/devicepages/CardPageModel.h"

class CPcodeCard;

class CPcodePageModel : public CCardPageModel {
public:
    enum : int { idGromAddress = 1635, idSetGromAddress = 1636 };
    static constexpr int kSecondPageBit = 64;

    explicit CPcodePageModel(CDebuggerApp& app);

    void OnSetActive() override;
    void OnSecondPage() { SetCruBit(m_outBit[4], kSecondPageBit, 1, -1); }
    void OnSecondPageForce(int value) { ForceCruBit(kSecondPageBit, value); }
    void OnKillFocusGromAddress() { GetNumber(m_gromAddress, 4); }
    void OnSetGromAddress();

    CPcodeCard& Card() const;

    std::string m_gromAddress;
};
