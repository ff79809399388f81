/*
 * Shows a trace source as coloured lines and renders parts of it again on command. A reload runs
 * the filter dialog, reads the source, keeps its ranges in m_loaded and fills the control. Section
 * commands go the other way: they parse the hidden offsets of the selected lines, read the source
 * again and replace just those lines. The hidden offsets are therefore the only link from shown
 * text back to the source, and they stay hidden only while the control's background equals colour
 * 0.
 */
#include "kelvo/windows/trace/TraceView.h"

#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/resources/FixedFont.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/windows/trace/TraceDoc.h"
#include "kelvo/windows/trace/TraceFilterDlg.h"
#include "kelvo/windows/trace/TraceRtfFile.h"
#include "kelvo/windows/trace/TraceSourceFile.h"
#include "kelvo/windows/trace/TraceText.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace kelvo {

namespace {
constexpr int kInitialWidth = 400;
// The client area holds the control with this much room to its right and below it.
constexpr int kMargin = 4;
constexpr std::uint32_t kFilterHelp = 0x20000 + 179;  // "TraceFilterDlg"
}  // namespace

CTraceView::CTraceView(CDebuggerApp& app, CDocManager& docs) : m_app(app), m_docs(docs) {
    m_edit = new CTraceEdit(this);
    m_edit->setObjectName("trace");
    m_edit->setFont(FixedFont());
    m_edit->m_onContextMenu = [this](QPoint pos) { ShowContextMenu(pos); };
    // The line count is held both here and in m_settings.lines; OnInitialUpdate and ApplyLineCount
    // bring the two together again.
    m_lines = m_settings.lines;
}

CTraceDoc* CTraceView::Doc() const { return dynamic_cast<CTraceDoc*>(GetDocument()); }

int CTraceView::LineHeight() const {
    // Sixteen pixels a line, as the window was laid out for "Courier New" at 10 points and
    // its stand-in Liberation Mono. A fixed-pitch font of the machine's that is taller (Noto
    // Sans Mono gives 18 at 96 dpi) gets its own spacing instead: at 16 its lines would be
    // cut, so such a window is a little taller than the layout says.
    return std::max(16, m_edit->fontMetrics().lineSpacing());
}

// The height follows from the line count: 20 lines of 16 pixels make 320. The width never goes
// below 40.
void CTraceView::SizeControl(int width) {
    m_edit->setGeometry(0, 0, std::max(width, 40), LineHeight() * m_settings.lines);
}

void CTraceView::ApplyBackground() {
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Base, TraceQColor(m_settings.colours[0]));
    m_edit->setPalette(p);
}

// Makes one table with a row for each text block and a single cell in each row. It prints what the
// control holds now, edits and section renderings included, and does not read the source.
PrintContent CTraceView::PrintContents() {
    PrintBlock table;
    const QTextDocument* doc = m_edit->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        PrintCell cell;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid()) continue;
            // Runs in the background colour (the offsets) are not seen, and not printed.
            const QVariant colour = f.charFormat().property(kTraceColourProperty);
            if (colour.isValid() && colour.toInt() == 0) continue;
            // A cell has one colour, so the first visible run that has a foreground sets it for
            // the whole row.
            if (!cell.color.isValid() && f.charFormat().hasProperty(QTextFormat::ForegroundBrush))
                cell.color = f.charFormat().foreground().color();
            cell.text += f.text();
        }
        // The block after the last line end holds nothing.
        if (cell.text.isEmpty() && !b.next().isValid()) break;
        // Empty blocks before the last one still get a row, which keeps blank lines on paper.
        table.rows.push_back({std::move(cell)});
    }
    PrintContent c;
    c.blocks.push_back(std::move(table));
    return c;
}

void CTraceView::OnInitialUpdate() {
    m_lines = m_settings.lines;
    SizeControl(kInitialWidth);
    ApplyBackground();
    if (CChildFrame* f = GetParentFrame()) {
        f->FitToView();
        f->KeepInsideArea();  // in place before the display filter opens over it
    }
    // While a workspace loads, the settings are still to be read; Serialize does the reload after
    // them.
    if (!m_app.m_loadingWorkspace) Reload();
}

// Works outwards from the control's present size, so SizeControl has to come first. Without a
// frame, a control of 400 by 320 gives 412 by 354: 4 of margin each way, then 8 and 30 for the
// decoration.
QSize CTraceView::FrameSizeForContent() const {
    const CChildFrame* f = GetParentFrame();
    const QSize decoration = f ? f->size() - size() : QSize(8, 30);
    return m_edit->size() + QSize(kMargin, kMargin) + decoration;
}

void CTraceView::resizeEvent(QResizeEvent* event) {
    CView::resizeEvent(event);
    const QSize room = size() - QSize(kMargin, kMargin);
    // In a smaller area, such as that of a frame shrunk to almost nothing, the control keeps its
    // last size.
    if (room.width() >= 40 && room.height() >= 16) m_edit->resize(room);
}

// A minimized window only remembers the count. Otherwise the height changes and the width stays
// that of the client area less the margin.
void CTraceView::ApplyLineCount(int lines, bool minimized) {
    m_lines = m_settings.lines = lines;
    if (minimized) return;
    SizeControl(width() - kMargin);
}

// Tells the user itself when the source cannot be read, so callers just return on false. A view
// without a document fails silently.
bool CTraceView::ReadSource(std::string& out) const {
    CTraceDoc* doc = Doc();
    if (!doc) return false;
    if (ReadTraceSource(m_app, doc->Source(), out)) return true;
    plat::Prompt().Tell("Cannot open file " + doc->Source(), "Kelvo", plat::PromptIcon::Error);
    return false;
}

bool CTraceView::RunFilterDialog(TraceFilterData& data) {
    CTraceFilterDlg dlg(data, this);
    dlg.m_onHelp = [this] { m_app.WinHelp(kFilterHelp); };
    return dlg.exec() == QDialog::Accepted;
}

void CTraceView::Reload() {
    CTraceDoc* doc = Doc();
    if (!doc) return;
    TraceFilterData data;
    data.mode = TraceFilterData::Full;
    data.filter = m_settings.filter;
    data.colours = m_settings.colours;
    data.source = static_cast<int>(TraceSourceOf(doc->Source()));
    // Cancel leaves settings, source and shown text as they were, since the dialog works on a
    // copy.
    if (!RunFilterDialog(data)) return;
    m_settings.filter = data.filter;
    m_settings.colours = data.colours;
    // The dialog's number is a TraceSource value. File has no branch: the document then keeps the
    // name it has.
    if (data.source == static_cast<int>(TraceSource::Execution)) doc->SetSource(kExecutionSource);
    else if (data.source == static_cast<int>(TraceSource::Patches)) doc->SetSource(kPatchSource);
    LoadTrace();
    m_edit->moveCursor(QTextCursor::Start);
    m_edit->verticalScrollBar()->setValue(0);
    m_edit->horizontalScrollBar()->setValue(0);
}

void CTraceView::LoadTrace() {
    std::string source;
    // On failure the old text stays together with the ranges that belong to it.
    if (!ReadSource(source)) return;
    m_loaded = TraceRanges(source);
    ApplyBackground();
    FillTraceControl(*m_edit, source, m_loaded, m_settings.filter, m_settings.colours);
}

// Finds the selected lines and the stretch of source they stand for. A caret without a selection
// counts as its whole line, and a selection that ends at the very start of a line includes that
// line. With lines at offsets 100, 150 and 220, selecting the first two gives s = 100 and e = 220.
// There is no section when an offset it needs cannot be read from the text.
std::optional<CTraceView::Section> CTraceView::FindSection() const {
    const QTextCursor c = m_edit->textCursor();
    const QTextDocument* doc = m_edit->document();
    const QTextBlock first = doc->findBlock(c.selectionStart());
    const QTextBlock last = doc->findBlock(c.selectionEnd());
    const std::optional<std::uint32_t> s = TraceLineOffset(TraceBlockText(first));
    if (!s) return std::nullopt;
    Section sec{first.blockNumber(), last.blockNumber(), *s, std::nullopt};
    const QTextBlock next = last.next();
    // The empty paragraph after the last line is no line of its own.
    const bool atEnd = !next.isValid() || (!next.next().isValid() && next.text().isEmpty());
    if (!atEnd) {
        const std::optional<std::uint32_t> e = TraceLineOffset(TraceBlockText(next));
        if (!e) return std::nullopt;
        sec.e = *e;
    }
    return sec;
}

// Replaces the section's lines with what the given filter shows of the same stretch. Kinds that
// were hidden can come back because the lines are taken from the source and not from the control.
void CTraceView::RenderSection(std::uint16_t filter) {
    const std::optional<Section> sec = FindSection();
    if (!sec) return;
    std::string source;
    if (!ReadSource(source)) return;
    QTextDocument* doc = m_edit->document();
    QTextCursor cursor(doc);
    cursor.setPosition(doc->findBlockByNumber(sec->first).position());
    // The selection ends where the following line starts. Each inserted line brings its own
    // paragraph end, so that following line stays a paragraph by itself.
    if (sec->e) cursor.setPosition(doc->findBlockByNumber(sec->last + 1).position(), QTextCursor::KeepAnchor);
    else cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    // FilterSection may have just changed colour 0; the new offsets would be visible on the old
    // background.
    ApplyBackground();
    InsertTraceLines(cursor, source, SectionRanges(m_loaded, sec->s, sec->e, source.size()), filter,
                     m_settings.colours);
    // The cursor now stands behind the inserted lines with nothing selected, and the control's
    // caret follows it.
    m_edit->setTextCursor(cursor);
}

void CTraceView::Expand() { RenderSection(kTraceAllKinds); }

void CTraceView::Collapse() { RenderSection(m_settings.filter); }

void CTraceView::FilterSection() {
    // Asked before the dialog opens, so that no filter is chosen for a section that cannot be
    // rendered.
    if (!FindSection()) return;
    TraceFilterData data;
    data.mode = TraceFilterData::Section;
    data.filter = m_settings.filter;
    data.colours = m_settings.colours;
    data.source = static_cast<int>(TraceSourceOf(Doc() ? Doc()->Source() : std::string()));
    if (!RunFilterDialog(data)) return;
    // The colours are kept for the window but the filter is used once, so a later Collapse returns
    // to the window's filter.
    m_settings.colours = data.colours;
    RenderSection(data.filter);
}

std::string CTraceView::RichText() const {
    return TraceRtfDocument(TraceParagraphs(*m_edit->document()), m_settings.colours);
}

void CTraceView::Serialize(plat::CArchive& ar) {
    CView::Serialize(ar);
    m_settings.Serialize(ar);
    // A store ends here, and a failed read must not resize the window or open the filter dialog.
    if (ar.IsStoring() || ar.Failed()) return;
    // The control takes the line count in the frame the record placed; the frame keeps
    // the size it was stored with, as every other window's does.
    CChildFrame* f = GetParentFrame();
    ApplyLineCount(m_settings.lines, f && f->isMinimized());
    Reload();
}

bool CTraceView::OnCommand(int id) {
    switch (id) {
    case cmd::TraceReload: Reload(); return true;
    case cmd::TraceFilter: FilterSection(); return true;
    case cmd::TraceExpand: Expand(); return true;
    case cmd::TraceCollapse: Collapse(); return true;
    case cmd::TraceBacktrack: Backtrack(); return true;
    case cmd::TraceForward: Forward(); return true;
    case cmd::TracePeek: Peek(); return true;
    case cmd::TraceDisassembly: Disassembly(); return true;
    case cmd::TraceCount: Count(); return true;
    case cmd::EditFind: Find(); return true;
    case cmd::FindAgain: FindAgain(); return true;
    case cmd::EditCut: m_edit->cut(); return true;
    case cmd::EditCopy: m_edit->copy(); return true;
    case cmd::EditPaste: m_edit->paste(); return true;
    default: return CView::OnCommand(id);
    }
}

bool CTraceView::OnUpdateCommand(int id, CCmdUI& ui) {
    switch (id) {
    case cmd::TraceReload:
    case cmd::TraceFilter:
    case cmd::TraceExpand:
    case cmd::TraceCollapse:
    case cmd::TraceBacktrack:
    case cmd::TraceForward:
    case cmd::TracePeek:
    case cmd::TraceDisassembly:
    case cmd::TraceCount:
    case cmd::EditFind:
    case cmd::FindAgain:
    case cmd::EditCut:
    case cmd::EditCopy:
    case cmd::EditPaste:
        // Enabled whatever is selected: filter, expand and collapse do nothing by themselves when
        // there is no section.
        ui.Enable(true);
        return true;
    default:
        return CView::OnUpdateCommand(id, ui);
    }
}

}  // namespace kelvo
