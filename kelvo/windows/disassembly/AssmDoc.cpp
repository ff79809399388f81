#include "kelvo/windows/disassembly/AssmDoc.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/windows/disassembly/AssmModel.h"
#include "kelvo/windows/disassembly/AssmView.h"
#include "platform/Archive.h"

namespace kelvo {

bool CAssmDoc::OnSaveDocument(const std::filesystem::path& path) {
    m_savePath = path;
    return CDocument::OnSaveDocument(path);
}

void CAssmDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) {
        std::string text(ar.Remaining(), '\0');
        ar.Read(text.data(), text.size());
        ReadCommentFile(text, m_app.m_comments);
        return;
    }
    auto* view = dynamic_cast<CAssmView*>(FirstView());
    if (!view) return;
    const std::string out = PathHasExtension(m_savePath, ".cmt") ? WriteCommentFile(m_app.m_comments)
                                                                 : view->Model().Listing();
    ar.Write(out.data(), out.size());
}

}  // namespace kelvo
