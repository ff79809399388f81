// The USB-SM page by mouse and keyboard: the lock bits typed, a command named, and the
// SmartMedia flags through the "Register bits" dialog.
#include "kelvo/devicepages/UsbsmPage.h"
#include "kelvo/devicepages/tests/qt/DevicesRig.h"
#include "kelvo/target/UsbsmCard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace kelvo;
using M = CUsbsmPageModel;

TEST_F(DevicesOnDemo, UsbsmLockBitsCommandsAndFlags) {
    auto& card = static_cast<CUsbsmCard&>(*sim->m_devices[CSimulator::slotUsbsm]);
    auto* page = dynamic_cast<CUsbsmPage*>(ShowPage("USB-SM"));
    ASSERT_NE(page, nullptr);
    QLineEdit* locked = page->Edit(M::idLocked);
    // The old text is selected first so that the typing replaces it, and the value reaches the
    // card once the field loses focus. Sixteen f digits set all 64 lock bits, and the page shows
    // them back in upper case.
    locked->setFocus();
    locked->selectAll();
    QTest::keyClicks(locked, "ffffffffffffffff");
    LoseFocus(locked);
    EXPECT_EQ(card.m_lockBits, ~0ull);
    EXPECT_EQ(locked->text(), "FFFFFFFFFFFFFFFF");
    page->Edit(M::idSmCommand)->setText("01");
    QTest::mouseClick(page->Button(M::idExplainSmCommand), Qt::LeftButton);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, ">00 Read sector from offset 100-1FF");
    int opened = 0;
    // The hook answers in place of a user at the dialog: it puts >80 in the byte and returns true
    // to accept it. The new value must then show in the chip's flags, the write-protect box and
    // the flags field alike.
    page->m_explain = [&](CRegisterBits& bits) {
        ++opened;
        EXPECT_EQ(bits.m_caption[0], ">80  Write-protected");
        bits.m_byte = 0x80;
        return true;
    };
    QTest::mouseClick(page->Button(M::idExplainFlags), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(card.m_smartMedia.m_flags, 0x80);
    EXPECT_TRUE(page->Check(M::idWriteProtected)->isChecked());
    EXPECT_EQ(page->Edit(M::idFlags)->text(), "80");
    Screenshot(&Sheet(), "usbsm");
}

}  // namespace
