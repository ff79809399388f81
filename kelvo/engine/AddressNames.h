#pragma once
// Names of addresses for disassembled text: first the names the user gave in the open
// Watch windows, then names generated for labels and kept in a cache.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "kelvo/common/Types.h"

// What the address names need of the Watch windows.  Views are visited in document and
// view order; each answers for the first of its rows whose item data (a TypedAddress)
// equals the key.
class IWatchRows {
public:
    virtual ~IWatchRows() = default;
    virtual int ViewCount() const = 0;
    // Column 0 of that row (possibly empty), or nothing when the view has no such row.
    virtual std::optional<std::string> FindRow(int view, std::uint32_t key) const = 0;
};

class CAddressNames {
public:
    // space: CPU, VDP or GROM memory.  device: 0 or negative for none (only its low four
    // bits are used).  page: the CPU page, or in GROM the port base; -1 for none.
    // generate: make up "A%04X", "V%04X" or "G%04X" (and keep it) when there is no name.
    std::string GetAddressName(MemorySpace space, int address, int device, int page, bool generate);

    // Empties the cache of generated names.
    void ClearAddressNames() { m_nameCache.clear(); }

    // The watch keys of an address, most specific first; returns how many were made.
    static int WatchKeys(MemorySpace space, int address, int device, int page, std::uint32_t keys[4]);

    // The Watch windows, or none (no names from them).  Not owned.
    void SetWatchRows(const IWatchRows* rows) { m_watchRows = rows; }

    // Generated names by space tag OR address; no device, page or port.
    std::map<std::uint32_t, std::string> m_nameCache;

private:
    const IWatchRows* m_watchRows = nullptr;
};
