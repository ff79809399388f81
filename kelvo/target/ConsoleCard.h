#pragma once
// The TI-99/4A console as one device: console ROM or two-bank EEPROM at >0000->1FFF,
// scratch pad at >8000->83FF, console GROMs on every port, and the settings of the
// console modifications (switch bit addresses, clock period, NMI detector).
#include "kelvo/target/GromCard.h"

class CConsoleCard final : public CGromCard {
public:
    int Init(int id, const std::string& name, int cruBase, int switchedOn,
             const std::string& file0, std::uint32_t size0, int type0,
             const std::string& file1, std::uint32_t size1, int type1,
             const std::string& file2, std::uint32_t size2, int type2,
             const std::string& file3, std::uint32_t size3, int type3);

    int Decode(int address, int gromAddress) override;
    int ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) override;
    int WriteWord(int address, std::uint16_t value, int* accessTime) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;
    int SetPage(int address, int page) override;
    void Serialize(plat::CArchive& ar, int apply) override;

    int m_waitStateAddress[4] = {0x0400, 0x0402, 0x0404, 0x0406};
    int m_secondPageAddress = 0x0034;
    int m_highSpeedAddress = 0x0022;
    int m_clockPeriod = 333;
    int m_nmiAddress = 0x0020;
    int m_nmiState = 1;
    int m_gromSelection = 1;
    int m_eepromBank = 0;
};
