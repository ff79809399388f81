#include "kelvo/windows/bus/BusDoc.h"

#include "kelvo/windows/bus/BusFile.h"
#include "kelvo/windows/bus/BusView.h"
#include "platform/Archive.h"

namespace kelvo {

void CBusDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) {
        std::string text(ar.Remaining(), '\0');
        ar.Read(text.data(), text.size());
        if (!BusFile::IsWhole(text)) {
            ar.SetFailed();
            return;
        }
        m_rows.clear();
        m_tab = BusFile::Read(text, m_rows);
        return;
    }
    auto* view = dynamic_cast<CBusView*>(FirstView());
    if (!view) return;
    view->Pull();
    const std::string text = BusFile::Write(view->Model().m_tab, view->Model().m_rows);
    ar.Write(text.data(), text.size());
}

}  // namespace kelvo
