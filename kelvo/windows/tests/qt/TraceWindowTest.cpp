// The Trace window on the demo console with the execution trace on: what a reload shows,
// sections, Backtrack, the search, the requests to other windows, the files it saves and
// its workspace record; screenshots of the window and its two dialogs.
#include "kelvo/windows/tests/qt/DemoKelvo.h"

#include "kelvo/engine/CommandIds.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/windows/disassembly/AssmView.h"
#include "kelvo/windows/trace/TraceDoc.h"
#include "kelvo/windows/trace/TraceFilterDlg.h"
#include "kelvo/windows/trace/TraceFindDlg.h"
#include "kelvo/windows/trace/TraceModel.h"
#include "kelvo/windows/trace/TraceText.h"
#include "kelvo/windows/trace/TraceView.h"
#include "kelvo/windows/watch/WatchDlg.h"
#include "kelvo/ui/tests/MenuClick.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;
using namespace kelvo;
using demo_kelvo::OnNextDialog;

std::string ReadText(const fs::path& p) {
    std::vector<std::uint8_t> bytes;
    plat::ReadWholeFile(p, bytes);
    return std::string(bytes.begin(), bytes.end());
}

void ClickButton(QDialog& d, QDialogButtonBox::StandardButton which) {
    QPushButton* b = d.findChild<QDialogButtonBox*>()->button(which);
    ASSERT_TRUE(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The display filter: the boxes as the kinds' bits say, the source, then OK.
void AnswerFilter(std::optional<std::uint16_t> filter, int source = -1) {
    OnNextDialog<CTraceFilterDlg>([filter, source](CTraceFilterDlg& d) {
        if (filter)
            for (int k = 0; k < kTraceKinds; ++k) {
                QCheckBox* box = d.KindBox(k);
                const bool want = (*filter & TraceKinds()[static_cast<std::size_t>(k)].bit) != 0;
                if (box->isChecked() != want) QTest::mouseClick(box, Qt::LeftButton);
            }
        if (source >= 0) d.SourceCombo()->setCurrentIndex(source);
        ClickButton(d, QDialogButtonBox::Ok);
    });
}

std::string BlockText(const QTextBlock& b) { return TraceBlockText(b); }

int Instructions(CTraceView* v);

std::vector<std::string> Shown(CTraceView* v) {
    std::vector<std::string> out;
    for (QTextBlock b = v->Control()->document()->begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty()) out.push_back(BlockText(b));
    return out;
}

// The shown text without the invisible offsets.
std::vector<std::string> ShownLogLines(CTraceView* v) {
    std::vector<std::string> out;
    for (const std::string& l : Shown(v)) out.push_back(l.substr(0, l.size() - 10));
    return out;
}

int Instructions(CTraceView* v) {
    const std::vector<std::string> lines = Shown(v);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == '>'; }));
}

class TraceWindow : public demo_kelvo::WindowsOnDemo {
protected:
    void SetUp() override {
        WindowsOnDemo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The execution trace with instructions and CPU writes with their values.
        for (int s : {tsInstructions, tsCpuWrite, tsCpuValues, tsCpuPc, tsVdpWrite, tsVdpValues})
            app->m_traceLog.SetSwitch(s, 1);
        kelvo->Frame().RunCommand(cmd::TraceExecution);
        ASSERT_EQ(app->m_traceLog.m_on, 1);
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i) kelvo->Frame().RunCommand(cmd::Step);
    }
    CTraceView* OpenTrace(std::optional<std::uint16_t> filter = std::nullopt, int source = -1) {
        AnswerFilter(filter, source);
        return Open<CTraceView>("Trace");
    }
    void Menu(int id) {
        QAction* a = kelvo->Frame().Action(id);
        ASSERT_TRUE(a);
        kelvo->Frame().UpdateActions();
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    }
    // Selects the lines first to last (block numbers), as a drag over them does.
    static void SelectLines(CTraceView* v, int first, int last) {
        QTextDocument* doc = v->Control()->document();
        QTextCursor c(doc);
        c.setPosition(doc->findBlockByNumber(first).position());
        const QTextBlock end = doc->findBlockByNumber(last);
        c.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
        v->Control()->setTextCursor(c);
    }
    static int LineOf(CTraceView* v, const std::string& begins) {
        int n = 0;
        for (QTextBlock b = v->Control()->document()->begin(); b.isValid(); b = b.next(), ++n)
            if (BlockText(b).rfind(begins, 0) == 0) return n;
        return -1;
    }
    // A right click on a line, then a click on an item of the menu that opens.
    void ContextItem(CTraceView* v, int line, const char* item) {
        QTextEdit* edit = v->Control();
        const QTextBlock b = edit->document()->findBlockByNumber(line);
        QTextCursor c(b);
        const QPoint at = edit->cursorRect(c).center() + QPoint(4, 0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->viewport()->mapToGlobal(at));
        QApplication::sendEvent(edit->viewport(), &event);
        QMenu* menu = v->ContextMenu();
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->text() == item) {
                ASSERT_TRUE(a->isEnabled()) << item;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        ADD_FAILURE() << "no item " << item;
    }
    static bool ItemEnabled(QMenu* menu, const char* item) {
        for (QAction* a : menu->actions())
            if (a->text() == item) return a->isEnabled();
        return false;
    }
    // The small log of every kind, copied to small.txt and opened through File > Open.
    CTraceView* OpenSmallLog(std::optional<std::uint16_t> filter) {
        const fs::path file = folder / "small.txt";
        EXPECT_TRUE(fs::copy_file(std::string(TEST_SOURCE_DIR) + "/golden/trace-small.txt", file));
        AnswerFilter(filter);
        CDocument* doc = kelvo->Docs().OpenFile(file);
        return doc ? dynamic_cast<CTraceView*>(doc->FirstView()) : nullptr;
    }
};

TEST_F(TraceWindow, ReloadShowsTheLogInItsColoursWithInvisibleOffsets) {
    Step(6);
    CTraceView* v = OpenTrace();
    ASSERT_TRUE(v);
    const std::string log = ReadText(folder / "Trace.txt");
    const std::vector<std::string> shown = Shown(v);
    ASSERT_GE(shown.size(), 6u);
    std::size_t instructions = 0, writes = 0;
    int n = 0;
    for (QTextBlock b = v->Control()->document()->begin(); b.isValid(); b = b.next(), ++n) {
        if (b.text().isEmpty()) continue;
        const std::string text = BlockText(b);
        const std::optional<std::uint32_t> offset = TraceLineOffset(text);
        ASSERT_TRUE(offset) << text;
        const std::string line = text.substr(0, text.size() - 10);
        EXPECT_EQ(log.substr(*offset, line.size() + 2), line + "\r\n") << n;
        instructions += line[0] == '>';
        writes += line[0] == '@';
        // The line in its kind's colour, the offset in the background colour.
        auto it = b.begin();
        const QTextCharFormat f = it.fragment().charFormat();
        EXPECT_EQ(f.property(kTraceColourProperty).toInt(), TraceColourOf(line)) << line;
        EXPECT_EQ(f.foreground().color(), TraceQColor(DefaultTraceColours()[TraceColourOf(line)])) << line;
        QTextBlock::iterator lastFragment = it;
        for (; !it.atEnd(); ++it) lastFragment = it;
        EXPECT_EQ(lastFragment.fragment().text(), QString::fromStdString(text.substr(text.size() - 10)));
        EXPECT_EQ(lastFragment.fragment().charFormat().foreground().color(), QColor(255, 255, 255));
    }
    EXPECT_EQ(instructions, 6u);
    EXPECT_GT(writes, 0u);
    EXPECT_EQ(v->Control()->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(v->Control()->textCursor().position(), 0);
    EXPECT_EQ(log.find("_\r\n") + 3, log.size());  // the marker is in the file, not shown
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("_")), 0);

    // The window does not follow the log when the machine runs on.
    Step(2);
    EXPECT_EQ(Shown(v), shown);
    // Cancel on the display filter changes nothing.
    OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) { ClickButton(d, QDialogButtonBox::Cancel); });
    Menu(cmd::TraceReload);
    EXPECT_EQ(Shown(v), shown);
}

TEST_F(TraceWindow, CancellingTheFilterOfANewWindowLeavesItEmpty) {
    Step(2);
    OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) { ClickButton(d, QDialogButtonBox::Cancel); });
    CTraceView* v = Open<CTraceView>("Trace");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->Control()->document()->toPlainText().isEmpty());
    AnswerFilter(std::nullopt);
    Menu(cmd::TraceReload);
    EXPECT_EQ(Instructions(v), 2);
}

TEST_F(TraceWindow, ASmallLogRendersSavesAsRichTextAndCopiesAsText) {
    const fs::path file = folder / "small.txt";
    CTraceView* v = OpenSmallLog(kTraceAllKinds);
    ASSERT_TRUE(v);
    CDocument* doc = v->GetDocument();
    EXPECT_EQ(dynamic_cast<CTraceDoc*>(doc)->Source(), file.string());
    EXPECT_EQ(Shown(v).size(), 15u);
    EXPECT_EQ(ShownLogLines(v)[9], "Modified flag\\{a} = 0 -> 1");

    // Saved right after the reload, the rich text is the rendering byte for byte.
    ASSERT_TRUE(doc->OnSaveDocument(folder / "small.rtf"));
    EXPECT_EQ(ReadText(folder / "small.rtf"), ReadText(std::string(TEST_SOURCE_DIR) + "/golden/trace-small.rtf"));
    EXPECT_EQ(dynamic_cast<CTraceDoc*>(doc)->Source(), file.string());

    // Saved as text it is the source, marker included, and the window reads the copy.
    ASSERT_TRUE(doc->OnSaveDocument(folder / "copy.txt"));
    EXPECT_EQ(ReadText(folder / "copy.txt"), ReadText(std::string(TEST_SOURCE_DIR) + "/golden/trace-small.txt"));
    EXPECT_EQ(dynamic_cast<CTraceDoc*>(doc)->Source(), (folder / "copy.txt").string());
    // Saved onto the file it reads, it keeps the file whole.
    ASSERT_TRUE(doc->OnSaveDocument(folder / "copy.txt"));
    EXPECT_EQ(ReadText(folder / "copy.txt"), ReadText(file));

    // A source that is gone: its message, and nothing written.
    fs::remove(folder / "copy.txt");
    EXPECT_FALSE(doc->OnSaveDocument(folder / "again.txt"));
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "Cannot open file " + (folder / "copy.txt").string());
    EXPECT_FALSE(fs::exists(folder / "again.txt"));
}

TEST_F(TraceWindow, ASaveOfTheLiveTraceCopiesItAndAReloadThenReadsTheCopy) {
    Step(3);
    CTraceView* v = OpenTrace();
    ASSERT_TRUE(v);
    CDocument* doc = v->GetDocument();
    const std::string live = ReadText(folder / "Trace.txt");
    ASSERT_TRUE(doc->OnSaveDocument(folder / "saved.txt"));
    EXPECT_EQ(ReadText(folder / "saved.txt"), live);
    // Again onto the copy it now reads: the copy stays whole.
    ASSERT_TRUE(doc->OnSaveDocument(folder / "saved.txt"));
    EXPECT_EQ(ReadText(folder / "saved.txt"), live);
    Step(2);
    AnswerFilter(std::nullopt);
    Menu(cmd::TraceReload);
    EXPECT_EQ(Instructions(v), 3);  // the copy, not the log that ran on
    AnswerFilter(std::nullopt, 0);  // back to "Execution"
    Menu(cmd::TraceReload);
    EXPECT_EQ(Instructions(v), 5);
    // Onto the live log's own file: the file stays the log's.
    const std::string before = ReadText(folder / "Trace.txt");
    ASSERT_TRUE(doc->OnSaveDocument(folder / "Trace.txt"));
    EXPECT_EQ(ReadText(folder / "Trace.txt"), before);
    Step(1);
    EXPECT_GT(ReadText(folder / "Trace.txt").size(), before.size());  // the log writes on
}

TEST_F(TraceWindow, ExpandShowsHiddenLinesInTheirColoursAndCollapseHidesThem) {
    CTraceView* v = OpenSmallLog(std::nullopt);  // the default filter: no changes, edits, patches or loads
    ASSERT_TRUE(v);
    const std::vector<std::string> collapsed = ShownLogLines(v);
    ASSERT_EQ(collapsed.size(), 10u);
    EXPECT_EQ(collapsed[8], "Device conflict: 2 reading memory at 4000 ");
    EXPECT_EQ(collapsed[9], "typed by hand");

    // From the conflict line to the last one: the hidden lines come back, no marker.
    SelectLines(v, 8, 9);
    Menu(cmd::TraceExpand);
    std::vector<std::string> expanded = ShownLogLines(v);
    ASSERT_EQ(expanded.size(), 15u);
    EXPECT_EQ(expanded[9], "Modified flag\\{a} = 0 -> 1");
    EXPECT_EQ(expanded[13].substr(0, 11), "File loaded");
    EXPECT_EQ(expanded.back(), "typed by hand");
    const QTextBlock load = v->Control()->document()->findBlockByNumber(13);
    EXPECT_EQ(load.begin().fragment().charFormat().property(kTraceColourProperty).toInt(), 12);
    // The selection now covers the section's whole lines.
    EXPECT_EQ(v->Control()->textCursor().position(), v->Control()->document()->lastBlock().position());

    SelectLines(v, 8, 14);
    Menu(cmd::TraceCollapse);
    EXPECT_EQ(ShownLogLines(v), collapsed);

    // A section in the middle: the next line's offset ends it.
    SelectLines(v, 7, 7);
    ContextItem(v, 7, "Expand");
    expanded = ShownLogLines(v);
    ASSERT_EQ(expanded.size(), 10u);  // the breakpoint line hides nothing after it
    SelectLines(v, 8, 8);
    Menu(cmd::TraceExpand);
    EXPECT_EQ(ShownLogLines(v).size(), 10u + 5u);

    // Text without an offset is no section.
    QTextCursor c(v->Control()->document());
    c.insertText("typed\n");
    SelectLines(v, 0, 1);
    const auto before = Shown(v);
    Menu(cmd::TraceExpand);
    EXPECT_EQ(Shown(v), before);
}

TEST_F(TraceWindow, AWrappedLogShowsItsOlderPartFirstAndExpandsAcrossTheSeam) {
    // Newer lines, the marker, what is left of the older lines, the old marker.
    const std::string log = "Modified A = 1\r\n>0200\r\n_\r\n04 older\r\n>0106\r\nModified B = 2\r\n_\r\n";
    ASSERT_TRUE(plat::WriteFileAtomic(folder / "wrapped.txt", log));
    AnswerFilter(std::nullopt);
    CDocument* doc = kelvo->Docs().OpenFile(folder / "wrapped.txt");
    ASSERT_TRUE(doc);
    auto* v = dynamic_cast<CTraceView*>(doc->FirstView());
    ASSERT_TRUE(v);
    // What is left of an older line after the marker is not shown: the window starts at
    // the first whole line, in its own colour, with its own offset.
    EXPECT_EQ(ShownLogLines(v), (std::vector<std::string>{">0106", ">0200"}));
    EXPECT_EQ(TraceLineOffset(Shown(v)[0]), log.find(">0106"));
    EXPECT_EQ(v->Control()->document()->firstBlock().begin().fragment().charFormat().property(kTraceColourProperty).toInt(), 1);

    SelectLines(v, 0, 0);
    Menu(cmd::TraceExpand);
    EXPECT_EQ(ShownLogLines(v), (std::vector<std::string>{">0106", "Modified B = 2", "Modified A = 1", ">0200"}));
    // Backtrack and Forward over the older part run up to the seam and no further.
    SelectLines(v, 0, 1);
    Menu(cmd::TraceBacktrack);
    EXPECT_EQ(sim->m_pc, 0x0106);
    sim->m_pc = 0;
    SelectLines(v, 0, 1);
    Menu(cmd::TraceForward);
    EXPECT_EQ(sim->m_pc, 0x0106);
}

TEST_F(TraceWindow, TheFilterCommandRendersASectionWithTheDialogsChoiceInSectionMode) {
    CTraceView* v = OpenSmallLog(std::nullopt);
    ASSERT_TRUE(v);
    SelectLines(v, 0, 1);
    CTraceFilterDlg::SetColourAsker([](QColor& c, const TraceColours& customs, QWidget*) {
        EXPECT_EQ(customs[1], DefaultTraceColours()[1]);
        c = QColor(10, 20, 30);
        return true;
    });
    OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) {
        EXPECT_TRUE(d.ColourButton(0)->isHidden());
        EXPECT_TRUE(d.BackgroundLabel()->text().isEmpty());
        EXPECT_FALSE(d.SourceCombo()->isEnabled());
        QTest::mouseClick(d.KindBox(0), Qt::LeftButton);  // no instructions
        QTest::mouseClick(d.ColourButton(2), Qt::LeftButton);
        ClickButton(d, QDialogButtonBox::Ok);
    });
    Menu(cmd::TraceFilter);
    CTraceFilterDlg::SetColourAsker(nullptr);
    const std::vector<std::string> lines = ShownLogLines(v);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "G>6000   DST >8300,>1234");
    EXPECT_EQ(v->Settings().filter, kDefaultTraceFilter);  // the section's filter is not kept
    EXPECT_EQ(v->Settings().colours[2], (TraceRgb{10, 20, 30}));
    const QTextBlock gpl = v->Control()->document()->findBlockByNumber(0);
    EXPECT_EQ(gpl.begin().fragment().charFormat().foreground().color(), QColor(10, 20, 30));
}

TEST_F(TraceWindow, BacktrackOverACpuWritePutsTheOldValueBackAndThePc) {
    Step(8);
    CTraceView* v = OpenTrace();
    ASSERT_TRUE(v);
    const int write = LineOf(v, "@>");
    ASSERT_GE(write, 1) << "the demo wrote nothing in its first steps";
    const std::string line = BlockText(v->Control()->document()->findBlockByNumber(write));
    unsigned address = 0, oldValue = 0, newValue = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "@>%4xw = %4x -> %4x", &address, &oldValue, &newValue), 3) << line;
    unsigned firstPc = 0;
    ASSERT_EQ(std::sscanf(BlockText(v->Control()->document()->findBlockByNumber(0)).c_str(), ">%4x", &firstPc), 1);
    ASSERT_EQ(sim->ReadMemory(static_cast<int>(address), nullptr), newValue);
    SelectLines(v, 0, write);
    ContextItem(v, write, "Backtrack");
    EXPECT_EQ(sim->ReadMemory(static_cast<int>(address), nullptr), oldValue);
    EXPECT_EQ(sim->m_pc, firstPc);
    // Forward does it again.
    SelectLines(v, 0, write);
    Menu(cmd::TraceForward);
    EXPECT_EQ(sim->ReadMemory(static_cast<int>(address), nullptr), newValue);
}

TEST_F(TraceWindow, AColourButtonOffersTheFourteenColoursAsCustomColours) {
    Step(2);
    CTraceView* v = OpenTrace();
    ASSERT_TRUE(v);
    OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) {
        OnNextDialog<QColorDialog>([](QColorDialog& c) {
            for (int i = 0; i < kTraceColours; ++i)
                EXPECT_EQ(QColorDialog::customColor(i), TraceQColor(DefaultTraceColours()[i])) << i;
            c.setCurrentColor(QColor(1, 2, 3));
            c.accept();
        });
        QTest::mouseClick(d.ColourButton(1), Qt::LeftButton);
        EXPECT_EQ(d.Colours()[1], (TraceRgb{1, 2, 3}));
        ClickButton(d, QDialogButtonBox::Ok);
    });
    Menu(cmd::TraceReload);
    EXPECT_EQ(v->Settings().colours[1], (TraceRgb{1, 2, 3}));
    const QTextBlock first = v->Control()->document()->firstBlock();
    EXPECT_EQ(first.begin().fragment().charFormat().foreground().color(), QColor(1, 2, 3));
}

TEST_F(TraceWindow, BacktrackOverTheWholeStartPutsBackEveryWordItWrote) {
    Step(12);  // the demo's start, with MOVB *R1+ among its instructions
    CTraceView* v = OpenTrace();
    ASSERT_TRUE(v);
    // Each write's old value is what the last write to that word left, auto-increments of
    // registers included; the first write's old value is what Backtrack puts back.
    std::map<unsigned, unsigned> last, first;
    for (const std::string& line : ShownLogLines(v)) {
        unsigned address = 0, oldValue = 0, newValue = 0;
        if (std::sscanf(line.c_str(), "@>%4xw = %4x -> %4x", &address, &oldValue, &newValue) != 3) continue;
        if (last.count(address)) EXPECT_EQ(oldValue, last[address]) << line;
        else first[address] = oldValue;
        last[address] = newValue;
    }
    ASSERT_GE(first.size(), 3u);
    v->Control()->selectAll();
    Menu(cmd::TraceBacktrack);
    for (const auto& [address, value] : first)
        EXPECT_EQ(sim->ReadMemory(static_cast<int>(address), nullptr), value) << std::hex << address;
}

TEST_F(TraceWindow, FindGoesToAMatchOfTheTypeAndAsksBeforeSearchingFromTheTop) {
    CTraceView* v = OpenSmallLog(kTraceAllKinds);
    ASSERT_TRUE(v);
    v->GetParentFrame()->resize(500, 200);
    OnNextDialog<CTraceFindDlg>([](CTraceFindDlg& d) {
        EXPECT_EQ(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text(), "Find");
        QTest::keyClicks(d.TextField(), "8300");
        d.TypeCombo()->setCurrentIndex(4);  // CPU memory access
        ClickButton(d, QDialogButtonBox::Ok);
    });
    Menu(cmd::EditFind);
    const QTextCursor c = v->Control()->textCursor();
    EXPECT_FALSE(c.hasSelection());
    EXPECT_EQ(c.block().blockNumber(), 2);  // "@>8300w", not the GPL line before it
    EXPECT_EQ(c.positionInBlock(), 2);
    EXPECT_EQ(v->Control()->cursorForPosition(QPoint(2, 2)).block().blockNumber(), 2);  // the first visible line

    // The next one is past the end: the question, then from the top on Yes.
    prompt.Queue(plat::PromptAnswer::Yes);
    Menu(cmd::FindAgain);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Not found. Search from top?");
    EXPECT_EQ(v->Control()->textCursor().block().blockNumber(), 2);
    // Text found only in the invisible offsets is never found, and from the top nobody asks.
    OnNextDialog<CTraceFindDlg>([](CTraceFindDlg& d) {
        d.TextField()->setText("00000133");
        d.TypeCombo()->setCurrentIndex(0);
        ClickButton(d, QDialogButtonBox::Ok);
    });
    v->Control()->moveCursor(QTextCursor::Start);
    Menu(cmd::EditFind);
    EXPECT_EQ(prompt.asked.size(), 1u);
}

// Find with the caret at several places of a trace of the demo's start (no selection, so
// the search runs from the caret + 1 to the end): the caret is put by a click, Edit >
// "Find" is chosen from the menu bar, the dialog's button is clicked. Each case lands on
// the first "DEC" after the caret's position, which a plain search of the shown lines
// (their offsets left out) finds.
TEST_F(TraceWindow, FindFromTheCaretGoesToTheNextMatchWhereverTheCaretIs) {
    app->m_traceLog.SetSwitch(tsDisassembly, 1);
    Step(70);
    CTraceView* v = OpenTrace();
    ASSERT_TRUE(v);
    QTextEdit* edit = v->Control();
    QTextDocument* doc = edit->document();
    const QString all = doc->toPlainText();
    // Expected: the first match at or after from, outside the lines' invisible offsets.
    auto nextMatch = [&](int from) {
        for (int at = all.indexOf("DEC", from); at >= 0; at = all.indexOf("DEC", at + 1)) {
            const int lineStart = all.lastIndexOf('\n', at) + 1;
            const int hash = all.indexOf('#', lineStart);
            const int lineEnd = all.indexOf('\n', at);
            if (hash < 0 || hash > at || (lineEnd >= 0 && hash > lineEnd)) return at;
        }
        return -1;
    };
    const int first = nextMatch(0);
    ASSERT_GT(first, 0) << "no DEC in the trace";
    const int firstLine = doc->findBlock(first).blockNumber();
    ASSERT_GE(firstLine, 2);
    const int second = nextMatch(first + 1);
    ASSERT_GT(second, first);

    auto clickCaret = [&](int position) {
        QTextCursor c(doc);
        c.setPosition(position);
        edit->ensureCursorVisible();
        const QRect r = edit->cursorRect(c);
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 1, r.center().y()));
    };
    auto menuFind = [&] { ClickMenuItem(kelvo->Frame().menuBar(), "&Edit", "Find"); };
    const QTextBlock line0 = doc->firstBlock();
    const QTextBlock line1 = line0.next();
    const struct {
        const char* where;
        int caret;
        int found;
    } cases[] = {
        {"top of the text", 0, first},
        {"inside line 1", line0.position() + 3, first},
        {"end of line 1", line0.position() + line0.length() - 1, first},
        {"start of line 2", line1.position(), first},
        {"the line before the match", doc->findBlockByNumber(firstLine - 1).position() + 2, first},
        {"just before the match", first - 1, first},
        {"on the match's first letter", first, second},
        {"inside the match", first + 1, second},
    };
    for (const auto& c : cases) {
        clickCaret(c.caret);
        ASSERT_EQ(edit->textCursor().position(), c.caret) << c.where;
        ASSERT_FALSE(edit->textCursor().hasSelection()) << c.where;
        OnNextDialog<CTraceFindDlg>([](CTraceFindDlg& d) {
            d.TextField()->setText("DEC");
            d.TypeCombo()->setCurrentIndex(0);
            if (d.MatchCaseBox()->isChecked()) QTest::mouseClick(d.MatchCaseBox(), Qt::LeftButton);
            if (d.WholeWordBox()->isChecked()) QTest::mouseClick(d.WholeWordBox(), Qt::LeftButton);
            ClickButton(d, QDialogButtonBox::Ok);
        });
        const std::size_t asked = prompt.asked.size();
        menuFind();
        EXPECT_EQ(prompt.asked.size(), asked) << c.where << ": " << (prompt.asked.empty() ? "" : prompt.asked.back().text);
        EXPECT_EQ(edit->textCursor().position(), c.found) << c.where;
        EXPECT_FALSE(edit->textCursor().hasSelection()) << c.where;
    }
}

TEST_F(TraceWindow, FindAgainBeforeAnyFindAndAnEmptyTextStepThroughLinesOfTheType) {
    CTraceView* v = OpenSmallLog(kTraceAllKinds);
    ASSERT_TRUE(v);
    Menu(cmd::FindAgain);  // from the top, any line
    EXPECT_EQ(v->Control()->textCursor().block().blockNumber(), 0);
    Menu(cmd::FindAgain);
    EXPECT_EQ(v->Control()->textCursor().block().blockNumber(), 1);
    OnNextDialog<CTraceFindDlg>([](CTraceFindDlg& d) {
        d.TextField()->clear();
        d.TypeCombo()->setCurrentIndex(7);  // CRU operation
        ClickButton(d, QDialogButtonBox::Ok);
    });
    v->Control()->moveCursor(QTextCursor::Start);
    Menu(cmd::EditFind);
    EXPECT_EQ(v->Control()->textCursor().block().blockNumber(), 5);
    Menu(cmd::FindAgain);
    EXPECT_EQ(v->Control()->textCursor().block().blockNumber(), 6);
    prompt.Queue(plat::PromptAnswer::No);
    Menu(cmd::FindAgain);
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(v->Control()->textCursor().block().blockNumber(), 6);
}

TEST_F(TraceWindow, CountShowsTheKindsOfTheSelectedLines) {
    CTraceView* v = OpenSmallLog(kTraceAllKinds);
    ASSERT_TRUE(v);
    SelectLines(v, 4, 7);
    Menu(cmd::TraceCount);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].icon, plat::PromptIcon::Information);
    EXPECT_EQ(prompt.asked[0].text,
              "Assembly instructions: 0\nGpl instructions: 0\nCPU memory access: 0\nGROM access: 0\n"
              "VDP memory access: 1\nCRU operations: 2\nSkipped breakpoints: 1\nDevice conflicts: 0\n"
              "Manual changes: 0\nMemory edit: 0\nProgram patches: 0\nProgram load: 0");
}

TEST_F(TraceWindow, DisassemblyShowsTheLinesInstructionAndPeekTheAccessedAddress) {
    Step(4);
    CTraceView* v = OpenTrace();
    ASSERT_TRUE(v);
    const std::string first = BlockText(v->Control()->document()->findBlockByNumber(0));
    ASSERT_EQ(first[0], '>');
    ContextItem(v, 0, "Disassembly");
    CDocTemplate* assm = kelvo->Docs().FindByType("Assm");
    ASSERT_EQ(assm->Documents().size(), 1u);
    auto* a = dynamic_cast<CAssmView*>(assm->FirstDocument()->FirstView());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->LanguageCombo()->currentIndex(), 0);
    EXPECT_EQ(a->AddressCombo()->currentText().toStdString(), first.substr(1, 4));

    // On an access line Disassembly is greyed and Peek opens a Watch window's dialog on the
    // line's text up to its first blank; the caret goes to the line clicked.
    const int write = LineOf(v, "@>");
    ASSERT_GE(write, 0);
    const std::string access = BlockText(v->Control()->document()->findBlockByNumber(write));
    QTextEdit* edit = v->Control();
    QTextCursor c(edit->document()->findBlockByNumber(write));
    const QPoint at = edit->cursorRect(c).center() + QPoint(4, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->viewport()->mapToGlobal(at));
    QApplication::sendEvent(edit->viewport(), &event);
    ASSERT_TRUE(v->ContextMenu());
    EXPECT_FALSE(ItemEnabled(v->ContextMenu(), "Disassembly"));
    EXPECT_EQ(edit->textCursor().block().blockNumber(), write);
    v->ContextMenu()->close();
    std::string peeked;
    OnNextDialog<CWatchDlg>([&peeked](CWatchDlg& d) {
        peeked = d.AddressEdit()->text().toStdString();
        EXPECT_EQ(d.OkButton()->text(), "Watch");
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);  // "Done"
    });
    ContextItem(v, write, "Peek");
    std::string expression = access.substr(0, access.find(' '));
    for (char& ch : expression) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(peeked, expression);  // the Watch dialog upper-cases what it is given
    CDocTemplate* watch = kelvo->Docs().FindByType("Watch");
    ASSERT_EQ(watch->Documents().size(), 1u);
}

TEST_F(TraceWindow, DisassemblyOfAGplLineShowsGplCode) {
    CTraceView* v = OpenSmallLog(kTraceAllKinds);
    ASSERT_TRUE(v);
    ContextItem(v, 1, "Disassembly");  // "G>6000   DST >8300,>1234"
    CDocTemplate* assm = kelvo->Docs().FindByType("Assm");
    ASSERT_EQ(assm->Documents().size(), 1u);
    auto* a = dynamic_cast<CAssmView*>(assm->FirstDocument()->FirstView());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->LanguageCombo()->currentText(), "GPL");
    EXPECT_EQ(a->AddressCombo()->currentText(), "6000");
}

TEST_F(TraceWindow, TheWorkspaceRecordRestoresLinesFilterAndColoursAndAsksOncePerWindow) {
    Step(2);
    CTraceView* v = OpenTrace(0x8000);
    ASSERT_TRUE(v);
    v->Settings().colours[3] = {1, 2, 3};
    v->Settings().colours[13] = {9, 9, 9};
    int answer = 7;
    CView::SetLinesAsker([&answer](int) { return std::optional<int>(answer); });
    Menu(cmd::Lines);
    CView::SetLinesAsker(nullptr);
    EXPECT_EQ(v->Settings().lines, 7);
    EXPECT_EQ(v->Control()->height(), 7 * std::max(16, v->Control()->fontMetrics().lineSpacing()));
    AnswerFilter(std::nullopt);
    Open<CTraceView>("Trace");  // a second window

    plat::CArchive out;
    ASSERT_TRUE(kelvo->Docs().SerializeWindows(out, folder));
    out.WriteString("End");
    int dialogs = 0;
    for (int i = 0; i < 2; ++i)
        OnNextDialog<CTraceFilterDlg>([&dialogs](CTraceFilterDlg& d) {
            ++dialogs;
            ClickButton(d, QDialogButtonBox::Ok);
        });
    plat::CArchive in(out.Data());
    ASSERT_TRUE(kelvo->Docs().SerializeWindows(in, folder, &app->m_loadingWorkspace));
    EXPECT_EQ(dialogs, 2);
    CDocTemplate* t = kelvo->Docs().FindByType("Trace");
    ASSERT_EQ(t->Documents().size(), 2u);
    auto* back = dynamic_cast<CTraceView*>(t->Documents()[0]->FirstView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Settings().lines, 7);
    EXPECT_EQ(back->Settings().filter, 0x8000);
    EXPECT_EQ(back->Settings().colours[3], (TraceRgb{1, 2, 3}));
    EXPECT_EQ(back->Settings().colours[13], DefaultTraceColours()[13]);
    EXPECT_EQ(Shown(back).size(), 2u);  // instructions only
}

TEST_F(TraceWindow, ResizeFitsTheFrameToTheTextAndLinesRefusesNumbersOutOfRange) {
    CTraceView* v = OpenTrace();
    ASSERT_TRUE(v);
    const QSize control = v->Control()->size();
    EXPECT_EQ(control.width(), 400);
    EXPECT_EQ(control.height(), 24 * std::max(16, v->Control()->fontMetrics().lineSpacing()));
    v->GetParentFrame()->resize(700, 500);
    EXPECT_GT(v->Control()->width(), 600);  // the text grows with the frame
    for (int refused : {0, 51}) {
        CView::SetLinesAsker([refused](int) { return std::optional<int>(refused); });
        Menu(cmd::Lines);
        EXPECT_EQ(v->Settings().lines, 24) << refused;
    }
    CView::SetLinesAsker([](int) { return std::optional<int>(10); });
    Menu(cmd::Lines);
    CView::SetLinesAsker(nullptr);
    const QSize after = v->Control()->size();
    EXPECT_EQ(after.height(), 10 * std::max(16, v->Control()->fontMetrics().lineSpacing()));
    // Lines again keeps the width: the frame does not creep.
    CView::SetLinesAsker([](int) { return std::optional<int>(10); });
    Menu(cmd::Lines);
    CView::SetLinesAsker(nullptr);
    EXPECT_EQ(v->Control()->size(), after);
    Menu(cmd::Resize);
    EXPECT_EQ(v->Control()->size(), after);
}

TEST_F(TraceWindow, ScreenshotsOfTheWindowAndItsDialogs) {
    app->m_traceLog.SetSwitch(tsDisassembly, 1);
    Step(12);
    CTraceView* v = OpenTrace(kTraceAllKinds);
    ASSERT_TRUE(v);
    v->GetParentFrame()->move(0, 0);
    v->GetParentFrame()->resize(640, 420);
    const fs::path dir = SCREENSHOT_DIR;
    fs::create_directories(dir);
    QTest::qWait(30);
    ASSERT_TRUE(kelvo->Frame().grab().save(QString::fromStdString((dir / "kelvo-trace.png").string())));
    OnNextDialog<CTraceFilterDlg>([dir](CTraceFilterDlg& d) {
        d.grab().save(QString::fromStdString((dir / "kelvo-trace-filter.png").string()));
        ClickButton(d, QDialogButtonBox::Cancel);
    });
    Menu(cmd::TraceReload);
    OnNextDialog<CTraceFindDlg>([dir](CTraceFindDlg& d) {
        d.TextField()->setText("83");
        d.TypeCombo()->setCurrentIndex(3);
        d.grab().save(QString::fromStdString((dir / "kelvo-trace-find.png").string()));
        ClickButton(d, QDialogButtonBox::Cancel);
    });
    Menu(cmd::EditFind);
    for (const char* name : {"kelvo-trace.png", "kelvo-trace-filter.png", "kelvo-trace-find.png"})
        EXPECT_GT(fs::file_size(dir / name), 1000u) << name;
}

TEST_F(TraceWindow, TheEditItemsWorkOnTheTextAndPasteTakesPlainText) {
    Step(2);
    CTraceView* v = OpenTrace();
    ASSERT_TRUE(v);
    SelectLines(v, 0, 0);
    Menu(cmd::EditCopy);
    v->Control()->moveCursor(QTextCursor::End);
    Menu(cmd::EditPaste);
    const std::vector<std::string> lines = Shown(v);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], lines[0]);
    // The paste is undone from the keyboard; the reload before it is not.
    v->Control()->setFocus();
    QTest::keyClick(v->Control(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shown(v).size(), 2u);
    QTest::keyClick(v->Control(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shown(v).size(), 2u);
    // The active window prints.
    kelvo->Frame().UpdateActions();
    EXPECT_TRUE(kelvo->Frame().Action(cmd::FilePrint)->isEnabled());
}

}  // namespace
