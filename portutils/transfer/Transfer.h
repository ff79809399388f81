#pragma once
// Export, Import and Convert of Sporwyn: whole files, dumps and records moved over the
// byte handshake, and disk dumps turned into PC99 track images.  Each operation runs to
// its end and answers the text for the status line.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Clock.h"
#include "platform/Parport.h"
#include "portutils/transfer/Handshake.h"
#include "portutils/transfer/TransferSettings.h"

namespace portio {

namespace msg {
inline constexpr const char* CantOpenPc = "Error: Can't open file on PC !";
inline constexpr const char* CantWritePc = "Error: Can't write file on PC !";
inline constexpr const char* TooBig = "Error: File is too big !";
inline constexpr const char* Empty = "Error: File is empty !";
inline constexpr const char* BadRecLen = "Error: Record length must be 1 to 255 !";
inline constexpr const char* BadSeparator = "Error: Separator must be 0 to 255 !";
inline constexpr const char* Sending = "Sending...";
inline constexpr const char* Receiving = "Receiving...";
inline constexpr const char* NoAck = "No acknowledgment received !";
inline constexpr const char* NoData = "No data received !";
inline constexpr const char* Exported = "Exported %i bytes out of %i";
inline constexpr const char* ExportedRecords = "Exported %i bytes in %i records";
inline constexpr const char* Transfered = "Transfered %i bytes, written %i bytes";
inline constexpr const char* ImportedRecords = "Imported %i bytes in %i records";
inline constexpr const char* NeedDiskName = "Need a disk file name!";
inline constexpr const char* CantReadInput = "Error: Can't read input file !";
inline constexpr const char* CantOpenOutput = "Error: Can't open output file !";
inline constexpr const char* Converting = "Converting... Be patient";
inline constexpr const char* Formatted = "Formatted %i bytes out of %i bytes";
}  // namespace msg

std::string FormatCounts(const char* format, long a, long b);

// Puts an ECP port into the bidirectional mode when it is in the standard one, so that
// the direction bit of the control register turns the data lines around.
void ProbeEcr(plat::ParallelPort& port);

class CTransfer {
public:
    CTransfer(plat::ParallelPort& port, const plat::Clock& clock, const CTransferSettings& settings);

    // Progress texts ("Sending...") as the operation goes.
    std::function<void(const std::string&)> onStatus;
    // Called while the handshake waits.
    void SetIdle(std::function<void()> idle) { m_hs.SetIdle(std::move(idle)); }

    // Export in "Disk dump" with the track format is Convert, which the dialog asks a
    // source for; Export itself always sends.
    std::string Export();
    std::string Import();
    // Writes the PC99 image of the dump in source to the settings' file.
    std::string Convert(const std::string& source);

    long BytesCounted() const { return m_bytes; }
    long Records() const { return m_records; }

private:
    void Status(const std::string& s) {
        if (onStatus) onStatus(s);
    }
    bool RecordLengthUsable() const { return m_set.m_recLen >= 1 && m_set.m_recLen <= 255; }
    bool SeparatorUsable() const {
        return !m_set.IsRecordMode() || ParseSeparator(m_set.m_separator).kind != Separator::OutOfRange;
    }

    plat::ParallelPort& m_port;
    CTransferSettings m_set;
    CHandshake m_hs;
    long m_bytes = 0, m_records = 0;
};

}  // namespace portio
