#pragma once
// The menu bar and the toolbar of Kelvo's main frame as data.  The Qt frame builds its
// menus and buttons from these rows; handlers are looked up by command number, so an item
// whose handler is not there yet shows greyed instead of doing nothing.
#include <span>

namespace kelvo {

struct MenuRow {
    const char* menu;     // top-level menu title
    const char* submenu;  // popup inside it, or "" for an item of the menu itself
    int id;               // command number; 0 is a separator
    const char* text;     // item text, with "&" before the mnemonic and "\t" before a key
};

// Rows in menu order.
std::span<const MenuRow> MainMenu();

// Toolbar buttons in order; 0 is a separator.
std::span<const int> ToolbarButtons();

// Short name of a toolbar button, shown as its tool tip.
const char* ToolbarText(int id);
// The name of a toolbar button's picture in the program's icon set.
const char* ToolbarIcon(int id);

}  // namespace kelvo
