// Setup > "CRU map..." on a copy of the demo folder: the dialog as the user meets it, an
// address typed and left, a card moved by the keyboard, OK by the mouse.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/target/ConsoleCard.h"
#include "kelvo/ui/CruSetupDlg.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

namespace fs = std::filesystem;
using namespace kelvo;
using M = CCruSetupModel;

using demo_kelvo::WhenModal;

// Opens the CRU map dialog from its menu action, edits it by keyboard and mouse, and checks what
// OK stores in the simulator and in a remote system. The remote system belongs to the fixture and
// has to be set before the base fixture starts the program. The dialog is handled in a callback
// registered before the action is triggered; it checks the texts shown at first, changes some
// fields and presses OK. The stored values are read once the action has returned.
class CruMapOnDemo : public demo_kelvo::WindowsOnDemo {
protected:
    void SetUp() override {
        remote = &m_remote;
        WindowsOnDemo::SetUp();
    }
    CMainFrame& F() { return kelvo->Frame(); }
    CRemoteSystem m_remote;
};

TEST_F(CruMapOnDemo, TheDialogFromTheSetupMenuSetsCardsAndSwitchBits) {
    QAction* item = F().Action(cmd::CruMap);
    ASSERT_TRUE(item);
    // Brings the enabled states up to date before the next line reads one.
    F().UpdateActions();
    ASSERT_TRUE(item->isEnabled());
    sim->m_devices[CSimulator::slotRs232]->m_cruBase = 0x1400;  // no entry: no selection
    // Set inside the callback and checked after the trigger; if the dialog never opened, the
    // checks in the callback would be skipped without a failure.
    bool seen = false;
    WhenModal<CCruSetupDlg>([&](CCruSetupDlg& dlg) {
        seen = true;
        EXPECT_EQ(dlg.windowTitle(), "CRU map");
        EXPECT_EQ(dlg.Combo(M::rowRs232, 0)->currentIndex(), -1);
        EXPECT_EQ(dlg.Combo(M::rowRs232, 0)->currentText(), "");
        EXPECT_EQ(dlg.Combo(M::rowIde, 1)->currentText(), "1D00");
        // Edit fields are numbered pair by pair: pair * kSides is the simulator's field and the
        // next number is the remote console's.
        QLineEdit* wait1 = dlg.Edit(M::pairWait1 * M::kSides);
        EXPECT_EQ(wait1->text(), "0400");
        EXPECT_EQ(dlg.Edit(M::pairWait1 * M::kSides + 1)->text(), "none");
        const QString shot = QString(SCREENSHOT_DIR) + "/kelvo-cru-map.png";
        QDir().mkpath(SCREENSHOT_DIR);
        EXPECT_TRUE(dlg.grab().save(shot));

        wait1->setFocus();
        wait1->selectAll();
        // "No" is completed to "none" when the field loses the focus, and OK stores it as -1.
        QTest::keyClicks(wait1, "No");
        LoseFocus(wait1);
        EXPECT_EQ(wait1->text(), "none");
        QLineEdit* remoteEeprom = dlg.Edit(M::pairEeprom * M::kSides + 1);
        remoteEeprom->setFocus();
        remoteEeprom->selectAll();
        // A negative number wraps to sixteen bits: -2 becomes >10000 - 2 = >FFFE, the value OK
        // stores for the remote side.
        QTest::keyClicks(remoteEeprom, "-2");
        LoseFocus(remoteEeprom);
        EXPECT_EQ(remoteEeprom->text(), "FFFE");
        // "1400" for the simulated SAMS, by the keyboard.
        QComboBox* sams = dlg.Combo(M::rowSams, 0);
        sams->setFocus();
        // Five steps down from the entry selected at the start; the check that follows catches a
        // change in the list or in the starting entry.
        for (int i = 0; i < 5; ++i) QTest::keyClick(sams, Qt::Key_Down);
        EXPECT_EQ(sams->currentText(), "1400");
        QPushButton* ok = dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    item->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(sim->m_console->m_waitStateAddress[0], -1);
    EXPECT_EQ(m_remote.m_switchCru[4], 0xFFFE) << "the remote EEPROM bit";
    EXPECT_EQ(sim->m_devices[CSimulator::slotSams]->m_cruBase, 0x1E00);
    EXPECT_GT(sim->m_devices[CSimulator::slotSams]->m_switchedOn, 0);
    // A list left without a selection does not keep the card's old >1400: OK stores >2000.
    EXPECT_EQ(sim->m_devices[CSimulator::slotRs232]->m_cruBase, 0x2000);
    EXPECT_TRUE(prompt.asked.empty());
}

}  // namespace
