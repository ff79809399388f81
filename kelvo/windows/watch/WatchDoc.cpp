/*
 * Saves and loads the watch rows: loading fills m_rows, while saving pulls the first view and
 * writes its model's rows, so m_rows is not what gets saved. A second view starts from a fresh
 * copy of the first one's rows.
 */
#include "kelvo/windows/watch/WatchDoc.h"

#include "kelvo/windows/watch/WatchFile.h"
#include "kelvo/windows/watch/WatchView.h"
#include "platform/Archive.h"

namespace kelvo {

void CWatchDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) {
        bool dropped = false;
        m_rows = WatchFile::Read(ar, &dropped);
        if (dropped) TookPart("it loaded only the first 53 variables");
        return;
    }
    auto* view = dynamic_cast<CWatchView*>(FirstView());
    if (!view) return;
    view->Pull();
    const auto& rows = view->Model().m_rows;
    if (SavingAs(".wtc")) {
        WatchFile::Write(ar, rows);
    } else {
        const std::string report = WatchFile::Report(rows);
        ar.Write(report.data(), report.size());
    }
}

void CWatchDoc::OnAddingView(CView&) {
    auto* first = dynamic_cast<CWatchView*>(FirstView());
    if (!first) return;
    first->Pull();
    m_rows = first->Model().m_rows;
    // Selection stays with the first window.
    for (CWatchModel::Row& r : m_rows) r.selected = false;
}

}  // namespace kelvo
