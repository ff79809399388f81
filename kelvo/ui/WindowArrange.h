#pragma once
// Window > "Tile" and "Cascade" for the information windows, and one brought to the
// front.  The forms keep the size at which they are whole: the windows are moved, never
// squeezed below it, and the document area's scroll bars reach what does not fit.
#include <QRect>
#include <QSize>

#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace kelvo {

// Places windows of the given outer sizes side by side in rows of the given width, each
// row as tall as its tallest window; a window wider than the row starts a row of its own.
std::vector<QRect> TileRects(const std::vector<QSize>& sizes, int rowWidth);
// Each window a step right of and below the one before, so that every title bar shows.
std::vector<QRect> CascadeRects(const std::vector<QSize>& sizes, int step);

// The area's windows in the order they were opened, minimised ones left where they are,
// maximised ones shown normal first.
void TileWindows(QMdiArea& area);
void CascadeWindows(QMdiArea& area);

// Makes a window the active one, on top of the others and shown again when minimised:
// where a command points the user at a window, it is the one in front.
void BringToFront(QMdiArea& area, QMdiSubWindow* window);

}  // namespace kelvo
