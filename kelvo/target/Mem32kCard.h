#pragma once
// The plain 32K memory expansion: 8 KB at >2000->3FFF and 24 KB at >A000->FFFF, one
// RAM image of >8000 bytes with the low part first.
#include "kelvo/target/Card.h"

class CMem32kCard : public CCard {
public:
    int Decode(int address, int gromAddress) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;

private:
    // Image offset and the count clipped at the end of the area; false outside both areas.
    static bool Place(int address, int& count, std::uint32_t& offset);
};
