// Typing in the Memory window's hex and character columns, by mouse and keys as a user
// does, then "Set": the bytes keep their places in the text, so a key writes the byte it was
// typed over and nothing else; a column whose lines no longer match the rows read writes
// nothing, says which row, and stays as it was typed. On the simulation and on the remote
// console (the internal mode, the simulation running the hook).
#include "DemoConsole.h"

#include "kelvo/common/Strings.h"
#include "kelvo/ui/tests/FormClick.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>

namespace {

using namespace demo_kelvo;

constexpr int kShown = 0x8300, kShownBytes = 0x80;

class MemoryTyping : public WindowsOnDemo {
protected:
    // The address typed into its field, then "=".
    static void ReadAt(CMemView* mem, const QString& address) {
        TypeInto(mem->AddressCombo()->lineEdit(), address);
        QTest::mouseClick(mem->findChild<QPushButton*>("="), Qt::LeftButton);
    }
    // A click just before the character at the position of the column's text.
    static void ClickBefore(QPlainTextEdit* column, int position) {
        QTextCursor c(column->document());
        c.setPosition(position);
        const QRect r = column->cursorRect(c);
        QTest::mouseClick(column->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 1, r.center().y()));
        ASSERT_EQ(column->textCursor().position(), position);
    }
    // The hex column's place of a byte: three characters a byte, sixteen bytes a line.
    static int HexAt(int offset) { return offset / 16 * 49 + offset % 16 * 3; }
    static int CharAt(int offset) { return offset / 16 * 17 + offset % 16; }

    ByteString Shown() {
        ByteString b;
        sim->ReadDeviceMemory(b, spaceCpu, kShown, kShownBytes, 0, -1);
        return b;
    }
    std::vector<std::string> NewEdits(std::size_t before) {
        std::vector<std::string> lines = PatchEdits();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())));
        return lines;
    }
    // "Set" clicked: the window says nothing, the bytes typed (offset: byte) are written over
    // those shown before and no other, and the patch log adds the edits; the bytes now shown.
    ByteString SetWrites(CMemView* mem, const ByteString& before, const std::map<int, int>& typed, std::size_t logged,
                         const std::vector<std::string>& edits) {
        prompt.asked.clear();
        QTest::mouseClick(mem->SetButton(), Qt::LeftButton);
        EXPECT_TRUE(prompt.asked.empty());
        ByteString want = before;
        for (auto [offset, byte] : typed) want[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(byte);
        EXPECT_EQ(Shown(), want);
        EXPECT_EQ(NewEdits(logged), edits);
        return want;
    }
    // A Memory window, with bytes of its own at the place shown, all printable, so that
    // every change shows.
    CMemView* OpenOnPrintableBytes() {
        for (int i = 0; i < kShownBytes; ++i)
            sim->WriteDeviceMemory({static_cast<std::uint8_t>(0x30 + i % 0x40)}, spaceCpu, kShown + i, 1, 0, -1);
        return Open<CMemView>("Memory");
    }
    // The bytes shown put back as they were before a case.
    void PutBack(const ByteString& before) { sim->WriteDeviceMemory(before, spaceCpu, kShown, kShownBytes, 0, -1); }
    // A right click on the column at its cursor, then a click on the item of the menu that
    // opens (by its name: "edit-paste", "edit-undo"...), when it is there and enabled, else
    // the menu closed. The items the menu offered, and whether the one named was enabled.
    struct Offered {
        QStringList items;
        bool enabled = false;
    };
    static Offered ContextMenuClick(QPlainTextEdit* column, const QString& item) {
        // Held by the timer too, should the menu not come and the timer fire after the test.
        const auto offered = std::make_shared<Offered>();
        QTimer::singleShot(0, [offered, item] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) continue;
                offered->items << a->text().section('\t', 0, 0).remove('&');
                if (a->objectName() == item) chosen = a;
            }
            offered->enabled = chosen && chosen->isEnabled();
            if (offered->enabled) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
            else menu->close();
        });
        // What a right click gives the column (a click sent to the widget brings no menu).
        const QPoint at = column->cursorRect().center();
        QContextMenuEvent right(QContextMenuEvent::Mouse, at, column->viewport()->mapToGlobal(at));
        QApplication::sendEvent(column->viewport(), &right);
        return *offered;
    }
    // The texts the columns show for the bytes (with the text mode's bias).
    static QString HexOf(const ByteString& b) {
        QString t;
        for (std::size_t i = 0; i < b.size(); ++i)
            t += QString("%1 ").arg(b[i], 2, 16, QChar('0')).toUpper() + (i % 16 == 15 && i + 1 < b.size() ? "\n" : "");
        return t;
    }
    static QString CharsOf(const ByteString& b, int bias = 0) {
        QString t;
        for (std::size_t i = 0; i < b.size(); ++i) {
            const int c = b[i] - bias;
            t += (c < 32 || c > 127 ? QChar(0x2022) : QChar(c)) + QString(i % 16 == 15 && i + 1 < b.size() ? "\n" : "");
        }
        return t;
    }
    // The line lengths of a column: what typing over must keep.
    static std::vector<qsizetype> Shape(QPlainTextEdit* column) {
        std::vector<qsizetype> lengths;
        for (const QString& line : column->toPlainText().split('\n')) lengths.push_back(line.size());
        return lengths;
    }
};

// The user's report: after a run, the Memory window at >8300, a click just before the byte
// at >8305, "77" typed and "Set": only >8305 changes, and the logs name it alone.
TEST_F(MemoryTyping, TheReportedTypingWritesOnlyTheByteTypedOver) {
    // Execute > Run, a while, Escape (the run polls the key table the fixture scripts).
    QTest::mouseClick(kelvo->Frame().ToolBar()->widgetForAction(kelvo->Frame().ToolAction(cmd::Run)), Qt::LeftButton);
    QTest::qWait(300);
    keys.Press(plat::vk::Escape);
    for (int i = 0; i < 500 && app->RunPending(); ++i) QTest::qWait(10);
    keys.Release(plat::vk::Escape);
    ASSERT_FALSE(app->RunPending());
    CRegView* regs = Open<CRegView>("Regs");
    ASSERT_TRUE(regs);
    ASSERT_EQ(regs->Edit(CRegModel::tWs)->text(), "8300");
    CMemView* mem = NewWindow<CMemView>("Memory");
    ASSERT_TRUE(mem);
    ReadAt(mem, "8300");
    QPlainTextEdit* hex = mem->HexColumn();
    const ByteString before = Shown();
    ASSERT_TRUE(hex->toPlainText().startsWith(QString("%1 ").arg(before[0], 2, 16, QChar('0')).toUpper()));
    std::array<QString, 16> registers;
    for (int r = 0; r < 16; ++r) registers[r] = regs->Edit(static_cast<CRegModel::Text>(CRegModel::tR0 + r))->text();
    const std::size_t logged = PatchEdits().size();
    const auto shape = Shape(hex);

    ClickBefore(hex, HexAt(5));
    QTest::keyClicks(hex, "77");
    EXPECT_EQ(Shape(hex), shape);
    EXPECT_EQ(hex->toPlainText().mid(HexAt(4), 9), QString("%1 77 %2 ")
                                                        .arg(before[4], 2, 16, QChar('0'))
                                                        .arg(before[6], 2, 16, QChar('0'))
                                                        .toUpper());
    const ByteString want = SetWrites(mem, before, {{5, 0x77}}, logged, {"Edit simulation CPU mem: >8305-8305"});
    // >8305 is the low byte of R2 of the workspace at >8300: R2 alone shows the change.
    for (int r = 0; r < 16; ++r) {
        const QString now = regs->Edit(static_cast<CRegModel::Text>(CRegModel::tR0 + r))->text();
        if (r == 2) EXPECT_EQ(now, registers[r].left(2) + "77");
        else EXPECT_EQ(now, registers[r]) << "R" << r;
    }
    EXPECT_TRUE(hex->toPlainText().startsWith(
        QString("%1 %2 ").arg(want[0], 2, 16, QChar('0')).arg(want[1], 2, 16, QChar('0')).toUpper()));
}

// The keys that edit a text elsewhere (a digit too many, Backspace, Delete, Cut, Return, a
// paste, typing at the end) each leave every byte at its place: "Set" writes what was
// typed over and nothing else.
TEST_F(MemoryTyping, NoKeyMovesABytePlace) {
    CMemView* mem = OpenOnPrintableBytes();
    ASSERT_TRUE(mem);
    QPlainTextEdit* hex = mem->HexColumn();
    QPlainTextEdit* chars = mem->CharColumn();
    const struct Case {
        const char* what;
        std::function<void()> keys;
        std::map<int, int> written;  // offset: byte
        std::vector<const char*> logged;
    } cases[] = {
        {"a stray digit", [&] { ClickBefore(hex, HexAt(5)); QTest::keyClicks(hex, "777"); },
         {{5, 0x77}, {6, 0x76}}, {"Edit simulation CPU mem: >8305-8306"}},
        {"Backspace and Delete",
         [&] {
             ClickBefore(hex, HexAt(16));
             QTest::keyClick(hex, Qt::Key_Backspace);  // back over the line end and the blank
             QTest::keyClick(hex, Qt::Key_Delete);
             QTest::keyClicks(hex, "A");
         },
         {{15, 0x3A}}, {"Edit simulation CPU mem: >830F-830F"}},
        {"a line selected and deleted, cut, backspaced",
         [&] {
             ClickBefore(hex, HexAt(16));
             QTest::keyClick(hex, Qt::Key_End, Qt::ShiftModifier);
             QTest::keyClick(hex, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(hex, Qt::Key_Delete);
             QTest::keyClick(hex, Qt::Key_End, Qt::ShiftModifier);
             QTest::keyClick(hex, Qt::Key_X, Qt::ControlModifier);
             QTest::keyClick(hex, Qt::Key_Home, Qt::ShiftModifier);
             QTest::keyClick(hex, Qt::Key_Backspace);
             QTest::keyClick(hex, Qt::Key_Backspace, Qt::ControlModifier);
         },
         {}, {}},
        {"Return, then digits",
         [&] {
             ClickBefore(hex, HexAt(3));
             QTest::keyClick(hex, Qt::Key_Return);
             QTest::keyClicks(hex, "ab");
         },
         {{16, 0xAB}}, {"Edit simulation CPU mem: >8310-8310"}},
        {"a selection typed over", [&] {
             ClickBefore(hex, HexAt(32));
             for (int i = 0; i < 7; ++i) QTest::keyClick(hex, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClicks(hex, "1");
         },
         {{32, 0x10 | (0x30 + 32 % 0x40) % 16}}, {"Edit simulation CPU mem: >8320-8320"}},
        {"digits held with Meta (the Super key), or Ctrl and Meta",
         [&] {
             ClickBefore(hex, HexAt(15) + 3);  // the end of the first line
             QTest::keyClick(hex, '7', Qt::MetaModifier);
             ClickBefore(hex, HexAt(3));
             QTest::keyClick(hex, '7', Qt::ControlModifier | Qt::MetaModifier);
         },
         {}, {}},
        {"characters held with Meta",
         [&] {
             // Two characters selected and one typed over them, one more at the line's end:
             // the line's length would be kept, its bytes moved.
             ClickBefore(chars, CharAt(3));
             QTest::keyClick(chars, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(chars, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(chars, 'x', Qt::MetaModifier);
             QTest::keyClick(chars, Qt::Key_End);
             QTest::keyClick(chars, 'y', Qt::MetaModifier);
             // A format character (a zero-width non-joiner) typed with Ctrl+Shift.
             ClickBefore(chars, CharAt(20));
             QTest::keyClick(chars, Qt::Key_Right, Qt::ShiftModifier);
             QTest::sendKeyEvent(QTest::Click, chars, Qt::Key_unknown, QString(QChar(0x200C)),
                                 Qt::ControlModifier | Qt::ShiftModifier);
             LoseFocus(chars);
         },
         {}, {}},
        {"text from an input method",
         [&] {
             ClickBefore(hex, HexAt(20));
             QInputMethodEvent composing("1", {});  // shown while it is composed
             QApplication::sendEvent(hex, &composing);
             QInputMethodEvent committed;
             committed.setCommitString("ab", -3, 3);  // in place of the three characters before
             QApplication::sendEvent(hex, &committed);
             LoseFocus(hex);
         },
         {{20, 0xAB}}, {"Edit simulation CPU mem: >8314-8314"}},
        {"a paste", [&] {
             QApplication::clipboard()->setText("12 34\n5 6x");
             ClickBefore(hex, HexAt(14));
             QTest::keyClick(hex, Qt::Key_V, Qt::ControlModifier);
         },
         {{14, 0x12}, {15, 0x34}, {16, 0x56}}, {"Edit simulation CPU mem: >830E-8310"}},
        {"undo and redo",
         [&] {
             QApplication::clipboard()->setText("12 34");
             ClickBefore(hex, HexAt(40));
             QTest::keyClick(hex, Qt::Key_V, Qt::ControlModifier);
             ClickBefore(hex, HexAt(50));
             QTest::keyClicks(hex, "5");
             QTest::keyClick(hex, Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(hex, Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(hex, Qt::Key_Y, Qt::ControlModifier);
         },
         {{40, 0x12}, {41, 0x34}}, {"Edit simulation CPU mem: >8328-8329"}},
        {"past the last byte", [&] {
             ClickBefore(hex, HexAt(127) + 2);
             QTest::keyClicks(hex, "12");
             QTest::keyClick(hex, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClicks(hex, "34");
             QTest::keyClick(hex, Qt::Key_Return);
             QTest::keyClicks(hex, "56");
         },
         {}, {}},
        {"the character column",
         [&] {
             ClickBefore(chars, CharAt(18));
             QTest::keyClicks(chars, "Hi");
             QTest::keyClick(chars, Qt::Key_Backspace);
             QTest::keyClick(chars, Qt::Key_Delete);
             QTest::keyClicks(chars, "o");
             ClickBefore(chars, CharAt(127) + 1);
             QTest::keyClicks(chars, "past");
             LoseFocus(chars);
         },
         {{18, 'H'}, {19, 'o'}}, {"Edit simulation CPU mem: >8312-8313"}},
        {"a paste in the character column",
         [&] {
             QApplication::clipboard()->setText(QString("ab\n") + QChar(0x2022) + "c");
             ClickBefore(chars, CharAt(14));
             QTest::keyClick(chars, Qt::Key_V, Qt::ControlModifier);
             LoseFocus(chars);
         },
         {{14, 'a'}, {15, 'b'}, {17, 'c'}},
         {"Edit simulation CPU mem: >830E-830F", "Edit simulation CPU mem: >8311-8311"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadAt(mem, "8300");
        const ByteString before = Shown();
        const auto hexShape = Shape(hex), charShape = Shape(chars);
        const std::size_t logged = PatchEdits().size();
        c.keys();
        EXPECT_EQ(Shape(hex), hexShape);
        EXPECT_EQ(Shape(chars), charShape);
        SetWrites(mem, before, c.written, logged, std::vector<std::string>(c.logged.begin(), c.logged.end()));
        PutBack(before);
    }
}

// The columns' context menu offers only what keeps the bytes at their places; its Paste
// types over as the keys do.
TEST_F(MemoryTyping, TheContextMenuHasNoCutOrDeleteAndPastesOver) {
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    ReadAt(mem, "8300");
    QPlainTextEdit* hex = mem->HexColumn();
    const ByteString before = Shown();
    const std::size_t logged = PatchEdits().size();
    QApplication::clipboard()->setText("AB CD");
    ClickBefore(hex, HexAt(2));
    EXPECT_EQ(ContextMenuClick(hex, "edit-paste").items, (QStringList{"Undo", "Redo", "Copy", "Paste", "Select All"}));
    SetWrites(mem, before, {{2, 0xAB}, {3, 0xCD}}, logged, {"Edit simulation CPU mem: >8302-8303"});
}

// A column whose lines moved by other means than the keys (here its text set whole, a line
// taken out or a place added): the lost focus leaves it as it is, "Set" writes and logs
// nothing and names the row, whichever column it is, and "=" reads the bytes again.
TEST_F(MemoryTyping, AColumnWithALineLostIsRefusedAndKeptAsTyped) {
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    for (int i = 0; i < kShownBytes; ++i)
        sim->WriteDeviceMemory({static_cast<std::uint8_t>(i)}, spaceCpu, kShown + i, 1, 0, -1);
    ReadAt(mem, "8300");
    QPlainTextEdit* hex = mem->HexColumn();
    QPlainTextEdit* chars = mem->CharColumn();
    const QString read = hex->toPlainText(), readChars = chars->toPlainText();
    const ByteString before = Shown();
    const std::size_t logged = PatchEdits().size();
    const QString digitMore = QString(read).insert(HexAt(21), "7");
    struct {
        const char* what;
        QPlainTextEdit* column;
        QString text;
        std::string said;
    } const cases[] = {
        {"a line lost", hex, QString(read).remove(49, 49),
         "The hexadecimal column holds 7 lines where 8 were read, from the line at >8310 on: nothing was written. "
         "Type over the bytes, or press \"=\" to read them again."},
        {"a digit more", hex, digitMore,
         "The line at >8310 of the hexadecimal column holds 17 bytes where 16 bytes were read: nothing was written. "
         "Type over the bytes, or press \"=\" to read them again."},
        {"a line of characters lost", chars, QString(readChars).remove(17, 17),
         "The character column holds 7 lines where 8 were read, from the line at >8310 on: nothing was written. "
         "Type over the bytes, or press \"=\" to read them again."},
        {"a character more", chars, QString(readChars).insert(CharAt(37), "x"),
         "The line at >8320 of the character column holds 17 characters where 16 bytes were read: nothing was "
         "written. Type over the bytes, or press \"=\" to read them again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(mem->findChild<QPushButton*>("="), Qt::LeftButton);
        ASSERT_EQ(hex->toPlainText(), read);
        ASSERT_EQ(chars->toPlainText(), readChars);
        c.column->setPlainText(c.text);
        LoseFocus(c.column);
        EXPECT_EQ(c.column->toPlainText(), c.text);
        prompt.asked.clear();
        QTest::mouseClick(mem->SetButton(), Qt::LeftButton);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, c.said);
        EXPECT_EQ(c.column->toPlainText(), c.text) << "the text stays for the user to mend";
        EXPECT_EQ(Shown(), before);
        EXPECT_TRUE(NewEdits(logged).empty());
    }
    // Another text mode shows the characters of the bytes as read; the hex column stays.
    QTest::mouseClick(mem->findChild<QPushButton*>("="), Qt::LeftButton);
    hex->setPlainText(digitMore);
    LoseFocus(hex);
    ChooseInCombo(mem->TextModeCombo(), "Biased");
    EXPECT_EQ(hex->toPlainText(), digitMore);
    EXPECT_NE(chars->toPlainText(), readChars);
    ChooseInCombo(mem->TextModeCombo(), "Ascii");
    EXPECT_EQ(chars->toPlainText(), readChars);
    QTest::mouseClick(mem->findChild<QPushButton*>("="), Qt::LeftButton);
    EXPECT_EQ(hex->toPlainText(), read);
}

// A key that gives a control character, with Ctrl+Alt held (Ctrl+Alt+I gives a tab), with
// Ctrl alone or with nothing, over a byte or at a line's end of either column: the text
// stays as it was and "Set" writes nothing.
TEST_F(MemoryTyping, AControlCharacterTypesNothing) {
    CMemView* mem = OpenOnPrintableBytes();
    ASSERT_TRUE(mem);
    const struct {
        Qt::Key key;
        const char* text;
        Qt::KeyboardModifiers mods;
    } keys[] = {
        {Qt::Key_I, "\t", Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_I, "\t", Qt::ControlModifier},
        {Qt::Key_unknown, "\t", Qt::NoModifier},
        {Qt::Key_M, "\r", Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_J, "\n", Qt::ControlModifier},
        {Qt::Key_Question, "\x7f", Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_A, "\x01", Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_BracketLeft, "\x1b", Qt::ControlModifier},
    };
    QPlainTextEdit* hex = mem->HexColumn();
    QPlainTextEdit* chars = mem->CharColumn();
    const struct {
        const char* what;
        QPlainTextEdit* column;
        int place;
    } places[] = {
        {"over a digit", hex, HexAt(5) + 1},
        {"at a hex line's end", hex, HexAt(15) + 3},
        {"over a character", chars, CharAt(5)},
        {"at a character line's end", chars, CharAt(15) + 1},
    };
    for (const auto& p : places)
        for (const auto& k : keys) {
            SCOPED_TRACE(std::string(p.what) + ", key text " + std::to_string(static_cast<int>(k.text[0])) +
                         ", modifiers " + std::to_string(k.mods.toInt()));
            ReadAt(mem, "8300");
            const ByteString before = Shown();
            const QString hexRead = hex->toPlainText(), charsRead = chars->toPlainText();
            const std::size_t logged = PatchEdits().size();
            ClickBefore(p.column, p.place);
            QTest::sendKeyEvent(QTest::Click, p.column, k.key, QString::fromLatin1(k.text), k.mods);
            EXPECT_EQ(hex->toPlainText(), hexRead);
            EXPECT_EQ(chars->toPlainText(), charsRead);
            LoseFocus(p.column);
            SetWrites(mem, before, {}, logged, {});
            PutBack(before);
        }
}

// Text from an input method and the same text pasted, by the keys or the context menu, are
// typed over the same places: a character that gives no byte (the accented letter) passes
// over the one under the cursor, as the placeholder does.
TEST_F(MemoryTyping, AnInputMethodAndAPasteTypeOverTheSamePlaces) {
    CMemView* mem = OpenOnPrintableBytes();
    ASSERT_TRUE(mem);
    QPlainTextEdit* chars = mem->CharColumn();
    const QString word = QString("z") + QChar(0xE9) + "w";
    const struct {
        const char* what;
        std::function<void()> type;
    } roads[] = {
        {"an input method's commit",
         [&] {
             QInputMethodEvent committed;
             committed.setCommitString(word);
             QApplication::sendEvent(chars, &committed);
         }},
        {"Ctrl+V",
         [&] {
             QApplication::clipboard()->setText(word);
             QTest::keyClick(chars, Qt::Key_V, Qt::ControlModifier);
         }},
        {"the context menu's Paste",
         [&] {
             QApplication::clipboard()->setText(word);
             EXPECT_TRUE(ContextMenuClick(chars, "edit-paste").enabled);
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.what);
        ReadAt(mem, "8300");
        const ByteString before = Shown();
        const std::size_t logged = PatchEdits().size();
        ClickBefore(chars, CharAt(40));
        r.type();
        LoseFocus(chars);
        SetWrites(mem, before, {{40, 'z'}, {42, 'w'}}, logged,
                  {"Edit simulation CPU mem: >8328-8328", "Edit simulation CPU mem: >832A-832A"});
        PutBack(before);
    }
}

// While an input method composes (a dead key pressed, say), it sends only the text it shows
// and none to type: the cursor and the selection stay where the user put them.
TEST_F(MemoryTyping, ComposingMovesNothing) {
    CMemView* mem = OpenOnPrintableBytes();
    ASSERT_TRUE(mem);
    const struct {
        int place;
        int selected;  // Shift+Right after the click
        QPlainTextEdit* column;
        const char* what;
    } cases[] = {
        {HexAt(5), 5, mem->HexColumn(), "two bytes selected"},
        {HexAt(15) + 3, 0, mem->HexColumn(), "the cursor at a hex line's end"},
        {CharAt(3), 2, mem->CharColumn(), "characters selected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadAt(mem, "8300");
        ClickBefore(c.column, c.place);
        for (int i = 0; i < c.selected; ++i) QTest::keyClick(c.column, Qt::Key_Right, Qt::ShiftModifier);
        const QTextCursor before = c.column->textCursor();
        QInputMethodEvent composing(QString(QChar(0x00B4)), {});
        QApplication::sendEvent(c.column, &composing);
        EXPECT_EQ(c.column->textCursor().anchor(), before.anchor());
        EXPECT_EQ(c.column->textCursor().position(), before.position());
    }
}

// What was typed and written, then read again (by "Set" itself, or by "=" after it), cannot
// be undone, with the keys or the context menu: the text read before would come back, and
// "Set" write it over the bytes read since. The read finds the same bytes, so the columns'
// texts are not set again: their history has to end all the same.
TEST_F(MemoryTyping, UndoEndsAtARead) {
    CMemView* mem = OpenOnPrintableBytes();
    ASSERT_TRUE(mem);
    QPlainTextEdit* hex = mem->HexColumn();
    QPlainTextEdit* chars = mem->CharColumn();
    const struct {
        const char* what;
        QPlainTextEdit* column;
        const char* typed;  // at the byte at >8305
        int place;
        int byte;
        bool readAgain;  // "=" after "Set"
    } cases[] = {
        {"hex, Set", hex, "77", HexAt(5), 0x77, false},
        {"hex, Set and =", hex, "77", HexAt(5), 0x77, true},
        {"characters, Set", chars, "H", CharAt(5), 'H', false},
        {"characters, Set and =", chars, "H", CharAt(5), 'H', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadAt(mem, "8300");
        const ByteString before = Shown();
        ClickBefore(c.column, c.place);
        QTest::keyClicks(c.column, c.typed);
        LoseFocus(c.column);
        SetWrites(mem, before, {{5, c.byte}}, PatchEdits().size(), {"Edit simulation CPU mem: >8305-8305"});
        if (c.readAgain) QTest::mouseClick(mem->findChild<QPushButton*>("="), Qt::LeftButton);
        const ByteString now = Shown();
        const QString hexRead = hex->toPlainText(), charsRead = chars->toPlainText();
        const std::size_t logged = PatchEdits().size();
        QTest::keyClick(c.column, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(c.column->toPlainText(), c.column == hex ? hexRead : charsRead);
        EXPECT_FALSE(ContextMenuClick(c.column, "edit-undo").enabled);
        EXPECT_EQ(hex->toPlainText(), hexRead);
        EXPECT_EQ(chars->toPlainText(), charsRead);
        LoseFocus(c.column);
        SetWrites(mem, now, {}, logged, {});
        PutBack(before);
    }
}

// An undo, a redo or a lost focus leaves the two columns showing the same bytes, and those
// are what "Set" writes: an edit of one column taken into the other at the lost focus is
// undone and redone in both, whichever column the keys or the context menu undo it from,
// and a placeholder brought back stands for the byte as it was before the edit (here, as
// it was read), not for the byte that the undone character gave the hex column. The focus
// moves by clicks, as the user moves it.
TEST_F(MemoryTyping, UndoAndRedoLeaveBothColumnsShowingWhatSetWrites) {
    CMemView* mem = OpenOnPrintableBytes();
    ASSERT_TRUE(mem);
    QPlainTextEdit* hex = mem->HexColumn();
    QPlainTextEdit* chars = mem->CharColumn();
    // Two bytes without a character: the character column shows them as placeholders.
    sim->WriteDeviceMemory({0x01, 0x02}, spaceCpu, kShown + 1, 2, 0, -1);
    // The clicks move the focus in the active window only (a context menu takes it away).
    auto activate = [&] {
        kelvo->Frame().activateWindow();
        QApplication::setActiveWindow(&kelvo->Frame());
    };
    auto clickIn = [](QPlainTextEdit* column, int place) {
        ClickBefore(column, place);
        EXPECT_TRUE(column->hasFocus());
    };
    auto undo = [](QPlainTextEdit* column) { QTest::keyClick(column, Qt::Key_Z, Qt::ControlModifier); };
    auto redo = [](QPlainTextEdit* column) {
        QTest::keyClick(column, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    };
    auto redoY = [](QPlainTextEdit* column) { QTest::keyClick(column, Qt::Key_Y, Qt::ControlModifier); };
    auto menu = [&](QPlainTextEdit* column, const char* item) {
        EXPECT_TRUE(ContextMenuClick(column, item).enabled) << item;
        activate();
    };
    const struct Case {
        const char* what;
        std::function<void()> keys;
        std::map<int, int> written;  // offset: byte
    } cases[] = {
        {"the report: a character over a placeholder, the focus lost and back, undone",
         [&] {
             clickIn(chars, CharAt(1));
             QTest::keyClicks(chars, "Q");
             clickIn(hex, HexAt(40));
             clickIn(chars, CharAt(40));
             undo(chars);
             EXPECT_EQ(chars->textCursor().position(), CharAt(1)) << "on the character undone";
         },
         {}},
        {"the same, then redone",
         [&] {
             clickIn(chars, CharAt(1));
             QTest::keyClicks(chars, "Q");
             clickIn(hex, HexAt(40));
             clickIn(chars, CharAt(1));
             undo(chars);
             redo(chars);
         },
         {{1, 'Q'}}},
        {"undone, the focus lost and back, redone with Ctrl+Y",
         [&] {
             clickIn(chars, CharAt(1));
             QTest::keyClicks(chars, "Q");
             clickIn(hex, HexAt(40));
             clickIn(chars, CharAt(1));
             undo(chars);
             clickIn(hex, HexAt(40));
             clickIn(chars, CharAt(1));
             redoY(chars);
         },
         {{1, 'Q'}}},
        {"undone with the focus kept",
         [&] {
             clickIn(chars, CharAt(1));
             QTest::keyClicks(chars, "Q");
             undo(chars);
         },
         {}},
        {"two characters, the second undone with the focus kept",
         [&] {
             clickIn(chars, CharAt(1));
             QTest::keyClicks(chars, "QR");
             undo(chars);
         },
         {{1, 'Q'}}},
        {"the character undone from the hex column's context menu, and redone",
         [&] {
             clickIn(chars, CharAt(2));
             QTest::keyClicks(chars, "Q");
             clickIn(hex, HexAt(2));
             menu(hex, "edit-undo");
             clickIn(chars, CharAt(5));
             menu(chars, "edit-redo");
             menu(chars, "edit-undo");
         },
         {}},
        {"the hex column undone after the character column changed its byte",
         [&] {
             clickIn(hex, HexAt(2));
             QTest::keyClicks(hex, "41");
             clickIn(chars, CharAt(2));
             QTest::keyClicks(chars, "B");
             clickIn(hex, HexAt(2));
             undo(hex);
         },
         {{2, 0x41}}},
        {"the same, then the digits undone one by one",
         [&] {
             clickIn(hex, HexAt(2));
             QTest::keyClicks(hex, "41");
             clickIn(chars, CharAt(2));
             QTest::keyClicks(chars, "B");
             clickIn(hex, HexAt(2));
             undo(hex);
             undo(hex);
             EXPECT_EQ(hex->toPlainText().mid(HexAt(2), 2), "42");
             EXPECT_EQ(chars->toPlainText().mid(CharAt(2), 1), "B");
             undo(hex);
         },
         {}},
        {"the hex column undone after the character column showed its byte",
         [&] {
             clickIn(hex, HexAt(1));
             QTest::keyClicks(hex, "41");
             clickIn(chars, CharAt(6));
             clickIn(hex, HexAt(1));
             undo(hex);
         },
         {}},
        {"a character typed after an undo leaves nothing to redo",
         [&] {
             clickIn(chars, CharAt(1));
             QTest::keyClicks(chars, "Q");
             clickIn(hex, HexAt(40));
             clickIn(chars, CharAt(1));
             undo(chars);
             QTest::keyClicks(chars, "R");
             clickIn(hex, HexAt(40));
             clickIn(chars, CharAt(1));
             redo(chars);
         },
         {{1, 'R'}}},
        {"another text mode: its characters are not the ones to undo",
         [&] {
             clickIn(chars, CharAt(1));
             QTest::keyClicks(chars, "Q");
             clickIn(hex, HexAt(40));
             ChooseInCombo(mem->TextModeCombo(), "Biased");
             ChooseInCombo(mem->TextModeCombo(), "Ascii");
             activate();
             clickIn(chars, CharAt(1));
             undo(chars);
         },
         {{1, 'Q'}}},
        // Ctrl+Y redoes on every platform, a Linux desktop's too, whose own bindings redo
        // with Ctrl+Shift+Z alone.
        {"two characters over both placeholders, the second undone and redone with Ctrl+Y",
         [&] {
             clickIn(chars, CharAt(1));
             QTest::keyClicks(chars, "QQ");
             undo(chars);
             EXPECT_EQ(hex->toPlainText().mid(HexAt(1), 5), "51 02");
             redoY(chars);
         },
         {{1, 'Q'}, {2, 'Q'}}},
        {"the same, redone with Ctrl+Y in the hex column after a click there",
         [&] {
             clickIn(chars, CharAt(1));
             QTest::keyClicks(chars, "QQ");
             undo(chars);
             clickIn(hex, HexAt(1));
             redoY(hex);
         },
         {{1, 'Q'}, {2, 'Q'}}},
        {"digits undone and redone with Ctrl+Y in the character column",
         [&] {
             clickIn(hex, HexAt(1));
             QTest::keyClicks(hex, "5151");
             clickIn(chars, CharAt(1));
             undo(chars);
             EXPECT_EQ(chars->toPlainText().mid(CharAt(1), 2), "QR");
             redoY(chars);
         },
         {{1, 0x51}, {2, 0x51}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activate();
        ReadAt(mem, "8300");
        const ByteString before = Shown();
        ASSERT_EQ(chars->toPlainText(), CharsOf(before));
        const std::size_t logged = PatchEdits().size();
        c.keys();
        ByteString want = before;
        std::vector<std::string> edits;
        // One log line for each run of bytes written next to each other.
        int runStart = -1, runEnd = -1;
        auto endRun = [&] {
            if (runStart >= 0)
                edits.push_back("Edit simulation CPU mem: >" + strings::Hex4(kShown + runStart) + "-" +
                                strings::Hex4(kShown + runEnd));
        };
        for (auto [offset, byte] : c.written) {
            want[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(byte);
            if (offset != runEnd + 1 || runStart < 0) {
                endRun();
                runStart = offset;
            }
            runEnd = offset;
        }
        endRun();
        EXPECT_EQ(hex->toPlainText().toStdString(), HexOf(want).toStdString());
        EXPECT_EQ(chars->toPlainText().toStdString(), CharsOf(want).toStdString());
        SetWrites(mem, before, c.written, logged, edits);
        EXPECT_EQ(hex->toPlainText().toStdString(), HexOf(want).toStdString());
        EXPECT_EQ(chars->toPlainText().toStdString(), CharsOf(want).toStdString());
        PutBack(before);
    }
}

// Walks of random steps as a user takes them, by mouse and keys: clicks into either column
// (the focus moves), characters, digits and pastes typed over, Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z,
// the context menu's Undo and Redo, Tab, the text mode, "Set" (also after the address box
// changed, when it is refused) and "=". After every step the column without the focus shows
// the bytes the window holds; after an undo or a redo that had something to do, a move of the
// focus from one column to the other and "Set", both columns show the same bytes; and a "Set"
// that writes leaves the memory holding the bytes of the hex column. The walks are the same at
// every run; a failure names the steps that led to it.
TEST_F(MemoryTyping, RandomWalksKeepBothColumnsOnTheSameBytes) {
    CMemView* mem = OpenOnPrintableBytes();
    ASSERT_TRUE(mem);
    // Three bytes without a character, the first two alike.
    sim->WriteDeviceMemory({0x01, 0x01, 0x02}, spaceCpu, kShown + 1, 3, 0, -1);
    const ByteString original = Shown();
    QPlainTextEdit* hex = mem->HexColumn();
    QPlainTextEdit* chars = mem->CharColumn();
    auto activate = [&] {
        kelvo->Frame().activateWindow();
        QApplication::setActiveWindow(&kelvo->Frame());
    };
    auto charsShown = [&](const ByteString& b) { return CharsOf(b, mem->Model().m_textMode == 1 ? 0x60 : 0); };
    auto click = [](QPlainTextEdit* column, int position) {
        QTextCursor c(column->document());
        c.setPosition(position);
        const QRect r = column->cursorRect(c);
        QTest::mouseClick(column->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 1, r.center().y()));
    };
    auto focused = [&]() -> QPlainTextEdit* {
        QWidget* f = QApplication::focusWidget();
        return f == hex ? hex : f == chars ? chars : nullptr;
    };
    // A right click on the column, then the item of the menu (or the menu closed when the item
    // is disabled). A menu not found at once is closed by the guard, which goes with the click.
    auto menu = [&](QPlainTextEdit* column, const QString& item) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activePopupWidget()) m->close();
        });
        guard.start(500);
        QTimer::singleShot(0, [item] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!m) return;
            for (QAction* a : m->actions())
                if (a->objectName() == item && a->isEnabled()) {
                    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
                    return;
                }
            m->close();
        });
        const QPoint at = column->cursorRect().center();
        QTest::mousePress(column->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent right(QContextMenuEvent::Mouse, at, column->viewport()->mapToGlobal(at));
        QApplication::sendEvent(column->viewport(), &right);
        QTest::mouseRelease(column->viewport(), Qt::RightButton, {}, at);
        activate();
    };

    // Each step says what it did and whether the two columns must agree after it.
    std::mt19937 random(20261226);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::ostringstream steps;
    auto history = [&](Qt::Key key, Qt::KeyboardModifiers mods, bool redo, const char* name) {
        QPlainTextEdit* f = focused();
        if (!f) return false;
        const bool something = redo ? mem->Model().CanRedo() : mem->Model().CanUndo();
        QTest::keyClick(f, key, mods);
        steps << name << " ";
        return something;
    };
    const std::vector<std::function<bool()>> actions = {
        [&] {
            const bool moved = focused() != chars;
            const int at = CharAt(pick(2) * 16 + pick(5));
            click(chars, at);
            steps << "click chars " << at << ", ";
            return moved;
        },
        [&] {
            const bool moved = focused() != hex;
            const int at = HexAt(pick(2) * 16 + pick(5));
            click(hex, at);
            steps << "click hex " << at << ", ";
            return moved;
        },
        [&] {
            QPlainTextEdit* f = focused();
            if (!f) return false;
            const char* keys = f == chars ? "QRQ" : "015A0";
            QString typed;
            for (int n = 1 + pick(2); n > 0; --n) typed += QChar(keys[pick(f == chars ? 3 : 5)]);
            QTest::keyClicks(f, typed);
            steps << "type \"" << typed.toStdString() << "\", ";
            return false;
        },
        [&] { return history(Qt::Key_Z, Qt::ControlModifier, false, "Ctrl+Z,"); },
        [&] { return history(Qt::Key_Z, Qt::ControlModifier, false, "Ctrl+Z,"); },
        [&] { return history(Qt::Key_Y, Qt::ControlModifier, true, "Ctrl+Y,"); },
        [&] { return history(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true, "Ctrl+Shift+Z,"); },
        [&] {
            QPlainTextEdit* column = pick(2) ? hex : chars;
            const bool redo = pick(2);
            menu(column, redo ? "edit-redo" : "edit-undo");
            steps << (redo ? "menu Redo in " : "menu Undo in ") << (column == hex ? "hex, " : "chars, ");
            // The menu took the focus from the column, whatever it did then.
            return true;
        },
        [&] {
            QPlainTextEdit* f = focused();
            if (!f) return false;
            QApplication::clipboard()->setText(f == chars ? QString("Q") + QChar(0x2022) + "Q\nRQ" : "51 01\n02");
            QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
            steps << "Ctrl+V, ";
            return false;
        },
        [&] {
            QPlainTextEdit* f = focused();
            if (!f) return false;
            QTest::keyClick(f, Qt::Key_Tab);
            steps << "Tab, ";
            return true;
        },
        [&] {
            QPlainTextEdit* f = focused();
            if (!f) return false;
            QTest::keyClick(f, pick(2) ? Qt::Key_Backspace : Qt::Key_Right, pick(2) ? Qt::ShiftModifier : Qt::NoModifier);
            steps << "a key that moves, ";
            return false;
        },
        [&] {
            mem->TextModeCombo()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(mem->TextModeCombo(), pick(2) ? Qt::Key_Down : Qt::Key_Up);
            steps << "text mode " << mem->Model().m_textMode << ", ";
            return true;
        },
        [&] {
            TypeInto(mem->AddressCombo()->lineEdit(), pick(2) ? "8300" : "8310");
            steps << "address typed, ";
            return true;
        },
        [&] {
            prompt.asked.clear();
            QTest::mouseClick(mem->SetButton(), Qt::LeftButton);
            steps << (prompt.asked.empty() ? "Set, " : "Set refused, ");
            if (prompt.asked.empty()) {
                ByteString now;
                sim->ReadDeviceMemory(now, spaceCpu, mem->Model().m_start, kShownBytes, 0, -1);
                EXPECT_EQ(std::vector<std::uint8_t>(now.begin(), now.end()),
                          CMemModel::HexBytes(hex->toPlainText().toStdString()))
                    << "the memory after " << steps.str();
            }
            return true;
        },
        [&] {
            QTest::mouseClick(mem->findChild<QPushButton*>("="), Qt::LeftButton);
            steps << "=, ";
            return true;
        },
    };
    for (int walk = 0; walk < 150 && !HasFailure(); ++walk) {
        PutBack(original);
        activate();
        if (mem->Model().m_textMode != 0) {
            mem->TextModeCombo()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(mem->TextModeCombo(), Qt::Key_Up);
        }
        ReadAt(mem, "8300");
        steps.str("");
        for (int step = 0; step < 30 && !HasFailure(); ++step) {
            // "=" now and then only: it ends the history the walk is about.
            const int a = pick(static_cast<int>(actions.size()) * 4);
            const bool agree = actions[static_cast<std::size_t>(a == 0 ? actions.size() - 1 : a % (actions.size() - 1))]();
            const std::vector<std::uint8_t>& held = mem->Model().m_bytes;
            if (focused() != hex) {
                EXPECT_EQ(hex->toPlainText().toStdString(), HexOf(held).toStdString()) << "walk " << walk << ": " << steps.str();
            }
            if (focused() != chars) {
                EXPECT_EQ(chars->toPlainText().toStdString(), charsShown(held).toStdString())
                    << "walk " << walk << ": " << steps.str();
            }
            if (agree) {
                EXPECT_EQ(chars->toPlainText().toStdString(),
                          charsShown(CMemModel::HexBytes(hex->toPlainText().toStdString())).toStdString())
                    << "walk " << walk << ": " << steps.str();
            }
        }
    }
}

// The same typing on the remote console: the internal mode, the console being the
// simulation that runs the hook.
class MemoryTypingOnConsole : public OnHookConsole<MemoryTyping> {
protected:
    void SetUp() override {
        OnHookConsole::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(HookOnInternalContact());
        kelvo->Frame().RunCommand(cmd::SetupRemote);
    }
};

TEST_F(MemoryTypingOnConsole, TheReportedTypingWritesOnlyTheByteTypedOver) {
    CMemView* mem = NewWindow<CMemView>("Memory");
    ASSERT_TRUE(mem);
    QComboBox* target = SystemCombo(mem);
    ASSERT_NE(target, nullptr);
    ChooseInCombo(target, "TI-99/4A");
    ReadAt(mem, "8300");
    QPlainTextEdit* hex = mem->HexColumn();
    const ByteString before = Shown();
    ASSERT_TRUE(hex->toPlainText().startsWith(QString("%1 ").arg(before[0], 2, 16, QChar('0')).toUpper()));
    const std::size_t logged = PatchEdits().size();

    ClickBefore(hex, HexAt(5));
    QTest::keyClicks(hex, "77");
    const ByteString want = SetWrites(mem, before, {{5, 0x77}}, logged, {"Edit TI99/4a CPU mem: >8305-8305"});

    // A line lost on the console's side of the window is refused the same way.
    const QString shown = hex->toPlainText();
    hex->setPlainText(QString(shown).remove(49 * 3, 49));
    prompt.asked.clear();
    QTest::mouseClick(mem->SetButton(), Qt::LeftButton);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("The hexadecimal column holds 7 lines where 8 were read, from the line at >", 0),
              0u)
        << prompt.asked[0].text;
    EXPECT_EQ(Shown(), want);
    EXPECT_EQ(NewEdits(logged).size(), 1u);
}

}  // namespace
