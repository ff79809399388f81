// Memory copy, compare, find and replace from the Memory window's Edit menu on a copy of
// the demo folder: the dialog in its three modes, filled by keys and closed by a click.
#include "kelvo/windows/memory/CopyFindDlg.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"

#include <QGroupBox>

namespace {

using namespace demo_kelvo;

// Drives the copy, compare and find dialog with key and mouse events, then checks simulated
// memory, the address shown by the Memory window and the messages asked through the prompt. A test
// writes known bytes from >A000 on, registers a callback for the modal dialog and then runs the
// menu command, because the callback has to fill the fields and close the dialog while that
// command is running. Later commands in a test build on what the earlier ones left: Replace all on
// the match Find stopped at, Compare again on the last difference.
class CopyFindWindow : public WindowsOnDemo {
protected:
    // Selecting the whole text first makes the typed keys replace what the field held; without it
    // they would be inserted into the old text.
    static void Type(QComboBox* field, const QString& text) {
        field->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), text);
    }
    static void Type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // The folder is made before the path is returned, because saving an image does not create
    // missing folders.
    static fs::path Shot(const char* name) {
        const fs::path out = fs::path(SCREENSHOT_DIR) / name;
        fs::create_directories(out.parent_path());
        return out;
    }
    // Hands over the messages asked so far and empties the list, so a later check sees only what
    // came after this call.
    std::vector<std::string> Told() {
        std::vector<std::string> out;
        for (const auto& a : prompt.asked) out.push_back(a.text);
        prompt.asked.clear();
        return out;
    }
    // Asks the view's own update handler with a fresh CCmdUI, so the answer reflects the state at
    // this moment and not the last refresh of a menu.
    bool Enabled(CMemView* mem, int id) {
        CCmdUI ui;
        mem->OnUpdateCommand(id, ui);
        return ui.enabled;
    }
};

TEST_F(CopyFindWindow, FindPointsTheWindowAtTheMatchAndReplaceAllEndsWithNotFound) {
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    ByteString zeros(0x100, 0);
    sim->WriteDeviceMemory(zeros, spaceCpu, 0xA000, 0x100, 0, -1);
    // Two matches for C0 DE, at >A040 and >A043, with a zero between them that must survive the
    // replacement. The zeros around them rule out a match from whatever the demo left there.
    sim->WriteDeviceMemory({0xC0, 0xDE, 0x00, 0xC0, 0xDE}, spaceCpu, 0xA040, 5, 0, -1);
    // Before the first search there is no match to replace and no search to repeat, so both
    // commands are off.
    EXPECT_FALSE(Enabled(mem, cmd::EditReplace));
    EXPECT_FALSE(Enabled(mem, cmd::FindAgain));

    WhenModal<CCopyFindDlg>([](CCopyFindDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Copy memory");
        EXPECT_EQ(d.OkButton()->text(), "Find");
        EXPECT_FALSE(d.DestinationGroup()->isVisible());
        EXPECT_EQ(d.Device(true)->itemText(d.Device(true)->count() - 1), "All CRUs");
        Type(d.From(), "A000");
        Type(d.To(), "A100");
        // Lower case on purpose: the hexadecimal text "c0de" has to match the bytes C0 DE.
        Type(d.FindEdit(), "c0de");
        Type(d.SubstEdit(), "BEEF");
        // Lets pending layout and paint events run before the picture is taken.
        QTest::qWait(10);
            d.grab().save(QString::fromStdString(Shot("copyfind-find.png").string()));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    kelvo->Frame().RunCommand(cmd::EditFind);
    EXPECT_EQ(mem->Model().m_address, "A040");
    EXPECT_TRUE(Enabled(mem, cmd::EditReplace));
    EXPECT_TRUE(Enabled(mem, cmd::FindAgain));

    // Replaces at >A040 and then at >A043. The search for a third match fails, which is why a
    // successful run still ends with the message "Not found".
    kelvo->Frame().RunCommand(cmd::ReplaceAll);
    // The list was not emptied before, so this also proves that opening the window and the first
    // Find asked nothing.
    EXPECT_EQ(Told(), (std::vector<std::string>{"Not found"}));
    ByteString now;
    sim->ReadDeviceMemory(now, spaceCpu, 0xA040, 5, 0, -1);
    EXPECT_EQ(now, (ByteString{0xBE, 0xEF, 0x00, 0xBE, 0xEF}));
    // After the failed search no match is left to replace, so the command is off again.
    EXPECT_FALSE(Enabled(mem, cmd::EditReplace));
    // Each replacement went to the patch log.
    std::vector<std::uint8_t> patch;
    // The log is flushed first so that its lines are in the file when it is read back.
    app->m_patchLog.Flush();
    plat::ReadWholeFile(folder / "Patch.txt", patch);
    EXPECT_NE(std::string(patch.begin(), patch.end()).find("Edit simulation"), std::string::npos);
}

// An Ascii text is the bytes of its characters in Windows-1252, as the console's own
// character codes are kept: "\u00e9" is the one byte >E9, for the search and the replacement.
TEST_F(CopyFindWindow, AnAsciiTextWithACharacterBeyondAsciiFindsAndWritesItsOneByte) {
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    ByteString zeros(0x100, 0);
    sim->WriteDeviceMemory(zeros, spaceCpu, 0xA000, 0x100, 0, -1);
    // C3 A9 is the same character in UTF-8 and serves as a decoy: a search for the UTF-8 bytes
    // would stop at >A040, while the right one passes it and stops at the single E9 at >A044.
    sim->WriteDeviceMemory({0xC3, 0xA9, 0x00, 0x41, 0xE9, 0x42}, spaceCpu, 0xA040, 6, 0, -1);
    // A character QTest cannot type by its own means: the key of a French keyboard.
    auto typeAccented = [](QLineEdit* field, QChar c) {
        field->setFocus();
        field->selectAll();
        // The character travels in the event's text. The key code only knows two cases, so any
        // character other than >E9 is sent as the key for e grave.
        QTest::sendKeyEvent(QTest::Click, field, c == QChar(0xE9) ? Qt::Key_Eacute : Qt::Key_Egrave, QString(c),
                            Qt::NoModifier);
    };
    auto chooseAscii = [](QComboBox* format) {
        format->setFocus();
        // Home goes to the first entry and Down to the second, which must be "Ascii". A change in
        // the order of the list breaks this, and the check of the current text below would show
        // it.
        QTest::keyClick(format, Qt::Key_Home);
        QTest::keyClick(format, Qt::Key_Down);
    };
    WhenModal<CCopyFindDlg>([&](CCopyFindDlg& d) {
        Type(d.From(), "A000");
        Type(d.To(), "A100");
        typeAccented(d.FindEdit(), QChar(0xE9));
        chooseAscii(d.FindFormat());
        typeAccented(d.SubstEdit(), QChar(0xE8));
        chooseAscii(d.SubstFormat());
        EXPECT_EQ(d.FindFormat()->currentText(), "Ascii");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    kelvo->Frame().RunCommand(cmd::EditFind);
    EXPECT_EQ(mem->Model().m_address, "A044");
    kelvo->Frame().RunCommand(cmd::ReplaceAll);
    ByteString now;
    sim->ReadDeviceMemory(now, spaceCpu, 0xA040, 6, 0, -1);
    // Only the byte at >A044 has changed, from E9 to E8; the decoy C3 A9 is untouched.
    EXPECT_EQ(now, (ByteString{0xC3, 0xA9, 0x00, 0x41, 0xE8, 0x42}));

    // The dialog opened again shows the texts as they were typed.
    WhenModal<CCopyFindDlg>([](CCopyFindDlg& d) {
        EXPECT_EQ(d.FindEdit()->text(), QString(QChar(0xE9)));
        EXPECT_EQ(d.SubstEdit()->text(), QString(QChar(0xE8)));
        // Closed without a search, as only the remembered texts matter here.
        d.reject();
    });
    kelvo->Frame().RunCommand(cmd::EditFind);
}

TEST_F(CopyFindWindow, CopyAndCompareThroughTheDialog) {
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    sim->WriteDeviceMemory({1, 2, 3, 4, 5, 6, 7, 8}, spaceCpu, 0xA000, 8, 0, -1);
    WhenModal<CCopyFindDlg>([](CCopyFindDlg& d) {
        EXPECT_EQ(d.OkButton()->text(), "Copy");
        EXPECT_FALSE(d.FindEdit()->isVisible());
        EXPECT_EQ(d.PageLabel(true)->text(), "Pages:");
        // From is the higher address here. The copy must still take >A000 to >A007 in rising
        // order, so that >B000 receives 1 to 8 and not a reversed or empty block.
        Type(d.From(), "A008");  // either order
        Type(d.To(), "A000");
        Type(d.DstAddress(), "B000");
        QTest::qWait(10);
        d.grab().save(QString::fromStdString(Shot("copyfind-copy.png").string()));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    kelvo->Frame().RunCommand(cmd::MemoryCopy);
    ByteString copied;
    sim->ReadDeviceMemory(copied, spaceCpu, 0xB000, 8, 0, -1);
    EXPECT_EQ(copied, (ByteString{1, 2, 3, 4, 5, 6, 7, 8}));

    // Makes one difference, at offset 5, where the copy held 6.
    sim->WriteDeviceMemory({0x77}, spaceCpu, 0xB005, 1, 0, -1);
    WhenModal<CCopyFindDlg>([](CCopyFindDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Compare memory");
        EXPECT_EQ(d.OkButton()->text(), "Compare");
        EXPECT_EQ(d.SourceGroup()->title(), "Compare");
        EXPECT_EQ(d.DestinationGroup()->title(), "With");
        // A field that holds no number gets back its text from before.
        const QString before = d.From()->currentText();
        // The space inside makes the text no valid number. The old text comes back when the field
        // loses the focus, not while keys are typed.
        Type(d.From(), "A0 0");
        LoseFocus(d.From()->lineEdit());
        EXPECT_EQ(d.From()->currentText(), before);
        Type(d.From(), "A000");
        Type(d.To(), "A008");
        Type(d.DstAddress(), "B000");
        // GROM on the destination side: its base list and label.
        d.Space(false)->setCurrentIndex(2);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to make the dialog refresh its lists and labels.
        emit d.Space(false)->activated(2);
        EXPECT_EQ(d.PageLabel(false)->text(), "Base:");
        // Back to the first entry before the click, since the bytes to compare with were written
        // to CPU memory at >B000.
        d.Space(false)->setCurrentIndex(0);
        emit d.Space(false)->activated(0);
        QTest::qWait(10);
        d.grab().save(QString::fromStdString(Shot("copyfind-compare.png").string()));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    kelvo->Frame().RunCommand(cmd::MemoryCompare);
    // The window goes to the difference on the source side: >A000 + 5, not >B005.
    EXPECT_EQ(mem->Model().m_address, "A005");
    EXPECT_TRUE(Enabled(mem, cmd::CompareAgain));
    // Goes on after the difference. The bytes left, >A006 and >A007, equal those at >B006 and
    // >B007, so the answer is "Exact match" although the blocks as a whole differ.
    kelvo->Frame().RunCommand(cmd::CompareAgain);
    EXPECT_EQ(Told(), (std::vector<std::string>{"Exact match"}));
}

}  // namespace
