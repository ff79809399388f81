#pragma once
// The clock and page registers of the IDE card in the real TI-99/4A, reached through the
// byte link's frames.  Clock values travel in BCD between this class and its callers.
#include <cstdint>

class CPioLink;

class CRemoteIdeCard {
public:
    enum Chip { chipNone = 0, chipRtc65271 = 1, chipBq4847 = 2, chipBq4842 = 3, chipBq4852 = 4 };

    // The register's value; 0 when a link operation fails or the chip type is not 1-4.
    std::uint8_t ReadClock(int reg, int chip, int raw);
    void WriteClock(int reg, int value, int chip, int raw);
    // page < 0 only answers the stored page; else the previous page, -1 on a link failure.
    int SelectPage(int page);
    // The page register word before the call; page < 0 only reads it; -1 on failure.
    int PageRegister(int page);
    std::uint8_t ToBcd(int value, int raw, int chip) const;
    std::uint8_t FromBcd(int value, int raw, int chip) const;

    int m_page = 0;
    std::uint16_t m_cru = 0x1D00;
    std::uint8_t m_regB = 0;
    CPioLink* m_link = nullptr;

private:
    bool Binary(int raw, int chip) const { return raw || (chip == chipRtc65271 && (m_regB & 0x04)); }
    int ReadRtc(int reg);
    int WriteRtc(int reg, int value);
};
