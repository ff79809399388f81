#pragma once
// Message boxes wide enough for their titles.  The window manager draws a window's title in
// its own bar, beside the window's icon and its buttons, and cuts a title that has no room
// there ("K..." for "Kelvo" over "It worked!"); a message box takes its width from its text
// and buttons, and leaves the title little more than its own width.
#include <QString>

class QMessageBox;
class QWidget;

namespace kelvo {

// The least width of a window whose title bar shows the whole title: the title in bold (the
// bar's usual face) and room for the icon, three buttons and their spacing, measured in the
// title font's lines so that it grows with the fonts; never more than half the screen of
// window, which may be nullptr (the primary screen).
int TitleBarWidth(const QString& title, const QWidget* window = nullptr);

// Widens the box to the width its title needs.  Call it once the box's texts, icon and
// buttons are set: the box builds its layout anew when its icon or informative text changes.
void FitTitle(QMessageBox& box);

}  // namespace kelvo
