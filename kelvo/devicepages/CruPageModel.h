#pragma once
// The CRU page: sixteen output and sixteen input CRU bits at any CRU address, typed in
// hexadecimal or chosen by device name, set one at a time or as a 16-bit word.  It has no
// device; the typed address is its CRU base on both systems.
#include "kelvo/devicepages/CardPageModel.h"

#include <vector>

class CCruPageModel : public CCardPageModel {
public:
    enum : int {
        idAddress = 1100, idUpUp = 1039, idUp = 1040, idRead = 1037, idDown = 1041, idDownDown = 1042,
        idOutWord = 1572, idSetOutWord = 1103, idInWord = 1567, idSetInWord = 1137
    };
    // The names of the address list, as the list shows them.
    static const std::vector<std::string>& AddressList();

    explicit CCruPageModel(CDebuggerApp& app);

    void OnSetActive() override;
    void OnRead();
    // step: -0x100, +0x100, -0x20 or +0x20.
    void OnStep(int step);
    void OnSetOutWord();
    void OnSetInWord();
    void OnKillFocusWord(std::string& field) { GetNumber(field, 4); }

    std::string m_inWord;
    std::string m_address = "0000";
    std::string m_outWord;

private:
    // The simulated CRU base of the device named in text, -1 when none is.
    int DeviceBase(const std::string& text) const;
    bool ReadWord(const std::string& field, int& value) const;
};
