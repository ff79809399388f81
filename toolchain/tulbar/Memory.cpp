/*
 * Keeps memory as a fixed array of blocks, each with its own bytes, and stores, reads and patches
 * words with the high byte first. Loading runs through SetLoadAddress followed by StoreWord and
 * StoreByte, which share the current block, the location and the outside flag. ReadWord and
 * WriteWord take their own address and leave that state unchanged, so FillChain can run in the
 * middle of a load. Failed accesses are reported and loading goes on.
 */
#include "toolchain/tulbar/Memory.h"

#include "toolchain/tulbar/Format.h"

#include <vector>

namespace tulbar {

CMemory::CMemory(std::ostream& err) : m_err(err) {}

void CMemory::Clear() {
    for (MemoryBlock& block : m_blocks) block = MemoryBlock{};
    m_current = 0;
    m_location = 0;
    m_outside = false;
}

// The slot is not checked and must lie within the array. Whatever the block held before is
// dropped, its allocation and written range included.
void CMemory::SetBlock(int slot, std::string_view name, unsigned base, unsigned size, unsigned page) {
    MemoryBlock& block = m_blocks[slot];
    block = MemoryBlock{};
    block.name = std::string(name);
    // Masking the base first keeps 0x10000 - base at 1 or more, so the subtraction below cannot
    // wrap. Base >F000 with size >2000 is cut to >1000.
    block.base = base & 0xFFFF;
    // Addresses are 16 bits: nothing beyond >FFFF can be reached.
    block.size = size > 0x10000 - block.base ? 0x10000 - block.base : size;
    block.page = page & 0xFFFF;
    block.alloc = block.base;
    block.data.assign(block.size + 1, 0);
}

// Takes the lowest free slot and returns -1 when there is none.
int CMemory::AddBlock(std::string_view name, unsigned base, unsigned size, unsigned page) {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!m_blocks[slot].IsFree()) continue;
        SetBlock(slot, name, base, size, page);
        return slot;
    }
    return -1;
}

int CMemory::FindByName(std::string_view name) const {
    for (int slot = 0; slot < kSlots; ++slot)
        if (!m_blocks[slot].IsFree() && m_blocks[slot].name == name) return slot;
    return -1;
}

// Both values are needed, since blocks on different pages may share a base.
int CMemory::FindByBaseAndPage(unsigned base, unsigned page) const {
    for (int slot = 0; slot < kSlots; ++slot)
        if (!m_blocks[slot].IsFree() && m_blocks[slot].base == base && m_blocks[slot].page == page) return slot;
    return -1;
}

// The preferred block settles which page is meant when several hold the address; without it the
// lowest slot wins. A preferred value of -1 is allowed and means no preference.
int CMemory::BlockHolding(unsigned address, unsigned length, int preferred) const {
    if (preferred >= 0 && preferred < kSlots && m_blocks[preferred].Holds(address, length)) return preferred;
    for (int slot = 0; slot < kSlots; ++slot)
        if (m_blocks[slot].Holds(address, length)) return slot;
    return -1;
}

// On failure the current block stays as it was.
int CMemory::SelectBlock(unsigned address, int preferred) {
    int slot = BlockHolding(address & 0xFFFF, 1, preferred);
    if (slot < 0) {
        Error() << Format("Erreur adresse, pas de memoire en >%4.4x\n", address & 0xFFFF);
        return 0;
    }
    m_current = slot;
    return 1;
}

// The location moves even when no block holds the address, so the stores that follow are judged at
// the address the module asked for. Clearing the flag lets the new address have its own report.
void CMemory::SetLoadAddress(unsigned address, int preferred) {
    SelectBlock(address, preferred);
    m_outside = false;
    m_location = address & 0xFFFF;
}

// Only the first byte of an item is recorded: a word stored at >A0FE leaves high at >A0FE or
// above, not necessarily >A0FF.
void CMemory::Mark(MemoryBlock& block, unsigned address) {
    if (address < block.low) block.low = address;
    if (address > block.high) block.high = address;
}

void CMemory::Store(unsigned value, unsigned length) {
    const unsigned address = m_location;
    // The location advances before any check, so data that cannot be stored still take up their
    // place and later data land at the right address. After a word at >FFFE it wraps to 0.
    m_location = (m_location + length) & 0xFFFF;
    MemoryBlock* block = &m_blocks[m_current];
    if (!block->Holds(address, length)) {
        // One report per run of stores outside every block: a repeat item alone can
        // store >FFFF words there.
        const bool report = !m_outside;
        m_outside = true;
        if (report)
            Error() << Format("Erreur ecriture en >%4.4x en dehors de >%4.4x->%4.4x\n", address, block->base,
                            block->Last());
        // Data that run into the next block go on there rather than being lost.
        const int slot = BlockHolding(address, 1);
        if (slot < 0) {
            if (report) Error() << Format("Erreur adresse, pas de memoire en >%4.4x\n", address);
            return;
        }
        m_current = slot;
        block = &m_blocks[m_current];
        // The search asked for one byte only, so a word may still cross the end of the block
        // found. It is dropped, and the outside flag stays set.
        if (!block->Holds(address, length)) return;
    }
    // A successful store ends the run, so the next stray one is reported again.
    m_outside = false;
    std::uint8_t* at = &block->data[address - block->base];
    if (length == 2) {
        at[0] = static_cast<std::uint8_t>(value >> 8);
        at[1] = static_cast<std::uint8_t>(value);
    } else {
        at[0] = static_cast<std::uint8_t>(value);
    }
    Mark(*block, address);
}

void CMemory::StoreWord(unsigned value) { Store(value, 2); }

void CMemory::StoreByte(unsigned value) { Store(value, 1); }

// The result is long so that -1 for a failure differs from every word, >FFFF included.
long CMemory::ReadWord(unsigned address) {
    int slot = BlockHolding(address, 2, m_current);
    if (slot < 0) {
        const MemoryBlock& block = m_blocks[m_current];
        Error() << Format("Erreur lecture en >%4.4x en dehors de >%4.4x->%4.4x\n", address, block.base,
                        block.Last());
        return -1;
    }
    const MemoryBlock& block = m_blocks[slot];
    const std::uint8_t* at = &block.data[address - block.base];
    return (at[0] << 8) | at[1];
}

// Does not move the load location. Returns 0 after reporting an address that no block holds.
int CMemory::WriteWord(unsigned address, unsigned value) {
    int slot = BlockHolding(address, 2, m_current);
    if (slot < 0) {
        const MemoryBlock& block = m_blocks[m_current];
        Error() << Format("Erreur ecriture en >%4.4x en dehors de >%4.4x->%4.4x\n", address, block.base,
                        block.Last());
        return 0;
    }
    MemoryBlock& block = m_blocks[slot];
    std::uint8_t* at = &block.data[address - block.base];
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
    Mark(block, address);
    return 1;
}

// Each element holds the address of the next until the value is written over it. With head >A010
// holding >A004, and >A004 holding 0, both words end up with the value.
void CMemory::FillChain(unsigned head, unsigned value) {
    // A damaged chain may lead back into itself; every element is visited once.
    std::vector<bool> visited(0x10000, false);
    unsigned address = head & 0xFFFF;
    while (true) {
        // An element met again has already been patched, so reading it would take the symbol's
        // value for a link.
        if (visited[address]) {
            Error() << Format("Erreur : chaine de references bouclee en >%4.4x\n", address);
            return;
        }
        visited[address] = true;
        // The link must be read before WriteWord destroys it.
        long next = ReadWord(address);
        // ReadWord has already reported the bad address; the elements before it stay patched.
        if (next < 0) return;
        WriteWord(address, value);
        // Tested after the write, because the last element holds 0 as its link but is itself a
        // word to patch.
        if (next == 0) return;
        address = static_cast<unsigned>(next);
    }
}

// Stops at the first free slot, so blocks placed beyond a gap are not listed. The heading comes
// with slot 0, so with no blocks only the empty line is written.
void CMemory::PrintTable(std::ostream& out) const {
    for (int slot = 0; slot < kSlots && !m_blocks[slot].IsFree(); ++slot) {
        const MemoryBlock& block = m_blocks[slot];
        if (slot == 0) out << Format("\n%-14.14s   Base    Taille  Page\n", "Bloc");
        out << Format("%-14.14s   >%4.4x   >%4.4x    %d\n", block.name.c_str(), block.base, block.size,
                      block.page);
    }
    out << "\n";
}

}  // namespace tulbar
