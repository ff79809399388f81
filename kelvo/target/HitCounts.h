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
    static constexpr int kCpuWords = 32768, kGromBytes = 65536, kVdpBytes = 16384,
                         kCruBits = 8192;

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
    // instruction (the switch is a counted field, BusField.h), and keeps the block of the
    // CPU counters (stable for the object's life) at hand.  The block holds the read, the
    // write and the execute set one after the other (the constructor): a word's counter of
    // each lies at a fixed distance from the block's start plus its address in bytes, with
    // neither shift nor mask for the fast path's addresses (even, below >10000).
    static constexpr unsigned kCpuWriteAt = 2 * kCpuWords, kCpuExecuteAt = 4 * kCpuWords;
    std::uint8_t* CpuBlock() const { return reinterpret_cast<std::uint8_t*>(m_cpuRead); }
    // A read at a (even, below >10000); window: the instruction's address made even.  The
    // opcode and its two possible operand words count as execution.
    [[gnu::always_inline]] static void CountReadAt(std::uint8_t* block, unsigned a, unsigned window) {
        BumpAt(block, a - window < 6 ? a + kCpuExecuteAt : a);
    }
    // A read that cannot lie in the execute window (a register while the program runs
    // elsewhere) and one that always does (the opcode).
    [[gnu::always_inline]] static void CountPlainReadAt(std::uint8_t* block, unsigned a) { BumpAt(block, a); }
    [[gnu::always_inline]] static void CountExecuteAt(std::uint8_t* block, unsigned a) {
        BumpAt(block, a + kCpuExecuteAt);
    }
    [[gnu::always_inline]] static void CountWriteAt(std::uint8_t* block, unsigned a) {
        BumpAt(block, a + kCpuWriteAt);
    }
    [[gnu::always_inline]] void CountCpuOn(int address, bool read, int instructionAddress) {
        const unsigned a = static_cast<unsigned>(address) & 0xFFFEu;
        if (read)
            CountReadAt(CpuBlock(), a, static_cast<unsigned>(instructionAddress) & 0xFFFEu);
        else
            CountWriteAt(CpuBlock(), a);
    }
    void CountVdp(int vdpAddress, bool read, int cpuAddress);
    void CountGrom(int gromAddress, bool read, int cpuAddress, int gplAddress);
    void CountCru(int cruAddress, bool input, int value, int bitCount);

    void Clear(int space, bool read, bool write, bool execute, int from, int to);
    std::uint32_t MaxInRange(int space, bool read, bool write, bool execute, int from, int to) const;
    std::uint32_t SumInRange(int space, bool read, bool write, bool execute, int from, int to) const;
    std::uint32_t Get(int space, int address, bool read, bool write, bool execute) const;

    // Writes or reads the ".hit" text.  Reading clears every counter first.  A text with a
    // NUL byte, or one in which no line is a counter line or the "_" end, is no ".hit"
    // file: the archive fails and the counters stay as they were.
    virtual void Serialize(plat::CArchive& ar);
    static std::uint16_t ParseHex(const std::string& line, std::size_t& pos);

    // What of the last ".hit" text read the counters did not take, beyond blanks and the
    // forms every reading drops (an odd CPU address counts for its word).  A save writes
    // the counters, so these would be lost.
    struct LeftOut {
        bool afterEnd = false;     // text on or after the "_" line
        bool foreign = false;      // lines of no counter's beginning (a long line's pieces too)
        bool outOfRange = false;   // VDP or CRU addresses from >4000 on, which have no counter
        bool extraText = false;    // text of a counter line past its address and count
        bool longNumbers = false;  // an address or count of more than four digits
        bool wrapped = false;      // counts for one counter that added up past >FFFF
        bool Any() const { return afterEnd || foreign || outOfRange || extraText || longNumbers || wrapped; }
    };
    const LeftOut& LastReadLeftOut() const { return m_leftOut; }

private:
    struct Sets {
        std::uint16_t* list[3];
        int count;
    };
    // The sets a selection picks in a space and the index range it covers.
    Sets Select(int space, bool read, bool write, bool execute) const;
    bool Range(int space, int from, int to, bool forClear, int& first, int& last) const;
    // Saturating: one add on the counter in memory and a jump on its carry (it came round to
    // 0 from >FFFF) to where it is put back, out of the way at the end of the function's own
    // section: two instructions on every counted access, the counter's address worked out
    // once for both.
    [[gnu::always_inline]] static void Bump(std::uint16_t& c) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        asm("addw $1, %0\n\t"
            "jc 1f\n"
            "2:\n\t"
            ".subsection 1\n"
            "1:\tmovw $-1, %0\n\t"
            "jmp 2b\n\t"
            ".subsection 0"
            : "+m"(c)
            :
            : "cc");
#else
        if (++c == 0) c = 0xFFFF;
#endif
    }
    [[gnu::always_inline]] static void BumpAt(std::uint8_t* block, unsigned offset) {
        Bump(*reinterpret_cast<std::uint16_t*>(block + offset));
    }

    CBusField<std::int32_t> m_enabled = 0;
    LeftOut m_leftOut;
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
