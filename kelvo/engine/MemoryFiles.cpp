/*
 * Turns memory-file bytes into header and trailer fields and back, derives formats and following
 * file names from paths, and builds the device and page lists for a memory space. A trailer has no
 * fixed place: it is found from the data size, so that number must be known before the trailer can
 * be read. The read and append functions mirror each other, and a change to one layout needs the
 * same change in its partner. The last part forwards memory-system calls to the simulator.
 */
#include "kelvo/engine/MemoryFiles.h"

#include "kelvo/common/Strings.h"
#include "kelvo/engine/DeviceLists.h"
#include "kelvo/target/Simulator.h"

#include <algorithm>

// Indexed by MemFileFormat, so the order must stay that of the enum and of the extension table in
// FormatFromPath.
const char* const kMemFormatTexts[4] = {"Memory dump (.BIN)", "Ed/Assm option 5 (.EA5)",
                                        "Gram Kracker (.GK)", "Fully bloated (.FB6)"};

namespace {

// The dialog form keeps a device as an index into the list built from these names, so moving a
// name changes what a kept index means.
const char* const kCpuDevices[] = {"Current",     "Ramdisk",    "IDE card",  "USB-SM card", "SuperAMS",
                                   "RS232 card",  "32K memory", "p-code card", "Console",   "Cartridge",
                                   "GramKarte",   "PGram card", "HSGPL card"};
const char* const kGromDevices[] = {"Current",   "p-code card", "Console",   "Cartridge",
                                    "GramKarte", "PGram card",  "HSGPL card"};

constexpr std::uint8_t kTrailerMark[2] = {0xFB, 0x01};
constexpr int kTagEnd = 0x00, kTagPage = 0x81, kTagDevice = 0xDE;

// Gives 0 unless both bytes are there, so a header cut short reads as zeros; a caller that must
// tell the two apart checks the size itself.
int Word(const ByteString& b, std::size_t at) {
    if (at + 1 >= b.size()) return 0;
    return (b[at] << 8) | b[at + 1];
}

// Only the low 16 bits are written: 0x12345 goes out as 23 45.
void PutWord(ByteString& out, int w) {
    out.push_back(static_cast<std::uint8_t>(w >> 8));
    out.push_back(static_cast<std::uint8_t>(w));
}

}  // namespace

// The last dot of the whole path counts. With "a.b/c" the extension becomes "B/C", which matches
// nothing, so current is kept.
int FormatFromPath(const std::string& path, int current) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return current;
    static const char* const kExt[4] = {"BIN", "EA5", "GK", "FB6"};
    const std::string ext = strings::Upper(path.substr(dot + 1));
    for (int i = 0; i < 4; ++i)
        if (ext == kExt[i]) return i;
    return current;
}

std::string NextFileName(const std::string& path, bool gkFirst) {
    std::string next = path;
    // Only a "." inside the file name counts: a dot of a folder (such as a hidden one)
    // would send the following file into another folder, and a name that starts with its
    // only dot would name itself and load in a circle.
    const std::size_t name = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot <= name) dot = std::string::npos;
    // "GAME.GK" gives "GAME1.GK", and "GAME" gives "GAME1".
    if (gkFirst) {
        next.insert(dot == std::string::npos ? next.size() : dot, "1");
        return next;
    }
    const std::size_t at = dot == std::string::npos ? next.size() : dot;
    // Only an empty path gives 0 here, as a dot that counts lies past the start of the name; at -
    // 1 would then fall before the string.
    if (at == 0) return next;
    // "GAME1.EA5" gives "GAME2.EA5". It is a character step, not a number: "GAME9" gives "GAME:".
    next[at - 1] = static_cast<char>(next[at - 1] + 1);
    return next;
}

MemFileHeader ReadHeader(const ByteString& file) {
    return {Word(file, 0), Word(file, 2), Word(file, 4)};
}

void AppendHeader(ByteString& out, const MemFileHeader& h) {
    PutWord(out, h.flag);
    PutWord(out, h.size);
    PutWord(out, h.address);
}

// The result is cleared first and filled record by record, so after a return of 0 it may still
// hold records read before the bad one.
int ReadFb6Trailer(const ByteString& file, int dataSize, Fb6Trailer& out) {
    out = {};
    std::size_t at = 6 + static_cast<std::size_t>(dataSize);
    // The trailer starts on an even offset: 5 data bytes end at 11, one pad byte follows, and the
    // mark is at 12.
    if (dataSize & 1) ++at;
    if (at + 2 > file.size() || file[at] != kTrailerMark[0] || file[at + 1] != kTrailerMark[1]) return 0;
    at += 2;
    // A trailer that stops at the end of the file on a record boundary is taken as ended.
    while (at + 2 <= file.size()) {
        const int tag = file[at];
        std::size_t words = file[at + 1];
        std::size_t head = 2;
        // A short count of 0 means the real count is in the next word, which makes the record head
        // 4 bytes long.
        if (words == 0) {
            if (at + 4 > file.size()) break;
            words = static_cast<std::size_t>(Word(file, at + 2));
            head = 4;
        }
        // Tested before the count checks, so the count of an end record is not judged.
        if (tag == kTagEnd) break;
        if (words < 1) return 0;
        // The count includes the tag's own word: a page record with count 2 has 2 data bytes.
        const std::size_t bytes = 2 * words - 2;
        if (bytes + 2 < head) return 0;  // a long count that leaves no room for itself
        const std::size_t dataAt = at + head;
        // Holds for both forms, since a long count includes its own word. Count 257 ends the
        // record at 514, leaving 510 data bytes after the 4-byte head.
        const std::size_t end = at + 2 + bytes;
        if (end > file.size()) return 0;
        if (tag == kTagPage && end - dataAt >= 2) {
            out.page = Word(file, dataAt);
        } else if (tag == kTagDevice) {
            // Zero bytes at the end are padding, so "ABC" stored in 4 bytes comes back as "ABC".
            std::string name(file.begin() + static_cast<std::ptrdiff_t>(dataAt),
                             file.begin() + static_cast<std::ptrdiff_t>(end));
            while (!name.empty() && name.back() == '\0') name.pop_back();
            out.device = name;
        }
        // Records with other tags are stepped over by their length; a repeated tag replaces the
        // earlier value.
        at = end;
    }
    return 1;
}

// The data must already be in out, and dataSize must be the size the reader will be given, because
// its parity decides the pad.
void AppendFb6Trailer(ByteString& out, int dataSize, const std::string& device, int page) {
    if (dataSize & 1) out.push_back(0);
    out.push_back(kTrailerMark[0]);
    out.push_back(kTrailerMark[1]);
    if (!device.empty()) {
        std::string name = device;
        // The long count is a word: no record holds more.
        if (name.size() > 2 * (0xFFFF - 2)) name.resize(2 * (0xFFFF - 2));
        if (name.size() & 1) name.push_back('\0');
        out.push_back(kTagDevice);
        // The count of words, the tag's own included, fits the short form up to 255; a
        // longer record gives 0 there and its count, the long form's word included, after.
        const std::size_t words = name.size() / 2 + 1;
        // A 508-byte name makes 255 words and stays short; 510 bytes make 256 and are written as
        // 0, then 257.
        if (words <= 255) {
            out.push_back(static_cast<std::uint8_t>(words));
        } else {
            out.push_back(0);
            PutWord(out, static_cast<int>(words + 1));
        }
        out.insert(out.end(), name.begin(), name.end());
    }
    if (page >= 0) {
        out.push_back(kTagPage);
        out.push_back(2);
        PutWord(out, page);
    }
    out.push_back(kTagEnd);
    out.push_back(1);
}

int GkTypeSpace(int type) {
    if (type >= 1 && type <= 8) return spaceGrom;
    if (type >= 9 && type <= 23) return spaceCpu;
    return -1;
}

// Each GROM covers 0x2000 bytes, so the top three address bits give its number less one: type 4
// fits 0x6000 to 0x7FFF. Type 0xFF passes although GkTypeSpace gives -1 for it.
std::string GkTypeWarning(int type, int address) {
    if (type >= 1 && type <= 8)
        return ((address >> 13) & 7) == type - 1 ? "" : "GROM address does not match GROM number";
    if (type >= 9 && type <= 23)
        return address >= 0x6000 && address <= 0x7FFF ? "" : "Address does not match ROM space";
    if (type == 0xFF) return "";
    return "Unknown flag value";
}

// VDP has an empty list, even with withNone. Elsewhere "None" moves each following index up by
// one.
std::vector<std::string> DeviceEntries(int space, bool withNone) {
    std::vector<std::string> list;
    if (space == spaceVdp) return list;
    if (withNone) list.emplace_back("None");
    if (space == spaceGrom)
        list.insert(list.end(), std::begin(kGromDevices), std::end(kGromDevices));
    else
        list.insert(list.end(), std::begin(kCpuDevices), std::end(kCpuDevices));
    AppendCruEntries(list);
    return list;
}

std::vector<std::string> PageChoices(int space) {
    if (space == spaceCpu) return {"None", "Current"};
    if (space != spaceGrom) return {};
    std::vector<std::string> list{"Current"};
    AppendGromBases(list);
    return list;
}

const char* PageLabel(int space) {
    return space == spaceCpu ? "Page:" : space == spaceGrom ? "Base:" : "N/A";
}

const char* PageStart(int space) {
    return space == spaceCpu ? "None" : space == spaceGrom ? "Current" : "";
}

// The search starts at the second character and minds case: "Current" matches, "urr" and "CURRENT"
// do not.
bool IsCurrentText(const std::string& text) {
    return text.size() > 1 && text.find("urr", 1) != std::string::npos;
}

// --- the simulation ------------------------------------------------------------------

int CSimMemorySystem::ReadBlock(ByteString& out, int space, int address, int count, int device, int page) {
    return m_sim.ReadDeviceMemory(out, space, address, count, device, page);
}

int CSimMemorySystem::WriteBlock(const ByteString& data, int space, int address, int count, int device,
                                 int page) {
    return m_sim.WriteDeviceMemory(data, space, address, count, device, page);
}

// The address is made even within 16 bits, so 0x8301 reads the word at 0x8300. The mask on the
// result keeps it from ever being -1.
int CSimMemorySystem::ReadWord(int address) {
    return static_cast<int>(m_sim.ReadMemory(address & 0xFFFE, nullptr) & 0xFFFF);
}

int CSimMemorySystem::WriteWord(int address, std::uint16_t value) {
    m_sim.WriteMemory(address & 0xFFFE, value, nullptr);
    return 1;
}

int CSimMemorySystem::GetRegisters(int& wp, int& pc, int& st) {
    wp = m_sim.m_wp;
    pc = m_sim.m_pc;
    st = m_sim.m_st;
    return 1;
}

// Any negative value keeps its register; others are cut to 16 bits.
int CSimMemorySystem::SetRegisters(int wp, int pc, int st) {
    if (wp >= 0) m_sim.m_wp = static_cast<std::uint16_t>(wp);
    if (pc >= 0) m_sim.m_pc = static_cast<std::uint16_t>(pc);
    if (st >= 0) m_sim.m_st = static_cast<std::uint16_t>(st);
    return 1;
}

int CSimMemorySystem::CruBase(int device) { return m_sim.GetCruBase(device); }

int CSimMemorySystem::CruWrite(int cruAddress, int value) { return m_sim.WriteCru(cruAddress, value, 1, 1); }

int CSimMemorySystem::SelectPage(int page, int address, int device) {
    return m_sim.DevicePage(page, address, device);
}
