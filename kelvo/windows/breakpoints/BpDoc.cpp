#include "kelvo/windows/breakpoints/BpDoc.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/windows/breakpoints/BpFile.h"
#include "kelvo/windows/breakpoints/BpView.h"
#include "platform/Archive.h"

namespace kelvo {

bool CBpDoc::OnOpenDocument(const std::filesystem::path& path) {
    const bool ok = CDocument::OnOpenDocument(path);
    // The other windows show what the file entered (this one does at its initial update).
    m_app.UpdateAllDocuments(true);
    return ok;
}

void CBpDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) {
        CBpService service(m_app);
        BpsLeftOut left;
        if (!ReadBpsFile(ar, service, &left)) {
            ar.SetFailed();
            return;
        }
        if (left.noRemote) TookPart("it skipped its \"PC TI-99/4A\" breakpoints, as there is no remote system");
        if (left.cancelled) TookPart("its loading was cancelled before all its breakpoints were entered");
        return;
    }
    auto* view = dynamic_cast<CBpView*>(FirstView());
    if (!view) return;
    // A row whose breakpoint went since the list was filled is not written: its object is gone.
    std::vector<CBpModel::Row> rows;
    const CBpModel& model = view->Model();
    for (int i = 0; i < static_cast<int>(model.m_rows.size()); ++i)
        if (model.Live(i)) rows.push_back(model.m_rows[static_cast<std::size_t>(i)]);
    if (SavingAs(".bp")) {
        WriteBpsFile(ar, rows);
    } else {
        const std::string report = BpReport(rows);
        ar.Write(report.data(), report.size());
    }
}

void CBpDoc::OnAddingView(CView& added) {
    auto* first = dynamic_cast<CBpView*>(FirstView());
    auto* view = dynamic_cast<CBpView*>(&added);
    // The filter of the first window's rows, which its save writes: a box the user
    // changed without a refresh does not filter them yet.
    if (first && view) view->Model().m_boxes = first->Model().m_boxes;
}

}  // namespace kelvo
