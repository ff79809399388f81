/*
 * Gives each test a running Kelvo over its own temporary folder, which starts with a copy of the
 * demo ROM, and helpers that work the "Devices" sheet as a user does. SetUp builds the simulator,
 * the debugger and the Qt application in that order, each on a reference to the one before, and
 * TearDown takes them down in reverse. Tests change the cards through sim and look at the widgets
 * that ShowPage brings up, or the other way round. Message boxes go to the scripted prompt, whose
 * record of questions tests check at the end.
 */
#pragma once
// Kelvo on a copy of the demo folder with the "Devices" sheet and its pages, for the Qt
// pages' tests.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/DevicePages.h"
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/DocTemplate.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/KelvoApplication.h"
#include "kelvo/ui/View.h"
#include "kelvo/ui/KelvoShell.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/ui/PropertySheet.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "platform/KeyState.h"
#include "platform/UserPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include <unistd.h>

inline QApplication& DevicesTestApp() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static and not locals of the first call.
    static int argc = 1;
    static char name[] = "kelvo_devicepages_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object at a time, so all tests of the process share this one; it
    // is never deleted.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A window that counts how often the windows are told to follow.
class ProbeView : public kelvo::CView {
public:
    void OnUpdate() override { ++updates; }
    int updates = 0;
};

class DevicesOnDemo : public ::testing::Test {
protected:
    void SetUp() override {
        DevicesTestApp();
        // A skip leaves SetUp here, but gtest still calls TearDown, with folder empty and the
        // pointers null.
        if (!std::filesystem::exists(DEMO_ROM)) GTEST_SKIP() << "the demo ROM is not built";
        static std::atomic<int> serial{0};
        // The process id keeps parallel runs apart, the serial number the tests within one run.
        folder = std::filesystem::temp_directory_path() /
                 ("kelvo-devices-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(std::filesystem::copy_file(DEMO_ROM, folder / "ConsoleRom.bin"));
        plat::SetKeys(&keys);
        sim = std::make_unique<CSimulator>(folder);
        app = std::make_unique<CDebuggerApp>(*sim);
        kelvo = std::make_unique<kelvo::CKelvoApplication>(DevicesTestApp(), *app);
        kelvo->m_registerWindows = [](kelvo::CDocManager& docs, CDebuggerApp& a) {
            kelvo::RegisterInformationWindows(docs, a);
            kelvo::CTemplateStrings probe;
            probe.typeWord = probe.newName = "Probe";
            probe.extension = ".probe";
            docs.AddTemplate(std::make_unique<kelvo::CDocTemplate>(
                probe, [] { return std::make_unique<kelvo::CDocument>(); }, [] { return new ProbeView; }));
        };
        kelvo->m_registerDevicePages = kelvo::RegisterDevicePages;
        ASSERT_TRUE(kelvo->InitInstance(folder));
        // From here on questions reach prompt; those asked while InitInstance runs are not in its
        // record.
        guard = std::make_unique<plat::PromptGuard>(prompt);
        kelvo->Frame().resize(1000, 700);
        kelvo->Frame().show();
    }
    void TearDown() override {
        guard.reset();
        // A test may have reset this already to check the shutdown; a second reset does nothing.
        kelvo.reset();
        app.reset();
        sim.reset();
        plat::SetKeys(nullptr);
        // With an error code, a file that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    ProbeView* OpenProbe() {
        kelvo::CDocument* d = kelvo->Docs().OpenNew(kelvo->Docs().FindByType("Probe"));
        return d ? dynamic_cast<ProbeView*>(d->FirstView()) : nullptr;
    }
    kelvo::CPropertySheet& Sheet() { return kelvo->DevicesSheet(); }
    // Opens the sheet through Setup > "Devices..." and shows the page of that title.
    kelvo::CCardPage* ShowPage(const QString& title) {
        kelvo->Frame().RunCommand(cmd::Devices);
        auto* tabs = Sheet().findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title) {
                tabs->setCurrentIndex(i);
                // Runs the event loop, so that the page is laid out before a test clicks on it.
                QTest::qWait(10);
                return dynamic_cast<kelvo::CCardPage*>(tabs->widget(i));
            }
        // Null means no tab of that title; the cast above also gives null for a page of another
        // class, so callers check the result first.
        return nullptr;
    }
    // A click on a box's indicator: a box takes clicks on its indicator and text only.
    static void Click(QAbstractButton* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    static void LoseFocus(QWidget* w) {
        // Just the event is delivered: Qt's own focus stays where it was, so this works even when
        // the window is not active.
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(w, &out);
    }
    // Writes build/screenshots/devices-<name>.png of the sheet as it shows now.
    void Screenshot(QWidget* w, const std::string& name) {
        QTest::qWait(20);
        const std::filesystem::path out = std::filesystem::path(SCREENSHOT_DIR) / ("devices-" + name + ".png");
        std::filesystem::create_directories(out.parent_path());
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(w->grab().toImage().save(QString::fromStdString(out.string())));
    }

    std::filesystem::path folder;
    plat::KeyTable keys;
    std::unique_ptr<CSimulator> sim;
    std::unique_ptr<CDebuggerApp> app;
    std::unique_ptr<kelvo::CKelvoApplication> kelvo;
    plat::ScriptedPrompt prompt;
    // Declared after prompt, so that it is destroyed first even if TearDown did not reset it.
    std::unique_ptr<plat::PromptGuard> guard;
};
