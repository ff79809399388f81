/*
 * Moves the application's hit counters to and from an archive, with one detour: saving under a
 * ".bmp" name writes the view's map picture instead. After a successful load, whatever the
 * counters left out or altered is passed on through TookPart.
 */
#include "kelvo/windows/hitmap/HitmapDoc.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/windows/hitmap/HitmapView.h"
#include "platform/Archive.h"

namespace kelvo {

void CHitmapDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsStoring() && SavingAs(".bmp")) {
        // The map exactly as last drawn: the export does not draw again.
        auto* view = dynamic_cast<CHitmapView*>(FirstView());
        // Without a hit map view there is no picture, so nothing is written.
        if (!view) return;
        const std::vector<std::uint8_t> bitmap = view->Model().BitmapFile();
        ar.Write(bitmap.data(), bitmap.size());
        return;
    }
    m_app.m_hitCounts.Serialize(ar);
    // The record of left-out input describes a completed read.
    if (!ar.IsLoading() || ar.Failed()) return;
    const CHitCounts::LeftOut& left = m_app.m_hitCounts.LastReadLeftOut();
    if (left.afterEnd) TookPart("it read nothing after its \"_\" line");
    if (left.foreign) TookPart("it skipped lines that hold no counter");
    if (left.outOfRange) TookPart("it dropped the counts of VDP and CRU addresses from >4000 on, which have no counter");
    if (left.extraText) TookPart("it ignored text of counter lines past their address and count");
    if (left.longNumbers) TookPart("it read only the last four digits of longer numbers");
    if (left.wrapped) TookPart("counts given for one counter added up past >FFFF and came round");
}

}  // namespace kelvo
