// The Disassembly window's patch on the remote road, by mouse and keys: the demo console
// runs the hook in the internal contact mode with its GramKarte on; GPL rows read from the
// card's second GRAM space (base >9820) and patched through the "Values" cell land in that
// space, not in the first one at >9800.  A console gone silent before "Set" is waited on
// until one Escape, and takes nothing.
#include "DemoConsole.h"

#include "kelvo/target/KarteCard.h"
#include "kelvo/ui/tests/FormClick.h"
#include "kelvo/windows/disassembly/AssmViewCommands.h"
#include "platform/EmulatorPeer.h"
#include "platform/tests/SocketFolder.h"

#include <QWindow>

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

    // ALL >20 / CALL >0010 / RTN / B >0010 in the second space, other bytes in the first.
    const Bytes code = {0x07, 0x20, 0x06, 0x00, 0x10, 0x00, 0x05, 0x00, 0x10};
    const Bytes other = {0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9};

    // The remote chosen, a Disassembly window on the console's GramKarte at base >9820
    // read from >6000 by "=", and "07 55" typed into its first row's "Values" cell.
    void TypeIntoTheFirstRow(CAssmView*& assm) {
        CCard& karte = *sim->m_devices[CSimulator::slotKarte];
        karte.m_switchedOn = 1;
        ASSERT_EQ(karte.WriteBlock(code, spaceGrom, 0x6000, 9, 0x9820), 9);
        ASSERT_EQ(karte.WriteBlock(other, spaceGrom, 0x6000, 9, 0x9800), 9);
        ASSERT_NO_FATAL_FAILURE(HookOnInternalContact());
        ChooseMenu("&Setup", {"System", "Remote TI-99/4A"});
        ASSERT_EQ(app->m_system, 3u);

        assm = Open<CAssmView>("Assm");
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
    }
};

TEST_F(RemoteAssmPatchOnDemo, GplValuesSetByMouseLandOnTheBaseTheRowWasReadFrom) {
    CAssmView* assm = nullptr;
    ASSERT_NO_FATAL_FAILURE(TypeIntoTheFirstRow(assm));
    QTreeWidget* list = assm->List();
    prompt.asked.clear();
    QTest::mouseClick(assm->Button("Set"), Qt::LeftButton);
    EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
    EXPECT_EQ(Gram(0x9820), (Bytes{0x07, 0x55, 0x06, 0x00, 0x10, 0x00, 0x05, 0x00, 0x10}));
    EXPECT_EQ(Gram(0x9800), other) << "the first space is not the row's";
    EXPECT_EQ(list->topLevelItem(0)->text(CAssmCommands::cValues), ">07,55") << "the refill reads the console";
    EXPECT_NE(PatchLog().find("Patch G@>6000"), std::string::npos) << PatchLog();
    EXPECT_TRUE(console.m_link.SimulationRunsHook());
}

// The rows read and the values typed, the console goes silent (an emulator peer that takes
// frames and never answers, with the options' time-out of 0): "Set" waits until one
// Escape, says so once, writes and logs nothing and keeps the typed text over its row.
// With the console back, the same "Set" lands.
TEST_F(RemoteAssmPatchOnDemo, ASetOnASilentConsoleEndsByOneEscapeAndKeepsTheTypedText) {
    CAssmView* assm = nullptr;
    ASSERT_NO_FATAL_FAILURE(TypeIntoTheFirstRow(assm));
    SocketFolder sockets;
    plat::EmulatorTestPeer peer(sockets.Socket());
    ASSERT_TRUE(peer.Start());
    peer.SetSilent(true);
    console.m_link.SetPeerPath(sockets.Socket());
    console.m_link.m_contact = CPioLink::contactEmulator;
    console.m_link.m_timeout = 0;
    ASSERT_EQ(console.m_link.Open(0), 1);
    // Should the Escape not end the wait, or a second wait follow it, this ends it and
    // says so.
    bool rescued = false;
    QTimer rescue;
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        if (!console.m_link.Waiting()) return;
        rescued = true;
        console.m_link.AskStop();
    });
    rescue.start(5000);

    prompt.asked.clear();
    const std::string log = PatchLog();
    QTimer::singleShot(300, assm, [&] { QTest::keyClick(kelvo->Frame().windowHandle(), Qt::Key_Escape); });
    QTest::mouseClick(assm->Button("Set"), Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_FALSE(console.m_link.Waiting());
    EXPECT_FALSE(rescued) << "the Escape did not end the wait, or a second wait followed it";
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Remote system not answering");
    EXPECT_EQ(Gram(0x9820), code);
    EXPECT_EQ(Gram(0x9800), other);
    EXPECT_EQ(PatchLog(), log);
    QLineEdit* editor = assm->Commands()->Editor();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "07 55");
    EXPECT_EQ(assm->List()->topLevelItem(0)->text(CAssmCommands::cValues), ">07,20") << "the rows stay as read";
    rescue.stop();
    peer.Stop();

    console.m_link.m_contact = CPioLink::contactInternal;
    ASSERT_EQ(console.m_link.Open(0), 1);
    prompt.asked.clear();
    QTest::mouseClick(assm->Button("Set"), Qt::LeftButton);
    EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
    EXPECT_EQ(Gram(0x9820), (Bytes{0x07, 0x55, 0x06, 0x00, 0x10, 0x00, 0x05, 0x00, 0x10}));
    EXPECT_NE(PatchLog().find("Patch G@>6000"), std::string::npos) << PatchLog();
}

}  // namespace
