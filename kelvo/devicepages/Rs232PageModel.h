#pragma once
// The RS232 page: the card's own CRU bits, its PIO port, and one of its two TMS9902 at a
// time (status and error flags, interrupt and control bits, registers).  TMS9902 p
// occupies 32 CRU bits from the card's base + (p + 1) x >40 on either system.
#include "kelvo/devicepages/CardPageModel.h"

#include <vector>

class CRS232Card;

class CRS232PageModel : public CCardPageModel {
public:
    enum : int {
        idPio = 1765, idPioRead = 1258, idPioSet = 1257, idPort = 1764, idRegister = 1250,
        idRegisterValue = 1251, idRegisterRead = 1248, idRegisterSet = 1249
    };
    enum Register { regReceive, regEmit, regOutRate, regInRate, regInterval, regControl };
    struct UartBox {
        int id;
        int bit;
        const char* text;
    };
    // Input flags and output boxes of the shown TMS9902.
    static const std::vector<UartBox>& Flags();
    static const std::vector<UartBox>& Outputs();
    // The "0"/"1" pair in the place of each output box: (place, bit).
    static const std::vector<std::pair<int, int>>& Pairs();
    static const std::vector<std::string>& Registers();

    explicit CRS232PageModel(CDebuggerApp& app);

    void OnSetActive() override;
    void ReadCardState();
    // The shown TMS9902's boxes alone.
    void ReadUartState();
    void SetUartBit(int bit);
    void SetCardBit(int bit);
    void ForceUartBit(int bit, int value);
    void OnReadRegister();
    void OnSetRegister();
    void OnKillFocusRegister();
    void OnKillFocusPio() { GetNumber(m_pio, 2); }
    void OnPioRead();
    void OnPioSet();

    CRS232Card& Card() const;
    // The shown TMS9902's first CRU address in the simulation and on the real console.
    int SimChip() const { return (m_cruBase + (m_port + 1) * 0x40) & 0xFFFF; }
    int RemoteChip() const { return (m_remoteCruBase + (m_port + 1) * 0x40) & 0xFFFF; }

    // The shown TMS9902's boxes by bit: its input flags and its output bits.
    bool m_uartIn[32] = {};
    bool m_uartOut[32] = {};
    int m_port = 0;
    std::string m_pio;
    int m_register = 0;
    std::string m_value;
};
