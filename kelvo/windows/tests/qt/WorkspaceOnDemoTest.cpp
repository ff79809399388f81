// The workspace with the real windows on a copy of the demo folder: its golden bytes, the
// windows coming back at the next start, "Save workspace as..." beside the exit save, and
// the question about modified windows before "Open workspace..." closes them.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/View.h"
#include "kelvo/windows/bus/BusView.h"
#include "kelvo/windows/memory/MemView.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "kelvo/windows/screen/ScreenView.h"
#include "kelvo/windows/trace/TraceFilterDlg.h"
#include "kelvo/windows/watch/WatchView.h"
#include "platform/Files.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabBar>

#include <algorithm>
#include <map>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kelvo;
using Bytes = std::vector<std::uint8_t>;

Bytes Read(const fs::path& p) {
    Bytes b;
    plat::ReadWholeFile(p, b);
    return b;
}

// Answers the next workspace file dialog with a file, as a user picks it and clicks the
// dialog's button; an empty name cancels.
void AnswerFileDialog(const fs::path& file) {
    demo_kelvo::WhenModal<QFileDialog>([file](QFileDialog& dlg) {
        if (file.empty()) {
            dlg.reject();
            return;
        }
        dlg.selectFile(QString::fromStdString(file.string()));
        static_cast<QDialog&>(dlg).accept();  // the dialog's own checks, as its button runs them
    });
}

class WorkspaceOnDemo : public demo_kelvo::WindowsOnDemo {
protected:
    void SetUp() override {
        frameSize = QSize();  // the workspace places the frame
        WindowsOnDemo::SetUp();
    }
    CMainFrame& F() { return kelvo->Frame(); }
    // File > Exit as the menu gives it, then the program ends.
    void Exit() {
        F().Action(cmd::AppExit)->trigger();
        EXPECT_FALSE(F().isVisible());
        Stop();
    }
    CChildFrame* OpenAt(const char* type, QRect geometry) {
        CDocument* d = kelvo->Docs().OpenNew(kelvo->Docs().FindByType(type));
        CChildFrame* f = d->FirstView()->GetParentFrame();
        f->setGeometry(geometry);
        return f;
    }
    // The window types from the bottom of the stack to its top, with their places (the
    // Screen window fits its frame to its picture, so only the corners are compared).
    std::vector<std::pair<std::string, QPoint>> Stack() {
        std::vector<std::pair<std::string, QPoint>> out;
        for (QMdiSubWindow* w : F().Area()->subWindowList(QMdiArea::StackingOrder)) {
            auto* f = qobject_cast<CChildFrame*>(w);
            out.push_back({f->GetView()->GetDocument()->GetDocTemplate()->TypeWord(), f->geometry().topLeft()});
        }
        return out;
    }
};

// The one figure of the machine's in the golden file: the Memory window's line count, the
// whole lines of the fixed-pitch font that its 300-pixel frame holds. The file has 12 there,
// what 16-pixel lines give; a machine whose fonts are taller holds fewer.
constexpr std::size_t kGoldenMemoryLinesAt = 0xB47;

TEST_F(WorkspaceOnDemo, GoldenBytesWithARegistersAndAMemoryWindowAndTheSameBytesAfterALoad) {
    F().setGeometry(60, 40, 1000, 760);
    OpenAt("Regs", QRect(10, 10, 288, 216));
    CChildFrame* memory = OpenAt("Memory", QRect(320, 20, 420, 300));
    auto* view = dynamic_cast<CMemView*>(memory->GetView());
    ASSERT_NE(view, nullptr);
    // The line count this machine's font gives: the panes end inside the window, and one
    // line more would not fit.
    const int lines = view->Model().m_lines;
    const int lineHeight = std::max(16, view->HexColumn()->fontMetrics().lineSpacing());
    const int room = view->height() - view->HexColumn()->y();
    EXPECT_LE(view->HexColumn()->height(), room);
    EXPECT_GT((lines + 1) * lineHeight + 8, room - 4) << "a line more would have fitted";

    const fs::path saved = folder / "Golden.wrk";
    ASSERT_EQ(app->SaveWorkspace(saved), 1);
    const Bytes bytes = Read(saved);
    const fs::path golden = fs::path(TEST_SOURCE_DIR) / "golden" / "demo-workspace.wrk";
    Bytes expected = Read(golden);
    ASSERT_GT(expected.size(), kGoldenMemoryLinesAt + 4);
    ASSERT_EQ(expected[kGoldenMemoryLinesAt], 12);
    if (qEnvironmentVariableIsSet("KELVO_WRITE_GOLDEN")) {
        Bytes stored = bytes;
        stored[kGoldenMemoryLinesAt] = 12;
        plat::WriteFileAtomic(golden, stored);
    }
    for (int i = 0; i < 4; ++i)
        expected[kGoldenMemoryLinesAt + i] = static_cast<std::uint8_t>(lines >> (8 * i));
    EXPECT_EQ(bytes, expected) << "see " << saved;

    ASSERT_EQ(app->LoadWorkspace(saved), 1);
    EXPECT_EQ(F().Area()->subWindowList().size(), 2);
    const fs::path again = folder / "Again.wrk";
    ASSERT_EQ(app->SaveWorkspace(again), 1);
    EXPECT_EQ(Read(again), bytes);
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(WorkspaceOnDemo, ExitWithAlwaysAndStartAgainBringsTheWindowsBackInTheirStackingOrder) {
    app->m_options.m_saveWorkspace = 1;  // "Always"
    F().setGeometry(50, 30, 1100, 800);
    CChildFrame* regs = OpenAt("Regs", QRect(10, 10, 288, 216));
    CChildFrame* memory = OpenAt("Memory", QRect(200, 60, 420, 300));
    CChildFrame* assm = OpenAt("Assm", QRect(90, 140, 400, 320));
    CChildFrame* screen = OpenAt("Screen", QRect(400, 200, 300, 260));
    // The stack as the user leaves it: the Registers window on top, the Memory window
    // just below it, the Screen window at the bottom.
    for (CChildFrame* f : {screen, assm, memory, regs}) F().Area()->setActiveSubWindow(f);
    const auto before = Stack();
    ASSERT_EQ(before.front().first, "Screen");
    ASSERT_EQ(before.back().first, "Regs");
    Exit();
    ASSERT_TRUE(fs::exists(folder / "Workspace.wrk"));

    Start();
    EXPECT_EQ(Stack(), before);
    EXPECT_EQ(F().geometry(), QRect(50, 30, 1100, 800));
    EXPECT_EQ(app->m_workspacePath, folder / "Workspace.wrk");
    EXPECT_TRUE(prompt.asked.empty());
}

// The workspace is read before the main frame shows: the Screen window fits its frame to
// the picture once there is an area to fit it in, not to the size of an area never shown.
TEST_F(WorkspaceOnDemo, TheScreenWindowComesBackWholeAtTheNextStart) {
    app->m_options.m_saveWorkspace = 1;  // "Always"
    F().setGeometry(50, 30, 1100, 800);
    CChildFrame* screen = OpenAt("Screen", QRect(30, 20, 300, 260));
    ASSERT_TRUE(screen);
    screen->GetView()->OnCommand(cmd::Resize);
    const QSize fitted = screen->size();
    Exit();

    Start();
    QTest::qWait(20);
    ASSERT_EQ(Stack().size(), 1u);
    auto* back = qobject_cast<CChildFrame*>(F().Area()->subWindowList().front());
    auto* view = dynamic_cast<CScreenView*>(back->GetView());
    ASSERT_TRUE(view);
    EXPECT_EQ(back->geometry().topLeft(), QPoint(30, 20));
    EXPECT_EQ(back->size(), fitted);
    // The picture at zoom 2, whole, with no scroll bars.
    EXPECT_EQ(view->ScrollArea()->viewport()->size(), QSize(512, 384));
    EXPECT_EQ(view->ScrollArea()->widget()->size(), QSize(512, 384));

    // The machine starts again from its reset: the demo's picture once it has run a while.
    RunFrames(60);
    view->Redraw();
    fs::create_directories(SCREENSHOT_DIR);
    F().grab().save(QString::fromStdString((fs::path(SCREENSHOT_DIR) / "kelvo-workspace-screen.png").string()));
}

// The Watch list, and the Bus list on its "USB HC" tab, take the width of their window: one
// saved wider than it opened comes back with its list as wide as the window, the Watch
// window's "Value" column in view, at the next start (read before the main frame shows)
// and through File > "Open workspace...".
TEST_F(WorkspaceOnDemo, AWideWatchWindowComesBackWithItsListAsWideAndTheValueColumnInView) {
    app->m_options.m_saveWorkspace = 1;  // "Always"
    F().setGeometry(50, 30, 1100, 800);
    OpenAt("Watch", QRect(20, 20, 600, 300));
    CChildFrame* busFrame = OpenAt("Bus", QRect(40, 340, 720, 320));
    QTabBar* tabs = dynamic_cast<CBusView*>(busFrame->GetView())->Tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "USB HC") QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), "USB HC");
    const fs::path stored = folder / "Wide.wrk";
    ASSERT_EQ(app->SaveWorkspace(stored), 1);
    auto frameOf = [&](const char* type) -> CChildFrame* {
        CDocTemplate* t = kelvo->Docs().FindByType(type);
        CDocument* d = t ? t->FirstDocument() : nullptr;
        return d && d->FirstView() ? d->FirstView()->GetParentFrame() : nullptr;
    };
    auto check = [&](const std::string& when) {
        QTest::qWait(20);
        CChildFrame* watch = frameOf("Watch");
        CChildFrame* bus = frameOf("Bus");
        ASSERT_TRUE(watch && bus) << when;
        EXPECT_EQ(watch->geometry(), QRect(20, 20, 600, 300)) << when;
        EXPECT_EQ(bus->geometry().size(), QSize(720, 320)) << when;
        for (CChildFrame* f : {watch, bus}) {
            QTreeWidget* list = f->GetView()->findChild<QTreeWidget*>();
            ASSERT_TRUE(list) << when;
            // The list ends near the window's right edge, inside it.
            const int right = list->mapTo(f, QPoint(list->width(), 0)).x();
            EXPECT_LE(right, f->width()) << when << " " << f->windowTitle().toStdString();
            EXPECT_GE(right, f->width() - 40) << when << " " << f->windowTitle().toStdString();
        }
        QTreeWidget* list = dynamic_cast<CWatchView*>(watch->GetView())->List();
        const int valueEnd = list->header()->sectionViewportPosition(CWatchModel::cValue) +
                             list->header()->sectionSize(CWatchModel::cValue);
        EXPECT_LE(valueEnd, list->viewport()->width()) << when;
        EXPECT_GE(list->header()->sectionViewportPosition(CWatchModel::cValue), 0) << when;
    };
    Exit();
    Start();
    check("at the next start");

    kelvo->Docs().CloseAllDocuments();
    OpenAt("Regs", QRect(10, 10, 288, 216));
    AnswerFileDialog(stored);
    F().Action(cmd::OpenWorkspace)->trigger();
    check("opened");
}

// One window of every type, each at its own place and size, the Screen window minimised:
// after the next start, and once the event loop has run, every window is still there,
// where and as large as it was stored, in its stacking order, and the exit after that
// stores them all again.
TEST_F(WorkspaceOnDemo, EveryWindowTypeComesBackWhereAndAsLargeAsItWasAndStays) {
    app->m_options.m_saveWorkspace = 1;  // "Always"
    F().setGeometry(40, 30, 1160, 860);
    const std::map<std::string, QRect> places = {
        {"Regs", QRect(10, 10, 288, 216)},     {"Gpl", QRect(310, 12, 288, 300)},
        {"Assm", QRect(20, 240, 400, 320)},    {"Memory", QRect(610, 14, 420, 300)},
        {"Breakpoints", QRect(430, 250, 360, 280)}, {"Watch", QRect(60, 300, 340, 220)},
        {"Screen", QRect(500, 320, 300, 260)}, {"Bus", QRect(300, 120, 420, 300)},
        {"Trace", QRect(120, 60, 460, 332)},   {"Hitmap", QRect(560, 200, 458, 428)},
    };
    std::vector<CChildFrame*> frames;
    for (const CTemplateStrings& s : WindowTypes()) {
        if (s.typeWord == "Trace") demo_kelvo::OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) { d.reject(); });
        frames.push_back(OpenAt(s.typeWord.c_str(), places.at(s.typeWord)));
    }
    // A stacking order other than the opening one: every other window brought forward.
    for (std::size_t i = 0; i < frames.size(); i += 2) F().Area()->setActiveSubWindow(frames[i]);
    auto typeOf = [](QMdiSubWindow* w) {
        return qobject_cast<CChildFrame*>(w)->GetView()->GetDocument()->GetDocTemplate()->TypeWord();
    };
    auto order = [&] {
        std::vector<std::string> out;
        for (QMdiSubWindow* w : F().Area()->subWindowList(QMdiArea::StackingOrder)) out.push_back(typeOf(w));
        return out;
    };
    auto placed = [&] {
        std::map<std::string, QRect> out;
        for (QMdiSubWindow* w : F().Area()->subWindowList())
            out[typeOf(w)] = qobject_cast<CChildFrame*>(w)->NormalGeometry();
        return out;
    };
    QTest::qWait(20);
    std::map<std::string, QRect> before = placed();
    for (const auto& [type, r] : places) {
        if (type != "Screen") {
            ASSERT_EQ(before[type], r) << type;
        }
    }
    CChildFrame* screen = frames[6];
    ASSERT_EQ(typeOf(screen), "Screen");
    screen->showMinimized();
    QTest::qWait(20);
    const std::vector<std::string> stack = order();
    Exit();

    demo_kelvo::OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) { d.reject(); });
    Start();
    QTest::qWait(100);
    EXPECT_EQ(placed(), before);
    EXPECT_EQ(order(), stack);
    for (QMdiSubWindow* w : F().Area()->subWindowList())
        EXPECT_EQ(w->isMinimized(), typeOf(w) == "Screen") << typeOf(w);

    // The exit after that stores every window again.
    Exit();
    demo_kelvo::OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) { d.reject(); });
    Start();
    QTest::qWait(100);
    EXPECT_EQ(placed(), before);
}

TEST_F(WorkspaceOnDemo, SaveWorkspaceAsThenExitWritesTheDefaultWorkspaceNotTheNewFile) {
    app->m_options.m_saveWorkspace = 1;
    CChildFrame* regs = OpenAt("Regs", QRect(10, 10, 288, 216));
    fs::create_directories(folder / "other");
    const fs::path chosen = folder / "other" / "Mine.wrk";
    AnswerFileDialog(chosen);
    F().Action(cmd::SaveWorkspaceAs)->trigger();
    ASSERT_TRUE(fs::exists(chosen));
    const Bytes mine = Read(chosen);
    EXPECT_EQ(app->m_workspacePath, folder / "Workspace.wrk");
    EXPECT_EQ(app->m_workingFolder, folder / "other") << "the working folder follows the dialog";
    regs->setGeometry(100, 100, 288, 216);
    Exit();
    EXPECT_EQ(Read(chosen), mine);
    ASSERT_TRUE(fs::exists(folder / "Workspace.wrk"));
    EXPECT_NE(Read(folder / "Workspace.wrk"), mine);
}

TEST_F(WorkspaceOnDemo, OpenWorkspaceWithAModifiedWindowAsksFirstAndCancelKeepsEverything) {
    const fs::path stored = folder / "Stored.wrk";
    OpenAt("Memory", QRect(200, 60, 420, 300));
    ASSERT_EQ(app->SaveWorkspace(stored), 1);
    kelvo->Docs().CloseAllDocuments();
    CChildFrame* regs = OpenAt("Regs", QRect(10, 10, 288, 216));
    regs->GetView()->GetDocument()->SetModifiedFlag();

    prompt.Queue(plat::PromptAnswer::Cancel);
    AnswerFileDialog(stored);
    F().Action(cmd::OpenWorkspace)->trigger();
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].buttons, plat::PromptButtons::YesNoCancel);
    EXPECT_EQ(Stack().size(), 1u);
    EXPECT_EQ(Stack()[0].first, "Regs");
    EXPECT_EQ(app->m_workspacePath, folder / "Workspace.wrk");

    prompt.Queue(plat::PromptAnswer::No);
    AnswerFileDialog(stored);
    F().Action(cmd::OpenWorkspace)->trigger();
    EXPECT_EQ(prompt.asked.size(), 2u);
    ASSERT_EQ(Stack().size(), 1u);
    EXPECT_EQ(Stack()[0].first, "Memory");
    EXPECT_EQ(Stack()[0].second, QPoint(200, 60));
    EXPECT_EQ(app->m_workspacePath, stored);
}

}  // namespace
