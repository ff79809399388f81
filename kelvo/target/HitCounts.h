#pragma once
// Saturating 16-bit access counters per address: CPU words (read, write, execute), GROM
// bytes (read, write, GPL execute), VDP bytes (read, write) and CRU bits (input, output).
// The bus counts every processor access while counting is on; the Hit map window reads
// ranges and stores all counts as a ".hit" text file.
#include <cstdint>
#include <memory>
#include <string>

#include "kelvo/target/BusField.h"
#include "platform/Archive.h"

class CHitCounts {
public:
    // Spaces as these operations number them.
    enum Space { sAll = -1, sCpu = 0, sGrom = 1, sVdp = 2, sCru = 3 };

    CHitCounts();
    virtual ~CHitCounts();
    CHitCounts(const CHitCounts&) = delete;
    CHitCounts& operator=(const CHitCounts&) = delete;

    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }

    // On the path of every processor access, so kept inline.
    void CountCpu(int address, bool read, int instructionAddress) {
        if (m_enabled) CountCpuOn(address, read, instructionAddress);
    }
    // CountCpu while counting is known to be on: the bus's fast path settles that once per
    // instruction (the switch is a counted field, BusField.h), and keeps the counters' sets
    // (stable for the object's life) at hand.
    struct CpuSets {
        std::uint16_t* read = nullptr;
        std::uint16_t* write = nullptr;
        std::uint16_t* execute = nullptr;
    };
    CpuSets Cpu() const { return {m_cpuRead, m_cpuWrite, m_cpuExecute}; }
    [[gnu::always_inline]] static void CountCpuIn(const CpuSets& sets, int address, bool read,
                                                  int instructionAddress) {
        const unsigned index = static_cast<unsigned>(address & 0xFFFF) >> 1;
        if (!read) {
            Bump(sets.write[index]);
            return;
        }
        // The opcode and its two possible operand words count as execution.
        const unsigned first = static_cast<unsigned>(instructionAddress & 0xFFFF) >> 1;
        Bump(index - first < 3 ? sets.execute[index] : sets.read[index]);
    }
    // CountCpuIn of a read at the instruction's address.
    [[gnu::always_inline]] static void CountExecute(const CpuSets& sets, int address) {
        Bump(sets.execute[static_cast<unsigned>(address & 0xFFFF) >> 1]);
    }
    [[gnu::always_inline]] void CountCpuOn(int address, bool read, int instructionAddress) {
        CountCpuIn(Cpu(), address, read, instructionAddress);
    }
    void CountVdp(int vdpAddress, bool read, int cpuAddress);
    void CountGrom(int gromAddress, bool read, int cpuAddress, int gplAddress);
    void CountCru(int cruAddress, bool input, int value, int bitCount);

    void Clear(int space, bool read, bool write, bool execute, int from, int to);
    std::uint32_t MaxInRange(int space, bool read, bool write, bool execute, int from, int to) const;
    std::uint32_t SumInRange(int space, bool read, bool write, bool execute, int from, int to) const;
    std::uint32_t Get(int space, int address, bool read, bool write, bool execute) const;

    // Writes or reads the ".hit" text.  Reading clears every counter first.
    virtual void Serialize(plat::CArchive& ar);
    static std::uint16_t ParseHex(const std::string& line, std::size_t& pos);

    static constexpr int kCpuWords = 32768, kGromBytes = 65536, kVdpBytes = 16384,
                         kCruBits = 8192;

private:
    struct Sets {
        std::uint16_t* list[3];
        int count;
    };
    // The sets a selection picks in a space and the index range it covers.
    Sets Select(int space, bool read, bool write, bool execute) const;
    bool Range(int space, int from, int to, bool forClear, int& first, int& last) const;
    // Saturating: the carry out of the add takes the one back (an add and a subtract with
    // borrow, on every counted access).
    [[gnu::always_inline]] static void Bump(std::uint16_t& c) {
        std::uint16_t n;
        const bool carry = __builtin_add_overflow(c, std::uint16_t{1}, &n);
        c = static_cast<std::uint16_t>(n - carry);
    }

    CBusField<std::int32_t> m_enabled = 0;
    std::unique_ptr<std::uint16_t[]> m_store;  // every set in one block
    std::uint16_t* m_cpuRead;
    std::uint16_t* m_cpuWrite;
    std::uint16_t* m_cpuExecute;
    std::uint16_t* m_gromRead;
    std::uint16_t* m_gromWrite;
    std::uint16_t* m_gplExecute;
    std::uint16_t* m_vdpRead;
    std::uint16_t* m_vdpWrite;
    std::uint16_t* m_cruInput;
    std::uint16_t* m_cruOutput;
};
