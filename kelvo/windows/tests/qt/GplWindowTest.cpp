// The GPL window on a copy of the demo folder, driven as a user drives it: File > New, the
// bit fields, the spin arrows, a right click on a stack row, Set, Step, its files and its
// workspace record.
#include "kelvo/windows/gpl/GplView.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "platform/Archive.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QToolButton>

namespace {

using namespace demo_kelvo;

std::string ReadText(const fs::path& p) {
    std::vector<std::uint8_t> bytes;
    plat::ReadWholeFile(p, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Seventeen pixels a row, or the rows of a taller font of the machine's.
int RowHeight(const QWidget* list) { return std::max(17, list->fontMetrics().height()); }

// The frame is the form's 288 pixels wide, wider only where this machine's font makes a row
// of fields longer, and every field is whole.
void ExpectFormWidth(CGplView* gpl) {
    const int width = gpl->GetParentFrame()->width();
    const int right = gpl->childrenRect().right() + 1;
    EXPECT_GE(width, 288);
    EXPECT_LE(right, gpl->width()) << "a field is cut";
    if (width > 288) {
        EXPECT_GT(right, gpl->width() - (width - 288)) << "wider than the font needs";
    }
}

class GplWindow : public WindowsOnDemo {
protected:
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void RightClick(QTreeWidget* list, int row) {
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &e);
    }
    // File > New, picking the type from the list it offers.
    CView* FileNew(const QString& type, QStringList* offered = nullptr) {
        auto* pick = new QTimer;
        QObject::connect(pick, &QTimer::timeout, [pick, type, offered] {
            if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                pick->stop();
                pick->deleteLater();
                if (offered) *offered = d->comboBoxItems();
                d->setTextValue(type);
                d->accept();
            }
        });
        pick->start(5);
        kelvo->Frame().RunCommand(cmd::FileNew);
        CDocTemplate* t = kelvo->Docs().FindByType(type.toStdString());
        return t && t->FirstDocument() ? t->FirstDocument()->FirstView() : nullptr;
    }
    static std::string Hex(int v) {
        char b[8];
        std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
        return b;
    }
    std::string Text(CGplView* v, CGplModel::Text t) { return v->Edit(t)->text().toStdString(); }
};

TEST_F(GplWindow, FileNewOpensItAndItFollowsTheInterpreterThroughSteps) {
    QStringList offered;
    auto* gpl = dynamic_cast<CGplView*>(FileNew("Gpl", &offered));
    ASSERT_TRUE(gpl);
    EXPECT_TRUE(offered.contains("Gpl"));
    EXPECT_EQ(gpl->List(CGplModel::sSub)->headerItem()->text(0), "Value");
    EXPECT_EQ(gpl->List(CGplModel::sSub)->headerItem()->text(1), "M");
    EXPECT_EQ(gpl->List(CGplModel::sSub)->height(), RowHeight(gpl->List(CGplModel::sSub)) * 4 + 8);
    ExpectFormWidth(gpl);

    RunFrames(3);
    for (int i = 0; i < 4; ++i) {
        // The demo's own program moves the scratch pad; the window shows it after each step.
        sim->WriteMemory(0x837E, static_cast<std::uint16_t>(0x0100 * i + 0x20), nullptr);
        kelvo->Frame().RunCommand(cmd::Step);
        const int screen = sim->ReadMemory(0x837E, nullptr);
        EXPECT_EQ(Text(gpl, CGplModel::tRow), Hex(screen).substr(0, 2));
        EXPECT_EQ(Text(gpl, CGplModel::tCol), Hex(screen).substr(2));
        const int pointers = sim->ReadMemory(0x8372, nullptr);
        EXPECT_EQ(Text(gpl, CGplModel::tSub), Hex(0x8300 | (pointers & 0xFF)));
        EXPECT_EQ(Text(gpl, CGplModel::tBase), Hex(sim->ReadMemory(0x83FA, nullptr)));
    }
}

TEST_F(GplWindow, BitsArrowsAndRowEditsReachTheSimulationThroughSet) {
    sim->WriteMemory(0x8372, 0xA280, nullptr);
    sim->WriteMemory(0x837C, 0x0000, nullptr);
    auto* gpl = Open<CGplView>("Gpl");
    ASSERT_TRUE(gpl);
    // L alone shows ST as 80.
    Type(gpl->BitEdit(CGplModel::bL), "1");
    EXPECT_EQ(Text(gpl, CGplModel::tSt), "80");
    // A bit of 2 is refused with the range message.
    Type(gpl->BitEdit(CGplModel::bA), "2");
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Please enter an integer between 0 and 1.");
    EXPECT_EQ(gpl->BitEdit(CGplModel::bA)->text(), "0");

    // The "Sub:" arrows: one up marks the next row, one down twice leaves the area.
    QTreeWidget* sub = gpl->List(CGplModel::sSub);
    Click(gpl->SpinArrow(0, true));
    EXPECT_EQ(Text(gpl, CGplModel::tSub), "8382");
    EXPECT_EQ(sub->topLevelItem(14)->text(1), "<");
    Click(gpl->SpinArrow(0, false));
    Click(gpl->SpinArrow(0, false));
    EXPECT_EQ(Text(gpl, CGplModel::tSub), "837E");
    Click(gpl->SpinArrow(0, false));  // refused: below base - 2
    EXPECT_EQ(Text(gpl, CGplModel::tSub), "837E");
    Click(gpl->SpinArrow(0, true));
    Click(gpl->SpinArrow(0, true));

    // A right click on the bottom row edits it in place; the focus leaving takes the value.
    RightClick(sub, 15);
    ASSERT_TRUE(gpl->RowEditor()->isVisible());
    QTest::keyClicks(gpl->RowEditor(), "abcd");
    QTest::keyClick(gpl->RowEditor(), Qt::Key_Return);
    EXPECT_EQ(sub->topLevelItem(15)->text(0), "ABCD");
    EXPECT_EQ(sub->topLevelItem(15)->data(0, Qt::UserRole).toInt(), 0xABCD);

    Click(gpl->SetButton());
    EXPECT_EQ(sim->ReadMemory(0x837C, nullptr) >> 8, 0x80u);
    EXPECT_EQ(sim->ReadMemory(0x8372, nullptr), 0xA282u);
    EXPECT_EQ(sim->ReadMemory(0x8380, nullptr), 0xABCDu);
    // Set refreshed the window from the machine.
    EXPECT_EQ(Text(gpl, CGplModel::tSt), "80");

    // FMT cannot be switched outside the fetch loop.
    EXPECT_FALSE(gpl->FmtBox()->isEnabled());
}

// A row typed and "Set" clicked: that row reaches the scratch pad, and what the program
// wrote since the window read it stays, the other rows and the screen word included.
TEST_F(GplWindow, SetByMouseWritesOnlyTheRowTyped) {
    sim->WriteMemory(0x8372, 0xA280, nullptr);
    for (int i = 0; i < 16; ++i) sim->WriteMemory(0x8380 + 2 * i, static_cast<std::uint16_t>(0x1000 + i), nullptr);
    auto* gpl = Open<CGplView>("Gpl");
    ASSERT_TRUE(gpl);
    QTreeWidget* sub = gpl->List(CGplModel::sSub);
    ASSERT_EQ(sub->topLevelItem(14)->text(0), "1001");
    RightClick(sub, 15);
    ASSERT_TRUE(gpl->RowEditor()->isVisible());
    QTest::keyClicks(gpl->RowEditor(), "abcd");
    QTest::keyClick(gpl->RowEditor(), Qt::Key_Return);
    // The program moves on behind the window.
    sim->WriteMemory(0x8382, 0x7777, nullptr);
    sim->WriteMemory(0x837E, 0x0A0B, nullptr);
    sim->WriteMemory(0x8372, 0xA480, nullptr);
    Click(gpl->SetButton());
    EXPECT_EQ(sim->ReadMemory(0x8380, nullptr), 0xABCDu);
    EXPECT_EQ(sim->ReadMemory(0x8382, nullptr), 0x7777u);
    EXPECT_EQ(sim->ReadMemory(0x8384, nullptr), 0x1002u);
    EXPECT_EQ(sim->ReadMemory(0x837E, nullptr), 0x0A0Bu);
    EXPECT_EQ(sim->ReadMemory(0x8372, nullptr), 0xA480u);
}

TEST_F(GplWindow, GprFileShowsItsValuesUntilReadAndTheReportOtherwise) {
    sim->WriteMemory(0x8372, 0xA280, nullptr);
    auto* gpl = Open<CGplView>("Gpl");
    ASSERT_TRUE(gpl);
    gpl->List(CGplModel::sData)->topLevelItem(0)->setText(0, "5A5A");
    gpl->List(CGplModel::sData)->topLevelItem(0)->setData(0, Qt::UserRole, 0x5A5A);
    CDocument* doc = gpl->GetDocument();
    ASSERT_TRUE(doc->OnSaveDocument(folder / "state.gpr"));
    ASSERT_TRUE(doc->OnSaveDocument(folder / "state.txt"));
    const std::string report = ReadText(folder / "state.txt");
    EXPECT_EQ(report.rfind("GPL ", 0), 0u);
    EXPECT_NE(report.find("\r\nL A E C O \r\n"), std::string::npos);
    EXPECT_NE(report.find("5A5A \r\n"), std::string::npos);  // the top row comes last

    sim->WriteMemory(0x8372, 0x0000, nullptr);
    CDocument* opened = kelvo->Docs().OpenFile(folder / "state.gpr");
    ASSERT_TRUE(opened);
    auto* back = dynamic_cast<CGplView*>(opened->FirstView());
    ASSERT_TRUE(back);
    EXPECT_EQ(Text(back, CGplModel::tSub), "8380");
    EXPECT_EQ(back->List(CGplModel::sData)->topLevelItem(0)->text(0), "5A5A");
    EXPECT_EQ(back->List(CGplModel::sSub)->topLevelItem(15)->text(1), "<");
    Click(back->ReadButton());
    EXPECT_EQ(Text(back, CGplModel::tSub), "8300");

    // A file cut short opens no window.
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(folder / "state.gpr", bytes));
    bytes.resize(bytes.size() - 2);
    ASSERT_TRUE(plat::WriteFileAtomic(folder / "cut.gpr", bytes));
    const std::size_t before = kelvo->Docs().FindByType("Gpl")->Documents().size();
    EXPECT_FALSE(kelvo->Docs().OpenFile(folder / "cut.gpr"));
    EXPECT_EQ(kelvo->Docs().FindByType("Gpl")->Documents().size(), before);
}

TEST_F(GplWindow, LinesResizeAndTheWorkspaceRecord) {
    auto* gpl = Open<CGplView>("Gpl");
    ASSERT_TRUE(gpl);
    CView::SetLinesAsker([](int) { return std::optional<int>(7); });
    kelvo->Frame().RunCommand(cmd::Lines);
    CView::SetLinesAsker({});
    EXPECT_EQ(gpl->List(CGplModel::sSub)->height(), RowHeight(gpl->List(CGplModel::sSub)) * 7 + 8);
    EXPECT_EQ(gpl->List(CGplModel::sData)->height(), RowHeight(gpl->List(CGplModel::sData)) * 7 + 8);
    ExpectFormWidth(gpl);

    plat::CArchive out;
    gpl->Serialize(out);
    // The frame's record, then the line count as the last four bytes.
    const std::vector<std::uint8_t>& bytes = out.Data();
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<std::uint8_t>{7, 0, 0, 0}));

    auto* other = Open<CGplView>("Gpl");
    ASSERT_TRUE(other);
    plat::CArchive in(bytes);
    other->Serialize(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(other->GetLineCount(), 7);
    EXPECT_EQ(other->List(CGplModel::sSub)->height(), RowHeight(other->List(CGplModel::sSub)) * 7 + 8);
}

TEST_F(GplWindow, Screenshot) {
    RunFrames(10);
    auto* gpl = Open<CGplView>("Gpl");
    ASSERT_TRUE(gpl);
    QTest::qWait(20);
    const fs::path out = fs::path(SCREENSHOT_DIR) / "gpl-window.png";
    fs::create_directories(out.parent_path());
    ASSERT_TRUE(gpl->GetParentFrame()->grab().toImage().save(QString::fromStdString(out.string())));
}

}  // namespace
