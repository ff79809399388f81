/*
 * Drives the load, dump, disassembly and branch dialogs without a user. A test makes a model,
 * builds the dialog over it, sets widgets through the dialog's accessors and calls accept(), after
 * which the model holds the entries. The load, dump and disassembly dialogs also take a folder
 * from the caller, and browsing in the load dialog changes it.
 */
#include "QtApp.h"
#include "kelvo/ui/BranchDlg.h"
#include "kelvo/ui/DisassDlg.h"
#include "kelvo/ui/MemFileDlg.h"
#include "platform/UserPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QPushButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using namespace kelvo;

TEST(MemFileDlgTest, LoadDialogFollowsItsModel) {
    TestApp();
    CLoadDlgModel model;
    std::filesystem::path folder = "/start";
    CLoadDlg dlg(model, 0, folder);
    EXPECT_EQ(dlg.windowTitle(), "Load file into memory");
    EXPECT_EQ(dlg.NextFile()->currentText(), "Stop");
    EXPECT_TRUE(dlg.PlacePc()->isChecked());
    EXPECT_FALSE(dlg.Flags()->isEnabled());
    // This format is picked first so that the switch of memory below has a choice to undo: it
    // falls back to fmtBin.
    dlg.Format()->setCurrentIndex(fmtEa5);
    EXPECT_TRUE(dlg.Flags()->isEnabled());
    dlg.Memory()->setCurrentIndex(1);
    EXPECT_EQ(dlg.Format()->currentIndex(), fmtBin) << "VDP memory takes no .EA5";
    EXPECT_EQ(dlg.PageLabel()->text(), "N/A");
    // The device list is refilled with the memory: empty for index 1, at least three entries for
    // index 2.
    EXPECT_EQ(dlg.Device()->count(), 0);
    dlg.Memory()->setCurrentIndex(2);
    EXPECT_EQ(dlg.PageLabel()->text(), "Base:");
    EXPECT_EQ(dlg.Page()->currentText(), "Current");
    EXPECT_EQ(dlg.Device()->itemText(2), "Console");

    // Replaces the file picker, so the click below returns at once with this path; the folder then
    // becomes its parent, /new/place.
    dlg.m_browse = [] { return QString("/new/place/FILE.BIN"); };
    dlg.Address()->setText("A000");
    // The lookup goes by order among the dialog's children, so a button created ahead of this one
    // would be clicked instead.
    dlg.findChild<QPushButton*>()->click();  // "Browse..." is the first button
    EXPECT_EQ(folder, "/new/place");
    dlg.Size()->setText("10");
    dlg.accept();
    EXPECT_EQ(model.m_addressText, "A000");
    EXPECT_EQ(model.m_sizeText, "10");
    EXPECT_EQ(model.m_memory, 2);
}

TEST(MemFileDlgTest, LoadDialogDropsAnEntryThatIsGone) {
    TestApp();
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    CLoadDlgModel model;
    model.Open({"/no/such/folder/GONE.EA5"}, "");
    std::filesystem::path folder = "/start";
    // The model's only entry names a file that does not exist, and the list is already empty once
    // the constructor returns.
    CLoadDlg dlg(model, 0, folder);
    EXPECT_EQ(dlg.findChild<QComboBox*>()->count(), 0) << "the file list is the first box";
    dlg.accept();
    EXPECT_TRUE(model.m_path.empty());
}

TEST(MemFileDlgTest, DumpDialogStartsWithAutoFlagsAndNone) {
    TestApp();
    CDumpDlgModel model;
    std::filesystem::path folder = "/start";
    CDumpDlg dlg(model, 1, folder);
    EXPECT_EQ(dlg.Flags()->text(), "Auto");
    EXPECT_EQ(dlg.Device()->currentText(), "None");
    EXPECT_FALSE(dlg.MoreFiles()->isEnabled());
    // The format decides whether more files can be asked for: the starting one leaves the box
    // disabled, fmtGk enables it.
    dlg.Format()->setCurrentIndex(fmtGk);
    EXPECT_TRUE(dlg.MoreFiles()->isEnabled());
    dlg.MoreFiles()->setChecked(true);
    dlg.Split()->setText("1000");
    dlg.accept();
    EXPECT_TRUE(model.m_moreFiles);
    EXPECT_EQ(model.m_splitText, "1000");
}

TEST(MemFileDlgTest, DisassDialogShowsTheFieldsOfTheFormat) {
    TestApp();
    CDisassDlgModel model;
    std::filesystem::path folder = "/start";
    CDisassDlg dlg(model, 0, folder);
    // A child of a hidden window is never visible, so without this the checks for visible fields
    // would fail and those for hidden ones would prove nothing.
    dlg.show();
    EXPECT_FALSE(dlg.Items()->isVisible());
    EXPECT_FALSE(dlg.FmtStart()->isVisible());
    dlg.Format()->setCurrentIndex(dfGpl);
    EXPECT_TRUE(dlg.FmtStart()->isVisible());
    dlg.Format()->setCurrentIndex(dfByte);
    EXPECT_TRUE(dlg.Items()->isVisible());
    EXPECT_EQ(dlg.ItemsLabel()->text(), "Bytes per line:");
    dlg.From()->setEditText("A000");
    dlg.To()->setEditText("Current");
    dlg.accept();
    EXPECT_EQ(model.m_format, dfByte);
    EXPECT_EQ(model.m_fromText, "A000");
    EXPECT_EQ(model.m_toText, "Current");
    EXPECT_TRUE(model.m_comments);
    EXPECT_TRUE(model.m_append);
}

TEST(MemFileDlgTest, BranchDialogRewritesTheAddressWhenLeft) {
    TestApp();
    CBranchDlgModel model;
    CBranchDlg dlg(model);
    EXPECT_EQ(dlg.windowTitle(), "Branch at");
    EXPECT_EQ(dlg.Kind()->currentText(), "B       @");
    EXPECT_EQ(dlg.Page()->currentText(), "Curr");
    EXPECT_TRUE(dlg.PlaceCru()->isChecked());
    dlg.Address()->setText("-2");
    // The dialog is not shown here, so the field has no focus to lose; the event is sent directly
    // and handled before sendEvent() returns. As a 16-bit address, -2 is 10000 - 2 = FFFE in hex.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(dlg.Address(), &out);
    EXPECT_EQ(dlg.Address()->text(), "FFFE");
    dlg.Kind()->setCurrentIndex(bkBlwp);
    dlg.accept();
    EXPECT_EQ(model.m_kind, bkBlwp);
    // The model receives the rewritten text, not the "-2" that was typed.
    EXPECT_EQ(model.m_addressText, "FFFE");
}

}  // namespace
