// The Hit map window on a copy of the demo folder: File > New, Trace > Hits with steps
// colouring the map, clicks on the map, the tabs, the context menu into a Memory window,
// its two file kinds and a screenshot on the running demo.
#include "kelvo/windows/hitmap/HitmapView.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "platform/Archive.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>

namespace {

using namespace demo_kelvo;

// Fixture for the Hit map tests. Its helpers open the window through the File > New dialog and
// turn CPU addresses into map pixels, so that a test can compare the colour of one cell before and
// after an action.
class HitmapWindow : public WindowsOnDemo {
protected:
    // The type dialog is modal, so RunCommand does not return until it closes. A timer started
    // beforehand answers it from inside the dialog's own event loop. The list's entries are copied
    // to offered before the dialog is accepted, and the result is null if no Hitmap document or
    // view came of it.
    CHitmapView* FileNew(QStringList* offered) {
        auto* pick = new QTimer;
        QObject::connect(pick, &QTimer::timeout, [pick, offered] {
            if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                // Stopping first keeps a later tick from answering a second dialog. deleteLater is
                // needed because this lambda runs from the timer's own signal, where a plain
                // delete would destroy the sender in mid-call.
                pick->stop();
                pick->deleteLater();
                *offered = d->comboBoxItems();
                d->setTextValue("Hitmap");
                d->accept();
            }
        });
        pick->start(5);
        kelvo->Frame().RunCommand(cmd::FileNew);
        CDocTemplate* t = kelvo->Docs().FindByType("Hitmap");
        return t && t->FirstDocument() ? dynamic_cast<CHitmapView*>(t->FirstDocument()->FirstView()) : nullptr;
    }
    // The map pixel of a CPU address at magnification 100.
    static QPoint CpuPixel(int address) { return {(address % 256), address / 256}; }
    // The mask drops the alpha byte, so colours compare as plain 0xRRGGBB values.
    static QRgb At(CHitmapView* v, QPoint p) { return v->MapImage().pixel(p) & 0xFFFFFF; }
};

TEST_F(HitmapWindow, FileNewListsItAndSteppingWithHitsOnColoursTheMap) {
    QStringList offered;
    CHitmapView* map = FileNew(&offered);
    ASSERT_TRUE(map);
    EXPECT_TRUE(offered.contains("Gpl"));
    EXPECT_TRUE(offered.contains("Hitmap"));
    EXPECT_EQ(map->Map()->size(), QSize(256, 256));
    // The form's size, unless the font makes a box reach past it; every control whole.
    CChildFrame* frame = map->GetParentFrame();
    const QRect content = map->childrenRect();
    const QSize decoration = frame->size() - map->size();
    // Three pixels of margin are kept right of and below the last control. The exact size is
    // demanded only when content, margin and window decoration fit in 458 x 428; otherwise the
    // frame may only be larger.
    const bool fits = content.right() + 3 + decoration.width() <= 458 && content.bottom() + 3 + decoration.height() <= 428;
    if (fits) {
        EXPECT_EQ(frame->size(), QSize(458, 428));
    }
    EXPECT_GE(frame->width(), 458);
    EXPECT_GE(frame->height(), 428);
    EXPECT_TRUE(map->rect().contains(content)) << content.right() << "," << content.bottom();
    EXPECT_FALSE(map->Box("Saturated = green")->isChecked());
    // The labels are hexadecimal: 256 rows of 256 addresses end at 65536, which is 10000.
    EXPECT_EQ(map->Ruler(3)->text(), "10000");

    ASSERT_FALSE(app->m_hitCounts.IsEnabled());
    kelvo->Frame().RunCommand(cmd::Hits);
    ASSERT_TRUE(app->m_hitCounts.IsEnabled());
    // Taken before stepping, because the steps move m_pc while the test needs the cell of the
    // instruction that runs first.
    const int pc = sim->m_pc;
    const QRgb before = At(map, CpuPixel(pc));
    for (int i = 0; i < 5; ++i) kelvo->Frame().RunCommand(cmd::Step);
    // The instruction fetched at the old PC now has a count above the zero grey.
    const QRgb after = At(map, CpuPixel(pc));
    EXPECT_NE(after, before);
    EXPECT_EQ(before, 0x000000u);

    // A click on that cell fills the statistics; Shift extends the range.
    QTest::mouseClick(map->Map(), Qt::LeftButton, {}, CpuPixel(pc));
    char text[8];
    // The expected address is rounded down to an even one, so a PC of 6011 would give "6010". The
    // Memory window is compared with the same text further down.
    std::snprintf(text, sizeof text, "%04X", pc & 0xFFFE);
    EXPECT_EQ(map->Field("Address")->text().toStdString(), text);
    EXPECT_NE(map->Field("TotalInstructions")->text(), "0000");
    // Eight addresses on is normally eight pixels to the right; from 60FC it would wrap to 6104,
    // which is x = 4 in row 97.
    QTest::mouseClick(map->Map(), Qt::LeftButton, Qt::ShiftModifier, CpuPixel(pc + 8));
    EXPECT_FALSE(map->Field("to")->text().isEmpty());

    // "View memory" on the cell points a Memory window at it.
    QMenu* menu = map->ContextMenuAt(CpuPixel(pc).x(), CpuPixel(pc).y());
    QAction* view = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "View memory") view = a;
    ASSERT_TRUE(view && view->isEnabled());
    view->trigger();
    CDocTemplate* mt = kelvo->Docs().FindByType("Memory");
    ASSERT_TRUE(mt && mt->FirstDocument());
    auto* mem = dynamic_cast<CMemView*>(mt->FirstDocument()->FirstView());
    ASSERT_TRUE(mem);
    EXPECT_EQ(mem->Model().m_address, text);

    // "Wipe" clears the counters and the map goes back to the zero grey.
    QTest::mouseClick(map->WipeButton(), Qt::LeftButton);
    EXPECT_EQ(At(map, CpuPixel(pc)), 0x000000u);
}

TEST_F(HitmapWindow, TabsKeepTheirSettingsAndTheVdpTabGreysPastItsSpace) {
    auto* map = Open<CHitmapView>("Hitmap");
    ASSERT_TRUE(map);
    QTest::mouseClick(map->Box("Read"), Qt::LeftButton);
    map->Slider("MaxSlider")->setValue(0x40);
    EXPECT_EQ(map->Field("Max")->text(), "0040");
    map->Tabs()->setCurrentIndex(2);
    EXPECT_FALSE(map->Box("Instructions")->isVisible());
    // Read was ticked on the first tab only, so finding it clear here shows that the tabs do not
    // share their boxes.
    EXPECT_FALSE(map->Box("Read")->isChecked());
    EXPECT_TRUE(map->Box("Saturated = green")->isChecked());
    // Row 64 starts at 64 * 256 = 16384, or >4000, the first address past a 16K space.
    EXPECT_EQ(At(map, {0, 64}), 0xC2C2C2u);
    EXPECT_EQ(map->Ruler(1)->text(), "");
    map->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(map->Box("Read")->isChecked());
    EXPECT_EQ(map->Field("Max")->text(), "0040");
    // Scrolling down one page moves the start by >100.
    map->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(map->Field("Start")->text(), "0100");
}

TEST_F(HitmapWindow, BmpNamesGetTheMapAndOtherNamesTheHitText) {
    auto* map = Open<CHitmapView>("Hitmap");
    ASSERT_TRUE(map);
    kelvo->Frame().RunCommand(cmd::Hits);
    for (int i = 0; i < 3; ++i) kelvo->Frame().RunCommand(cmd::Step);
    CDocument* doc = map->GetDocument();
    ASSERT_TRUE(doc->OnSaveDocument(folder / "map.bmp.hit"));
    std::vector<std::uint8_t> bmp;
    ASSERT_TRUE(plat::ReadWholeFile(folder / "map.bmp.hit", bmp));
    // A 54-byte header plus 256 * 256 pixels of 4 bytes: 54 + 262144 = 262198.
    ASSERT_EQ(bmp.size(), 262198u);
    // Kept from before the counters are wiped, as the reference for the reopened window.
    const QImage image = map->MapImage();
    EXPECT_EQ(std::vector<std::uint8_t>(bmp.begin() + 54, bmp.end()),
              std::vector<std::uint8_t>(map->Model().m_mapBitmap.begin(), map->Model().m_mapBitmap.end()));

    ASSERT_TRUE(doc->OnSaveDocument(folder / "counts.hit"));
    std::vector<std::uint8_t> hit;
    ASSERT_TRUE(plat::ReadWholeFile(folder / "counts.hit", hit));
    EXPECT_EQ(std::string(hit.end() - 3, hit.end()), "_\r\n");
    // Opening reads the counters back and the new window draws them.
    kelvo->Frame().RunCommand(cmd::WipeHits);
    CDocument* opened = kelvo->Docs().OpenFile(folder / "counts.hit");
    ASSERT_TRUE(opened);
    auto* back = dynamic_cast<CHitmapView*>(opened->FirstView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->MapImage(), image);
}

TEST_F(HitmapWindow, ScreenshotOnTheRunningDemo) {
    auto* map = Open<CHitmapView>("Hitmap");
    ASSERT_TRUE(map);
    kelvo->Frame().RunCommand(cmd::Hits);
    RunFrames(30);
    QTest::mouseClick(map->Box("Read"), Qt::LeftButton);
    QTest::mouseClick(map->Box("Write"), Qt::LeftButton);
    app->UpdateAllDocuments(true);
    QTest::qWait(20);
    const fs::path out = fs::path(SCREENSHOT_DIR) / "hitmap-window.png";
    // QImage::save does not create missing folders, so the folder has to exist first.
    fs::create_directories(out.parent_path());
    ASSERT_TRUE(map->GetParentFrame()->grab().toImage().save(QString::fromStdString(out.string())));
}

TEST_F(HitmapWindow, WorkspaceRecordBringsBackEveryTabAndTheAutoWipe) {
    auto* map = Open<CHitmapView>("Hitmap");
    ASSERT_TRUE(map);
    QTest::mouseClick(map->Box("Write"), Qt::LeftButton);
    // Write was set on tab 0 and the minimum is set on tab 1, so the record must carry a tab that
    // is not showing as well as the current one.
    map->Tabs()->setCurrentIndex(1);
    map->Slider("MinSlider")->setValue(0x10);
    QTest::mouseClick(map->Box("Auto-wipe after"), Qt::LeftButton);
    plat::CArchive out;
    map->Serialize(out);

    auto* other = Open<CHitmapView>("Hitmap");
    ASSERT_TRUE(other);
    plat::CArchive in(out.Data());
    other->Serialize(in);
    EXPECT_FALSE(in.Failed());
    // Reading must use up exactly what was written; leftover data would mean that the two
    // directions of Serialize disagree.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(other->Tabs()->currentIndex(), 1);
    EXPECT_EQ(other->Field("Min")->text(), "0010");
    EXPECT_TRUE(other->Box("Auto-wipe after")->isChecked());
    // The boxes show the current tab's settings, so tab 0 has to be selected before its Write box
    // can be checked.
    other->Tabs()->setCurrentIndex(0);
    EXPECT_TRUE(other->Box("Write")->isChecked());
    EXPECT_FALSE(other->Box("Saturated = green")->isChecked());
}

}  // namespace
