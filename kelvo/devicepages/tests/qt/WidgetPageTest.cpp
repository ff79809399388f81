// The Widget page by mouse and keyboard: a refused base stays as it was.
#include "kelvo/devicepages/WidgetPage.h"
#include "kelvo/devicepages/tests/qt/DevicesRig.h"
#include "kelvo/target/CartridgeCard.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

using namespace kelvo;
using M = CWidgetPageModel;

TEST_F(DevicesOnDemo, ARefusedWidgetBaseStays) {
    auto& card = static_cast<CCartridgeCard&>(*sim->m_devices[CSimulator::slotCartridge]);
    card.m_multiBase = 1;
    card.m_gromBase[0] = 0x9820;  // index 8
    card.m_gromBase[1] = 0x9804;  // index 1
    card.m_gromBase[2] = 0x9808;
    CCardPage* page = ShowPage("Widget");
    ASSERT_NE(page, nullptr);
    QComboBox* third = page->List(M::kSlotIds[2].bases);
    ASSERT_TRUE(third->isEnabled());
    EXPECT_EQ(third->currentText(), "9808");
    // "9800" is fine: index 0 keeps A5 low in slot 3.
    third->setFocus();
    QTest::keyClick(third, Qt::Key_Up);
    QTest::keyClick(third, Qt::Key_Up);
    EXPECT_EQ(card.m_gromBase[2], 0x9800);
    // "983C" in slot 3 has every line high: refused, and the list shows the old base.
    third->setCurrentIndex(15);
    emit third->activated(15);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, M::kRefusedBases);
    EXPECT_EQ(prompt.asked[0].caption, "Kelvo");
    EXPECT_EQ(card.m_gromBase[2], 0x9800);
    EXPECT_EQ(third->currentText(), "9800");
    // Multi-base off: the base lists grey out.
    Click(page->Check(M::idMultiBase));
    EXPECT_EQ(card.m_multiBase, 0);
    EXPECT_FALSE(third->isEnabled());
}

}  // namespace
