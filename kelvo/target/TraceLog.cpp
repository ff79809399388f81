/*
 * Builds the text of trace and patch events and carries it to the log file. A log call first asks
 * whether its switch is on, then forms its line either in place in the pending buffer, for bus
 * accesses, or in a string that WriteLine copies there. Each finished line moves m_writePos on,
 * and the buffer goes to disk when it is large enough, when a line does not start where the run
 * ends, or when a caller flushes. CPU memory lines are copied from forms that MakeForms builds, so
 * every change of a switch has to be followed by MakeForms.
 */
#include "kelvo/target/TraceLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "kelvo/common/DigitText.h"
#include "kelvo/target/Bp.h"
#include "kelvo/target/BpMachine.h"
#include "platform/UserPrompt.h"

namespace {

// The array also holds a terminating NUL, which the three bytes of kMarkerSize leave out of the
// file.
constexpr char kMarker[] = "_\r\n";

void Append(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Meant for short fields: vsnprintf returns the length the whole text would have had, so the min
// cuts a longer result to the 127 characters that are in buf. Texts of unknown length, such as
// names and disassembly, are joined with += instead. A negative result adds nothing.
void Append(std::string& s, const char* format, ...) {
    char buf[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n > 0) s.append(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

// The bus's lines are written for every simulated access when the trace is on, so they
// are made in place in the pending run, their numbers by hand rather than through printf.

template <std::size_t N>
char* Put(char* p, const char (&text)[N]) {
    // N counts the literal's NUL, so N - 1 characters are copied. No Put checks for space; the
    // room asked of BeginLine must cover all of them.
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

char* Put(char* p, const std::string& text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

using digits::Decimal;
using digits::Hex4;

// As many digits as v needs, at least minDigits.
char* Hex(char* p, unsigned v, int minDigits) {
    // Digits come out lowest first and are then copied in reverse. The do loop gives zero one
    // digit, so 0 with minDigits 2 becomes "00", while 0x1A3 keeps its three digits. minDigits
    // must not exceed the 8 places of buf.
    char buf[8];
    int n = 0;
    do {
        buf[n++] = digits::kHex[v & 15];
        v >>= 4;
    } while (v && n < 8);
    while (n < minDigits) buf[n++] = '0';
    while (n) *p++ = buf[--n];
    return p;
}

// " PC: %04X" and, for a GPL address that is not negative, " GPL: %04X".
inline char* PcFields(char* p, bool pcOn, int pc, bool gplOn, int gplAddress) {
    if (pcOn) p = Hex4(Put(p, " PC: "), pc);
    if (gplOn && gplAddress >= 0) p = Hex4(Put(p, " GPL: "), gplAddress);
    return p;
}

}  // namespace

CTraceLog::~CTraceLog() { Close(); }

int CTraceLog::Open(const std::string& fileName, std::uint32_t maxSize, int circular) {
    // Close runs before m_fileName changes, so that the old log's last run goes to the old file
    // and a failure message names that file.
    Close();
    m_fileName = fileName;
    m_maxSize = maxSize;
    m_circular = circular ? 1 : 0;
    m_writePos = 0;
    m_writeFailed = false;
    // An empty name counts as success but leaves m_file null, and every log call then declines its
    // line.
    if (fileName.empty()) return 1;
    // Binary mode keeps CR LF and the byte offsets exact; the "+" lets readers use the same stream
    // through File().
    m_file = std::fopen(fileName.c_str(), "w+b");
    if (!m_file) {
        plat::Prompt().Tell("Cannot open file " + fileName);
        return 0;
    }
    return 1;
}

void CTraceLog::Close() {
    // The pending run needs the file still open. A second Close finds m_file null and does nothing
    // more, so the destructor may follow an explicit call.
    Flush();
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void CTraceLog::Clear() {
    // Pending lines are dropped, not flushed, since the file is emptied anyway. m_pendingPos may
    // stay stale: the next line sees that it differs from m_writePos and starts a new run. If
    // freopen fails, m_file becomes null and the log takes no more lines.
    m_pendingSize = 0;
    m_writePos = 0;
    m_writeFailed = false;
    if (m_file) m_file = std::freopen(m_fileName.c_str(), "w+b", m_file);
}

void CTraceLog::Serialize(plat::CArchive& ar) {
    ar.Transfer(m_circular);
    auto run = [&](int first, int last) {
        for (int n = first; n <= last; ++n) ar.Transfer(m_switches[n - 1]);
    };
    // The order of these runs is the stored format; another order would load values into the wrong
    // switches. The values go straight into m_switches, past SetSwitch, hence the MakeForms at the
    // end.
    run(1, 20);
    run(27, 38);
    run(39, 48);
    run(21, 26);
    MakeForms();
}

// With no file, or after a failed write, the pending lines are discarded so that the buffer cannot
// grow without end.
void CTraceLog::Flush() {
    if (!m_pendingSize || !m_file || m_writeFailed) {
        m_pendingSize = 0;
        return;
    }
    // The buffer keeps room for the marker behind the run (see GrowPending).
    std::memcpy(m_pending.data() + m_pendingSize, kMarker, kMarkerSize);
    // The marker goes to the file but is not counted in m_writePos, so the next run overwrites it.
    // A run of 100 bytes at offset 0 writes 103 bytes, and the following run starts at 100.
    const std::size_t size = m_pendingSize + kMarkerSize;
    m_pendingSize = 0;
    // The seek is needed each time because readers may have moved the position. fflush is part of
    // the test because a full disk may show only when the stream's buffer is written out.
    const bool written = std::fseek(m_file, static_cast<long>(m_pendingPos), SEEK_SET) == 0 &&
                         std::fwrite(m_pending.data(), 1, size, m_file) == size && std::fflush(m_file) == 0;
    if (written) return;
    m_writeFailed = true;
    std::clearerr(m_file);
    plat::Prompt().Tell("Cannot write file " + m_fileName, {}, plat::PromptIcon::Error);
}

std::FILE* CTraceLog::File() {
    Flush();
    return m_file;
}

// Resizing may move the buffer, so it happens before a line's pointer is handed out. The first
// call, with room 7, needs 12 bytes but gets 32768 + 2 * 96 = 32960, enough for a whole run of
// access lines; later calls at least double the size.
void CTraceLog::GrowPending(std::size_t room) {
    const std::size_t needed = m_pendingSize + room + 2 + kMarkerSize;
    m_pending.resize(std::max({needed, 2 * m_pending.size(), kFlushSize + 2 * kAccessLineRoom}));
}

void CTraceLog::StartRun() {
    // Flush writes at the old m_pendingPos, so it must come before the new position is set.
    Flush();
    m_pendingPos = m_writePos;
}

void CTraceLog::WriteLine(const std::string& line) {
    if (char* p = BeginLine(line.size())) EndLine(Put(p, line));
}

// What the user changed by hand is the record a crash must not take along: such lines
// reach the file at once instead of waiting in the run of bus lines.
void CTraceLog::WriteUserLine(const std::string& line) {
    WriteLine(line);
    Flush();
}

void CTraceLog::WriteInstruction(int pc) {
    // The disassembly is made (and memory peeked) before the line is known to be taken.
    const bool disassembly = Switch(tsDisassembly) && m_disTms9900 && m_source;
    if (disassembly) {
        // Three words cover the longest TMS9900 instruction. The masks wrap the address: at pc
        // >FFFE the second word comes from >0000.
        const int w0 = m_source->PeekWord(pc & 0xFFFF);
        const int w1 = m_source->PeekWord((pc + 2) & 0xFFFF);
        const int w2 = m_source->PeekWord((pc + 4) & 0xFFFF);
        int extra = 0;
        m_line = m_disTms9900(w0, w1, w2, pc & 0xFFFF, extra, 0);
    }
    // Room for ">", four digits and a space before the disassembly, or just the first five
    // characters.
    char* p = BeginLine(disassembly ? 6 + m_line.size() : 5);
    if (!p) return;
    *p++ = '>';
    p = Hex4(p, pc);
    if (disassembly) {
        *p++ = ' ';
        p = Put(p, m_line);
    }
    EndLine(p);
}

void CTraceLog::LogGplInstruction(int gplAddress, int /*pc*/) {
    if (!Wants(tsGplInstructions)) return;
    const bool disassembly = Switch(tsGplDisassembly) && m_disGpl && m_source;
    if (disassembly) {
        m_bytes.clear();
        m_source->ReadDeviceMemory(m_bytes, 2, gplAddress & 0xFFFF, 33, 0, -1);
        // The FMT depth starts at 0 for each line, so no nesting is carried from one logged
        // instruction to the next.
        int length = 0, fmtDepth = 0;
        m_line = m_disGpl(m_bytes, gplAddress & 0xFFFF, length, fmtDepth, 0);
    }
    char* p = BeginLine(disassembly ? 9 + m_line.size() : 6);
    if (!p) return;
    p = Hex4(Put(p, "G>"), gplAddress);
    if (disassembly) p = Put(Put(p, "   "), m_line);
    EndLine(p);
}

void CTraceLog::MakeForms() {
    for (int write = 0; write < 2; ++write) {
        AccessForm& f = m_cpuForm[write];
        // Starting from an empty form resets the places to 0; a field switched off would otherwise
        // keep its old place and still be written.
        f = AccessForm{};
        f.on = Switch(write ? tsCpuWrite : tsCpuRead) != 0;
        f.skip = Switch(tsCpuSkipInstruction) != 0;
        char* const line = f.text;
        char* p = Put(line, "@>0000");
        *p++ = write ? 'w' : ' ';
        // Adds a label and four placeholder digits and notes where the digits start. For a write
        // with all fields on, the old value lands at 10, the new one at 18, the PC at 27 and the
        // GPL address at 37, so end is 31 and endGpl 41, well inside the 56 characters of text.
        auto place = [&](std::uint8_t& field, const auto& text) {
            p = Put(p, text);
            field = static_cast<std::uint8_t>(p - line);
            p = Put(p, "0000");
        };
        if (Switch(tsCpuValues)) {
            if (write) {
                place(f.old, " = ");
                place(f.value, " -> ");
            } else {
                place(f.value, " = ");
            }
        }
        if (Switch(tsCpuPc)) place(f.pc, " PC: ");
        f.end = f.endGpl = static_cast<std::uint8_t>(p - line);
        // The GPL field has to stay last: LogMemory leaves it out for a negative address simply by
        // ending the line at end.
        if (Switch(tsCpuGpl)) {
            place(f.gpl, " GPL: ");
            f.endGpl = static_cast<std::uint8_t>(p - line);
        }
    }
}

void CTraceLog::LogGrom(int address, bool read, int value, int pc, int gplAddress) {
    if (!Wants(read ? tsGromRead : tsGromWrite)) return;
    // Leaves out reads close behind the current GPL instruction, taken as its own bytes: with
    // gplAddress >6000, addresses >6000 to >600F are skipped and >6010 is logged.
    if (Switch(tsGromSkipInstruction) && gplAddress >= 0 && gplAddress <= address &&
        address < gplAddress + 16)
        return;
    char* p = BeginLine(kAccessLineRoom);
    if (!p) return;
    p = Hex4(Put(p, "G@>"), address);
    *p++ = read ? ' ' : 'w';
    // The byte is in the high half of value, so 0x4100 is shown as 41.
    if (Switch(tsGromValues)) p = Hex(Put(p, " = "), (static_cast<unsigned>(value) >> 8) & 0xFF, 2);
    EndLine(PcFields(p, Switch(tsGromPc), pc, Switch(tsGromGpl), gplAddress));
}

void CTraceLog::LogVdp(int address, bool read, int value, int pc, int gplAddress) {
    // Same line layout as LogGrom, but with no test for the instruction's own bytes.
    if (!Wants(read ? tsVdpRead : tsVdpWrite)) return;
    char* p = BeginLine(kAccessLineRoom);
    if (!p) return;
    p = Hex4(Put(p, "V@>"), address);
    *p++ = read ? ' ' : 'w';
    if (Switch(tsVdpValues)) p = Hex(Put(p, " = "), (static_cast<unsigned>(value) >> 8) & 0xFF, 2);
    EndLine(PcFields(p, Switch(tsVdpPc), pc, Switch(tsVdpGpl), gplAddress));
}

void CTraceLog::LogCru(int cruAddress, bool input, int value, int bitCount, int pc,
                       int gplAddress, int oldValue) {
    if (!Wants(input ? tsCruRead : tsCruWrite)) return;
    char* p = BeginLine(kAccessLineRoom);
    if (!p) return;
    p = Hex4(Put(p, input ? "U@>" : "W@>"), cruAddress);
    if (Switch(tsCruValues)) {
        // Keeps just the bits transferred: 8 bits give 0xFF. Counts of 16 and more are handled
        // apart so that the shift stays within range, and counts below 1 give an empty mask.
        const unsigned mask = bitCount >= 16 ? 0xFFFF : bitCount < 1 ? 0 : (1u << bitCount) - 1;
        // Only an output shows the old value: one bit going from 0 to 1 at >1300 gives "W@>1300 00
        // -> 01 (1 bit) ".
        if (input) p = Put(p, " = ");
        else p = Put(Hex(Put(p, " "), static_cast<unsigned>(oldValue) & mask, 2), " -> ");
        p = Hex(p, static_cast<unsigned>(value) & mask, 2);
        p = Decimal(Put(p, " ("), bitCount);
        p = bitCount == 1 ? Put(p, " bit) ") : Put(p, " bits)");
    }
    EndLine(PcFields(p, Switch(tsCruPc), pc, Switch(tsCruGpl), gplAddress));
}

void CTraceLog::LogBreakpoint(const CBp& bp, int pc, int gplAddress) {
    if (!m_on || !m_file) return;
    // Three switches can each ask for the line, so m_on and m_file are tested here instead of
    // through Wants. A counting breakpoint whose counter is 0 does not qualify by its count.
    const bool wanted = (Switch(tsBpInactive) && !bp.m_active) ||
                        (Switch(tsBpCounting) && bp.m_counting && bp.m_counter != 0) ||
                        (Switch(tsBpConditional) && !bp.m_condition.empty());
    if (!wanted) return;
    std::string line;
    Append(line, "BP t%d%c %08X ", bp.m_type, bp.m_active ? '*' : ' ', bp.m_key);
    if (Switch(tsBpCount) && bp.m_counting) Append(line, " #:%d", bp.m_counter);
    if (Switch(tsBpLValue) && !bp.m_condition.empty()) Append(line, " = %04X", bp.m_oldValue);
    if (Switch(tsBpPc)) Append(line, " PC: %04X", pc & 0xFFFF);
    if (Switch(tsBpGpl) && gplAddress >= 0) Append(line, " GPL: %04X", gplAddress & 0xFFFF);
    WriteLine(line);
}

void CTraceLog::LogPatch(bool cpu, int address, const std::string& oldValues,
                         const std::string& newValues, const std::string& oldText,
                         const std::string& newText) {
    if (!Wants(cpu ? tsPatches : tsGplPatches)) return;
    std::string line;
    Append(line, cpu ? "Patch >%04X " : "Patch G@>%04X ", address & 0xFFFF);
    // Values and texts are appended directly because Append would cut them at 127 characters.
    line += " = " + oldValues + " -> " + newValues;
    if (Switch(cpu ? tsPatchOld : tsGplPatchOld)) line += "  " + oldText;
    if (Switch(cpu ? tsPatchNew : tsGplPatchNew)) line += " -> " + newText;
    WriteUserLine(line);
}

void CTraceLog::LogModified(const std::string& name, const std::string& oldValue,
                            const std::string& newValue) {
    if (!Wants(tsManualChanges)) return;
    std::string line = "Modified " + name;
    if (Switch(tsOldValues)) line += " = " + oldValue + " -> " + newValue;
    else line += " = " + newValue;
    WriteUserLine(line);
}

void CTraceLog::AddMemoryRange(std::string& line, int space, int address, int device, int page,
                               int count) {
    line += space == 0 ? "CPU mem: " : space == 2 ? "GROM: " : "VDP mem: ";
    // The last address is inclusive and wraps at 64K: 32 bytes from >FFF0 are shown as >FFF0-000F.
    // A negative page means that no page is shown.
    const int first = address & 0xFFFF, last = (address + count - 1) & 0xFFFF;
    if (page >= 0) Append(line, ">%04X:%04X-%04X", page & 0xFFFF, first, last);
    else Append(line, ">%04X-%04X", first, last);
    if ((space == 0 || space == 2) && device != 0 && m_source) {
        const std::string name = m_source->GetDeviceName(device, space);
        if (!name.empty()) line += "[" + name + "]";
    }
}

void CTraceLog::LogEdit(bool remote, int space, int address, int device, int page, int count) {
    // An edit of no bytes changed nothing and gets no line.
    if (count == 0 || !Wants(tsMemoryEdit)) return;
    std::string line = remote ? "Edit TI99/4a " : "Edit simulation ";
    AddMemoryRange(line, space, address, device, page, count);
    WriteUserLine(line);
}

void CTraceLog::LogFileLoaded(bool remote, int space, int address, int device, int page,
                              int count, const std::string& filePath) {
    if (!Wants(tsLoading)) return;
    std::string line = remote ? "File loaded into TI99/4a " : "File loaded into simulation ";
    AddMemoryRange(line, space, address, device, page, count);
    if (Switch(tsLoadFileNames)) {
        // The slashes are turned in a copy; the caller's path stays as it was.
        std::string path = filePath;
        std::replace(path.begin(), path.end(), '\\', '/');
        line += "  '" + path + "'";
    }
    WriteUserLine(line);
}

void CTraceLog::LogConflict(int answerCount, bool memory, int address, bool read, int pc,
                            int gplAddress) {
    if (!Wants(read ? tsReadConflict : tsWriteConflict)) return;
    std::string line;
    Append(line, read ? "Device conflict: %i reading " : "Device conflict: %i writing ",
           answerCount);
    Append(line, memory ? "memory at %04X " : "CRU at %04X ", address & 0xFFFF);
    if (Switch(tsConflictPc)) Append(line, " PC: %04X", pc & 0xFFFF);
    if (Switch(tsConflictGpl) && gplAddress >= 0) Append(line, " GPL: %04X", gplAddress & 0xFFFF);
    // Conflicts arise from bus accesses, not from the user, so the line waits in the pending run
    // like theirs.
    WriteLine(line);
}
