#pragma once
// Kelvo with its information windows on a copy of the demo folder, for the window tests:
// the program as a user starts it, with scripted message boxes and key state.
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/KelvoApplication.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "platform/Files.h"
#include "platform/KeyState.h"
#include "platform/UserPrompt.h"

#include <QApplication>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

namespace demokelvo {

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "kelvo_windows_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline std::string ReadText(const std::filesystem::path& p) {
    std::vector<std::uint8_t> bytes;
    plat::ReadWholeFile(p, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Helpers waiting for a dialog; a test that ends leaves the ones still waiting behind.
struct DialogWaits {
    static int& Pending() {
        static int n = 0;
        return n;
    }
    static int& Generation() {
        static int g = 0;
        return g;
    }
};

// Answers the next modal dialog of type D that no helper has answered yet, once it runs
// its own loop (it is looked for every 10 ms for three seconds).
template <class D> void OnNextDialog(std::function<void(D&)> answer, int tries = 300) {
    if (tries == 300) ++DialogWaits::Pending();
    const int generation = DialogWaits::Generation();
    QTimer::singleShot(tries == 300 ? 0 : 10, [answer, tries, generation] {
        if (generation != DialogWaits::Generation()) return;
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->property("answered").toBool()) {
            if (tries > 0) {
                OnNextDialog<D>(answer, tries - 1);
            } else {
                --DialogWaits::Pending();
                ADD_FAILURE() << "no dialog of the expected kind opened";
            }
            return;
        }
        --DialogWaits::Pending();
        d->setProperty("answered", true);
        answer(*d);
    });
}

class DemoKelvo : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        if (!std::filesystem::exists(DEMO_ROM)) GTEST_SKIP() << "the demo ROM is not built";
        static std::atomic<int> serial{0};
        folder = std::filesystem::temp_directory_path() /
                 ("kelvo-windows-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(std::filesystem::copy_file(DEMO_ROM, folder / "ConsoleRom.bin"));
        plat::SetKeys(&keys);
        sim = std::make_unique<CSimulator>(folder);
        app = std::make_unique<CDebuggerApp>(*sim);
        kelvo = std::make_unique<kelvo::CKelvoApplication>(TestApp(), *app);
        kelvo->m_registerWindows = kelvo::RegisterInformationWindows;
        ASSERT_TRUE(kelvo->InitInstance(folder));
        guard = std::make_unique<plat::PromptGuard>(prompt);
        kelvo->Frame().resize(1200, 860);
        kelvo->Frame().show();
    }
    void TearDown() override {
        if (demokelvo::DialogWaits::Pending() > 0) ADD_FAILURE() << "a dialog the test waited for never opened";
        demokelvo::DialogWaits::Pending() = 0;
        ++demokelvo::DialogWaits::Generation();
        guard.reset();
        kelvo.reset();
        app.reset();
        sim.reset();
        plat::SetKeys(nullptr);
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    template <class V> V* Open(const char* type) {
        kelvo::CDocTemplate* t = kelvo->Docs().FindByType(type);
        if (!t) return nullptr;
        kelvo::CDocument* d = kelvo->Docs().OpenNew(t);
        return d ? dynamic_cast<V*>(d->FirstView()) : nullptr;
    }

    std::filesystem::path folder;
    plat::KeyTable keys;
    std::unique_ptr<CSimulator> sim;
    std::unique_ptr<CDebuggerApp> app;
    std::unique_ptr<kelvo::CKelvoApplication> kelvo;
    plat::ScriptedPrompt prompt;
    std::unique_ptr<plat::PromptGuard> guard;
};

}  // namespace demokelvo
