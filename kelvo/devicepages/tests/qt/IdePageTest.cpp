// The IDE page: the clock chip's list shows and hides the clock's rows.
#include "kelvo/devicepages/IdePage.h"
#include "kelvo/devicepages/tests/qt/DevicesRig.h"
#include "kelvo/target/IdeCard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace kelvo;
using M = CIdePageModel;

TEST_F(DevicesOnDemo, IdeChipTypeShowsAndHidesItsRows) {
    // The cast is unchecked and relies on this slot holding a CIdeCard.
    auto& card = static_cast<CIdeCard&>(*sim->m_devices[CSimulator::slotIde]);
    card.m_pcClock = 0;
    auto* page = dynamic_cast<CIdePage*>(ShowPage("IDE"));
    ASSERT_NE(page, nullptr);
    QComboBox* chip = page->List(M::idChip);
    EXPECT_EQ(chip->currentText(), "bq4842");
    EXPECT_EQ(page->List(M::idRegister)->count(), 16);
    // isVisible is true just when the widget and all its parents are shown, so these checks need
    // the sheet open at this tab.
    EXPECT_TRUE(page->Edit(M::idHundredths)->isVisible());
    EXPECT_FALSE(page->Edit(M::idClockPage)->isVisible());
    // The keyboard picks the RTC65271 (one up).
    chip->setFocus();
    // Two presses take the list from the bq4842 to the RTC65271; the press near the end goes one
    // further, to "None".
    QTest::keyClick(chip, Qt::Key_Up);
    QTest::keyClick(chip, Qt::Key_Up);
    EXPECT_EQ(card.m_clockType, CIdeCard::clockRtc65271);
    EXPECT_EQ(page->List(M::idRegister)->count(), 64);
    // The refilled list has no register chosen: an index from the 16 of the other chip is not
    // carried over into these 64.
    EXPECT_EQ(page->List(M::idRegister)->currentIndex(), -1);
    EXPECT_TRUE(page->Edit(M::idClockPage)->isVisible());
    EXPECT_FALSE(page->Edit(M::idHundredths)->isVisible());
    EXPECT_FALSE(page->Edit(M::idAlarmDay)->isVisible());
    EXPECT_EQ(page->Label(M::idFieldLabel)->text(), "Ctrl A:");
    // A time set by "Set" is what "Read" shows.
    page->Edit(M::idHours)->setText("17");
    QTest::mouseClick(page->Button(M::idSet), Qt::LeftButton);
    // The field is read as decimal: "17" as hexadecimal would give 23.
    EXPECT_EQ(card.m_hours, 17);
    EXPECT_EQ(page->Edit(M::idHours)->text(), "17");
    // Taken before "None" below, while the clock's rows still show.
    Screenshot(&Sheet(), "ide");
    // "None" hides the clock.
    QTest::keyClick(chip, Qt::Key_Up);
    EXPECT_EQ(card.m_clockType, CIdeCard::clockNone);
    EXPECT_FALSE(page->Control(M::idClockGroup)->isVisible());
    EXPECT_EQ(page->List(M::idRegister)->count(), 0);
}

}  // namespace
