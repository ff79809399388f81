// The USB DC page: its tab after USB-SM, the endpoint table stepped by mouse, and "View"
// opening a Memory window on an endpoint's buffer.
#include "kelvo/devicepages/UsbdcPage.h"
#include "kelvo/devicepages/tests/qt/DevicesRig.h"
#include "kelvo/target/UsbsmCard.h"
#include "kelvo/windows/memory/MemView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace kelvo;
using M = CUsbdcPageModel;

TEST_F(DevicesOnDemo, UsbdcTableAndViewOfAnEndpointBuffer) {
    auto& card = static_cast<CUsbsmCard&>(*sim->m_devices[CSimulator::slotUsbsm]);
    CUsbDcChip& chip = card.m_usbDc;
    chip.m_endpoints[5].config = 0x83;
    chip.m_endpoints[5].error = 0x0B;
    auto* page = dynamic_cast<CUsbdcPage*>(ShowPage("USB DC"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(chip.m_pPage.get(), dynamic_cast<CDevicePage*>(page));
    EXPECT_EQ(page->Label(M::idLabel)->text(), " >0");
    QTest::mouseClick(page->Button(M::idNext + 2), Qt::LeftButton);
    EXPECT_EQ(page->Label(M::idLabel + 1)->text(), "  4");  // endpoint 5
    EXPECT_EQ(page->Edit(M::idStackSize + 1)->text(), "0040");
    EXPECT_EQ(page->Edit(M::idErrorCode + 1)->text(), "0B");
    // "Ping-pong" keeps the endpoint on.
    Click(page->Check(M::idPingPong + 1));
    EXPECT_EQ(chip.m_endpoints[5].config, 0xA3);
    Screenshot(&Sheet(), "usbdc");
    QTest::mouseClick(page->Button(M::idView + 1), Qt::LeftButton);
    // The page opened the Memory window, which now shows the card's endpoint 5.
    CMemView* memory = MemoryWindowToShow(kelvo->Docs());
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->Model().m_device, 3);
    EXPECT_EQ(memory->Model().m_page, "5005");
    EXPECT_EQ(memory->Model().m_address, "5000");
}

}  // namespace
