// The Breakpoints window and its dialog on the demo console, driven by mouse and keys:
// "New" through the dialog, the in-place count, "Remove", the files, and screenshots.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/target/Bp.h"
#include "platform/Archive.h"
#include "kelvo/windows/breakpoints/BpView.h"
#include "kelvo/windows/breakpoints/BreakpointDlg.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>

namespace {

using namespace demo_kelvo;
using namespace kelvo;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
    std::vector<std::uint8_t> bytes;
    plat::ReadWholeFile(p, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Clicks a cell of a list as a user does.
void ClickCell(QTreeWidget* list, int row, int column, bool twice = false) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    const QRect r = list->visualItemRect(item);
    const QPoint at(list->header()->sectionViewportPosition(column) + 4, r.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // A double click is a click and then the second press, which the list takes as one.
    if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void Focus(QWidget* w) {
    w->activateWindow();
    QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::MouseFocusReason);
}

// Chooses a type the way the keyboard does on the closed combo box.
void ChooseType(CBreakpointDlg& d, int type) {
    QComboBox* c = d.TypeCombo();
    Focus(c);
    QTest::keyClick(c, Qt::Key_Home);
    for (int i = 0; i < type; ++i) QTest::keyClick(c, Qt::Key_Down);
}

void Type(QWidget* w, const QString& text) {
    Focus(w);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    QTest::keyClicks(w, text);
}

void ClickOk(CBreakpointDlg& d) {
    QPushButton* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

class BreakpointsWindow : public WindowsOnDemo {
protected:
    void TearDown() override {
        CBreakpointDlg::SetDriver({});
        WindowsOnDemo::TearDown();
    }
    CBpView* OpenBp() { return Open<CBpView>("Breakpoints"); }
    // "New", then the dialog filled by keys and closed with OK.
    void NewMemoryBreakpoint(CBpView* view, const QString& address, const QString& size, const char* shot = nullptr) {
        CBreakpointDlg::SetDriver([=](CBreakpointDlg& d) {
            ChooseType(d, CBp::tCpuMemory);
            Type(d.AddressCombo()->lineEdit(), address);
            Type(d.SizeEdit(), size);
            Type(d.ConditionEdit(), "");
            if (shot) {
                fs::create_directories(SCREENSHOT_DIR);
                d.grab().save(QString::fromStdString((fs::path(SCREENSHOT_DIR) / shot).string()));
            }
            ClickOk(d);
        });
        QTest::mouseClick(view->Button("New"), Qt::LeftButton);
        CBreakpointDlg::SetDriver({});
    }
};

TEST_F(BreakpointsWindow, NewThroughTheDialogThenCountInPlaceThenRemove) {
    CBpView* view = OpenBp();
    ASSERT_NE(view, nullptr);
    NewMemoryBreakpoint(view, "a000", "8");
    QTreeWidget* list = view->List();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "*");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Mem rw");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "A000-A007");
    EXPECT_EQ(app->m_bpMaps[2].KeyCount(), 4u);

    // A click on "Count" opens the editor there; Enter applies it.
    ClickCell(list, 0, CBpModel::cCount);
    ASSERT_TRUE(view->Editor()->isVisible());
    QTest::keyClicks(view->Editor(), "-2");
    QTest::keyClick(view->Editor(), Qt::Key_Return);
    EXPECT_FALSE(view->Editor()->isVisible());
    EXPECT_EQ(list->topLevelItem(0)->text(3), "FFFFFFFE");
    CBp* bp = app->m_bpMaps[2].Find(0xFFF0A000);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->m_counting, 1);
    EXPECT_EQ(bp->m_counter, -2);

    // Inactivate by the button, then the condition through the editor and the button,
    // which also activates.
    ClickCell(list, 0, CBpModel::cType);
    QTest::mouseClick(view->Button("Act/Inact"), Qt::LeftButton);
    EXPECT_EQ(bp->m_active, 0);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "o");
    ClickCell(list, 0, CBpModel::cCondition);
    QTest::keyClicks(view->Editor(), "pc==0300");
    Focus(view->Button("Act/Inact"));  // the editor loses the focus: hidden, still pending
    EXPECT_FALSE(view->Editor()->isVisible());
    QTest::mouseClick(view->Button("Act/Inact"), Qt::LeftButton);
    EXPECT_EQ(bp->m_condition, "PC==0300");
    EXPECT_EQ(bp->m_active, 1);

    ClickCell(list, 0, CBpModel::cType);
    QTest::mouseClick(view->Button("Remove"), Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(app->m_bpMaps[2].IsEmpty());
}

// Counts typed into the list keep their 32 bits: a signed text counts down to its hit and
// shows all eight digits, four digits count up to 65535. -5 on the loop that sets the
// eight VDP registers stops the run on its fifth pass.
TEST_F(BreakpointsWindow, CountsTypedInPlaceKeepThirtyTwoBitsAndMinusFiveStopsOnTheFifthPass) {
    CBpView* view = OpenBp();
    ASSERT_NE(view, nullptr);
    constexpr int kVrLoop = 0x00A8;  // VRLOOP of the demo ROM: MOVB *R1+,@VDPWA
    ASSERT_EQ(sim->ReadMemory(kVrLoop, nullptr, 0), 0xD831u);
    CBreakpointDlg::SetDriver([](CBreakpointDlg& d) {
        ChooseType(d, CBp::tPc);
        Type(d.AddressCombo()->lineEdit(), "00A8");
        ClickOk(d);
    });
    QTest::mouseClick(view->Button("New"), Qt::LeftButton);
    CBreakpointDlg::SetDriver({});
    QTreeWidget* list = view->List();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    CBp* bp = app->m_bpMaps[CBp::tPc - 1].Find(0xFFF0'0000u | kVrLoop);
    ASSERT_NE(bp, nullptr);

    const struct {
        const char* typed;
        const char* cell;
        int counter;
    } cases[] = {
        {"-5", "FFFFFFFB", -5},     {"8000", "8000", 0x8000},    {"FFFB", "FFFB", 0xFFFB},
        {"~4", "FFFFFFFB", -5},     {">-8000", "FFFF8000", -0x8000},
        {"FFFFFFFB", "FFFFFFFB", -5},  // the cell's own text reads back as what it shows
    };
    for (const auto& c : cases) {
        ClickCell(list, 0, CBpModel::cCount);
        ASSERT_TRUE(view->Editor()->isVisible()) << c.typed;
        view->Editor()->selectAll();
        QTest::keyClicks(view->Editor(), c.typed);
        QTest::keyClick(view->Editor(), Qt::Key_Return);
        EXPECT_EQ(list->topLevelItem(0)->text(3).toStdString(), c.cell) << c.typed;
        EXPECT_EQ(bp->m_counter, c.counter) << c.typed;
        EXPECT_EQ(bp->m_counting, 1) << c.typed;
    }

    // Run from the reset: the fifth time the loop comes round, R2 holds "write register 4".
    QTest::mouseClick(kelvo->Frame().ToolBar()->widgetForAction(kelvo->Frame().ToolAction(cmd::Run)),
                      Qt::LeftButton);
    for (int i = 0; i < 500 && app->RunPending(); ++i) QTest::qWait(10);
    ASSERT_FALSE(app->RunPending());
    EXPECT_EQ(sim->m_pc, kVrLoop);
    EXPECT_EQ(sim->ReadMemory(sim->m_wp + 4, nullptr, 0), 0x8400u);
    EXPECT_EQ(bp->m_counter, 0);
}

// The instruction of an opcode breakpoint is assembled into the console's bytes: a
// character typed into its text is the one Windows-1252 byte, and the field still shows
// it after it was read.
TEST_F(BreakpointsWindow, AnOpcodeTypedWithATextCharacterAssemblesItsConsoleByte) {
    CBpView* view = OpenBp();
    ASSERT_NE(view, nullptr);
    QString assembled, shown;
    CBreakpointDlg::SetDriver([&](CBreakpointDlg& d) {
        ChooseType(d, CBp::tGplOpcode);
        Type(d.AssembleEdit(), "HTEX \"");
        // The key of a French keyboard: QTest's own typing knows only ASCII.
        QTest::sendKeyEvent(QTest::Click, d.AssembleEdit(), Qt::Key_Eacute, QString(QChar(0xE9)), Qt::NoModifier);
        QTest::keyClicks(d.AssembleEdit(), "\"");
        QTest::mouseClick(d.CountEdit(), Qt::LeftButton);  // leaving the field assembles it
        assembled = d.AddressCombo()->currentText();
        shown = d.AssembleEdit()->text();
        ClickOk(d);
    });
    QTest::mouseClick(view->Button("New"), Qt::LeftButton);
    CBreakpointDlg::SetDriver({});
    EXPECT_EQ(assembled.toStdString(), "00E9");  // a text of one byte, >E9
    EXPECT_EQ(shown.toStdString(), "HTEX \"\u00e9\"");
}

// A GPL instruction typed into "Assemble:" whose GROM address is beyond any number it could
// mean is refused when the user leaves the field: the value's box says so, and takes no
// value; an address that an int holds still gives the opcode's word.
TEST_F(BreakpointsWindow, AGromAddressBeyondAnyNumberIsRefusedByTheAssembleField) {
    CBpView* view = OpenBp();
    ASSERT_NE(view, nullptr);
    const struct { const char* typed; const char* value; } cases[] = {
        {"B G@>FFFF", "05FF"},
        {"B G@99999999999", "Syntax error"},
        {"CALL G@>10000", "0600"},
        {"CALL G@-99999999999", "Syntax error"},
    };
    std::vector<std::string> shown;
    CBreakpointDlg::SetDriver([&](CBreakpointDlg& d) {
        ChooseType(d, CBp::tGplOpcode);
        for (const auto& c : cases) {
            Type(d.AssembleEdit(), c.typed);
            QTest::mouseClick(d.CountEdit(), Qt::LeftButton);  // leaving the field assembles it
            shown.push_back(d.AddressCombo()->currentText().toStdString());
        }
        d.reject();
    });
    QTest::mouseClick(view->Button("New"), Qt::LeftButton);
    CBreakpointDlg::SetDriver({});
    ASSERT_EQ(shown.size(), std::size(cases));
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], cases[i].value) << cases[i].typed;
}

// The address box is an editable list, whose edit field hands the focus to the list: a
// user who clicks or tabs into it, types and leaves it by a click or by Tab has it read
// then, as every field is; and the dialog closed afterwards goes without a crash.
TEST_F(BreakpointsWindow, TheAddressIsReadWhenTheUserLeavesItByMouseOrKeys) {
    CBpView* view = OpenBp();
    ASSERT_NE(view, nullptr);
    QString shown;
    CBreakpointDlg::SetDriver([&](CBreakpointDlg& d) {
        ChooseType(d, CBp::tGplOpcode);
        if (!d.WriteBox()->isChecked()) QTest::mouseClick(d.WriteBox(), Qt::LeftButton, {}, QPoint(6, 10));
        EXPECT_TRUE(d.WriteBox()->isChecked());  // "Fmt"
        QLineEdit* address = d.AddressCombo()->lineEdit();
        QTest::mouseClick(address, Qt::LeftButton);
        QTest::keyClick(address, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(address, "00E9");
        QTest::mouseClick(d.CountEdit(), Qt::LeftButton);
        shown = d.AssembleEdit()->text();
        d.reject();
    });
    QTest::mouseClick(view->Button("New"), Qt::LeftButton);
    CBreakpointDlg::SetDriver({});
    // The opcode disassembled: a FMT text of one character, >E9.
    EXPECT_EQ(shown.toStdString(), "HTEX  '\u00e9'");

    // The same by keys: Tab from the type box into the address, Tab out of it, Cancel.
    shown.clear();
    CBreakpointDlg::SetDriver([&](CBreakpointDlg& d) {
        ChooseType(d, CBp::tGplOpcode);
        Focus(d.TypeCombo());
        QTest::keyClick(d.TypeCombo(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), d.AddressCombo());
        QLineEdit* address = d.AddressCombo()->lineEdit();
        QTest::keyClick(address, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(address, "00E9");
        QTest::keyClick(d.AddressCombo(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), d.AddressCombo());
        shown = d.AssembleEdit()->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QTest::mouseClick(view->Button("New"), Qt::LeftButton);
    CBreakpointDlg::SetDriver({});
    EXPECT_EQ(shown.toStdString(), "HTEX  '\u00e9'");
}

TEST_F(BreakpointsWindow, DoubleClickEditsAndTheContextMenuActsOnTheRow) {
    CBpView* view = OpenBp();
    NewMemoryBreakpoint(view, "B000", "2");
    QTreeWidget* list = view->List();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    CBreakpointDlg::SetDriver([](CBreakpointDlg& d) {
        EXPECT_EQ(d.AddressCombo()->currentText(), "B000");
        EXPECT_EQ(d.SizeEdit()->text(), "0002");
        EXPECT_TRUE(d.SizeEdit()->isVisibleTo(&d));
        EXPECT_FALSE(d.DeviceCombo()->isHidden());
        Type(d.AddressCombo()->lineEdit(), "B100");
        EXPECT_EQ(d.AddressCombo()->currentText(), "B100");
        ClickOk(d);
    });
    ClickCell(list, 0, CBpModel::cAddress, true);
    CBreakpointDlg::SetDriver({});
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "B100-B101");
    EXPECT_EQ(app->m_bpMaps[2].KeyCount(), 1u);

    // The menu key on the current row, then "Reset count" by keys.
    list->setCurrentItem(list->topLevelItem(0));
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2), list->viewport()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(list->viewport(), &key);
    QMenu* menu = view->ContextMenu();
    ASSERT_TRUE(menu->isVisible());
    QStringList items;
    for (QAction* a : menu->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"Activate", "Inactivate", "Reset count", "No count", "Edit...", "Delete"}));
    menu->actions()[2]->trigger();
    menu->hide();
    EXPECT_EQ(list->topLevelItem(0)->text(3), "0000");
    menu->actions()[5]->trigger();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(app->m_bpMaps[2].IsEmpty());
}

TEST_F(BreakpointsWindow, ChangesMadeInTheWindowMarkItsDocument) {
    CBpView* view = OpenBp();
    ASSERT_NE(view, nullptr);
    CDocument* doc = view->GetDocument();
    QTreeWidget* list = view->List();
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"New", [&] { NewMemoryBreakpoint(view, "A000", "8"); }},
        {"Count in place", [&] {
             ClickCell(list, 0, CBpModel::cCount);
             QTest::keyClicks(view->Editor(), "5");
             QTest::keyClick(view->Editor(), Qt::Key_Return);
         }},
        {"Act/Inact", [&] {
             ClickCell(list, 0, CBpModel::cType);
             QTest::mouseClick(view->Button("Act/Inact"), Qt::LeftButton);
         }},
        {"Remove", [&] {
             ClickCell(list, 0, CBpModel::cType);
             QTest::mouseClick(view->Button("Remove"), Qt::LeftButton);
         }},
    };
    for (const auto& [what, run] : steps) {
        doc->SetModifiedFlag(false);
        run();
        EXPECT_TRUE(doc->IsModified()) << what;
    }
    // Looking changes nothing: a refresh, or a filter box.
    NewMemoryBreakpoint(view, "B000", "2");
    doc->SetModifiedFlag(false);
    QTest::mouseClick(view->Button("Refresh"), Qt::LeftButton);
    view->Box(CBpModel::bExpand)->click();
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(BreakpointsWindow, FilterBoxesHideTheirRows) {
    CBpView* view = OpenBp();
    NewMemoryBreakpoint(view, "A000", "8");
    view->Box(CBpModel::bExpand)->click();
    QTest::mouseClick(view->Button("Refresh"), Qt::LeftButton);
    EXPECT_EQ(view->List()->topLevelItemCount(), 4);
    EXPECT_EQ(view->List()->topLevelItem(3)->text(2), "A006+");
    view->Box(CBpModel::bCpuMem)->click();
    QTest::mouseClick(view->Button("Refresh"), Qt::LeftButton);
    EXPECT_EQ(view->List()->topLevelItemCount(), 0);
}

TEST_F(BreakpointsWindow, BpsFileAndReportSaveWhatIsListedAndOpenBack) {
    CBpView* view = OpenBp();
    NewMemoryBreakpoint(view, "A000", "8");
    CDocument* doc = view->GetDocument();
    ASSERT_TRUE(doc->OnSaveDocument(folder / "list.bps"));
    ASSERT_TRUE(doc->OnSaveDocument(folder / "list.txt"));
    EXPECT_EQ(ReadText(folder / "list.txt"), "1 breakpoint\r\nMem rw A000-A007\r\n");
    EXPECT_EQ(fs::file_size(folder / "list.bps"), 4u + 35u);

    app->m_bpMaps[2].RemoveAll();
    CDocument* opened = kelvo->Docs().OpenFile(folder / "list.bps");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(app->m_bpMaps[2].KeyCount(), 4u);
    auto* second = dynamic_cast<CBpView*>(opened->FirstView());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->List()->topLevelItemCount(), 1);
    // The first window shows it as well.
    EXPECT_EQ(view->List()->topLevelItemCount(), 1);

    // Taken out behind the window's back (no refresh): the save leaves its row out.
    CBp* gone = app->m_bpMaps[2].Find(0xFFF0A000);
    view->DeleteBreakpoint(gone);
    ASSERT_TRUE(doc->OnSaveDocument(folder / "after.bps"));
    EXPECT_EQ(ReadText(folder / "after.bps"), std::string(4, '\0'));
    QTest::mouseClick(view->Button("Act/Inact"), Qt::LeftButton);
    QTest::mouseClick(view->Button("Remove"), Qt::LeftButton);
}

TEST_F(BreakpointsWindow, LinesSizeTheListAndTheWorkspaceRecordBringsBackLinesAndBoxes) {
    CBpView* view = OpenBp();
    // 400 pixels wide, or as wide as its columns where they grew for the font.
    auto columns = [](QTreeWidget* list) {
        int w = 2 * list->frameWidth();
        for (int c = 0; c < list->columnCount(); ++c) w += list->columnWidth(c);
        return std::max(400, w);
    };
    const int width = columns(view->List());
    EXPECT_EQ(view->List()->size(), QSize(width, 14 * 10 + 22));
    int answer = 0;
    CView::SetLinesAsker([&answer](int) { return std::optional<int>(answer); });
    for (int refused : {0, 44}) {
        answer = refused;
        view->OnCommand(cmd::Lines);
        EXPECT_EQ(view->GetLineCount(), 10);
    }
    answer = 5;
    view->OnCommand(cmd::Lines);
    CView::SetLinesAsker(nullptr);
    EXPECT_EQ(view->GetLineCount(), 5);
    EXPECT_EQ(view->List()->size(), QSize(width, 14 * 5 + 22));
    view->Box(CBpModel::bGrom)->click();

    plat::CArchive out;
    view->Serialize(out);
    // The frame's record, then nineteen values: the lines first, the boxes after.
    ASSERT_GE(out.Data().size(), 19u * 4);
    const std::size_t at = out.Data().size() - 19 * 4;
    EXPECT_EQ(out.Data()[at], 5);
    EXPECT_EQ(out.Data()[at + 4 * (1 + CBpModel::bGrom)], 0);

    CBpView* other = OpenBp();
    plat::CArchive in(out.Data());
    other->Serialize(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(other->GetLineCount(), 5);
    EXPECT_FALSE(other->Box(CBpModel::bGrom)->isChecked());
    EXPECT_TRUE(other->Box(CBpModel::bPc)->isChecked());
    EXPECT_EQ(other->List()->size(), QSize(columns(other->List()), 14 * 5 + 22));
    EXPECT_EQ(other->List()->width(), width);
}

TEST_F(BreakpointsWindow, ScreenshotsOfTheWindowTheMarkedDisassemblyAndTheDialog) {
    CAssmView* assm = Open<CAssmView>("Assm");
    CBpView* view = OpenBp();
    ASSERT_TRUE(assm && view);
    NewMemoryBreakpoint(view, "A000", "8", "kelvo-breakpoint-dialog.png");
    // A PC breakpoint on the Disassembly window's third row, through the dialog.
    const int a = assm->List()->topLevelItem(2)->data(0, Qt::UserRole).toInt();
    CBreakpointDlg::SetDriver([a](CBreakpointDlg& d) {
        ChooseType(d, CBp::tPc);
        Type(d.AddressCombo()->lineEdit(), QString::number(a, 16));
        ClickOk(d);
    });
    QTest::mouseClick(view->Button("New"), Qt::LeftButton);
    CBreakpointDlg::SetDriver({});
    EXPECT_EQ(assm->List()->topLevelItem(2)->text(0), "*");
    EXPECT_EQ(view->List()->topLevelItemCount(), 2);
    fs::create_directories(SCREENSHOT_DIR);
    const fs::path out = fs::path(SCREENSHOT_DIR) / "kelvo-breakpoints.png";
    ASSERT_TRUE(kelvo->Frame().grab().toImage().save(QString::fromStdString(out.string())));
}

}  // namespace
