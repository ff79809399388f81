#pragma once
// Every top-level window of the program lies within the screen's available area (the screen
// less the desktop's panels): a window given a place or a size from a larger screen, or
// larger than a small screen, comes on screen whole, as far as its least size allows.
#include <QRect>

#include <memory>

class QObject;
class QWidget;

namespace kelvo {

// The rectangle moved the least distance, and made smaller where it is larger than the area,
// to lie inside the area.
QRect FitInside(QRect frame, const QRect& area);

// Fits the window, its frame included, inside the available area of the screen it is on;
// FitSize only makes it smaller where it is larger than that area.  Maximised, full-screen
// and minimised windows are left alone.
void FitOnScreen(QWidget* window);
void FitSize(QWidget* window);

// Fits every top-level window as it shows (menus, lists and tips place themselves), for as
// long as the returned object lives.
std::unique_ptr<QObject> KeepWindowsOnScreen();

}  // namespace kelvo
