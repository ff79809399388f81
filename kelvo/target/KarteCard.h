#pragma once
// The GramKarte: an 8 KB DSR ROM at >4000->5FFF (image 0) and 128 KB of RAM (image 1)
// that serves as two 64 KB GRAM spaces on two GROM port bases and as RAM windows at
// >6000->7FFF.  CRU output bits: 0 card on, 1 RAM off, 2 GRAM base 2 off, 3 GRAM off,
// 4 write-enable RAM, 5 override console GROMs, 6 fixed default page, 7 no switching.
#include "kelvo/target/GromCard.h"

class CKarteCard : public CGromCard {
public:
    CKarteCard();

    int Init(int id, const std::string& name, int cruBase, int switchedOn,
             const std::string& file0, std::uint32_t size0, int type0,
             const std::string& file1, std::uint32_t size1, int type1) override;

    int Decode(int address, int gromAddress) override;
    int ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) override;
    int WriteWord(int address, std::uint16_t value, int* accessTime) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;
    void Serialize(plat::CArchive& ar, int apply) override;
    int DefaultGromBase() const override { return m_gramBase; }

    // Port base of GRAM space 1; GRAM space 2 answers on this base + >20.
    std::uint16_t m_gramBase = 0x9800;
    // The RAM page shown at >7000->7FFF while CRU bit 6 is set.
    int m_fixedPage = 1;
    // GRAM space that the last port decoding selected (1 or 2).
    int m_gramSpace = 1;

private:
    void SetDefaults();
    int Bit(int n) const { return static_cast<int>((m_cruOut >> n) & 1); }
    // Image 1 offset of the >7000->7FFF window for page p.
    static std::uint32_t PageOffset(int p, int address);
    int GromRead(int address, std::uint16_t& value, int* accessTime, int delta);
    int GromWrite(int address, std::uint16_t value, int* accessTime);
    int Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page);
};
