#pragma once
// A device with GROMs behind a GROM port: the console, the cartridge port, the GramKarte
// and the p-code card.
#include "kelvo/target/Card.h"

class CGromCard : public CCard {
public:
    using CCard::Init;
    // Image 0 holds the GROMs; image 1 is left empty.
    void Init(int id, const std::string& name, int cruBase, int switchedOn,
              const std::string& file, std::uint32_t size, int type,
              int firstGrom, int gromEnd, int lastOffset, int portBase);

    void Reset(int kind) override;
    int Decode(int address, int gromAddress) override;
    int ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) override;
    int WriteWord(int address, std::uint16_t value, int* accessTime) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;
    void Serialize(plat::CArchive& ar, int apply) override;

    // The port base a debugger request with base 0 means for this device.
    virtual int DefaultGromBase() const { return 0x9800; }
    // CSimulator::SetGromAddress's per-device step; the cartridge port has its own.
    virtual void SetGromAddressFor(int gromAddress, int base);
    // True when the address lies in the device's GROM range (first <= a < end).
    bool HoldsGrom(int gromAddress) const {
        return gromAddress >= m_gromFirst && gromAddress < m_gromEnd;
    }

    int m_gromPort = 0;
    int m_gromAccessTime = 0;
    std::uint16_t m_gromFirst = 0;
    std::uint16_t m_gromEnd = 0;
    std::uint16_t m_gromAddress = 0;
    std::uint16_t m_lastOffset = 0x1FFF;
    std::uint16_t m_portBase = 0;
    int m_readToggle = 1;
    int m_writeToggle = 1;

protected:
    bool BaseMatches(int address) const {
        return m_portBase == 0 || ((address ^ m_portBase) & 0x1BFC) == 0;
    }
    void StepCounter();
    bool InRange() const;
};
