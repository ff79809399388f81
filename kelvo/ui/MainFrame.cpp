#include "kelvo/ui/MainFrame.h"

#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/CommandTable.h"
#include "kelvo/resources/SvgIcon.h"
#include "kelvo/ui/AboutDlg.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/PrintCommands.h"
#include "kelvo/ui/View.h"
#include "kelvo/ui/WindowArrange.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QPointer>

namespace kelvo {

CMainFrame::CMainFrame(CDocManager& docs, QWidget* parent)
    : QMainWindow(parent), m_docs(docs), m_area(new QMdiArea(this)), m_printing(std::make_unique<CPrintCommands>()) {
    setWindowTitle("Kelvo");
    setCentralWidget(m_area);
    // A window moved or grown past the area's edge stays within reach.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_docs.SetArea(m_area);
    LoadRecentFiles();
    CreateActions();
    BuildMenuBar(nullptr);
    BuildToolBar();
    // The idle text is a widget of the message pane, not a message: the bar hides it while
    // a prompt or a message is shown and shows it again whenever none is, so "Ready" comes
    // back after a menu's item prompts or a dialog as it does after a stop's message.
    m_idleText = new QLabel("Ready", this);
    statusBar()->addWidget(m_idleText, 1);
    for (const char* indicator : {"CAP", "NUM", "SCRL"})
        statusBar()->addPermanentWidget(new QLabel(indicator, this));
    connect(m_area, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    resize(900, 700);
    UpdateActions();
}

CMainFrame::~CMainFrame() {
    // Frames closing during destruction must not rebuild the menus of a dying frame.
    disconnect(m_area, nullptr, this, nullptr);
    CDocument::SetSavePathAsker(nullptr);
    // The views die with the area; their documents must not outlive them unseen.
    for (CDocTemplate* t : m_docs.Templates()) t->CloseAllDocuments();
    m_docs.SetArea(nullptr);
}

void CMainFrame::CreateActions() {
    auto make = [this](int id, const QString& text) {
        if (m_actions.count(id)) return;
        QString label = text;
        QString keys;
        if (int tab = label.indexOf('\t'); tab >= 0) {
            keys = label.mid(tab + 1);
            label = label.left(tab);
        }
        auto* a = new QAction(label, this);
        a->setData(id);
        if (!keys.isEmpty()) a->setShortcut(QKeySequence(keys));
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions[id] = a;
    };
    for (const MenuRow& r : MainMenu())
        if (r.id) make(r.id, QString::fromUtf8(r.text));
    // Commands that only the toolbar offers get a hidden menu action for their state.
    for (int id : ToolbarButtons())
        if (id) make(id, QString::fromUtf8(ToolbarText(id)));
    // The framework's second keys for the clipboard, beside the ones the items show.
    struct ExtraKey {
        int id;
        const char* keys;
    };
    for (const ExtraKey& k : {ExtraKey{cmd::EditCut, "Shift+Del"}, ExtraKey{cmd::EditCopy, "Ctrl+Ins"},
                              ExtraKey{cmd::EditPaste, "Shift+Ins"}})
        if (QAction* a = Action(k.id)) a->setShortcuts({a->shortcut(), QKeySequence(k.keys)});
    // F1 asks for the help of the active window; it has no menu item of its own.
    make(cmd::Help, "Help\tF1");
    addAction(Action(cmd::Help));
    CDocument::SetSavePathAsker([this](CDocument& d) { return AskSavePath(d); });
}

QAction* CMainFrame::Action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::BuildMenuBar(const CDocTemplate* active) {
    if (m_menuBuilt && active == m_menuTemplate) return;
    m_menuBuilt = true;
    m_menuTemplate = active;
    auto* bar = new QMenuBar(this);
    QMenu* menu = nullptr;
    QMenu* sub = nullptr;
    QString menuTitle, subTitle;
    for (const MenuRow& r : MainMenu()) {
        QString title = QString::fromUtf8(r.menu);
        if (!menu || title != menuTitle) {
            menu = bar->addMenu(title);
            menuTitle = title;
            sub = nullptr;
            subTitle.clear();
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateActions);
            // A closed menu leaves no prompt behind: the pane goes back to its idle text.
            connect(menu, &QMenu::aboutToHide, statusBar(), &QStatusBar::clearMessage);
            if (title == "&File")
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { RefreshRecentItems(menu); });
            if (title == "&Window")
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { RefreshWindowItems(menu); });
        }
        QMenu* target = menu;
        if (*r.submenu) {
            QString s = QString::fromUtf8(r.submenu);
            if (!sub || s != subTitle) {
                sub = menu->addMenu(s);
                subTitle = s;
                connect(sub, &QMenu::aboutToShow, this, &CMainFrame::UpdateActions);
            }
            target = sub;
        } else {
            sub = nullptr;
            subTitle.clear();
        }
        // A window's own menu repeats the main menu without "AGAIN".
        if (r.id == cmd::Again && active) continue;
        if (r.id == 0) target->addSeparator();
        else target->addAction(Action(r.id));
    }
    if (active && active->GetMenuHook()) active->GetMenuHook()(*bar);
    setMenuBar(bar);
    // Shown at once, so that the document area has its height when a new window is placed
    // in it, not the menu bar's line more.
    if (isVisible()) {
        bar->show();
        if (layout()) layout()->activate();
    }
}


void CMainFrame::BuildToolBar() {
    m_toolBar = addToolBar("Toolbar");
    m_toolBar->setObjectName("Toolbar");
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int id : ToolbarButtons()) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        // The buttons carry their short names ("GPL Run" beside "Run") on actions of
        // their own that run the same command and follow the item's state.
        auto* a = new QAction(SetIcon(ToolbarIcon(id)), QString::fromUtf8(ToolbarText(id)), this);
        a->setToolTip(QString::fromUtf8(ToolbarText(id)));
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_toolActions[id] = a;
        m_toolBar->addAction(a);
    }
}

QAction* CMainFrame::ToolAction(int id) const {
    auto it = m_toolActions.find(id);
    return it == m_toolActions.end() ? nullptr : it->second;
}

CView* CMainFrame::ActiveView() const {
    auto* f = qobject_cast<CChildFrame*>(m_area->activeSubWindow());
    return f ? f->GetView() : nullptr;
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* w) {
    auto* f = qobject_cast<CChildFrame*>(w);
    CView* v = f ? f->GetView() : nullptr;
    CDocument* d = v ? v->GetDocument() : nullptr;
    BuildMenuBar(d ? d->GetDocTemplate() : nullptr);
    setWindowTitle(d ? QString("Kelvo - %1").arg(QString::fromStdString(d->GetTitle()))
                     : QString("Kelvo"));
    UpdateActions();
}

bool CMainFrame::Route(int id, CCmdUI* ui) {
    auto ask = [&](CCommandTarget* t) {
        return ui ? t->OnUpdateCommand(id, *ui) : t->OnCommand(id);
    };
    if (CView* v = ActiveView(); v && ask(v)) return true;
    if (ask(this)) return true;
    for (CCommandTarget* t : m_targets)
        if (ask(t)) return true;
    return false;
}

void CMainFrame::RunCommand(int id) {
    Route(id, nullptr);
    UpdateActions();
    emit commandRun(id);
}

void CMainFrame::UpdateActions() {
    for (auto& [id, action] : m_actions) {
        CCmdUI ui;
        bool handled = Route(id, &ui);
        for (QAction* a : {action, ToolAction(id)}) {
            if (!a) continue;
            a->setEnabled(handled && ui.enabled);
            a->setCheckable(ui.checkable);
            if (ui.checkable) a->setChecked(ui.checked);
        }
    }
}

void CMainFrame::RefreshWindowItems(QMenu* windowMenu) {
    for (QAction* a : m_windowItems) {
        windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowItems.clear();
    const QList<QMdiSubWindow*> windows = m_area->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;
    auto* sep = new QAction(this);
    sep->setSeparator(true);
    windowMenu->addAction(sep);
    m_windowItems.push_back(sep);
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        auto* a = new QAction(QString("&%1 %2").arg(++n).arg(w->windowTitle()), this);
        a->setCheckable(true);
        a->setChecked(w == m_area->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
            if (w) BringToFront(*m_area, w);
        });
        windowMenu->addAction(a);
        m_windowItems.push_back(a);
    }
}

void CMainFrame::SetMessage(const QString& text) { statusBar()->showMessage(text); }

QString CMainFrame::MessagePaneText() const {
    const QString message = statusBar()->currentMessage();
    return message.isEmpty() && !m_idleText->isHidden() ? m_idleText->text() : message;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The application's save rule at exit (the workspace, then the documents), or the
    // documents' own questions; Cancel keeps the program running.
    bool agreed = m_saveAllModified ? m_saveAllModified() : m_docs.SaveAllModified();
    if (!agreed) {
        event->ignore();
        return;
    }
    // The documents have been asked about; close their frames without asking again.
    for (CDocTemplate* t : m_docs.Templates())
        for (CDocument* d : t->Documents()) d->SetModifiedFlag(false);
    m_area->closeAllSubWindows();
    // The modeless windows (the Devices sheet, the help viewer, any other) are the
    // program's and go with the frame: one left on the screen would keep the program
    // running with no frame to end it from.  Closed while the frame is still shown, so
    // that the frame is the last window and its closing ends the event loop.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->close()) w->hide();
    event->accept();
}

bool CMainFrame::OnCommand(int id) {
    CDocument* doc = ActiveView() ? ActiveView()->GetDocument() : nullptr;
    switch (id) {
    case cmd::AppExit: close(); return true;
    case cmd::FileNew: FileNew(); return true;
    case cmd::FileOpen: FileOpen(); return true;
    case cmd::FileSave: if (doc) FileSave(false); return true;
    case cmd::FileSaveAs: if (doc) FileSave(true); return true;
    case cmd::FileClose:
        if (m_area->activeSubWindow()) m_area->activeSubWindow()->close();
        return true;
    case cmd::FilePrint:
        if (ActiveView()) m_printing->Print(*ActiveView(), this);
        return true;
    case cmd::FilePrintPreview:
        if (ActiveView()) m_printing->Preview(*ActiveView(), this);
        return true;
    case cmd::FilePrintSetup: m_printing->Setup(this); return true;
    case cmd::ViewToolbar: m_toolBar->setVisible(!m_toolBar->isVisible()); return true;
    case cmd::ViewStatusBar: statusBar()->setVisible(!statusBar()->isVisible()); return true;
    case cmd::WindowNew:
        if (doc) doc->GetDocTemplate()->OpenView(m_area, doc);
        return true;
    case cmd::WindowCascade: CascadeWindows(*m_area); return true;
    case cmd::WindowTileHorz: TileWindows(*m_area); return true;
    case cmd::AppAbout: {
        CAboutDlg dlg(this);
        dlg.exec();
        return true;
    }
    default: return false;
    }
}

bool CMainFrame::OnUpdateCommand(int id, CCmdUI& ui) {
    bool hasDoc = ActiveView() && ActiveView()->GetDocument();
    switch (id) {
    case cmd::AppExit:
    case cmd::AppAbout:
    case cmd::FilePrintSetup:
    case cmd::WindowCascade:
    case cmd::WindowTileHorz:
        return true;
    case cmd::FileNew:
    case cmd::FileOpen:
        ui.Enable(!m_docs.Templates().empty());
        return true;
    case cmd::FilePrint:
    case cmd::FilePrintPreview:
        ui.Enable(ActiveView() != nullptr);
        return true;
    case cmd::FileSave:
    case cmd::FileSaveAs:
    case cmd::FileClose:
    case cmd::WindowNew:
        ui.Enable(hasDoc);
        return true;
    case cmd::ViewToolbar:
        ui.SetCheck(m_toolBar && !m_toolBar->isHidden());
        return true;
    case cmd::ViewStatusBar:
        ui.SetCheck(!statusBar()->isHidden());
        return true;
    default:
        return false;
    }
}

}  // namespace kelvo
