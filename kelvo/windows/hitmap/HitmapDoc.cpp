#include "kelvo/windows/hitmap/HitmapDoc.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/windows/hitmap/HitmapView.h"
#include "platform/Archive.h"

namespace kelvo {

void CHitmapDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsStoring() && SavingAs(".bmp")) {
        // The map exactly as last drawn: the export does not draw again.
        auto* view = dynamic_cast<CHitmapView*>(FirstView());
        if (!view) return;
        const std::vector<std::uint8_t> bitmap = view->Model().BitmapFile();
        ar.Write(bitmap.data(), bitmap.size());
        return;
    }
    m_app.m_hitCounts.Serialize(ar);
}

}  // namespace kelvo
