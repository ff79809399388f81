// Kelvo on the remote road: the hook routine loaded into the simulation and started, the
// internal contact mode, Setup > System > "Remote TI-99/4A" chosen (and the simulation
// not), the Registers window shows the console program's registers and Execute > Step
// steps it; by menu command, and by mouse clicks as a user makes them.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/KelvoApplication.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "kelvo/windows/disassembly/AssmView.h"
#include "kelvo/windows/registers/RegView.h"
#include "kelvo/ui/LinkIdle.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace kelvo;

QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "kelvo_remote_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The console program: LI R1,>1234 / LI R2,>5678 at >B000, workspace >B100, run by the
// hook routine in the simulation that the internal contact mode reaches.
class RemoteKelvo : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        folder = fs::temp_directory_path() /
                 ("kelvo-remote-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(folder);
        sim = std::make_unique<CSimulator>(folder);
        app = std::make_unique<CDebuggerApp>(*sim);
        app->SetRemote(&remote);
        kelvo = std::make_unique<CKelvoApplication>(TestApp(), *app);
        kelvo->m_registerWindows = RegisterInformationWindows;
        ASSERT_TRUE(kelvo->InitInstance(folder));
        guard = std::make_unique<plat::PromptGuard>(prompt);

        // "Load memory" of the hook and a start at its load address.
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(plat::ReadWholeFile(HOOK_EA5, file));
        ByteString code(file.begin() + 6, file.end());
        sim->WriteDeviceMemory(code, spaceCpu, 0xA000, static_cast<int>(code.size()), 0, -1);
        sim->m_pc = 0xA000;
        sim->m_wp = 0x8300;
        for (int i = 0; i < 200; ++i) sim->ExecuteInstruction();

        remote.m_link.m_contact = CPioLink::contactInternal;
        remote.m_link.SetSimulator(sim.get());
        ASSERT_EQ(remote.ReadMonitorState(1), 1);
        sim->WriteDeviceMemory({0x02, 0x01, 0x12, 0x34, 0x02, 0x02, 0x56, 0x78}, spaceCpu, 0xB000, 8, 0, -1);
        ASSERT_EQ(remote.SetRegisters(0xB100, 0xB000, 0x0000), 1);

        kelvo->Frame().RunCommand(cmd::SetupRemote);
        kelvo->Frame().RunCommand(cmd::SetupSimulation);
        ASSERT_TRUE(app->RemoteSelected());
        ASSERT_EQ(app->m_system & 1u, 0u);
    }
    void TearDown() override {
        remote.m_link.SetIdle(nullptr);
        guard.reset();
        kelvo.reset();
        app.reset();
        sim.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    CRegView* OpenRegisters() {
        CDocTemplate* t = kelvo->Docs().FindByType("Regs");
        CDocument* d = t ? kelvo->Docs().OpenNew(t) : nullptr;
        return d ? dynamic_cast<CRegView*>(d->FirstView()) : nullptr;
    }
    // The hook workspace's R14: the PC the console goes on with.
    int ConsolePc() {
        ByteString pc;
        if (remote.ReadBlock(pc, spaceCpu, 0xA180 + 0x1C, 2, 0, -1) != 2) return -1;
        return pc[0] << 8 | pc[1];
    }
    QWidget* ToolButton(int id) {
        return kelvo->Frame().ToolBar()->widgetForAction(kelvo->Frame().ToolAction(id));
    }

    static inline std::atomic<int> serial{0};
    fs::path folder;
    std::unique_ptr<CSimulator> sim;
    CRemoteSystem remote;
    std::unique_ptr<CDebuggerApp> app;
    std::unique_ptr<CKelvoApplication> kelvo;
    plat::ScriptedPrompt prompt;
    std::unique_ptr<plat::PromptGuard> guard;
};

TEST_F(RemoteKelvo, RegistersShowTheConsoleAndStepStepsIt) {
    CRegView* regs = OpenRegisters();
    ASSERT_NE(regs, nullptr);
    EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), "B000");
    EXPECT_EQ(regs->Edit(CRegModel::tWs)->text(), "B100");

    kelvo->Frame().RunCommand(cmd::Step);
    EXPECT_EQ(remote.m_pc, 0xB004);
    EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), "B004");
    EXPECT_EQ(regs->Edit(static_cast<CRegModel::Text>(CRegModel::tR0 + 1))->text(), "1234");
    kelvo->Frame().RunCommand(cmd::Step);
    EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), "B008");
    EXPECT_EQ(regs->Edit(static_cast<CRegModel::Text>(CRegModel::tR0 + 2))->text(), "5678");

    // "Set" writes the console's registers.
    regs->Edit(CRegModel::tPc)->setText("B000");
    regs->SetStatusButton()->click();
    EXPECT_EQ(remote.m_pc, 0xB000);
    EXPECT_EQ(ConsolePc(), 0xB000);
}

// With the options' time-out at its default of 0 every wait is unlimited; the press of
// the mouse that chose a command must not end the command's frames.
TEST_F(RemoteKelvo, TheMouseDrivesTheRemoteRoad) {
    app->ApplyRemoteOptions();  // as OK on the Options sheet does
    ASSERT_EQ(remote.m_link.m_timeout, 0);
    kelvo->Frame().show();
    CRegView* regs = OpenRegisters();
    ASSERT_NE(regs, nullptr);
    regs->Edit(CRegModel::tPc)->setText("");
    regs->Edit(CRegModel::tWs)->setText("");
    QTest::mouseClick(regs->ReadButton(), Qt::LeftButton);
    EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), "B000");
    EXPECT_EQ(regs->Edit(CRegModel::tWs)->text(), "B100");
    EXPECT_EQ(regs->Edit(CRegModel::tSt)->text(), "0000");

    // Set of PC reaches the console.
    QLineEdit* pc = regs->Edit(CRegModel::tPc);
    pc->selectAll();
    QTest::keyClicks(pc, "B004");
    QTest::mouseClick(regs->SetStatusButton(), Qt::LeftButton);
    EXPECT_EQ(remote.m_pc, 0xB004);
    EXPECT_EQ(ConsolePc(), 0xB004);

    // The toolbar's Step steps it: LI R2,>5678.
    QWidget* step = ToolButton(cmd::Step);
    ASSERT_NE(step, nullptr);
    QTest::mouseClick(step, Qt::LeftButton);
    EXPECT_EQ(remote.m_pc, 0xB008);
    EXPECT_EQ(regs->Edit(static_cast<CRegModel::Text>(CRegModel::tR0 + 2))->text(), "5678");

    // The Disassembly window on "TI-99/4A", chosen in its combo by mouse, fills.
    CDocTemplate* t = kelvo->Docs().FindByType("Assm");
    CDocument* d = t ? kelvo->Docs().OpenNew(t) : nullptr;
    auto* assm = d ? dynamic_cast<CAssmView*>(d->FirstView()) : nullptr;
    ASSERT_NE(assm, nullptr);
    auto* target = assm->findChild<QComboBox*>("target");
    ASSERT_NE(target, nullptr);
    target->setCurrentIndex(0);
    QTest::mouseClick(target, Qt::LeftButton);
    QAbstractItemView* popup = target->view();
    ASSERT_TRUE(popup->isVisible());
    // The popup ignores a release that comes within a double click of its opening.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect item = popup->visualRect(target->model()->index(1, 0));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(target->currentText(), "TI-99/4A");
    QTest::mouseClick(assm->Button("="), Qt::LeftButton);
    ASSERT_GT(assm->List()->topLevelItemCount(), 0);
    bool marked = false;
    for (int i = 0; i < assm->List()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = assm->List()->topLevelItem(i);
        EXPECT_FALSE(row->text(2).isEmpty()) << i;
        if (row->text(1).contains("B008") && row->text(1).contains("->")) marked = true;
    }
    EXPECT_TRUE(marked) << "the console's PC row";
}

// A click while the console runs free stops the wait, and reaches no window.
TEST_F(RemoteKelvo, AClickDuringAFreeRunStopsTheWait) {
    kelvo->Frame().show();
    CRegView* regs = OpenRegisters();
    ASSERT_NE(regs, nullptr);
    sim->WriteDeviceMemory({0x10, 0xFF}, spaceCpu, 0xB000, 2, 0, -1);  // JMP $
    CQtLinkIdle idle;
    remote.m_link.SetIdle(&idle);
    QSignalSpy readClicks(regs->ReadButton(), &QPushButton::clicked);
    bool clicked = false;
    QTimer::singleShot(100, regs, [&] {
        clicked = true;
        QTest::mouseClick(regs->ReadButton(), Qt::LeftButton);
    });
    QWidget* run = ToolButton(cmd::Run);
    ASSERT_NE(run, nullptr);
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(readClicks.count(), 0);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "Remote system not answering.\nWhen it does, do Execute->RTWP");
    EXPECT_FALSE(app->RunPending());
}

}  // namespace
