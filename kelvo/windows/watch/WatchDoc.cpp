#include "kelvo/windows/watch/WatchDoc.h"

#include "kelvo/windows/watch/WatchFile.h"
#include "kelvo/windows/watch/WatchView.h"
#include "platform/Archive.h"

namespace kelvo {

bool CWatchDoc::OnSaveDocument(const std::filesystem::path& path) {
    m_savePath = path;
    return CDocument::OnSaveDocument(path);
}

void CWatchDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) {
        m_rows = WatchFile::Read(ar);
        return;
    }
    auto* view = dynamic_cast<CWatchView*>(FirstView());
    if (!view) return;
    view->Pull();
    const auto& rows = view->Model().m_rows;
    if (PathHasExtension(m_savePath, ".wtc")) {
        WatchFile::Write(ar, rows);
    } else {
        const std::string report = WatchFile::Report(rows);
        ar.Write(report.data(), report.size());
    }
}

}  // namespace kelvo
