/*
 * Gives a tree widget context menus and in-place cell editing through event filters, so that no
 * list has to be subclassed. The menu filter turns a mouse or keyboard request into a row and a
 * global position for the caller's callback. A cell editor is made hidden and placed over a cell
 * when needed; its filter reports Enter, Escape and loss of focus, and storing the text and hiding
 * the editor are left to those callbacks.
 */
#include "kelvo/windows/common/RowMenu.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>

namespace kelvo {

namespace {

class CRowMenuFilter : public QObject {
public:
    CRowMenuFilter(QTreeWidget* list, std::function<void(QTreeWidgetItem*, const QPoint&)> show)
        : QObject(list), m_list(list), m_show(std::move(show)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return false;
        auto* e = static_cast<QContextMenuEvent*>(event);
        QTreeWidgetItem* row = nullptr;
        QPoint at;
        if (e->reason() == QContextMenuEvent::Keyboard) {
            row = m_list->currentItem();
            if (row) at = m_list->viewport()->mapToGlobal(m_list->visualItemRect(row).center());
        } else {
            // The row goes by the height alone: itemAt answers nothing to the right of the
            // last column, which on a narrow tab is most of the list's width.
            row = m_list->itemAt(QPoint(0, m_list->viewport()->mapFromGlobal(e->globalPos()).y()));
            at = e->globalPos();
        }
        // NoUpdate changes the current row but leaves the selection as it was.
        if (row) {
            // Column -1, which a list without a current item answers, would make no row current.
            m_list->setCurrentItem(row, std::max(0, m_list->currentColumn()), QItemSelectionModel::NoUpdate);
            m_list->setFocus();
            m_show(row, at);
        }
        // Consumed even when no row was found, so the request goes no further.
        return true;
    }

private:
    QTreeWidget* m_list;
    std::function<void(QTreeWidgetItem*, const QPoint&)> m_show;
};

class CCellEditorFilter : public QObject {
public:
    CCellEditorFilter(QLineEdit* editor, std::function<void()> enter, std::function<void()> escape,
                      std::function<void()> lost)
        : QObject(editor), m_editor(editor), m_enter(std::move(enter)), m_escape(std::move(escape)),
          m_lost(std::move(lost)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Hiding the editor also takes its focus, but by then it is no longer visible: an Enter or
        // Escape handler that hides it does not set off lost as well.
        if (event->type() == QEvent::FocusOut && m_editor->isVisible()) {
            m_lost();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_enter();
                return true;
            }
            if (key == Qt::Key_Escape) {
                m_escape();
                return true;
            }
        }
        return false;
    }

private:
    QLineEdit* m_editor;
    std::function<void()> m_enter, m_escape, m_lost;
};

}  // namespace

void OnCellEditorKeys(QLineEdit* editor, std::function<void()> enter, std::function<void()> escape,
                      std::function<void()> lost) {
    editor->installEventFilter(new CCellEditorFilter(editor, std::move(enter), std::move(escape), std::move(lost)));
}

void OnRowContextMenu(QTreeWidget* list, std::function<void(QTreeWidgetItem*, const QPoint&)> show) {
    auto* filter = new CRowMenuFilter(list, std::move(show));
    // Mouse requests arrive at the viewport, keyboard ones at the list, which holds the focus. One
    // filter serves both because it works from global positions.
    list->installEventFilter(filter);
    list->viewport()->installEventFilter(filter);
}

QLineEdit* MakeCellEditor(QTreeWidget* list) {
    // A child of the viewport, since the cell positions used to place it are in viewport
    // coordinates.
    auto* editor = new QLineEdit(list->viewport());
    editor->setFont(list->font());
    editor->setFrame(false);
    editor->hide();
    return editor;
}

void PlaceCellEditor(QLineEdit* editor, QTreeWidget* list, QTreeWidgetItem* row, int column,
                     const QString& text) {
    const QRect r = list->visualItemRect(row);
    const int left = list->header()->sectionViewportPosition(column);
    // A column 80 wide in a row 10 high gives an editor of 81 by 12.
    editor->setGeometry(left, r.top(), list->columnWidth(column) + 1, std::max(12, r.height()));
    editor->setText(text);
    editor->show();
    editor->raise();
    editor->setFocus();
    // Selected last, after the text is set, so that the first key typed replaces the whole cell.
    editor->selectAll();
}

}  // namespace kelvo
