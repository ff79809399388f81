/*
 * Exercises the options sheet: what it shows at the start, and what OK, Cancel, the folder buttons
 * and the link test do to the caller's data. The sheet is built over the fixture's options and two
 * folders, which keep their values until accept() writes the entries back. The remote link
 * differs: the sheet changes it as soon as it is built, and again on a test, so Cancel does not
 * restore it.
 */
#include "QtApp.h"
#include "kelvo/ui/OptionsSheet.h"
#include "kelvo/target/RemoteSystem.h"
#include "platform/UserPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using kelvo::COptionsSheet;

class OptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
    // Types into a number field and moves the focus away, as the user would.
    void Type(COptionsSheet& sheet, QLineEdit* edit, const QString& text) {
        // Keyboard focus needs a shown window, and processing events lets it settle before the
        // text goes in. setText() alone does not end the entry, so the focus loss is sent by hand
        // to make the field normalize its text.
        sheet.show();
        edit->setFocus();
        QApplication::processEvents();
        edit->setText(text);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }
    // Holds the defaults at first, so a comparison with a fresh COptions() shows whether anything
    // was written.
    COptions options;
    std::filesystem::path simFolder = "/sim", workFolder = "/work";
};

TEST_F(OptionsSheetTest, PagesInTheirOrderWithTheSettings) {
    COptionsSheet sheet(options, simFolder, workFolder);
    QStringList titles;
    for (int i = 0; i < sheet.Tabs()->count(); ++i) titles << sheet.Tabs()->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Disassembly", "DeGpl", "Execute", "Workspace", "Save", "Remote"}));
    // Controls are found by page number and control number together, since the second alone is not
    // unique: 1805 is a number field on page 227 and a button on page 229.
    EXPECT_TRUE(sheet.Check(224, 1775)->isChecked());
    EXPECT_FALSE(sheet.Check(224, 1774)->isChecked());
    EXPECT_EQ(sheet.Edit(227, 1781)->text(), "0003");
    EXPECT_EQ(sheet.Edit(227, 1805)->text(), "1770");
    EXPECT_EQ(sheet.Edit(227, 1783)->text(), "003C");
    EXPECT_EQ(sheet.List(228, 2046)->currentText(), "Internal RS232 simulation");
    EXPECT_EQ(sheet.Edit(228, 1790)->text(), "A000");
    EXPECT_EQ(sheet.Edit(229, 1801)->text(), "/sim");
}

TEST_F(OptionsSheetTest, CancelLeavesTheSettings) {
    COptionsSheet sheet(options, simFolder, workFolder);
    sheet.Check(224, 1774)->setChecked(true);
    Type(sheet, sheet.Edit(227, 1781), "A");
    sheet.Edit(229, 1802)->setText("/elsewhere");
    sheet.reject();
    // The whole structure is compared, so a write to some other setting would be noticed too.
    EXPECT_EQ(options, COptions());
    EXPECT_EQ(workFolder, "/work");
}

TEST_F(OptionsSheetTest, OkWritesBack) {
    COptionsSheet sheet(options, simFolder, workFolder);
    sheet.Check(224, 1774)->setChecked(true);
    sheet.List(228, 1785)->setCurrentIndex(2);
    Type(sheet, sheet.Edit(227, 1781), "A");
    EXPECT_EQ(sheet.Edit(227, 1781)->text(), "000A");
    Type(sheet, sheet.Edit(228, 1782), "1F");
    // Only the last digit stays: 1F becomes F, which is stored as 0xF.
    EXPECT_EQ(sheet.Edit(228, 1782)->text(), "F");
    sheet.Edit(229, 1802)->setText("/elsewhere");
    sheet.accept();
    EXPECT_EQ(options.m_useRt, 1);
    EXPECT_EQ(options.m_pcPort, 2);
    // The field is hexadecimal and counts in tens: A is 10, stored as 100.
    EXPECT_EQ(options.m_walkDelay, 100);
    EXPECT_EQ(options.m_breakpointXop, 0xF);
    EXPECT_EQ(workFolder, "/elsewhere");
    EXPECT_EQ(simFolder, "/sim");
}

TEST_F(OptionsSheetTest, ChangeButtonTakesTheBrowsedFolder) {
    COptionsSheet sheet(options, simFolder, workFolder);
    QStringList titles;
    QString answer = "/picked";
    // The answer is captured by reference, so clearing it later makes the next click behave like a
    // picker closed without a choice.
    sheet.m_browseFolder = [&](const QString& title) {
        titles << title;
        return answer;
    };
    sheet.Check(229, 1808)->setChecked(true);
    sheet.Button(229, 1805)->click();
    EXPECT_EQ(sheet.Edit(229, 1801)->text(), "/picked");
    EXPECT_TRUE(sheet.Check(229, 1808)->isChecked()) << "controls are kept through the change";
    answer.clear();
    sheet.Button(229, 1804)->click();
    // An empty answer leaves the field as it was.
    EXPECT_EQ(sheet.Edit(229, 1802)->text(), "/work");
    EXPECT_EQ(titles, (QStringList{"Folder for simulation files", "Folder for simulation files"}));
    sheet.accept();
    EXPECT_EQ(simFolder, "/picked");
    EXPECT_EQ(options.m_locked, 1);
}

TEST_F(OptionsSheetTest, TestGivesTheLinkThePageLinesThatCancelKeeps) {
    {
        // No remote system is passed, so both link buttons stay disabled; the block ends this
        // sheet before the next one is built.
        COptionsSheet greyed(options, simFolder, workFolder);
        EXPECT_FALSE(greyed.Button(228, 1807)->isEnabled());
        EXPECT_FALSE(greyed.Button(228, 1806)->isEnabled());
    }
    // A console that does not answer: the link is there, nothing replies.
    CRemoteSystem remote;
    remote.m_link.SetSimulator(nullptr);
    // Set to something other than the default setting, so that the change made by the sheet's
    // constructor can be seen.
    remote.m_link.m_contact = CPioLink::contactParport;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    COptionsSheet sheet(options, simFolder, workFolder, nullptr, &remote);
    EXPECT_EQ(remote.m_link.m_contact, CPioLink::contactInternal) << "the sheet starts from the setting";
    ASSERT_TRUE(sheet.Button(228, 1807)->isEnabled());
    sheet.List(228, 1785)->setCurrentIndex(1);
    sheet.List(228, 1787)->setCurrentIndex(1);
    // Read as hexadecimal, so the link's timeout becomes 0x200, which is 512.
    Type(sheet, sheet.Edit(228, 1788), "00000200");
    sheet.Button(228, 1807)->click();
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Operation failed");
    EXPECT_EQ(remote.m_link.m_port, 0x278);
    EXPECT_EQ(remote.m_link.m_hsInLine, 0x04);
    EXPECT_EQ(remote.m_link.m_timeout, 0x200);

    sheet.Button(228, 1806)->click();
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[1].text, "Operation failed");

    sheet.reject();
    // The options were never written, while the link keeps the tested values; the two are separate
    // copies.
    EXPECT_EQ(options, COptions());
    EXPECT_EQ(remote.m_link.m_port, 0x278) << "what Test gave the link survives Cancel";
}

}  // namespace
