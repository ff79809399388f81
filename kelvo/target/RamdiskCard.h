#pragma once
// The Horizon RAMdisk: 8 KB of battery-backed DSR RAM (image 0) and up to 4 MB of
// RAMdisk memory (image 1) seen through a 2 KB window at >5800, and in RAMBO mode
// through an 8 KB window at >6000.  CRU output bits: 0 card on, 1 to 13 the page,
// 15 RAMBO mode; the page field mirrors bits 1 to 13.
#include "kelvo/target/Card.h"

class CRamdiskCard : public CCard {
public:
    static constexpr int kPageSize = 2048;

    int Decode(int address, int gromAddress) override;
    // The page held in the CRU bits; a page other than -1 replaces it.
    int SetPage(int address, int page) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;

    // Replaces out with the 2048 bytes of the page (fewer past the end of the image).
    int ReadPage(ByteString& out, int page) const;
    // Writes up to 2048 bytes of data into the page and marks the image dirty; the
    // result is the number of bytes written (fewer past the end of the image).
    int WritePage(const ByteString& data, int page);

private:
    int CruPage() const { return static_cast<int>((m_cruOut >> 1) & 0x1FFF); }
    // Offset of the RAMBO window's address in image 1 for an 8 KB block base.
    static std::uint32_t RamboOffset(std::uint32_t blockBase, int address);
    int Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page);
};
