/*
 * Turns a range of CPU, VDP or GROM memory into a text listing. Run shows the dialog through a
 * callback, keeps its file list and hands the filled model to Write. Write picks the simulation or
 * the remote console as source, opens the output, settles the range and walks it up to twice: a
 * first pass whose text is dropped lets the disassemblers name jump targets, and a second writes
 * the lines. Both passes share the name table of TheTranslators(), so names must be made before
 * the listing starts and are cleared after it.
 */
#include "kelvo/engine/DisassembleToFile.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/Disasm9900.h"
#include "kelvo/engine/DisasmGpl.h"
#include "kelvo/engine/Translators.h"
#include "kelvo/target/Simulator.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

void Tell(const std::string& text) { plat::Prompt().Tell(text, "Kelvo", plat::PromptIcon::Warning); }

// Bytes offered to the GPL disassembler per instruction; one that accounts for more than was read
// ends the pass.
constexpr int kGplReadLength = 33;

}  // namespace

void CDisassDlgModel::Open(const std::vector<std::string>& recent) {
    m_files = recent;
    std::sort(m_files.begin(), m_files.end());
    m_path = m_files.empty() ? std::string() : m_files.front();
}

void CDisassDlgModel::SetSpace(int space) {
    m_space = space;
    m_devices = DeviceEntries(space, false);
    m_pageLabel = PageLabel(space);
    m_device = 0;
    if (space == spaceCpu) m_pageChoices = {"Current"};
    else m_pageChoices = PageChoices(space);
    // The text is emptied for VDP, and leaving VDP brings back "Current"; a page typed for CPU or
    // GROM survives a change between those two.
    if (space == spaceVdp) m_pageText.clear();
    else if (m_pageText.empty()) m_pageText = "Current";
}

const char* CDisassDlgModel::ItemsLabel(int format) {
    switch (format) {
    case dfData: return "Words per line:";
    case dfByte: return "Bytes per line:";
    case dfText: return "Chars per line:";
    default: return "";
    }
}

void CDisassDlgModel::Browse(const std::string& path, int locked, std::filesystem::path& workingFolder) {
    // Removing the path first keeps it from being listed twice: {a, b} with b browsed becomes {b,
    // a}.
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
    m_files.insert(m_files.begin(), path);
    m_path = path;
    if (!locked) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty()) workingFolder = folder;
    }
}

void CDisassDlgModel::Select(int index) {
    if (index >= 0 && index < static_cast<int>(m_files.size())) m_path = m_files[index];
}

void CDisassembleToFile::Run(const std::function<bool(CDisassDlgModel&)>& showDialog) {
    CDisassDlgModel dlg;
    dlg.Open(m_app.m_recentFiles[2]);
    if (!showDialog(dlg)) return;
    m_app.m_recentFiles[2] = dlg.m_files;
    Write(dlg);
}

void CDisassembleToFile::Write(CDisassDlgModel& dlg) {
    CSimulator& sim = m_app.Simulator();
    CSimMemorySystem simulation(sim);
    const bool remote = dlg.m_system == 1;
    if (remote && !m_remote) return Tell("The TI-99/4A cannot be reached");
    CMemorySystem& source = remote ? *m_remote : static_cast<CMemorySystem&>(simulation);

    // Overwriting goes through a temporary file that replaces the old listing only when
    // the new one is whole: a mistyped address or a full disk leaves the old one.  An
    // append writes where the file is and, should it fail part-way, cuts the file back.
    const std::filesystem::path target = plat::ResolveIn(m_app.m_workingFolder, dlg.m_path);
    plat::CAppendedFile appended;
    plat::CAtomicFile replacement;
    if (!dlg.m_path.empty()) {
        if (dlg.m_append) appended.Open(target);
        else replacement.Open(target);
    }
    if (!appended.IsOpen() && !replacement.IsOpen()) return Tell("Cannot open file " + dlg.m_path);
    bool written = true;
    auto put = [&](const std::string& text) {
        // Keeps the result of the latest write; the listing stops at the first failure, so a false
        // survives until the commit.
        written = appended.IsOpen() ? appended.Write(text) : replacement.Write(text);
        return written;
    };

    auto readAddress = [&](std::string& text) {
        // "Current" stands for the program counter of the chosen system, and -1 reports registers
        // that could not be read.
        if (IsCurrentText(text)) {
            int wp = 0, pc = -1, st = 0;
            if (!source.GetRegisters(wp, pc, st)) return -1;
            return pc;
        }
        return ParseNumber(text);
    };
    int first = readAddress(dlg.m_fromText);
    int end = readAddress(dlg.m_toText);
    if (first < 0 || end < 0) return Tell("Illegal address");
    // The bounds may be typed in either order. The end is exclusive: equal bounds list nothing,
    // though a last instruction may run past it.
    if (end < first) std::swap(first, end);
    const int page = IsCurrentText(dlg.m_pageText) ? -1 : ParseNumber(dlg.m_pageText);
    int items = ParseNumber(dlg.m_itemsText);
    if (items < 1) items = 1;
    const int space = dlg.m_space;
    const int device = dlg.m_device;
    int nameDevice = device;
    if (space == spaceGrom) {
        // Names use another device numbering than the GROM list, so the index is converted, from 7
        // on by way of a CRU base: 7 gives (7 + 9) * >100 = >1000, 8 gives >1100.
        if (device >= 7) nameDevice = sim.DeviceFromCruBase((device + 9) * 0x100);
        else if (device >= 1) nameDevice = device::FromGromDevice(device);
    }
    const int format = dlg.m_format;

    auto read = [&](ByteString& out, int address, int count) {
        out.clear();
        // Whatever the source reports, out ends up no longer than the count it returned and empty
        // on failure, so callers can compare lengths with the result.
        const int n = source.ReadBlock(out, space, address, count, device, page);
        if (n < 0) out.clear();
        else if (static_cast<int>(out.size()) > n) out.resize(static_cast<std::size_t>(n));
        return static_cast<int>(out.size());
    };
    auto words = [](const ByteString& b, int w[3]) {
        // Zero padding lets three words be formed from a short read: 02 00 12 34 gives >0200,
        // >1234 and >0000. The length checks of the callers drop an instruction that would need a
        // padded word.
        ByteString padded = b;
        padded.resize(6, 0);
        for (int i = 0; i < 3; ++i) w[i] = padded[2 * i] << 8 | padded[2 * i + 1];
    };

    CAddressNames& names = TheTranslators().m_names;
    int fmtDepth = dlg.m_fmtStart ? 1 : 0;
    ByteString bytes;
    if (dlg.m_generateLabels && (format == dfTms9900 || format == dfGpl)) {
        names.ClearAddressNames();
        for (int a = first; a < end;) {
            int length = 0;
            if (format == dfTms9900) {
                const int n = read(bytes, a, 6);
                if (n < 2) break;
                int w[3], extra = 0;
                words(bytes, w);
                // Called for its length and for the names it generates; the text is dropped.
                DisassembleTms9900(w[0], w[1], w[2], a, extra, true);
                length = 2 + 2 * extra;
                if (length > n) break;
            } else {
                const int n = read(bytes, a, kGplReadLength);
                if (n < 1) break;
                DisassembleGpl(bytes, a, length, fmtDepth, true);
                // A length of 0 would never advance the address and loop forever.
                if (length > n || length < 1) break;
            }
            a += length;
        }
        // The naming pass may end inside FMT blocks, while the listing starts again at the first
        // address and needs the starting depth.
        fmtDepth = dlg.m_fmtStart ? 1 : 0;
    }

    auto commentOf = [&](int address) -> const std::string* {
        std::uint32_t keys[4];
        int count = 0;
        const std::uint32_t a = static_cast<std::uint32_t>(address) & 0xFFFF;
        const std::uint32_t d = (static_cast<std::uint32_t>(device) & 0xF) << 16;
        if (space == spaceCpu) {
            // Keys run from the most exact to the most general, with the page from bit 20 up and
            // the device in bits 16 to 19. Device 3, page 2, >6000 is tried as 00236000, then
            // 7FF36000 for any page, then 7FF06000 without a device. VDP gets no keys and so no
            // comments.
            const std::uint32_t p = (static_cast<std::uint32_t>(page) & 0x7FF) << 20;
            keys[count++] = p | d | a;
            keys[count++] = 0x7FF00000u | d | a;
            keys[count++] = 0x7FF00000u | a;
        } else if (space == spaceGrom) {
            const std::uint32_t nd = (static_cast<std::uint32_t>(nameDevice) & 0xF) << 16;
            // Bits 2 to 9 of the port address move to bits 20 to 27: >9804 & >3FC is 4, which
            // becomes 00100000.
            const std::uint32_t port = (static_cast<std::uint32_t>(page) & 0x3FC) << 18;
            keys[count++] = 0x80000000u | port | nd | a;
            keys[count++] = 0x80000000u | port | TypedAddress::kGromAnyDevice | a;
            keys[count++] = 0x80000000u | 0x0FF00000u | TypedAddress::kGromAnyPort | nd | a;
            keys[count++] = 0x80000000u | 0x0FF00000u | TypedAddress::kGromAnyPort |
                            TypedAddress::kGromAnyDevice | a;
        }
        for (int k = 0; k < count; ++k)
            if (auto it = m_app.m_comments.find(keys[k]); it != m_app.m_comments.end()) return &it->second;
        return nullptr;
    };
    auto label = [&](int address) {
        std::string name;
        if (dlg.m_watchNames)
            name = names.GetAddressName(static_cast<MemorySpace>(space), address, nameDevice, page, false);
        if (name.empty() && dlg.m_generateLabels) {
            // The top bit keeps GPL names apart from TMS9900 names at the same address in the
            // cache.
            const std::uint32_t tag = format == dfGpl ? 0x80000000u : 0;
            if (auto it = names.m_nameCache.find(tag | (static_cast<std::uint32_t>(address) & 0xFFFF));
                it != names.m_nameCache.end())
                name = it->second;
        }
        // The label column is seven characters wide: shorter names are padded, longer ones cut.
        name.resize(7, ' ');
        return name;
    };

    char hex[32];
    for (int a = first; a < end;) {
        std::string line;
        int covered = 0;
        if (format == dfTms9900) {
            const int n = read(bytes, a, 6);
            if (n < 2) break;
            int w[3], extra = 0;
            words(bytes, w);
            const std::string text = DisassembleTms9900(w[0], w[1], w[2], a, extra, false);
            covered = 2 + 2 * extra;
            if (covered > n) break;
            line = label(a) + text;
            if (dlg.m_hexValues)
                for (int i = 0; i <= extra; ++i) {
                    std::snprintf(hex, sizeof hex, i == 0 ? "\t>%04X" : ",>%04X", w[i]);
                    line += hex;
                }
        } else if (format == dfGpl) {
            const int n = read(bytes, a, kGplReadLength);
            if (n < 1) break;
            const std::string text = DisassembleGpl(bytes, a, covered, fmtDepth, false);
            if (covered > n || covered < 1) break;
            line = label(a) + text;
            if (dlg.m_hexValues)
                for (int i = 0; i < covered; ++i) {
                    std::snprintf(hex, sizeof hex, i == 0 ? "\t>%02X" : ",>%02X", bytes[i]);
                    line += hex;
                }
        } else if (format == dfData) {
            // An odd remainder is rounded up to a whole word: three bytes left give (3 + 1) / 2 =
            // 2 words.
            const int n = std::min(items, (end - a + 1) / 2);
            const int got = read(bytes, a, 2 * n);
            if (got < 1) break;
            // A read of odd length gets a zero low byte, 3 bytes becoming 4, so that the pairs
            // below stay in bounds.
            bytes.resize(static_cast<std::size_t>((got + 1) & ~1), 0);
            line = "DATA  ";
            for (std::size_t i = 0; i < bytes.size(); i += 2) {
                std::snprintf(hex, sizeof hex, ">%04X,", bytes[i] << 8 | bytes[i + 1]);
                line += hex;
            }
            line.pop_back();
            covered = static_cast<int>(bytes.size());
        } else {
            const int n = std::min(items, end - a);
            const int got = read(bytes, a, n);
            if (got < 1) break;
            if (format == dfByte) {
                line = "BYTE  ";
                for (std::uint8_t b : bytes) {
                    std::snprintf(hex, sizeof hex, ">%02X,", b);
                    line += hex;
                }
                line.pop_back();
            } else {
                line = "TEXT \"";
                // Bytes outside printable ASCII become 7F, one character for one byte, so no line
                // break gets into the quoted text.
                for (std::uint8_t b : bytes) line += static_cast<char>(b < 0x20 || b >= 0x80 ? 0x7F : b);
                line += '"';
            }
            covered = got;
        }
        if (dlg.m_comments)
            if (const std::string* c = commentOf(a)) line += "\t" + *c;
        line += "\r\n";
        if (!put(line)) break;
        a += covered;
    }
    // A full disk or a failing device must not pass for a written listing.
    names.ClearAddressNames();
    // Commit is not tried after a failed write. A listing that stopped early at memory that could
    // not be read is still committed with the lines it has.
    const bool whole = written && (appended.IsOpen() ? appended.Commit() : replacement.Commit());
    if (!whole) Tell("Cannot write file " + dlg.m_path);
}
