// The Disassembly window's patch on the remote road, by mouse and keys: the demo console
// runs the hook in the internal contact mode with its GramKarte on; GPL rows read from the
// card's second GRAM space (base >9820) and patched through the "Values" cell land in that
// space, not in the first one at >9800.
#include "DemoConsole.h"

#include "kelvo/target/KarteCard.h"
#include "kelvo/ui/tests/FormClick.h"
#include "kelvo/windows/disassembly/AssmViewCommands.h"

namespace {

using namespace demo_kelvo;

using Bytes = std::vector<std::uint8_t>;

class RemoteAssmPatchOnDemo : public OnHookConsole<> {
protected:
    // A click into the combo's text, the text typed over what it held, then a click
    // elsewhere.
    static void TypeInto(QComboBox* box, const QString& text, QWidget* elsewhere) {
        QLineEdit* edit = box->lineEdit();
        ASSERT_NE(edit, nullptr);
        ::TypeInto(edit, text);
        QTest::mouseClick(elsewhere, Qt::LeftButton);
        LoseFocus(edit);
    }
    Bytes Gram(int base) {
        Bytes out;
        sim->m_devices[CSimulator::slotKarte]->ReadBlock(out, spaceGrom, 0x6000, 9, base);
        return out;
    }
};

TEST_F(RemoteAssmPatchOnDemo, GplValuesSetByMouseLandOnTheBaseTheRowWasReadFrom) {
    // ALL >20 / CALL >0010 / RTN / B >0010 in the second space, other bytes in the first.
    const Bytes code = {0x07, 0x20, 0x06, 0x00, 0x10, 0x00, 0x05, 0x00, 0x10};
    const Bytes other = {0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9};
    CCard& karte = *sim->m_devices[CSimulator::slotKarte];
    karte.m_switchedOn = 1;
    ASSERT_EQ(karte.WriteBlock(code, spaceGrom, 0x6000, 9, 0x9820), 9);
    ASSERT_EQ(karte.WriteBlock(other, spaceGrom, 0x6000, 9, 0x9800), 9);
    ASSERT_NO_FATAL_FAILURE(HookOnInternalContact());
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
