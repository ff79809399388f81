// Every top-level window Kelvo opens lies within the screen's available area: the main
// frame given a place from a larger screen (at the start and through "Open workspace..."),
// the help window, the "Devices" sheet, the dialogs, the file dialog and a message box.
// It runs on the test screen, and again on a 1600x1000 and a 1024x768 desktop.
#include "kelvo/devicepages/tests/qt/DevicesRig.h"
#include "kelvo/ui/HelpWindow.h"
#include "kelvo/ui/QtPrompt.h"
#include "kelvo/ui/tests/MenuClick.h"
#include "kelvo/ui/tests/NextBox.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>

#include <sstream>

namespace {

using namespace kelvo;

std::string Text(const QRect& r) {
    std::ostringstream s;
    s << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return s.str();
}

class WindowsOnScreen : public DevicesOnDemo {
protected:
    CMainFrame& F() { return kelvo->Frame(); }
    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static void ExpectOnScreen(const QWidget& w, const std::string& what) {
        EXPECT_TRUE(w.isVisible()) << what;
        EXPECT_TRUE(Area().contains(w.frameGeometry()))
            << what << " at " << Text(w.frameGeometry()) << ", the screen's area " << Text(Area());
    }
    // Chooses the menu item, checks the modal dialog it opens and closes it.
    void ExpectDialogOnScreen(const QString& menu, const QString& item) {
        bool seen = false;
        OnNextModal<QDialog>([&](QDialog& dlg) {
            seen = true;
            ExpectOnScreen(dlg, item.toStdString());
            dlg.reject();
        });
        ClickMenuItem(F().menuBar(), menu, item);
        EXPECT_TRUE(seen) << item.toStdString();
    }
    // A place and a size as a larger screen gave them: past the right and bottom edges of
    // this one, and larger than it.
    static QRect FromALargerScreen() {
        const QRect a = Area();
        return {a.right() - 300, a.bottom() - 200, a.width() + 200, a.height() + 100};
    }
};

TEST_F(WindowsOnScreen, TheMainFrameFromALargerScreenComesWithinThisOne) {
    // At the start the workspace places the frame before it shows.
    F().hide();
    F().setGeometry(FromALargerScreen());
    F().show();
    QTest::qWait(10);
    ExpectOnScreen(F(), "the frame as it shows");

    // A workspace saved on the larger screen, opened by the menu.
    F().setGeometry(FromALargerScreen());
    const std::filesystem::path stored = folder / "Large.wrk";
    ASSERT_EQ(app->SaveWorkspace(stored), 1);
    F().setGeometry(Area().adjusted(40, 40, -40, -40));
    OnNextModal<QFileDialog>([&](QFileDialog& dlg) {
        ExpectOnScreen(dlg, "the file dialog");
        dlg.selectFile(QString::fromStdString(stored.string()));
        static_cast<QDialog&>(dlg).accept();
    });
    ClickMenuItem(F().menuBar(), "&File", "Open workspace...");
    QTest::qWait(10);
    EXPECT_EQ(app->m_workspacePath, stored);
    ExpectOnScreen(F(), "the frame of the opened workspace");
}

TEST_F(WindowsOnScreen, TheHelpWindowTheDevicesSheetTheDialogsAndAMessageBox) {
    app->m_helpFolder = HELP_DIR;
    F().setGeometry(Area().adjusted(20, 20, -20, -20));
    QTest::qWait(10);
    ClickMenuItem(F().menuBar(), "&Help", "&Help Topics");
    QTest::qWait(10);
    ExpectOnScreen(kelvo->Shell().HelpWindow(), "the help window");
    kelvo->Shell().HelpWindow().close();

    ClickMenuItem(F().menuBar(), "&Setup", "Devices...");
    QTest::qWait(10);
    ExpectOnScreen(Sheet(), "the Devices sheet");
    Sheet().reject();

    ExpectDialogOnScreen("&Setup", "Options...");
    ExpectDialogOnScreen("&File", "&Load memory...");
    ExpectDialogOnScreen("&File", "&Dump memory...");
    ExpectDialogOnScreen("&File", "Disassemble memory...");
    ExpectDialogOnScreen("&Help", "&About Kelvo...");

    // A message box of the program's prompt, over a frame in the screen's corner.
    F().setGeometry(QRect(Area().bottomRight() - QPoint(400, 300), QSize(400, 300)));
    CQtPrompt prompt(&F());
    bool seen = false;
    OnNextModal<QMessageBox>([&](QMessageBox& box) {
        seen = true;
        ExpectOnScreen(box, "the message box");
        box.accept();
    });
    prompt.Tell("A message with a line long enough to make the box wider than the frame it belongs to.", "Kelvo");
    EXPECT_TRUE(seen);
}

}  // namespace
