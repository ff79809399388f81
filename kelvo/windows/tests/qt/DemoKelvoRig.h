#pragma once
// Kelvo as the program starts it, on a copy of the demo folder of its own, with the
// information windows registered; Start and Stop let a test end the program and start it
// again in the same folder.  WhenModal runs what the user does in the next modal dialog.
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/ui/KelvoApplication.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "platform/KeyState.h"
#include "platform/UserPrompt.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

inline QApplication& DemoKelvoApp() {
    static int argc = 1;
    static char name[] = "kelvo_windows_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Waits for the modal dialog of type D and acts on it, from inside its own event loop.
template <class D>
void WhenModal(std::function<void(D&)> act) {
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [act, attempt] {
        auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dlg) {
            QTimer::singleShot(10, *attempt);
            return;
        }
        act(*dlg);
    };
    QTimer::singleShot(0, *attempt);
}

class DemoKelvoRig : public ::testing::Test {
protected:
    void SetUp() override {
        DemoKelvoApp();
        if (!std::filesystem::exists(DEMO_ROM)) GTEST_SKIP() << "the demo ROM is not built";
        static std::atomic<int> serial{0};
        folder = std::filesystem::temp_directory_path() /
                 ("kelvo-demo-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(std::filesystem::copy_file(DEMO_ROM, folder / "ConsoleRom.bin"));
        plat::SetKeys(&keys);
        Start();
    }
    void TearDown() override {
        Stop();
        plat::SetKeys(nullptr);
        std::error_code ec;
        // A failed test leaves its folder to look at.
        if (!folder.empty() && !HasFailure()) std::filesystem::remove_all(folder, ec);
    }
    void Start() {
        sim = std::make_unique<CSimulator>(folder);
        app = std::make_unique<CDebuggerApp>(*sim);
        app->SetRemote(&remote);
        kelvo = std::make_unique<kelvo::CKelvoApplication>(DemoKelvoApp(), *app);
        kelvo->m_registerWindows = kelvo::RegisterInformationWindows;
        ASSERT_TRUE(kelvo->InitInstance(folder));
        guard = std::make_unique<plat::PromptGuard>(prompt);
        kelvo->Frame().show();
    }
    void Stop() {
        guard.reset();
        kelvo.reset();
        app.reset();
        sim.reset();
    }
    kelvo::CMainFrame& F() { return kelvo->Frame(); }

    std::filesystem::path folder;
    plat::KeyTable keys;
    CRemoteSystem remote;
    std::unique_ptr<CSimulator> sim;
    std::unique_ptr<CDebuggerApp> app;
    std::unique_ptr<kelvo::CKelvoApplication> kelvo;
    plat::ScriptedPrompt prompt;
    std::unique_ptr<plat::PromptGuard> guard;
};
