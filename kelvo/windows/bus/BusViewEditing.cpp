// The Bus window's in-place editing and the list's mouse and keys: a click on a cell opens
// its edit or its list of choices, Tab and Backtab move along the row, Return takes and
// Escape drops a choice; F2, Insert and Delete are the keyboard's ways to the commands.
#include "kelvo/windows/bus/BusView.h"

#include "kelvo/resources/FieldWidth.h"
#include "kelvo/windows/common/CodePageText.h"
#include "kelvo/windows/common/RowMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace kelvo {

void CBusView::TakeEditors() {
    if (m_edit->isVisible()) TakeEdit();
    if (m_combo->isVisible()) TakeCombo();
}

void CBusView::CellClicked(const QPoint& at) {
    Pull();
    const int column = m_model.ColumnAt(at.x() + m_list->horizontalScrollBar()->value());
    QTreeWidgetItem* item = m_list->itemAt(at);
    if (!item) return;
    m_list->setCurrentItem(item, column, QItemSelectionModel::NoUpdate);
    OpenEditor(m_list->indexOfTopLevelItem(item), column);
}

void CBusView::OpenEditor(int row, int column) {
    if (!m_model.HasRow(row)) return;
    const CBusModel::CellEditor editor = m_model.EditorFor(column);
    if (editor.control == CBusModel::Control::none) return;
    m_editRow = row;
    m_editColumn = column;
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    // The cell whole in view before the editor goes over it: the list would scroll a cell
    // shown in part into view a moment after the click, and a scroll takes the editor.
    m_list->scrollTo(m_list->indexFromItem(item, column));
    const QString text = Shown(m_model.Cell(row, column));
    if (editor.control == CBusModel::Control::edit) {
        PlaceCellEditor(m_edit, m_list, item, column, text);
        return;
    }
    const QRect r = m_list->visualItemRect(item);
    m_combo->clear();
    for (const std::string& choice : editor.choices) m_combo->addItem(Shown(choice));
    // The opened list shows the cell's choice as the current one.
    m_combo->setCurrentIndex(m_combo->findText(text));
    m_combo->setEditText(text);
    QStringList shows;
    for (const std::string& s : editor.shows) shows << Shown(s);
    // Over the cell, and wider where the arrow would leave its texts no room.
    const int width = std::max(m_list->columnWidth(column) + 1, FieldWidthFor(m_combo, shows));
    // A box wider than a cell near the list's right edge reaches to its left instead, its
    // arrow in view.
    const int left = std::max(0, std::min(m_list->header()->sectionViewportPosition(column),
                                          m_list->viewport()->width() - width));
    m_combo->setGeometry(left, r.top(), width, std::max(12, r.height()));
    m_combo->show();
    m_combo->raise();
    m_combo->setFocus();
    m_combo->lineEdit()->selectAll();
}

void CBusView::HideEditor(QWidget* editor) {
    // A focused widget that hides hands the focus on along the frame's chain, which may
    // lead into another window of the workspace and bring it to the front; the list keeps
    // it. The editor's focus-out on the way takes nothing: the caller has or drops the text.
    m_hidingEditor = true;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == editor || editor->isAncestorOf(focus))) m_list->setFocus();
    editor->hide();
    m_hidingEditor = false;
}

bool CBusView::ComboKeepsFocus(QWidget* now) const {
    if (!now) return false;
    // The box's opened list lives in a window of its own.
    QWidget* popup = m_combo->view()->window();
    return now == m_combo || m_combo->isAncestorOf(now) || now == popup || popup->isAncestorOf(now);
}

void CBusView::TakeEdit() {
    if (!m_edit->isVisible() || m_hidingEditor) return;
    HideEditor(m_edit);
    m_model.TakeEdit(m_editRow, m_editColumn, Typed(m_edit->text()));
    Push();
}

void CBusView::TakeCombo() {
    if (!m_combo->isVisible() || m_hidingEditor) return;
    HideEditor(m_combo);
    m_model.TakeCombo(m_editRow, m_editColumn, Typed(m_combo->currentText()));
    Push();
}

void CBusView::ComboActivated() {
    // The box also reports a typed text that names a choice when its field loses the focus,
    // the focus that its own list takes as it opens included: that is no choice yet.
    QWidget* popup = QApplication::activePopupWidget();
    if (popup && popup == m_combo->view()->window()) return;
    TakeCombo();
}

void CBusView::MoveEditor(int step) {
    const int row = m_editRow;
    int column = m_editColumn;
    TakeEditors();
    for (column += step; column > 0 && column < m_model.ColumnCount(); column += step) {
        if (m_model.EditorFor(column).control != CBusModel::Control::none) {
            OpenEditor(row, column);
            return;
        }
    }
    m_list->setFocus();
}

bool CBusView::eventFilter(QObject* watched, QEvent* event) {
    // Events reach the filter while the constructor still builds the controls.
    if (!m_combo || !m_menu) return CView::eventFilter(watched, event);
    const bool inCombo = watched == m_combo || watched == m_combo->lineEdit();
    if (event->type() == QEvent::KeyPress && (watched == m_edit || inCombo)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            MoveEditor(key == Qt::Key_Tab ? 1 : -1);
            return true;
        }
        if (inCombo && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            TakeCombo();
            return true;
        }
        if (inCombo && key == Qt::Key_Escape) {
            HideEditor(m_combo);
            return true;
        }
    }
    if (inCombo && event->type() == QEvent::FocusOut) {
        // Opening the list moves the focus into it, and closing it brings the focus back:
        // the edit goes on. Only a focus that leaves the box and its list takes it.
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() != Qt::PopupFocusReason && !m_combo->view()->isVisible() &&
            !ComboKeepsFocus(QApplication::focusWidget()))
            TakeCombo();
    }
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && !(mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            CellClicked(mouse->position().toPoint());
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        // The keyboard's ways to the mouse's commands: F2 edits the row's "When" cell (Tab
        // goes on along the row), Insert inserts, Delete deletes the selected rows.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2) {
            OpenEditor(FocusedRow(), 1);
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            OnInsert();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            OnDelete();
            return true;
        }
    }
    return CView::eventFilter(watched, event);
}

}  // namespace kelvo
