/*
 * Runs both directions of the document through one Serialize: loading merges the text straight
 * into m_app.m_comments and needs no view, while storing needs a CAssmView as first view,
 * whichever of the two formats is written.
 */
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
        CommentFileLeftOut left;
        // ReadCommentFile touches the map only once it has reached the "_" line, so a load that
        // fails here leaves m_comments as it was.
        if (!ReadCommentFile(text, m_app.m_comments, &left)) {
            ar.SetFailed();
            return;
        }
        if (left.afterEnd) TookPart("it read nothing after its \"_\" line");
        if (left.unnamed) TookPart("it skipped lines that name no comment");
        if (left.cut) TookPart("it took some comments only from the tenth character of their line on");
        if (left.overwritten) TookPart("it kept only the last of the comments given for one key");
        return;
    }
    auto* view = dynamic_cast<CAssmView*>(FirstView());
    if (!view) return;
    const std::string out = SavingAs(".cmt") ? WriteCommentFile(m_app.m_comments) : view->Model().Listing();
    ar.Write(out.data(), out.size());
}

}  // namespace kelvo
