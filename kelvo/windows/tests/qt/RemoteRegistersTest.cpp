// Kelvo on the remote road: the hook routine loaded into the simulation and started, the
// internal contact mode, Setup > System > "Remote TI-99/4A" chosen (and the simulation
// not), the Registers window shows the console program's registers and Execute > Step
// steps it.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/KelvoApplication.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "kelvo/windows/registers/RegView.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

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

TEST(RemoteKelvo, RegistersShowTheConsoleAndStepStepsIt) {
    TestApp();
    static std::atomic<int> serial{0};
    const fs::path folder = fs::temp_directory_path() /
                            ("kelvo-remote-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(folder);
    {
        CSimulator sim(folder);
        CRemoteSystem remote;
        CDebuggerApp app(sim);
        app.SetRemote(&remote);
        CKelvoApplication kelvo(TestApp(), app);
        kelvo.m_registerWindows = RegisterInformationWindows;
        ASSERT_TRUE(kelvo.InitInstance(folder));
        plat::ScriptedPrompt prompt;
        plat::PromptGuard guard(prompt);

        // "Load memory" of the hook and a start at its load address.
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(plat::ReadWholeFile(HOOK_EA5, file));
        ByteString code(file.begin() + 6, file.end());
        sim.WriteDeviceMemory(code, spaceCpu, 0xA000, static_cast<int>(code.size()), 0, -1);
        sim.m_pc = 0xA000;
        sim.m_wp = 0x8300;
        for (int i = 0; i < 200; ++i) sim.ExecuteInstruction();

        remote.m_link.m_contact = CPioLink::contactInternal;
        remote.m_link.SetSimulator(&sim);
        ASSERT_EQ(remote.ReadMonitorState(1), 1);
        // The console program: LI R1,>1234 / LI R2,>5678 at >B000, workspace >B100.
        sim.WriteDeviceMemory({0x02, 0x01, 0x12, 0x34, 0x02, 0x02, 0x56, 0x78}, spaceCpu, 0xB000, 8, 0, -1);
        ASSERT_EQ(remote.SetRegisters(0xB100, 0xB000, 0x0000), 1);

        kelvo.Frame().RunCommand(cmd::SetupRemote);
        kelvo.Frame().RunCommand(cmd::SetupSimulation);
        ASSERT_TRUE(app.RemoteSelected());
        ASSERT_EQ(app.m_system & 1u, 0u);

        CDocTemplate* t = kelvo.Docs().FindByType("Regs");
        ASSERT_NE(t, nullptr);
        CDocument* d = kelvo.Docs().OpenNew(t);
        auto* regs = d ? dynamic_cast<CRegView*>(d->FirstView()) : nullptr;
        ASSERT_NE(regs, nullptr);
        EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), "B000");
        EXPECT_EQ(regs->Edit(CRegModel::tWs)->text(), "B100");

        kelvo.Frame().RunCommand(cmd::Step);
        EXPECT_EQ(remote.m_pc, 0xB004);
        EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), "B004");
        EXPECT_EQ(regs->Edit(static_cast<CRegModel::Text>(CRegModel::tR0 + 1))->text(), "1234");
        kelvo.Frame().RunCommand(cmd::Step);
        EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), "B008");
        EXPECT_EQ(regs->Edit(static_cast<CRegModel::Text>(CRegModel::tR0 + 2))->text(), "5678");

        // "Set" writes the console's registers.
        regs->Edit(CRegModel::tPc)->setText("B000");
        regs->SetStatusButton()->click();
        EXPECT_EQ(remote.m_pc, 0xB000);
        ByteString pc;
        ASSERT_EQ(remote.ReadBlock(pc, spaceCpu, 0xA180 + 0x1C, 2, 0, -1), 2);
        EXPECT_EQ(pc, (ByteString{0xB0, 0x00}));  // R14 of the hook workspace
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
