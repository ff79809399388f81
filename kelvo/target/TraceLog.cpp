#include "kelvo/target/TraceLog.h"

#include <algorithm>
#include <cstdarg>

#include "kelvo/target/Bp.h"
#include "kelvo/target/BpMachine.h"
#include "platform/UserPrompt.h"

namespace {

constexpr char kMarker[] = "_\r\n";
constexpr std::size_t kMarkerSize = 3;
// Lines are written to the file in runs of about this size.
constexpr std::size_t kFlushSize = 32768;

void Append(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& s, const char* format, ...) {
    char buf[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n > 0) s.append(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

// The access lines are written for every simulated access when the trace is on, so their
// numbers are formatted by hand rather than through printf.
constexpr char kDigits[] = "0123456789ABCDEF";

void AddHex(std::string& s, unsigned v, int minDigits) {
    char buf[8];
    int n = 0;
    do {
        buf[n++] = kDigits[v & 15];
        v >>= 4;
    } while (v && n < 8);
    while (n < minDigits) buf[n++] = '0';
    std::reverse(buf, buf + n);
    s.append(buf, static_cast<std::size_t>(n));
}

void AddHex4(std::string& s, int v) {
    const unsigned u = static_cast<unsigned>(v);
    const char digits[4] = {kDigits[(u >> 12) & 15], kDigits[(u >> 8) & 15], kDigits[(u >> 4) & 15], kDigits[u & 15]};
    s.append(digits, 4);
}

// " PC: %04X" and, for a GPL address that is not negative, " GPL: %04X".
void AddPcFields(std::string& s, bool pcOn, int pc, bool gplOn, int gplAddress) {
    if (pcOn) {
        s += " PC: ";
        AddHex4(s, pc);
    }
    if (gplOn && gplAddress >= 0) {
        s += " GPL: ";
        AddHex4(s, gplAddress);
    }
}

}  // namespace

CTraceLog::~CTraceLog() { Close(); }

int CTraceLog::Open(const std::string& fileName, std::uint32_t maxSize, int circular) {
    Close();
    m_fileName = fileName;
    m_maxSize = maxSize;
    m_circular = circular ? 1 : 0;
    m_writePos = 0;
    if (fileName.empty()) return 1;
    m_file = std::fopen(fileName.c_str(), "w+b");
    if (!m_file) {
        plat::Prompt().Tell("Cannot open file " + fileName);
        return 0;
    }
    return 1;
}

void CTraceLog::Close() {
    Flush();
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void CTraceLog::Clear() {
    m_pending.clear();
    m_writePos = 0;
    if (m_file) m_file = std::freopen(m_fileName.c_str(), "w+b", m_file);
}

void CTraceLog::Serialize(plat::CArchive& ar) {
    ar.Transfer(m_circular);
    auto run = [&](int first, int last) {
        for (int n = first; n <= last; ++n) ar.Transfer(m_switches[n - 1]);
    };
    run(1, 20);
    run(27, 38);
    run(39, 48);
    run(21, 26);
}

void CTraceLog::Flush() {
    if (m_pending.empty() || !m_file) {
        m_pending.clear();
        return;
    }
    std::fseek(m_file, static_cast<long>(m_pendingPos), SEEK_SET);
    std::fwrite(m_pending.data(), 1, m_pending.size(), m_file);
    std::fflush(m_file);
    m_pending.clear();
}

std::FILE* CTraceLog::File() {
    Flush();
    return m_file;
}

void CTraceLog::WriteLine(const std::string& line) {
    if (!m_on || !m_file) return;
    if (m_writePos >= m_maxSize) {
        if (!m_circular) return;
        m_writePos = 0;
    }
    // The pending run continues only while the new line starts where its marker stands.
    if (!m_pending.empty() && m_pendingPos + m_pending.size() - kMarkerSize != m_writePos)
        Flush();
    if (m_pending.empty()) m_pendingPos = m_writePos;
    else m_pending.resize(m_pending.size() - kMarkerSize);
    m_pending += line;
    m_pending += "\r\n";
    m_writePos += static_cast<std::uint32_t>(line.size() + 2);
    m_pending.append(kMarker, kMarkerSize);
    if (m_pending.size() >= kFlushSize) Flush();
}

// What the user changed by hand is the record a crash must not take along: such lines
// reach the file at once instead of waiting in the run of bus lines.
void CTraceLog::WriteUserLine(const std::string& line) {
    WriteLine(line);
    Flush();
}

void CTraceLog::WriteInstruction(int pc) {
    std::string& line = m_line;
    line.assign(1, '>');
    AddHex4(line, pc);
    if (Switch(tsDisassembly) && m_disTms9900 && m_source) {
        const int w0 = m_source->PeekWord(pc & 0xFFFF);
        const int w1 = m_source->PeekWord((pc + 2) & 0xFFFF);
        const int w2 = m_source->PeekWord((pc + 4) & 0xFFFF);
        int extra = 0;
        line += ' ';
        line += m_disTms9900(w0, w1, w2, pc & 0xFFFF, extra, 0);
    }
    WriteLine(line);
}

void CTraceLog::LogGplInstruction(int gplAddress, int /*pc*/) {
    if (!Wants(tsGplInstructions)) return;
    std::string& line = m_line;
    line.assign("G>");
    AddHex4(line, gplAddress);
    if (Switch(tsGplDisassembly) && m_disGpl && m_source) {
        std::vector<std::uint8_t> bytes;
        m_source->ReadDeviceMemory(bytes, 2, gplAddress & 0xFFFF, 33, 0, -1);
        int length = 0, fmtDepth = 0;
        line += "   ";
        line += m_disGpl(bytes, gplAddress & 0xFFFF, length, fmtDepth, 0);
    }
    WriteLine(line);
}

void CTraceLog::LogMemory(int address, bool read, int value, int oldValue, int pc,
                          int gplAddress) {
    if (!Wants(read ? tsCpuRead : tsCpuWrite)) return;
    // The instruction's own opcode and operand words.
    if (Switch(tsCpuSkipInstruction) && (pc & 0xFFFF) <= address && address < (pc & 0xFFFF) + 6)
        return;
    std::string& line = m_line;
    line.assign("@>");
    AddHex4(line, address);
    line += read ? ' ' : 'w';
    if (Switch(tsCpuValues)) {
        line += " = ";
        if (!read) {
            AddHex4(line, oldValue);
            line += " -> ";
        }
        AddHex4(line, value);
    }
    AddPcFields(line, Switch(tsCpuPc), pc, Switch(tsCpuGpl), gplAddress);
    WriteLine(line);
}

void CTraceLog::LogGrom(int address, bool read, int value, int pc, int gplAddress) {
    if (!Wants(read ? tsGromRead : tsGromWrite)) return;
    if (Switch(tsGromSkipInstruction) && gplAddress >= 0 && gplAddress <= address &&
        address < gplAddress + 16)
        return;
    std::string& line = m_line;
    line.assign("G@>");
    AddHex4(line, address);
    line += read ? ' ' : 'w';
    if (Switch(tsGromValues)) {
        line += " = ";
        AddHex(line, (static_cast<unsigned>(value) >> 8) & 0xFF, 2);
    }
    AddPcFields(line, Switch(tsGromPc), pc, Switch(tsGromGpl), gplAddress);
    WriteLine(line);
}

void CTraceLog::LogVdp(int address, bool read, int value, int pc, int gplAddress) {
    if (!Wants(read ? tsVdpRead : tsVdpWrite)) return;
    std::string& line = m_line;
    line.assign("V@>");
    AddHex4(line, address);
    line += read ? ' ' : 'w';
    if (Switch(tsVdpValues)) {
        line += " = ";
        AddHex(line, (static_cast<unsigned>(value) >> 8) & 0xFF, 2);
    }
    AddPcFields(line, Switch(tsVdpPc), pc, Switch(tsVdpGpl), gplAddress);
    WriteLine(line);
}

void CTraceLog::LogCru(int cruAddress, bool input, int value, int bitCount, int pc,
                       int gplAddress, int oldValue) {
    if (!Wants(input ? tsCruRead : tsCruWrite)) return;
    std::string& line = m_line;
    line.assign(input ? "U@>" : "W@>");
    AddHex4(line, cruAddress);
    if (Switch(tsCruValues)) {
        const unsigned mask = bitCount >= 16 ? 0xFFFF : bitCount < 1 ? 0 : (1u << bitCount) - 1;
        if (input) {
            line += " = ";
        } else {
            line += ' ';
            AddHex(line, static_cast<unsigned>(oldValue) & mask, 2);
            line += " -> ";
        }
        AddHex(line, static_cast<unsigned>(value) & mask, 2);
        line += " (";
        line += std::to_string(bitCount);
        line += bitCount == 1 ? " bit) " : " bits)";
    }
    AddPcFields(line, Switch(tsCruPc), pc, Switch(tsCruGpl), gplAddress);
    WriteLine(line);
}

void CTraceLog::LogBreakpoint(const CBp& bp, int pc, int gplAddress) {
    if (!m_on || !m_file) return;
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
    const int first = address & 0xFFFF, last = (address + count - 1) & 0xFFFF;
    if (page >= 0) Append(line, ">%04X:%04X-%04X", page & 0xFFFF, first, last);
    else Append(line, ">%04X-%04X", first, last);
    if ((space == 0 || space == 2) && device != 0 && m_source) {
        const std::string name = m_source->GetDeviceName(device, space);
        if (!name.empty()) line += "[" + name + "]";
    }
}

void CTraceLog::LogEdit(bool remote, int space, int address, int device, int page, int count) {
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
    WriteLine(line);
}
