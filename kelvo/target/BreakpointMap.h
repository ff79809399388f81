#pragma once
// The breakpoints of one type, keyed by BreakpointKey.  A breakpoint is entered under the
// key of every address of its range and belongs to the map; the lookups walk their key
// sequence from the most specific key to the widest and stop at the first breakpoint
// that fires, writing a "BP" line for every one that matched without firing.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelvo/target/Bp.h"
#include "kelvo/target/DebugContext.h"

class CBpMachine;
class CTraceLog;

// Where a lookup writes the breakpoints that matched without firing, and the PC and GPL
// address those lines show.  Either log may be null.
struct BpSkipLog {
    CTraceLog* trace = nullptr;
    CTraceLog* patch = nullptr;
    int pc = 0;
    int gplAddress = -1;
};

class CBreakpointMap;
// The application's maps of the simulated types, indexed by CBp::MapIndex.
using BreakpointMaps = std::array<CBreakpointMap, 8>;

class CBreakpointMap {
public:
    CBreakpointMap() = default;
    ~CBreakpointMap();
    CBreakpointMap(const CBreakpointMap&) = delete;
    CBreakpointMap& operator=(const CBreakpointMap&) = delete;

    bool IsEmpty() const { return m_keys.empty(); }
    // False when no key of the map has these low 16 bits (an address) or the low 16 bits
    // >FFFF (any address): a lookup of that address then finds nothing.  The CPU and PC
    // lookups ask this first, as an address breakpoint stands on few of the addresses a
    // program touches.
    bool MayHold(std::uint32_t address) const { return BreakpointMayStand(m_low.data(), address); }
    // The bits behind MayHold, one per low 16 bits (BreakpointMayStand reads them); stable
    // for the map's lifetime.
    const std::uint64_t* LowBits() const { return m_low.data(); }
    std::size_t KeyCount() const { return m_keys.size(); }
    CBp* Find(std::uint32_t key) const {
        auto it = m_keys.find(key);
        return it == m_keys.end() ? nullptr : it->second;
    }

    // Enters bp under every key of its range that no other breakpoint holds and takes it
    // over.  A breakpoint that finds no free key is dropped; the result is then null.
    CBp* Add(std::unique_ptr<CBp> bp);
    // Removes every key that maps to bp and deletes it.
    void Remove(CBp* bp);
    void RemoveAll();

    // The single steps that the Breakpoints window's edits are made of.  Adopt takes a
    // breakpoint over without entering any key; Enter files an adopted breakpoint under
    // one more key when that key is free; EraseKeys takes keys out whatever they point to.
    CBp* Adopt(std::unique_ptr<CBp> bp);
    bool Enter(std::uint32_t key, CBp* bp);
    void EraseKeys(const std::vector<std::uint32_t>& keys);
    bool Owns(const CBp* bp) const;
    // Every (key, breakpoint) entry, by descending key.
    std::vector<std::pair<std::uint32_t, CBp*>> Entries() const;
    // Each breakpoint once, in the order they were entered.
    std::vector<CBp*> Breakpoints() const;

    // The keys of a range: the first key, then its low 16 bits advanced by step, wrapping
    // inside 16 bits with the upper bits kept.
    static std::vector<std::uint32_t> RangeKeys(std::uint32_t key, int size, int step);

    // Key sequences; each fills keys and returns how many it wrote.
    static int CpuKeys(std::uint32_t keys[6], int address, int device, int page);
    static int GromKeys(std::uint32_t keys[8], int gromAddress, int portAddress, int device);
    static int VdpKeys(std::uint32_t keys[2], int vdpAddress);
    static int CruKeys(std::uint32_t keys[2], int cruAddress);
    static int OpcodeKeys(std::uint32_t keys[4], int opcode);
    // fmt: the processor runs the GPL interpreter's FMT routine (PC at or above >04E0).
    static int GplOpcodeKeys(std::uint32_t keys[2], int opcode, int nextByte, bool fmt);

    // Tries the keys in order; the first breakpoint whose test answers 1 is the result.
    CBp* Search(const std::uint32_t* keys, int count, int write, CBpMachine* machine,
                const BpSkipLog& skip);

    // The lookups of the bus, which knows the device (and page) of the access.
    CBp* LookupCpu(int address, int device, int page, int write, CBpMachine* machine,
                   const BpSkipLog& skip);
    CBp* LookupGrom(int gromAddress, int portAddress, int device, int write,
                    CBpMachine* machine, const BpSkipLog& skip);
    // The lookups of the run loops: the device and page come from machine->DeviceAt.
    // LookupPc takes the CPU sequence, LookupGplPc the GROM sequence with the port base
    // that the GPL interpreter keeps at >83FA.
    CBp* LookupPc(int pc, CBpMachine* machine, const BpSkipLog& skip);
    CBp* LookupGplPc(int gplAddress, int portBase, CBpMachine* machine, const BpSkipLog& skip);
    CBp* LookupVdp(int vdpAddress, int write, CBpMachine* machine, const BpSkipLog& skip);
    CBp* LookupCru(int cruAddress, int write, CBpMachine* machine, const BpSkipLog& skip);
    CBp* LookupOpcode(int opcode, CBpMachine* machine, const BpSkipLog& skip);
    CBp* LookupGplOpcode(int opcode, int nextByte, bool fmt, CBpMachine* machine,
                         const BpSkipLog& skip);
    // The remote type is keyed by the plain even address.
    CBp* LookupRemotePc(int pc, CBpMachine* machine, const BpSkipLog& skip);

private:
    void RebuildLow();

    std::unordered_map<std::uint32_t, CBp*> m_keys;
    std::array<std::uint64_t, 0x10000 / 64> m_low{};
    std::vector<std::unique_ptr<CBp>> m_owned;
};
