/*
 * Answers two separate address areas that lie back to back in one image. Decode leaves the offset
 * for the inherited word access; block access uses Place and touches no decoding state.
 */
#include "kelvo/target/Mem32kCard.h"

#include <algorithm>

int CMem32kCard::Decode(int address, int) {
    if (m_switchedOn < 1) return 0;
    // >3FFF gives offset >1FFF and >A000 gives >2000, so the image has no gap.
    if (address >= 0x2000 && address < 0x4000)
        m_offset = static_cast<std::uint32_t>(address - 0x2000);
    else if (address >= 0xA000 && address <= 0xFFFF)
        m_offset = static_cast<std::uint32_t>(address - 0x8000);
    else
        return 0;
    m_image = 0;
    return 1;
}

bool CMem32kCard::Place(int address, int& count, std::uint32_t& offset) {
    if (address >= 0x2000 && address < 0x4000) {
        offset = static_cast<std::uint32_t>(address - 0x2000);
        // A block ends with its area and does not go on at >A000: >20 bytes from >3FF0 become >10.
        count = std::min(count, 0x4000 - address);
        return true;
    }
    if (address >= 0xA000 && address <= 0xFFFF) {
        offset = static_cast<std::uint32_t>(address - 0x8000);
        count = std::min(count, 0x10000 - address);
        return true;
    }
    return false;
}

int CMem32kCard::ReadBlock(ByteString& out, int space, int address, int count, int) {
    std::uint32_t offset = 0;
    // Place only lowers a positive count and leaves at least 1, so the cast below is sound.
    if (space != 0 || count <= 0 || !Place(address, count, offset)) return 0;
    return m_images[0].ReadBlock(out, offset, static_cast<std::uint32_t>(count));
}

int CMem32kCard::WriteBlock(const ByteString& data, int space, int address, int count, int) {
    std::uint32_t offset = 0;
    if (space != 0 || count <= 0 || !Place(address, count, offset)) return 0;
    return m_images[0].WriteBlock(data, offset, static_cast<std::uint32_t>(count));
}
