// The Memory window's range commands of the Edit menu: the dialog, then the walk.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/windows/memory/CopyFindDlg.h"
#include "kelvo/windows/memory/MemView.h"

namespace kelvo {

// Pull comes before Preset, since Preset works out the dialog's starting values from m_model. A
// cancelled dialog returns before Accept, so its choices don't reach m_copyFind; after OK it is
// Accept that decides whether the command runs.
bool CMemView::RunCopyFindDialog(int mode) {
    Pull();
    CCopyFindDlg dlg(this, m_copyFind, m_copyFind.Preset(mode, m_model));
    if (dlg.exec() != QDialog::Accepted) return false;
    return m_copyFind.Accept(dlg.Choices());
}

// True means the command was handled, not that it did its work: a cancelled dialog also gives
// true, so CView doesn't get the id.
bool CMemView::OnCommand(int id) {
    switch (id) {
    case cmd::MemoryCopy:
        if (RunCopyFindDialog(CCopyFindModel::mCopy)) m_copyFind.Copy();
        return true;
    case cmd::MemoryCompare:
        if (RunCopyFindDialog(CCopyFindModel::mCompare)) m_copyFind.Compare();
        return true;
    case cmd::CompareAgain: m_copyFind.Compare(); return true;
    case cmd::EditFind:
        if (RunCopyFindDialog(CCopyFindModel::mFind)) m_copyFind.Find();
        return true;
    case cmd::FindAgain: m_copyFind.Find(); return true;
    case cmd::EditReplace: m_copyFind.Replace(); return true;
    case cmd::ReplaceAll: m_copyFind.ReplaceAll(); return true;
    default: return CView::OnCommand(id);
    }
}

bool CMemView::OnUpdateCommand(int id, CCmdUI& ui) {
    switch (id) {
    case cmd::MemoryCopy:
    case cmd::MemoryCompare:
    case cmd::EditFind: ui.Enable(true); return true;
    // The "again" commands go on from a dialog that has run in this window.
    case cmd::CompareAgain: ui.Enable(m_copyFind.m_compareReady); return true;
    case cmd::FindAgain: ui.Enable(m_copyFind.m_findReady); return true;
    case cmd::EditReplace:
    // Both replace commands act on what a find left behind, so they stay disabled while the find
    // state is fsNone.
    case cmd::ReplaceAll: ui.Enable(m_copyFind.m_findState != CCopyFindModel::fsNone); return true;
    default: return CView::OnUpdateCommand(id, ui);
    }
}

}  // namespace kelvo
