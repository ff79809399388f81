#pragma once
// The list windows' context menus and cell editors, by mouse and by keyboard alike: a
// right click asks for the row under the cursor, the menu key and Shift+F10 for the
// current row; no row there, no menu.
#include <functional>

class QLineEdit;
class QPoint;
class QString;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvo {

// show gets the row, already made current, and the global position for the menu.
void OnRowContextMenu(QTreeWidget* list, std::function<void(QTreeWidgetItem* row, const QPoint& at)> show);

// A line edit over one cell of the list, hidden until placed; it takes the list's font.
QLineEdit* MakeCellEditor(QTreeWidget* list);
// Places the editor over the cell (the column's width plus 1, 12 pixels high or the row's
// height where that is more), fills it and gives it the focus with all text selected.
void PlaceCellEditor(QLineEdit* editor, QTreeWidget* list, QTreeWidgetItem* row, int column,
                     const QString& text);

// The cell editor's keys: Enter and Escape go to their handlers and not on to the list
// (a line edit passes them up); losing the focus while shown calls lost.
void OnCellEditorKeys(QLineEdit* editor, std::function<void()> enter, std::function<void()> escape,
                      std::function<void()> lost);

}  // namespace kelvo
