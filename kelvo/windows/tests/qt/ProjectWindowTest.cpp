// The Project window, once a test registers its type: the "Project" menu by mouse, the
// tree's labels, the properties dialog, the makefile, and screenshots of both.
#include "kelvo/windows/project/ProjectItemDlg.h"
#include "kelvo/windows/project/ProjectView.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"

#include <QCheckBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>

namespace {

using namespace demo_kelvo;

// Drives the "Project" menu of the demo application and checks what its commands do to the project
// tree and to the saved makefile. Item() walks the menus by text, Run() triggers what it finds,
// and Select() sets the tree's current item, which decides what the next command works on. The
// single test is one chain: each step needs the tree left by the steps before it, from the first
// target to the removal of the image.
class ProjectWindow : public WindowsOnDemo {
protected:
    // The item of the "Project" menu (path of texts), after the menu showed.
    QAction* Item(const QStringList& path) {
        QMenu* menu = nullptr;
        for (QAction* a : kelvo->Frame().menuBar()->actions())
            if (a->menu() && a->text() == "Project") menu = a->menu();
        if (!menu) return nullptr;
        for (int i = 0; i < path.size(); ++i) {
            // Sent by hand because no menu really opens here; whatever is connected to this signal
            // has run before the actions are listed and their enabled state is read.
            emit menu->aboutToShow();
            QAction* found = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == path[i]) found = a;
            // For {"Add file", "List"} the first pass finds "Add file" and goes on into its
            // submenu, the second returns "List". An unknown text gives null at either level.
            if (!found || i + 1 == path.size()) return found;
            menu = found->menu();
            if (!menu) return nullptr;
        }
        return nullptr;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    void Run(const QStringList& path) {
        QAction* a = Item(path);
        ASSERT_TRUE(a) << path.join(" > ").toStdString();
        ASSERT_TRUE(a->isEnabled()) << path.join(" > ").toStdString();
        a->trigger();
    }
    static void Select(QTreeWidget* tree, const QString& text) {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        tree->setCurrentItem(found[0]);
    }
};

TEST_F(ProjectWindow, NotListedUntilRegisteredThenTheMenuBuildsTheTreeAndItsMakefile) {
    EXPECT_FALSE(kelvo->Docs().FindByType("Project"));
    RegisterProjectWindow(kelvo->Docs());
    auto* view = Open<CProjectView>("Project");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Tabs()->tabText(0), "Files");
    EXPECT_EQ(view->Tabs()->tabText(1), "Labels");
    for (const char* off : {"Open", "Save", "Build", "Rebuild all"}) {
        QAction* a = Item({off});
        ASSERT_TRUE(a) << off;
        EXPECT_FALSE(a->isEnabled()) << off;
    }

    Run({"Add file", "Target", "Memory"});
    Select(view->Tree(), "Memory");
    Run({"Add file", "Mem image"});
    // The current item is still the target here, as the check needs; the same entry is run below
    // once the image is current.
    EXPECT_FALSE(Item({"Add file", "Source"})->isEnabled());  // under a target: images only
    Select(view->Tree(), "Memory.ea5");
    Run({"Add file", "List"});
    Select(view->Tree(), "Memory.ea5");
    Run({"Add file", "Source"});
    ASSERT_EQ(view->Tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* image = view->Tree()->topLevelItem(0)->child(0);
    ASSERT_EQ(image->childCount(), 2);
    EXPECT_EQ(image->child(1)->text(0), "Memory.s");

    // A label edited in place; an empty one is refused.
    image->setText(0, "Game.ea5");
    // Fetched again after each edit, so the test does not rely on an item pointer outliving the
    // view's handling of the change.
    image = view->Tree()->topLevelItem(0)->child(0);
    image->setText(0, "");
    image = view->Tree()->topLevelItem(0)->child(0);
    EXPECT_EQ(image->text(0), "Game.ea5");

    // The source becomes a GPL source through its properties.
    Select(view->Tree(), "Memory.s");
    // Must be set before "File properties..." is run, since the dialog is handled inside that
    // command.
    CProjectView::SetDialogRunner([](QDialog& d) {
        auto& dlg = static_cast<CProjectItemDlg&>(d);
        EXPECT_EQ(dlg.windowTitle(), "Dialog");
        EXPECT_EQ(dlg.BuilderLabel()->text(), "Editor:");
        // isVisibleTo() answers for a dialog not yet shown, where isVisible() would be false for
        // every child.
        EXPECT_FALSE(dlg.DriveBox()->isVisibleTo(&dlg));
        dlg.ThirdList()->setCurrentIndex(2);
        dlg.NameEdit()->setText("Game.gpl");
        dlg.show();
        QTest::qWait(10);
        dlg.grab().save(QString::fromStdString((fs::path(SCREENSHOT_DIR) / "project-dialog.png").string()));
        // The layout follows the type as it changes.
        dlg.TypeList()->setCurrentIndex(0);
        EXPECT_EQ(dlg.ThirdLabel()->text(), "Location:");
        EXPECT_TRUE(dlg.DriveBox()->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.Commands()->isEnabled());
        dlg.TypeList()->setCurrentIndex(3);
        // Chosen again after the detour through type 0. The name is not typed again, yet
        // "Game.gpl" must reach the makefile.
        dlg.ThirdList()->setCurrentIndex(2);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        return dlg.result();
    });
    Run({"File properties..."});
    // The runner is static, so it would otherwise outlive this test.
    CProjectView::SetDialogRunner({});

    ASSERT_TRUE(view->GetDocument()->OnSaveDocument(folder / "game.mak"));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(folder / "game.mak", bytes));
    // The list file has no rule of its own but appears in the image's comment, and stays
    // "Memory.lst" although the image is now "Game.ea5".
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "# Build the entire project\r\nALL :  Memory\r\n\r\n"
              "# Kelvo file = memory target\r\nMemory :  Game.ea5\r\n\r\n"
              "# Kelvo file = memory image; Listfile = Memory.lst\r\nGame.ea5 :  Game.gpl\r\n\r\n"
              "# Kelvo file = source GPL\r\nGame.gpl : \r\n\r\n");

    view->GetParentFrame()->resize(300, 260);
    // Runs the event loop briefly so the new size is laid out before the grab.
    QTest::qWait(10);
    ASSERT_TRUE(view->GetParentFrame()->grab().save(
        QString::fromStdString((fs::path(SCREENSHOT_DIR) / "project-window.png").string())));

    // "Remove file" takes the image with its files.
    Select(view->Tree(), "Game.ea5");
    Run({"Remove file"});
    EXPECT_EQ(view->Tree()->topLevelItem(0)->childCount(), 0);
}

}  // namespace
