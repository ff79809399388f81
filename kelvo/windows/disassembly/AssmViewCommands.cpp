/*
 * Connects the list's context menu, its cell editor and the "Set" button to the command core,
 * which works on the view's model. A command runs between Pull, which takes the fields into the
 * model, and Push, which rebuilds the list from it. An edit starts with a click or F2 and stays
 * pending in the core while its box is hidden, so that "Set" can still apply it. After an edit is
 * applied, the box can move on to another row in the same column.
 */
#include "kelvo/windows/disassembly/AssmViewCommands.h"

#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/windows/common/CodePageText.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "kelvo/windows/common/RowMenu.h"
#include "kelvo/windows/disassembly/AssmPeekModel.h"
#include "kelvo/windows/disassembly/AssmView.h"
#include "kelvo/windows/watch/WatchView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace kelvo {

namespace {

// Menu 161 in its order; "Peek argument 1" to "3" follow, and go to the Watch window.
struct MenuItem {
    const char* text;
    void (CAssmCommands::*command)(int);
};
// PrepareMenu replaces the first two texts before the menu shows.
const MenuItem kMenu[] = {
    {"Set/Clear BP", &CAssmCommands::SetClearBreakpoint},
    {"Activate breakpoint", &CAssmCommands::ActivateBreakpoint},
    {"Jump here", &CAssmCommands::JumpHere},
    {"Run to here", &CAssmCommands::RunToHere},
};

}  // namespace

// The view must have made its list and its "Set" button before this runs, as both are looked up
// here. As a child object of the view, this is deleted with it.
CAssmViewCommands::CAssmViewCommands(CAssmView& view, CDebuggerApp& app)
    : QObject(&view), m_view(view), m_core(app, view.Model()) {
    QTreeWidget* list = view.List();
    m_menu = new QMenu("Context", &view);
    for (const MenuItem& item : kMenu) {
        QAction* a = m_menu->addAction(item.text);
        auto command = item.command;
        connect(a, &QAction::triggered, this, [this, command] { Run(command); });
        // The entry is recognised by its command, not its text. PrepareMenu uses both kept actions
        // without a null check, so the table must hold both commands.
        if (item.command == &CAssmCommands::SetClearBreakpoint) m_setClear = a;
        if (item.command == &CAssmCommands::ActivateBreakpoint) m_activate = a;
    }
    for (int n = 1; n <= 3; ++n)
        connect(m_menu->addAction(QString("Peek argument %1").arg(n)), &QAction::triggered, this, [this, n] { Peek(n); });
    OnRowContextMenu(list, [this, list](QTreeWidgetItem* row, const QPoint& at) {
        PrepareMenu(list->indexOfTopLevelItem(row));
        m_menu->popup(at);
    });

    m_editor = MakeCellEditor(list);
    OnCellEditorKeys(
        m_editor, [this] { Set(); },
        [this] {
            CloseEditor();
            // Comes after CloseEditor, which stores the typed text in the core once more.
            m_core.Forget();
            m_view.List()->setFocus();
        },
        [this] { CloseEditor(); });
    list->installEventFilter(this);
    connect(list, &QTreeWidget::itemClicked, this,
            [this, list](QTreeWidgetItem* item, int column) { OpenEditor(list->indexOfTopLevelItem(item), column); });
    if (QPushButton* set = view.Button("Set")) {
        set->setEnabled(true);
        connect(set, &QPushButton::clicked, this, &CAssmViewCommands::Set);
    }
}

int CAssmViewCommands::CurrentRow() const {
    QTreeWidgetItem* item = m_view.List()->currentItem();
    return item ? m_view.List()->indexOfTopLevelItem(item) : -1;
}

void CAssmViewCommands::PrepareMenu(int row) {
    QTreeWidgetItem* item = m_view.List()->topLevelItem(row);
    const QString mark = item ? item->text(CAssmCommands::cBp) : QString();
    m_setClear->setText(mark.isEmpty() ? "New breakpoint" : "Clear breakpoint");
    m_activate->setEnabled(!mark.isEmpty());
    m_activate->setText(mark == "*" ? "Inactivate breakpoint" : "Activate breakpoint");
}

// Takes the row number first, because Push clears the list and its current item with it.
void CAssmViewCommands::Run(void (CAssmCommands::*command)(int)) {
    const int row = CurrentRow();
    if (row < 0) return;
    m_view.Pull();
    (m_core.*command)(row);
    m_view.Push();
}

// The operand is checked before the Watch window is asked for, so a row without it does nothing.
// "MOV R1,R2" gives "R2" for 2 and nothing for 3.
void CAssmViewCommands::Peek(int n) {
    const int row = CurrentRow();
    const auto& rows = m_view.Model().m_rows;
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    const std::string operand = PeekArgument(rows[row].text, n);
    CDocManager* docs = CDocManager::Instance();
    if (operand.empty() || !docs) return;
    if (CWatchView* watch = WatchWindowToShow(*docs)) watch->EditWatch(1, operand);
}

void CAssmViewCommands::OpenEditor(int row, int column) {
    QTreeWidget* list = m_view.List();
    QTreeWidgetItem* item = list->topLevelItem(row);
    // The core can refuse a cell; when it accepts, its m_editText is what the box shows.
    if (!item || !m_core.OpenEditor(row, column)) return;
    list->setCurrentItem(item);
    PlaceCellEditor(m_editor, list, item, column, Shown(m_core.m_editText));
}

// Keeps the typed text but does not end the edit, which stays pending until Set or Forget.
void CAssmViewCommands::CloseEditor() {
    m_core.m_editText = Typed(m_editor->text());
    m_editor->hide();
    m_view.update();
}

void CAssmViewCommands::Set() {
    const bool visible = m_editor->isVisible();
    // A hidden box has already handed over its text.
    if (visible) CloseEditor();
    if (!m_core.EditPending()) return;
    // Read before Apply, so that reopening the box does not depend on what Apply leaves in the
    // core.
    const int column = m_core.EditColumn();
    m_view.Pull();
    const int next = m_core.Apply(visible);
    if (next == CAssmCommands::kRefused) {
        // The typed text stays in its box over the row, for the user to keep or drop.
        QTreeWidget* list = m_view.List();
        if (QTreeWidgetItem* item = list->topLevelItem(m_core.EditRow()))
            PlaceCellEditor(m_editor, list, item, column, Shown(m_core.m_editText));
        // Returns without Push, which would delete the item under the box.
        return;
    }
    if (m_core.m_commentsChanged) {
        m_core.m_commentsChanged = false;
        if (CDocument* doc = m_view.GetDocument()) doc->SetModifiedFlag();
    }
    // Must come before OpenEditor, since the items it replaces cannot hold the box.
    m_view.Push();
    if (next >= 0) OpenEditor(next, column);
    else m_view.List()->setFocus();
}

bool CAssmViewCommands::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the list still sends events while the view's QWidget part deletes
    // it, when the view itself is gone and must not be asked for its list.
    if (event->type() == QEvent::KeyPress && watched == m_view.List()) {
        // The keyboard's way into the cells: F2 "Disassembly", Shift+F2 "Values", Ctrl+F2
        // "Comments".
        auto* k = static_cast<QKeyEvent*>(event);
        const int row = CurrentRow();
        if (k->key() == Qt::Key_F2 && row >= 0) {
            int column = CAssmCommands::cDisassembly;
            if (k->modifiers() & Qt::ShiftModifier) column = CAssmCommands::cValues;
            // Tested last, so Ctrl wins when Shift is held too.
            if (k->modifiers() & Qt::ControlModifier) column = CAssmCommands::cComments;
            OpenEditor(row, column);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvo
