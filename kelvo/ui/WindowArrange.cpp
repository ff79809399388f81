#include "kelvo/ui/WindowArrange.h"

#include "kelvo/ui/ChildFrame.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

namespace kelvo {

std::vector<QRect> TileRects(const std::vector<QSize>& sizes, int rowWidth) {
    std::vector<QRect> out;
    int x = 0, y = 0, rowHeight = 0;
    for (const QSize& s : sizes) {
        if (x > 0 && x + s.width() > rowWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        out.emplace_back(QPoint(x, y), s);
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
    }
    return out;
}

std::vector<QRect> CascadeRects(const std::vector<QSize>& sizes, int step) {
    std::vector<QRect> out;
    int at = 0;
    for (const QSize& s : sizes) {
        out.emplace_back(QPoint(at, at), s);
        at += step;
    }
    return out;
}

namespace {

// The outer size at which a window shows its whole form: what "Resize" gives it.
QSize WholeSize(QMdiSubWindow* w) {
    QSize s;
    if (auto* f = qobject_cast<CChildFrame*>(w)) s = f->WholeSize();
    return s.isValid() ? s : w->size();
}

std::vector<QMdiSubWindow*> Arranged(QMdiArea& area) {
    std::vector<QMdiSubWindow*> out;
    for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder)) {
        if (w->isHidden() || w->isMinimized()) continue;
        if (w->isMaximized()) w->showNormal();
        out.push_back(w);
    }
    // The places count from the area's top left corner.
    area.horizontalScrollBar()->setValue(0);
    area.verticalScrollBar()->setValue(0);
    return out;
}

void Place(QMdiArea& area, const std::vector<QMdiSubWindow*>& windows, const std::vector<QRect>& rects) {
    QMdiSubWindow* active = area.activeSubWindow();
    for (std::size_t i = 0; i < windows.size(); ++i) windows[i]->setGeometry(rects[i]);
    if (active) area.setActiveSubWindow(active);
}

}  // namespace

void TileWindows(QMdiArea& area) {
    const std::vector<QMdiSubWindow*> windows = Arranged(area);
    std::vector<QSize> sizes;
    for (QMdiSubWindow* w : windows) sizes.push_back(WholeSize(w));
    const QSize room = area.maximumViewportSize();
    std::vector<QRect> rects = TileRects(sizes, room.width());
    // Rows that run past the bottom bring the vertical scroll bar, which takes its width
    // from the rows.
    const bool tall = std::any_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.bottom() >= room.height(); });
    if (tall) rects = TileRects(sizes, room.width() - area.verticalScrollBar()->sizeHint().width());
    Place(area, windows, rects);
}

void CascadeWindows(QMdiArea& area) {
    std::vector<QMdiSubWindow*> windows = Arranged(area);
    if (windows.empty()) return;
    // The active window ends the cascade, on top of the others, and stays active.
    QMdiSubWindow* active = area.activeSubWindow();
    if (auto it = std::find(windows.begin(), windows.end(), active); it != windows.end())
        std::rotate(it, it + 1, windows.end());
    std::vector<QSize> sizes;
    for (QMdiSubWindow* w : windows) sizes.push_back(WholeSize(w));
    // One title bar further on each time, so that each shows above the window it covers.
    QMdiSubWindow* first = windows.front();
    QStyleOptionTitleBar option;
    option.initFrom(first);
    const int step = std::max({1, first->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, first),
                               first->contentsRect().top()});
    const std::vector<QRect> rects = CascadeRects(sizes, step);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        windows[i]->setGeometry(rects[i]);
        windows[i]->raise();
    }
    if (active) area.setActiveSubWindow(active);
}

void BringToFront(QMdiArea& area, QMdiSubWindow* window) {
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    area.setActiveSubWindow(window);
}

}  // namespace kelvo
