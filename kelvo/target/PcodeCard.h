#pragma once
// The p-code card: 12 KB of ROM in the DSR space (>4000->4FFF fixed, >5000->5FFF in two
// banks; image 1) and eight GROMs (image 0) read through a GROM port inside that space
// at >5BFC, >5BFE, >5FFC and >5FFE.  CRU output bits: 0 card on, 4 ROM bank; the card
// moves CRU address bit >0080 to >0008 before it picks the bit.
#include "kelvo/target/GromCard.h"

class CPcodeCard : public CGromCard {
public:
    CPcodeCard();

    int Init(int id, const std::string& name, int cruBase, int switchedOn,
             const std::string& file0, std::uint32_t size0, int type0,
             const std::string& file1, std::uint32_t size1, int type1) override;

    int Decode(int address, int gromAddress) override;
    int CruWrite(int cruAddress, int value, int bitCount, int side) override;
    int CruRead(int cruAddress, int& value, int bitCount, int side) override;
    // The ROM bank (CRU bit 4); a page other than -1 sets it from its bit 0.
    int SetPage(int address, int page) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;
    int DefaultGromBase() const override { return 0x5BFC; }

    static int TranslateCru(int cruAddress) { return (cruAddress & 0xFF77) + (cruAddress & 0x80) / 16; }

private:
    void SetDefaults();
    int Bank() const { return static_cast<int>((m_cruOut >> 4) & 1); }
    int Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page);
};
