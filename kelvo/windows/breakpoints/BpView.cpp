/*
 * Shows the breakpoints as a list with buttons, a display filter, a context menu and one cell
 * editor that moves to the clicked cell. The rows live in the model; the view fills the list from
 * them and passes commands on. Buttons and menu items that change breakpoints run inside Changing,
 * which marks the document when the rows differ afterwards. Refresh takes the check boxes into the
 * model, refills it and shows the rows. Where the model's filter is newer than the boxes on
 * screen, as after loading, ShowRows has to run before Refresh.
 */
#include "kelvo/windows/breakpoints/BpView.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/Document.h"
#include "kelvo/windows/breakpoints/BreakpointDlg.h"
#include "kelvo/windows/common/CodePageText.h"
#include "kelvo/windows/common/ListControls.h"
#include "kelvo/windows/common/RowMenu.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace kelvo {

namespace {

// The classic widths, grown where the font needs more for the widest texts: a read-write
// GROM breakpoint, a range on a page or a GROM base, and a count of -5, which counts up
// through all 32 bits.
const ListColumn kColumns[] = {{"BP", 30, {"*", "o"}},
                               {"Type", 50, {"GROM rw", "Mem rw"}},
                               {"Address", 80, {"0FFF:FFFF-FFFF", "9BFC:FFFF-FFFF"}},
                               {"Count", 40, {"FFFFFFFB"}},
                               {"Condition", 170}};
constexpr int kListWidth = 400;

}  // namespace

CBpView::CBpView(CDebuggerApp& app) : m_app(app), m_model(app) {
    // The form keeps its classic column widths: a small font lets the texts fit.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    auto* grid = new QVBoxLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    const std::pair<const char*, void (CBpView::*)()> kButtons[] = {
        {"New", &CBpView::OnNew},           {"Act/Inact", &CBpView::OnActInact}, {"Remove", &CBpView::OnRemove},
        {"Select all", &CBpView::OnSelectAll}, {"Refresh", &CBpView::Refresh}};
    for (const auto& [text, handler] : kButtons) {
        auto* b = new QPushButton(text, this);
        // Button() finds the buttons by this name, so a text changed here must change in the calls
        // below too.
        b->setObjectName(text);
        // handler refers into kButtons, which ends with the constructor; the lambda lives on and
        // needs a copy.
        auto h = handler;
        connect(b, &QPushButton::clicked, this, [this, h] { (this->*h)(); });
        buttons->addWidget(b);
    }
    buttons->addStretch();
    m_new = Button("New");
    m_actInact = Button("Act/Inact");
    m_new->setDefault(true);
    grid->addLayout(buttons);

    auto* filter = new QGroupBox("Display filter", this);
    auto* boxes = new QGridLayout(filter);
    boxes->setContentsMargins(4, 2, 4, 2);
    boxes->setHorizontalSpacing(6);
    boxes->setVerticalSpacing(0);
    int i = 0;
    for (const CBpModel::BoxInfo& b : CBpModel::kFormBoxes) {
        auto* box = new QCheckBox(b.text, filter);
        // Filed by box number, not by place on the form. Pull and ShowRows use each number below
        // boxCount, so kFormBoxes must name every one of them.
        m_boxes[b.box] = box;
        boxes->addWidget(box, i / 6, i % 6);
        ++i;
    }
    grid->addWidget(filter, 0, Qt::AlignLeft);

    m_list = MakeRowList(this, kColumns);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(m_list, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addStretch();
    m_list->installEventFilter(this);
    m_editor = MakeCellEditor(m_list);
    // Enter applies as "Act/Inact" does.
    OnCellEditorKeys(
        m_editor,
        [this] {
            // An edit that a refill dropped leaves nothing to apply: Enter only closes.
            if (m_model.EditPending()) OnActInact();
            else CloseEditor();
            m_list->setFocus();
        },
        [this] {
            CloseEditor();
            m_list->setFocus();
        },
        [this] { CloseEditor(); });

    connect(m_list, &QTreeWidget::itemClicked, this, &CBpView::OnClicked);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        m_list->setCurrentItem(item);
        Changing([&] {
            Pull();
            // The row number is taken while the item still exists; a refill of the list deletes
            // the items.
            m_model.Edit(m_list->indexOfTopLevelItem(item), Runner());
            UpdateAll();
        });
    });

    m_menu = new QMenu("Context", this);
    const std::pair<const char*, std::function<void(int)>> kItems[] = {
        {"Activate", [this](int r) { m_model.Activate(r, true); }},
        {"Inactivate", [this](int r) { m_model.Activate(r, false); }},
        {"Reset count", [this](int r) { m_model.ResetCount(r); }},
        {"No count", [this](int r) { m_model.NoCount(r); }},
        {"Edit...", [this](int r) { m_model.Edit(r, Runner()); }},
        {"Delete", [this](int r) { m_model.Remove({r}); }},
    };
    for (const auto& [text, run] : kItems) {
        auto go = run;
        connect(m_menu->addAction(text), &QAction::triggered, this, [this, go] {
            // The row is the current one when the menu item is chosen, and with none nothing
            // happens.
            const int row = CurrentRow();
            if (row < 0) return;
            Changing([&] {
                Pull();
                go(row);
                UpdateAll();
            });
        });
    }
    OnRowContextMenu(m_list, [this](QTreeWidgetItem*, const QPoint& at) { m_menu->popup(at); });
    SizeList();
    ShowRows();
}

QPushButton* CBpView::Button(const char* text) const { return findChild<QPushButton*>(text); }

// The function holds this view as the dialog's parent, so it must not outlive the view.
CBpService::DialogRunner CBpView::Runner() {
    return [this](CBreakpointDlgModel& d) { return CBreakpointDlg::Run(this, d); };
}

// Goes straight to the service: unlike the list's own commands, neither this nor DeleteBreakpoint
// refreshes the rows or marks the document.
int CBpView::EditBreakpoint(CBp* bp, int type, int address, int read, int write) {
    return m_model.Service().EditBreakpoint(bp, type, address, read, write, Runner());
}

void CBpView::DeleteBreakpoint(CBp* bp) { m_model.Service().DeleteBreakpoint(bp); }

void CBpView::Pull() {
    for (int b = 0; b < CBpModel::boxCount; ++b) m_model.m_boxes[static_cast<std::size_t>(b)] = m_boxes[static_cast<std::size_t>(b)]->isChecked() ? 1 : 0;
}

// Pull has to come first: ShowRows sets the check boxes from the model, and a box the user has
// just clicked would otherwise jump back.
void CBpView::Refresh() {
    Pull();
    m_model.Refresh();
    // A refill can drop the open edit; the editor must not stay over a cell it no longer belongs
    // to.
    if (!m_model.EditPending() && m_editor->isVisible()) CloseEditor();
    ShowRows();
}

void CBpView::ShowRows() {
    for (int b = 0; b < CBpModel::boxCount; ++b) {
        const QSignalBlocker block(m_boxes[static_cast<std::size_t>(b)]);
        m_boxes[static_cast<std::size_t>(b)]->setChecked(m_model.m_boxes[static_cast<std::size_t>(b)] != 0);
    }
    // The focused row stays where it was, so that the keyboard goes on from there.
    const int current = CurrentRow();
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    for (const CBpModel::Row& r : m_model.m_rows)
        items << new QTreeWidgetItem({Shown(r.mark), Shown(r.typeText), Shown(r.address), Shown(r.count), Shown(r.condition)});
    m_list->addTopLevelItems(items);
    // The refilled list may be shorter than the old row number. NoUpdate moves the focus without
    // selecting the row, as the selection was lost with the old items.
    if (current >= 0 && current < m_list->topLevelItemCount())
        m_list->setCurrentItem(m_list->topLevelItem(current), 0, QItemSelectionModel::NoUpdate);
}

// Rewrites one row in place after a cell edit, which keeps the selection that a full ShowRows
// would lose. A row outside the list or the model changes nothing.
void CBpView::ShowRow(int row) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item || row >= static_cast<int>(m_model.m_rows.size())) return;
    const CBpModel::Row& r = m_model.m_rows[static_cast<std::size_t>(row)];
    item->setText(CBpModel::cBp, Shown(r.mark));
    item->setText(CBpModel::cCount, Shown(r.count));
    item->setText(CBpModel::cCondition, Shown(r.condition));
}

std::vector<int> CBpView::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
}

int CBpView::CurrentRow() const {
    QTreeWidgetItem* item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(item) : -1;
}

void CBpView::UpdateAll() { m_app.UpdateAllDocuments(true); }

// Compares whole copies of the rows, so the command must bring m_rows up to date before it
// returns. A command that ends with the same rows leaves the document unmarked.
void CBpView::Changing(const std::function<void()>& command) {
    const std::vector<CBpModel::Row> before = m_model.m_rows;
    command();
    if (before != m_model.m_rows)
        if (CDocument* doc = GetDocument()) doc->SetModifiedFlag();
}

void CBpView::OnNew() {
    Changing([this] {
        Pull();
        m_model.New(Runner());
        UpdateAll();
    });
}

// Does two jobs: with an edit pending it applies the typed text to that row, otherwise it acts on
// the selected rows.
void CBpView::OnActInact() {
    Changing([this] {
        const bool visible = m_editor->isVisible();
        if (m_model.EditPending()) {
            const int row = m_model.EditRow();
            // Puts the typed text into m_editText for ActInact, so it has to run first; it also
            // hides the editor, which is why visible was read before.
            CloseEditor();
            m_model.ActInact({}, visible);
            ShowRow(row);
            return;
        }
        Pull();
        if (m_model.ActInact(SelectedRows(), false)) UpdateAll();
    });
}

void CBpView::OnRemove() {
    Changing([this] {
        Pull();
        m_model.Remove(SelectedRows());
        ShowRows();
        UpdateAll();
    });
}

void CBpView::OnSelectAll() {
    Pull();
    m_list->selectAll();
    m_list->setFocus();
}

void CBpView::OnClicked(QTreeWidgetItem* item, int column) {
    if (!item) return;
    OpenEditor(m_list->indexOfTopLevelItem(item), column);
}

// The model decides whether the cell can be edited and supplies the starting text; on a refusal
// the view stays as it was.
void CBpView::OpenEditor(int row, int column) {
    if (!m_model.OpenEditor(row, column)) return;
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    m_list->setCurrentItem(item);
    PlaceCellEditor(m_editor, m_list, item, column, Shown(m_model.m_editText));
    m_new->setDefault(false);
    // While a cell is edited, Act/Inact is the default button; CloseEditor gives that role back to
    // New.
    m_actInact->setDefault(true);
}

// Copies the text into the model even when the edit is given up. This alone changes no row;
// OnActInact calls the model afterwards to apply it.
void CBpView::CloseEditor() {
    m_model.m_editText = Typed(m_editor->text());
    m_editor->hide();
    m_actInact->setDefault(false);
    m_new->setDefault(true);
    update();
}

bool CBpView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        // The keyboard's way into the cells and the rows: F2 edits "Count", Shift+F2
        // "Condition", Enter edits the breakpoint, Delete removes the selected rows.
        auto* k = static_cast<QKeyEvent*>(event);
        const int row = CurrentRow();
        if (k->key() == Qt::Key_F2 && row >= 0) {
            OpenEditor(row, (k->modifiers() & Qt::ShiftModifier) ? CBpModel::cCondition : CBpModel::cCount);
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && row >= 0) {
            // Sends the mouse's signal, so that Enter takes the same path as a double click.
            emit m_list->itemDoubleClicked(m_list->topLevelItem(row), 0);
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            OnRemove();
            return true;
        }
    }
    return CView::eventFilter(watched, event);
}

void CBpView::SizeList() {
    // Wider than the classic list where the columns grew for the font, so that all of them show.
    const int width = std::max(kListWidth, ColumnsWidth(m_list) + 2 * m_list->frameWidth());
    // 14 pixels for a line and 22 besides: 10 lines make a height of 162.
    m_list->setFixedSize(width, 14 * m_model.m_lines + 22);
}

void CBpView::ApplyLineCount(int lines, bool minimized) {
    m_model.SetLines(lines);
    m_lines = m_model.m_lines;
    if (!minimized) SizeList();
    Refresh();
}

QSize CBpView::FrameSizeForContent() const {
    // The frame fits the list with the buttons and the filter above it.
    const CChildFrame* f = GetParentFrame();
    // What the frame adds around the view is the difference of their sizes; without a frame 8 by
    // 30 is assumed.
    const QSize decoration = f ? f->size() - size() : QSize(8, 30);
    const QSize form = layout() ? layout()->minimumSize() : QSize();
    return QSize(std::max(form.width(), m_list->width() + 8), m_list->y() + m_list->height() + 4) + decoration;
}

void CBpView::OnInitialUpdate() {
    m_lines = m_model.m_lines;
    SizeList();
    ShowRows();
    Refresh();
    if (CChildFrame* f = GetParentFrame()) f->FitToView();
}

void CBpView::OnUpdate() { Refresh(); }

void CBpView::Serialize(plat::CArchive& ar) {
    CView::Serialize(ar);
    // The model may lag behind the check boxes until Pull, so without it a filter just changed
    // would not be saved.
    if (ar.IsStoring()) Pull();
    m_model.Serialize(ar);
    if (ar.IsLoading()) {
        m_lines = m_model.m_lines;
        CChildFrame* f = GetParentFrame();
        if (!f || !f->isMinimized()) SizeList();
        // The order matters: ShowRows puts the loaded filter into the check boxes first, since
        // Refresh begins with Pull and would overwrite it with the old boxes.
        ShowRows();
        Refresh();
    }
}

}  // namespace kelvo
