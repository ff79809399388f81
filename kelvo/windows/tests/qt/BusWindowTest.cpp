// The Bus window on a copy of the demo folder, driven as a user drives it: the buttons,
// the tabs, clicks on cells with their edit field and drop-down box, the context menu,
// "Lines...", "Auto" on Step, and the workspace record.
#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/UsbDcChip.h"
#include "kelvo/target/UsbsmCard.h"
#include "kelvo/windows/bus/BusView.h"
#include "kelvo/windows/memory/MemView.h"
#include "kelvo/ui/tests/TextFit.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "platform/Archive.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QTabBar>

namespace {

using namespace demo_kelvo;

// The room a list column gives its text: the style keeps a margin on either side of it.
int ColumnRoom(const QTreeWidget* list, int column) {
    return list->columnWidth(column) - 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
}

class BusWindow : public WindowsOnDemo {
protected:
    CBusView* NewBusWindow() { return Open<CBusView>("Bus"); }
    // The focus goes as a user's clicks move it only in the active window.
    bool ActivateFrame() {
        kelvo->Frame().activateWindow();
        return QTest::qWaitForWindowActive(&kelvo->Frame());
    }
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    static void ClickCell(QTreeWidget* list, int row, int column) {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        const int x = list->header()->sectionViewportPosition(column) + 4;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
    }
    static void ClickTab(QTabBar* tabs, int tab) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    }
    static void RightClick(QTreeWidget* list, int row) {
        RightClickAt(list, list->visualItemRect(list->topLevelItem(row)).center());
    }
    // What the window system sends the list for a right click at a point of its viewport.
    static void RightClickAt(QTreeWidget* list, const QPoint& at) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &e);
    }
    static void ChooseFromMenu(CBusView* view, int row, const QString& item) {
        RightClick(view->List(), row);
        QMenu* menu = view->ContextMenu();
        ASSERT_TRUE(menu->isVisible());
        for (QAction* a : menu->actions())
            if (a->text() == item) {
                menu->hide();
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << item.toStdString();
    }
    static QString Text(CBusView* view, int row, int column) {
        return view->List()->topLevelItem(row)->text(column);
    }
    // Types into the in-place editor that a click opened, then clicks elsewhere.
    static void Edit(CBusView* view, int row, int column, const QString& text, bool combo) {
        ClickCell(view->List(), row, column);
        QLineEdit* edit = combo ? view->InPlaceCombo()->lineEdit() : view->InPlaceEdit();
        ASSERT_TRUE(combo ? view->InPlaceCombo()->isVisible() : edit->isVisible());
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A click on the drop-down arrow of the in-place box, where the style draws it.
    static void ClickArrow(QComboBox* box) {
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = box->isEditable();
        opt.frame = box->hasFrame();
        opt.subControls = QStyle::SC_All;
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    }
    // The list that the arrow opened; null when it did not open.
    static QAbstractItemView* OpenedList(QComboBox* box) {
        QAbstractItemView* list = box->view();
        if (!QTest::qWaitFor([list] { return list->isVisible(); }, 1000)) return nullptr;
        return list;
    }
    static void ClickItem(QAbstractItemView* list, const QString& text) {
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            const QModelIndex index = list->model()->index(i, 0);
            if (index.data().toString() != text) continue;
            list->scrollTo(index);
            QTest::mouseMove(list->viewport(), list->visualRect(index).center());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            return;
        }
        ADD_FAILURE() << "no choice " << text.toStdString();
    }
    // The frame with the box's opened list where it lies on the screen.
    void ScreenshotWithList(QAbstractItemView* list, const char* name) {
        fs::create_directories(SCREENSHOT_DIR);
        QWidget* frame = &kelvo->Frame();
        QPixmap shot = frame->grab();
        QWidget* popup = list->window();
        {
            QPainter p(&shot);
            p.drawPixmap(frame->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
        }
        ASSERT_TRUE(shot.save(QString::fromStdString((fs::path(SCREENSHOT_DIR) / name).string())));
    }
    CUsbDcChip& Dc() { return dynamic_cast<CUsbsmCard*>(sim->m_usbsm)->m_usbDc; }
    CRS232Card& Rs232() { return *dynamic_cast<CRS232Card*>(sim->m_rs232); }
    void Screenshot(CBusView* view, const char* name) {
        fs::create_directories(SCREENSHOT_DIR);
        QWidget* w = view->GetParentFrame() ? static_cast<QWidget*>(view->GetParentFrame()) : view;
        ASSERT_TRUE(w->grab().save(QString::fromStdString((fs::path(SCREENSHOT_DIR) / name).string())));
    }
};

TEST_F(BusWindow, NewRowsAndInPlaceEdits) {
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->List()->size(), QSize(630, 209));
    EXPECT_EQ(view->List()->columnWidth(7), 220);
    EXPECT_GE(view->List()->columnWidth(0), 15);  // and as wide as ">>" needs
    EXPECT_TRUE(view->PacketsBox()->isVisibleTo(view));
    Click(view->Button("New"));
    Click(view->Button("New"));
    ASSERT_EQ(view->List()->topLevelItemCount(), 2);
    EXPECT_EQ(Text(view, 0, 0), ">>");
    EXPECT_EQ(Text(view, 1, 0), "");
    EXPECT_EQ(Text(view, 0, 3), "OUT");

    Edit(view, 0, 4, "80", false);
    EXPECT_EQ(Text(view, 0, 4), "7F");
    ClickCell(view->List(), 0, 5);
    ASSERT_TRUE(view->InPlaceEdit()->isVisible());
    view->InPlaceEdit()->selectAll();
    QTest::keyClicks(view->InPlaceEdit(), "1F");
    Click(view->Button("New"));  // the click elsewhere takes the edit
    EXPECT_FALSE(view->InPlaceEdit()->isVisible());
    EXPECT_EQ(Text(view, 0, 5), "F");
    EXPECT_EQ(view->List()->topLevelItemCount(), 3);

    Edit(view, 1, 3, "IN", true);
    EXPECT_EQ(Text(view, 1, 3), "IN");
    EXPECT_EQ(Text(view, 1, 2), "Rd");
    EXPECT_EQ(Text(view, 1, 6), "");
    // The combo offers its column's choices.
    ClickCell(view->List(), 1, 9);
    ASSERT_TRUE(view->InPlaceCombo()->isVisible());
    EXPECT_EQ(view->InPlaceCombo()->count(), 4);
    EXPECT_EQ(view->InPlaceCombo()->itemText(2), "STALL");
    LoseFocus(view->InPlaceCombo()->lineEdit());
    EXPECT_FALSE(view->InPlaceCombo()->isVisible());
    // Column 0 and the USB HC tab open nothing; F2 and Tab reach the cells from the keys.
    ClickCell(view->List(), 1, 0);
    EXPECT_FALSE(view->InPlaceCombo()->isVisible());
    EXPECT_FALSE(view->InPlaceEdit()->isVisible());
    view->List()->setFocus();
    QTest::keyClick(view->List(), Qt::Key_F2);
    ASSERT_TRUE(view->InPlaceCombo()->isVisible());
    QTest::keyClick(view->InPlaceCombo()->lineEdit(), Qt::Key_Tab);
    EXPECT_TRUE(view->InPlaceCombo()->isVisible());  // on to "Dir"
    QTest::keyClick(view->InPlaceCombo()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(view->InPlaceCombo()->isVisible());
}

// A click on a cell that the list shows only in part: the list scrolls it into view a
// moment later, which would take away a box laid over it.
TEST_F(BusWindow, ABoxOverACellShownInPartStaysOpenAndWhole) {
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ActivateFrame());
    QTreeWidget* list = view->List();
    QComboBox* box = view->InPlaceCombo();
    Click(view->Button("New"));
    const int right = list->header()->sectionViewportPosition(9) + list->columnWidth(9);
    ASSERT_GT(right, list->viewport()->width()) << "PID3 shown whole at the first size";
    ClickCell(list, 0, 9);
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    ASSERT_TRUE(box->isVisible());
    EXPECT_LE(box->geometry().right(), list->viewport()->width() - 1);
    EXPECT_GE(box->geometry().left(), 0);
    ClickArrow(box);
    QAbstractItemView* choices = OpenedList(box);
    ASSERT_NE(choices, nullptr);
    ClickItem(choices, "STALL");
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(Text(view, 0, 9), "STALL");
}

// Every box with choices takes one by the mouse alone: a click on the cell, one on the
// arrow, one on the choice; the row holds it and the box is gone.
TEST_F(BusWindow, EveryChoiceBoxTakesAChoiceByTheMouse) {
    struct Case {
        int tab;
        int column;
        const char* choice;
    };
    const Case cases[] = {
        {0, 1, "WAIT"}, {0, 3, "IN"}, {0, 6, "DATA1"}, {0, 9, "NAK"},
        {2, 1, "LOOP"}, {2, 2, "Rd"}, {2, 4, "High"}, {2, 5, "Toggle"}, {2, 6, "High"}, {2, 7, "Toggle"},
        {3, 1, "REPEAT"}, {3, 2, "Rd"}, {3, 4, "High"}, {3, 5, "Low"}, {3, 6, "Toggle"},
        {4, 1, "ENDIF"}, {4, 2, "Rd"}, {4, 4, "Low"}, {4, 5, "High"}, {4, 6, "High"},
    };
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ActivateFrame());
    QComboBox* box = view->InPlaceCombo();
    // The table holds every column that offers choices, on every tab.
    for (int tab = 0; tab < BusFile::kTabs; ++tab) {
        ClickTab(view->Tabs(), tab);
        for (int column = 0; column < BusFile::kColumns; ++column) {
            if (view->Model().EditorFor(column).choices.empty()) continue;
            EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                                    [&](const Case& c) { return c.tab == tab && c.column == column; }))
                << "tab " << tab << " column " << column;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " column " << c.column << " " << c.choice);
        ClickTab(view->Tabs(), c.tab);
        if (view->List()->topLevelItemCount() == 0) Click(view->Button("New"));
        ClickCell(view->List(), 0, c.column);
        ASSERT_TRUE(box->isVisible());
        ClickArrow(box);
        QAbstractItemView* list = OpenedList(box);
        ASSERT_NE(list, nullptr) << "the list did not open";
        ASSERT_TRUE(box->isVisible());
        ClickItem(list, c.choice);
        EXPECT_FALSE(list->isVisible());
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(Text(view, 0, c.column), c.choice);
        EXPECT_EQ(view->Model().Cell(0, c.column), c.choice);
    }
    // Choosing PID1 by the mouse does what typing it does: IN reads.
    ClickTab(view->Tabs(), 0);
    EXPECT_EQ(Text(view, 0, 2), "Rd");
}

// The opened list neither ends the edit nor brings another window to the front, and a
// click elsewhere still ends it.
TEST_F(BusWindow, TheOpenedListKeepsTheWindowInFrontAndAClickElsewhereEndsTheEdit) {
    ASSERT_NE(Open<CAssmView>("Assm"), nullptr);
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ActivateFrame());
    QMdiArea* area = kelvo->Frame().Area();
    QMdiSubWindow* bus = area->activeSubWindow();
    ASSERT_NE(bus, nullptr);
    ASSERT_TRUE(bus->isAncestorOf(view));
    QComboBox* box = view->InPlaceCombo();
    Click(view->Button("New"));
    Click(view->Button("New"));

    ClickCell(view->List(), 0, 3);
    ASSERT_TRUE(box->isVisible());
    ClickArrow(box);
    QAbstractItemView* list = OpenedList(box);
    EXPECT_EQ(area->activeSubWindow(), bus);
    ASSERT_NE(list, nullptr);
    ScreenshotWithList(list, "kelvo-bus-pid1-list.png");
    ClickItem(list, "SOF");
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(Text(view, 0, 3), "SOF");
    EXPECT_EQ(area->activeSubWindow(), bus);
    EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()));

    // Typed, then a click on another cell: the text is taken and the cell's edit opens.
    ClickCell(view->List(), 1, 9);
    ASSERT_TRUE(box->isVisible());
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), "STALL");
    ClickCell(view->List(), 1, 4);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(view->InPlaceEdit()->isVisible());
    EXPECT_EQ(Text(view, 1, 9), "STALL");
    // Typed, then a click on a button.
    ClickCell(view->List(), 1, 6);
    ASSERT_TRUE(box->isVisible());
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), "DATA1");
    Click(view->Button("New"));
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(Text(view, 1, 6), "DATA1");
    EXPECT_EQ(area->activeSubWindow(), bus);
}

// At the window's first size the marker column holds ">>" on every tab, and every in-place
// box holds its texts whole: its choices, and the Dir box without choices "Rd" and "Wr".
TEST_F(BusWindow, TheMarkerAndTheInPlaceBoxesHoldTheirTexts) {
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    QTreeWidget* list = view->List();
    QComboBox* box = view->InPlaceCombo();
    const QFontMetrics listFont = list->fontMetrics();
    for (int tab : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "tab " << tab);
        ClickTab(view->Tabs(), tab);
        Click(view->Button("New"));
        ASSERT_EQ(Text(view, 0, 0), ">>");
        EXPECT_GE(ColumnRoom(list, 0), listFont.horizontalAdvance(">>"));
        for (int column = 1; column < BusFile::kColumns; ++column) {
            const CBusModel::CellEditor editor = view->Model().EditorFor(column);
            if (editor.control != CBusModel::Control::combo) continue;
            QStringList texts;
            for (const std::string& c : editor.choices) texts << QString::fromStdString(c);
            if (texts.isEmpty()) texts = QStringList{"Rd", "Wr"};
            ClickCell(list, 0, column);
            ASSERT_TRUE(box->isVisible()) << "column " << column;
            for (const QString& text : texts)
                EXPECT_GE(textfit::LineEditRoom(box->lineEdit()), box->fontMetrics().horizontalAdvance(text))
                    << "column " << column << " \"" << text.toStdString() << "\"";
            QTest::keyClick(box->lineEdit(), Qt::Key_Escape);
        }
    }
    ClickTab(view->Tabs(), 0);
    ClickCell(list, 0, 2);
    ASSERT_TRUE(box->isVisible());
    Screenshot(view, "kelvo-bus-first-size.png");
}

TEST_F(BusWindow, TabsKeepRowsWidthsAndMarkerAndDeleteAboveIt) {
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 3; ++i) Click(view->Button("New"));
    ChooseFromMenu(view, 2, "Jump here");
    EXPECT_EQ(Text(view, 2, 0), ">>");
    EXPECT_EQ(Text(view, 0, 0), "");
    view->List()->setColumnWidth(3, 77);

    ClickTab(view->Tabs(), 2);
    EXPECT_EQ(view->Model().m_tab, 2);
    EXPECT_EQ(view->List()->topLevelItemCount(), 0);
    EXPECT_EQ(view->List()->headerItem()->text(3), "PIO");
    EXPECT_EQ(view->List()->columnWidth(8), 0);
    EXPECT_FALSE(view->PacketsBox()->isVisibleTo(view));
    Click(view->Button("New"));
    EXPECT_EQ(Text(view, 0, 2), "Wr");
    ClickTab(view->Tabs(), 0);
    ASSERT_EQ(view->List()->topLevelItemCount(), 3);
    EXPECT_EQ(Text(view, 2, 0), ">>");
    EXPECT_EQ(view->List()->columnWidth(3), 77);
    EXPECT_EQ(view->List()->headerItem()->text(3), "PID1");

    // Delete above the marker: the marker stays on its row.
    view->List()->topLevelItem(2)->setText(1, "mark");
    view->Model().Cell(2, 1) = "mark";
    view->List()->clearSelection();
    QTest::mouseClick(view->List()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->List()->visualItemRect(view->List()->topLevelItem(0)).center());
    ASSERT_TRUE(view->List()->topLevelItem(0)->isSelected());
    Click(view->Button("Delete"));
    ASSERT_EQ(view->List()->topLevelItemCount(), 2);
    EXPECT_EQ(Text(view, 1, 0), ">>");
    EXPECT_EQ(Text(view, 1, 1), "mark");
    // Insert at the marked row moves the marker down with it.
    ChooseFromMenu(view, 1, "Insert");
    EXPECT_EQ(Text(view, 2, 0), ">>");
    EXPECT_EQ(view->Model().m_currentRow, 2);
}

// The row under a right click goes by its height alone: past the last column of the
// narrow PIO and RS232 tabs the menu still comes, for the row the cursor is on.
TEST_F(BusWindow, TheContextMenuComesAlsoRightOfTheLastColumn) {
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    QTreeWidget* list = view->List();
    for (int tab : {2, 3}) {
        ClickTab(view->Tabs(), tab);
        Click(view->Button("New"));
        Click(view->Button("New"));
        ASSERT_EQ(list->topLevelItemCount(), 2) << tab;
        const int pastColumns = list->header()->length() - list->header()->offset() + 10;
        ASSERT_LT(pastColumns, list->viewport()->width()) << tab;
        for (int row : {1, 0}) {
            const QPoint at(std::max(pastColumns, std::min(400, list->viewport()->width() - 5)),
                            list->visualItemRect(list->topLevelItem(row)).center().y());
            RightClickAt(list, at);
            QMenu* menu = view->ContextMenu();
            ASSERT_TRUE(menu->isVisible()) << "tab " << tab << " row " << row;
            menu->hide();
            EXPECT_EQ(list->currentItem(), list->topLevelItem(row)) << "tab " << tab;
        }
        // Below the last row there is no row, and no menu.
        const QPoint below(pastColumns, list->visualItemRect(list->topLevelItem(1)).bottom() + 30);
        RightClickAt(list, below);
        EXPECT_FALSE(view->ContextMenu()->isVisible()) << tab;
    }
}

TEST_F(BusWindow, ViewMemoryShowsTheEndpointBuffer) {
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    Click(view->Button("New"));
    Edit(view, 0, 3, "IN", true);
    Edit(view, 0, 5, "2", false);
    ChooseFromMenu(view, 0, "View memory");
    CMemView* mem = MemoryWindowToShow(kelvo->Docs());
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(mem->Model().m_page, "5003");
    EXPECT_EQ(mem->Model().m_device, 3);
    // Endpoint 0 device-to-host (buffer 1) of the controller as it starts: its 64 bytes
    // follow the 64 of buffer 0, and the window shows them at once, without "Set".
    Edit(view, 0, 5, "0", false);
    Dc().m_buffer[64] = 0x12;
    Dc().m_buffer[65] = 0x34;
    Dc().m_buffer[127] = 0xEF;
    ChooseFromMenu(view, 0, "View memory");
    EXPECT_EQ(mem->Model().m_page, "5001");
    const QStringList hex = mem->HexColumn()->toPlainText().split('\n');
    ASSERT_GE(hex.size(), 4);
    EXPECT_TRUE(hex[0].startsWith("12 34 00 ")) << hex[0].toStdString();
    EXPECT_TRUE(hex[3].trimmed().endsWith(" EF")) << hex[3].toStdString();
    EXPECT_EQ(mem->AddressColumn()->toPlainText().split('\n').value(0).trimmed(), "5000");
    // Disabled on the PIO tab.
    ClickTab(view->Tabs(), 2);
    Click(view->Button("New"));
    RightClick(view->List(), 0);
    for (QAction* a : view->ContextMenu()->actions())
        if (a->text() == "View memory") {
            EXPECT_FALSE(a->isEnabled());
        }
    view->ContextMenu()->hide();
}

// "View memory" clicked in the context menu fills the Memory window that lies behind the
// Bus window and brings it to the front, where the user sees it.
TEST_F(BusWindow, ViewMemoryBringsTheMemoryWindowItFillsToTheFront) {
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_NE(mem, nullptr);
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    QMdiArea* area = kelvo->Frame().Area();
    ASSERT_EQ(area->activeSubWindow(), view->GetParentFrame());
    Click(view->Button("New"));
    Edit(view, 0, 5, "2", false);
    RightClick(view->List(), 0);
    QMenu* menu = view->ContextMenu();
    ASSERT_TRUE(menu->isVisible());
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "View memory") item = a;
    ASSERT_TRUE(item && item->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(mem->Model().m_page, "5003");
    EXPECT_EQ(area->activeSubWindow(), mem->GetParentFrame());
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), mem->GetParentFrame());
    fs::create_directories(SCREENSHOT_DIR);
    EXPECT_TRUE(kelvo->Frame().grab().save(
        QString::fromStdString((fs::path(SCREENSHOT_DIR) / "bus-view-memory-in-front.png").string())));
}

TEST_F(BusWindow, LinesThenATabSwitch) {
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    CView::SetLinesAsker([](int) { return std::optional<int>(20); });
    kelvo->Frame().RunCommand(cmd::Lines);
    CView::SetLinesAsker(nullptr);
    EXPECT_EQ(view->List()->height(), 17 * 20 + 28);
    ClickTab(view->Tabs(), 1);
    EXPECT_EQ(view->List()->height(), 17 * 20 + 28);  // USB HC keeps the size
    ClickTab(view->Tabs(), 3);
    EXPECT_EQ(view->List()->height(), 209);
    EXPECT_EQ(view->List()->headerItem()->text(4), "CTS");
}

TEST_F(BusWindow, AutoAdvancesADelayedRowOnStep) {
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    ClickTab(view->Tabs(), 2);
    Click(view->Button("New"));
    Click(view->Button("New"));
    Edit(view, 0, 1, "20.", true);
    Edit(view, 0, 3, "41", false);
    Rs232().CruWrite(0x1300 + 2, 1, 1, 1);  // the PIO port an input
    Click(view->AutoBox());
    int steps = 0;
    while (view->Model().m_currentRow == 0 && steps < 200) {
        kelvo->Frame().RunCommand(cmd::Step);
        ++steps;
    }
    EXPECT_EQ(Text(view, 1, 0), ">>");
    EXPECT_EQ(Rs232().m_pioData, 0x41);
    EXPECT_GE(static_cast<std::int64_t>(view->Model().m_lastFrameNs), 20000);
    EXPECT_GT(steps, 1);  // the delay held it for more than one step
    Screenshot(view, "kelvo-bus-pio.png");
}

TEST_F(BusWindow, UsbScriptWithAnswers) {
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    // The TI's side: endpoint 0 and endpoint 1 IN enabled, a packet waiting on it.
    CUsbDcChip& dc = Dc();
    auto cmdWord = [&dc](int c) { dc.WritePort(0x5FF6, static_cast<std::uint16_t>(c << 8), nullptr); };
    auto put = [&dc](std::uint16_t v) { dc.WritePort(0x5FF4, v, nullptr); };
    for (int i = 0; i < 16; ++i) {
        cmdWord(0x20 + i);
        put(static_cast<std::uint16_t>((i == 0 ? 0x83 : i < 3 ? 0xC3 : 0) << 8));
    }
    cmdWord(0xB6);
    put(0x8000);
    cmdWord(2);
    put(0x0300);
    put(0x0102);
    put(0x0300);
    cmdWord(0x62);

    for (int i = 0; i < 4; ++i) Click(view->Button("New"));
    Edit(view, 0, 3, "SETUP", true);
    Edit(view, 0, 7, "80 06 00 01 00 00 40 00", false);
    Edit(view, 1, 3, "IN", true);
    Edit(view, 1, 5, "1", false);
    Edit(view, 1, 9, "ACK", true);
    // Wait for the three bytes acknowledged on endpoint 1.
    Edit(view, 2, 3, "IN", true);
    Edit(view, 2, 1, "WAIT", true);
    Edit(view, 2, 5, "1", false);
    Edit(view, 2, 8, "3", false);
    Edit(view, 2, 9, "ACK", true);
    Edit(view, 3, 1, "STOP", true);
    for (int i = 0; i < 3; ++i) Click(view->Button("Transmit"));
    EXPECT_EQ(Text(view, 0, 9), "ACK");
    EXPECT_EQ(Text(view, 1, 6), "DATA0");
    EXPECT_EQ(Text(view, 1, 7), "01 02 03 ");
    EXPECT_EQ(Text(view, 1, 8), "03");
    EXPECT_EQ(Text(view, 3, 0), ">>");
    Screenshot(view, "kelvo-bus.png");
}

TEST_F(BusWindow, WorkspaceRecordRoundTripAndTheBusFile) {
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    Click(view->Button("New"));
    ClickTab(view->Tabs(), 3);
    Click(view->Button("New"));
    view->List()->setColumnWidth(3, 66);
    // The marker column as narrow as its default in pixels, 15: it comes back holding ">>".
    view->List()->setColumnWidth(0, 15);
    CView::SetLinesAsker([](int) { return std::optional<int>(12); });
    kelvo->Frame().RunCommand(cmd::Lines);
    CView::SetLinesAsker(nullptr);
    plat::CArchive out;
    view->Serialize(out);

    ClickTab(view->Tabs(), 0);
    view->List()->setColumnWidth(3, 10);
    plat::CArchive in(out.Data());
    view->Serialize(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(view->Model().m_tab, 3);
    EXPECT_EQ(view->Tabs()->currentIndex(), 3);
    EXPECT_EQ(view->GetLineCount(), 12);
    // Showing the RS232/1 tab gives the list its standard size again.
    EXPECT_EQ(view->List()->height(), 209);
    EXPECT_EQ(view->List()->columnWidth(3), 66);
    EXPECT_GE(ColumnRoom(view->List(), 0), view->List()->fontMetrics().horizontalAdvance(">>"));
    EXPECT_EQ(view->List()->topLevelItemCount(), 1);

    // Saved from the shown tab, opened again in a window of its own.
    const fs::path file = folder / "serial.bus";
    ASSERT_TRUE(view->GetDocument()->OnSaveDocument(file));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(file, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "RS232/1\r\n  , Wr ,  ,  ,  ,  , \r\n--\r\n");
    CDocument* doc = kelvo->Docs().OpenFile(file);
    ASSERT_NE(doc, nullptr);
    auto* opened = dynamic_cast<CBusView*>(doc->FirstView());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Model().m_tab, 3);
    ASSERT_EQ(opened->List()->topLevelItemCount(), 1);
    EXPECT_EQ(Text(opened, 0, 2), "Wr");
    EXPECT_EQ(Text(opened, 0, 1), "");
}

TEST_F(BusWindow, WorkspaceFileHoldsTheBusGroup) {
    CBusView* view = NewBusWindow();
    ASSERT_NE(view, nullptr);
    ClickTab(view->Tabs(), 1);
    CView::SetLinesAsker([](int) { return std::optional<int>(5); });
    kelvo->Frame().RunCommand(cmd::Lines);
    CView::SetLinesAsker(nullptr);
    view->List()->setColumnWidth(1, 70);
    const fs::path saved = folder / "Bus.wrk";
    // The view the load closes; the new one may come back at its address.
    const QPointer<CBusView> before(view);
    ASSERT_EQ(app->SaveWorkspace(saved), 1);
    ASSERT_EQ(app->LoadWorkspace(saved), 1);
    CDocTemplate* t = kelvo->Docs().FindByType("Bus");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->FirstDocument(), nullptr);
    auto* back = dynamic_cast<CBusView*>(t->FirstDocument()->FirstView());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(before.isNull());  // closed, and a new window opened in its place
    EXPECT_EQ(back->Model().m_tab, 1);
    EXPECT_EQ(back->GetLineCount(), 5);
    EXPECT_EQ(back->List()->height(), 17 * 5 + 28);  // USB HC keeps the loaded size
    EXPECT_EQ(back->List()->columnWidth(1), 70);
    EXPECT_EQ(back->List()->topLevelItemCount(), 0);
    EXPECT_TRUE(prompt.asked.empty());
}

}  // namespace
