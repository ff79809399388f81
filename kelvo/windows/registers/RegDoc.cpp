/*
 * Saves the first Registers view's texts or report, and holds loaded or copied texts until a new
 * view takes them over.
 */
#include "kelvo/windows/registers/RegDoc.h"

#include "kelvo/windows/registers/RegView.h"
#include "platform/Archive.h"

namespace kelvo {

void CRegDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) {
        if (CRegModel::ReadFile(ar, m_texts)) m_loaded = 1;
        return;
    }
    auto* view = dynamic_cast<CRegView*>(FirstView());
    if (!view) return;
    CRegModel& model = view->Model();
    // Text typed but still only in the widgets must reach the model before either form is written.
    view->Pull();
    if (SavingAs(".rgs")) {
        CRegModel::WriteFile(ar, model.m_texts);
    } else {
        std::string report = model.TextReport();
        ar.Write(report.data(), report.size());
    }
}

void CRegDoc::OnAddingView(CView&) {
    auto* first = dynamic_cast<CRegView*>(FirstView());
    if (!first) return;
    first->Pull();
    m_texts = first->Model().m_texts;
    m_loaded = 1;
}

}  // namespace kelvo
