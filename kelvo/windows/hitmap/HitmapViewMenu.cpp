// The Hit map window's context menu (menu 206), by mouse on the map and by the keyboard's
// menu key on the "Address:" field's cell: it points the other windows at the picked
// address, sets a breakpoint there or wipes counters.
#include "kelvo/windows/hitmap/HitmapView.h"

#include "kelvo/common/Number.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/windows/breakpoints/BpView.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "kelvo/windows/disassembly/AssmView.h"
#include "kelvo/windows/memory/MemView.h"
#include "kelvo/windows/watch/WatchView.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace kelvo {

namespace {

// The position is the item's number in three more places: the enable flags in ContextMenuAt, the
// switch in RunMenuItem and the separator in BuildMenu. A new item has to be added to all of them
// and to the size of m_items.
const char* const kItems[] = {"Disassemble", "View memory", "Peek address", "Set breakpoint", "Wipe shown",
                              "Wipe selection"};

}  // namespace

// Builds the menu once; the view owns it and ContextMenuAt only enables and disables its items.
// Each action captures its own i by value.
void CHitmapView::BuildMenu() {
    m_menu = new QMenu("Context", this);
    for (int i = 0; i < 6; ++i) {
        if (i == 4) m_menu->addSeparator();
        m_items[i] = m_menu->addAction(kItems[i]);
        connect(m_items[i], &QAction::triggered, this, [this, i] { RunMenuItem(i); });
    }
}

// Pulls first, so that OpenMenu judges the current form. The caller shows the returned menu but
// does not own it.
QMenu* CHitmapView::ContextMenuAt(int x, int y) {
    Pull();
    const CHitmapModel::MenuState s = m_model.OpenMenu(x, y);
    const bool on[] = {s.disassemble, s.viewMemory, s.peek, s.breakpoint, s.wipeShown, s.wipeSelection};
    for (int i = 0; i < 6; ++i) m_items[i]->setEnabled(on[i]);
    return m_menu;
}

void CHitmapView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = m_map->mapFrom(this, event->pos());
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard the menu opens on the cell of the "Address:" field.
        Pull();
        // A copy, so that whatever GetNumber does to its text stays out of the model's field.
        std::string from = m_model.m_rangeFrom;
        const int a = GetNumber(NumberVariant::Options, from, from, 4).value;
        const int n = a - m_model.m_now.start, z = m_model.m_now.zoom;
        // Turns the distance from the map's start into a cell and the cell into pixels. With start
        // >2000, address >2105, zoom 3 and 32 cells a row, n is 261, so column 5 and row 8 give
        // the point (40, 64). An unreadable address, or one before the start, gives (-1, -1),
        // which is off the map.
        at = a >= 0 && n >= 0 ? QPoint((n % m_model.CellsPerRow()) << z, (n / m_model.CellsPerRow()) << z)
                              : QPoint(-1, -1);
    }
    // popup returns at once; a chosen item arrives later through its triggered signal.
    ContextMenuAt(at.x(), at.y())->popup(event->globalPos());
}

bool CHitmapView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_map && event->type() == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        // The event's position is relative to the map, while contextMenuEvent expects the view's
        // coordinates and converts them back. Returning true ends the handling here, so the
        // request does not reach the view a second time.
        QContextMenuEvent mine(e->reason(), m_map->mapTo(this, e->pos()), e->globalPos());
        contextMenuEvent(&mine);
        return true;
    }
    return CView::eventFilter(watched, event);
}

// Works on the pick that OpenMenu left in the model. Where a window helper returns null, the item
// does nothing.
void CHitmapView::RunMenuItem(int item) {
    switch (item) {
    case 0:
        if (CAssmView* v = DisassemblyWindowToShow(m_docs)) {
            const auto [language, address] = m_model.DisassembleRequest();
            v->GoTo(language, address);
        }
        break;
    case 1: {
        const auto [space, address] = m_model.MemoryRequest();
        // A negative space means that there is no memory to show, so no window is asked for.
        if (space < 0) break;
        if (CMemView* v = MemoryWindowToShow(m_docs)) v->ShowMemory(-1, space, address, 0, -1);
        break;
    }
    case 2:
        if (CWatchView* v = WatchWindowToShow(m_docs)) v->EditWatch(1, m_model.PeekExpression());
        break;
    case 3:
        if (CBpView* v = BreakpointsWindowToShow(m_docs)) {
            const CHitmapModel::BreakpointRequest r = m_model.BreakpointRequestNow();
            v->EditBreakpoint(nullptr, r.type, r.address, r.read, r.write);
            m_app.UpdateAllDocuments(true);
        }
        break;
    case 4:
        m_model.WipeShown(m_app.m_hitCounts);
        DrawHitmap();
        break;
    case 5:
        // Takes the form as it stands at the moment of the wipe, including the address fields.
        Pull();
        m_model.WipeSelection(m_app.m_hitCounts);
        DrawHitmap();
        break;
    default:
        break;
    }
}

}  // namespace kelvo
