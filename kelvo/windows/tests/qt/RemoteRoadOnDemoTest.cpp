// The remote road as the README words it for the contact mode "Internal RS232
// simulation", from a fresh start of the demo folder and by the mouse only: the hook
// loaded and run, the mode chosen and tested, the remote selected (the simulation left
// selected, as the README allows), three Steps, a register set, memory read, a PC
// breakpoint made in the Disassembly window and a Run to it; the console's memory outside
// the step buffer stays as it was all the way.
#include "DemoKelvo.h"

#include "kelvo/ui/LinkIdle.h"
#include "kelvo/ui/QtPrompt.h"
#include "kelvo/windows/disassembly/AssmViewCommands.h"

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
#include <QStatusBar>
#include <QTabWidget>
#include <QSignalSpy>
#include <QToolBar>
#include <QWindow>

namespace {

using namespace demo_kelvo;

class RemoteRoadOnDemo : public WindowsOnDemo {
protected:
    void SetUp() override {
        remote = &console;
        WindowsOnDemo::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(fs::copy_file(HOOK_EA5, folder / "KelvoHook.ea5"));
        // What the program's start does for theRemote.
        console.m_link.SetSimulator(sim.get());
        console.m_link.SetIdle(&idle);
    }
    void TearDown() override {
        console.m_link.SetIdle(nullptr);
        WindowsOnDemo::TearDown();
    }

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
        console.m_link.SetPeerPath((folder / "peer").string());
        console.m_link.m_contact = CPioLink::contactEmulator;
        console.m_link.m_timeout = 0;
        ASSERT_EQ(console.m_link.Open(0), 1);
    }

    static QAction* Item(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text || a->text().section('\t', 0, 0) == text) return a;
        return nullptr;
    }
    // A click on the menu bar's title, then on each item of the path (submenus open by a
    // click on their item).
    void ChooseMenu(const QString& title, std::initializer_list<QString> path) {
        QMenuBar* bar = kelvo->Frame().menuBar();
        QAction* top = nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == title) top = a;
        ASSERT_NE(top, nullptr) << title.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        ASSERT_TRUE(menu->isVisible()) << title.toStdString();
        for (const QString& text : path) {
            QAction* a = Item(menu, text);
            ASSERT_NE(a, nullptr) << text.toStdString();
            ASSERT_TRUE(a->isEnabled()) << text.toStdString();
            const QPoint at = menu->actionGeometry(a).center();
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            if (a->menu()) {
                menu = a->menu();
                QTRY_VERIFY(menu->isVisible());
            }
        }
    }
    // A click on the combo box, then on the item with that text in its popup.
    static void ChooseInCombo(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView* popup = box->view();
        ASSERT_TRUE(popup->isVisible());
        // The popup ignores a release that comes within a double click of its opening.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(box->model()->index(index, 0)).center());
        ASSERT_EQ(box->currentText(), text);
    }
    static void TypeInto(QLineEdit* edit, const QString& text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // File > New and the window type chosen in its list.
    template <class V> V* NewWindow(const QString& type) {
        V* made = nullptr;
        OnNextDialog<QInputDialog>([type](QInputDialog& d) {
            d.setTextValue(type);
            auto* box = d.findChild<QComboBox*>();
            if (box) box->setCurrentText(type);
            QPushButton* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        ChooseMenu("&File", {"&New"});
        for (CDocTemplate* t : kelvo->Docs().Templates())
            if (QString::fromStdString(t->Strings().newName) == type)
                for (CDocument* d : t->Documents()) made = dynamic_cast<V*>(d->FirstView());
        return made;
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

    CRemoteSystem console;
    CQtLinkIdle idle;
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
    for (QComboBox* box : mem->findChildren<QComboBox*>())
        if (box->findText("TI-99/4A") >= 0 && box->findText("Simulation") >= 0) ChooseInCombo(box, "TI-99/4A");
    QLineEdit* address = mem->AddressCombo()->lineEdit();
    ASSERT_NE(address, nullptr);
    TypeInto(address, "A000");
    QTest::mouseClick(mem->SetButton(), Qt::LeftButton);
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
    const QRect r = list->visualItemRect(list->topLevelItem(pcRow));
    const QPoint at(list->header()->sectionViewportPosition(1) + 4, r.center().y());
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menuEvent);
    QMenu* menu = assm->Commands()->Menu();
    ASSERT_TRUE(menu->isVisible());
    QAction* newBp = Item(menu, "New breakpoint");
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
}

// A console that never answers (an emulator peer that has gone silent) and the options'
// time-out of 0: the wait on it says so in the status bar after half a second, one press
// of Escape ends it, and so does a click, which is taken: the toolbar's Run it fell on
// does not run once the wait is over.  Each stopped wait is told once, when the button
// that waited is done.
TEST_F(RemoteRoadOnDemo, AWaitOnASilentConsoleEndsByOneEscapeOrOneClick) {
    plat::EmulatorTestPeer peer((folder / "peer").string());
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
    plat::EmulatorTestPeer peer((folder / "peer").string());
    CRegView* regs = nullptr;
    ASSERT_NO_FATAL_FAILURE(SilentConsole(peer, regs));
    QWindow* window = kelvo->Frame().windowHandle();
    ASSERT_NE(window, nullptr);
    // Should the window's events never reach the wait, this ends it a while later.
    bool rescued = false;
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [&] {
        rescued = true;
        console.m_link.AskStop();
    });

    QTimer::singleShot(300, regs, [&] { QTest::keyClick(window, Qt::Key_Escape); });
    fallback.start(5000);
    QTest::mouseClick(regs->ReadButton(), Qt::LeftButton);
    fallback.stop();
    EXPECT_FALSE(rescued) << "Escape given to the window did not end the wait";
    EXPECT_FALSE(console.m_link.Waiting());

    rescued = false;
    QSignalSpy runs(kelvo->Frame().ToolAction(cmd::Run), &QAction::triggered);
    QWidget* run = ToolButton(cmd::Run);
    const QPoint at = run->mapTo(&kelvo->Frame(), run->rect().center());
    QTimer::singleShot(300, regs, [&] { QTest::mouseClick(window, Qt::LeftButton, {}, at); });
    fallback.start(5000);
    QTest::mouseClick(regs->ReadButton(), Qt::LeftButton);
    fallback.stop();
    EXPECT_FALSE(rescued) << "a click given to the window did not end the wait";
    QTest::qWait(200);
    EXPECT_EQ(runs.count(), 0);
    EXPECT_FALSE(app->RunPending());
    peer.Stop();
}

// Escape ends the toolbar Step's wait on a silent console; its message box is shown, and
// the click on its OK is the answer to the message, not the start of another command: what
// is left of the stopped Step (the windows' refresh) must not wait on the console again.
TEST_F(RemoteRoadOnDemo, TheClickThatClosesTheMessageOfAStoppedWaitDoesNotWaitAgain) {
    plat::EmulatorTestPeer peer((folder / "peer").string());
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
    QTest::mouseClick(ToolButton(cmd::Step), Qt::LeftButton);
    QTest::qWait(300);
    watch.stop();
    EXPECT_EQ(messages, QStringList{"Remote system not answering"});
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(rescued) << "a second wait after the one Escape";
    EXPECT_FALSE(console.m_link.Waiting());
    peer.Stop();
}

}  // namespace
