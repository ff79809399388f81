#pragma once
// The memory blocks that Tulbar fills: twenty slots, each with its own buffer, the
// block that receives stored data and the address where the next datum goes.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tulbar {

struct MemoryBlock {
    std::string name;
    unsigned base = 0;
    unsigned size = 0;
    unsigned page = 0;
    unsigned alloc = 0;    // next free address for segment placement, base + size at most
    unsigned low = 0xFFFF;  // lowest and highest address a datum was written at
    unsigned high = 0;
    std::vector<std::uint8_t> data;  // size bytes and one spare byte that stays 0

    bool IsFree() const { return base == 0 && size == 0; }
    bool Holds(unsigned address, unsigned length) const {
        return !IsFree() && address >= base && address + length <= base + size;
    }
    bool HasData() const { return low <= high; }
    unsigned Room() const { return base + size - alloc; }
    unsigned Last() const { return (base + size - 1) & 0xFFFF; }
    // Bytes of the image: from the lowest written address to the word at the highest.
    unsigned ImageSize() const { return HasData() ? high - low + 2 : 0; }
};

class CMemory {
public:
    static constexpr int kSlots = 20;

    explicit CMemory(std::ostream& err);

    void Clear();
    // Creates a block in the first free slot; returns the slot or -1.
    int AddBlock(std::string_view name, unsigned base, unsigned size, unsigned page);
    // Gives a slot new bounds; its contents are dropped.
    void SetBlock(int slot, std::string_view name, unsigned base, unsigned size, unsigned page);
    int FindByName(std::string_view name) const;
    int FindByBaseAndPage(unsigned base, unsigned page) const;

    MemoryBlock& Block(int slot) { return m_blocks[slot]; }
    const MemoryBlock& Block(int slot) const { return m_blocks[slot]; }
    int Current() const { return m_current; }
    unsigned Location() const { return m_location; }

    // Makes the block that holds address current; returns 1, or 0 with a message when
    // no block holds it (the current block stays).  Pages share their addresses, so the
    // preferred block wins when it holds the address.
    int SelectBlock(unsigned address, int preferred = -1);
    // A load address: the next datum goes to address, in the block that holds it.
    void SetLoadAddress(unsigned address, int preferred = -1);

    void StoreWord(unsigned value);
    void StoreByte(unsigned value);

    // Reads or writes the word at an address of any block; -1 / 0 when no block holds it.
    long ReadWord(unsigned address);
    int WriteWord(unsigned address, unsigned value);

    // Walks a reference chain from head: every element holds the address of the next
    // one (0 ends it) and receives value.
    void FillChain(unsigned head, unsigned value);

    // The block table, as printed after the model is built.
    void PrintTable(std::ostream& out) const;

    // How many errors were reported: a run with any has not linked what it was given.
    int Errors() const { return m_errors; }

private:
    int BlockHolding(unsigned address, unsigned length, int preferred = -1) const;
    void Mark(MemoryBlock& block, unsigned address);
    void Store(unsigned value, unsigned length);
    std::ostream& Error() {
        ++m_errors;
        return m_err;
    }

    std::ostream& m_err;
    MemoryBlock m_blocks[kSlots];
    int m_current = 0;
    unsigned m_location = 0;
    bool m_outside = false;  // the last store found no block: the run was reported
    int m_errors = 0;
};

}  // namespace tulbar
