/*
 * Shows the memory model in Qt widgets and passes the user's actions to it. Most handlers follow
 * one pattern: Pull copies the boxes and columns into the model, a model method does the work, and
 * Push copies the result back. Skipping the Pull would lose what the user has just typed, and
 * skipping the Push would leave old values on show. Undo and redo move the two data columns alone.
 * The line count follows the height of the window, and a new count reads the memory again.
 */
#include "kelvo/windows/memory/MemView.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/resources/FixedFont.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/windows/common/FieldBinding.h"
#include "kelvo/windows/common/ListControls.h"
#include "kelvo/windows/memory/MemColumnEdit.h"
#include "platform/UserPrompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace kelvo {

namespace {

constexpr char16_t kPlaceholderShown = 0x2022;  // how the edits show the placeholder

// The column texts hold CR LF line ends and 8-bit characters; the edits hold Unicode.
QString ToColumn(const std::string& s) {
    // The CR of each CR LF is dropped because the edits end lines with a bare LF. Push can then
    // compare this text directly with toPlainText().
    QString out;
    out.reserve(static_cast<qsizetype>(s.size()));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += c == CMemModel::kPlaceholder ? QChar(kPlaceholderShown) : QChar(c);
    }
    return out;
}

// The way back from ToColumn. A character beyond 127, the bullet included, becomes the
// placeholder, which the model reads as "keep the byte under it".
std::string FromColumn(const QString& q) {
    std::string out;
    for (QChar ch : q) {
        if (ch == '\n') out += "\r\n";
        else if (ch.unicode() < 128) out += static_cast<char>(ch.unicode());
        else out += static_cast<char>(CMemModel::kPlaceholder);
    }
    return out;
}

QPlainTextEdit* MakeColumn(QPlainTextEdit* e, int width) {
    e->setFont(FixedFont());
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The panes need no scroll bars: SizeColumns makes them tall enough for all the model's lines.
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setFixedWidth(width);
    e->document()->setDocumentMargin(2);
    return e;
}

// The bytes each scroll button moves; 0 checks the address and reads again.
constexpr int kScrollSteps[kScrollButtons] = {-128, -16, 0, 16, 128};

}  // namespace

CMemView::CMemView(CDebuggerApp& app) : m_app(app), m_model(app, app.Simulator()), m_copyFind(app) {
    m_copyFind.m_show = [this](int target, int space, int address, int device, int page) {
        ShowMemory(target, space, address, device, page);
    };
    // Reads again without a Pull, so the place comes from the model's fields and not from text
    // still being typed in the boxes.
    m_copyFind.m_refresh = [this] {
        m_model.Refresh(0);
        m_model.FormatDump();
        Push();
    };
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);
    m_target = new QComboBox(this);
    // The order of the items is the numbering of the model: Pull stores the index itself as
    // target, and does the same for the space and the text mode.
    m_target->addItems({"Simulation", "TI-99/4A"});
    m_space = new QComboBox(this);
    m_space->addItems({"CPU", "VDP", "GROM"});
    m_address = new QComboBox(this);
    m_address->setEditable(true);
    m_address->setMinimumWidth(76);
    m_device = new QComboBox(this);
    // The device list changes with the space: the box follows its widest entry.
    m_device->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_pageLabel = new QLabel(this);
    m_page = new QComboBox(this);
    m_page->setEditable(true);
    m_page->setMinimumWidth(64);
    m_textMode = new QComboBox(this);
    m_textMode->addItems({"Ascii", "Biased"});
    m_set = new QPushButton("Set", this);
    m_currentDevice = new QLabel("Current device", this);
    m_currentPage = new QLabel("Page #", this);

    grid->addWidget(m_target, 0, 0);
    grid->addWidget(m_space, 0, 1);
    grid->addWidget(m_address, 0, 2);
    grid->addWidget(new QLabel("Device:", this), 0, 3, Qt::AlignRight);
    grid->addWidget(m_device, 0, 4);
    grid->addWidget(m_pageLabel, 0, 5, Qt::AlignRight);
    grid->addWidget(m_page, 0, 6);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(new QLabel("Text:", this));
    row->addWidget(m_textMode);
    AddScrollButtons(this, row, [this](int i) { Scroll(kScrollSteps[i]); });
    row->addWidget(m_set);
    row->addStretch();
    grid->addLayout(row, 1, 0, 1, 3);
    grid->addWidget(m_currentDevice, 1, 4);
    grid->addWidget(m_currentPage, 1, 6);

    m_addresses = MakeColumn(new QPlainTextEdit(this), 56);
    m_addresses->setReadOnly(true);
    auto* hex = new CMemColumnEdit(CMemColumnEdit::hexDigits, this);
    auto* chars = new CMemColumnEdit(CMemColumnEdit::characters, this);
    m_hex = MakeColumn(hex, 400);
    m_chars = MakeColumn(chars, 150);
    KeepHistory(hex, CMemModel::Column::hex);
    KeepHistory(chars, CMemModel::Column::chars);
    auto* panes = new QHBoxLayout;
    panes->setSpacing(4);
    panes->addWidget(m_addresses);
    panes->addWidget(m_hex);
    panes->addWidget(m_chars);
    panes->addStretch();
    grid->addLayout(panes, 2, 0, 1, 8);
    // The empty column 7 and row 3 take the spare room, which keeps the fields and panes at the
    // top left.
    grid->setColumnStretch(7, 1);
    grid->setRowStretch(3, 1);
    SizeColumns();

    // A new space refills the lists but reads nothing. The old bytes stay on show until the next
    // read, and until then PlaceChange makes "Set" refuse. The signal is activated, which Qt sends
    // for a user's choice and not when Push sets the index.
    connect(m_space, &QComboBox::activated, this, [this] {
        Pull();
        m_model.FillLists();
        Push();
    });
    connect(m_device, &QComboBox::activated, this, [this] {
        Pull();
        m_model.DeviceChosen();
        Push();
    });
    connect(m_textMode, &QComboBox::activated, this, [this] {
        Pull();
        m_model.TextModeChosen();
        Push();
    });
    connect(m_set, &QPushButton::clicked, this, [this] { OnSet(); });
    // The old text has to be fetched before Pull overwrites it, since CheckAddress puts it back
    // when the new one holds nothing to read.
    OnFocusOut(m_address, [this] {
        const std::string before = m_model.m_address;
        Pull();
        m_model.CheckAddress(before);
        Push();
    });
    OnFocusOut(m_page, [this] {
        const std::string before = m_model.m_page;
        Pull();
        m_model.PageLostFocus(before);
        Push();
    });
    // Enter in the boxes that "=" reads is "=", as in the Disassembly window, where it is
    // the default button.  The text mode takes effect at once and keeps the columns' edits,
    // which "=" would drop; the columns take Enter themselves.
    if (auto* equals = findChild<QPushButton*>("=")) {
        EnterClicks(m_address, equals);
        EnterClicks(m_page, equals);
        for (QComboBox* list : {m_target, m_space, m_device}) EnterClicks(list, equals);
    }
    OnFocusOut(m_hex, [this] {
        Pull();
        m_model.TakeHexColumn();
        Push();
    });
    OnFocusOut(m_chars, [this] {
        Pull();
        m_model.TakeCharColumn();
        Push();
    });
}

void CMemView::Pull() {
    m_model.m_target = m_target->currentIndex();
    m_model.m_space = m_space->currentIndex();
    m_model.m_address = FieldText(m_address);
    m_model.m_device = m_device->currentIndex();
    m_model.m_page = FieldText(m_page);
    m_model.m_textMode = m_textMode->currentIndex();
    PullColumns();
}

// Apart from Pull because the edit history needs the two data columns alone: an undo must not take
// in a half-typed address.
void CMemView::PullColumns() {
    m_model.m_hexText = FromColumn(m_hex->toPlainText());
    m_model.m_charText = FromColumn(m_chars->toPlainText());
}

// The history is kept in the model, shared by both columns, so the edits call back here. The texts
// are pulled before each step: BeginEdit must store them as they were before the key, and an undo
// must save what is on show for the redo.
void CMemView::KeepHistory(CMemColumnEdit* column, CMemModel::Column kind) {
    CMemColumnEdit::History history;
    history.beforeEdit = [this, kind] {
        PullColumns();
        m_model.BeginEdit(kind);
    };
    history.undo = [this, column](bool redo) {
        PullColumns();
        if (redo ? m_model.Redo() : m_model.Undo()) ShowUndone(column);
    };
    history.can = [this](bool redo) { return redo ? m_model.CanRedo() : m_model.CanUndo(); };
    column->SetHistory(std::move(history));
}

// Shows the model's texts after an undo or redo. The cursor of the column it came from goes to the
// first difference: from "41 42" to "41 52" that is position 3.
void CMemView::ShowUndone(QPlainTextEdit* column) {
    for (QPlainTextEdit* e : {m_hex, m_chars}) {
        const QString was = e->toPlainText();
        const QString now = ToColumn(e == m_hex ? m_model.m_hexText : m_model.m_charText);
        if (was == now) continue;
        // The column undone from shows where its text changed; the other keeps its place.
        qsizetype at = e->textCursor().position();
        if (e == column) {
            at = 0;
            while (at < was.size() && at < now.size() && was[at] == now[at]) ++at;
        }
        {
            QSignalBlocker block(e);
            e->setPlainText(now);
        }
        QTextCursor c = e->textCursor();
        // The text may have become shorter than the old cursor position, so the position is held
        // to its end.
        c.setPosition(static_cast<int>(std::min(at, now.size())));
        e->setTextCursor(c);
    }
}

// The items of a list go in before its text or index, which refer to them. A list or column that
// has not changed is left alone, so that a Push does not disturb it.
void CMemView::Push() {
    SetFieldIndex(m_target, m_model.m_target);
    SetFieldIndex(m_space, m_model.m_space);
    std::vector<std::string> items;
    for (int i = 0; i < m_address->count(); ++i) items.push_back(m_address->itemText(i).toStdString());
    if (items != m_model.m_addressList) SetFieldItems(m_address, m_model.m_addressList);
    SetFieldText(m_address, m_model.m_address);
    items.clear();
    for (int i = 0; i < m_device->count(); ++i) items.push_back(m_device->itemText(i).toStdString());
    if (items != m_model.m_deviceList) SetFieldItems(m_device, m_model.m_deviceList);
    SetFieldIndex(m_device, m_model.m_device);
    items.clear();
    for (int i = 0; i < m_page->count(); ++i) items.push_back(m_page->itemText(i).toStdString());
    if (items != m_model.m_pageList) SetFieldItems(m_page, m_model.m_pageList);
    SetFieldText(m_page, m_model.m_page);
    SetFieldIndex(m_textMode, m_model.m_textMode);
    m_pageLabel->setText(QString::fromStdString(m_model.m_pageLabel));
    m_currentDevice->setText(QString::fromStdString(m_model.m_currentDevice));
    m_currentPage->setText(QString::fromStdString(m_model.m_currentPage));
    auto setColumn = [](QPlainTextEdit* e, const std::string& text) {
        const QString t = ToColumn(text);
        if (e->toPlainText() == t) return;
        // Without the blocker, setPlainText would send its change signals as if the user had
        // typed.
        QSignalBlocker block(e);
        e->setPlainText(t);
    };
    setColumn(m_addresses, m_model.m_addressText);
    setColumn(m_hex, m_model.m_hexText);
    setColumn(m_chars, m_model.m_charText);
}

// Moves the view by step bytes from the start of the last read. Step 0 is "=": it checks the
// address first, so a table name becomes a number before the read. Either way the read drops
// typing not yet written.
void CMemView::Scroll(int step) {
    const std::string before = m_model.m_address;
    Pull();
    if (step == 0) m_model.CheckAddress(before);
    m_model.Refresh(step);
    m_model.FormatDump();
    Push();
}

PrintContent CMemView::PrintContents() {
    PrintContent c;
    PrintBlock form = FormFromWidget(*this);
    if (!form.fields.empty()) c.blocks.push_back(std::move(form));
    PrintBlock table;
    const QStringList addresses = m_addresses->toPlainText().split('\n');
    const QStringList hex = m_hex->toPlainText().split('\n');
    const QStringList chars = m_chars->toPlainText().split('\n');
    // A column being edited may have more lines than the others, so the longest sets the count and
    // at() fills the gaps with empty text.
    const qsizetype lines = std::max({addresses.size(), hex.size(), chars.size()});
    for (qsizetype i = 0; i < lines; ++i) {
        auto at = [i](const QStringList& l) { return i < l.size() ? l[i] : QString(); };
        if (at(addresses).isEmpty() && at(hex).isEmpty() && at(chars).isEmpty()) continue;
        table.rows.push_back({{at(addresses), {}}, {at(hex), {}}, {at(chars), {}}});
    }
    c.blocks.push_back(std::move(table));
    return c;
}

// Push comes before the prompts, so the window shows the model's state while the message is open.
// The two refusals return early and leave the other windows alone.
void CMemView::OnSet() {
    Pull();
    const CMemModel::SetResult result = m_model.WriteBack();
    Push();
    // The edits stay on show: the user may put the box back or mend the line, or read again.
    if (result == CMemModel::SetResult::placeChanged) {
        plat::Prompt().Tell(m_model.PlaceChange(), "Kelvo", plat::PromptIcon::Warning);
        return;
    }
    if (result == CMemModel::SetResult::lineMismatch) {
        plat::Prompt().Tell(m_model.LineMismatch(), "Kelvo", plat::PromptIcon::Warning);
        return;
    }
    m_app.UpdateAllDocuments(true);
}

// The Pull matters for a negative target, which keeps the present one: the model has to know what
// the box holds now.
void CMemView::ShowMemory(int target, int space, int address, int device, int page) {
    Pull();
    m_model.ShowMemory(target, space, address, device, page);
    Push();
}

int CMemView::LineHeight() const {
    // Sixteen pixels a line, as the form was laid out for "Courier New" at 10 points and
    // its stand-in Liberation Mono; a taller fixed-pitch font of the machine's gets its own
    // line spacing instead, so that no line is cut and the panes grow a little.
    return std::max(16, m_hex->fontMetrics().lineSpacing());
}

void CMemView::SizeColumns() {
    // The 8 extra pixels come off again in resizeEvent. Eight lines of 16 pixels make panes 136
    // high.
    const int h = LineHeight() * m_model.m_lines + 8;
    for (QPlainTextEdit* e : {m_addresses, m_hex, m_chars}) e->setFixedHeight(h);
}

// SetLines has to come before SizeColumns, which takes the height from the model's count. The new
// read drops typing that was not written.
void CMemView::ApplyLineCount(int lines, bool) {
    m_lines = lines;
    m_model.SetLines(lines);
    SizeColumns();
    Pull();
    m_model.Refresh(0);
    m_model.FormatDump();
    Push();
}

QSize CMemView::FrameSizeForContent() const {
    const int width = m_addresses->width() + m_hex->width() + m_chars->width() + 60;
    const CChildFrame* f = GetParentFrame();
    // Once laid out, the frame ends just below the panes, so that its height gives back
    // the same line count.
    if (!f || m_hex->y() <= 0) return {width, m_hex->height() + 100};
    // The last two terms add what the frame takes around the view. The 4 is the gap that
    // resizeEvent subtracts, so the two must change together.
    return {width, m_hex->y() + m_hex->height() + 4 + f->height() - height()};
}

void CMemView::resizeEvent(QResizeEvent* event) {
    CView::resizeEvent(event);
    const CChildFrame* f = GetParentFrame();
    if (!f || !isVisible() || f->isMinimized() || m_hex->y() <= 0) return;
    // With a view 300 high and the panes at 60, 228 pixels remain, which gives 14 lines of 16. The
    // panes then end at 60 + 232 = 292.
    const int room = height() - m_hex->y() - 4 - 8;
    const int lines = std::clamp(room / LineHeight(), LineMin(), LineMax());
    // An unchanged count stops here, so that small changes of size neither read the memory again
    // nor drop the edits.
    if (lines != m_model.m_lines) ApplyLineCount(lines, false);
}

// The first Push must come before OnUpdate, whose Pull would otherwise copy boxes not yet filled
// into the model. The frame is fitted last, when the panes have their height.
void CMemView::OnInitialUpdate() {
    m_lines = m_model.m_lines;
    Push();
    OnUpdate();
    Pull();
    m_model.m_space = CMemModel::spCpu;
    m_model.FillLists();
    Push();
    SizeColumns();
    if (CChildFrame* f = GetParentFrame()) f->FitToView();
}

// Reads the place again, which also empties the undo history and drops typing not yet written.
void CMemView::OnUpdate() {
    Pull();
    m_model.Refresh(0);
    m_model.FormatDump();
    Push();
    update();
}

// Storing pulls first, so that the record holds what the boxes show. When loading, the model reads
// the memory at the stored place itself, and what remains is to size the panes and show the
// result.
void CMemView::Serialize(plat::CArchive& ar) {
    CView::Serialize(ar);
    if (ar.IsStoring()) Pull();
    m_model.Serialize(ar);
    if (ar.IsLoading()) {
        m_lines = m_model.m_lines;
        SizeColumns();
        Push();
    }
}

}  // namespace kelvo
