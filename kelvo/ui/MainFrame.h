#pragma once
// Kelvo's main frame: menu bar and toolbar built from the command table, the area of the
// information windows and the status bar.  Commands go to the active view first, then to
// the frame's own handlers, then to the application's targets; an item that none of them
// handles is greyed.
#include "kelvo/engine/CommandTarget.h"

#include <QMainWindow>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace kelvo {

class CDocManager;
class CPrintCommands;
class CDocTemplate;
class CDocument;
class CView;

class CMainFrame : public QMainWindow, public CCommandTarget {
    Q_OBJECT
public:
    explicit CMainFrame(CDocManager& docs, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // What closing the frame asks first; false keeps it open.  Empty: every modified
    // document is asked about.
    std::function<bool()> m_saveAllModified;

    // Targets asked after the view and the frame, in order.
    void AddCommandTarget(CCommandTarget* target) { m_targets.push_back(target); }

    QMdiArea* Area() const { return m_area; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QAction* Action(int id) const;
    // The toolbar's button of a command, or null.
    QAction* ToolAction(int id) const;
    CView* ActiveView() const;
    CPrintCommands& Printing() { return *m_printing; }

    // Runs a command as the menu does, then refreshes the items' states.
    void RunCommand(int id);
    // Re-evaluates every item's enabled state and check mark.
    void UpdateActions();
    // Shows a text in the message pane of the status bar.
    void SetMessage(const QString& text);
    // What the message pane shows: the message, or the idle text "Ready" when there is none.
    QString MessagePaneText() const;

    // The recently used window files, newest first, at most four; kept in the program's
    // profile (an INI file).
    const QStringList& RecentFiles() const { return m_recent; }
    void AddRecentFile(const QString& path);
    void OpenRecentFile(int index);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CCmdUI& ui) override;

signals:
    void commandRun(int id);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void BuildMenuBar(const CDocTemplate* active);
    void BuildToolBar();
    void OnSubWindowActivated(QMdiSubWindow* w);
    bool Route(int id, CCmdUI* ui);
    // The Window menu's numbered list of the open windows, the active one checked.
    void RefreshWindowItems(QMenu* windowMenu);
    // The File menu's commands and recent files (MainFrameFiles.cpp).
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    void RefreshRecentItems(QMenu* fileMenu);
    void FileNew();
    void FileOpen();
    bool FileSave(bool askName);
    // The Save As dialog for a document; empty when cancelled.
    std::filesystem::path AskSavePath(CDocument& d);

    CDocManager& m_docs;
    QMdiArea* m_area;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_idleText = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, QAction*> m_toolActions;
    QStringList m_recent;
    std::vector<QAction*> m_recentItems;
    std::vector<QAction*> m_windowItems;
    std::vector<CCommandTarget*> m_targets;
    std::unique_ptr<CPrintCommands> m_printing;
    const CDocTemplate* m_menuTemplate = nullptr;
    bool m_menuBuilt = false;
};

}  // namespace kelvo
