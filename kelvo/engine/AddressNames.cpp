/*
 * Finds a name for a memory address, first among the rows the user named and then in a cache of
 * generated names. WatchKeys packs space, address, device and page into 32-bit keys, and
 * GetAddressName tries these in turn on the views. A new name is made and stored only when the
 * caller asks for it.
 */
#include "kelvo/engine/AddressNames.h"

#include <cstdio>

int CAddressNames::WatchKeys(MemorySpace space, int address, int device, int page,
                             std::uint32_t keys[4]) {
    const std::uint32_t a = static_cast<std::uint32_t>(address) & 0xFFFF;
    const bool hasDevice = device > 0, hasPage = page >= 0;
    const std::uint32_t d = static_cast<std::uint32_t>(device) & 0xF;
    int n = 0;
    switch (space) {
    case MemorySpace::Cpu: {
        // Page 5, device 3 and address >4000 give the keys >00534000, >00504000, >7FF34000 and
        // >7FF04000; page bits of >7FF match a row for any page.
        const std::uint32_t p = (static_cast<std::uint32_t>(page) & 0x7FF) << 20;
        if (hasDevice && hasPage) keys[n++] = p | d << 16 | a;
        if (hasPage) keys[n++] = p | a;
        if (hasDevice) keys[n++] = 0x7FF00000u | d << 16 | a;
        keys[n++] = 0x7FF00000u | a;
        break;
    }
    case MemorySpace::Grom: {
        // The port bases lie four apart, so base >9804 masks to 4 and becomes port 1.
        const std::uint32_t port = ((static_cast<std::uint32_t>(page) & 0x3FC) / 4) << 20;
        const std::uint32_t g = 0x80000000u | a;
        if (hasDevice && hasPage) keys[n++] = g | port | d << 16;
        if (hasPage) keys[n++] = g | port | TypedAddress::kGromAnyDevice;
        if (hasDevice) keys[n++] = g | d << 16 | TypedAddress::kGromAnyPort;
        keys[n++] = g | TypedAddress::kGromAnyDevice | TypedAddress::kGromAnyPort;
        break;
    }
    case MemorySpace::Vdp:
        keys[n++] = 0xC0000000u | a;
        break;
    }
    return n;
}

std::string CAddressNames::GetAddressName(MemorySpace space, int address, int device, int page,
                                          bool generate) {
    std::uint32_t keys[4];
    const int count = WatchKeys(space, address, device, page, keys);
    // Watch names are looked up afresh every time, so renaming a row shows at once.
    if (m_watchRows) {
        // The keys form the outer loop, so a specific key in the last view wins over a general one
        // in the first.
        for (int k = 0; k < count; ++k)
            for (int v = 0; v < m_watchRows->ViewCount(); ++v)
                if (auto name = m_watchRows->FindRow(v, keys[k]); name && !name->empty())
                    return *name;
    }

    const std::uint32_t a = static_cast<std::uint32_t>(address) & 0xFFFF;
    std::uint32_t tag = 0;
    char letter = 'A';
    if (space == MemorySpace::Grom) tag = 0x80000000u, letter = 'G';
    else if (space == MemorySpace::Vdp) tag = 0xC0000000u, letter = 'V';
    const std::uint32_t cacheKey = tag | a;
    // A name made earlier is returned even when generate is false.
    if (auto it = m_nameCache.find(cacheKey); it != m_nameCache.end()) return it->second;
    if (!generate) return {};

    char buf[8];
    std::snprintf(buf, sizeof buf, "%c%04X", letter, a);
    m_nameCache[cacheKey] = buf;
    return buf;
}
