// The Disassembly window's commands on the demo console, by mouse and keys: breakpoints
// from the context menu, patches through the cell editor and "Run to here".
#include "kelvo/target/Bp.h"
#include "kelvo/windows/disassembly/AssmViewCommands.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>

namespace {

using namespace demo_kelvo;
using namespace kelvo;
namespace fs = std::filesystem;

class AssmCommandsWindow : public WindowsOnDemo {
protected:
    CAssmView* OpenAssm(const char* address = "Curr") {
        CAssmView* v = Open<CAssmView>("Assm");
        if (v && std::string(address) != "Curr") v->GoTo(0, address);
        return v;
    }
    // A right click on the row, then a click on the menu item with that text.
    static void MenuCommand(CAssmView* v, int row, const QString& text) {
        QTreeWidget* list = v->List();
        const QPoint at = CellPoint(list, row, 1);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &e);
        QMenu* menu = v->Commands()->Menu();
        ASSERT_TRUE(menu->isVisible());
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == text) chosen = a;
        ASSERT_NE(chosen, nullptr) << text.toStdString();
        ASSERT_TRUE(chosen->isEnabled()) << text.toStdString();
        const QPoint item = menu->actionGeometry(chosen).center();
        QTest::mouseMove(menu, item);
        QTest::mouseClick(menu, Qt::LeftButton, {}, item);
        menu->hide();
    }
    static QString MenuText(CAssmView* v, int row, int item) {
        v->Commands()->PrepareMenu(row);
        QAction* a = v->Commands()->Menu()->actions()[item];
        return (a->isEnabled() ? "" : "(greyed) ") + a->text();
    }
    std::uint16_t Word(int a) { return static_cast<std::uint16_t>(sim->ReadMemory(a, nullptr)); }
    // Values typed by mouse and keys on the first row at >A000, then another device chosen
    // in its box ("32K memory", which acts at the next fill), then "Set" clicked: what the
    // memory and the patch log held before that Set, and the boxes to go on with.
    struct RefusedSet {
        CAssmView* assm = nullptr;
        QLineEdit* editor = nullptr;
        QComboBox* device = nullptr;
        std::uint16_t before = 0;
        std::string log;
    };
    RefusedSet SetAfterAnotherDevice() {
        RefusedSet r;
        r.assm = OpenAssm("A000");
        QTreeWidget* list = r.assm->List();
        if (list->topLevelItemCount() < 2) {
            ADD_FAILURE() << "no rows at >A000";
            return r;
        }
        r.before = Word(0xA000);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellPoint(list, 0, CAssmCommands::cValues));
        r.editor = r.assm->Commands()->Editor();
        EXPECT_TRUE(r.editor->isVisible());
        r.editor->selectAll();
        QTest::keyClicks(r.editor, "0460 A000");
        r.device = r.assm->DeviceCombo();
        r.device->setCurrentIndex(6);
        r.log = PatchLog();
        QTest::mouseClick(r.assm->Button("Set"), Qt::LeftButton);
        return r;
    }
};

TEST_F(AssmCommandsWindow, SetAndClearFromTheMenuMarkTheRowThenNothing) {
    CAssmView* assm = OpenAssm();
    ASSERT_NE(assm, nullptr);
    QTreeWidget* list = assm->List();
    ASSERT_GT(list->topLevelItemCount(), 3);
    EXPECT_EQ(MenuText(assm, 2, 0), "New breakpoint");
    EXPECT_EQ(MenuText(assm, 2, 1), "(greyed) Activate breakpoint");
    MenuCommand(assm, 2, "New breakpoint");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "*");
    EXPECT_EQ(app->m_bpMaps[0].KeyCount(), 1u);
    EXPECT_EQ(MenuText(assm, 2, 0), "Clear breakpoint");
    EXPECT_EQ(MenuText(assm, 2, 1), "Inactivate breakpoint");
    MenuCommand(assm, 2, "Inactivate breakpoint");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "o");
    EXPECT_EQ(MenuText(assm, 2, 1), "Activate breakpoint");
    MenuCommand(assm, 2, "Clear breakpoint");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "");
    EXPECT_TRUE(app->m_bpMaps[0].IsEmpty());
}

TEST_F(AssmCommandsWindow, ValuesTypedIntoTheCellWriteFourBytesAndAPatchLine) {
    CAssmView* assm = OpenAssm("A000");
    QTreeWidget* list = assm->List();
    ASSERT_GT(list->topLevelItemCount(), 2);
    ASSERT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 0xA000);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellPoint(list, 0, CAssmCommands::cValues));
    QLineEdit* editor = assm->Commands()->Editor();
    ASSERT_TRUE(editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, "0460 A000");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Word(0xA000), 0x0460);
    EXPECT_EQ(Word(0xA002), 0xA000);
    EXPECT_TRUE(list->topLevelItem(0)->text(2).startsWith("B "));
    EXPECT_NE(PatchLog().find("Patch >A000"), std::string::npos) << PatchLog();
    // Enter opened the same column on the next row; Enter there on the unchanged text
    // writes nothing and logs nothing.
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    const int next = list->topLevelItem(1)->data(0, Qt::UserRole).toInt();
    const std::uint16_t before = Word(next);
    const std::string log = PatchLog();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Word(next), before);
    EXPECT_EQ(PatchLog(), log);

    // The keyboard's way in: F2 on the current row opens "Disassembly"; "Set" applies.
    editor->hide();
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_TRUE(editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, "clr r1");
    QTest::mouseClick(assm->Button("Set"), Qt::LeftButton);
    EXPECT_EQ(Word(0xA000), 0x04C1);
}

// Values typed on a row, then another device chosen in its box: "Set" by mouse writes
// nothing, says so and keeps the typed text over the row; with the box put back it lands.
TEST_F(AssmCommandsWindow, ASetAfterAnotherDeviceWasChosenWritesNothing) {
    const RefusedSet r = SetAfterAnotherDevice();
    QLineEdit* editor = r.editor;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Word(0xA000), r.before);
    EXPECT_EQ(PatchLog(), r.log);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "The device changed since the rows were read: press \"=\" to read there first.");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "0460 A000");

    r.device->setCurrentIndex(0);
    QTest::mouseClick(r.assm->Button("Set"), Qt::LeftButton);
    EXPECT_EQ(Word(0xA000), 0x0460);
    EXPECT_NE(PatchLog().find("Patch >A000"), std::string::npos);
}

// The text a refused "Set" keeps over its row is the user's to drop: Escape in its box
// forgets it, and a "Set" after that writes nothing, with the boxes put back or not.
TEST_F(AssmCommandsWindow, ARefusedSetIsDroppedByEscapeInItsBox) {
    const RefusedSet r = SetAfterAnotherDevice();
    QLineEdit* editor = r.editor;
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    ASSERT_EQ(editor->text(), "0460 A000");

    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    r.device->setCurrentIndex(0);
    prompt.asked.clear();
    QTest::mouseClick(r.assm->Button("Set"), Qt::LeftButton);
    EXPECT_EQ(Word(0xA000), r.before);
    EXPECT_EQ(PatchLog(), r.log);
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_FALSE(editor->isVisible());
}

// A blank typed by mistake inside the cell's first word, by mouse and keys: "Set" writes
// nothing, says why and keeps the text over the row; typed again, it lands.
TEST_F(AssmCommandsWindow, AStrayBlankInAValuesCellMovesNoWord) {
    sim->WriteDeviceMemory({0x02, 0x01, 0x12, 0x34, 0x05, 0x81}, spaceCpu, 0xA000, 6, 0, -1);
    CAssmView* assm = OpenAssm("A000");
    QTreeWidget* list = assm->List();
    ASSERT_GT(list->topLevelItemCount(), 1);
    ASSERT_EQ(list->topLevelItem(0)->text(CAssmCommands::cValues), ">0201,>1234");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellPoint(list, 0, CAssmCommands::cValues));
    QLineEdit* editor = assm->Commands()->Editor();
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Home);
    for (int i = 0; i < 4; ++i) QTest::keyClick(editor, Qt::Key_Right);
    QTest::keyClick(editor, Qt::Key_Space);
    ASSERT_EQ(editor->text(), ">020 1,>1234");
    const std::string log = PatchLog();
    prompt.asked.clear();
    QTest::mouseClick(assm->Button("Set"), Qt::LeftButton);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "The values typed would move the bytes kept after them to other addresses: type a byte as two digits "
              "and a word as four.");
    EXPECT_EQ(Word(0xA000), 0x0201);
    EXPECT_EQ(Word(0xA002), 0x1234);
    EXPECT_EQ(Word(0xA004), 0x0581);
    EXPECT_EQ(PatchLog(), log);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), ">020 1,>1234");

    editor->selectAll();
    QTest::keyClicks(editor, "0204 1234");
    QTest::mouseClick(assm->Button("Set"), Qt::LeftButton);
    EXPECT_EQ(Word(0xA000), 0x0204);
    EXPECT_EQ(Word(0xA002), 0x1234);
    EXPECT_EQ(Word(0xA004), 0x0581);
    EXPECT_EQ(prompt.asked.size(), 1u);
}

TEST_F(AssmCommandsWindow, ACommentTypedMarksTheDocumentItsFileKeeps) {
    CAssmView* assm = OpenAssm("A000");
    QTreeWidget* list = assm->List();
    ASSERT_GT(list->topLevelItemCount(), 2);
    CDocument* doc = assm->GetDocument();
    QLineEdit* editor = assm->Commands()->Editor();
    auto typeComment = [&](const QString& text) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellPoint(list, 0, CAssmCommands::cComments));
        ASSERT_TRUE(editor->isVisible());
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::mouseClick(assm->Button("Set"), Qt::LeftButton);
    };
    typeComment("start");
    EXPECT_EQ(app->m_comments.size(), 1u);
    EXPECT_TRUE(doc->IsModified());
    doc->SetModifiedFlag(false);
    typeComment("start");  // the same text changes nothing
    EXPECT_FALSE(doc->IsModified());
    typeComment("");  // an emptied cell takes the comment out
    EXPECT_TRUE(app->m_comments.empty());
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(AssmCommandsWindow, RunToHereStopsAtTheRow) {
    CAssmView* assm = OpenAssm();
    QTreeWidget* list = assm->List();
    ASSERT_GT(list->topLevelItemCount(), 3);
    const int target = list->topLevelItem(3)->data(0, Qt::UserRole).toInt();
    MenuCommand(assm, 3, "Run to here");
    QElapsedTimer t;
    t.start();
    while (app->RunPending() && t.elapsed() < 5000) QTest::qWait(5);
    EXPECT_FALSE(app->RunPending());
    EXPECT_EQ(sim->m_pc, target);
    EXPECT_TRUE(app->m_bpMaps[0].IsEmpty());
    EXPECT_EQ(app->m_pTempBp, nullptr);
    EXPECT_EQ(PcRow(list), 3);
    // Jump here by the menu key on a row.
    list->setCurrentItem(list->topLevelItem(2));
    const int jump = list->topLevelItem(2)->data(0, Qt::UserRole).toInt();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), list->viewport()->mapToGlobal(QPoint()));
    QApplication::sendEvent(list->viewport(), &key);
    ASSERT_TRUE(assm->Commands()->Menu()->isVisible());
    assm->Commands()->Menu()->hide();
    assm->Commands()->Run(&CAssmCommands::JumpHere);
    EXPECT_EQ(sim->m_pc, jump);
}

}  // namespace
