// F1 on every page of the Devices sheet, after a click on the page's tab, shows that
// page's help in Kelvo's help window, and so does the sheet's Help button.  One row per
// page, and each page is checked like the windows' pages (every control of the page named
// in it).
#include "kelvo/devicepages/tests/qt/DevicesRig.h"
#include "kelvo/ui/HelpWindow.h"
#include "kelvo/windows/tests/qt/HelpPageCheck.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabBar>
#include <QTextBrowser>

namespace {

struct PageRow {
    const char* tab;
    const char* page;
};

const PageRow kPages[] = {
    {"CRU", "CruPage.htm"},         {"VDP", "VdpPage.htm"},
    {"9901", "Tms9901Page.htm"},    {"Console", "ConsolePage.htm"},
    {"Widget", "WidgetPage.htm"},   {"32K", "Mem32kPage.htm"},
    {"SAMS", "SamsPage.htm"},       {"IDE", "IdePage.htm"},
    {"USB-SM", "UsbsmPage.htm"},    {"USB DC", "UsbdcPage.htm"},
    {"RS232", "RS232Page.htm"},     {"Ramdisk", "RamdiskPage.htm"},
    {"p-code", "pCodePage.htm"},    {"GramKarte", "GramKartePage.htm"},
};

TEST_F(DevicesOnDemo, F1AndTheHelpButtonShowThePageOfTheTabInFront) {
    app->m_helpFolder = HELP_DIR;
    kelvo->Frame().UpdateActions();
    kelvo->Frame().RunCommand(cmd::Devices);
    ASSERT_TRUE(Sheet().isVisible());
    auto* tabs = Sheet().findChild<QTabBar*>();
    ASSERT_TRUE(tabs);
    QPushButton* help = Sheet().findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help);
    ASSERT_TRUE(help);
    auto shown = [&] {
        kelvo::CHelpWindow* h = kelvo->Shell().HelpWindowIfMade();
        return h && h->isVisible() ? h->CurrentPage().toStdString() : std::string();
    };
    ASSERT_EQ(tabs->count(), static_cast<int>(std::size(kPages)));
    for (int i = 0; i < tabs->count(); ++i) {
        const PageRow& row = kPages[i];
        SCOPED_TRACE(row.tab);
        ASSERT_EQ(tabs->tabText(i), row.tab);
        // By mouse: the tab, then F1 on whatever has the focus.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        QTest::qWait(5);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == &Sheet() ? focus : static_cast<QWidget*>(&Sheet()), Qt::Key_F1);
        EXPECT_EQ(shown(), row.page) << "F1";
        // The Help button, after another page was shown.
        kelvo->Frame().RunCommand(cmd::HelpFinder);
        QTest::mouseClick(help, Qt::LeftButton);
        EXPECT_EQ(shown(), row.page) << "the Help button";
        help_check::ExpectFullPage(HELP_DIR, row.page, help_check::Controls(Sheet().Page(i)));
    }
}

}  // namespace
