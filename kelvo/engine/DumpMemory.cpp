/*
 * Writes a memory range of the simulation or the remote console to one file or a chain of them, as
 * plain binary or behind an EA5, GramKracker or FB6 header. Choosing an existing file in the
 * dialog pre-reads its header into the fields. Run passes the accepted model to Dump, which checks
 * the fields, resolves the current page and, for each chunk, reads memory, builds header and data,
 * writes the file and derives the next file name.
 */
#include "kelvo/engine/DumpMemory.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Types.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

#include <algorithm>

namespace {

void Tell(const std::string& text) { plat::Prompt().Tell(text, "Kelvo", plat::PromptIcon::Warning); }

}  // namespace

void CDumpDlgModel::Open(const std::vector<std::string>& recent) {
    FillFiles(recent);
    ApplyFormatEffects();
    RefillLists();
    if (!m_files.empty()) Select(0);
}

// The base class's Browse also ends in this override, so a browsed file is pre-read like one
// picked from the list.
void CDumpDlgModel::Select(int index) {
    CMemFileForm::Select(index);
    if (m_selected >= 0) PreRead();
}

void CDumpDlgModel::PreRead() {
    m_format = FormatFromPath(m_path, m_format);
    // EA5 files hold CPU memory; passing GROM or VDP to SetMemory would turn the format back to
    // binary.
    int memory = m_format == fmtEa5 ? static_cast<int>(spaceCpu) : m_memory;
    SetMemory(memory);
    ByteString file;
    std::error_code ec;
    const std::filesystem::path path = Resolved();
    if (!std::filesystem::is_regular_file(path, ec) || !plat::ReadWholeFile(path, file) || file.empty())
        return;
    Fb6Trailer trailer;
    bool trailerOk = false;
    if (m_format != fmtBin && !TakeHeader(file, &trailer, &trailerOk)) return;
    // TakeHeader may have set m_memory directly, so the device and page lists have to be rebuilt
    // for it. This resets the device, which is therefore chosen afterwards.
    SetMemory(m_memory);
    m_device = 1;  // "Current"
    if (trailerOk && !trailer.device.empty() && m_sim && !m_devices.empty()) {
        const int d = CLoadDlgModel::TrailerDevice(*m_sim, trailer.device, m_memory, 0);
        // The dump list has one more entry in front, so a trailer device of 3 is entry 4; Dump
        // takes the 1 off again.
        if (d > 0) m_device = d + 1;
    }
    if (m_devices.empty()) m_device = 0;
}

void CDumpMemory::Run(const std::function<bool(CDumpDlgModel&)>& showDialog) {
    CDumpDlgModel dlg;
    dlg.m_sim = &m_app.Simulator();
    dlg.m_folder = m_app.m_workingFolder;
    dlg.Open(m_app.m_recentFiles[1]);
    if (!showDialog(dlg)) return;
    m_app.m_recentFiles[1] = dlg.m_files;
    dlg.m_folder = m_app.m_workingFolder;
    Dump(dlg);
}

void CDumpMemory::Dump(CDumpDlgModel& dlg) {
    CSimulator& sim = m_app.Simulator();
    CSimMemorySystem simulation(sim);
    const bool remote = dlg.m_system == 1;
    int address = ParseNumber(dlg.m_addressText);
    int size = ParseNumber(dlg.m_sizeText);
    const bool currentPage = IsCurrentText(dlg.m_pageText);
    int page = currentPage ? -1 : ParseNumber(dlg.m_pageText);
    int split = ParseNumber(dlg.m_splitText);
    // "Auto" would read as >000A: the key word is compared first.
    const int flags = dlg.m_flagsText == "Auto" ? -1 : ParseNumber(dlg.m_flagsText);
    const bool noDevice = dlg.m_device == 0 && !dlg.m_devices.empty();
    int device = std::max(dlg.m_device - 1, 0);
    const int memory = dlg.m_memory;
    const int format = dlg.m_format;

    if (dlg.m_path.empty()) return Tell("No file name");
    if (address < 0) return Tell("Invalid address");
    if (size < 1) return Tell("Invalid size");
    if (format == fmtEa5 && memory != spaceCpu) return Tell("EA5 format supports only CPU memory");
    if (format == fmtGk && memory == spaceVdp) return Tell("GramKracker format does not support VDP memory");
    if (remote && !m_remote) return Tell("The TI-99/4A cannot be reached");
    CMemorySystem& source = remote ? *m_remote : static_cast<CMemorySystem&>(simulation);
    if (split < 1) split = size;
    // A header's size word holds at most >FFFF bytes; a bigger chunk would be written as a
    // file that claims a fraction of its data and loads back short.
    if (format != fmtBin && std::min(size, split) > 0xFFFF) return Tell("Invalid size");

    if (page < 0) {
        // The simulator can tell its own current page but not the remote console's, so a remote
        // CPU dump keeps page -1.
        if (memory == spaceCpu && !remote && currentPage) {
            sim.DeviceAt(address & 0xFFFF, nullptr, &page, -1);
        } else if (memory == spaceGrom) {
            // The current GROM port is the word at kGplBase; >9800 serves when that cannot be
            // read.
            page = source.ReadWord(kGplBase);
            if (page < 0) page = 0x9800;
        }
    }

    std::string path = dlg.m_path;
    bool gkFirst = true;
    int r = size;
    int start = address & 0xFFFF;
    while (r > 0) {
        const int chunk = std::min(r, split);
        // Taken off before the header is built, so r > 0 below means that another file follows:
        // >5000 bytes split at >2000 leave >3000, >1000 and 0.
        r -= chunk;
        ByteString data;
        const int n = source.ReadBlock(data, memory, start, chunk, device, page);
        ByteString out;
        const std::filesystem::path target = plat::ResolveIn(m_app.m_workingFolder, path);
        if (n < 1) {
            // The file is created before the read, so an unanswered read leaves it empty.
            if (!plat::WriteFileAtomic(target, out)) return Tell("Cannot open file " + path);
            return Tell("Memory device did not answer");
        }
        // The header must announce the bytes that arrived, which can be fewer than the chunk asked
        // for.
        data.resize(static_cast<std::size_t>(std::min<int>(n, static_cast<int>(data.size()))));
        const int got = static_cast<int>(data.size());
        MemFileHeader h;
        h.flag = flags >= 0 ? flags & 0xFFFF : dlg.m_moreFiles ? 0xFFFF : 0x0000;
        h.size = got;
        h.address = start;
        // GROMs are >2000 bytes apart and numbered from 1: >6000 / >2000 = 3 gives type 4.
        const int gromType = ((start / 0x2000) & 7) + 1;
        switch (format) {
        case fmtBin:
            out = data;
            break;
        case fmtEa5:
            if (r > 0) h.flag = 0xFFFF;
            AppendHeader(out, h);
            out.insert(out.end(), data.begin(), data.end());
            break;
        case fmtGk:
            // A nonzero high byte is what makes the load command go on to the next file.
            if (r > 0) h.flag |= 0xFF00;
            // Without typed flags the low byte tells the loader what the data is: 1 to 8 for a
            // GROM, 9 and up for a CPU bank, page 2 giving 11.
            if (flags < 0) h.flag = (h.flag & 0xFF00) | (memory == spaceGrom ? gromType : ((page & 0xF) + 9));
            AppendHeader(out, h);
            out.insert(out.end(), data.begin(), data.end());
            break;
        case fmtFb6: {
            if (flags < 0) {
                if (memory == spaceGrom) h.flag = (h.flag & 0xFF00) | gromType;
                else if (memory == spaceCpu && start >= 0x6000 && start <= 0x7FFF)
                    h.flag = (h.flag & 0xFF00) | ((page & 0xF) + 9);
            }
            if (r > 0) {
                h.flag |= 0xFF00;
                if ((h.flag & 0xFF) == 0) h.flag |= 0xFF;
            }
            AppendHeader(out, h);
            out.insert(out.end(), data.begin(), data.end());
            std::string name;
            if (!noDevice && memory != spaceVdp) {
                // Device 0 is "Current", so the trailer gets the name of the device found there.
                if (device == 0) {
                    int found = memory == spaceGrom ? sim.DeviceAt(page, nullptr, nullptr, start)
                                                    : sim.DeviceAt(start, nullptr, nullptr, -1);
                    if (memory == spaceGrom && found >= device::Pcode) found = device::ToGromDevice(found);
                    if (found > 0) device = found;
                }
                name = sim.GetDeviceName(device, memory);
            }
            AppendFb6Trailer(out, got, name, page);
            break;
        }
        default:
            break;
        }
        if (!plat::WriteFileAtomic(target, out)) return Tell("Cannot open file " + path);
        path = NextFileName(path, format == fmtGk && gkFirst);
        if (format == fmtGk) gkFirst = false;
        // Addresses wrap at 64K: >E000 plus >2000 continues at >0000.
        start = (start + chunk) & 0xFFFF;
    }
}
