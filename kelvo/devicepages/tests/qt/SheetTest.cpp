// The "Devices" sheet from Setup > "Devices...": its pages in order, re-read on request,
// and the CRU page and the "Register bits" dialog driven by the mouse.
#include "kelvo/devicepages/CruPage.h"
#include "kelvo/devicepages/RegisterBitsDlg.h"
#include "kelvo/devicepages/tests/qt/DevicesRig.h"
#include "kelvo/target/ConsoleCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <functional>

namespace {

using namespace kelvo;

// The tabs of the sheet, in the sheet's order.
const QStringList kTabs = {"CRU",    "VDP",    "9901",  "Console", "Widget", "32K",   "SAMS",     "IDE",
                           "USB-SM", "USB DC", "RS232", "Ramdisk", "p-code", "GramKarte"};

TEST_F(DevicesOnDemo, SetupDevicesShowsThePagesInTheSheetsOrder) {
    kelvo->Frame().UpdateActions();
    QAction* devices = kelvo->Frame().Action(cmd::Devices);
    ASSERT_TRUE(devices->isEnabled());
    devices->trigger();
    ASSERT_TRUE(Sheet().isVisible());
    auto* tabs = Sheet().findChild<QTabWidget*>();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
    EXPECT_EQ(titles, kTabs);
    EXPECT_EQ(static_cast<CPropertyPage*>(tabs->widget(0))->HelpId(), 145);
    EXPECT_EQ(app->m_pCruPage.get(), dynamic_cast<CDevicePage*>(tabs->widget(0)));
}

TEST_F(DevicesOnDemo, AFieldWithTheFocusGoesQuietlyWithTheProgram) {
    CCardPage* page = ShowPage("VDP");
    ASSERT_NE(page, nullptr);
    QLineEdit* vr7 = page->Edit(1445);
    Sheet().activateWindow();
    vr7->setFocus();
    vr7->setText("G");
    kelvo.reset();  // the field loses the focus as the pages go
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(DevicesOnDemo, AMessageOfAHandlerStartsNoSecondOne) {
    CCardPage* page = ShowPage("CRU");
    ASSERT_NE(page, nullptr);
    QComboBox* address = page->List(1100);
    address->setEditText("xyz");
    // The message box takes the focus from the field whose handler shows it.
    struct FocusTaker : plat::ScriptedPrompt {
        std::function<void()> take;
        plat::PromptAnswer Ask(std::string_view text, std::string_view caption, plat::PromptButtons buttons,
                               plat::PromptIcon icon) override {
            if (take) take();
            return ScriptedPrompt::Ask(text, caption, buttons, icon);
        }
    } taker;
    taker.take = [&] { LoseFocus(address->lineEdit()); };
    {
        plat::PromptGuard use(taker);
        QTest::mouseClick(page->Button(1037), Qt::LeftButton);  // "="
    }
    ASSERT_EQ(taker.asked.size(), 1u);
    EXPECT_EQ(taker.asked[0].text, "Invalid address");
    EXPECT_EQ(address->currentText(), "0000");
}

TEST_F(DevicesOnDemo, EveryPageHasItsScreenshot) {
    kelvo->Frame().RunCommand(cmd::Devices);
    auto* tabs = Sheet().findChild<QTabWidget*>();
    // These pages' own tests take their screenshots with the page filled in.
    const QStringList ownShots = {"IDE", "USB-SM", "USB DC", "Ramdisk"};
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        if (ownShots.contains(tabs->tabText(i))) continue;
        Screenshot(&Sheet(), tabs->tabText(i).toLower().toStdString());
    }
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(DevicesOnDemo, CruPageStepsByMouseAndReactivationReadsTheBitsAgain) {
    CCardPage* page = ShowPage("CRU");
    ASSERT_NE(page, nullptr);
    QComboBox* address = page->List(1100);
    address->setEditText("1E00");
    LoseFocus(address->lineEdit());
    EXPECT_EQ(page->Label(1883)->text(), ">1E00   Bit 0");
    QTest::mouseClick(page->Button(1040), Qt::LeftButton);  // "^"
    EXPECT_EQ(address->currentText(), "1DE0");
    QTest::mouseClick(page->Button(1041), Qt::LeftButton);  // "v"
    EXPECT_EQ(address->currentText(), "1E00");
    QCheckBox* card = page->Check(1104);
    EXPECT_FALSE(card->isChecked());
    // The SAMS card switched on behind the page's back: shown after the sheet re-reads.
    sim->WriteCru(0x1E00, 1, 1, 1);
    EXPECT_FALSE(card->isChecked());
    kelvo->Shell().ReactivateDevicePage();
    EXPECT_TRUE(card->isChecked());
    // And off again with a click on its box.
    Click(card);
    EXPECT_EQ(sim->ReadCru(0x1E00, 1, 1), 0);
    EXPECT_FALSE(card->isChecked());
    EXPECT_TRUE(prompt.asked.empty());
    // The list's names by mouse and keyboard: choosing "SuperAMS" shows the same base.
    address->setEditText("0000");
    LoseFocus(address->lineEdit());
    address->setCurrentIndex(address->findText("SuperAMS"));
    emit address->activated(address->currentIndex());
    EXPECT_EQ(page->Label(1883)->text(), ">1E00   Bit 0");
    Screenshot(&Sheet(), "cru");
}

TEST_F(DevicesOnDemo, RegisterBitsInBothModes) {
    for (bool sixteen : {false, true}) {
        SCOPED_TRACE(sixteen);
        CRegisterBits bits;
        bits.m_sixteenBits = sixteen;
        if (sixteen) bits.m_word = 0x1234;
        else bits.m_byte = 0xA5;
        bits.m_caption[1] = "Caption of box 1";
        CRegisterBitsDlg dlg(bits, &kelvo->Frame());
        dlg.show();
        QTest::qWait(10);
        if (sixteen) {
            for (int i : {3, 6, 10, 11, 13}) EXPECT_TRUE(dlg.Box(i)->isChecked()) << i;
            EXPECT_FALSE(dlg.Box(0)->isChecked());
            EXPECT_TRUE(dlg.Box(8)->isVisible());
        } else {
            for (int i : {0, 2, 5, 7}) EXPECT_TRUE(dlg.Box(i)->isChecked()) << i;
            EXPECT_FALSE(dlg.Box(1)->isChecked());
            EXPECT_FALSE(dlg.Box(8)->isVisible());
        }
        EXPECT_EQ(dlg.Box(1)->text(), "Caption of box 1");
        EXPECT_EQ(dlg.Box(2)->text(), ">20  Bit 2");
        EXPECT_TRUE(dlg.DoneButton()->isDefault());
        Screenshot(&dlg, sixteen ? "registerbits-16" : "registerbits-8");
        // Enter closes through "Done": no change.
        QTest::keyClick(&dlg, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    // "Set" gives back the boxes; the 8-bit dialog is about half as wide.
    CRegisterBits eight, sixteen;
    eight.m_byte = 0xA5;
    sixteen.m_sixteenBits = true;
    sixteen.m_word = 0x1234;
    CRegisterBitsDlg narrow(eight, &kelvo->Frame()), wide(sixteen, &kelvo->Frame());
    EXPECT_LT(narrow.width(), wide.width() * 3 / 4);
    narrow.show();
    wide.show();
    Click(narrow.Box(1));
    QTest::mouseClick(narrow.SetButton(), Qt::LeftButton);
    EXPECT_EQ(narrow.result(), QDialog::Accepted);
    EXPECT_EQ(eight.m_byte, 0xE5);
    QTest::mouseClick(wide.SetButton(), Qt::LeftButton);
    EXPECT_EQ(sixteen.m_word, 0x1234);
    EXPECT_EQ(sixteen.m_byte, 0x12);
}

}  // namespace

namespace {

using namespace kelvo;

TEST_F(DevicesOnDemo, ChangeLoadsTheChosenFileAndSizesGoByTheField) {
    {
        std::ofstream f(folder / "Pad.bin", std::ios::binary);
        f << "PAD!";
    }
    CCardPage* page = ShowPage("Console");
    ASSERT_NE(page, nullptr);
    QString startedIn;
    page->m_browse = [&](const QString& from) {
        startedIn = from;
        return QString::fromStdString((folder / "Pad.bin").string());
    };
    prompt.Queue(plat::PromptAnswer::No);
    QTest::mouseClick(page->Button(1481), Qt::LeftButton);  // "Change" of "Pad RAM:"
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Save memory to existing file?");
    EXPECT_EQ(startedIn.toStdString(), app->m_simulationFolder.string());
    CChip& pad = sim->m_console->m_images[2];
    EXPECT_EQ(pad.m_fileName, (folder / "Pad.bin").string());
    EXPECT_EQ(pad.Bytes()[0], 'P');
    EXPECT_EQ(page->Edit(1575)->text().toStdString(), (folder / "Pad.bin").string());
    // The size field by the keyboard: typed, then left.
    QLineEdit* size = page->Edit(1506);
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, "80");
    LoseFocus(size);
    EXPECT_EQ(size->text(), "00000080");
    EXPECT_EQ(pad.m_size, 0x80u);
}

}  // namespace
