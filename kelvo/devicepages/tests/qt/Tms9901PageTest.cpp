// The 9901 page by mouse: a box changes the simulated chip and the windows follow; the
// column list relabels the key boxes.
#include "kelvo/devicepages/Tms9901Page.h"
#include "kelvo/devicepages/tests/qt/DevicesRig.h"
#include "kelvo/target/Tms9901Card.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

using namespace kelvo;

TEST_F(DevicesOnDemo, A9901BoxChangesTheSimulatedChipAndTheWindowsFollow) {
    ProbeView* probe = OpenProbe();
    ASSERT_NE(probe, nullptr);
    CCardPage* page = ShowPage("9901");
    ASSERT_NE(page, nullptr);
    C9901Card& chip = *sim->m_tms9901;
    const int before = probe->updates;
    QCheckBox* p8 = page->Check(C9901PageModel::PinBoxId(8));
    ASSERT_NE(p8, nullptr);
    const bool was = p8->isChecked();
    Click(p8);
    EXPECT_EQ(((chip.m_cruIn >> 24) & 1) != 0, !was);
    EXPECT_EQ(((chip.m_cruIn >> 14) & 1) != 0, !was);
    EXPECT_GT(probe->updates, before);
    // The VDP interrupt's mask, a box of the base.
    QCheckBox* vdpMask = page->Check(1106);
    const bool mask = vdpMask->isChecked();
    Click(vdpMask);
    EXPECT_EQ(((chip.m_cruOut >> 2) & 1) != 0, !mask);
    EXPECT_EQ(vdpMask->isChecked(), !mask);
    // Column 3 from the list: the chip's select lines and the key labels follow.
    QComboBox* column = page->List(C9901PageModel::idColumn);
    column->setCurrentIndex(3);
    emit column->activated(3);
    EXPECT_EQ((chip.m_cruOut >> 18) & 7, 3u);
    EXPECT_EQ(page->Check(1115)->text(), "M");
    EXPECT_EQ(page->Check(1130)->text(), "V");
    EXPECT_TRUE(prompt.asked.empty());
}

}  // namespace
