/*
 * Maps console addresses >4000 to >7FFF onto two memory images, with the CRU output bits choosing
 * page and mode. Decode resolves one address into m_image and m_offset; Transfer, behind ReadBlock
 * and WriteBlock, applies the same layout to whole ranges, whether or not the card is switched on.
 * ReadPage and WritePage bypass the windows and go straight to image 1. The page lives in
 * m_cruOut, and m_page is a copy refreshed from it.
 */
#include "kelvo/target/RamdiskCard.h"

#include <algorithm>

#include "kelvo/target/CardBlocks.h"

std::uint32_t CRamdiskCard::RamboOffset(std::uint32_t blockBase, int address) {
    // The window shows the four 2 KB pages of the block as first, third, second, fourth.
    return blockBase + static_cast<std::uint32_t>(address & 0x7FF) +
           0x1000u * ((address >> 11) & 1) + 0x800u * ((address >> 12) & 1);
}

int CRamdiskCard::Decode(int address, int) {
    if (m_switchedOn < 1) return 0;
    const std::uint32_t b = m_cruOut;
    m_page = CruPage();
    if ((b & 1) && address >= 0x4000 && address < 0x5800) {
        m_image = 0;
        m_offset = static_cast<std::uint32_t>(address & 0x1FFF);
        return 1;
    }
    if ((b & 1) && address >= 0x5800 && address < 0x6000) {
        if (b & 0x8000) {
            m_image = 0;
            m_offset = static_cast<std::uint32_t>(address & 0x7FF) + 0x1800;
        } else {
            m_image = 1;
            m_offset = static_cast<std::uint32_t>(m_page) * kPageSize + static_cast<std::uint32_t>(address & 0x7FF);
        }
        return 1;
    }
    // Needs only the RAMBO bit, not bit 0. The mask drops the page's two low bits, so page 5 (bits
    // >000A) gives block base >2000, the same as page 4.
    if ((b & 0x8000) && address >= 0x6000 && address < 0x8000) {
        m_image = 1;
        m_offset = RamboOffset((b & 0x3FF8) * 0x400, address);
        return 1;
    }
    return 0;
}

int CRamdiskCard::SetPage(int, int page) {
    const int old = CruPage();
    m_page = old;
    if (page != -1) {
        // Only bits 1 to 13 change; the card-on and RAMBO bits survive a page change.
        m_cruOut = (m_cruOut & ~0x3FFEu) | (static_cast<std::uint32_t>(page & 0x1FFF) << 1);
        m_page = page & 0x1FFF;
    }
    return old;
}

int CRamdiskCard::ReadPage(ByteString& out, int page) const {
    out.clear();
    const auto offset = static_cast<std::uint32_t>(page & 0x1FFF) * kPageSize;
    return m_images[1].ReadBlock(out, offset, kPageSize);
}

int CRamdiskCard::WritePage(const ByteString& data, int page) {
    const auto offset = static_cast<std::uint32_t>(page & 0x1FFF) * kPageSize;
    const int written = m_images[1].WriteBlock(data, offset, kPageSize);
    if (written > 0) m_images[1].m_dirty = 1;
    return written;
}

int CRamdiskCard::Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page) {
    if (space != 0 || count < 1 || address < 0x4000 || address >= 0x8000) return 0;
    const std::uint32_t b = m_cruOut;
    // Nothing of this card lies at >8000 and above: the transfer stops there.
    const int end = std::min(0x8000, address + count);
    int moved = 0;
    for (int a = address; a < end;) {
        // Pieces end at 2 KB boundaries because offsets run on only within one: >200 bytes from
        // >5700 split at >5800, where the image may change.
        const int pieceEnd = std::min(end, (a & 0xF800) + kPageSize);
        const int n = pieceEnd - a;
        int image = 1;
        std::uint32_t offset = 0;
        if (a < 0x5800) {
            image = 0;
            offset = static_cast<std::uint32_t>(a & 0x1FFF);
        } else if (a < 0x6000) {
            // A page of >4000 or more selects the DSR RAM here even outside RAMBO mode.
            if ((b & 0x8000) || page >= 0x4000) {
                image = 0;
                offset = static_cast<std::uint32_t>(a & 0x7FF) + 0x1800;
            } else {
                const int p = page >= 0 ? (page & 0x1FFF) : CruPage();
                offset = static_cast<std::uint32_t>(p) * kPageSize + static_cast<std::uint32_t>(a & 0x7FF);
            }
        } else {
            // Here a given page counts 8 KB blocks, not 2 KB pages: page 1 starts at >2000, but at
            // >800 in the >5800 window.
            const std::uint32_t base =
                page >= 0 ? static_cast<std::uint32_t>(page & 0x7FF) * 8192u : (b & 0x3FF8) * 0x400;
            offset = RamboOffset(base, a);
        }
        moved += MovePiece(m_images[image], out, data, static_cast<std::size_t>(a - address), offset, n);
        a = pieceEnd;
    }
    return moved;
}

int CRamdiskCard::ReadBlock(ByteString& out, int space, int address, int count, int page) {
    return Transfer(&out, nullptr, space, address, count, page);
}

int CRamdiskCard::WriteBlock(const ByteString& data, int space, int address, int count, int page) {
    // Keeps Transfer from reading past the end of data; empty data makes the count 0, which it
    // rejects.
    count = std::min(count, static_cast<int>(data.size()));
    return Transfer(nullptr, &data, space, address, count, page);
}
