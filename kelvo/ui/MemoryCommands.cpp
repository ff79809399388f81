/*
 * Turns five menu commands into dialogs and the work behind them. Four share one pattern: an
 * engine object is given the application and the console, and runs with a callback that shows the
 * dialog on its model and answers whether it was accepted. The options command shows its sheet
 * directly and then passes the new settings on.
 */
#include "kelvo/ui/MemoryCommands.h"

#include "kelvo/engine/Branch.h"
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/DisassembleToFile.h"
#include "kelvo/engine/DumpMemory.h"
#include "kelvo/engine/LoadMemory.h"
#include "kelvo/engine/OptionsPages.h"
#include "kelvo/engine/Translators.h"
#include "kelvo/ui/BranchDlg.h"
#include "kelvo/ui/DisassDlg.h"
#include "kelvo/ui/MemFileDlg.h"
#include "kelvo/ui/OptionsSheet.h"

namespace kelvo {

namespace {
// Must list the same ids as the cases of OnCommand; an id missing here would still run, but its
// update would go unanswered.
constexpr int kHandled[] = {cmd::LoadMemory, cmd::DumpMemory, cmd::DisassembleMemory, cmd::Branch, cmd::Options};
}

bool CMemoryCommands::OnCommand(int id) {
    switch (id) {
    case cmd::LoadMemory: OnLoadMemory(); return true;
    case cmd::DumpMemory: OnDumpMemory(); return true;
    case cmd::DisassembleMemory: OnDisassemble(); return true;
    case cmd::Branch: OnBranch(); return true;
    case cmd::Options: OnOptions(); return true;
    default: return false;
    }
}

bool CMemoryCommands::OnUpdateCommand(int id, CCmdUI& ui) {
    for (int h : kHandled)
        if (h == id) {
            // Branch is enabled while m_system is not 0; the other four are enabled regardless.
            ui.Enable(id != cmd::Branch || m_app.m_system != 0);
            return true;
        }
    return false;
}

void CMemoryCommands::OnLoadMemory() {
    // The dialog lives inside the callback and edits the model by reference, so the user's input
    // is in the model when the answer goes back.
    CLoadMemory(m_app, m_remote).Run([this](CLoadDlgModel& model) {
        CLoadDlg dlg(model, m_app.m_options.m_locked, m_app.m_workingFolder, m_parent);
        return dlg.exec() == QDialog::Accepted;
    });
}

void CMemoryCommands::OnDumpMemory() {
    CDumpMemory(m_app, m_remote).Run([this](CDumpDlgModel& model) {
        CDumpDlg dlg(model, m_app.m_options.m_locked, m_app.m_workingFolder, m_parent);
        return dlg.exec() == QDialog::Accepted;
    });
}

void CMemoryCommands::OnDisassemble() {
    CDisassembleToFile(m_app, m_remote).Run([this](CDisassDlgModel& model) {
        CDisassDlg dlg(model, m_app.m_options.m_locked, m_app.m_workingFolder, m_parent);
        return dlg.exec() == QDialog::Accepted;
    });
}

void CMemoryCommands::OnBranch() {
    CBranch(m_app, m_remote, m_cruTable).Run([this](CBranchDlgModel& model) {
        CBranchDlg dlg(model, m_parent);
        return dlg.exec() == QDialog::Accepted;
    });
}

void CMemoryCommands::OnOptions() {
    if (!COptionsSheet::Run(m_app.m_options, m_app.m_simulationFolder, m_app.m_workingFolder, m_parent,
                            m_app.Remote()))
        return;
    // Reached after OK. The notation and the remote options are passed on before the documents are
    // updated, so that the update meets the new settings.
    ApplyNotation(m_app.m_options, TheTranslators().m_notation);
    m_app.ApplyRemoteOptions();
    m_app.UpdateAllDocuments(true);
}

}  // namespace kelvo
