#pragma once
// The controls the list windows build alike: the list of rows itself, and the row of five
// scroll buttons ("^^", "^", "=", "v", "vv") that the Memory and Disassembly windows put
// under their selectors.
#include <functional>
#include <initializer_list>
#include <span>

class QBoxLayout;
class QTreeWidget;
class QWidget;

namespace kelvo {

// A column with its classic width, and the widest texts its cells show, for which it grows
// where the font needs more.
struct ListColumn {
    const char* title;
    int width;
    std::initializer_list<const char*> widest = {};
};

// A flat list with rows of one height, one column per entry, titled and sized as given.
QTreeWidget* MakeRowList(QWidget* parent, std::span<const ListColumn> columns);
// Gives each column the width it has from its entry, or more where the list's font needs
// more for its title or its widest texts; again after the list's font has changed.
void FitRowList(QTreeWidget* list, std::span<const ListColumn> columns);
// The width of all the columns together.
int ColumnsWidth(const QTreeWidget* list);

// The scroll buttons, in their order, each named by its text; a click calls onClick with
// the button's index (0 for "^^" to 4 for "vv").
constexpr int kScrollButtons = 5;
void AddScrollButtons(QWidget* parent, QBoxLayout* row, std::function<void(int index)> onClick);

}  // namespace kelvo
