// The Watch window on a copy of the demo folder, driven as a user drives it: File > New,
// the buttons, the dialog, clicks in the list and its context menu.
#include "kelvo/windows/disassembly/AssmViewCommands.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "kelvo/windows/watch/WatchDlg.h"
#include "kelvo/windows/watch/WatchView.h"
#include "platform/Archive.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace {

using namespace demo_kelvo;

// Checks the list, the in-place edit, the watch dialog, the saved files and the link to the
// disassembly by sending Qt events and then looking at widgets, simulated memory, recorded prompts
// and files. The class holds the steps the tests share. A click that opens a dialog returns only
// once that dialog has closed, so a test arms a handler with WhenDialog first and clicks
// afterwards. The handler runs inside the dialog's event loop and has to close the dialog, or the
// click never returns. After a change made directly in memory or in a model, OnUpdate or
// UpdateAllDocuments brings the rows up to date before they are read.
class WatchWindow : public WindowsOnDemo {
public:
    // Public way to the protected WhenDialog for PeekFromTheDisassembly, which is a free function
    // and not a fixture member. It hands on the timer so that the caller can delete it when no
    // dialog comes.
    QTimer* WhenDialogOpens(std::function<void(CWatchDlg&)> act) { return WhenDialog(std::move(act)); }

protected:
    CWatchView* NewWatchWindow() { return Open<CWatchView>("Watch"); }
    // Calls act on the next "Watched variable" dialog as soon as it is up (a timer of this
    // test's frame, so that one left waiting ends with the test).
    QTimer* WhenDialog(std::function<void(CWatchDlg&)> act) {
        auto* timer = new QTimer(&kelvo->Frame());
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            // Checked at each tick until it holds: the active modal widget must be a CWatchDlg and
            // already visible, so another modal window, or none, just leaves the timer running.
            if (auto* d = qobject_cast<CWatchDlg*>(QApplication::activeModalWidget()); d && d->isVisible()) {
                // The timer stops before act runs, because act may spin the event loop itself (the
                // screenshot test waits 50 ms) or open a further dialog, and a second tick would
                // then call act again. deleteLater is used since the lambda now running belongs to
                // this timer's connection.
                timer->stop();
                timer->deleteLater();
                act(*d);
            }
        });
        timer->start(5);
        return timer;
    }
    static void Type(QLineEdit* edit, const QString& text) {
        // With everything selected, the first key typed replaces the old text. An empty text sends
        // no key at all, so the field then keeps what it had.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // A click on a cell of the list.
    static void ClickCell(QTreeWidget* list, int row, int column, Qt::KeyboardModifiers keys = {}) {
        // The row gives y and the header section gives x, both in viewport coordinates. The 4
        // pixels move the click off the column's left edge into the cell.
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        const int x = list->header()->sectionViewportPosition(column) + 4;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, QPoint(x, r.center().y()));
    }
    // A right click on a row of the list.
    static void RightClick(QTreeWidget* list, int row) {
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        // sendEvent delivers the event before it returns, so callers can look at the menu on the
        // next line without waiting.
        QApplication::sendEvent(list->viewport(), &e);
    }
    static QAction* MenuItem(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    // Adds a row through "New" and the dialog.
    void AddRow(CWatchView* view, const QString& name, const QString& address, bool use, int type = 1) {
        // The handler copies its arguments and is armed before "New" is clicked. The type is the
        // index in the dialog's type list and comes back as the first number of the row's spec:
        // type 1 with use set gives "1,2,1". Clicking the use box toggles it, so this counts on
        // the box being clear when the dialog opens.
        WhenDialog([=](CWatchDlg& d) {
            Type(d.NameEdit(), name);
            if (use) Click(d.UseBox());
            Type(d.AddressEdit(), address);
            d.TypeCombo()->setCurrentIndex(type);
            Click(d.OkButton());
        });
        Click(view->Button("New"));
    }
    static int RowWithText(QTreeWidget* list, int column, const QString& text) {
        // Searches from the top for a part of the cell's text and gives the first hit, or -1 when
        // no row has it, which is why the caller tests for >= 0.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(column).contains(text)) return i;
        return -1;
    }

};

TEST_F(WatchWindow, FileNewOpensItAndANamedRowNamesTheDisassembly) {
    // File > New lists the Watch type.
    auto* pick = new QTimer;
    // The input dialog is not a CWatchDlg, so WhenDialog would pass it over; this timer does the
    // same job for it. It has to run before the command, which does not return while the dialog is
    // open.
    QObject::connect(pick, &QTimer::timeout, [pick] {
        if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            pick->stop();
            pick->deleteLater();
            d->setTextValue("Watch");
            d->accept();
        }
    });
    pick->start(5);
    kelvo->Frame().RunCommand(cmd::FileNew);
    CDocTemplate* t = kelvo->Docs().FindByType("Watch");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Documents().size(), 1u);
    auto* watch = dynamic_cast<CWatchView*>(t->FirstDocument()->FirstView());
    ASSERT_TRUE(watch);
    // The height is 14 pixels for each line plus 30: a new window has 8 lines, so 8 * 14 + 30 =
    // 142.
    EXPECT_EQ(watch->List()->size(), QSize(530, 8 * 14 + 30));
    EXPECT_EQ(watch->List()->headerItem()->text(0), "Name");
    EXPECT_EQ(watch->List()->headerItem()->text(3), "Value");

    RunFrames(5);
    AddRow(watch, "frames", "@>83A0", true);
    ASSERT_EQ(watch->List()->topLevelItemCount(), 1);
    QTreeWidgetItem* row = watch->List()->topLevelItem(0);
    EXPECT_EQ(row->text(0), "FRAMES");
    EXPECT_EQ(row->text(1), "@>83A0");
    EXPECT_EQ(row->text(4), "1,2,1");
    EXPECT_EQ(row->data(0, Qt::UserRole).toUInt(), 0x7FF083A0u);

    CAssmView* assm = DisassemblyWindowToShow(kelvo->Docs());
    ASSERT_TRUE(assm);
    assm->GoTo(0, "0000");
    // The row looked for below is found only if the listing reaches it, so the model is given 200
    // lines. OnUpdate then lists again, now with the name FRAMES in place of >83A0.
    assm->Model().m_lines = 200;
    assm->OnUpdate();
    EXPECT_GE(RowWithText(assm->List(), 2, "CLR  @FRAMES"), 0);

    // A frame later the value has changed, and the row says so.
    const QString before = row->text(3);
    RunFrames(1);
    // The "!" compares a value with the one at the refresh before. The first update after the
    // frame finds a new value and sets the mark; the second, with no frame run in between, finds
    // the same value and clears it.
    app->UpdateAllDocuments(true);
    EXPECT_NE(row->text(3), before);
    EXPECT_EQ(row->text(2), "!");
    app->UpdateAllDocuments(true);
    EXPECT_EQ(row->text(2), "");
}

TEST_F(WatchWindow, AValueTypedInPlaceWritesMemory) {
    CWatchView* watch = NewWatchWindow();
    ASSERT_TRUE(watch);
    AddRow(watch, "", "@>8380", false, CWatchModel::tAscii);
    QTreeWidget* list = watch->List();
    ClickCell(list, 0, CWatchModel::cValue);
    QLineEdit* edit = watch->InPlaceEdit();
    ASSERT_TRUE(edit->isVisible());
    // While the edit is open "Set" is the default button, and "New" becomes it again once Enter
    // has committed the text.
    EXPECT_TRUE(watch->Button("Set")->isDefault());
    Type(edit, "\"hi\"");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    // The two characters fill one word, the first in the high byte: 'H' is 0x48 and 'I' is 0x49,
    // so the word is 0x4849.
    EXPECT_EQ(sim->ReadMemory(0x8380, nullptr), ('H' << 8) | 'I');  // upper-cased, Ascii too
    EXPECT_EQ(list->topLevelItem(0)->text(3), "\"HI\"");
    EXPECT_TRUE(watch->Button("New")->isDefault());

    // Losing the focus keeps the edit pending for "Set"; the address renews the row.
    ClickCell(list, 0, CWatchModel::cAddress);
    ASSERT_TRUE(edit->isVisible());
    Type(edit, "@>8382");
    Click(watch->Button("Set"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), "@>8382");
    app->m_patchLog.Flush();
}

// A hexadecimal byte typed in place with a blank behind its ">", as the value shows
// it and as one types it: "> 12" writes >12, and the row shows it.
TEST_F(WatchWindow, AHexByteTypedWithABlankBehindItsMarkIsWritten) {
    // Gives both bytes a known start, so that the row first reads ">00,>00" and each digit seen
    // later comes from the typing.
    sim->WriteMemory(0x8380, 0x0000, nullptr);
    CWatchView* watch = NewWatchWindow();
    ASSERT_TRUE(watch);
    AddRow(watch, "", "@>8380", false, CWatchModel::tHexBytes);
    QTreeWidget* list = watch->List();
    ASSERT_EQ(list->topLevelItem(0)->text(3), ">00,>00");
    ClickCell(list, 0, CWatchModel::cValue);
    QLineEdit* edit = watch->InPlaceEdit();
    ASSERT_TRUE(edit->isVisible());
    Type(edit, "> 12, > 34");
    QTest::keyClick(edit, Qt::Key_Return);
    // The first byte goes to the even address, the high half of the word: >12 at >8380 and >34 at
    // >8381 read back as 0x1234.
    EXPECT_EQ(sim->ReadMemory(0x8380, nullptr), 0x1234u);
    EXPECT_EQ(list->topLevelItem(0)->text(3), ">12,>34");
    // One byte, committed with Set by mouse.
    ClickCell(list, 0, CWatchModel::cValue);
    ASSERT_TRUE(edit->isVisible());
    Type(edit, ">  5A");
    Click(watch->Button("Set"));
    // A single byte typed into a row of two changes only the first: >12 becomes >5A, and >34 from
    // the step before stays.
    EXPECT_EQ(sim->ReadMemory(0x8380, nullptr), 0x5A34u);
    EXPECT_TRUE(prompt.asked.empty());
}

// "Set" by mouse on a value left as shown writes nothing over what the program did
// since; in the dialog, a value read at one address is not written to another: the
// dialog says so and opens again with what the user typed.
TEST_F(WatchWindow, SetWritesOnlyAValueTheUserChangedWhereItWasRead) {
    // With the log and this switch on, a value written through the window leaves a "Modified" line
    // in Patch.txt. Without them the search at the end of this test would find nothing even if a
    // write had taken place.
    app->m_traceLog.m_on = 1;
    app->m_traceLog.SetSwitch(tsManualChanges, 1);
    sim->WriteMemory(0x8380, 0xABCD, nullptr);
    sim->WriteMemory(0x8382, 0x0000, nullptr);
    CWatchView* watch = NewWatchWindow();
    ASSERT_TRUE(watch);
    AddRow(watch, "", "@>8380", false);
    QTreeWidget* list = watch->List();
    ASSERT_EQ(list->topLevelItem(0)->text(3), ">ABCD");
    ClickCell(list, 0, CWatchModel::cValue);
    ASSERT_TRUE(watch->InPlaceEdit()->isVisible());
    sim->WriteMemory(0x8380, 0x1111, nullptr);  // the program moves on
    // The edit still holds the >ABCD it opened with. Writing that back would undo the 0x1111
    // stored since, so an unchanged text closes the edit and leaves memory alone.
    Click(watch->Button("Set"));
    EXPECT_EQ(sim->ReadMemory(0x8380, nullptr), 0x1111u);
    EXPECT_FALSE(watch->InPlaceEdit()->isVisible());

    int opened = 0;
    WhenDialog([&, this](CWatchDlg& d) {
        ++opened;
        Type(d.AddressEdit(), "@>8382");
        Type(d.ValueEdit(), ">2222");
        // The second handler is armed inside the first, before "Set" is clicked, because the
        // refusal brings the dialog up again before the double click below returns. It cancels,
        // which ends the chain; for the same reason the handlers may use the local counter by
        // reference.
        WhenDialog([&](CWatchDlg& again) {
            ++opened;
            EXPECT_EQ(again.AddressEdit()->text(), "@>8382");
            EXPECT_EQ(again.ValueEdit()->text(), ">2222");
            Click(again.CancelButton());
        });
        Click(d.SetButton());
    });
    const QRect r = list->visualItemRect(list->topLevelItem(0));
    const QPoint name(list->header()->sectionViewportPosition(0) + 4, r.center().y());
    // An item view takes a double click only on the cell that was pressed before, so a plain click
    // on the same point comes first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, name);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, name);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(sim->ReadMemory(0x8382, nullptr), 0u);
    EXPECT_EQ(sim->ReadMemory(0x8380, nullptr), 0x1111u);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text,
              "The address changed since the value was read: press \"Read\" to read there first.");
    // The log is flushed before the file is read, so that entries still held back are in it.
    // "Modified @>838" matches >8380 as well as >8382; the test's own sim->WriteMemory calls leave
    // no such line.
    app->m_patchLog.Flush();
    std::vector<std::uint8_t> patch;
    plat::ReadWholeFile(folder / "Patch.txt", patch);
    EXPECT_EQ(std::string(patch.begin(), patch.end()).find("Modified @>838"), std::string::npos);
}

TEST_F(WatchWindow, UpAndDownMoveTheSelectedRows) {
    CWatchView* watch = NewWatchWindow();
    ASSERT_TRUE(watch);
    for (const char* name : {"C", "B", "A"}) AddRow(watch, name, "@>8300", false);
    QTreeWidget* list = watch->List();
    auto names = [list] {
        QString s;
        for (int i = 0; i < list->topLevelItemCount(); ++i) s += list->topLevelItem(i)->text(0);
        return s;
    };
    ASSERT_EQ(names(), "ABC");  // each new row goes to the top
    // C is row 2. "Up" swaps it with B, giving ACB, and the selection goes along to row 1, so the
    // "Down" that follows moves C back without another click.
    ClickCell(list, 2, CWatchModel::cName);
    Click(watch->Button("Up"));
    EXPECT_EQ(names(), "ACB");
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    Click(watch->Button("Down"));
    EXPECT_EQ(names(), "ABC");
    // The plain click replaces the old selection and the Ctrl click adds to it, leaving A and C
    // selected with B between them.
    ClickCell(list, 0, CWatchModel::cName);
    ClickCell(list, 2, CWatchModel::cName, Qt::ControlModifier);
    Click(watch->Button("Up"));  // row 0 is selected: nothing moves
    EXPECT_EQ(names(), "ABC");
    Click(watch->Button("Down"));  // the last row is selected: the others still move
    EXPECT_EQ(names(), "BAC");
    // A and C are still selected after the move, now as rows 1 and 2, so both are deleted and only
    // B is left.
    Click(watch->Button("Delete"));
    EXPECT_EQ(names(), "B");
}

TEST_F(WatchWindow, EveryChangeToTheRowsIsAskedAboutBeforeItIsLost) {
    CWatchView* watch = NewWatchWindow();
    ASSERT_TRUE(watch);
    CDocument* doc = watch->GetDocument();
    QTreeWidget* list = watch->List();
    EXPECT_FALSE(doc->IsModified());
    // Each command that changes what the ".wtc" file keeps marks the document; one that
    // only reads values again or moves nothing does not.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"New", [&] { AddRow(watch, "b", "@>8300", false); }},
        {"Address in place", [&] {
             ClickCell(list, 0, CWatchModel::cAddress);
             Type(watch->InPlaceEdit(), "@>8302");
             Click(watch->Button("Set"));
         }},
        {"Format", [&] { watch->SetDisplayType(CWatchModel::tDecWords); }},
        {"Up", [&] {
             AddRow(watch, "a", "@>8304", false);
             // Adding row "a" has itself marked the document, so the flag is cleared again here;
             // otherwise the step would pass even if "Up" marked nothing. The new row went to the
             // top, which makes "b" row 1, a row that can move up.
             doc->SetModifiedFlag(false);
             ClickCell(list, 1, CWatchModel::cName);
             Click(watch->Button("Up"));
         }},
        {"Delete", [&] {
             ClickCell(list, 0, CWatchModel::cName);
             Click(watch->Button("Delete"));
         }},
    };
    // The steps run in this order on the same rows, each needing what the ones before it left.
    // After "Delete" has removed "b" from the top, "a" is the one row left for the checks below.
    for (const auto& [what, run] : steps) {
        doc->SetModifiedFlag(false);
        run();
        EXPECT_TRUE(doc->IsModified()) << what;
    }
    doc->SetModifiedFlag(false);
    Click(watch->Button("Refresh"));
    ClickCell(list, 0, CWatchModel::cName);
    Click(watch->Button("Up"));  // the first row goes nowhere
    ClickCell(list, 0, CWatchModel::cValue);
    Type(watch->InPlaceEdit(), ">1234");
    Click(watch->Button("Set"));  // a value goes to memory, not into the file
    EXPECT_FALSE(doc->IsModified());

    // What the frame asks before a workspace is opened or the program ends.
    doc->SetModifiedFlag();
    // The answer is queued before the question is asked. Cancel makes SaveAllModified return
    // false, which tells its caller not to go on.
    prompt.Queue(plat::PromptAnswer::Cancel);
    EXPECT_FALSE(kelvo->Docs().SaveAllModified());
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "Save changes to " + doc->GetTitle() + "?");
    app->m_patchLog.Flush();
}

TEST_F(WatchWindow, ViewMemoryPointsAMemoryWindowAtTheRow) {
    CWatchView* watch = NewWatchWindow();
    ASSERT_TRUE(watch);
    AddRow(watch, "", "V>0300", false);
    QTreeWidget* list = watch->List();
    RightClick(list, 0);
    QMenu* menu = watch->ContextMenu();
    ASSERT_TRUE(menu->isVisible());
    QStringList items;
    for (QAction* a : menu->actions()) items << a->text();
    EXPECT_EQ(items, QStringList({"View memory", "Format", "Refresh", "Edit...", "Delete"}));
    // A real click at the item's place in the menu, not a call of its action; the item has such a
    // place because the menu is up.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(MenuItem(menu, "View memory")).center());
    CDocTemplate* t = kelvo->Docs().FindByType("Memory");
    ASSERT_EQ(t->Documents().size(), 1u);
    auto* mem = dynamic_cast<CMemView*>(t->FirstDocument()->FirstView());
    ASSERT_TRUE(mem);
    EXPECT_EQ(mem->SpaceCombo()->currentText(), "VDP");
    EXPECT_TRUE(mem->AddressColumn()->toPlainText().startsWith("0300"));
}

TEST_F(WatchWindow, TheFormatMenuKeepsTheMark) {
    CWatchView* watch = NewWatchWindow();
    ASSERT_TRUE(watch);
    AddRow(watch, "", "@>8390", false);
    sim->WriteMemory(0x8390, 0x0041, nullptr);
    // The row was read before the write, so this update finds a changed value and marks it. The
    // format is switched while the mark is set.
    app->UpdateAllDocuments(true);
    QTreeWidget* list = watch->List();
    EXPECT_EQ(list->topLevelItem(0)->text(2), "!");
    RightClick(list, 0);
    QMenu* format = MenuItem(watch->ContextMenu(), "Format")->menu();
    QStringList items;
    for (QAction* a : format->actions()) items << a->text();
    EXPECT_EQ(items, QStringList({"Hex bytes", "Hex words", "Decimal byte", "Decimal words", "Binary bytes",
                                  "Binary words", "Ascii", "Biased Ascii"}));
    MenuItem(format, "Decimal words")->trigger();
    // 0x0041 is 65 in decimal. The text of the cell changes but the memory does not, so the "!"
    // from the last update stays. The spec now starts with 3, the place of "Decimal words" in the
    // menu counted from 0.
    EXPECT_EQ(list->topLevelItem(0)->text(3), "65");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "!");
    EXPECT_EQ(list->topLevelItem(0)->text(4), "3,2,0");
    // trigger() runs the action without a click, so the context menu is still open and has to be
    // closed here.
    watch->ContextMenu()->hide();
}

TEST_F(WatchWindow, PeekModeReadAndDone) {
    CWatchView* watch = WatchWindowToShow(kelvo->Docs());
    ASSERT_TRUE(watch);
    EXPECT_EQ(WatchWindowToShow(kelvo->Docs()), watch);
    int reads = 0;
    // The handler arms itself again, so it is a named std::function captured by reference, and it
    // has to outlive the EditWatch call. The first two dialogs press "Read" and the third presses
    // "Done", which leaves reads at 3. The address shows as "R0" each time though "r0" was passed.
    std::function<void(CWatchDlg&)> step = [&, this](CWatchDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Watched variable");
        EXPECT_EQ(d.OkButton()->text(), "Watch");
        EXPECT_EQ(d.CancelButton()->text(), "Done");
        EXPECT_EQ(d.AddressEdit()->text(), "R0");
        if (reads++ < 2) {
            WhenDialog(step);
            Click(d.ReadButton());  // reopens with the value read
        } else {
            Click(d.CancelButton());
        }
    };
    WhenDialog(step);
    watch->EditWatch(1, "r0");
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(watch->List()->topLevelItemCount(), 0);  // "Done" adds nothing
}

TEST_F(WatchWindow, ADoubleClickEditsTheRowAndTheKeyboardReachesEveryCommand) {
    app->m_traceLog.m_on = 1;
    app->m_traceLog.SetSwitch(tsManualChanges, 1);
    CWatchView* watch = NewWatchWindow();
    ASSERT_TRUE(watch);
    AddRow(watch, "", "@>8384", false);
    QTreeWidget* list = watch->List();
    // A double click opens the dialog on the row; "Set" there stores its value.
    WhenDialog([](CWatchDlg& d) {
        EXPECT_EQ(d.AddressEdit()->text(), "@>8384");
        EXPECT_EQ(d.OkButton()->text(), "OK");
        Type(d.ValueEdit(), ">BEEF");
        Click(d.SetButton());
    });
    const QRect r = list->visualItemRect(list->topLevelItem(0));
    const QPoint name(list->header()->sectionViewportPosition(0) + 4, r.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, name);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, name);
    EXPECT_EQ(sim->ReadMemory(0x8384, nullptr), 0xBEEFu);
    EXPECT_EQ(list->topLevelItem(0)->text(3), ">BEEF");
    app->m_patchLog.Flush();
    std::vector<std::uint8_t> patch;
    plat::ReadWholeFile(folder / "Patch.txt", patch);
    // The log line gives the address, the old value and the new one, so it also shows that the
    // word was zero before "Set".
    EXPECT_NE(std::string(patch.begin(), patch.end()).find("Modified @>8384 = >0000 -> >BEEF"), std::string::npos);

    // F2 edits the value in place, Enter on the list opens the dialog, F1 there asks for its
    // page, Delete deletes.
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_TRUE(watch->InPlaceEdit()->isVisible());
    // No ">" is typed: in a row of hexadecimal words plain digits are taken as hexadecimal too,
    // and memory gets 0x1234, not decimal 1234.
    Type(watch->InPlaceEdit(), "1234");
    QTest::keyClick(watch->InPlaceEdit(), Qt::Key_Return);
    EXPECT_EQ(sim->ReadMemory(0x8384, nullptr), 0x1234u);
    WhenDialog([](CWatchDlg& d) {
        // Asking for help ends up in the recorded prompts, where the page name is looked for
        // below. The dialog stays open after F1, so Escape has to close it.
        QTest::keyClick(&d, Qt::Key_F1);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_NE(prompt.asked.back().text.find("/WatchDlg.htm"), std::string::npos);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(WatchWindow, WtcFilesKeepTheRowsAndOtherNamesGetTheReport) {
    CWatchView* watch = NewWatchWindow();
    ASSERT_TRUE(watch);
    for (int i = 0; i < 60; ++i) {
        // The rows go straight into the model, 60 of them, more than the 53 that loading accepts.
        // The addresses run in steps of one word from >8300 to >8376, and each takes six
        // characters and the closing zero, which fits the buffer of 8.
        CWatchModel::Row r;
        r.name = i == 0 ? "FIRST" : "";
        char address[8];
        std::snprintf(address, sizeof address, "@>%04X", 0x8300 + 2 * i);
        r.address = address;
        r.spec = "1,2,0";
        watch->Model().m_rows.push_back(r);
    }
    // The list is rebuilt from the model here; the report is compared below with the values the
    // list shows.
    watch->OnUpdate();
    CDocument* doc = watch->GetDocument();
    ASSERT_TRUE(doc->OnSaveDocument(folder / "vars.wtc.bak"));  // ".wtc" anywhere in the name
    ASSERT_TRUE(doc->OnSaveDocument(folder / "vars.txt"));
    std::vector<std::uint8_t> binary, report;
    ASSERT_TRUE(plat::ReadWholeFile(folder / "vars.wtc.bak", binary));
    ASSERT_TRUE(plat::ReadWholeFile(folder / "vars.txt", report));
    EXPECT_EQ(binary[0], 60);
    const std::string text(report.begin(), report.end());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 60);
    // Cuts out the first two lines: the inner find gives the first line end, the outer one starts
    // behind it and finds the second, and the last 2 takes that line end in. Fields are parted by
    // tabs, and a row without a name has six blanks in its place.
    EXPECT_EQ(text.substr(0, text.find("\r\n", text.find("\r\n") + 2) + 2),
              "FIRST\t@>8300\t" + watch->List()->topLevelItem(0)->text(3).toStdString() + "\r\n      \t@>8302\t" +
                  watch->List()->topLevelItem(1)->text(3).toStdString() + "\r\n");

    fs::copy_file(folder / "vars.wtc.bak", folder / "vars.wtc");
    CDocument* opened = kelvo->Docs().OpenFile(folder / "vars.wtc");
    ASSERT_TRUE(opened);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "Can only load the first 53 variables.");
    auto* back = dynamic_cast<CWatchView*>(opened->FirstView());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->List()->topLevelItemCount(), 53);
    EXPECT_EQ(back->List()->topLevelItem(0)->text(0), "FIRST");
    // The rows kept are the first 53, in their old order: row 52 has the address >8300 + 2 * 52 =
    // >8368.
    EXPECT_EQ(back->List()->topLevelItem(52)->text(1), "@>8368");
    EXPECT_EQ(back->List()->topLevelItem(0)->text(3), watch->List()->topLevelItem(0)->text(3));
}

TEST_F(WatchWindow, LinesResizeAndTheWorkspaceRecord) {
    CWatchView* watch = NewWatchWindow();
    ASSERT_TRUE(watch);
    int answer = 0;
    // The asker stands in for the question about the number of lines. It is static, so it holds
    // for every view, and it refers to a local variable; it must be taken out again before this
    // test ends.
    CView::SetLinesAsker([&answer](int) { return std::optional<int>(answer); });
    // One below and one above the accepted range of 1 to 53. A refused number leaves the 8 lines
    // as they were.
    for (int refused : {0, 54}) {
        answer = refused;
        watch->OnCommand(cmd::Lines);
        EXPECT_EQ(watch->GetLineCount(), 8) << refused;
    }
    answer = 53;
    watch->OnCommand(cmd::Lines);
    CView::SetLinesAsker(nullptr);
    EXPECT_EQ(watch->GetLineCount(), 53);
    EXPECT_EQ(watch->List()->height(), 53 * 14 + 30);
    CChildFrame* frame = watch->GetParentFrame();
    EXPECT_EQ(frame->size(), watch->List()->contentsRect().size() + QSize(40, 85));

    plat::CArchive out;
    ASSERT_TRUE(kelvo->Docs().SerializeWindows(out, folder));
    // SerializeWindows does not write the closing mark itself, so it is added here before the same
    // bytes are read back.
    out.WriteString("End");
    plat::CArchive in(out.Data());
    ASSERT_TRUE(kelvo->Docs().SerializeWindows(in, folder));
    auto* back = dynamic_cast<CWatchView*>(kelvo->Docs().FindByType("Watch")->FirstDocument()->FirstView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetLineCount(), 53);
    EXPECT_EQ(back->List()->height(), 53 * 14 + 30);
}

// "Peek argument n" of the Disassembly window on the demo's row with text: a right click on
// the row, then a click on the item.  Returns the address the watch dialog showed, after
// check looked at the dialog; the dialog closes with "Done".
std::string PeekFromTheDisassembly(WatchWindow& t, CAssmView* assm, const QString& text, int n,
                                   std::function<void(CWatchDlg&)> check = {}) {
    QTreeWidget* list = assm->List();
    int row = -1;
    for (int i = 0; i < list->topLevelItemCount() && row < 0; ++i)
        if (list->topLevelItem(i)->text(2) == text) row = i;
    // Failures come back as text, because the ASSERT macros work only in functions returning void.
    // The caller's comparison with the expected address then fails and shows how far the peek got.
    if (row < 0) return "no row " + text.toStdString();
    const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &e);
    QMenu* menu = assm->Commands()->Menu();
    if (!menu->isVisible()) return "no menu";
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QString("Peek argument %1").arg(n)) item = a;
    if (!item) return "no item";
    std::string seen = "no dialog";
    // The timer deletes itself after the dialog has come, and the QPointer turns null with it, so
    // the delete below does no harm then. If no dialog came, the timer still runs and its handler
    // refers to locals of this function, so it must be gone before the return.
    QPointer<QTimer> waiting = t.WhenDialogOpens([&](CWatchDlg& d) {
        seen = d.AddressEdit()->text().toStdString();
        if (check) check(d);
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    // The dialog is modal: once the click returns it has come and gone, or never came.
    delete waiting.data();
    return seen;
}

TEST_F(WatchWindow, PeekArgumentTwoOfTheDemosMoveOpensTheDialogOnR0) {
    CAssmView* assm = Open<CAssmView>("Assm");
    ASSERT_TRUE(assm);
    assm->GoTo(0, "0000");
    assm->Model().m_lines = 300;
    assm->OnUpdate();
    CDocTemplate* t = kelvo->Docs().FindByType("Watch");
    ASSERT_TRUE(t->Documents().empty());
    EXPECT_EQ(PeekFromTheDisassembly(*this, assm, "MOV  @>83A4,R0", 2, [](CWatchDlg& d) {
                  EXPECT_EQ(d.OkButton()->text(), "Watch");
                  EXPECT_EQ(d.CancelButton()->text(), "Done");
                  EXPECT_EQ(d.ValueEdit()->text().left(1), ">");
              }),
              "R0");
    ASSERT_EQ(t->Documents().size(), 1u);  // the show rule opened one Watch window
    auto* watch = dynamic_cast<CWatchView*>(t->FirstDocument()->FirstView());
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->List()->topLevelItemCount(), 0);  // "Done" adds nothing
    // An instruction with one operand has no second one: no dialog.
    EXPECT_EQ(PeekFromTheDisassembly(*this, assm, "CLR  @>83A0", 2), "no dialog");
    EXPECT_EQ(PeekFromTheDisassembly(*this, assm, "CLR  @>83A0", 1), "@>83A0");

    // With CURSOR lent to the disassembly the row reads @CURSOR, and the watch gets the
    // address the name stands for.
    AddRow(watch, "cursor", "@>83A4", true);
    // The disassembly takes up the new name only when it lists again. Without this the row would
    // still read @>83A4 and the search for @CURSOR would end in "no row".
    assm->OnUpdate();
    EXPECT_EQ(PeekFromTheDisassembly(*this, assm, "MOV  @CURSOR,R0", 1), "@>83A4");
}

TEST_F(WatchWindow, ScreenshotOfTheWindowAndItsDialog) {
    RunFrames(20);
    CWatchView* watch = NewWatchWindow();
    ASSERT_TRUE(watch);
    AddRow(watch, "frames", "@>83A0", true);
    AddRow(watch, "cursor", "@>83A4", true, CWatchModel::tDecWords);
    AddRow(watch, "", "V>0000", false, CWatchModel::tAscii);
    AddRow(watch, "", "W>0002", false, CWatchModel::tBinWords);
    watch->GetParentFrame()->move(10, 10);
    QImage shot;
    WhenDialog([&](CWatchDlg& d) {
        Type(d.NameEdit(), "keys");
        Type(d.AddressEdit(), "@>83A8");
        // Lets the event loop run so that pending painting is done before the pictures are taken.
        QTest::qWait(50);
        // Grabbing the main frame leaves out the dialog, which is a window of its own, so the two
        // pictures are taken apart and put together below.
        QImage frame = kelvo->Frame().grab().toImage();
        const QImage dialog = d.grab().toImage();
        // The offscreen platform draws no title bars: the dialog gets one painted.
        QPainter p(&frame);
        const QRect caption(620, 96, dialog.width(), 24);
        p.fillRect(caption, QColor(40, 110, 190));
        p.setPen(Qt::white);
        p.drawText(caption.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, d.windowTitle());
        p.drawImage(QPoint(620, 120), dialog);
        p.setPen(Qt::black);
        // The border goes round caption and dialog together, from y = 96 with 24 added to the
        // height, so the dialog's picture starts at 120. drawRect reaches one pixel past the width
        // and height it is given, hence the -1.
        p.drawRect(QRect(QPoint(620, 96), dialog.size() + QSize(0, 24)).adjusted(0, 0, -1, -1));
        shot = frame;
        Click(d.CancelButton());
    });
    Click(watch->Button("New"));
    const fs::path out = fs::path(SCREENSHOT_DIR) / "kelvo-watch.png";
    // Saving an image does not create folders. The check for a null image then catches the case
    // that the dialog never came up and its handler took no picture.
    fs::create_directories(out.parent_path());
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromStdString(out.string())));
}

}  // namespace
