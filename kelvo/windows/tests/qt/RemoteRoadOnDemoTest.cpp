// The remote road as the README words it for the contact mode "Internal RS232
// simulation", from a fresh start of the demo folder and by the mouse only: the hook
// loaded and run, the mode chosen and tested, the remote selected (the simulation left
// selected, as the README allows), three Steps, a register set, memory read, a PC
// breakpoint made in the Disassembly window and a Run to it; the console's memory outside
// the step buffer stays as it was all the way.
#include "DemoConsole.h"

#include "kelvo/target/tests/CutLink.h"
#include "kelvo/ui/OptionsSheet.h"
#include "kelvo/ui/QtPrompt.h"
#include "kelvo/ui/tests/FormClick.h"
#include "kelvo/windows/disassembly/AssmViewCommands.h"
#include "platform/tests/SocketFolder.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QSignalSpy>
#include <QToolBar>
#include <QWindow>

namespace {

using namespace demo_kelvo;

class RemoteRoadOnDemo : public OnHookConsole<> {
protected:
    void SetUp() override {
        OnHookConsole::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(fs::copy_file(HOOK_EA5, folder / "KelvoHook.ea5"));
    }

    // The emulator peer's socket, in a short folder of the test's own: the test's folder
    // lies in the temporary folder, whose path may leave a socket no room.
    std::string PeerPath() const { return sockets.Socket(); }
    SocketFolder sockets;

    // Ends a wait on the console that the test's own Escape or click should have ended, a
    // while later, and remembers that it had to.
    struct WaitFallback {
        explicit WaitFallback(CPioLink& link) {
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, [this, &link] {
                rescued = true;
                link.AskStop();
            });
        }
        void Start(int ms) {
            rescued = false;
            timer.start(ms);
        }
        // Whether the wait had to be ended here.
        bool Stop() {
            timer.stop();
            return rescued;
        }
        QTimer timer;
        bool rescued = false;
    };

    // An emulator peer that takes frames and never answers, as the remote console with a
    // time-out of 0, and a Registers window to wait on it. The window and the selection
    // come first, while the internal mode fails at once: the menus' refresh after a
    // command asks the console for its interrupt lines.
    void SilentConsole(plat::EmulatorTestPeer& peer, CRegView*& regs) {
        ASSERT_TRUE(peer.Start());
        peer.SetSilent(true);
        regs = NewWindow<CRegView>("Registers");
        ASSERT_NE(regs, nullptr);
        kelvo->Frame().RunCommand(cmd::SetupRemote);
        kelvo->Frame().RunCommand(cmd::SetupSimulation);
        console.m_link.SetPeerPath(PeerPath());
        console.m_link.m_contact = CPioLink::contactEmulator;
        console.m_link.m_timeout = 0;
        ASSERT_EQ(console.m_link.Open(0), 1);
        // A wait that nothing in the test ends (its Escape came before the wait began, on a
        // busy machine) fails the test instead of holding the whole run.
        QObject::connect(&rescue, &QTimer::timeout, [this] {
            if (!console.m_link.Waiting()) return;
            ADD_FAILURE() << "a wait on the silent console that nothing ended";
            console.m_link.AskStop();
        });
        rescue.start(20000);
    }

    // A Disassembly and a Memory window on "TI-99/4A", made while the link fails at once.
    void ConsoleWindows(CAssmView*& assm) {
        assm = NewWindow<CAssmView>("Disassembly");
        ASSERT_NE(assm, nullptr);
        ChooseInCombo(assm->findChild<QComboBox*>("target"), "TI-99/4A");
        auto* mem = NewWindow<CMemView>("Memory");
        ASSERT_NE(mem, nullptr);
        ASSERT_NE(SystemCombo(mem), nullptr);
        ChooseInCombo(SystemCombo(mem), "TI-99/4A");
    }
    // The Options sheet's Remote page, chosen by a click on its tab.
    static COptionsSheet* RemotePage(QDialog& d) {
        auto* sheet = qobject_cast<COptionsSheet*>(&d);
        auto* tabs = d.findChild<QTabWidget*>();
        if (!sheet || !tabs) return nullptr;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == "Remote")
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        return sheet;
    }
    QWidget* ToolButton(int id) { return kelvo->Frame().ToolBar()->widgetForAction(kelvo->Frame().ToolAction(id)); }
    // The console's memory as a 64K image: its RAM (scratch pad and 32K expansion) and its
    // ROM; the memory-mapped ports and the card space are left out (zeros).
    ByteString Console() {
        ByteString all(0x10000, 0);
        for (auto [from, to] : {std::pair{0x0000, 0x2000}, std::pair{0x2000, 0x4000}, std::pair{0x8300, 0x8400},
                                std::pair{0xA000, 0x10000}}) {
            ByteString part;
            if ((*sim).ReadDeviceMemory(part, spaceCpu, from, to - from, 0, -1) == to - from)
                std::copy(part.begin(), part.end(), all.begin() + from);
        }
        return all;
    }
    // The console's memory outside the step buffer (>A000->A005), the hook's workspace and
    // the ranges given ([from, to) pairs), as it was.
    void ExpectUnchanged(const ByteString& before, std::initializer_list<std::pair<int, int>> allowed,
                         const char* when) {
        const ByteString now = Console();
        ASSERT_EQ(now.size(), before.size());
        for (std::size_t a = 0; a < now.size(); ++a) {
            const int at = static_cast<int>(a);
            if ((at >= 0xA000 && at < 0xA006) || (at >= 0xA180 && at < 0xA1A0)) continue;
            bool ok = false;
            for (auto [from, to] : allowed) ok = ok || (at >= from && at < to);
            if (ok || now[a] == before[a]) continue;
            ADD_FAILURE() << when << ": console memory changed at >" << std::hex << at;
            return;
        }
    }
    bool Told(const std::string& begins) {
        for (const auto& a : prompt.asked)
            if (a.text.rfind(begins, 0) == 0) return true;
        return false;
    }

    QTimer rescue;
};

TEST_F(RemoteRoadOnDemo, TheReadmeStepsForTheInternalModeWorkByMouse) {
    // 1. File > "Load memory...": KelvoHook.ea5, "Place into PC", "Load".
    OnNextDialog<QDialog>([this](QDialog& d) {
        OnNextDialog<QFileDialog>([this](QFileDialog& f) {
            f.selectFile(QString::fromStdString((folder / "KelvoHook.ea5").string()));
            static_cast<QDialog&>(f).accept();
        });
        QTest::mouseClick(d.findChild<QPushButton*>(), Qt::LeftButton);  // "Browse..."
        auto* place = d.findChild<QCheckBox*>();
        ASSERT_NE(place, nullptr);
        if (!place->isChecked()) QTest::mouseClick(place, Qt::LeftButton);
        QPushButton* load = nullptr;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == "Load") load = b;
        ASSERT_NE(load, nullptr);
        QTest::mouseClick(load, Qt::LeftButton);
    });
    ChooseMenu("&File", {"&Load memory..."});
    ASSERT_EQ(sim->m_pc, 0xA000);

    // 2. Execute > Run, a second, Escape: the hook waits for a frame.
    QTest::mouseClick(ToolButton(cmd::Run), Qt::LeftButton);
    QTest::qWait(1000);
    QTest::keyClick(&kelvo->Frame(), Qt::Key_Escape);
    QTRY_VERIFY(!app->RunPending());
    EXPECT_TRUE(console.m_link.SimulationRunsHook());
    const ByteString before = Console();

    // 3. The Options sheet's Remote page: the internal mode, "Test", OK.
    OnNextDialog<QDialog>([this](QDialog& d) {
        auto* tabs = d.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        int page = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == "Remote") page = i;
        ASSERT_GE(page, 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
        QWidget* remotePage = tabs->widget(page);
        for (QComboBox* box : remotePage->findChildren<QComboBox*>())
            if (box->findText("Internal RS232 simulation") >= 0) ChooseInCombo(box, "Internal RS232 simulation");
        QPushButton* test = nullptr;
        for (QPushButton* b : remotePage->findChildren<QPushButton*>())
            if (b->text() == "Test") test = b;
        ASSERT_NE(test, nullptr);
        QTest::mouseClick(test, Qt::LeftButton);
        EXPECT_TRUE(Told("It worked!"));
        QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ChooseMenu("&Setup", {"Options..."});
    ASSERT_EQ(console.Link().m_contact, CPioLink::contactInternal);
    ExpectUnchanged(before, {}, "after Test");

    // 4. Setup > System > "Remote TI-99/4A", the simulation left selected.
    ChooseMenu("&Setup", {"System", "Remote TI-99/4A"});
    ASSERT_EQ(app->m_system, 3u);
    EXPECT_TRUE(kelvo->Frame().statusBar()->currentMessage().contains("remote side only"));

    // 5. Three Steps from the toolbar: the console program loops at >A004.
    auto* regs = NewWindow<CRegView>("Registers");
    ASSERT_NE(regs, nullptr);
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(ToolButton(cmd::Step), Qt::LeftButton);
        EXPECT_EQ(console.m_pc, 0xA004) << i;
        EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), "A004") << i;
        EXPECT_TRUE(console.m_link.SimulationRunsHook()) << i;
        ExpectUnchanged(before, {}, "after a Step");
    }
    EXPECT_EQ(console.m_instructions, 3u);
    EXPECT_FALSE(Told("Remote system not answering"));

    // A register set in the Registers window: ST of the console program.
    TypeInto(regs->Edit(CRegModel::tSt), "2000");
    QTest::mouseClick(regs->SetStatusButton(), Qt::LeftButton);
    EXPECT_EQ(console.m_st, 0x2000);
    EXPECT_TRUE(console.m_link.SimulationRunsHook());
    QTest::mouseClick(regs->ReadButton(), Qt::LeftButton);
    EXPECT_EQ(regs->Edit(CRegModel::tSt)->text(), "2000");
    EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), "A004");
    ExpectUnchanged(before, {}, "after Set");

    // The Memory window on "TI-99/4A" reads the hook's header.
    auto* mem = NewWindow<CMemView>("Memory");
    ASSERT_NE(mem, nullptr);
    ASSERT_NE(SystemCombo(mem), nullptr);
    ChooseInCombo(SystemCombo(mem), "TI-99/4A");
    QLineEdit* address = mem->AddressCombo()->lineEdit();
    ASSERT_NE(address, nullptr);
    TypeInto(address, "A000");
    QTest::mouseClick(mem->findChild<QPushButton*>("="), Qt::LeftButton);
    const QString hex = mem->HexColumn()->toPlainText().remove(' ');
    EXPECT_TRUE(hex.contains("0420A00C017E", Qt::CaseInsensitive)) << hex.left(80).toStdString();
    ExpectUnchanged(before, {}, "after the Memory window");

    // The Disassembly window on "TI-99/4A": "=" shows the PC's row, the context menu's
    // "New breakpoint" on it puts the breakpoint word there.
    auto* assm = NewWindow<CAssmView>("Disassembly");
    ASSERT_NE(assm, nullptr);
    ChooseInCombo(assm->findChild<QComboBox*>("target"), "TI-99/4A");
    QTest::mouseClick(assm->Button("="), Qt::LeftButton);
    QTreeWidget* list = assm->List();
    int pcRow = -1;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1).contains("A004") && list->topLevelItem(i)->text(1).contains("->")) pcRow = i;
    ASSERT_GE(pcRow, 0);
    const QPoint at = CellPoint(list, pcRow, 1);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menuEvent);
    QMenu* menu = assm->Commands()->Menu();
    ASSERT_TRUE(menu->isVisible());
    QAction* newBp = MenuItem(menu, "New breakpoint");
    ASSERT_NE(newBp, nullptr);
    QTest::mouseMove(menu, menu->actionGeometry(newBp).center());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(newBp).center());
    ASSERT_EQ(console.m_breakpoints.size(), 1u);
    EXPECT_EQ(sim->ReadMemory(0xA004, nullptr), console.BreakWord());

    // Run (toolbar) to it: the console runs free from its PC and comes back at once.
    prompt.asked.clear();
    QTest::mouseClick(ToolButton(cmd::Run), Qt::LeftButton);
    QTRY_VERIFY(!app->RunPending());
    EXPECT_TRUE(Told("Breakpoint hit after")) << (prompt.asked.empty() ? "" : prompt.asked.back().text);
    EXPECT_EQ(console.m_pc, 0xA004);
    EXPECT_TRUE(console.m_link.SimulationRunsHook());
    // The breakpoint XOP's workspace at >FFD8 and its handler at >FFF8, which the run
    // points at the hook, are the run's own.
    ExpectUnchanged(before, {{0xFFD8, 0x10000}}, "after the Run");

    // The remote deselected: the Registers window shows the simulation at once, whose
    // processor is in the hook routine, not the console program's >A004.
    ChooseMenu("&Setup", {"System", "Remote TI-99/4A"});
    ASSERT_EQ(app->m_system, 1u);
    EXPECT_NE(sim->m_pc, 0xA004);
    EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), QString::asprintf("%04X", sim->m_pc));
}

// A console that never answers (an emulator peer that has gone silent) and the options'
// time-out of 0: the wait on it says so in the status bar after half a second, one press
// of Escape ends it, and so does a click, which is taken: the toolbar's Run it fell on
// does not run once the wait is over.  Each stopped wait is told once, when the button
// that waited is done.
TEST_F(RemoteRoadOnDemo, AWaitOnASilentConsoleEndsByOneEscapeOrOneClick) {
    plat::EmulatorTestPeer peer(PeerPath());
    CRegView* regs = nullptr;
    ASSERT_NO_FATAL_FAILURE(SilentConsole(peer, regs));
    prompt.asked.clear();

    QString told;
    QTimer::singleShot(700, regs, [&] {
        told = kelvo->Frame().statusBar()->currentMessage();
        QTest::keyClick(regs, Qt::Key_Escape);
    });
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(regs->ReadButton(), Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(told, CQtLinkIdle::kWaitText);
    EXPECT_NE(kelvo->Frame().statusBar()->currentMessage(), CQtLinkIdle::kWaitText);
    EXPECT_FALSE(console.m_link.Waiting());
    EXPECT_TRUE(regs->Edit(CRegModel::tPc)->text().isEmpty());
    QTRY_COMPARE(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked.front().text, "Remote system not answering");
    QTest::qWait(100);
    EXPECT_EQ(prompt.asked.size(), 1u);
    prompt.asked.clear();

    QSignalSpy runs(kelvo->Frame().ToolAction(cmd::Run), &QAction::triggered);
    bool clicked = false;
    QTimer::singleShot(300, regs, [&] {
        clicked = true;
        QTest::mouseClick(ToolButton(cmd::Run), Qt::LeftButton);
    });
    QTest::mouseClick(regs->ReadButton(), Qt::LeftButton);
    EXPECT_TRUE(clicked);
    QTest::qWait(200);
    EXPECT_EQ(runs.count(), 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked.front().text, "Remote system not answering");
    EXPECT_FALSE(app->RunPending());
    peer.Stop();
}

// The same silent console, with Escape and the click coming as the window system gives
// them: to the frame's window first, which hands them to the widget under the focus or
// the mouse.  The wait must hear them there too, not only when they are sent to a widget.
TEST_F(RemoteRoadOnDemo, AWaitEndsByEscapeOrClickGivenToTheWindow) {
    plat::EmulatorTestPeer peer(PeerPath());
    CRegView* regs = nullptr;
    ASSERT_NO_FATAL_FAILURE(SilentConsole(peer, regs));
    QWindow* window = kelvo->Frame().windowHandle();
    ASSERT_NE(window, nullptr);
    // Should the window's events never reach the wait, this ends it a while later.
    WaitFallback fallback(console.m_link);

    QTimer::singleShot(300, regs, [&] { QTest::keyClick(window, Qt::Key_Escape); });
    fallback.Start(5000);
    QTest::mouseClick(regs->ReadButton(), Qt::LeftButton);
    EXPECT_FALSE(fallback.Stop()) << "Escape given to the window did not end the wait";
    EXPECT_FALSE(console.m_link.Waiting());

    QSignalSpy runs(kelvo->Frame().ToolAction(cmd::Run), &QAction::triggered);
    QWidget* run = ToolButton(cmd::Run);
    const QPoint at = run->mapTo(&kelvo->Frame(), run->rect().center());
    QTimer::singleShot(300, regs, [&] { QTest::mouseClick(window, Qt::LeftButton, {}, at); });
    fallback.Start(5000);
    QTest::mouseClick(regs->ReadButton(), Qt::LeftButton);
    EXPECT_FALSE(fallback.Stop()) << "a click given to the window did not end the wait";
    QTest::qWait(200);
    EXPECT_EQ(runs.count(), 0);
    EXPECT_FALSE(app->RunPending());
    peer.Stop();
}

// Escape ends the toolbar Step's wait on a silent console; its message box is shown, and
// the click on its OK is the answer to the message, not the start of another command: what
// is left of the stopped Step (the windows' refresh) must not wait on the console again.
TEST_F(RemoteRoadOnDemo, TheClickThatClosesTheMessageOfAStoppedWaitDoesNotWaitAgain) {
    plat::EmulatorTestPeer peer(PeerPath());
    CRegView* regs = nullptr;
    ASSERT_NO_FATAL_FAILURE(SilentConsole(peer, regs));
    CQtPrompt boxes(&kelvo->Frame());
    plat::PromptGuard shown(boxes);

    int waits = 0;
    bool rescued = false, was = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool now = console.m_link.Waiting();
        if (now && !was) {
            // The first wait ends by Escape; any wait after it is one too many, ended here.
            if (++waits == 1) {
                QTimer::singleShot(200, regs, [&] { QTest::keyClick(kelvo->Frame().windowHandle(), Qt::Key_Escape); });
            } else {
                QTimer::singleShot(1000, regs, [&] {
                    rescued = true;
                    console.m_link.AskStop();
                });
            }
        }
        was = now;
    });
    // Every message box is answered by a click on its button, as the user does.
    QStringList messages;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        messages << box->text();
        QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
    });
    watch.start(20);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(ToolButton(cmd::Step), Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 1500) << "the Step did not end on the Escape 200 ms in";
    QTest::qWait(300);
    watch.stop();
    EXPECT_EQ(messages, QStringList{"Remote system not answering"});
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(rescued) << "a second wait after the one Escape";
    EXPECT_FALSE(console.m_link.Waiting());
    peer.Stop();
}

// With the remote selected and a console that has gone silent, every menu of the menu
// bar opens by a click at once (its marks are the console's lines as last read, not a
// question to it), and so does every submenu; nothing goes over the link meanwhile.
TEST_F(RemoteRoadOnDemo, EveryMenuOpensAtOnceOnASilentConsole) {
    // Windows on the console too, each with its own menus when it is the active one.
    CAssmView* assm = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConsoleWindows(assm));
    plat::EmulatorTestPeer peer(PeerPath());
    CRegView* regs = nullptr;
    ASSERT_NO_FATAL_FAILURE(SilentConsole(peer, regs));
    ASSERT_EQ(app->m_system, 2u);
    const std::size_t before = peer.Messages().size();
    auto* area = kelvo->Frame().findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    for (QMdiSubWindow* active : area->subWindowList()) {
        area->setActiveSubWindow(active);
        SCOPED_TRACE(active->windowTitle().toStdString());
        QMenuBar* bar = kelvo->Frame().menuBar();
        int menus = 0;
        for (QAction* top : bar->actions()) {
            QMenu* menu = top->menu();
            if (!menu || !top->isVisible()) continue;
            SCOPED_TRACE(top->text().toStdString());
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            EXPECT_TRUE(menu->isVisible());
            EXPECT_LT(clock.elapsed(), 100);
            EXPECT_FALSE(console.m_link.Waiting());
            for (QAction* item : menu->actions()) {
                QMenu* sub = item->menu();
                if (!sub) continue;
                SCOPED_TRACE(item->text().toStdString());
                clock.restart();
                const QPoint at = menu->actionGeometry(item).center();
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                QTRY_VERIFY_WITH_TIMEOUT(sub->isVisible(), 1000);
                EXPECT_LT(clock.elapsed(), 500);  // the style's submenu delay included
                sub->hide();
            }
            menu->hide();
            ++menus;
        }
        EXPECT_GE(menus, 8);
    }
    EXPECT_EQ(peer.Messages().size(), before) << "a menu talked to the console";
    EXPECT_TRUE(prompt.asked.empty());
    peer.Stop();
}

// The road: the simulation selected, two windows on "TI-99/4A" and a console that
// has gone silent; OK on the Options sheet refreshes the windows.  With a time-out the
// refresh waits once, not once per window, and ends by itself; without one (0) it waits
// until one Escape.  Either way the user is told once.
TEST_F(RemoteRoadOnDemo, ARefreshOnASilentConsoleWaitsOnceAndSaysSo) {
    struct RefreshCase {
        const char* timeout;  // typed on the Remote page
        bool escape;
        int atMostMs;
    };
    // 5 polls of up to 200 ms each: a second; two windows that each waited would take two.
    const RefreshCase cases[] = {{"5", false, 1700}, {"0", true, 1500}};
    CAssmView* assm = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConsoleWindows(assm));
    ASSERT_EQ(app->m_system, 1u);
    plat::EmulatorTestPeer peer(PeerPath());
    ASSERT_TRUE(peer.Start());
    peer.SetSilent(true);
    console.m_link.SetPeerPath(PeerPath());
    console.m_link.m_contact = CPioLink::contactEmulator;
    ASSERT_EQ(console.m_link.Open(0), 1);

    int announcedBefore = 0;
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.timeout);
        prompt.asked.clear();
        int waits = 0;
        bool was = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const bool now = console.m_link.Waiting();
            if (now && !was && ++waits == 1 && c.escape)
                QTimer::singleShot(300, assm, [&] { QTest::keyClick(kelvo->Frame().windowHandle(), Qt::Key_Escape); });
            was = now;
        });
        QElapsedTimer clock;
        OnNextDialog<QDialog>([&](QDialog& d) {
            COptionsSheet* sheet = RemotePage(d);
            ASSERT_NE(sheet, nullptr);
            ChooseInCombo(sheet->List(228, 2046), "Third-party emulator");
            TypeInto(sheet->Edit(228, 1788), c.timeout);
            watch.start(20);
            clock.start();
            QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        // Should the refresh wait for ever, this ends it a while later.
        WaitFallback fallback(console.m_link);
        fallback.Start(10000);
        ChooseMenu("&Setup", {"Options..."});
        const qint64 took = clock.elapsed();
        EXPECT_FALSE(fallback.Stop()) << "the refresh did not end";
        watch.stop();
        EXPECT_EQ(console.m_link.m_timeout, std::stoi(c.timeout, nullptr, 16));
        EXPECT_LT(took, c.atMostMs);
        EXPECT_EQ(waits, 1);
        // Each byte begins by raising the console's handshake-in: one byte was tried.
        int announced = 0;
        for (const auto& m : peer.Messages())
            announced += m.message == plat::kMsgLinkSet && m.wParam == 4 && m.lParam == -1;
        EXPECT_EQ(announced - announcedBefore, 1);
        announcedBefore = announced;
        QTRY_COMPARE(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked.front().text, "Remote system not answering");
        EXPECT_FALSE(console.m_link.Waiting());
    }
    peer.Stop();
}

// The hook routine runs on the demo simulation and is the remote console; its program
// counts: INC @>B200, JMP back.  A toolbar Step whose state read is cut short (Escape
// there) after the instruction went to the console is told once; the next Step reads
// where the console is and goes on from there, so the counter moves by one per
// instruction and never twice for one.
TEST_F(RemoteRoadOnDemo, AStepCutShortIsNotRunAgainByTheNextStep) {
    sim->WriteMemory(0xB000, 0x05A0, nullptr);  // INC @>B200
    sim->WriteMemory(0xB002, 0xB200, nullptr);
    sim->WriteMemory(0xB004, 0x10FD, nullptr);  // JMP >B000
    sim->WriteMemory(0xB200, 0, nullptr);
    HookWaits();
    CCutLink cut;
    cut.m_contact = CPioLink::contactInternal;
    cut.SetSimulator(sim.get());
    cut.SetIdle(&idle);
    console.SetLink(&cut);
    auto* regs = NewWindow<CRegView>("Registers");
    ASSERT_NE(regs, nullptr);
    ChooseMenu("&Setup", {"System", "Remote TI-99/4A"});
    ChooseMenu("&Setup", {"System", "Simulation"});
    ASSERT_EQ(app->m_system, 2u);
    ASSERT_EQ(console.SetRegisters(0xB100, 0xB000, 0x0002), 1);
    prompt.asked.clear();
    auto counter = [&] { return sim->ReadMemory(0xB200, nullptr); };

    // The bytes of a step of a two-word instruction: its fetch (6), the buffer write
    // (6 + 4), the registers (6 + 6), the frame that runs it (4), then the state read.
    QTest::mouseClick(regs->ReadButton(), Qt::LeftButton);
    ASSERT_EQ(regs->BitEdit(CRegModel::bIm)->text(), "2");
    ASSERT_EQ(regs->BitEdit(CRegModel::bL)->text(), "0");
    cut.sent = 0;
    cut.cutAt = 32;
    QTest::mouseClick(ToolButton(cmd::Step), Qt::LeftButton);
    QTRY_COMPARE(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked.front().text, "Remote system not answering");
    EXPECT_TRUE(regs->Edit(CRegModel::tPc)->text().isEmpty()) << "a PC the console did not tell";
    // The whole window says "not known": the status bits as well as the fields.
    for (int b = 0; b < CRegModel::bitCount; ++b)
        EXPECT_TRUE(regs->BitEdit(static_cast<CRegModel::Bit>(b))->text().isEmpty()) << b;
    QTest::qWait(50);
    EXPECT_EQ(prompt.asked.size(), 1u);

    cut.cutAt = -1;
    const std::pair<int, const char*> after[] = {{1, "B000"}, {2, "B004"}, {2, "B000"}};
    for (const auto& [count, pc] : after) {
        QTest::mouseClick(ToolButton(cmd::Step), Qt::LeftButton);
        EXPECT_EQ(counter(), count) << pc;
        EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), pc);
    }
    EXPECT_EQ(console.m_st & 15, 2) << "the program's interrupt mask";
    EXPECT_EQ(prompt.asked.size(), 1u);
    console.SetLink(nullptr);
}

// The Memory window's "Set" by mouse on both systems, the console being the simulation
// that runs the hook (the internal mode): a box changed since the read writes nothing on
// either side and says which; a byte typed lands where it was read, alone, and the patch
// log names it alone.
TEST_F(RemoteRoadOnDemo, MemorySetWritesOnlyTheTypedBytesWhereTheyWereRead) {
    for (int i = 0; i < 0x80; ++i) {
        sim->WriteDeviceMemory({static_cast<std::uint8_t>(i)}, spaceCpu, 0xB200 + i, 1, 0, -1);
        sim->WriteDeviceMemory({static_cast<std::uint8_t>(0x80 + i)}, spaceCpu, 0xB300 + i, 1, 0, -1);
    }
    ASSERT_NO_FATAL_FAILURE(HookOnInternalContact());
    ChooseMenu("&Setup", {"System", "Remote TI-99/4A"});
    ASSERT_EQ(app->m_system, 3u);
    auto* mem = NewWindow<CMemView>("Memory");
    ASSERT_NE(mem, nullptr);
    QComboBox* target = SystemCombo(mem);
    ASSERT_NE(target, nullptr);
    QLineEdit* address = mem->AddressCombo()->lineEdit();
    QPushButton* equals = mem->findChild<QPushButton*>("=");
    ASSERT_TRUE(address && equals);
    const ByteString before = Console();

    // Read on the simulation at >0000, then the system and the address changed: nothing.
    ASSERT_EQ(target->currentText(), "Simulation");
    ChooseInCombo(target, "TI-99/4A");
    TypeInto(address, "B200");
    prompt.asked.clear();
    QTest::mouseClick(mem->SetButton(), Qt::LeftButton);
    EXPECT_TRUE(Told("The system changed since the bytes were read: press \"=\" to read there first."));
    ExpectUnchanged(before, {}, "after Set with the system changed");

    // Read on the console at >B200, then the address changed to >B300: nothing.
    QTest::mouseClick(equals, Qt::LeftButton);
    ASSERT_TRUE(mem->HexColumn()->toPlainText().startsWith("00 01 02 03 "));
    TypeInto(address, "B300");
    prompt.asked.clear();
    QTest::mouseClick(mem->SetButton(), Qt::LeftButton);
    EXPECT_TRUE(Told("The address changed since the bytes were read: press \"=\" to read there first."));
    ExpectUnchanged(before, {}, "after Set with the address changed");
    EXPECT_TRUE(PatchEdits().empty());

    // Back at >B200: Set with nothing typed writes nothing; one byte typed is written alone.
    TypeInto(address, "B200");
    QTest::mouseClick(equals, Qt::LeftButton);
    QTest::mouseClick(mem->SetButton(), Qt::LeftButton);
    EXPECT_TRUE(PatchEdits().empty());
    QPlainTextEdit* hex = mem->HexColumn();
    QTest::mouseClick(hex->viewport(), Qt::LeftButton, {}, hex->cursorRect(hex->textCursor()).center());
    QTest::keyClick(hex, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) QTest::keyClick(hex, Qt::Key_Right);
    QTest::keyClick(hex, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(hex, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(hex, "99");
    prompt.asked.clear();
    QTest::mouseClick(mem->SetButton(), Qt::LeftButton);
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(sim->ReadMemory(0xB200, nullptr), 0x0099u);
    ExpectUnchanged(before, {{0xB201, 0xB202}}, "after Set of one byte");
    EXPECT_EQ(PatchEdits(), (std::vector<std::string>{"Edit TI99/4a CPU mem: >B201-B201"}));
    EXPECT_TRUE(hex->toPlainText().startsWith("00 99 02 03 ")) << "the refresh shows the console";
}

// The Remote page's Test on a console that has gone silent: it ends by itself after its
// own time-out of 100 polls (about 20 s over the emulator's socket) or at once on Escape,
// and says "Operation failed", its one word on it: no "Remote system not answering" after.
TEST_F(RemoteRoadOnDemo, TestOnASilentConsoleSaysOperationFailedOnce) {
    plat::EmulatorTestPeer peer(PeerPath());
    CRegView* regs = nullptr;
    ASSERT_NO_FATAL_FAILURE(SilentConsole(peer, regs));
    prompt.asked.clear();
    QElapsedTimer clock;
    qint64 took = -1;
    OnNextDialog<QDialog>([&](QDialog& d) {
        COptionsSheet* sheet = RemotePage(d);
        ASSERT_NE(sheet, nullptr);
        ChooseInCombo(sheet->List(228, 2046), "Third-party emulator");
        QTimer::singleShot(400, &d, [&] { QTest::keyClick(d.windowHandle(), Qt::Key_Escape); });
        clock.start();
        QTest::mouseClick(sheet->Button(228, 1807), Qt::LeftButton);
        took = clock.elapsed();
        QTest::qWait(100);
        QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    ChooseMenu("&Setup", {"Options..."});
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 2000);
    QTest::qWait(100);
    std::vector<std::string> told;
    for (const auto& a : prompt.asked) told.push_back(a.text);
    EXPECT_EQ(told, std::vector<std::string>{"Operation failed"});
    peer.Stop();
}

}  // namespace
