#include "MenuClick.h"
#include "QtApp.h"
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/tests/TestMachine.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/HelpWindow.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/KelvoApplication.h"
#include "kelvo/ui/View.h"
#include "kelvo/ui/KelvoShell.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/ui/PropertySheet.h"
#include "kelvo/ui/TraceSetupDlg.h"
#include "platform/Files.h"
#include "platform/KeyState.h"
#include "platform/UserPrompt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTabBar>
#include <QTextBrowser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace kelvo;

// Counts R0 up to >0800 and then stays at >0108:
//   0100 INC R0 / 0102 CI R0,>0800 / 0106 JNE >0100 / 0108 JMP $
const std::vector<std::uint16_t> kCount = {0x0580, 0x0280, 0x0800, 0x16FC, 0x10FF};

std::string ReadText(const std::filesystem::path& p) {
    std::vector<std::uint8_t> bytes;
    plat::ReadWholeFile(p, bytes);
    return std::string(bytes.begin(), bytes.end());
}

class KelvoAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        plat::ProgramKeys().Clear();
        m = std::make_unique<TestMachine>();
        folder = m->folder.Path();
        app = std::make_unique<CDebuggerApp>(m->S());
        kelvo = std::make_unique<CKelvoApplication>(TestApp(), *app);
        ASSERT_TRUE(kelvo->InitInstance(folder));
        guard = std::make_unique<plat::PromptGuard>(prompt);
        kelvo->Frame().show();
        m->Put(0x0100, kCount);
        m->Start(0x0100, 0x8300);
    }
    void TearDown() override {
        guard.reset();
        kelvo.reset();
        app.reset();
    }
    // Lets the event loop run until the run has ended.
    bool WaitForStop(int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (app->RunPending() && t.elapsed() < ms) QTest::qWait(5);
        return !app->RunPending();
    }
    void AddPcBp(int address) {
        auto bp = std::make_unique<CBp>();
        bp->m_type = CBp::tPc;
        bp->m_key = 0xFFF00000u | static_cast<std::uint32_t>(address);
        bp->m_size = 1;
        bp->m_active = 1;
        app->m_bpMaps[0].Add(std::move(bp));
    }
    CMainFrame& F() { return kelvo->Frame(); }

    std::unique_ptr<TestMachine> m;
    std::filesystem::path folder;
    std::unique_ptr<CDebuggerApp> app;
    std::unique_ptr<CKelvoApplication> kelvo;
    plat::ScriptedPrompt prompt;
    std::unique_ptr<plat::PromptGuard> guard;
};

TEST_F(KelvoAppTest, StartsWithTheCommandsThatAreBuiltEnabled) {
    EXPECT_EQ(F().windowTitle(), "Kelvo");
    F().UpdateActions();
    for (int id : {cmd::Step, cmd::Run, cmd::Walk, cmd::Jog, cmd::GplStep, cmd::FmtOn,
                   cmd::TraceSetupExecution, cmd::WipeHits, cmd::AppExit, cmd::Options,
                   cmd::LoadMemory, cmd::DumpMemory, cmd::DisassembleMemory, cmd::Branch,
                   cmd::OpenWorkspace, cmd::SaveWorkspaceAs})
        EXPECT_TRUE(F().Action(id)->isEnabled()) << id;
    for (int id : {cmd::Devices, cmd::FmtOff})
        EXPECT_FALSE(F().Action(id)->isEnabled()) << id;
    EXPECT_TRUE(F().Action(cmd::SetupSimulation)->isChecked());
    EXPECT_FALSE(F().Action(cmd::SetupRemote)->isChecked());
    EXPECT_TRUE(F().Action(cmd::ObeyBreakpoints)->isChecked());
    EXPECT_FALSE(F().Action(cmd::TraceExecution)->isChecked());
    EXPECT_TRUE(F().Action(cmd::TracePatches)->isChecked());
}

// The message pane shows "Ready" whenever it has nothing else to show: after a menu whose
// items were pointed at, after a stop's message and a menu opened and closed, after a
// dialog. Menus and the dialog are driven by the mouse.
TEST_F(KelvoAppTest, TheMessagePaneComesBackToReadyAfterMenusAndDialogs) {
    QMenuBar* bar = F().menuBar();
    auto menuOf = [bar](const QString& title) -> QAction* {
        for (QAction* a : bar->actions())
            if (a->text() == title) return a;
        return nullptr;
    };
    auto openMenu = [&](const QString& title) -> QMenu* {
        QAction* m = menuOf(title);
        if (!m || !m->menu()) return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m).center());
        return m->menu()->isVisible() ? m->menu() : nullptr;
    };
    auto item = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    };
    EXPECT_EQ(F().MessagePaneText(), "Ready");

    // Pointing at items sends their (empty) prompts; a click on the menu's title closes it.
    QMenu* help = openMenu("&Help");
    ASSERT_NE(help, nullptr);
    for (const char* text : {"&Help Topics", "&About Kelvo..."}) {
        QAction* a = item(help, text);
        ASSERT_NE(a, nullptr) << text;
        QTest::mouseMove(help, help->actionGeometry(a).center());
        help->setActiveAction(a);
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuOf("&Help")).center());
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(F().MessagePaneText(), "Ready");

    // A stop leaves its message until a menu has been open.
    AddPcBp(0x0108);
    F().Action(cmd::Run)->trigger();
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(F().MessagePaneText(), "Stopped at breakpoint");
    QMenu* file = openMenu("&File");
    ASSERT_NE(file, nullptr);
    QTest::keyClick(file, Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_FALSE(file->isVisible());
    EXPECT_EQ(F().MessagePaneText(), "Ready");

    // Help > About by the mouse; its OK clicked.
    bool answered = false;
    QTimer waitForDialog;
    waitForDialog.setInterval(10);
    QObject::connect(&waitForDialog, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        waitForDialog.stop();
        answered = true;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text().remove('&') == "OK") QTest::mouseClick(b, Qt::LeftButton);
    });
    waitForDialog.start();
    help = openMenu("&Help");
    ASSERT_NE(help, nullptr);
    QAction* about = item(help, "&About Kelvo...");
    ASSERT_NE(about, nullptr);
    QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(about).center());
    EXPECT_TRUE(answered);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(F().MessagePaneText(), "Ready");
}

TEST_F(KelvoAppTest, StepWithTheTraceOnMovesThePcAndWritesItsLine) {
    F().RunCommand(cmd::TraceExecution);
    app->m_traceLog.SetSwitch(tsInstructions, 1);
    EXPECT_TRUE(F().Action(cmd::TraceExecution)->isChecked());
    F().Action(cmd::Step)->trigger();
    EXPECT_EQ(m->S().m_pc, 0x0102);
    app->m_traceLog.Flush();
    EXPECT_NE(ReadText(folder / "Trace.txt").find(">0100"), std::string::npos);
}

// A log switched on by the mouse with no event kind selected says so in the status bar,
// and where to choose them; with a kind selected, or switched off, it says nothing.
TEST_F(KelvoAppTest, ALogSwitchedOnWithNoEventKindSaysWhereToChooseThem) {
    const QString none = "No event kind is selected: choose them in Trace > Setup > ";
    struct Case {
        const char* item;
        CTraceLog* log;
        int kind;  // the kind selected first, 0 for none
        bool on;   // what the click makes of the log
        QString message;
    };
    const Case cases[] = {
        {"Execution", &app->m_traceLog, 0, true, none + "Execution..."},
        {"Execution", &app->m_traceLog, 0, false, "Ready"},
        {"Execution", &app->m_traceLog, tsInstructions, true, "Ready"},
        {"Execution", &app->m_traceLog, tsLoading, true, "Ready"},
        // On at the start with its kinds: off, then on again.
        {"Patches", &app->m_patchLog, -1, false, "Ready"},
        {"Patches", &app->m_patchLog, -1, true, "Ready"},
        {"Patches", &app->m_patchLog, 0, false, "Ready"},
        {"Patches", &app->m_patchLog, 0, true, none + "Patches..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " kind " + std::to_string(c.kind) + (c.on ? " on" : " off"));
        if (c.kind >= 0)
            for (int n = 1; n <= traceSwitchCount; ++n) c.log->SetSwitch(n, n == c.kind);
        ClickMenuItem(F().menuBar(), "&Trace", c.item);
        EXPECT_EQ(c.log->m_on != 0, c.on);
        EXPECT_EQ(F().MessagePaneText().toStdString(), c.message.toStdString());
        if (c.kind > 0) ClickMenuItem(F().menuBar(), "&Trace", c.item);  // off again
    }
}

TEST_F(KelvoAppTest, RunOnTheEventLoopStopsAtAPcBreakpoint) {
    AddPcBp(0x0108);
    F().Action(cmd::Run)->trigger();
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(m->S().m_pc, 0x0108);
    EXPECT_EQ(m->R(0), 0x0800);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("Stopped at breakpoint\n", 0), 0u);
}

TEST_F(KelvoAppTest, EscapeStopsARun) {
    F().Action(cmd::Run)->trigger();
    QTest::qWait(30);
    ASSERT_TRUE(app->RunPending());
    QTest::keyClick(&F(), Qt::Key_Escape);
    ASSERT_TRUE(WaitForStop());
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("Stopped by user\n", 0), 0u);
    EXPECT_GE(m->S().m_pc, 0x0100);
    EXPECT_LE(m->S().m_pc, 0x0108);
}

TEST_F(KelvoAppTest, AnEscapeWhoseReleaseIsLostStopsOnlyTheRunItWasPressedFor) {
    F().Action(cmd::Run)->trigger();
    QTest::qWait(10);
    ASSERT_TRUE(app->RunPending());
    QTest::keyPress(&F(), Qt::Key_Escape);  // the release goes to the box that comes up
    ASSERT_TRUE(WaitForStop());
    F().Action(cmd::Again)->trigger();
    QTest::qWait(30);
    EXPECT_TRUE(app->RunPending());
    EXPECT_EQ(prompt.asked.size(), 1u);
    QTest::keyClick(&F(), Qt::Key_Escape);
    ASSERT_TRUE(WaitForStop());
}

TEST_F(KelvoAppTest, ALeftClickStopsARunAndAgainResumesIt) {
    F().Action(cmd::Run)->trigger();
    QTest::qWait(10);
    ASSERT_TRUE(app->RunPending());
    QTest::mouseClick(F().Area()->viewport(), Qt::LeftButton);
    ASSERT_TRUE(WaitForStop());
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("Stopped by user\n", 0), 0u);
    std::uint32_t executed = m->S().m_instructionCount;
    F().Action(cmd::Again)->trigger();  // the last run goes on with its counters
    EXPECT_TRUE(app->RunPending());
    EXPECT_GT(m->S().m_instructionCount, executed);
    QTest::keyClick(&F(), Qt::Key_Escape);
    ASSERT_TRUE(WaitForStop());
}

// A widget that counts the Escape presses and clicks it is given.
class CountingButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    int escapes = 0;
protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) ++escapes;
        QPushButton::keyPressEvent(e);
    }
};

// The Escape and the click that stop a run are the run's own: they reach no window.  Once
// the run has stopped, both reach the window again.
TEST_F(KelvoAppTest, TheKeyAndTheClickThatStopARunReachNoWindow) {
    CountingButton button("Other window");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "click");
        prompt.asked.clear();
        F().Action(cmd::Run)->trigger();
        QTest::qWait(10);
        ASSERT_TRUE(app->RunPending());
        if (escape)
            QTest::keyClick(&button, Qt::Key_Escape);
        else
            QTest::mouseClick(&button, Qt::LeftButton);
        ASSERT_TRUE(WaitForStop());
        EXPECT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(button.escapes, 0);
        EXPECT_EQ(clicks, 0);
    }
    QTest::keyClick(&button, Qt::Key_Escape);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.escapes, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(app->RunPending());
}

TEST_F(KelvoAppTest, TraceSetupOpensOnEitherLogAndWritesBackOnOkOnly) {
    bool sawNote = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CTraceSetupDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        sawNote = !dlg->Box(1486)->isEnabled();
        dlg->Box(1499)->setChecked(true);  // "CPU mem read"
        dlg->SizeField()->setText("20");
        dlg->accept();
    });
    F().RunCommand(cmd::TraceSetupPatches);
    EXPECT_TRUE(sawNote);
    EXPECT_EQ(app->m_patchLog.m_maxSize, 32768u);
    EXPECT_EQ(app->m_patchLog.Switch(tsCpuRead), 1);

    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CTraceSetupDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->Box(1499)->setChecked(true);
        dlg->SizeField()->setText("20");
        dlg->reject();
    });
    F().RunCommand(cmd::TraceSetupExecution);
    EXPECT_EQ(app->m_traceLog.m_maxSize, 65536u);
    EXPECT_EQ(app->m_traceLog.Switch(tsCpuRead), 0);
}

TEST_F(KelvoAppTest, F1OpensTheActiveWindowsPageWhenItExists) {
    kelvo->Docs().AddTemplate("Regs", nullptr, nullptr);
    CDocument* d = kelvo->Docs().OpenNew(kelvo->Docs().FindByType("Regs"));
    F().Area()->setActiveSubWindow(d->FirstView()->GetParentFrame());
    F().RunCommand(cmd::Help);
    // The simulation folder has no help pages: the checked path says so.
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Cannot open file " + (folder / "RegistersWnd.htm").generic_string());
    F().RunCommand(cmd::Help);  // the same window right again: ignored once
    EXPECT_EQ(prompt.asked.size(), 1u);
}

class CountingPage : public CPropertyPage {
public:
    void OnSetActive() override { ++activations; }
    int HelpId() const override { return 145; }
    int activations = 0;
};

TEST_F(KelvoAppTest, DevicesSheetIsMadeOnFirstUseAndReactivatesItsPage) {
    F().UpdateActions();
    EXPECT_FALSE(F().Action(cmd::Devices)->isEnabled());  // no pages yet
    auto first = std::make_unique<CountingPage>();
    auto second = std::make_unique<CountingPage>();
    CPropertySheet& sheet = kelvo->DevicesSheet();
    sheet.AddPage(first.get(), "CRU");
    sheet.AddPage(second.get(), "VDP");
    EXPECT_EQ(sheet.windowTitle(), "Devices");
    kelvo->Shell().ReactivateDevicePage();  // not shown yet: nothing is read
    EXPECT_EQ(first->activations, 0);
    F().UpdateActions();
    ASSERT_TRUE(F().Action(cmd::Devices)->isEnabled());
    F().RunCommand(cmd::Devices);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(first->activations, 1);
    F().RunCommand(cmd::Devices);  // brought forward, not made again
    EXPECT_EQ(first->activations, 1);
    kelvo->Shell().ReactivateDevicePage();
    EXPECT_EQ(first->activations, 2);
    sheet.SetActivePage(1);
    EXPECT_EQ(second->activations, 1);
    second.reset();  // a device deletes its page: the sheet lets go of it
    EXPECT_EQ(sheet.PageCount(), 1);
}

// A page of the Devices sheet with a control of its own, for F1 while it has the focus.
class FieldPage : public CPropertyPage {
public:
    explicit FieldPage(int id) : m_id(id), field(new QLineEdit(this)) {}
    int HelpId() const override { return m_id; }
    int m_id;
    QLineEdit* field;
};

// F1 in the Devices sheet shows the page of the tab in front, from a field of the page or
// from the sheet itself, and so does the sheet's Help button; the simulation folder's
// pages come first.
TEST_F(KelvoAppTest, F1InTheDevicesSheetShowsThePageInFront) {
    for (const char* name : {"CruPage.htm", "VdpPage.htm"}) {
        std::ofstream(folder / name) << "<html><head><title>" << name << "</title></head><body><p>" << name
                                     << " of the simulation folder</p></body></html>";
    }
    auto cru = std::make_unique<FieldPage>(145);
    auto vdp = std::make_unique<FieldPage>(174);
    CPropertySheet& sheet = kelvo->DevicesSheet();
    sheet.AddPage(cru.get(), "CRU");
    sheet.AddPage(vdp.get(), "VDP");
    F().UpdateActions();
    F().RunCommand(cmd::Devices);
    ASSERT_TRUE(sheet.isVisible());
    auto shown = [&] {
        CHelpWindow* h = kelvo->Shell().HelpWindowIfMade();
        return h && h->isVisible() ? h->CurrentPage().toStdString() : std::string();
    };
    // A click into the CRU page's field, then F1.
    QTest::mouseClick(cru->field, Qt::LeftButton);
    QTest::keyClick(cru->field, Qt::Key_F1);
    EXPECT_EQ(shown(), "CruPage.htm");
    EXPECT_TRUE(kelvo->Shell().HelpWindowIfMade()->Browser()->toPlainText().contains("of the simulation folder"));
    // The VDP tab by mouse, then F1 with the focus on nothing in the page.
    auto* tabs = sheet.findChild<QTabBar*>();
    ASSERT_TRUE(tabs);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(sheet.GetActiveIndex(), 1);
    QTest::keyClick(&sheet, Qt::Key_F1);
    EXPECT_EQ(shown(), "VdpPage.htm");
    // The Help button by mouse, after another page was shown.
    F().RunCommand(cmd::HelpFinder);
    QPushButton* help = sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help);
    ASSERT_TRUE(help);
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(shown(), "VdpPage.htm");
    sheet.hide();
}

// The program's top-level windows that are on the screen, by title.
std::vector<std::string> VisibleWindows() {
    std::vector<std::string> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) shown.push_back(w->windowTitle().toStdString() + " (" + w->metaObject()->className() + ")");
    return shown;
}

// Runs the application's own event loop, as main does, with File > Exit clicked in it; the
// loop's result, or -1 when it did not end by itself.
int ExitByTheMenuInTheEventLoop(CMainFrame& frame) {
    QTimer::singleShot(0, &frame, [&frame] { ClickMenuItem(frame.menuBar(), "&File", "E&xit"); });
    // Only a safety net for a loop that would never end: then the test fails.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QApplication::exit(-1); });
    giveUp.start(5000);
    return QApplication::exec();
}

// The modeless windows of the program, each opened as a user opens it.
enum class Modeless { DevicesSheet, HelpWindow };

class ExitFixture : public KelvoAppTest {
protected:
    void SetUp() override {
        KelvoAppTest::SetUp();
        page = std::make_unique<CountingPage>();
        kelvo->DevicesSheet().AddPage(page.get(), "CRU");
        for (const char* name : {"Kelvo.htm", "RegistersWnd.htm"})
            std::ofstream(folder / name) << "<html><body><p>" << name << "</p></body></html>";
    }
    void TearDown() override {
        KelvoAppTest::TearDown();
        page.reset();
    }
    // Opens the window by the mouse; the window, which is then on the screen.
    QWidget* Open(Modeless which) {
        if (which == Modeless::DevicesSheet) {
            ClickMenuItem(F().menuBar(), "&Setup", "Devices...");
            return &kelvo->DevicesSheet();
        }
        // The toolbar's Help button: the page of the window in front, or the program's.
        QWidget* button = F().ToolBar()->widgetForAction(F().ToolAction(cmd::ContextHelp));
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        return kelvo->Shell().HelpWindowIfMade();
    }
    std::unique_ptr<CountingPage> page;
};

class ExitTest : public ExitFixture, public ::testing::WithParamInterface<Modeless> {};

// File > Exit ends the program whatever modeless window is open: the event loop returns,
// no window of the program stays on the screen, and the workspace is saved on the way
// ("Save workspace on exit:" is "Always" at the start).
TEST_P(ExitTest, FileExitEndsTheProgramWithAModelessWindowOpen) {
    QWidget* window = Open(GetParam());
    ASSERT_TRUE(window && window->isVisible());
    ASSERT_FALSE(std::filesystem::exists(folder / "Workspace.wrk"));
    EXPECT_EQ(ExitByTheMenuInTheEventLoop(F()), 0);
    EXPECT_TRUE(VisibleWindows().empty()) << VisibleWindows().front();
    EXPECT_TRUE(std::filesystem::exists(folder / "Workspace.wrk"));
}

INSTANTIATE_TEST_SUITE_P(Windows, ExitTest, ::testing::Values(Modeless::DevicesSheet, Modeless::HelpWindow),
                         [](const auto& info) {
                             return info.param == Modeless::DevicesSheet ? "DevicesSheet" : "HelpWindow";
                         });

// "Save workspace on exit:" "Ask me": either answer ends the program, the workspace saved
// on Yes only.
class AskMeTest : public ExitFixture, public ::testing::WithParamInterface<plat::PromptAnswer> {};

TEST_P(AskMeTest, EitherAnswerEndsTheProgramAndYesSavesTheWorkspace) {
    const bool yes = GetParam() == plat::PromptAnswer::Yes;
    app->m_options.m_saveWorkspace = 2;
    ASSERT_TRUE(Open(Modeless::DevicesSheet)->isVisible());
    prompt.Queue(GetParam());
    EXPECT_EQ(ExitByTheMenuInTheEventLoop(F()), 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Save workspace?");
    EXPECT_TRUE(VisibleWindows().empty()) << VisibleWindows().front();
    EXPECT_EQ(std::filesystem::exists(folder / "Workspace.wrk"), yes);
}

INSTANTIATE_TEST_SUITE_P(Answers, AskMeTest, ::testing::Values(plat::PromptAnswer::No, plat::PromptAnswer::Yes),
                         [](const auto& info) { return info.param == plat::PromptAnswer::Yes ? "Yes" : "No"; });

// Cancel on a modified document's question keeps the program running as it was: the frame,
// the open window and the modeless one stay.
TEST_F(ExitFixture, CancelOnAModifiedDocumentKeepsTheProgramAndItsWindows) {
    kelvo->Docs().AddTemplate("Regs", nullptr, nullptr);
    CDocument* d = kelvo->Docs().OpenNew(kelvo->Docs().FindByType("Regs"));
    ASSERT_NE(d, nullptr);
    d->SetModifiedFlag(true);
    for (const Modeless which : {Modeless::DevicesSheet, Modeless::HelpWindow}) {
        QWidget* window = Open(which);
        ASSERT_TRUE(window && window->isVisible());
        prompt.asked.clear();
        prompt.Queue(plat::PromptAnswer::Cancel);
        ClickMenuItem(F().menuBar(), "&File", "E&xit");
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].buttons, plat::PromptButtons::YesNoCancel);
        EXPECT_TRUE(F().isVisible());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(d->IsModified());
        EXPECT_EQ(F().Area()->subWindowList().size(), 1);
    }
}

TEST_F(KelvoAppTest, ShutdownClosesTheLogsWithEveryLineInTheFile) {
    F().RunCommand(cmd::TraceExecution);
    app->m_traceLog.SetSwitch(tsInstructions, 1);
    F().RunCommand(cmd::Step);
    F().close();
    kelvo.reset();
    app.reset();
    std::string text = ReadText(folder / "Trace.txt");
    EXPECT_NE(text.find(">0100\r\n_\r\n"), std::string::npos) << text;
}

}  // namespace

#ifdef DEMO_ROM
namespace {

// Kelvo in a copy of the demo folder, as ./run starts it.
TEST(DemoFolderTest, StepRunToABreakpointAndEscapeOnTheDemoRom) {
    TestApp();
    TempFolder folder;
    std::filesystem::copy_file(DEMO_ROM, folder.Path() / "ConsoleRom.bin");
    auto sim = std::make_unique<CSimulator>(folder.Path());
    auto app = std::make_unique<CDebuggerApp>(*sim);
    {
        CKelvoApplication kelvo(TestApp(), *app);
        ASSERT_TRUE(kelvo.InitInstance(folder.Path()));
        plat::ScriptedPrompt prompt;
        plat::PromptGuard guard(prompt);
        sim->Reset(3);
        const std::uint16_t pc = sim->m_pc;
        ASSERT_NE(sim->ReadMemory(0x0000, nullptr), 0u);  // the demo's reset vector is there
        kelvo.Frame().RunCommand(cmd::TraceExecution);
        app->m_traceLog.SetSwitch(tsInstructions, 1);
        kelvo.Frame().RunCommand(cmd::Step);
        EXPECT_EQ(sim->m_instructionCount, 1u);
        EXPECT_NE(sim->m_pc, pc);
        app->m_traceLog.Flush();
        char line[8];
        std::snprintf(line, sizeof line, ">%04X", pc);
        EXPECT_EQ(ReadText(folder.Path() / "Trace.txt").rfind(line, 0), 0u);
        EXPECT_TRUE(prompt.asked.empty());

        // Run from the reset again with a breakpoint where the step went.
        const std::uint16_t next = sim->m_pc;
        sim->Reset(3);
        auto bp = std::make_unique<CBp>();
        bp->m_type = CBp::tPc;
        bp->m_key = 0xFFF00000u | next;
        bp->m_size = 1;
        bp->m_active = 1;
        CBp* entered = app->m_bpMaps[0].Add(std::move(bp));
        kelvo.Frame().RunCommand(cmd::Run);
        QElapsedTimer t;
        t.start();
        while (app->RunPending() && t.elapsed() < 5000) QTest::qWait(5);
        EXPECT_EQ(sim->m_pc, next);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text.rfind("Stopped at breakpoint\n1 simulated instructions\n", 0), 0u)
            << prompt.asked[0].text;

        // Then free, until Escape.
        app->m_bpMaps[0].Remove(entered);
        kelvo.Frame().RunCommand(cmd::Run);
        QTest::qWait(30);
        QTest::keyClick(&kelvo.Frame(), Qt::Key_Escape);
        t.restart();
        while (app->RunPending() && t.elapsed() < 5000) QTest::qWait(5);
        EXPECT_FALSE(app->RunPending());
        ASSERT_EQ(prompt.asked.size(), 2u);
        EXPECT_EQ(prompt.asked[1].text.rfind("Stopped by user\n", 0), 0u);
    }
    app.reset();
    sim.reset();
}

}  // namespace
#endif
