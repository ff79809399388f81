#pragma once
// One breakpoint: a program counter, GPL address, access or opcode under which execution
// stops, with an optional hit count and a condition in the debugger's small expression
// language.  The breakpoint maps own the objects (BreakpointMap.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Archive.h"

class CBpMachine;

class CBp {
public:
    enum Type {
        tRemotePc = 0,   // "PC TI-99/4A"
        tPc = 1,         // "PC simulator"
        tGplPc = 2,      // "GPL PC"
        tCpuMemory = 3,  // "Cpu memory"
        tGrom = 4,       // "GROM"
        tVdpMemory = 5,  // "VDP memory"
        tCru = 6,        // "CRU"
        tOpcode = 7,     // "9900 opcode"
        tGplOpcode = 8,  // "GPL opcode"
        typeCount = 9
    };

    CBp() = default;
    virtual ~CBp() = default;
    CBp(const CBp&) = default;
    // Copies everything but the saved word, so that a breakpoint read from a list can
    // replace one under the same key while references to the existing object stay valid.
    CBp& operator=(const CBp& other);

    // key, active, write enable, read enable, counting, size, counter, type, old value,
    // condition.  The saved word is not part of the record.
    void Serialize(plat::CArchive& ar);

    // 1 when the breakpoint fires.  write: the access is a write.  conditionOnly: only the
    // condition is evaluated (no counting, no active or enable check), which primes OLD.
    // machine is the system the condition reads: the remote console for the remote type,
    // else the simulation; without one, operands that read the machine have no value.
    int Test(int write, int conditionOnly, CBpMachine* machine);

    // One operand of the condition, or -1 when a read fails; pos moves past it.
    int Evaluate(const std::string& text, std::size_t& pos, CBpMachine* machine);
    static std::uint16_t ParseHex(const std::string& text, std::size_t& pos);

    // The text of a type in the dialog's list, "" outside 0 to 8.
    static const char* TypeName(int type);
    // Index into the application's eight maps of the simulated types; -1 for the remote
    // type and for numbers outside the table.
    static int MapIndex(int type);
    // Distance between the keys of a range.
    static int KeyStep(int type);
    static bool IsAccessType(int type) { return type >= tCpuMemory && type <= tCru; }

    std::int32_t m_type = tPc;
    std::uint32_t m_key = 0;
    std::int32_t m_active = 0;
    std::int32_t m_counting = 0;
    std::int32_t m_counter = 0;
    std::string m_condition;
    std::uint16_t m_oldValue = 0;
    std::int32_t m_readEnable = 0;
    std::int32_t m_writeEnable = 0;
    std::int32_t m_size = 0;
    std::uint16_t m_savedWord = 0;  // remote type: the console word the XOP replaced
    // Remote type: the XOP was placed and m_savedWord is the console's own word.  A
    // breakpoint read from a list that could not be placed has none to give back.
    std::int32_t m_wordKnown = 0;

private:
    int m_evalDepth = 0;  // operands being read, while Evaluate runs
};
