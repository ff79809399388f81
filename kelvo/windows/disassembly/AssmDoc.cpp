#include "kelvo/windows/disassembly/AssmDoc.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/windows/disassembly/AssmCommentFile.h"
#include "kelvo/windows/disassembly/AssmModel.h"
#include "kelvo/windows/disassembly/AssmView.h"
#include "platform/Archive.h"

namespace kelvo {

void CAssmDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) {
        std::string text(ar.Remaining(), '\0');
        ar.Read(text.data(), text.size());
        if (!ReadCommentFile(text, m_app.m_comments)) ar.SetFailed();
        return;
    }
    auto* view = dynamic_cast<CAssmView*>(FirstView());
    if (!view) return;
    const std::string out = SavingAs(".cmt") ? WriteCommentFile(m_app.m_comments) : view->Model().Listing();
    ar.Write(out.data(), out.size());
}

}  // namespace kelvo
