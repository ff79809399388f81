// The Ramdisk page by mouse: a drive goes out to a ".dsk" file and back in through the
// page's file dialogs.
#include "kelvo/devicepages/RamdiskPage.h"
#include "kelvo/devicepages/tests/qt/DevicesRig.h"
#include "platform/Files.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

using namespace kelvo;
using M = CRamdiskPageModel;

TEST_F(DevicesOnDemo, RamdiskDriveRoundTripsThroughADskFile) {
    CCard& card = *sim->m_devices[CSimulator::slotRamdisk];
    // Both pointers are used until the end of the test, so the images must keep their buffers
    // through export and import.
    std::uint8_t* dsr = card.m_images[0].Bytes();
    std::uint8_t* disk = card.m_images[1].Bytes();
    // Drive 1: 360 sectors from page >10, named "DEMO".
    dsr[0x200] = 0x00, dsr[0x201] = 0x21, dsr[0x202] = 0x01, dsr[0x203] = 0x68;
    dsr[0x2F2] = '1', dsr[0x2F3] = 1;
    // 360 sectors of 256 bytes are 92160 bytes, or 45 pages of 2048; page >10 starts at 0x10 *
    // 0x800 = 0x8000. The pattern goes in first because the header lines below overwrite its
    // start.
    for (int i = 0; i < 45 * 2048; ++i) disk[0x10 * 0x800 + i] = static_cast<std::uint8_t>(i * 5 + 3);
    // The name fills ten characters with trailing spaces, which the label shows too.
    std::copy_n("DEMO      ", 10, disk + 0x10 * 0x800);
    disk[0x10 * 0x800 + 10] = 0x01, disk[0x10 * 0x800 + 11] = 0x68;
    std::copy_n("DSK", 3, disk + 0x10 * 0x800 + 13);
    // Copied once the header is in place, as the reference for both directions.
    const std::vector<std::uint8_t> before(disk + 0x10 * 0x800, disk + 0x10 * 0x800 + 45 * 2048);

    auto* page = dynamic_cast<CHorizonPage*>(ShowPage("Ramdisk"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Label(M::idDskLabel)->text(), "DSK");
    EXPECT_EQ(page->Label(M::idDiskName)->text(), "DEMO      ");
    EXPECT_EQ(page->List(M::idSize)->currentText(), "360.");
    Screenshot(&Sheet(), "ramdisk");

    const QString file = QString::fromStdString((folder / "demo.dsk").string());
    std::vector<bool> saves;
    // Stands in for the file dialog and notes whether each call was to save or to load.
    page->m_chooseDisk = [&](bool save, const QString&) {
        saves.push_back(save);
        return file;
    };
    QTest::mouseClick(page->Button(M::idExport), Qt::LeftButton);
    std::vector<std::uint8_t> written;
    ASSERT_TRUE(plat::ReadWholeFile(folder / "demo.dsk", written));
    // The file is the drive's bytes alone, with nothing added before or after.
    EXPECT_EQ(written, before);
    // The drive is wiped, then the file comes back in.
    std::fill_n(disk + 0x10 * 0x800, 45 * 2048, 0);
    QTest::mouseClick(page->Button(M::idImport), Qt::LeftButton);
    EXPECT_EQ(std::vector<std::uint8_t>(disk + 0x10 * 0x800, disk + 0x10 * 0x800 + 45 * 2048), before);
    // One dialog per click: the export asks to save, then the import to load.
    EXPECT_EQ(saves, (std::vector<bool>{true, false}));
    EXPECT_EQ(page->Label(M::idDiskName)->text(), "DEMO      ");
    EXPECT_TRUE(prompt.asked.empty());
}

}  // namespace
