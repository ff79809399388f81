#pragma once
// The Kelvo program on the demo console for the window tests: the simulation of the demo
// ROM in a folder of its own, the information windows registered, the main frame shown.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/KelvoApplication.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/ui/tests/MenuClick.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "kelvo/windows/disassembly/AssmView.h"
#include "kelvo/windows/memory/MemView.h"
#include "kelvo/windows/registers/RegView.h"
#include "kelvo/windows/screen/MonitorDlg.h"
#include "kelvo/windows/screen/ScreenView.h"
#include "platform/Files.h"
#include "platform/KeyState.h"
#include "platform/UserPrompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace demo_kelvo {

namespace fs = std::filesystem;
using namespace kelvo;

inline constexpr std::int64_t kFrameNs = 1000000000 / 60;

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "kelvo_windows_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Helpers waiting for a modal dialog; a test that ends drops the ones still waiting.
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
// its own loop (looked for every 10 ms for three seconds).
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

// A screen bitmap as the window writes it: 256 pixels wide, or 240 in text mode; with
// bits other than 4 it claims another depth in its information header.
inline std::vector<std::uint8_t> Bmp(bool textMode, int bits = 4) {
    CVdpCard vdp;
    vdp.m_regs[1] = textMode ? 0x10 : 0x00;
    std::vector<std::uint8_t> b = CScreenModel().WriteBitmap(vdp);
    b[28] = static_cast<std::uint8_t>(bits);
    return b;
}

class WindowsOnDemo : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        if (!fs::exists(DEMO_ROM)) GTEST_SKIP() << "the demo ROM is not built";
        static std::atomic<int> serial{0};
        folder = fs::temp_directory_path() /
                 ("kelvo-windows-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // A folder left by an earlier process of the same number (the machine's test runs
        // share the temporary folder) is not this test's.
        std::error_code stale;
        fs::remove_all(folder, stale);
        fs::create_directories(folder);
        ASSERT_TRUE(fs::copy_file(DEMO_ROM, folder / "ConsoleRom.bin"));
        plat::SetKeys(&keys);
        Start();
    }
    void TearDown() override {
        if (DialogWaits::Pending() > 0) ADD_FAILURE() << "a dialog the test waited for never opened";
        DialogWaits::Pending() = 0;
        ++DialogWaits::Generation();
        Stop();
        plat::SetKeys(nullptr);
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
    // The program's start in the folder, and its end; a test may end it and start it
    // again in the same folder.
    void Start() {
        sim = std::make_unique<CSimulator>(folder);
        app = std::make_unique<CDebuggerApp>(*sim);
        if (remote) app->SetRemote(remote);
        kelvo = std::make_unique<CKelvoApplication>(TestApp(), *app);
        kelvo->m_registerWindows = RegisterInformationWindows;
        ASSERT_TRUE(kelvo->InitInstance(folder));
        guard = std::make_unique<plat::PromptGuard>(prompt);
        if (frameSize.isValid()) kelvo->Frame().resize(frameSize);
        kelvo->Frame().show();
    }
    void Stop() {
        guard.reset();
        kelvo.reset();
        app.reset();
        sim.reset();
    }
    template <class V> V* Open(const char* type) {
        CDocTemplate* t = kelvo->Docs().FindByType(type);
        if (!t) return nullptr;
        CDocument* d = kelvo->Docs().OpenNew(t);
        return d ? dynamic_cast<V*>(d->FirstView()) : nullptr;
    }
    void RunFrames(int frames) {
        const std::int64_t end = sim->m_timeNs + frames * kFrameNs + 1;
        while (sim->m_timeNs < end) sim->ExecuteInstruction();
    }
    // What a click elsewhere does to the field that had the focus.
    static void LoseFocus(QWidget* w) {
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(w, &out);
    }
    static int PcRow(QTreeWidget* list) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1).endsWith(" >>")) return i;
        return -1;
    }
    // A point a little inside the cell's left edge, where a click lands in that column.
    static QPoint CellPoint(QTreeWidget* list, int row, int column) {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        return {list->header()->sectionViewportPosition(column) + 4, r.center().y()};
    }
    // The Memory window's box that chooses between the simulation and the remote console;
    // nullptr where there is none.
    static QComboBox* SystemCombo(CMemView* mem) {
        for (QComboBox* box : mem->findChildren<QComboBox*>())
            if (box->findText("TI-99/4A") >= 0 && box->findText("Simulation") >= 0) return box;
        return nullptr;
    }
    // A click on the menu bar's title, then on each item of the path (submenus open by a
    // click on their item).
    void ChooseMenu(const QString& title, std::initializer_list<QString> path) {
        ClickMenuPath(kelvo->Frame().menuBar(), title, path);
    }
    // File > New and the window type chosen in its list, as a user opens a window; the view
    // of the type's last document, nullptr where none was made.
    template <class V> V* NewWindow(const QString& type) {
        OnNextDialog<QInputDialog>([type](QInputDialog& d) {
            d.setTextValue(type);
            if (auto* box = d.findChild<QComboBox*>()) box->setCurrentText(type);
            QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        ChooseMenu("&File", {"&New"});
        V* made = nullptr;
        for (CDocTemplate* t : kelvo->Docs().Templates())
            if (QString::fromStdString(t->Strings().newName) == type)
                for (CDocument* d : t->Documents()) made = dynamic_cast<V*>(d->FirstView());
        return made;
    }
    // A file of the test's folder with these bytes.
    fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path file = folder / name;
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    // The documents open, of every window type.
    std::size_t Documents() {
        std::size_t n = 0;
        for (CDocTemplate* t : kelvo->Docs().Templates()) n += t->Documents().size();
        return n;
    }
    // The patch log as it stands on disk.
    std::string PatchLog() {
        app->m_patchLog.Flush();
        std::vector<std::uint8_t> bytes;
        plat::ReadWholeFile(folder / "Patch.txt", bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    // The patch log's lines of the Memory window's edits, in their order.
    std::vector<std::string> PatchEdits() {
        const std::string log = PatchLog();
        std::vector<std::string> lines;
        for (std::size_t at = log.find("Edit "); at != std::string::npos; at = log.find("Edit ", at + 1))
            lines.push_back(log.substr(at, log.find('\r', at) - at));
        return lines;
    }

    fs::path folder;
    plat::KeyTable keys;
    // The remote system the application gets, when a fixture sets it before SetUp.
    CRemoteSystem* remote = nullptr;
    // The frame's size after the start; an invalid size keeps the one the start gave it.
    QSize frameSize{1200, 860};
    std::unique_ptr<CSimulator> sim;
    std::unique_ptr<CDebuggerApp> app;
    std::unique_ptr<CKelvoApplication> kelvo;
    plat::ScriptedPrompt prompt;
    std::unique_ptr<plat::PromptGuard> guard;
};

// Waits for the modal dialog of type D and acts on it, from inside the dialog's own event
// loop.
template <class D>
void WhenModal(std::function<void(D&)> act) {
    auto attempt = std::make_shared<std::function<void()>>();
    auto tries = std::make_shared<int>(0);
    *attempt = [act, attempt, tries] {
        auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dlg) {
            // A dialog that never came is the test's failure, not a poll that outlives the
            // test and acts on the next test's dialog.
            if (++*tries > 500) {
                ADD_FAILURE() << "no modal dialog of the awaited kind came within 5 s";
                *attempt = nullptr;
                return;
            }
            QTimer::singleShot(10, *attempt);
            return;
        }
        // The stored attempt holds itself for the next try; the timer runs a copy, so
        // this lets go of it (LeakSanitizer saw the cycle) once the dialog is there.
        *attempt = nullptr;
        act(*dlg);
    };
    QTimer::singleShot(0, *attempt);
}

// File > Open as a user works it: the file's name typed into the dialog, "Open" clicked.
// The dialog starts in the current folder, the one the program was started in: here
// the test's own, as a user starts the program in the folder of their files.
inline void OpenByMouse(QMenuBar* menus, const fs::path& file) {
    struct Cwd {
        fs::path was = fs::current_path();
        explicit Cwd(const fs::path& to) { fs::current_path(to); }
        ~Cwd() {
            std::error_code ec;
            fs::current_path(was, ec);
        }
    } cwd(file.parent_path());
    WhenModal<QFileDialog>([file](QFileDialog& dlg) {
        auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = dlg.findChild<QDialogButtonBox*>("buttonBox");
        QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (!name || !open) {
            ADD_FAILURE() << "no file name or Open in the dialog";
            dlg.reject();
            return;
        }
        // The dialog starts in the folder it last showed, which an earlier test may have
        // left: the user goes to the file's folder first.
        dlg.setDirectory(QString::fromStdString(file.parent_path().string()));
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, QString::fromStdString(file.filename().string()));
        if (!open->isEnabled()) {
            ADD_FAILURE() << "Open stays disabled for " << name->text().toStdString();
            dlg.reject();
            return;
        }
        QTest::mouseClick(open, Qt::LeftButton);
        if (dlg.isVisible()) {
            ADD_FAILURE() << "Open left the dialog open";
            dlg.reject();
        }
    });
    ClickMenuItem(menus, "&File", "&Open...");
}

}  // namespace demo_kelvo
