#pragma once
// The Disassembly window's commands on its widgets: the context menu "Context" on a row,
// the editor over a "Disassembly", "Values" or "Comments" cell, and the "Set" button.  The
// work is CAssmCommands'; this part opens, places and forwards.
#include "kelvo/windows/disassembly/AssmCommandsModel.h"

#include <QObject>

class CDebuggerApp;
class QAction;
class QLineEdit;
class QMenu;
class QTreeWidgetItem;

namespace kelvo {

class CAssmView;

class CAssmViewCommands : public QObject {
    Q_OBJECT
public:
    CAssmViewCommands(CAssmView& view, CDebuggerApp& app);

    CAssmCommands& Core() { return m_core; }
    QMenu* Menu() const { return m_menu; }
    QLineEdit* Editor() const { return m_editor; }
    // Fills the menu's texts and states for a row (also what a test reads).
    void PrepareMenu(int row);
    // The command of a menu item, on the focused row.
    void Run(void (CAssmCommands::*command)(int));

    // "Peek argument n": the watch dialog on operand n of the focused row, in the first
    // Watch window (one is opened when none is).
    void Peek(int n);

    void OpenEditor(int row, int column);
    // "Set", or Enter in the editor.
    void Set();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CloseEditor();
    int CurrentRow() const;

    CAssmView& m_view;
    CAssmCommands m_core;
    QMenu* m_menu = nullptr;
    QAction* m_setClear = nullptr;
    QAction* m_activate = nullptr;
    QLineEdit* m_editor = nullptr;
};

}  // namespace kelvo
