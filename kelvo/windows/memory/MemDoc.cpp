/*
 * Saves by writing the text of the first view's model to the archive; loading leaves the archive
 * unread.
 */
#include "kelvo/windows/memory/MemDoc.h"

#include "kelvo/windows/memory/MemView.h"
#include "platform/Archive.h"

namespace kelvo {

void CMemDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) return;  // the window always shows live memory
    auto* view = dynamic_cast<CMemView*>(FirstView());
    // With no view, or a first view of another type, nothing is written.
    if (!view) return;
    view->Pull();
    const std::string text = view->Model().SaveText();
    ar.Write(text.data(), text.size());
}

}  // namespace kelvo
