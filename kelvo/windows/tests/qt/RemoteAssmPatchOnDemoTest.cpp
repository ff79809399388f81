// The Disassembly window's patch on the remote road, by mouse and keys: the demo console
// runs the hook in the internal contact mode with its GramKarte on; GPL rows read from the
// card's second GRAM space (base >9820) and patched through the "Values" cell land in that
// space, not in the first one at >9800.
#include "DemoKelvo.h"

#include "kelvo/target/KarteCard.h"
#include "kelvo/ui/LinkIdle.h"
#include "kelvo/windows/disassembly/AssmViewCommands.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>

namespace {

using namespace demo_kelvo;

using Bytes = std::vector<std::uint8_t>;

class RemoteAssmPatchOnDemo : public WindowsOnDemo {
protected:
    void SetUp() override {
        remote = &console;
        WindowsOnDemo::SetUp();
        if (IsSkipped()) return;
        console.m_link.SetSimulator(sim.get());
        console.m_link.SetIdle(&idle);
    }
    void TearDown() override {
        console.m_link.SetIdle(nullptr);
        WindowsOnDemo::TearDown();
    }

    // The hook put at >A000 and run on the simulation until it waits for a frame.
    void HookWaits() {
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(plat::ReadWholeFile(HOOK_EA5, file));
        ASSERT_GT(file.size(), 6u);
        sim->WriteDeviceMemory(ByteString(file.begin() + 6, file.end()), spaceCpu, 0xA000,
                               static_cast<int>(file.size() - 6), 0, -1);
        sim->m_wp = 0x8300;
        sim->m_pc = 0xA000;
        for (int i = 0; i < 200; ++i) sim->ExecuteInstruction();
    }
    // A click on the menu bar's title, then on each item of the path.
    void ChooseMenu(const QString& title, std::initializer_list<QString> path) {
        QMenuBar* bar = kelvo->Frame().menuBar();
        QAction* top = nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == title) top = a;
        ASSERT_NE(top, nullptr) << title.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        ASSERT_TRUE(menu->isVisible()) << title.toStdString();
        for (const QString& text : path) {
            QAction* item = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == text || a->text().section('\t', 0, 0) == text) item = a;
            ASSERT_NE(item, nullptr) << text.toStdString();
            const QPoint at = menu->actionGeometry(item).center();
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            if (item->menu()) {
                menu = item->menu();
                QTRY_VERIFY(menu->isVisible());
            }
        }
    }
    // A click on the combo box, then on the item with that text in its popup.
    static void ChooseInCombo(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView* popup = box->view();
        ASSERT_TRUE(popup->isVisible());
        // The popup ignores a release that comes within a double click of its opening.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(box->model()->index(index, 0)).center());
        ASSERT_EQ(box->currentText(), text);
    }
    // A click into the combo's text, the text typed over what it held, then a click
    // elsewhere.
    static void TypeInto(QComboBox* box, const QString& text, QWidget* elsewhere) {
        QLineEdit* edit = box->lineEdit();
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::mouseClick(elsewhere, Qt::LeftButton);
        LoseFocus(edit);
    }
    static QPoint CellPoint(QTreeWidget* list, int row, int column) {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        return {list->header()->sectionViewportPosition(column) + 4, r.center().y()};
    }
    Bytes Gram(int base) {
        Bytes out;
        sim->m_devices[CSimulator::slotKarte]->ReadBlock(out, spaceGrom, 0x6000, 9, base);
        return out;
    }
    std::string PatchLog() {
        app->m_patchLog.Flush();
        std::vector<std::uint8_t> bytes;
        plat::ReadWholeFile(folder / "Patch.txt", bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    CRemoteSystem console;
    CQtLinkIdle idle;
};

TEST_F(RemoteAssmPatchOnDemo, GplValuesSetByMouseLandOnTheBaseTheRowWasReadFrom) {
    // ALL >20 / CALL >0010 / RTN / B >0010 in the second space, other bytes in the first.
    const Bytes code = {0x07, 0x20, 0x06, 0x00, 0x10, 0x00, 0x05, 0x00, 0x10};
    const Bytes other = {0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9};
    CCard& karte = *sim->m_devices[CSimulator::slotKarte];
    karte.m_switchedOn = 1;
    ASSERT_EQ(karte.WriteBlock(code, spaceGrom, 0x6000, 9, 0x9820), 9);
    ASSERT_EQ(karte.WriteBlock(other, spaceGrom, 0x6000, 9, 0x9800), 9);
    HookWaits();
    console.m_link.m_contact = CPioLink::contactInternal;
    ASSERT_EQ(console.m_link.Open(0), 1);
    ChooseMenu("&Setup", {"System", "Remote TI-99/4A"});
    ASSERT_EQ(app->m_system, 3u);

    CAssmView* assm = Open<CAssmView>("Assm");
    ASSERT_NE(assm, nullptr);
    ChooseInCombo(assm->findChild<QComboBox*>("target"), "TI-99/4A");
    ChooseInCombo(assm->LanguageCombo(), "GPL");
    ChooseInCombo(assm->DeviceCombo(), "GramKarte");
    QPushButton* equals = assm->Button("=");
    ASSERT_NE(equals, nullptr);
    TypeInto(assm->PageCombo(), "9820", assm->List()->viewport());
    TypeInto(assm->AddressCombo(), "6000", assm->List()->viewport());
    QTest::mouseClick(equals, Qt::LeftButton);
    QTreeWidget* list = assm->List();
    ASSERT_GT(list->topLevelItemCount(), 1);
    ASSERT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 0x6000);
    ASSERT_EQ(list->topLevelItem(0)->text(CAssmCommands::cValues), ">07,20");

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellPoint(list, 0, CAssmCommands::cValues));
    QLineEdit* editor = assm->Commands()->Editor();
    ASSERT_TRUE(editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, "07 55");
    prompt.asked.clear();
    QTest::mouseClick(assm->Button("Set"), Qt::LeftButton);
    EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
    EXPECT_EQ(Gram(0x9820), (Bytes{0x07, 0x55, 0x06, 0x00, 0x10, 0x00, 0x05, 0x00, 0x10}));
    EXPECT_EQ(Gram(0x9800), other) << "the first space is not the row's";
    EXPECT_EQ(list->topLevelItem(0)->text(CAssmCommands::cValues), ">07,55") << "the refill reads the console";
    EXPECT_NE(PatchLog().find("Patch G@>6000"), std::string::npos) << PatchLog();
    EXPECT_TRUE(console.m_link.SimulationRunsHook());
}

}  // namespace
