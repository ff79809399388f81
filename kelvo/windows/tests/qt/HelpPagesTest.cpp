// The help a user gets: F1 in every window and dialog, by mouse and by keyboard, shows
// that window's page in Kelvo's own help window; the page documents every control and
// command the window has; Help > Help Topics shows the contents; every link between the
// pages leads to a page.
//
// One row per window, dialog or page in the tables below: a new window type or dialog
// gets its row, and the test checks its page from then on.  The Devices sheet's pages
// live in their own library; their tests check their pages with HelpPageCheck.h, as
// HelpPages does here.
#include "kelvo/ui/HelpWindow.h"
#include "kelvo/ui/KelvoShell.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "kelvo/windows/tests/qt/HelpPageCheck.h"
#include "kelvo/ui/tests/MenuClick.h"
#include "kelvo/windows/breakpoints/BpModel.h"
#include "kelvo/windows/breakpoints/BpView.h"
#include "kelvo/windows/gpl/GplView.h"
#include "kelvo/windows/hitmap/HitmapView.h"
#include "kelvo/windows/watch/WatchDlg.h"
#include "kelvo/windows/watch/WatchView.h"
#include "platform/Archive.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>

#include <map>
#include <set>

namespace {

using namespace demo_kelvo;
using help_check::Controls;
using help_check::Label;
using help_check::MenuBarLabels;

QString HelpDir() { return QString::fromUtf8(HELP_DIR); }
QString PlainPage(const QString& name) { return help_check::PlainPage(HelpDir(), name); }
void ExpectFullPage(const QString& page, const std::set<QString>& labels) {
    help_check::ExpectFullPage(HelpDir(), page, labels);
}

struct WindowRow {
    const char* type;  // the window type's word
    const char* page;
};

const WindowRow kWindows[] = {
    {"Regs", "RegistersWnd.htm"},      {"Gpl", "GplWnd.htm"},
    {"Assm", "DisassWnd.htm"},         {"Memory", "MemoryWnd.htm"},
    {"Breakpoints", "BreakpointWnd.htm"}, {"Watch", "WatchWnd.htm"},
    {"Screen", "ScreenWnd.htm"},       {"Bus", "BusWnd.htm"},
    {"Trace", "TraceWnd.htm"},         {"Hitmap", "HitmapWnd.htm"},
};

// A dialog: the window type it needs active (none: the frame), the command that opens it
// and its page.
struct DialogRow {
    const char* name;
    const char* window;
    int command;  // 0: the window's button below opens it
    const char* page;
    const char* button = nullptr;
};

const DialogRow kDialogs[] = {
    {"Load memory", nullptr, cmd::LoadMemory, "LoadDlg.htm"},
    {"Dump memory", nullptr, cmd::DumpMemory, "DumpDlg.htm"},
    {"Disassemble memory", nullptr, cmd::DisassembleMemory, "DisassDlg.htm"},
    {"Branch", nullptr, cmd::Branch, "BranchDlg.htm"},
    {"CRU map", nullptr, cmd::CruMap, "CruSetupDlg.htm"},
    {"Trace setup", nullptr, cmd::TraceSetupExecution, "TraceSetupDlg.htm"},
    {"Patch log setup", nullptr, cmd::TraceSetupPatches, "TraceSetupDlg.htm"},
    {"Options", nullptr, cmd::Options, "OptionsDlg.htm"},
    {"Memory copy", "Memory", cmd::MemoryCopy, "CopyFindDlg.htm"},
    {"Memory compare", "Memory", cmd::MemoryCompare, "CopyFindDlg.htm"},
    {"Memory find", "Memory", cmd::EditFind, "CopyFindDlg.htm"},
    {"Trace find", "Trace", cmd::EditFind, "TraceFindDlg.htm"},
    {"Trace reload", "Trace", cmd::TraceReload, "TraceFilterDlg.htm"},
    {"Edit breakpoint", "Breakpoints", 0, "BreakpointDlg.htm", "New"},
    {"Watched variable", "Watch", 0, "WatchDlg.htm", "New"},
    // Dialogs without a page of their own are on the contents page.
    {"Lines", "Memory", cmd::Lines, "Kelvo.htm"},
    {"About", nullptr, cmd::AppAbout, "Kelvo.htm"},
};

class HelpPages : public WindowsOnDemo {
protected:
    void SetUp() override {
        WindowsOnDemo::SetUp();
        if (IsSkipped()) return;
        app->m_helpFolder = HELP_DIR;
        QTest::qWait(10);
    }
    CHelpWindow* Help() { return kelvo->Shell().HelpWindowIfMade(); }
    std::string Shown() { return Help() && Help()->isVisible() ? Help()->CurrentPage().toStdString() : std::string(); }
    void CloseHelp() {
        if (Help()) Help()->hide();
    }
    // Help > Help Topics, by mouse: the menu bar's item, then the menu's.
    void HelpTopicsByMouse() {
        QMenuBar* bar = kelvo->Frame().menuBar();
        QAction* helpMenu = nullptr;
        for (QAction* a : bar->actions())
            if (Label(a->text()) == "Help") helpMenu = a;
        ASSERT_TRUE(helpMenu && helpMenu->menu());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(helpMenu).center());
        QMenu* menu = helpMenu->menu();
        for (int i = 0; i < 100 && !menu->isVisible(); ++i) QTest::qWait(5);
        ASSERT_TRUE(menu->isVisible());
        QAction* topics = nullptr;
        for (QAction* a : menu->actions())
            if (Label(a->text()) == "Help Topics") topics = a;
        ASSERT_TRUE(topics);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(topics).center());
        QTest::qWait(10);
    }
    QMdiSubWindow* OpenWindow(const char* type) {
        CDocTemplate* t = kelvo->Docs().FindByType(type);
        if (!t) return nullptr;
        // A new Trace window asks for its source first.
        if (std::string(type) == "Trace") WhenModal<QDialog>([](QDialog& d) { d.accept(); });
        CDocument* d = kelvo->Docs().OpenNew(t);
        if (!d) return nullptr;
        QMdiSubWindow* sub = d->FirstView()->GetParentFrame();
        kelvo->Frame().Area()->setActiveSubWindow(sub);
        QTest::qWait(10);
        return sub;
    }
};

// F1 after a click into each window, and after the keys that bring it forward, shows its
// page; the page documents the window's controls and the commands it adds to the menus.
TEST_F(HelpPages, F1InEveryWindowShowsItsFullPage) {
    kelvo->Frame().activateWindow();
    const std::set<QString> frameMenus = MenuBarLabels(kelvo->Frame().menuBar());
    for (const WindowRow& row : kWindows) {
        SCOPED_TRACE(row.type);
        QMdiSubWindow* sub = OpenWindow(row.type);
        ASSERT_TRUE(sub);
        CloseHelp();
        // By mouse: a click into the window's middle, whatever takes the focus there.
        QWidget* view = sub->widget();
        QWidget* target = view->childAt(view->rect().center());
        if (!target) target = view;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view, view->rect().center()));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : static_cast<QWidget*>(&kelvo->Frame()), Qt::Key_F1);
        EXPECT_EQ(Shown(), row.page);
        // Help > Help Topics by mouse shows the contents.
        HelpTopicsByMouse();
        EXPECT_EQ(Shown(), "Kelvo.htm");
        // By keyboard, with nothing focused in the window: F1 still means this window.
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        kelvo->Frame().activateWindow();
        kelvo->Frame().Area()->setActiveSubWindow(sub);
        QTest::keyClick(&kelvo->Frame(), Qt::Key_F1);
        EXPECT_EQ(Shown(), row.page);
        // The window's own controls and menus, and what it adds to the frame's menus.
        std::set<QString> labels = Controls(sub->widget());
        for (const QString& l : MenuBarLabels(kelvo->Frame().menuBar()))
            if (!frameMenus.count(l)) labels.insert(l);
        ExpectFullPage(row.page, labels);
        sub->close();
        QTest::qWait(10);
    }
}

// F1 in every dialog, after a click into it, shows the dialog's page, and so does its Help
// button; the page documents the dialog's controls.
TEST_F(HelpPages, F1AndTheHelpButtonInEveryDialogShowItsFullPage) {
    kelvo->Frame().activateWindow();
    for (const DialogRow& row : kDialogs) {
        SCOPED_TRACE(row.name);
        QMdiSubWindow* sub = row.window ? OpenWindow(row.window) : nullptr;
        if (row.window) {
            ASSERT_TRUE(sub);
        }
        CloseHelp();
        bool seen = false;
        auto act = [&](QDialog& dlg) {
            seen = true;
            QTest::qWait(10);
            QTest::mouseClick(&dlg, Qt::LeftButton, {}, QPoint(3, 3));
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == &dlg ? focus : &dlg, Qt::Key_F1);
            EXPECT_EQ(Shown(), row.page) << "F1";
            // By keyboard: Tab to the next control, F1 there.
            CloseHelp();
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from && from->window() == &dlg ? from : &dlg, Qt::Key_Tab);
            QWidget* next = QApplication::focusWidget();
            QTest::keyClick(next && next->window() == &dlg ? next : &dlg, Qt::Key_F1);
            EXPECT_EQ(Shown(), row.page) << "F1 after Tab";
            // The help window can be used while the dialog waits.
            EXPECT_TRUE(Help() && Help()->isVisible());
            if (Help()) {
                EXPECT_FALSE(Help()->testAttribute(Qt::WA_WState_Hidden));
            }
            if (auto* box = dlg.findChild<QDialogButtonBox*>()) {
                if (QPushButton* help = box->button(QDialogButtonBox::Help)) {
                    CloseHelp();
                    QTest::mouseClick(help, Qt::LeftButton);
                    EXPECT_EQ(Shown(), row.page) << "the Help button";
                }
            }
            ExpectFullPage(row.page, Controls(&dlg));
            dlg.reject();
        };
        // Looked for every 10 ms while the command runs; given up once it has returned,
        // so that a row whose dialog never comes cannot answer the next row's.
        auto alive = std::make_shared<bool>(true);
        auto attempt = std::make_shared<std::function<void()>>();
        *attempt = [&act, alive, attempt] {
            if (!*alive) {
                *attempt = nullptr;
                return;
            }
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg) {
                QTimer::singleShot(10, *attempt);
                return;
            }
            *attempt = nullptr;
            act(*dlg);
        };
        QTimer::singleShot(0, *attempt);
        if (row.command) {
            kelvo->Frame().RunCommand(row.command);
        } else {
            // By mouse, as a user opens it.
            QPushButton* opener = nullptr;
            for (QPushButton* b : sub->widget()->findChildren<QPushButton*>())
                if (Label(b->text()) == row.button) opener = b;
            ASSERT_TRUE(opener) << row.button;
            QTest::mouseClick(opener, Qt::LeftButton);
        }
        // Run by a timer inside the dialog's loop; a dialog that never came leaves it waiting.
        for (int i = 0; i < 50 && !seen; ++i) QTest::qWait(10);
        *alive = false;
        QTest::qWait(20);
        EXPECT_TRUE(seen) << "no dialog";
        // The help window outlives the dialog that showed it, and stays open.
        ASSERT_TRUE(Help() != nullptr);
        EXPECT_TRUE(Help()->isVisible());
        EXPECT_EQ(Help()->parentWidget(), &kelvo->Frame());
        if (sub) sub->close();
        QTest::qWait(10);
    }
}

// The Screen window's Custom monitor setup stays open beside the windows: F1 in it, after
// a click, shows its page, which documents its controls.
TEST_F(HelpPages, F1InTheCustomMonitorSetupShowsItsPage) {
    QMdiSubWindow* sub = OpenWindow("Screen");
    ASSERT_TRUE(sub);
    // View > Monitor > Custom..., from the frame's menu while the Screen window is active.
    QAction* custom = nullptr;
    for (QAction* a : kelvo->Frame().menuBar()->actions())
        if (a->menu())
            for (QAction* b : a->menu()->actions())
                if (b->menu() && Label(b->text()) == "Monitor")
                    for (QAction* c : b->menu()->actions())
                        if (Label(c->text()) == "Custom...") custom = c;
    ASSERT_TRUE(custom);
    custom->trigger();
    auto* screen = dynamic_cast<CScreenView*>(kelvo->Docs().FindByType("Screen") ? sub->widget() : nullptr);
    ASSERT_TRUE(screen && screen->MonitorDialog());
    CMonitorDlg& dlg = *screen->MonitorDialog();
    ASSERT_TRUE(dlg.isVisible());
    QTest::mouseClick(&dlg, Qt::LeftButton, {}, QPoint(3, 3));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &dlg ? focus : static_cast<QWidget*>(&dlg), Qt::Key_F1);
    EXPECT_EQ(Shown(), "MonitorDlg.htm");
    ExpectFullPage("MonitorDlg.htm", Controls(&dlg));
    dlg.hide();
}

// The frame's page documents every menu item and toolbar button.
TEST_F(HelpPages, TheContentsPageDocumentsTheFrame) {
    std::set<QString> labels = MenuBarLabels(kelvo->Frame().menuBar());
    ExpectFullPage("Kelvo.htm", labels);
}

// What the status bar says of a log switched on with no kind of event chosen is what the
// trace overview tells the user, word for word, for both logs.
TEST_F(HelpPages, TheTracePageSaysWhatALogWithNoEventKindSays) {
    const QString page = PlainPage("Tracing.htm");
    for (int n = 1; n <= traceSwitchCount; ++n) app->m_patchLog.SetSwitch(n, 0);
    ClickMenuItem(kelvo->Frame().menuBar(), "&Trace", "Patches");  // on at the start: off first
    for (const char* item : {"Execution", "Patches"}) {
        ClickMenuItem(kelvo->Frame().menuBar(), "&Trace", item);
        const QString said = kelvo->Frame().MessagePaneText();
        EXPECT_TRUE(said.startsWith("No event kind is selected")) << item << ": " << said.toStdString();
        EXPECT_TRUE(page.contains(said)) << said.toStdString();
    }
}

// The pages that list the windows whose values are logged as manual changes name exactly
// those that log them: a value is set in each window as a user sets it, and the patch log
// tells which wrote a "Modified" line.
TEST_F(HelpPages, ThePagesNameTheWindowsWhoseChangesAreLogged) {
    auto modifiedLines = [this] {
        app->m_patchLog.Flush();
        std::vector<std::uint8_t> bytes;
        plat::ReadWholeFile(folder / "Patch.txt", bytes);
        const std::string log(bytes.begin(), bytes.end());
        int n = 0;
        for (std::size_t at = log.find("Modified "); at != std::string::npos; at = log.find("Modified ", at + 1)) ++n;
        return n;
    };
    auto typeInto = [](QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    std::map<QString, bool> logs;  // by the name the pages give the window
    int before = modifiedLines();

    // Registers: a PC typed, the first Set.
    auto* regs = Open<CRegView>("Regs");
    ASSERT_TRUE(regs);
    typeInto(regs->Edit(CRegModel::tPc), "A100");
    LoseFocus(regs->Edit(CRegModel::tPc));
    QTest::mouseClick(regs->SetStatusButton(), Qt::LeftButton);
    ASSERT_EQ(sim->m_pc, 0xA100);
    logs["Registers"] = modifiedLines() > before;
    before = modifiedLines();

    // GPL: the status bit L typed, Set.
    sim->WriteMemory(0x837C, 0x0000, nullptr);
    auto* gpl = Open<CGplView>("Gpl");
    ASSERT_TRUE(gpl);
    typeInto(gpl->BitEdit(CGplModel::bL), "1");
    QTest::mouseClick(gpl->SetButton(), Qt::LeftButton);
    ASSERT_EQ(sim->ReadMemory(0x837C, nullptr) >> 8, 0x80u);
    logs["GPL"] = modifiedLines() > before;
    before = modifiedLines();

    // Watch: a row added through New, its value typed in place and Enter.
    auto* watch = Open<CWatchView>("Watch");
    ASSERT_TRUE(watch);
    WhenModal<CWatchDlg>([&](CWatchDlg& d) {
        typeInto(d.AddressEdit(), "@>8380");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(watch->Button("New"), Qt::LeftButton);
    QTreeWidget* list = watch->List();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QRect cell = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->header()->sectionViewportPosition(CWatchModel::cValue) + 4, cell.center().y()));
    ASSERT_TRUE(watch->InPlaceEdit()->isVisible());
    typeInto(watch->InPlaceEdit(), ">4321");
    QTest::keyClick(watch->InPlaceEdit(), Qt::Key_Return);
    ASSERT_EQ(sim->ReadMemory(0x8380, nullptr), 0x4321u);
    logs["Watch"] = modifiedLines() > before;
    before = modifiedLines();

    // Memory: bytes typed over, Set.
    auto* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    mem->ShowMemory(0, 0, 0x8300, 0, -1);
    QPlainTextEdit* hex = mem->HexColumn();
    QTest::mouseClick(hex->viewport(), Qt::LeftButton, {}, hex->cursorRect(hex->textCursor()).center());
    QTest::keyClick(hex, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(hex, "5AA5");
    QTest::mouseClick(mem->SetButton(), Qt::LeftButton);
    ASSERT_EQ(sim->ReadMemory(0x8300, nullptr), 0x5AA5u);
    logs["Memory"] = modifiedLines() > before;

    // Where each page lists them.
    const struct {
        const char* page;
        const char* list;  // the list of windows is its first group
    } claims[] = {
        {"Tracing.htm", R"(the values set in the ([^(]*) windows \("Mo" lines)"},
        {"TraceSetupDlg.htm", R"(Manual changes \(([^)]*) windows\))"},
        {"TraceFilterDlg.htm", R"(Manual changes\s*values set in the ([^.]*) windows)"},
    };
    for (const auto& claim : claims) {
        SCOPED_TRACE(claim.page);
        const QRegularExpressionMatch m = QRegularExpression(claim.list).match(PlainPage(claim.page));
        ASSERT_TRUE(m.hasMatch()) << "the page no longer lists the windows this way";
        const QString named = m.captured(1);
        for (const auto& [window, logged] : logs)
            EXPECT_EQ(named.contains(QRegularExpression("\\b" + window + "\\b")), logged)
                << window.toStdString() << (logged ? " logs its changes" : " logs nothing") << "; the page names \""
                << named.toStdString() << "\"";
    }
}

// The help window's own controls: contents, back, forward and the search.
TEST_F(HelpPages, TheHelpWindowGoesBackAndForthAndSearches) {
    kelvo->Frame().RunCommand(cmd::HelpFinder);
    ASSERT_TRUE(Help());
    CHelpWindow& h = *Help();
    EXPECT_EQ(h.CurrentPage(), "Kelvo.htm");
    EXPECT_FALSE(h.BackButton()->isEnabled());
    // A link of the contents page, followed as a click would.
    h.Browser()->setSource(QUrl("MemoryWnd.htm"));
    EXPECT_EQ(h.CurrentPage(), "MemoryWnd.htm");
    ASSERT_TRUE(h.BackButton()->isEnabled());
    QTest::mouseClick(h.BackButton(), Qt::LeftButton);
    EXPECT_EQ(h.CurrentPage(), "Kelvo.htm");
    ASSERT_TRUE(h.ForwardButton()->isEnabled());
    QTest::mouseClick(h.ForwardButton(), Qt::LeftButton);
    EXPECT_EQ(h.CurrentPage(), "MemoryWnd.htm");
    QTest::mouseClick(h.ContentsButton(), Qt::LeftButton);
    EXPECT_EQ(h.CurrentPage(), "Kelvo.htm");

    // The search lists the pages that hold all its words; a click shows one.
    QTest::keyClicks(h.SearchBox(), "Curr Any");
    QTest::keyClick(h.SearchBox(), Qt::Key_Return);
    ASSERT_GT(h.Results()->count(), 0);
    QStringList found;
    for (int i = 0; i < h.Results()->count(); ++i) found << h.Results()->item(i)->data(Qt::UserRole).toString();
    EXPECT_TRUE(found.contains("Numbers.htm")) << found.join(' ').toStdString();
    // Case does not count.
    for (const QString& page : found) {
        EXPECT_TRUE(PlainPage(page).contains("curr", Qt::CaseInsensitive)) << page.toStdString();
        EXPECT_TRUE(PlainPage(page).contains("any", Qt::CaseInsensitive)) << page.toStdString();
    }
    QListWidgetItem* first = h.Results()->item(0);
    QTest::mouseClick(h.Results()->viewport(), Qt::LeftButton, {}, h.Results()->visualItemRect(first).center());
    EXPECT_EQ(h.CurrentPage().toStdString(), first->data(Qt::UserRole).toString().toStdString());
    h.SearchBox()->setText("zzqqxx");
    QTest::mouseClick(h.SearchButton(), Qt::LeftButton);
    ASSERT_EQ(h.Results()->count(), 1);
    EXPECT_EQ(h.Results()->item(0)->text(), "No page holds these words");

    // A page of the simulation folder comes first, for links as for F1.
    {
        QFile own(QString::fromStdString((folder / "MemoryWnd.htm").string()));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("<html><head><title>Our memory</title></head><body><p>Our own page.</p></body></html>");
    }
    h.Browser()->setSource(QUrl("MemoryWnd.htm"));
    EXPECT_TRUE(h.Browser()->toPlainText().contains("Our own page."));
    // A page that is nowhere says so.
    h.Browser()->setSource(QUrl("NoSuchPage.htm"));
    EXPECT_TRUE(h.Browser()->toPlainText().contains("NoSuchPage.htm"));
}

// Every link of every page leads to a page that is there (or that another part of the
// help brings), and to an anchor that the page has.
TEST(HelpLinks, EveryLinkBetweenPagesResolves) {
    QDir dir(HelpDir());
    const QStringList pages = dir.entryList({"*.htm"}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    std::map<QString, QString> html;
    for (const QString& p : pages) {
        QFile f(dir.filePath(p));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        html[p] = QString::fromUtf8(f.readAll());
    }
    const QRegularExpression href("href=\"([^\"]*)\"");
    const QRegularExpression anchorOf("(?:name|id)=\"([^\"]*)\"");
    auto hasAnchor = [&](const QString& page, const QString& anchor) {
        for (auto it = anchorOf.globalMatch(html[page]); it.hasNext();)
            if (it.next().captured(1) == anchor) return true;
        return false;
    };
    int links = 0;
    for (const auto& [page, text] : html) {
        for (auto it = href.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target.startsWith("http:") || target.startsWith("https:") || target.startsWith("mailto:")) continue;
            ++links;
            const QString file = target.section('#', 0, 0);
            const QString anchor = target.section('#', 1);
            const QString into = file.isEmpty() ? page : file;
            EXPECT_FALSE(file.contains('/')) << page.toStdString() << ": " << target.toStdString();
            EXPECT_TRUE(html.count(into)) << page.toStdString() << " links to " << target.toStdString();
            if (html.count(into) && !anchor.isEmpty()) {
                EXPECT_TRUE(hasAnchor(into, anchor)) << page.toStdString() << ": " << target.toStdString();
            }
        }
    }
    EXPECT_GT(links, 100);
    // Every page is reached from the contents.
    for (const QString& p : pages)
        if (p != "Kelvo.htm") {
            EXPECT_TRUE(html["Kelvo.htm"].contains("href=\"" + p)) << p.toStdString();
        }
}

}  // namespace

namespace {

// The menu bar as a tree of labels: each path ("", "File", "Trace > Setup") with the
// labels of the items under it.
using MenuTree = std::map<QString, std::set<QString>>;

void AddMenuTree(const QString& path, const QMenu* menu, MenuTree& tree) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const QString label = Label(a->text());
        if (label.isEmpty()) continue;
        tree[path].insert(label);
        if (a->menu()) AddMenuTree(path + " > " + label, a->menu(), tree);
    }
}

void AddMenuBarTree(const QMenuBar* bar, MenuTree& tree) {
    for (QAction* a : bar->actions()) {
        const QString label = Label(a->text());
        tree[""].insert(label);
        if (a->menu()) AddMenuTree(label, a->menu(), tree);
    }
}

bool IsWordCharacter(QChar c) { return c.isLetterOrNumber(); }

// The menu paths a page names ("Trace > Setup > Execution...", "File > New > Watch",
// "Setup > "CRU map...""): each step after a menu's name must begin with the label of one
// of its items, the "..." of a dialog's item may be left out. The paths that do not lead
// to an item, as the page writes them.
std::vector<QString> StraySteps(const QString& text, const MenuTree& tree) {
    std::vector<QString> stray;
    auto fits = [&text](qsizetype pos, const QString& word) {
        return text.mid(pos).startsWith(word) &&
               (pos + word.size() >= text.size() || !IsWordCharacter(text[pos + word.size()]) ||
                !IsWordCharacter(word.back()));
    };
    // Whether the steps from pos on lead to an item, from the menu at path.
    auto leads = [&](QString path, qsizetype pos) {
        for (;;) {
            const bool quoted = pos < text.size() && text[pos] == '"';
            if (quoted) ++pos;
            const auto items = tree.find(path);
            QString step;
            qsizetype length = 0;
            if (items != tree.end())
                for (const QString& label : items->second) {
                    QString written = label;
                    if (!fits(pos, written) && written.endsWith("...")) written.chop(3);
                    if (fits(pos, written) && written.size() > length) {
                        step = label;
                        length = written.size();
                    }
                }
            if (step.isEmpty()) return false;
            path += " > " + step;
            pos += length;
            if (quoted && pos < text.size() && text[pos] == '"') ++pos;
            if (!text.mid(pos).startsWith(" > ")) return true;
            pos += 3;
        }
    };
    for (const QString& top : tree.at("")) {
        const QString start = top + " > ";
        for (qsizetype at = text.indexOf(start); at >= 0; at = text.indexOf(start, at + 1)) {
            // A menu's name inside a path ("Trace > Setup > ...") is a step of that path.
            if (at > 0 && IsWordCharacter(text[at - 1])) continue;
            if (at >= 2 && text.mid(at - 2, 2) == "> ") continue;
            // From the menu bar, or from a submenu of the same name ("Setup > Execution..."
            // where the contents page goes through the Trace menu's items).
            bool found = false;
            for (const auto& entry : tree)
                if (!found && (entry.first == top || entry.first.endsWith(" > " + top)))
                    found = leads(entry.first, at + start.size());
            if (!found) stray.push_back(text.mid(at, start.size() + 24));
        }
    }
    return stray;
}

}  // namespace

// Every menu path a page names leads to an item of the program's menus, with the window
// whose commands they are in front: "File > New > " to a window type File > New offers.
TEST_F(HelpPages, TheMenuPathsThePagesNameAreInTheMenus) {
    MenuTree tree;
    AddMenuBarTree(kelvo->Frame().menuBar(), tree);
    for (const WindowRow& row : kWindows) {
        QMdiSubWindow* sub = OpenWindow(row.type);
        ASSERT_TRUE(sub) << row.type;
        AddMenuBarTree(kelvo->Frame().menuBar(), tree);
        sub->close();
        QTest::qWait(10);
    }
    // File > New asks for the window type by the names of the templates.
    for (CDocTemplate* t : kelvo->Docs().Templates())
        tree["File > New"].insert(QString::fromStdString(t->Strings().newName));
    ASSERT_TRUE(tree.count("File") && tree.at("File").count("New"));

    const QStringList pages = QDir(HelpDir()).entryList({"*.htm"}, QDir::Files);
    ASSERT_GE(pages.size(), 40);
    int paths = 0;
    for (const QString& page : pages) {
        const QString text = PlainPage(page);
        for (const QString& top : tree.at("")) paths += static_cast<int>(text.count(top + " > "));
        for (const QString& s : StraySteps(text, tree))
            ADD_FAILURE() << page.toStdString() << ": \"" << s.toStdString() << "...\" names no menu item";
    }
    EXPECT_GT(paths, 100);  // the pages were read and do name their menus
}

// What the Options page says a number field holds at first is what the sheet shows in it
// in a new simulation folder, written as the field writes it.
TEST_F(HelpPages, TheOptionsPageGivesTheFirstValuesOfItsFields) {
    const QString page = PlainPage("OptionsDlg.htm");
    const char* const labels[] = {"Jog (simulation):", "Jog (remote):", "Hook routine location:",
                                  "Hook routine workspace:"};
    std::map<QString, QString> shown;
    WhenModal<QDialog>([&](QDialog& d) {
        // Each tab by a click, as a user looks at its fields.
        auto* tabs = d.findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
            for (QFormLayout* form : tabs->widget(i)->findChildren<QFormLayout*>())
                for (int r = 0; r < form->rowCount(); ++r) {
                    QLayoutItem* caption = form->itemAt(r, QFormLayout::LabelRole);
                    QLayoutItem* field = form->itemAt(r, QFormLayout::FieldRole);
                    auto* label = caption ? qobject_cast<QLabel*>(caption->widget()) : nullptr;
                    if (!label || !field) continue;
                    QWidget* w = field->widget();
                    if (!w && field->layout() && field->layout()->count() > 0) w = field->layout()->itemAt(0)->widget();
                    if (auto* edit = qobject_cast<QLineEdit*>(w)) shown[Label(label->text())] = edit->text();
                }
        }
        d.reject();
    });
    kelvo->Frame().RunCommand(cmd::Options);
    for (int i = 0; i < 100 && shown.empty(); ++i) QTest::qWait(10);
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(shown.count(label)) << "the sheet has no such field";
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::escape(label) + R"([^()]*\(>?([0-9A-F]+)[^)]*at first)").match(page);
        ASSERT_TRUE(m.hasMatch()) << "the page no longer gives the first value this way";
        EXPECT_EQ(m.captured(1).toStdString(), shown[label].toStdString()) << "the page says >" << m.captured(1).toStdString();
    }
}

// The counts the pages give as examples fire at the hit they say, typed into a
// breakpoint's Count cell; the cell shows what the page says it shows.
TEST_F(HelpPages, TheCountsThePagesQuoteFireAtTheHitTheySay) {
    auto* view = Open<CBpView>("Breakpoints");
    ASSERT_TRUE(view);
    auto made = std::make_unique<CBp>();
    made->m_type = CBp::tPc;
    made->m_key = 0xFFF00000u | 0x00A8u;
    made->m_size = 1;
    made->m_active = 1;
    CBp* bp = app->m_bpMaps[0].Add(std::move(made));
    ASSERT_TRUE(bp);
    QTest::mouseClick(view->Button("Refresh"), Qt::LeftButton);
    QTreeWidget* list = view->List();
    ASSERT_EQ(list->topLevelItemCount(), 1);

    const std::map<QString, int> hits = {{"next", 1}, {"second", 2}, {"third", 3}, {"fourth", 4}, {"fifth", 5}};
    const QRegularExpression example(
        R"re("([^"]+)"(?:,? \(?shown as "([^"]+)"\)?,?)? fires at the (next|second|third|fourth|fifth) hit)re");
    int examples = 0;
    for (const char* page : {"BreakpointWnd.htm", "BreakpointDlg.htm", "Running.htm"}) {
        SCOPED_TRACE(page);
        auto m = example.globalMatch(PlainPage(page));
        ASSERT_TRUE(m.hasNext()) << "the page no longer gives a count this way";
        while (m.hasNext()) {
            const QRegularExpressionMatch c = m.next();
            const QString typed = c.captured(1);
            SCOPED_TRACE(typed.toStdString());
            ++examples;
            const QRect cell = list->visualItemRect(list->topLevelItem(0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              QPoint(list->header()->sectionViewportPosition(CBpModel::cCount) + 4, cell.center().y()));
            ASSERT_TRUE(view->Editor()->isVisible());
            view->Editor()->selectAll();
            QTest::keyClicks(view->Editor(), typed);
            QTest::keyClick(view->Editor(), Qt::Key_Return);
            if (!c.captured(2).isEmpty()) {
                EXPECT_EQ(list->topLevelItem(0)->text(CBpModel::cCount), c.captured(2));
            }
            ASSERT_EQ(bp->m_counting, 1);
            int fired = 0;
            for (int hit = 1; hit <= 10 && !fired; ++hit)
                if (bp->Test(0, 0, nullptr)) fired = hit;
            EXPECT_EQ(fired, hits.at(c.captured(3))) << "fired at hit " << fired << " (0: not in ten hits)";
        }
    }
    EXPECT_GE(examples, 3);
}

// What the pages say a Hit map cell looks like is what the window shows there: a cell never
// touched at the first settings, then with the Zero: slider moved up by the keys and at its
// end, and a cell past the end of the VDP space.
TEST_F(HelpPages, TheHitMapColoursThePagesGiveAreTheOnesItShows) {
    QMdiSubWindow* sub = OpenWindow("Hitmap");
    ASSERT_TRUE(sub);
    auto* map = dynamic_cast<CHitmapView*>(sub->widget());
    ASSERT_TRUE(map);
    // The last word of the CPU space: nothing has run, and nothing counts before Trace > Hits.
    const QPoint untouched(254, 255);
    ASSERT_FALSE(app->m_hitCounts.IsEnabled());
    ASSERT_EQ(app->m_hitCounts.Get(0, 0xFFFE, true, true, true), 0u);
    auto shown = [&](QPoint at) { return map->Map()->grab().toImage().pixel(at) & 0xFFFFFF; };

    enum State { firstSettings, zeroMovedUp, zeroAtEnd, pastTheSpace };
    const struct {
        const char* page;
        const char* says;  // the colour named is the first group
        State state;
    } claims[] = {
        {"Tracing.htm", R"((?:untouched memory|memory never touched) stays ([a-z ]+?)(?: at first)?[,.;])", firstSettings},
        {"Tracing.htm", R"(and ([a-z ]+?) once the window's Zero: slider is moved up)", zeroMovedUp},
        {"Tracing.htm", R"(the cells past its end are ([a-z ]+?)\.)", pastTheSpace},
        {"HitmapWnd.htm", R"(never touched among them: at 0, as at first, they are ([a-z ]+?);)", firstSettings},
        {"HitmapWnd.htm", R"(moved up they turn ([a-z ]+?),)", zeroMovedUp},
        {"HitmapWnd.htm", R"(at 255 ([a-z ]+?)\.)", zeroAtEnd},
        {"HitmapWnd.htm", R"(the CRU tab the top eighth\) are ([a-z ]+?)\.)", pastTheSpace},
    };
    // What a colour's name covers.
    const std::map<QString, std::function<bool(QRgb)>> names = {
        {"black", [](QRgb c) { return c == 0x000000u; }},
        {"white", [](QRgb c) { return c == 0xFFFFFFu; }},
        {"grey", [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && c != 0 && c != 0xFFFFFFu; }},
        {"light grey",
         [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) >= 0x80 && c != 0xFFFFFFu; }},
    };
    auto click = [](QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, {}, at); };
    QSlider* zero = map->Slider("ZeroSlider");
    ASSERT_TRUE(zero);
    const std::map<State, QRgb> seen = [&] {
        std::map<State, QRgb> colours;
        colours[firstSettings] = shown(untouched);
        // A click on the slider's handle, at its left end, then the keys.
        click(zero, {3, zero->height() / 2});
        for (int i = 0; i < 8; ++i) QTest::keyClick(zero, Qt::Key_PageUp);
        EXPECT_GT(zero->value(), 0);
        colours[zeroMovedUp] = shown(untouched);
        QTest::keyClick(zero, Qt::Key_End);
        colours[zeroAtEnd] = shown(untouched);
        QTest::keyClick(zero, Qt::Key_Home);
        // The VDP tab at "100": its 16K bytes fill the top quarter.
        QTabBar* tabs = map->Tabs();
        click(tabs, tabs->tabRect(2).center());
        EXPECT_EQ(tabs->currentIndex(), 2);
        colours[pastTheSpace] = shown({0, 200});
        return colours;
    }();
    for (const auto& claim : claims) {
        SCOPED_TRACE(std::string(claim.page) + ": " + claim.says);
        const QRegularExpressionMatch m = QRegularExpression(claim.says).match(PlainPage(claim.page));
        ASSERT_TRUE(m.hasMatch()) << "the page no longer says it this way";
        const QString colour = m.captured(1);
        ASSERT_TRUE(names.count(colour)) << "a colour the test does not know: " << colour.toStdString();
        const QRgb c = seen.at(claim.state);
        EXPECT_TRUE(names.at(colour)(c)) << "the page says " << colour.toStdString() << ", the window shows #"
                                         << QString::number(c, 16).rightJustified(6, '0').toStdString();
    }
}
