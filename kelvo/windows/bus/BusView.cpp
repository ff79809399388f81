/*
 * Builds the Bus window's controls and carries rows, column widths and commands between them and
 * m_model, which holds the data. The row commands and Transmit share one path: an open cell editor
 * is taken first, the model is changed, and Push then brings the list into line with it. Widths
 * dragged by hand exist in the list alone until Pull copies them to the model, and a Push without
 * it sets the model's widths again. Refreshes enter through OnUpdate, which can run a script step,
 * and saved state through Serialize.
 */
#include "kelvo/windows/bus/BusView.h"

#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/resources/FieldWidth.h"
#include "kelvo/resources/FixedFont.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/windows/bus/BusDoc.h"
#include "kelvo/windows/common/CodePageText.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "kelvo/windows/common/RowMenu.h"
#include "kelvo/windows/memory/MemView.h"
#include "platform/Archive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>

namespace kelvo {

namespace {

// A push button's text with the style's margin and frame.
int TextWidth(const QPushButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    const QStyle* s = b->style();
    // The frame width counts twice, for the left and the right edge; the margin metric is added
    // once.
    return b->fontMetrics().horizontalAdvance(b->text()) + s->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) +
           2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
}

// The form's controls, from its dialog units (MS Sans Serif 8: 3/2 pixel across, 13/8 down).
constexpr int kListLeft = 10, kListTop = 74;
// What "Resize" adds around the list, and what "Lines..." keeps free of the client width.
constexpr int kFrameWidth = 37, kFrameHeight = 116, kLinesMargin = 25;

}  // namespace

// The flag starts off in each run, and the record that Serialize writes does not carry it.
bool& CBusView::SendFramePackets() {
    static bool flag = false;
    return flag;
}

// m_model is built on m_devices, so the header must keep declaring m_devices first: members are
// constructed in the order of declaration.
CBusView::CBusView(CDebuggerApp& app, CDocManager& docs)
    : m_app(app), m_docs(docs), m_devices(app.Simulator()), m_model(m_devices) {
    m_model.m_onCallEnd = [this] { m_app.ReactivateDevicePage(); };
    struct ButtonRow {
        const char* text;
        QRect at;
        void (CBusView::*run)();
    };
    const ButtonRow buttons[] = {{"New", {10, 15, 51, 23}, &CBusView::OnNew},
                                 {"Delete", {70, 16, 51, 23}, &CBusView::OnDelete},
                                 {"Transmit", {175, 16, 75, 23}, &CBusView::OnTransmit}};
    for (const ButtonRow& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(b.text);
        // At its place, as wide as the font needs for its text.
        button->setGeometry(QRect(b.at.topLeft(), b.at.size().expandedTo(QSize(TextWidth(button), 0))));
        // The member pointer is copied because the lambda outlives both the loop and the local
        // table that b refers to.
        auto run = b.run;
        connect(button, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
    }
    m_auto = new QCheckBox("Auto", this);
    m_auto->setGeometry(256, 19, std::max(70, m_auto->sizeHint().width()), 16);
    m_packets = new QCheckBox("Send frame packets", this);
    m_packets->setGeometry(448, 19, std::max(160, m_packets->sizeHint().width()), 16);
    connect(m_packets, &QCheckBox::toggled, this, [](bool on) { SendFramePackets() = on; });

    m_tabs = new QTabBar(this);
    m_tabs->setGeometry(kListLeft, 49, 370, 25);
    for (const BusFile::TabInfo& t : BusFile::kTabInfo) m_tabs->addTab(t.label);
    // Connected after the tabs are added: the first addTab already makes a tab current, and
    // ShowTab would then run before the list exists.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        // Push selects the model's tab while m_pushing is set; without this test that would call
        // ShowTab again from inside the Push.
        if (m_pushing || tab < 0) return;
        ShowTab(tab, true);
    });

    m_list = new QTreeWidget(this);
    m_list->setFont(FixedFont());
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    // A marker column narrowed by hand shows what fits of ">>" rather than an ellipsis.
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setColumnCount(BusFile::kColumns);
    // A width of 0 hides a column; 15-pixel columns must stay 15.
    m_list->header()->setMinimumSectionSize(0);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft);
    m_list->move(kListLeft, kListTop);
    m_list->setFixedSize(CBusModel::kListWidth, CBusModel::kListHeight);
    // Keys arrive at the list itself but mouse clicks at its viewport, so the filter has to watch
    // both.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_lines = m_model.m_lines;
    // The row marker, and the directions a frame's row shows.
    m_model.m_leastWidths[CBusModel::cMarker] = ColumnWidthFor(m_list, CBusModel::cMarker, {">>"});
    m_model.m_leastWidths[CBusModel::cDir] = ColumnWidthFor(m_list, CBusModel::cDir, {"Rd", "Wr", "Error"});
    m_model.WidenToLeastWidths();

    m_edit = MakeCellEditor(m_list);
    OnCellEditorKeys(
        m_edit, [this] { TakeEdit(); }, [this] { HideEditor(m_edit); }, [this] { TakeEdit(); });
    m_edit->installEventFilter(this);
    m_combo = new QComboBox(m_list->viewport());
    m_combo->setEditable(true);
    // A typed text stays in the field and is not added to the choices.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setFont(m_list->font());
    m_combo->setMaxVisibleItems(12);
    m_combo->hide();
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
    // A choice taken from the opened list ends the edit as Return does.
    connect(m_combo, &QComboBox::activated, this, &CBusView::ComboActivated);
    // A box left over a cell that scrolled away would edit a row it no longer covers.
    for (QScrollBar* bar : {m_list->verticalScrollBar(), m_list->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &CBusView::TakeEditors);

    OnRowContextMenu(m_list, [this](QTreeWidgetItem*, const QPoint& at) {
        // The item's state is worked out each time the menu opens. m_viewMemory is still null when
        // this is connected; BuildMenu sets it before the constructor ends.
        m_viewMemory->setEnabled(m_model.ViewMemoryEnabled());
        m_menu->popup(at);
    });
    BuildMenu();
    Push();
}

// Finds the button by the object name the constructor gave it, which is its text, such as
// "Transmit"; the result is null when no button has that name.
QPushButton* CBusView::Button(const char* text) const { return findChild<QPushButton*>(text); }

void CBusView::BuildMenu() {
    m_menu = new QMenu("Context", this);
    struct Item {
        const char* text;
        int id;
        void (CBusView::*run)();
    };
    const Item items[] = {{"Insert", cmd::BusInsert, &CBusView::OnInsert},
                          {"Delete", cmd::BusDelete, &CBusView::OnDeleteRow},
                          {"Jump here", cmd::BusJumpHere, &CBusView::OnJumpHere},
                          {nullptr, 0, nullptr},
                          {"View memory", cmd::BusViewMemory, &CBusView::OnViewMemory}};
    for (const Item& item : items) {
        // A null text stands for a separator and has neither an id nor a handler to connect.
        if (!item.text) {
            m_menu->addSeparator();
            continue;
        }
        QAction* a = m_menu->addAction(item.text);
        a->setData(item.id);
        auto run = item.run;
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
        if (item.id == cmd::BusViewMemory) m_viewMemory = a;
    }
}

void CBusView::Pull() {
    for (int c = 0; c < BusFile::kColumns; ++c)
        m_model.m_listWidths[static_cast<std::size_t>(c)] = m_list->columnWidth(c);
}

// Rows are added and removed at the end and the remaining items are reused, so selection and focus
// stay with a row's position, not with its contents. With 5 items and 3 model rows, the last two
// items go and the first three get new texts where these differ.
void CBusView::Push() {
    m_pushing = true;
    // This silences the list alone; the tab bar still signals, which is what m_pushing is for.
    QSignalBlocker block(m_list);
    const int n = m_model.RowCount();
    while (m_list->topLevelItemCount() > n) delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    while (m_list->topLevelItemCount() < n) m_list->addTopLevelItem(new QTreeWidgetItem);
    for (int r = 0; r < n; ++r) {
        QTreeWidgetItem* item = m_list->topLevelItem(r);
        for (int c = 0; c < BusFile::kColumns; ++c) {
            const QString text = Shown(m_model.Cell(r, c));
            if (item->text(c) != text) item->setText(c, text);
        }
    }
    QStringList headings;
    for (const std::string& h : m_model.m_headings) headings << Shown(h);
    m_list->setHeaderLabels(headings);
    for (int c = 0; c < BusFile::kColumns; ++c) {
        const int w = m_model.m_listWidths[static_cast<std::size_t>(c)];
        if (m_list->columnWidth(c) != w) m_list->setColumnWidth(c, w);
    }
    if (m_tabs->currentIndex() != m_model.m_tab) m_tabs->setCurrentIndex(m_model.m_tab);
    m_packets->setVisible(m_model.m_tab == BusFile::tUsbDc);
    m_pushing = false;
    update();
}

// The order matters: the open editor's row and column belong to the old tab, and so do the widths
// that Pull reads, so both must reach the model before it changes tabs. keep goes to the model as
// given.
void CBusView::ShowTab(int tab, bool keep) {
    TakeEditors();
    Pull();
    if (m_model.ShowTab(tab, keep) == CBusModel::ListSize::standard)
        m_list->setFixedSize(CBusModel::kListWidth, CBusModel::kListHeight);
    if (m_model.m_tab == BusFile::tUsbDc) {
        // Another Bus window may have changed the shared flag since this box was last set; the
        // blocker keeps the refresh from acting as a click.
        QSignalBlocker block(m_packets);
        m_packets->setChecked(SendFramePackets());
    }
    Push();
}

void CBusView::OnNew() {
    TakeEditors();
    // Passes -1 instead of a row, so the focused row plays no part here, unlike in OnInsert.
    m_model.InsertRow(-1);
    Push();
}

void CBusView::OnDelete() {
    TakeEditors();
    std::vector<bool> selected(static_cast<std::size_t>(m_model.RowCount()), false);
    // One flag per model row, by position: with 4 rows and the second and fourth selected, the
    // model gets false, true, false, true. The list must hold as many items as the model has rows,
    // which Push ensures.
    for (int r = 0; r < m_model.RowCount(); ++r) selected[static_cast<std::size_t>(r)] = m_list->topLevelItem(r)->isSelected();
    m_model.DeleteSelected(selected);
    Push();
}

void CBusView::OnTransmit() {
    TakeEditors();
    // The Push below would otherwise undo widths dragged since the last Pull.
    Pull();
    m_model.RunScript(true);
    Push();
}

// The focused row is the list's current item, which need not be selected; -1 means there is none.
// The row commands work on it, while OnDelete goes by the selection.
int CBusView::FocusedRow() const {
    QTreeWidgetItem* item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(item) : -1;
}

void CBusView::OnInsert() {
    TakeEditors();
    m_model.InsertAt(FocusedRow());
    Push();
}

void CBusView::OnDeleteRow() {
    TakeEditors();
    m_model.DeleteAt(FocusedRow());
    Push();
}

void CBusView::OnJumpHere() {
    TakeEditors();
    m_model.JumpHere(FocusedRow());
    Push();
}

void CBusView::OnViewMemory() {
    if (!m_model.ViewMemoryEnabled()) return;
    const int page = m_model.MemoryPage(FocusedRow());
    // A negative page means the row has no memory to show.
    if (page < 0) return;
    // The USB-SM card (device 3) shows its controller's endpoint buffer at >5000.
    if (CMemView* mem = MemoryWindowToShow(m_docs)) mem->ShowMemory(0, 0, 0x5000, 3, page);
}

// The line count is kept even for a minimized window, whose width says nothing about the room for
// the list. Otherwise a view 640 wide gives a list of 615, and one 90 wide gives the minimum of
// 100 instead of 65.
void CBusView::ApplyLineCount(int lines, bool minimized) {
    m_lines = lines;
    m_model.m_lines = lines;
    if (minimized) return;
    m_list->setFixedSize(std::max(100, width() - kLinesMargin), CBusModel::ListHeight(lines));
}

// A list of 500 by 200, for example, asks for a frame of 537 by 316.
QSize CBusView::FrameSizeForContent() const { return m_list->size() + QSize(kFrameWidth, kFrameHeight); }

void CBusView::OnInitialUpdate() {
    m_model.Initialize();
    m_lines = m_model.m_lines;
    // The list gets its size before the frame is fitted, because FrameSizeForContent is worked out
    // from it.
    m_list->setFixedSize(CBusModel::kListWidth, CBusModel::kListHeight);
    Push();
    if (CChildFrame* f = GetParentFrame()) f->FitToView();
    // A negative tab in the document means it brings no rows from a file. Otherwise they go to the
    // model, and the document's own list is emptied.
    if (auto* doc = dynamic_cast<CBusDoc*>(GetDocument()); doc && doc->m_tab >= 0) {
        m_model.TakeFileRows(doc->m_tab, doc->m_rows);
        doc->m_rows.clear();
        ShowTab(m_model.m_tab, false);
    }
}

void CBusView::OnUpdate() {
    // With Auto checked, a refresh runs a step when the simulated time differs from the one the
    // model recorded. An open cell editor is not taken here, so automatic steps do not cut off
    // typing.
    if (m_model.m_lastFrameNs != static_cast<std::uint64_t>(m_app.Simulator().m_timeNs) && m_auto->isChecked()) {
        Pull();
        m_model.RunScript(false);
        Push();
    }
}

void CBusView::Serialize(plat::CArchive& ar) {
    CView::Serialize(ar);
    // Takes an open edit and pulls the current widths before the record is filled from the model.
    if (ar.IsStoring()) ShowTab(m_model.m_tab, true);
    CBusModel::Record record{m_lines, m_model.m_tab, m_model.m_widths};
    record.Serialize(ar);
    // A failed load returns before anything is assigned, so the window keeps its lines, tab and
    // widths.
    if (ar.IsStoring() || ar.Failed()) return;
    m_lines = record.lines;
    m_model.m_lines = m_lines;
    m_model.m_widths = record.widths;
    // Stored widths may be too narrow for the marker and direction texts in the present font.
    m_model.WidenToLeastWidths();
    m_model.m_tab = record.tab;
    const CChildFrame* f = GetParentFrame();
    if (!f || !f->isMinimized())
        m_list->setFixedSize(std::max(100, width() - kLinesMargin), CBusModel::ListHeight(m_lines));
    ShowTab(m_model.m_tab, false);
}

}  // namespace kelvo
