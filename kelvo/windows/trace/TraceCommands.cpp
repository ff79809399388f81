// The Trace window's commands on lines: count, Backtrack and Forward, the text search,
// the peek and disassembly requests and the context menu.
#include "kelvo/windows/trace/TraceView.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "kelvo/windows/disassembly/AssmView.h"
#include "kelvo/windows/trace/TraceFindDlg.h"
#include "kelvo/windows/trace/TraceReplayModel.h"
#include "kelvo/windows/trace/TraceText.h"
#include "kelvo/windows/watch/WatchView.h"
#include "platform/UserPrompt.h"

#include <QAbstractTextDocumentLayout>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace kelvo {

namespace {

// Trace commands start from the text cursor of m_edit: its block or selection becomes plain lines
// through TraceBlockText, which go to the counter, the replay, or a watch or disassembly window.
// Find and FindAgain share m_find and both end in Search, which passes a hit to ShowFound to move
// the cursor and scroll. ShowContextMenu settles the cursor before it shows the menu, because Peek
// and Disassembly read their line from the cursor when they run.
constexpr std::size_t kLineRead = 255;
constexpr int kMenuLines = 50;  // lines from the first visible one the right click looks at
constexpr std::uint32_t kFindHelp = 0x20000 + 185;  // "TraceFindDlg"

// The '@' may come second, after a one-letter prefix, as in "G@>9800". An empty line is no access,
// which disables Peek after a click too far down.
bool IsAccessLine(const std::string& line) {
    return (!line.empty() && line[0] == '@') || (line.size() > 1 && line[1] == '@');
}

// A match guarantees at least one character, so Disassembly can read line[0].
bool IsInstructionLine(const std::string& line) {
    return line.rfind(">", 0) == 0 || line.rfind("G>", 0) == 0;
}

QTextBlock FirstVisibleBlock(const QTextEdit& edit) {
    return edit.cursorForPosition(QPoint(2, 2)).block();
}

}  // namespace


std::string CTraceView::StartLine() const {
    const QTextCursor c = m_edit->textCursor();
    const QTextBlock b = m_edit->document()->findBlock(c.selectionStart());
    return TraceBlockText(b).substr(0, kLineRead);
}

void CTraceView::Count() {
    const QTextCursor c = m_edit->textCursor();
    const QTextDocument* doc = m_edit->document();
    // The line holding the selection's end counts even when the end is at its first column. With
    // lines "ab" and "cd", selecting "ab" and its line break gives end 3, so two lines count;
    // Replay looks at position 2 and takes one.
    const int last = doc->findBlock(c.selectionEnd()).blockNumber();
    std::vector<std::string> lines;
    for (QTextBlock b = doc->findBlock(c.selectionStart()); b.isValid() && b.blockNumber() <= last; b = b.next())
        lines.push_back(TraceBlockText(b));
    plat::Prompt().Tell(TraceCountText(lines), "Kelvo", plat::PromptIcon::Information);
}

void CTraceView::Replay(bool forward) {
    const QTextCursor c = m_edit->textCursor();
    const QTextDocument* doc = m_edit->document();
    const int start = c.selectionStart(), end = c.selectionEnd();
    // To the line of the last selected character; a selection ending at 0 runs to the end.
    const QTextBlock last = end == 0 ? doc->lastBlock() : doc->findBlock(end > start ? end - 1 : start);
    std::vector<std::string> lines;
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.blockNumber() <= last.blockNumber(); b = b.next())
        lines.push_back(TraceBlockText(b));
    // The lines go in document order for both directions; only the flag tells them apart.
    ReplayTraceLines(m_app.Simulator(), lines, forward);
    m_app.UpdateAllDocuments(true);
}

void CTraceView::Peek() {
    const std::string line = StartLine();
    if (!IsAccessLine(line)) return;
    // "@>8300w = ..." peeks at "@>8300w", as the watch expressions read an access.
    const std::string expression = line.substr(0, line.find(' '));
    // Without a space in the line, find gives npos and the whole line is the expression.
    if (CWatchView* watch = WatchWindowToShow(m_docs)) watch->EditWatch(1, expression);
}

void CTraceView::Disassembly() {
    const std::string line = StartLine();
    if (!IsInstructionLine(line)) return;
    // The address ends at the first character outside this set: "G>6000 ..." gives "G>6000". The G
    // is then dropped and ">6000" goes to GoTo with 1; a line starting with ">" goes with 0.
    const std::size_t n = line.find_first_not_of("GVWU@>0123456789ABCDEF");
    const std::string address = line.substr(0, n);
    CAssmView* view = DisassemblyWindowToShow(m_docs);
    if (!view) return;
    if (line[0] == 'G') view->GoTo(1, address.substr(1));
    else view->GoTo(0, address);
}

bool CTraceView::RunFindDialog(TraceFindData& data) {
    CTraceFindDlg dlg(data, this);
    dlg.m_onHelp = [this] { m_app.WinHelp(kFindHelp); };
    return dlg.exec() == QDialog::Accepted;
}

void CTraceView::Find() {
    TraceFindData data;
    data.type = m_find.type;
    data.matchCase = (m_find.flags & TraceFindState::MatchCase) != 0;
    data.wholeWord = (m_find.flags & TraceFindState::WholeWord) != 0;
    data.text = QString::fromStdU16String(m_find.text);
    // The dialog works on a copy, so a cancel leaves m_find as the last search had it.
    if (!RunFindDialog(data)) return;
    m_find.type = data.type;
    m_find.flags = (data.matchCase ? TraceFindState::MatchCase : 0) |
                   (data.wholeWord ? TraceFindState::WholeWord : 0);
    m_find.text = data.text.toStdU16String();
    m_find.used = true;
    const QTextCursor c = m_edit->textCursor();
    // The unit of start and end depends on the text: line numbers when it is empty, character
    // positions otherwise. With empty text, no selection and the cursor in block 3 of 10, the
    // range is 3 to 9.
    if (m_find.text.empty()) {
        const QTextDocument* doc = m_edit->document();
        m_find.start = doc->findBlock(c.selectionStart()).blockNumber();
        m_find.end = c.hasSelection() ? doc->findBlock(c.selectionEnd()).blockNumber() : doc->blockCount() - 1;
    } else {
        m_find.start = c.selectionStart();
        m_find.end = c.selectionEnd();
    }
    Search(true);
}

void CTraceView::FindAgain() {
    if (!m_find.used) {
        // Before any Find: every line from the top.
        m_find = TraceFindState{};
        m_find.end = m_edit->document()->blockCount() - 1;
        m_find.used = true;
    }
    Search(false);
}

void CTraceView::Search(bool) {
    // Plain text has one '\n' per block break and UTF-16 units match cursor positions, so an index
    // found here can go straight to setPosition.
    const std::u16string shown = m_edit->document()->toPlainText().toStdU16String();
    int at = TraceSearch(shown, m_find);
    // A search that began at 0 has nothing above it, so it fails without the question. After a Yes
    // there is one more try, and a second miss is silent.
    if (at < 0 && m_find.start != 0) {
        if (plat::Prompt().Ask("Not found. Search from top?", "Kelvo", plat::PromptButtons::YesNo,
                               plat::PromptIcon::Question) != plat::PromptAnswer::Yes)
            return;
        m_find.start = 0;
        at = TraceSearch(shown, m_find);
    }
    if (at >= 0) ShowFound(at);
}

void CTraceView::ShowFound(int position) {
    QTextCursor c(m_edit->document());
    c.setPosition(position);
    m_edit->setTextCursor(c);
    // The line of the find becomes the first visible one.
    const QRectF r = m_edit->document()->documentLayout()->blockBoundingRect(c.block());
    // The scroll bar clamps the value, so a find near the end of the document may stay below the
    // top.
    m_edit->verticalScrollBar()->setValue(static_cast<int>(r.top()));
}

void CTraceView::ShowContextMenu(QPoint pos) {
    const QTextBlock first = FirstVisibleBlock(*m_edit);
    const QTextCursor at = m_edit->cursorForPosition(pos);
    std::string line;
    if (at.block().blockNumber() - first.blockNumber() < kMenuLines) {
        const QTextBlock b = at.block();
        QTextCursor c = m_edit->textCursor();
        const int lineStart = b.position();
        // A selection survives only if it covers the clicked line's start. With 45 to 90 selected,
        // a line starting at 60 keeps it; lines starting at 40 or 90 replace it with a bare
        // cursor.
        if (!(c.hasSelection() && c.selectionStart() <= lineStart && lineStart < c.selectionEnd())) {
            c.setPosition(lineStart);
            m_edit->setTextCursor(c);
        }
        line = TraceBlockText(b);
    }
    // popup returns at once, so the menu has to outlive this call; the previous one is freed here.
    delete m_menu;
    m_menu = new QMenu(this);
    struct Item {
        const char* text;
        void (CTraceView::*run)();
        bool enabled;
    };
    const Item items[] = {
        {"Expand", &CTraceView::Expand, true},
        {"Collapse", &CTraceView::Collapse, true},
        {"Filter...", &CTraceView::FilterSection, true},
        {"Backtrack", &CTraceView::Backtrack, true},
        {"Forward", &CTraceView::Forward, true},
        {"Peek", &CTraceView::Peek, IsAccessLine(line)},
        {"Disassembly", &CTraceView::Disassembly, IsInstructionLine(line)},
    };
    for (const Item& item : items) {
        QAction* a = m_menu->addAction(item.text);
        a->setEnabled(item.enabled);
        // Copied because the action fires after items has gone out of scope.
        const auto run = item.run;
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    }
    m_menu->popup(m_edit->viewport()->mapToGlobal(pos));
}

}  // namespace kelvo
