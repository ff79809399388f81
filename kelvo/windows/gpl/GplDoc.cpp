#include "kelvo/windows/gpl/GplDoc.h"

#include "kelvo/windows/gpl/GplView.h"
#include "platform/Archive.h"

namespace kelvo {

void CGplDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) {
        if (CGplModel::ReadFile(ar, m_file)) m_loaded = 1;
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

}  // namespace kelvo
