#pragma once
// The four memory-file formats that "Load memory..." reads and "Dump memory..." writes,
// the naming of following files, the device and page lists of the file dialogs, and the
// two systems the commands reach: the simulation and the remote console.
#include "kelvo/target/Chip.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSimulator;

enum MemFileFormat { fmtBin = 0, fmtEa5 = 1, fmtGk = 2, fmtFb6 = 3 };

// "Format:" list texts, by format index.
extern const char* const kMemFormatTexts[4];

// The format an extension selects ("BIN", "EA5", "GK", "FB6", any case), or current.
int FormatFromPath(const std::string& path, int current);

// The file that follows path in a chain.  gkFirst: "1" is inserted before the last "."
// (the first file after a ".gk" file); otherwise the character before the last "." (the
// last character without one) goes up by one character code.
std::string NextFileName(const std::string& path, bool gkFirst);

// The three big-endian header words of ".ea5", ".gk" and ".fb6" files.
struct MemFileHeader {
    int flag = 0;
    int size = 0;
    int address = 0;
};
MemFileHeader ReadHeader(const ByteString& file);
void AppendHeader(ByteString& out, const MemFileHeader& h);

// What an ".fb6" trailer says; page -1 and device "" when it has no such record.
struct Fb6Trailer {
    int page = -1;
    std::string device;
};
// Reads the trailer that follows dataSize data bytes after the header.  0 when the file
// is too short for its data, or the mark or a record runs past the end of the file.
int ReadFb6Trailer(const ByteString& file, int dataSize, Fb6Trailer& out);
// Writes pad, mark, the device record (when device is not empty), the page record (when
// page >= 0) and the end record after dataSize data bytes.
void AppendFb6Trailer(ByteString& out, int dataSize, const std::string& device, int page);

// The warning of a ".gk" type byte for the address, or "" when they agree.
std::string GkTypeWarning(int type, int address);
// The memory a ".gk" type byte names: 2 GROM, 0 CPU, -1 none.
int GkTypeSpace(int type);

// Device and page lists of the file dialogs, by memory (0 CPU, 1 VDP, 2 GROM).
std::vector<std::string> DeviceEntries(int space, bool withNone);
std::vector<std::string> PageChoices(int space);
const char* PageLabel(int space);
const char* PageStart(int space);

// A text of a key word: "urr" after its first character ("Current", "Curr").
bool IsCurrentText(const std::string& text);

// One of the two systems the memory-file commands and "Branch..." act on.  The remote
// console's implementation comes with its link; a failure is reported only by the result.
class CMemorySystem {
public:
    virtual ~CMemorySystem() = default;
    // Bytes read, or -1.
    virtual int ReadBlock(ByteString& out, int space, int address, int count, int device, int page) = 0;
    // Bytes written, or -1.
    virtual int WriteBlock(const ByteString& data, int space, int address, int count, int device,
                           int page) = 0;
    // The word, or -1.
    virtual int ReadWord(int address) = 0;
    // 1, or 0 on failure.
    virtual int WriteWord(int address, std::uint16_t value) = 0;
    virtual int GetRegisters(int& wp, int& pc, int& st) = 0;
    // -1 keeps a register; 1, or 0 on failure.
    virtual int SetRegisters(int wp, int pc, int st) = 0;
    // The CRU base of a DeviceId, -1 for none.
    virtual int CruBase(int device) = 0;
    virtual int CruWrite(int cruAddress, int value) = 0;
    virtual int SelectPage(int page, int address, int device) = 0;
};

// The simulated machine, reached through the debugger's untimed accesses.
class CSimMemorySystem : public CMemorySystem {
public:
    explicit CSimMemorySystem(CSimulator& sim) : m_sim(sim) {}
    int ReadBlock(ByteString& out, int space, int address, int count, int device, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int device,
                   int page) override;
    int ReadWord(int address) override;
    int WriteWord(int address, std::uint16_t value) override;
    int GetRegisters(int& wp, int& pc, int& st) override;
    int SetRegisters(int wp, int pc, int st) override;
    int CruBase(int device) override;
    int CruWrite(int cruAddress, int value) override;
    int SelectPage(int page, int address, int device) override;

private:
    CSimulator& m_sim;
};
