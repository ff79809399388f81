/*
 * Holds the form logic shared by the load and dump dialogs and the command that loads memory
 * files. Selecting a file in the load dialog probes it, which fills address, size, flags, memory
 * and device from its header and trailer. Run shows the dialog, reads the file, writes its data to
 * the simulation, the remote console or both, logs the load, and can repeat while the flag word
 * announces another file. The start address of the first file is kept throughout and can become
 * the program counter at the end.
 */
#include "kelvo/engine/LoadMemory.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <cstdio>

namespace {

using strings::Hex4;

void Tell(const std::string& text) { plat::Prompt().Tell(text, "Kelvo", plat::PromptIcon::Warning); }

// A file's bytes; 0 when it cannot be read.
int ReadFile(const std::filesystem::path& path, ByteString& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return 0;
    return plat::ReadWholeFile(path, out) ? 1 : 0;
}

}  // namespace

// --- the fields shared with the dump dialog -------------------------------------------

void CMemFileForm::FillFiles(const std::vector<std::string>& recent) {
    m_files = recent;
    std::sort(m_files.begin(), m_files.end());
    m_selected = -1;
}

void CMemFileForm::ApplyFormatEffects() {
    m_flagsEnabled = m_format != fmtBin;
}

void CMemFileForm::RefillLists() {
    m_devices = DeviceEntries(m_memory, m_withNone);
    m_pageChoices = PageChoices(m_memory);
    m_pageLabel = PageLabel(m_memory);
    // Page and device go back to their defaults because both depend on the memory type just
    // listed.
    m_pageText = PageStart(m_memory);
    m_device = 0;
}

void CMemFileForm::SetFormat(int format) {
    m_format = format;
    ApplyFormatEffects();
    RefillLists();
}

void CMemFileForm::SetMemory(int memory) {
    m_memory = memory;
    // A format that cannot hold the new memory type falls back to binary: EA5 takes CPU memory,
    // GramKracker CPU and GROM. This comes before ApplyFormatEffects, which reads the format.
    if ((memory == spaceGrom && m_format == fmtEa5) ||
        (memory == spaceVdp && (m_format == fmtEa5 || m_format == fmtGk)))
        m_format = fmtBin;
    ApplyFormatEffects();
    RefillLists();
}

void CMemFileForm::Browse(const std::string& path, int locked, std::filesystem::path& workingFolder) {
    m_files.erase(std::remove(m_files.begin(), m_files.end(), path), m_files.end());
    m_files.insert(m_files.begin(), path);
    if (!locked) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty()) workingFolder = folder;
        m_folder = workingFolder;
    }
    // Select is virtual, so the load or dump dialog reads the file here; the folder is set first
    // because the path is resolved against it.
    Select(0);
}

void CMemFileForm::Select(int index) {
    m_selected = index;
    m_path = index >= 0 && index < static_cast<int>(m_files.size()) ? m_files[index] : std::string();
}

std::filesystem::path CMemFileForm::Resolved() const { return plat::ResolveIn(m_folder, m_path); }

// Copies header values into the fields and returns 0 only when the file is too short. It sets
// m_memory without rebuilding the lists, so the caller must run SetMemory afterwards. A bad
// trailer is reported but still returns 1, with trailerOk false.
int CMemFileForm::TakeHeader(const ByteString& file, Fb6Trailer* trailer, bool* trailerOk) {
    // Six header bytes and at least one of data.
    if (file.size() < 7) {
        Tell("File too small");
        return 0;
    }
    const MemFileHeader h = ReadHeader(file);
    m_flagsText = Hex4(h.flag);
    m_addressText = Hex4(h.address);
    m_sizeText = Hex4(h.size);
    if (m_format == fmtEa5) m_memory = spaceCpu;
    if (m_format == fmtGk) {
        const int type = h.flag & 0xFF;
        if (GkTypeSpace(type) >= 0) m_memory = GkTypeSpace(type);
        if (std::string w = GkTypeWarning(type, h.address); !w.empty()) Tell(w);
    }
    if (m_format == fmtFb6 && trailer) {
        *trailerOk = ReadFb6Trailer(file, h.size, *trailer) != 0;
        if (!*trailerOk) Tell("Wrong file format " + m_path);
    }
    return 1;
}

// --- the load dialog ------------------------------------------------------------------

void CLoadDlgModel::Open(const std::vector<std::string>& recent, const std::string& followingPath) {
    FillFiles(recent);
    ApplyFormatEffects();
    RefillLists();
    if (!followingPath.empty()) {
        // A following file need not be in the list, so nothing is selected and a failed probe
        // removes no entry.
        m_selected = -1;
        m_path = followingPath;
        Probe(followingPath);
    } else if (!m_files.empty()) {
        Select(0);
    }
}

void CLoadDlgModel::Select(int index) {
    CMemFileForm::Select(index);
    if (m_selected >= 0) Probe(m_path);
}

int CLoadDlgModel::TrailerDevice(CSimulator& sim, const std::string& name, int memory, int device) {
    const int d = sim.DeviceFromName(name);
    if (d < 1) return device;
    if (memory == spaceCpu) return d;
    // Devices 7 to 10 are entries 1 to 4 of the GROM list, so 8 becomes 2; others keep the given
    // choice.
    if (memory == spaceGrom) return d >= 7 && d <= 10 ? d - 6 : device;
    return device;
}

void CLoadDlgModel::Probe(const std::string& path) {
    ByteString file;
    if (!ReadFile(plat::ResolveIn(m_folder, path), file)) {
        Tell("Cannot open file " + path);
        // The entry goes when it is the very path that failed, not when a following file was
        // probed.
        if (m_selected >= 0 && m_selected < static_cast<int>(m_files.size()) && m_files[m_selected] == path) {
            m_files.erase(m_files.begin() + m_selected);
            m_selected = -1;
            // The list now selects nothing; the dialog must not show the gone name again.
            m_path.clear();
        }
        return;
    }
    if (file.empty()) {
        Tell("File is empty");
        return;
    }
    m_format = FormatFromPath(path, m_format);
    Fb6Trailer trailer;
    bool trailerOk = false;
    if (m_format != fmtBin && !TakeHeader(file, &trailer, &trailerOk)) return;
    if (m_format == fmtBin) {
        // A plain dump has no header: its size is its length, and an address that came
        // from the header of the file chosen before is no address of this one.  An address
        // the user gave a dump stays for the next.
        m_sizeText = Hex4(static_cast<int>(std::min<std::size_t>(file.size(), 0xFFFF)));
        if (m_headerFields) m_addressText.clear();
        m_flagsText.clear();
    }
    m_headerFields = m_format != fmtBin;
    const int memory = m_memory;
    ApplyFormatEffects();
    // SetMemory resets the device to the first entry, so the trailer's device has to be applied
    // after it.
    SetMemory(memory);
    if (trailerOk && !trailer.device.empty() && m_sim)
        m_device = TrailerDevice(*m_sim, trailer.device, m_memory, m_device);
}

// --- the command ----------------------------------------------------------------------

void CLoadMemory::Run(const std::function<bool(CLoadDlgModel&)>& showDialog) {
    CSimulator& sim = m_app.Simulator();
    CSimMemorySystem simulation(sim);
    CLoadDlgModel dlg;
    dlg.m_sim = &sim;
    dlg.m_folder = m_app.m_workingFolder;
    std::vector<std::string>& recent = m_app.m_recentFiles[0];

    int entry = -1;
    bool following = false;
    bool gkFirst = true;
    std::string path;
    for (;;) {
        // With m_nextFile 0, files after the first load under the settings of the first dialog;
        // otherwise the dialog opens again with the next name.
        if (!(following && dlg.m_nextFile == 0)) {
            dlg.m_folder = m_app.m_workingFolder;
            dlg.Open(recent, following ? path : std::string());
            if (!showDialog(dlg)) return;
            recent = dlg.m_files;
            path = dlg.m_path;
            dlg.m_folder = m_app.m_workingFolder;
        }
        const bool toSim = dlg.m_system == 0 || dlg.m_system == 2;
        const bool toRemote = dlg.m_system == 1 || dlg.m_system == 2;
        if (path.empty()) {
            Tell("No file name");
            return;
        }
        if (toRemote && !m_remote) {
            Tell("The TI-99/4A cannot be reached");
            return;
        }
        ByteString file;
        if (!ReadFile(plat::ResolveIn(m_app.m_workingFolder, path), file)) {
            Tell("Cannot open file " + path);
            return;
        }
        if (file.empty()) {
            Tell("File is empty");
            return;
        }
        const int format = dlg.m_format;
        int address = ParseNumber(dlg.m_addressText);
        int size = ParseNumber(dlg.m_sizeText);
        int flag = ParseNumber(dlg.m_flagsText);
        int page = IsCurrentText(dlg.m_pageText) ? -1 : ParseNumber(dlg.m_pageText);
        int device = dlg.m_device;
        // A binary file has no header to supply a missing address or size.
        if (format == fmtBin && (address < 0 || size < 0)) {
            Tell("Binary format requires valid address and size");
            return;
        }
        if (format != fmtBin && file.size() < 7) {
            Tell("File too small");
            return;
        }
        const MemFileHeader h = ReadHeader(file);
        if (following && dlg.m_nextFile == 0) {
            // The dialog's texts belong to the first file, so for a later one its own header
            // counts.
            address = h.address;
            size = h.size;
            flag = h.flag;
        } else {
            // Typed values win over the header; one that does not parse comes from the header, and
            // so does a flag of 0.
            if (size < 0) size = h.size;
            if (address < 0) address = h.address;
            if (flag <= 0) flag = h.flag;
        }
        if (entry < 0) entry = address & 0xFFFF;
        const int dataAt = format == fmtBin ? 0 : 6;
        // Never more than the file holds behind its header: 8198 bytes with a 6-byte header leave
        // 8192.
        size = std::min(size, static_cast<int>(file.size()) - dataAt);
        if (format == fmtFb6) {
            // The trailer sits after the data the header announces, whatever was asked.
            Fb6Trailer trailer;
            if (!ReadFb6Trailer(file, h.size, trailer)) {
                Tell("Wrong file format " + path);
                return;
            }
            // Keeps the trailer from being loaded as data when a larger size was typed.
            size = std::min(size, h.size);
            if (trailer.page >= 0) page = trailer.page;
            if (!trailer.device.empty())
                device = CLoadDlgModel::TrailerDevice(sim, trailer.device, dlg.m_memory, device);
        }
        // A negative size would put the end iterator before the start.
        const ByteString data(file.begin() + dataAt, file.begin() + dataAt + std::max(size, 0));
        const int count = static_cast<int>(data.size());
        if (toSim) simulation.WriteBlock(data, dlg.m_memory, address, count, device, page);
        // A remote failure ends the command before this file is logged; the simulation may already
        // have been written.
        if (toRemote && m_remote->WriteBlock(data, dlg.m_memory, address, count, device, page) < 0) return;
        for (CTraceLog* log : {&m_app.m_traceLog, &m_app.m_patchLog}) {
            if (toSim) log->LogFileLoaded(false, dlg.m_memory, address, device, page, count, path);
            if (toRemote) log->LogFileLoaded(true, dlg.m_memory, address, device, page, count, path);
        }
        if (format == fmtBin) {
            // A binary load does not move the program counter, whatever the dialog asked.
            dlg.m_placePc = false;
            break;
        }
        path = NextFileName(path, format == fmtGk && gkFirst);
        if (format == fmtGk) gkFirst = false;
        // The high byte of the flag says whether more files follow: >FF09 goes on, >0009 stops.
        if (dlg.m_nextFile == 1 || (flag & 0xFF00) == 0) break;
        following = true;
    }
    if (dlg.m_placePc) {
        const bool toSim = dlg.m_system == 0 || dlg.m_system == 2;
        const bool toRemote = dlg.m_system == 1 || dlg.m_system == 2;
        // The registers are given as WP, PC, ST, and only the PC gets a value here.
        if (toSim) simulation.SetRegisters(-1, entry, -1);
        if (toRemote) m_remote->SetRegisters(-1, entry, -1);
    }
    m_app.UpdateAllDocuments(true);
}
