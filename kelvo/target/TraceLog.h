#pragma once
// A text log of machine events in CR LF lines: the execution trace ("Trace.txt") and the
// patch log ("Patch.txt") are two of these with different switches.  After every line
// the file holds "_" CR LF, so a reader finds the newest end of a circular log that has
// wrapped.  Lines are collected in memory and reach the file in runs; File() and Flush()
// bring the file up to date, so a reader of the log's own file sees every line.  A line
// of a change made by hand (patch, "Modified", "Edit", "File loaded") flushes at once.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kelvo/common/DigitText.h"
#include "platform/Archive.h"

class CBp;
class CBpMachine;

// The event and field switches, numbered as in the "Trace mode setup" dialog.
enum TraceSwitch {
    tsInstructions = 1,      // "Assembly instructions"
    tsGplInstructions,       // "Gpl instructions"
    tsCpuRead,               // "CPU mem read"
    tsCpuWrite,              // "CPU mem write"
    tsGromRead,              // "Grom read"
    tsGromWrite,             // "Grom write"
    tsVdpRead,               // "VDP mem read"
    tsVdpWrite,              // "VDP mem write"
    tsCruRead,               // "CRU read"
    tsCruWrite,              // "CRU write"
    tsBpInactive,            // "Inactive BP"
    tsBpCounting,            // "Counting BP"
    tsBpConditional,         // "Conditional breakpoints"
    tsGplPatches,            // "Gpl patches"
    tsPatches,               // "Assembly patches"
    tsMemoryEdit,            // "Memory edit"
    tsManualChanges,         // "Manual changes"
    tsWriteConflict,         // "Device write conflict"
    tsReadConflict,          // "Device read conflict"
    tsLoading,               // "Program loading"
    tsLoadFileNames,         // "File names"
    tsGplDisassembly,        // "Disassembly" (GPL)
    tsDisassembly,           // "Disassembly" (instructions)
    tsConflictGpl,           // "GPL PC" (conflicts)
    tsConflictPc,            // "PC" (conflicts)
    tsOldValues,             // "Old values" (changes)
    tsGplPatchNew,           // "Disassembly" (GPL patches)
    tsGplPatchOld,           // "Old disassembly" (GPL patches)
    tsPatchNew,              // "Disassembly" (patches)
    tsPatchOld,              // "Old disassembly" (patches)
    tsCpuGpl,                // "GPL PC" (CPU memory)
    tsCpuPc,                 // "PC" (CPU memory)
    tsCpuValues,             // "Values" (CPU memory)
    tsCpuSkipInstruction,    // "Skip if instruction"
    tsGromGpl,               // "GPL PC" (GROM)
    tsGromPc,                // "PC" (GROM)
    tsGromValues,            // "Values" (GROM)
    tsGromSkipInstruction,   // "Skip if GPL instruction"
    tsVdpGpl,                // "GPL PC" (VDP)
    tsVdpPc,                 // "PC" (VDP)
    tsVdpValues,             // "Values" (VDP)
    tsCruGpl,                // "GPL PC" (CRU)
    tsCruPc,                 // "PC" (CRU)
    tsCruValues,             // "Values" (CRU)
    tsBpCount,               // "Count"
    tsBpLValue,              // "L-value"
    tsBpGpl,                 // "GPL PC" (breakpoints)
    tsBpPc,                  // "PC" (breakpoints)
    traceSwitchCount = tsBpPc
};

class CTraceLog {
public:
    // The translators of the application: the TMS9900 line for three words at an address
    // (extraWords out, generate names flag) and the GPL line for bytes at a GROM address
    // (length out, FMT depth in and out, names flag).
    using Tms9900Disassembler =
        std::function<std::string(int opcode, int word2, int word3, int address,
                                  int& extraWords, int generateNames)>;
    using GplDisassembler =
        std::function<std::string(const std::vector<std::uint8_t>& bytes, int address,
                                  int& length, int& fmtDepth, int names)>;

    CTraceLog() { MakeForms(); }
    ~CTraceLog();
    CTraceLog(const CTraceLog&) = delete;
    CTraceLog& operator=(const CTraceLog&) = delete;

    // Creates (or empties) the file and starts at offset 0.  0 after "Cannot open file
    // %s" when the file cannot be created; the log then writes nothing.
    int Open(const std::string& fileName, std::uint32_t maxSize, int circular);
    void Clear();
    void Close();
    // circular, switches 1-20, 27-38, 39-48, 21-26: 49 32-bit values.
    void Serialize(plat::CArchive& ar);

    // The simulated machine that instruction lines are disassembled from and that names
    // devices, and the translators; without them those optional fields are left out.
    void SetSource(CBpMachine* simulation) { m_source = simulation; }
    void SetDisassemblers(Tms9900Disassembler tms9900, GplDisassembler gpl) {
        m_disTms9900 = std::move(tms9900);
        m_disGpl = std::move(gpl);
    }

    int Switch(int n) const { return n >= 1 && n <= traceSwitchCount ? m_switches[n - 1] : 0; }
    void SetSwitch(int n, int on) {
        if (n >= 1 && n <= traceSwitchCount) m_switches[n - 1] = on ? 1 : 0;
        MakeForms();
    }
    // Whether any kind of line is chosen: the switches up to "Program loading"; the
    // others only add fields to the lines of a kind.
    bool SelectsAnEvent() const {
        for (int n = tsInstructions; n <= tsLoading; ++n)
            if (Switch(n)) return true;
        return false;
    }
    // Whether a line of switch n would be written now.
    bool Wants(int n) const { return m_on && m_file && Switch(n); }
    // The log takes lines of the bus's accesses: CPU memory, GROM, VDP, CRU or conflicts.
    bool TakesAccessLines() const {
        if (!m_on || !m_file) return false;
        for (int n = tsCpuRead; n <= tsCruWrite; ++n)
            if (Switch(n)) return true;
        return Switch(tsWriteConflict) || Switch(tsReadConflict);
    }

    // Whether the instruction line looks at the simulated machine (its disassembly peeks
    // at memory, which decodes as any access does); the PC alone does not.
    bool InstructionLinePeeks() const { return Switch(tsDisassembly) && m_disTms9900 && m_source; }
    // On the run loops' path of every instruction: the test of the switch is inline.
    void LogInstruction(int pc) {
        if (!Wants(tsInstructions)) return;
        if (InstructionLinePeeks()) return WriteInstruction(pc);
        bool full = false;
        if (char* const p = PlaceLine(7, 7, full)) {
            *p = '>';
            digits::Hex4(p + 1, pc);
            p[5] = '\r';
            p[6] = '\n';
            if (full) Flush();
        }
    }
    void LogGplInstruction(int gplAddress, int pc);
    // On the bus's path of every CPU memory access while the trace is on: inline, the
    // line copied whole from its form (MakeForms) and its numbers written in.
    [[gnu::always_inline]] void LogMemory(int address, bool read, int value, int oldValue, int pc,
                                          int gplAddress) {
        const AccessForm& f = m_cpuForm[read ? 0 : 1];
        if (!f.on) return;
        // The instruction's own opcode and operand words.
        if (f.skip && (pc & 0xFFFF) <= address && address < (pc & 0xFFFF) + 6) return;
        // The places are read before the line is made: a store through it could change them.
        const unsigned value0 = f.value, old0 = f.old, pc0 = f.pc, gpl0 = f.gpl;
        const unsigned end = gplAddress >= 0 ? f.endGpl : f.end;
        bool full = false;
        char* const p = PlaceLine(end + 2, kAccessLineRoom, full);
        if (!p) return;
        std::memcpy(p, f.text, sizeof f.text);
        digits::Hex4(p + 2, address);
        if (value0) digits::Hex4(p + value0, value);
        if (old0) digits::Hex4(p + old0, oldValue);
        if (pc0) digits::Hex4(p + pc0, pc);
        if (gpl0) digits::Hex4(p + gpl0, gplAddress);
        p[end] = '\r';
        p[end + 1] = '\n';
        if (full) Flush();
    }
    void LogGrom(int address, bool read, int value, int pc, int gplAddress);
    void LogVdp(int address, bool read, int value, int pc, int gplAddress);
    void LogCru(int cruAddress, bool input, int value, int bitCount, int pc, int gplAddress,
                int oldValue);
    void LogBreakpoint(const CBp& bp, int pc, int gplAddress);
    void LogPatch(bool cpu, int address, const std::string& oldValues,
                  const std::string& newValues, const std::string& oldText,
                  const std::string& newText);
    void LogModified(const std::string& name, const std::string& oldValue,
                     const std::string& newValue);
    void LogEdit(bool remote, int space, int address, int device, int page, int count);
    void LogFileLoaded(bool remote, int space, int address, int device, int page, int count,
                       const std::string& filePath);
    void LogConflict(int answerCount, bool memory, int address, bool read, int pc,
                     int gplAddress);

    // Writes the lines still held in memory; when the file refuses them (a full disk) the
    // user is told "Cannot write file %s" and the log writes nothing more to it.
    void Flush();
    // The open log file, up to date; readers may move its position (every line is
    // written at m_writePos whatever the position is).  Null when no file is open.
    std::FILE* File();

    std::string m_fileName;
    std::uint32_t m_maxSize = 0;
    std::uint32_t m_writePos = 0;
    std::int32_t m_circular = 0;
    std::int32_t m_on = 0;

private:
    // The instruction line with its disassembly.
    void WriteInstruction(int pc);
    void WriteLine(const std::string& line);
    void WriteUserLine(const std::string& line);
    void AddMemoryRange(std::string& line, int space, int address, int device, int page,
                        int count);
    // A line is written in place at the end of the pending run: BeginLine gives room for
    // `room` characters (and the CR LF EndLine adds), or null when the log takes no line
    // now; EndLine takes the line that ends before `end`.  Nothing may flush between.
    char* BeginLine(std::size_t room) {
        if (!m_on || !m_file) return nullptr;
        if (m_writePos >= m_maxSize) {
            if (!m_circular) return nullptr;
            m_writePos = 0;
        }
        // The pending run continues only while the new line starts where it ends.
        if (m_pendingPos + m_pendingSize != m_writePos) StartRun();
        if (m_pendingSize + room + 2 + kMarkerSize > m_pending.size()) GrowPending(room);
        return m_pending.data() + m_pendingSize;
    }
    void EndLine(char* end) {
        *end++ = '\r';
        *end++ = '\n';
        const std::size_t length = static_cast<std::size_t>(end - (m_pending.data() + m_pendingSize));
        m_writePos += static_cast<std::uint32_t>(length);
        m_pendingSize += length;
        if (m_pendingSize + kMarkerSize >= kFlushSize) Flush();
    }
    // BeginLine and EndLine for a line whose length (CR LF included) is known before it
    // is made, at most room: the positions are moved on at once, from locals, so that the
    // line's own stores (which may alias them) do not make them read again.  full: the run
    // is to be written once the line is in place (as EndLine would).
    [[gnu::always_inline]] char* PlaceLine(std::size_t length, std::size_t room, bool& full) {
        if (!m_on || !m_file) return nullptr;
        std::uint32_t pos = m_writePos;
        if (pos >= m_maxSize) {
            if (!m_circular) return nullptr;
            pos = m_writePos = 0;
        }
        if (m_pendingPos + m_pendingSize != pos) StartRun();
        const std::size_t at = m_pendingSize;
        if (at + room + kMarkerSize > m_pending.size()) GrowPending(room);
        char* const p = m_pending.data() + at;
        m_writePos = pos + static_cast<std::uint32_t>(length);
        m_pendingSize = at + length;
        full = at + length + kMarkerSize >= kFlushSize;
        return p;
    }
    static constexpr std::size_t kMarkerSize = 3;  // "_" CR LF
    // Lines are written to the file in runs of about this size.
    static constexpr std::size_t kFlushSize = 32768;
    // Room enough for any access line: fields and numbers of fixed width, a CRU bit count.
    static constexpr std::size_t kAccessLineRoom = 96;
    void GrowPending(std::size_t room);
    // Writes the pending run and starts the next at m_writePos.
    void StartRun();

    // The CPU memory line of a read [0] and of a write [1] as the switches make it: the
    // bus writes one for every access while the trace is on, so the line is copied whole
    // from here and its numbers written in at their places.  Made anew whenever a switch
    // changes (SetSwitch, Serialize).
    struct AccessForm {
        bool on = false;    // the line kind's switch
        bool skip = false;  // "Skip if instruction"
        // Where the value, old value, PC and GPL address go (the address at 2); 0 for a
        // field the switches leave out.
        std::uint8_t value = 0, old = 0, pc = 0, gpl = 0;
        std::uint8_t end = 0;     // the line's length without a GPL field
        std::uint8_t endGpl = 0;  // with it (the same when the switches leave it out)
        char text[56] = {};  // (a form takes 64 bytes)
    };
    void MakeForms();
    AccessForm m_cpuForm[2];

    std::FILE* m_file = nullptr;
    std::int32_t m_switches[traceSwitchCount] = {};
    // Lines not yet in the file: the first m_pendingSize bytes, which belong at
    // m_pendingPos; the file's marker follows them there when they are written.  The
    // bus's lines are made in place here, one for every access while the trace is on.
    std::vector<char> m_pending;
    std::size_t m_pendingSize = 0;
    std::string m_line;  // the disassembly being built, kept for its capacity
    std::vector<std::uint8_t> m_bytes;  // the GROM bytes it is made from, likewise
    std::uint32_t m_pendingPos = 0;
    CBpMachine* m_source = nullptr;
    Tms9900Disassembler m_disTms9900;
    GplDisassembler m_disGpl;
    // The file refused a run: it is told once, and no later run is written, so the file
    // holds an unbroken record up to the failure instead of one with lines missing
    // between.  Open and Clear start again.
    bool m_writeFailed = false;
};
