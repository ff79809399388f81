// File > Save As of a window: a name without an extension under the type's filter gets the
// type's extension, so that the file opens again; the main window's title follows the new
// name; the recent-files list holds only files that File > Open can open.
#include "kelvo/windows/tests/qt/DemoKelvo.h"

#include <QFileDialog>

namespace {

using namespace demo_kelvo;

// Types the name into the Save As dialog, under the filter given or the first one, and
// clicks its button.
void AnswerSaveAs(const fs::path& file, const QString& filter = QString()) {
    WhenModal<QFileDialog>([file, filter](QFileDialog& dlg) {
        if (!filter.isEmpty()) dlg.selectNameFilter(filter);
        dlg.selectFile(QString::fromStdString(file.string()));
        static_cast<QDialog&>(dlg).accept();
    });
}

TEST_F(WindowsOnDemo, SaveAsAddsTheFiltersExtensionAndTheFileOpensAgain) {
    CRegView* regs = Open<CRegView>("Regs");
    ASSERT_TRUE(regs);
    regs->Edit(CRegModel::tPc)->setText("1234");
    AnswerSaveAs(folder / "myregs");
    kelvo->Frame().RunCommand(cmd::FileSaveAs);
    ASSERT_TRUE(fs::exists(folder / "myregs.rgs"));
    EXPECT_FALSE(fs::exists(folder / "myregs"));
    EXPECT_EQ(kelvo->Frame().windowTitle(), "Kelvo - myregs.rgs");
    EXPECT_EQ(regs->GetParentFrame()->windowTitle(), "myregs.rgs");
    ASSERT_FALSE(kelvo->Frame().RecentFiles().isEmpty());
    EXPECT_TRUE(kelvo->Frame().RecentFiles().front().endsWith("myregs.rgs"));

    // It opens again, in its own format.
    regs->GetParentFrame()->close();
    QTest::qWait(5);
    CDocument* again = kelvo->Docs().OpenFile(folder / "myregs.rgs");
    ASSERT_TRUE(again);
    auto* reopened = dynamic_cast<CRegView*>(again->FirstView());
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(prompt.asked.empty());

    // Under "All Files" the name stays as typed and the text report is written; it is no
    // file File > Open can open, so the list does not take it.
    const QStringList before = kelvo->Frame().RecentFiles();
    AnswerSaveAs(folder / "report", "All Files (*)");
    kelvo->Frame().RunCommand(cmd::FileSaveAs);
    ASSERT_TRUE(fs::exists(folder / "report"));
    EXPECT_EQ(kelvo->Frame().windowTitle(), "Kelvo - report");
    EXPECT_EQ(kelvo->Frame().RecentFiles(), before);
}

}  // namespace
