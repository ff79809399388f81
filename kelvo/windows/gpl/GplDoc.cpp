#include "kelvo/windows/gpl/GplDoc.h"

#include "kelvo/windows/gpl/GplView.h"
#include "platform/Archive.h"

namespace kelvo {

void CGplDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) {
        if (!CGplModel::ReadFile(ar, m_file)) return;
        m_loaded = 1;
        // The fields cut a longer text, and a save writes what they hold.
        for (const std::string& t : m_file.texts)
            if (t.size() > static_cast<std::size_t>(CGplModel::kFieldLength)) {
                TookPart("its fields hold only the first 8 characters of each text");
                break;
            }
        return;
    }
    auto* view = dynamic_cast<CGplView*>(FirstView());
    if (!view) return;
    view->Pull();
    const CGplModel& model = view->Model();
    if (SavingAs(".gpr")) {
        CGplModel::WriteFile(ar, model.ToFile());
    } else {
        const std::string report = model.TextReport();
        ar.Write(report.data(), report.size());
    }
}

void CGplDoc::OnAddingView(CView&) {
    auto* first = dynamic_cast<CGplView*>(FirstView());
    if (!first) return;
    first->Pull();
    m_file = first->Model().ToFile();
    m_loaded = 1;
}

}  // namespace kelvo
