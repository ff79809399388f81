#include "kelvo/windows/watch/WatchDoc.h"

#include "kelvo/windows/watch/WatchFile.h"
#include "kelvo/windows/watch/WatchView.h"
#include "platform/Archive.h"

namespace kelvo {

void CWatchDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) {
        bool dropped = false;
        m_rows = WatchFile::Read(ar, &dropped);
        if (dropped) TookPart("its first 53 variables");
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

}  // namespace kelvo
