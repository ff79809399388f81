/*
 * Runs the transfers between a PC file and the TI-99/4A, and the conversion of a disk dump, which
 * needs no port. Each run returns the text for the status line, either its counts or an error
 * message. Settings are checked before the first handshake, then the timer is started and every
 * byte goes through the handshake object, whose first failure ends the transfer. Outside the
 * record modes a three-byte length leads the data; in the record modes the data is cut into
 * records. m_bytes and m_records count the progress and feed the final text.
 */
#include "portutils/transfer/Transfer.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Files.h"
#include "portutils/transfer/Pc99Writer.h"

namespace portio {

namespace reg = plat::portreg;

// The counts are narrowed to int to match the formats, and a text longer than 127 characters is
// cut.
std::string FormatCounts(const char* format, long a, long b) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, int(a), int(b));
    return buf;
}

void ProbeEcr(plat::ParallelPort& port) {
    // Mode 1 rather than the ECP mode 3: in mode 3 base+0 is the ECP address FIFO, and
    // the data written there would never reach the data lines.
    const std::uint8_t v = port.Read(reg::Ecr);
    // The top three bits hold the mode. Only mode 0 is changed and the low bits are kept: 0x15
    // becomes 0x35, while 0x35 or 0xFF stays as it is.
    if ((v & 0xE0) == 0) port.Write(reg::Ecr, std::uint8_t(v | 0x20));
}

CTransfer::CTransfer(plat::ParallelPort& port, const plat::Clock& clock, const CTransferSettings& settings)
    : m_port(port), m_set(settings), m_hs(port, clock) {
    m_hs.SetLines(m_set.m_outMask, m_set.m_inMask);
    m_hs.SetTimeout(m_set.m_timeout);
}

namespace {
// A folder opens for reading like a file, and its end lies so far off that reading it
// whole runs out of memory: only what is not a folder is read.
bool ReadPcFile(const std::string& path, std::vector<std::uint8_t>& data) {
    std::error_code ec;
    // With an error code the folder test does not throw; a path that cannot be examined goes on to
    // the read, which decides.
    if (path.empty() || std::filesystem::is_directory(path, ec)) return false;
    return plat::ReadWholeFile(path, data);
}

// Three length bytes carry a whole file's size.
constexpr std::uintmax_t kMaxFileSize = 0xFFFFFF;
}  // namespace

std::string CTransfer::Export() {
    m_bytes = m_records = 0;
    std::vector<std::uint8_t> data;
    // A file too big to announce is refused before it is read: it could be any size.
    std::error_code ec;
    // When file_size fails it returns the largest possible value, which would pass for too big, so
    // ec is tested after the call. In that case the read below reports the problem.
    if (!m_set.IsRecordMode() && std::filesystem::is_regular_file(m_set.m_file, ec) &&
        std::filesystem::file_size(m_set.m_file, ec) > kMaxFileSize && !ec)
        return msg::TooBig;
    if (!ReadPcFile(m_set.m_file, data)) return msg::CantOpenPc;
    if (m_set.IsRecordMode() && !RecordLengthUsable()) return msg::BadRecLen;
    if (!SeparatorUsable()) return msg::BadSeparator;

    // Clearing bit 5 of the control register makes the PC drive the data lines; Import sets it to
    // listen.
    const std::uint8_t c = m_hs.IdleControl(std::uint8_t(m_port.Read(reg::Control) & 0xDF));
    m_port.Write(reg::Control, c);
    Status(msg::Sending);
    m_hs.StartTimer();

    std::string result;
    if (!m_set.IsRecordMode()) {
        const long n = long(data.size());
        if (n > 0xFFFFFF) {
            m_hs.StopTimer();
            return msg::TooBig;
        }
        if (n < 1) {
            m_hs.StopTimer();
            return msg::Empty;
        }
        // High byte first: 92160 goes out as 0x01, 0x68, 0x00. The length bytes are not counted in
        // m_bytes, so if one fails the count stays 0 and the end of the method reports a missing
        // acknowledgement.
        if (m_hs.SendByte(std::uint8_t(n >> 16), c) && m_hs.SendByte(std::uint8_t(n >> 8), c) &&
            m_hs.SendByte(std::uint8_t(n), c)) {
            while (m_bytes < n && m_hs.SendByte(data[std::size_t(m_bytes)], c)) ++m_bytes;
            result = FormatCounts(msg::Exported, m_bytes, n);
        }
    } else {
        const Separator sep = ParseSeparator(m_set.m_separator);
        const std::size_t len = std::size_t(m_set.m_recLen & 0xFF);
        std::size_t pos = 0;
        std::vector<std::uint8_t> kept;
        for (;;) {
            // pos never passes the end of the data, as consumed is at most avail, so the
            // subtraction cannot wrap. 0 means that the file is used up.
            const std::size_t avail = std::min(len, data.size() - pos);
            if (avail == 0) break;
            kept.clear();
            std::size_t consumed = avail;
            bool separated = false;
            for (std::size_t i = 0; i < avail && !separated; ++i) {
                const std::uint8_t b = data[pos + i];
                if (sep.kind == Separator::Byte && b == sep.value) {
                    consumed = i + 1;
                    separated = true;
                } else if (sep.kind == Separator::CrLf && b == 13 && i + 1 < avail && data[pos + i + 1] == 10) {
                    consumed = i + 2;
                    separated = true;
                } else if (!m_set.Strips(b)) {
                    // Stripped bytes still use up the record length: 80 bytes read with 3 of them
                    // stripped make a record of 77.
                    kept.push_back(b);
                }
            }
            pos += consumed;
            bool ok = true;
            // A length byte is sent only when no separator is set. At most 255 bytes are kept, so
            // it always fits.
            if (sep.kind == Separator::None && m_set.IsVariable())
                ok = m_hs.SendByte(std::uint8_t(kept.size()), c);
            for (std::size_t i = 0; ok && i < kept.size(); ++i) {
                ok = m_hs.SendByte(kept[i], c);
                if (ok) ++m_bytes;
            }
            // Variable records are closed with 13 even when appending it is switched off.
            if (ok && (m_set.m_appendCr || m_set.IsVariable())) ok = m_hs.SendByte(13, c);
            if (ok && m_set.m_appendLf) ok = m_hs.SendByte(10, c);
            if (ok && m_set.m_appendNull) ok = m_hs.SendByte(0, c);
            // A record that breaks off is not counted, but its bytes that got through stay in
            // m_bytes.
            if (!ok) break;
            ++m_records;
        }
        result = FormatCounts(msg::ExportedRecords, m_bytes, m_records);
    }
    m_hs.StopTimer();
    return m_bytes > 0 ? result : msg::NoAck;
}

std::string CTransfer::Import() {
    m_bytes = m_records = 0;
    if (m_set.m_mode == DisFix && !RecordLengthUsable()) return msg::BadRecLen;
    if (!SeparatorUsable()) return msg::BadSeparator;
    // The bytes go to a temporary file that takes the old file's place only when the
    // import brought data: a console that never answers leaves the old file as it was.
    plat::CAtomicFile file;
    if (m_set.m_file.empty() || !file.Open(m_set.m_file)) return msg::CantOpenPc;
    Status(msg::Receiving);
    m_hs.StartTimer();
    const std::uint8_t c = m_hs.IdleControl(std::uint8_t(m_port.Read(reg::Control) | 0x20));
    bool fileError = false;
    // A failed write is remembered in fileError, and no later success clears it.
    auto put = [&](std::uint8_t b) {
        if (!file.Write(&b, 1)) fileError = true;
        return !fileError;
    };

    std::string result;
    if (!m_set.IsRecordMode()) {
        // The loop stops at the first failure and leaves the rest at -1, so b[2] alone tells
        // whether the whole length arrived.
        int b[3] = {-1, -1, -1};
        for (int& v : b)
            if ((v = m_hs.ReceiveByte(c)) < 0) break;
        const long n = b[2] < 0 ? 0 : long(b[0]) * 65536 + b[1] * 256 + b[2];
        if (b[2] >= 0 && n >= 1) {
            if (m_set.m_mode == DiskDump && m_set.m_trackFormat) {
                // The writer pulls each dump byte straight from the handshake, so the image is
                // built while the console sends. The count it returns includes fill bytes.
                const auto r = CPc99Writer::Write(
                    n, [&]() { return m_hs.ReceiveByte(c); },
                    [&](const std::uint8_t* d, std::size_t len) {
                        fileError = !file.Write(d, len);
                        return !fileError;
                    });
                m_bytes = r.written;
                // A dump longer than the image: take the rest, so that the TI-99/4A is not
                // left waiting for a handshake that never comes.
                if (!r.sourceFailed && !r.sinkFailed)
                    for (long i = r.consumed; i < n && m_hs.ReceiveByte(c) >= 0; ++i) {
                    }
            } else {
                int v;
                while (m_bytes < n && (v = m_hs.ReceiveByte(c)) >= 0 && put(std::uint8_t(v))) ++m_bytes;
            }
        }
        result = FormatCounts(msg::Transfered, n, m_bytes);
    } else {
        const Separator sep = ParseSeparator(m_set.m_separator);
        const bool intMode = m_set.m_mode == IntVar || m_set.m_mode == IntFix;
        bool more = true;
        // No length announces the end of the records: the loop runs until a byte fails to arrive
        // or the file cannot be written.
        while (more && !fileError) {
            // For Dis/Var this is only a ceiling, as the 13 normally ends the record sooner.
            long len = m_set.m_mode == DisVar ? 300 : (m_set.m_recLen & 0xFF);
            if (intMode) {
                const int l = m_hs.ReceiveByte(c);
                if (l < 0) break;
                len = l;
            }
            for (long i = 0; i < len; ++i) {
                const int v = m_hs.ReceiveByte(c);
                if (v < 0) {
                    more = false;
                    break;
                }
                const std::uint8_t b = std::uint8_t(v);
                if (!m_set.Strips(b) && !put(b)) break;
                // Int/Var records carry their length byte, so a 13 there is data; only
                // Dis/Var records end at it.
                if (m_set.m_mode == DisVar && b == 13) break;
                ++m_bytes;
            }
            // A record cut off in the middle gets no terminators or separator and does not count.
            if (!more || fileError) break;
            if (m_set.m_appendCr) put(13);
            if (m_set.m_appendLf) put(10);
            if (m_set.m_appendNull) put(0);
            if (sep.kind == Separator::CrLf) {
                put(13);
                put(10);
            } else if (sep.kind == Separator::Byte) {
                put(sep.value);
            }
            ++m_records;
        }
        result = FormatCounts(msg::ImportedRecords, m_bytes, m_records);
    }
    m_hs.StopTimer();
    // Both early returns skip Commit. A failed Commit also turns the finished import into a write
    // error.
    if (fileError) return msg::CantWritePc;
    if (m_bytes <= 0) return msg::NoData;
    return file.Commit() ? result : msg::CantWritePc;
}

std::string CTransfer::Convert(const std::string& source) {
    if (source.empty()) return msg::NeedDiskName;
    std::vector<std::uint8_t> dump;
    if (!ReadPcFile(source, dump)) return msg::CantReadInput;
    Status(msg::Converting);
    const std::vector<std::uint8_t> image = CPc99Writer::FromDump(dump);
    if (m_set.m_file.empty() || !plat::WriteFileAtomic(m_set.m_file, image)) return msg::CantOpenOutput;
    // Counts whole sides, fill included: a dump of 92160 bytes gives 92160, one byte more gives
    // 184320.
    m_bytes = long(CPc99Writer::Sides(long(dump.size()))) * CPc99Writer::kSideData;
    return FormatCounts(msg::Formatted, m_bytes, long(dump.size()));
}

}  // namespace portio
