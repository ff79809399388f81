#pragma once
// The controls the list windows build alike: the list of rows itself, and the row of five
// scroll buttons ("^^", "^", "=", "v", "vv") that the Memory and Disassembly windows put
// under their selectors.
#include <functional>
#include <span>

class QBoxLayout;
class QTreeWidget;
class QWidget;

namespace kelvo {

struct ListColumn {
    const char* title;
    int width;
};

// A flat list with rows of one height, one column per entry, titled and sized as given.
QTreeWidget* MakeRowList(QWidget* parent, std::span<const ListColumn> columns);

// The scroll buttons, in their order, each named by its text; a click calls onClick with
// the button's index (0 for "^^" to 4 for "vv").
constexpr int kScrollButtons = 5;
void AddScrollButtons(QWidget* parent, QBoxLayout* row, std::function<void(int index)> onClick);

}  // namespace kelvo
