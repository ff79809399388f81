// The workspace file: what one run of the debugger hands to the next.  The whole file
// goes through one archive, read whole before anything of it is applied.
#include "kelvo/engine/DebuggerApp.h"

#include "kelvo/engine/RemoteOptions.h"
#include "kelvo/engine/WindowSection.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kMagic = "KelvoWrk1.1";
// The file keeps at most this many names of each recent-file list.
constexpr std::uint32_t kListEntries = 10;
constexpr int kCruTableEntries = 16;

void Complain(const std::string& text) { plat::Prompt().Tell(text, "Kelvo", plat::PromptIcon::Warning); }

void TransferPlacement(plat::CArchive& ar, CFramePlacement& p) {
    for (std::int32_t* v : {&p.show, &p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom})
        ar.Transfer(*v);
}

}  // namespace

bool SerializeNoWindows(plat::CArchive& ar) {
    if (ar.IsStoring()) {
        for (const char* type : WindowTypeWords()) {
            ar.WriteString(type);
            ar.WriteString(kWindowGroupEnd);
        }
        return true;
    }
    // Without windows no type can read a window's record, so only empty groups pass.
    return WalkWindowSection(ar, {});
}

bool CAppShell::SerializeWindows(plat::CArchive& ar, const std::filesystem::path&, int* loading) {
    if (loading) *loading = 1;
    const bool whole = SerializeNoWindows(ar);
    if (loading) *loading = 0;
    return whole;
}

bool CAppShell::CheckWindows(plat::CArchive& ar) { return SerializeNoWindows(ar); }

bool CAppShell::ChooseWorkspaceFile(bool, const std::filesystem::path&, std::filesystem::path&,
                                    std::filesystem::path&) {
    return false;
}

// --- saving ------------------------------------------------------------------------------

int CDebuggerApp::SaveWorkspace(const std::filesystem::path& path) {
    const std::filesystem::path file = path.empty() ? m_workspacePath : path;
    plat::CArchive ar;
    ar.WriteString(kMagic);
    m_options.Serialize(ar);
    m_traceLog.Serialize(ar);
    m_patchLog.Serialize(ar);
    for (const std::vector<std::string>& list : m_recentFiles) {
        const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(list.size()), kListEntries);
        ar.WriteValue<std::uint32_t>(n);
        for (std::uint32_t i = 0; i < n; ++i) ar.WriteString(list[i]);
    }
    m_sim.SerializeDevices(ar, 1);
    if (m_pRemote) {
        m_pRemote->SerializeCruTable(ar, 1);
    } else {
        for (int v : CRemoteSystem::kDefaultCruTable) ar.WriteValue<std::int32_t>(v);
    }
    CFramePlacement placement = m_shell ? m_shell->GetFramePlacement() : CFramePlacement{};
    TransferPlacement(ar, placement);
    if (m_shell) m_shell->SerializeWindows(ar, m_workingFolder, nullptr);
    else SerializeNoWindows(ar);
    ar.WriteString(kWindowSectionEnd);
    if (!ar.SaveToFile(file)) {
        Complain("Can't create file " + file.string());
        return 0;
    }
    return 1;
}

// --- loading -----------------------------------------------------------------------------

bool CDebuggerApp::ReadWorkspaceParts(plat::CArchive& ar, const WorkspaceFlags& apply, bool placementToo,
                                      CFramePlacement& placement) {
    COptions options = m_options;
    options.Serialize(ar);
    if (ar.Failed()) return false;
    if (apply.options) {
        m_options = options;
        ApplyNotation();
        SyncContext();
        if (m_pRemote) {
            // Time-out and breakpoint XOP wait for the next OK of the Options sheet.
            GiveLinkLines(m_pRemote->m_link, m_options);
            m_pRemote->m_link.Open(0);
        }
    }

    CTraceLog scratchTrace, scratchPatch;
    (apply.trace ? m_traceLog : scratchTrace).Serialize(ar);
    (apply.trace ? m_patchLog : scratchPatch).Serialize(ar);
    if (ar.Failed()) return false;
    if (apply.trace) SyncContext();

    for (std::vector<std::string>& list : m_recentFiles) {
        const std::uint32_t n = ar.ReadValue<std::uint32_t>();
        // The file never holds more; a larger count is damage, not a list.
        if (ar.Failed() || n > kListEntries) {
            ar.SetFailed();
            return false;
        }
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < n; ++i) names.push_back(ar.ReadString());
        if (ar.Failed()) return false;
        if (apply.recent) list = std::move(names);
    }

    m_sim.SerializeDevices(ar, apply.devices);
    if (ar.Failed()) return false;
    if (m_pRemote) {
        m_pRemote->SerializeCruTable(ar, apply.devices);
    } else {
        for (int i = 0; i < kCruTableEntries; ++i) ar.ReadValue<std::int32_t>();
    }
    if (ar.Failed()) return false;

    if (placementToo) {
        CFramePlacement p;
        TransferPlacement(ar, p);
        if (ar.Failed()) return false;
        placement = p;
    }
    return true;
}

int CDebuggerApp::LoadWorkspace(const std::filesystem::path& path) {
    const bool silent = path.empty();
    const std::filesystem::path file = silent ? m_workspacePath : path;
    plat::CArchive ar;
    if (!plat::CArchive::LoadFromFile(file, ar)) {
        if (!silent) Complain("Can't open file " + file.string());
        return 0;
    }
    if (ar.ReadString() != kMagic || ar.Failed()) {
        Complain("Wrong file format " + file.string());
        return 0;
    }
    // The options in force now decide; the flags the file holds govern later loads.
    WorkspaceFlags flags;
    flags.options = m_options.m_loadOptions;
    flags.trace = m_options.m_loadTrace;
    flags.recent = m_options.m_loadRecent;
    flags.devices = m_options.m_loadDevices;
    flags.windows = m_options.m_loadWindows;

    // A first reading applies nothing, so that a file cut short or damaged anywhere in
    // what the load reads changes nothing at all: the windows stay as they are too.
    CFramePlacement placement;
    plat::CArchive check = ar;
    const bool whole = ReadWorkspaceParts(check, WorkspaceFlags{}, flags.windows != 0, placement) &&
                       (!flags.windows || (m_shell ? m_shell->CheckWindows(check) : SerializeNoWindows(check)));
    if (!whole) {
        Complain("Wrong file format " + file.string());
        return 0;
    }
    // Re-creating the windows closes every document: their questions come before
    // anything changes, and Cancel abandons the load.
    if (flags.windows && m_shell && !m_shell->SaveAllModified()) return 0;

    m_workspacePath = file;
    ReadWorkspaceParts(ar, flags, flags.windows != 0, placement);
    if (flags.devices && m_shell) m_shell->ReactivateDevicePage();
    if (!flags.windows) return 1;
    if (m_shell) m_shell->SetFramePlacement(placement);
    // Where a window type's records could not be checked without its views, the section
    // applies as far as it reads, and a damaged rest is still said.
    m_loadingWorkspace = 1;
    const bool windows = m_shell ? m_shell->SerializeWindows(ar, m_workingFolder, &m_loadingWorkspace)
                                 : SerializeNoWindows(ar);
    m_loadingWorkspace = 0;
    if (!windows) Complain("Wrong file format " + file.string());
    return 1;
}

// --- commands and the exit check ---------------------------------------------------------

void CDebuggerApp::FollowDialogFolder(const std::filesystem::path& lastFolder) {
    if (!m_options.m_locked && !lastFolder.empty()) m_workingFolder = lastFolder;
}

void CDebuggerApp::OnSaveWorkspaceAs() {
    if (!m_shell) return;
    std::filesystem::path file, lastFolder;
    const bool ok = m_shell->ChooseWorkspaceFile(true, m_workingFolder, file, lastFolder);
    if (ok && !file.empty()) SaveWorkspace(file);
    FollowDialogFolder(lastFolder);
}

void CDebuggerApp::OnOpenWorkspace() {
    if (!m_shell) return;
    std::filesystem::path file, lastFolder;
    const bool ok = m_shell->ChooseWorkspaceFile(false, m_workingFolder, file, lastFolder);
    if (!ok || file.empty()) {
        FollowDialogFolder(lastFolder);
        return;
    }
    // The stored windows' files are looked for where the dialog ended, as they were
    // saved beside the workspace; "Locked" then brings the working folder back.
    const std::filesystem::path before = m_workingFolder;
    const int locked = m_options.m_locked;
    if (!lastFolder.empty()) m_workingFolder = lastFolder;
    LoadWorkspace(file);
    if (locked) m_workingFolder = before;
}

bool CDebuggerApp::SaveAllModified() {
    const int when = m_options.m_saveWorkspace;
    bool save = when == 1;
    if (when == 2)
        save = plat::Prompt().Ask("Save workspace?", "Kelvo", plat::PromptButtons::YesNo,
                                  plat::PromptIcon::Question) == plat::PromptAnswer::Yes;
    if (save) SaveWorkspace({});
    const bool agreed = m_shell ? m_shell->SaveAllModified() : true;
    m_workingFolder = m_simulationFolder;
    return agreed;
}
