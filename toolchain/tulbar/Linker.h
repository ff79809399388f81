#pragma once
// Loads object modules into the memory blocks: places each module's segments, stores
// its data, keeps the defined symbols and fills the reference chains.
#include "toolchain/objcode/ObjectReader.h"
#include "toolchain/tulbar/Memory.h"
#include "toolchain/tulbar/MemoryModels.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tulbar {

struct SegmentPlace {
    std::string name;
    unsigned base = 0, size = 0, page = 0;
    int block = -1;  // slot of the block it was placed in
};

class CLinker {
public:
    // Slot 0 is the module's $CODE, slot n + 1 its common n.
    static constexpr int kSegmentSlots = 256;

    CLinker(const CMemoryModels& models, CMemory& memory, std::ostream& err);

    // Empties the symbol table and defines the symbols of the chosen definition-file models.
    void PrepareSymbols();

    void AllocateSegment(int slot, std::string_view name, unsigned size);
    const SegmentPlace& Segment(int slot) const { return m_segments[slot]; }

    // The value of a symbol, 0 when it is not defined.
    unsigned ResolveSymbol(std::string_view name) const;
    void DefineSymbol(std::string_view name, unsigned value);

    // Loads one module; returns 1 when it ended at ":", 0 at the end of the text.
    int LoadModule(objcode::CObjectReader& reader);
    // Loads every module of an object text.
    void LoadFile(std::istream& in);

    // How many load errors were reported, those of the memory blocks included.
    int Errors() const { return m_errors + m_memory.Errors(); }

private:
    struct DefEntry {
        std::string name;
        std::uint16_t value;
    };

    void OnItem(const objcode::ObjectItem& item);
    // Base of common n, or 0 with a message for a number beyond the segment table.
    unsigned CommonBase(unsigned common);
    unsigned CodeBase() const { return m_segments[0].base; }
    // Block of common n, -1 when it has none.
    int CommonBlock(unsigned common) const;
    // Resolves a REF or SREF and fills its chain from head; kNoChain for a symbol that
    // was declared but never used, whose chain is empty.
    static constexpr long kNoChain = -1;
    void Reference(const objcode::ObjectItem& item, long head, bool soft);
    void DefineItem(const objcode::ObjectItem& item, unsigned value);
    std::ostream& Error() {
        ++m_errors;
        return m_err;
    }

    const CMemoryModels& m_models;
    CMemory& m_memory;
    std::ostream& m_err;
    std::vector<SegmentPlace> m_segments;
    std::vector<DefEntry> m_definitions;
    int m_errors = 0;
};

}  // namespace tulbar
