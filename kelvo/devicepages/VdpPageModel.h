#pragma once
// The VDP page: the TMS9918A's eight write-only registers as fields, bits and table
// lists, its status, address counter, chip type and memory image, and six presets.  A
// change goes to the simulated VDP (which renders the screen again) and to the real
// console's VDP; the real registers cannot be read back, so with the real console alone
// the page shows what it last wrote.
#include "kelvo/devicepages/CardPageModel.h"

#include <vector>

class CVdpCard;

class CVdpPageModel : public CCardPageModel {
public:
    enum : int {
        idType = 1465, idAddress = 1311, idSetAddress = 1884, idPreset = 1472, idStatus = 1466,
        idFifth = 1470, idScreenImage = 1446, idColorTable = 1447, idColorMaskLabel = 1448,
        idColorMask = 1449, idCharPats = 1450, idPatternMaskLabel = 1451, idPatternMask = 1452,
        idSprites = 1453, idSpritePats = 1454, idTextColour = 1455, idScreenColour = 1456
    };
    // Field of VR0-VR7 and of the status (index 8).
    static const int kRegisterIds[9];
    static const int kStatusBoxIds[3];  // "Int", "5 spr", "Coinc"
    static const int kVr0BoxIds[2];     // "Bit", "Ext"
    static const int kVr1BoxIds[8];     // "16K" ... "Mag"
    static const std::vector<std::string>& Presets();
    static const std::vector<std::string>& Colours();

    explicit CVdpPageModel(CDebuggerApp& app);

    void OnSetActive() override;
    // A register's hex field (r 8: the status); 0 when it holds no number.
    int WriteRegister(int r);
    void ApplyRegisterBits(int value, int r);

    void OnVr0Box(int i) { ApplyRegisterBits(m_reg[0] ^ (0x02 >> i), 0); }
    void OnVr1Box(int i) { ApplyRegisterBits(m_reg[1] ^ (0x80 >> i), 1); }
    void OnStatusBox(int i);
    void OnFifthSprite();
    void OnScreenImage();
    void OnCharPats();
    void OnSpritePats();
    void OnTextColour();
    void OnScreenColour();
    void OnColorMask();
    void OnColorTable();
    void OnPatternMask();
    void OnSprites();
    void OnPreset();
    void OnType();
    void OnKillFocusAddress();
    void OnSetAddress();

    CVdpCard& Vdp() const;

    int m_vdpAddress = 0;
    int m_reg[8] = {};
    int m_statusCopy = 0;
    std::string m_regText[9];
    std::string m_address;
    std::string m_fifth;
    std::string m_colorTable;
    std::string m_colorMask;
    std::string m_patternMask;
    std::string m_sprites;
    int m_type = -1;
    int m_preset = 0;
    int m_screenImage = -1;
    int m_charPats = -1;
    int m_spritePats = -1;
    int m_textColour = -1;
    int m_screenColour = -1;
    bool m_statusBit[3] = {};
    bool m_vr0Bit[2] = {};
    bool m_vr1Bit[8] = {};

private:
    void Refresh();
};
