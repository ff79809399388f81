/*
 * Shows the rows of a Watch window in a list and turns buttons, menu items, keys and clicks into
 * calls on the model, which reads, parses and writes the values. Selection and focus live in the
 * list while the user works, so a command first calls Pull to copy them into the model, lets the
 * model act, then calls Push to bring the rows back to the screen. Commands that edit rows copy
 * them beforehand for NoteChanges, which marks the document modified. One editor box serves every
 * cell; the model's m_editRow, not the box's visibility, tells whether an edit is pending.
 */
#include "kelvo/windows/watch/WatchView.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/windows/common/CodePageText.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "kelvo/windows/common/ListControls.h"
#include "kelvo/windows/common/RowMenu.h"
#include "kelvo/windows/memory/MemView.h"
#include "kelvo/windows/watch/WatchDlg.h"
#include "kelvo/windows/watch/WatchDoc.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace kelvo {

namespace {

// The classic widths, grown where the font needs more for the change mark and the longest
// error text.
const ListColumn kColumns[] = {
    {"Name", 100}, {"Address", 200}, {"", 10, {"!"}}, {"Value", 200, {"- remote system error -"}}, {"", 0}};

constexpr int kListWidth = 530, kListTop = 34;
// The 14 per line must match the item height in the list's style sheet, set in the constructor.
// Eight lines give 8 * 14 + 30 = 142 pixels.
int ListHeight(int lines) { return lines * 14 + 30; }

// The "Format" items of menu 204, in their order, and the types they select.
struct FormatItem {
    const char* text;
    int type;
};
// Each text carries its own type, so the order of the menu can change without changing what an
// item selects.
const FormatItem kFormats[] = {{"Hex bytes", CWatchModel::tHexBytes},       {"Hex words", CWatchModel::tHexWords},
                               {"Decimal byte", CWatchModel::tDecBytes},    {"Decimal words", CWatchModel::tDecWords},
                               {"Binary bytes", CWatchModel::tBinBytes},    {"Binary words", CWatchModel::tBinWords},
                               {"Ascii", CWatchModel::tAscii},              {"Biased Ascii", CWatchModel::tBiased}};

// The model keeps the bytes of the ".wtc" file; the screen shows UTF-8.

constexpr std::uint32_t kDialogHelp = 0x20000 + 158;

}  // namespace

CWatchView::CWatchView(CDebuggerApp& app, CDocManager& docs)
    : m_app(app), m_docs(docs), m_model(app, app.Simulator()) {
    struct ButtonRow {
        const char* text;
        void (CWatchView::*run)();
    };
    // The text is also the button's object name, by which Button() finds "New" and "Set" below;
    // renaming one here means renaming it there.
    const ButtonRow buttons[] = {{"New", &CWatchView::OnNew},         {"Delete", &CWatchView::OnDelete},
                                 {"Up", &CWatchView::OnUp},           {"Down", &CWatchView::OnDown},
                                 {"Refresh", &CWatchView::OnRefresh}, {"Set", &CWatchView::OnSet}};
    // Each button is 64 wide with a gap of 4, so the left edges fall at 4, 72, 140, 208, 276 and
    // 344.
    int x = 4;
    for (const ButtonRow& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(b.text);
        button->setGeometry(x, 4, 64, 26);
        x += 68;
        // The array is local to the constructor, so the handler keeps its own copy of the member
        // pointer instead of a reference to the entry.
        auto run = b.run;
        connect(button, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
    }
    m_new = Button("New");
    m_set = Button("Set");
    SetDefault(m_new);

    m_list = MakeRowList(this, kColumns);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The spec column only mirrors the model's type and size record; the user sees its effect
    // through the value's format.
    m_list->setColumnHidden(CWatchModel::cSpec, true);
    m_list->header()->setStretchLastSection(false);
    m_list->setStyleSheet("QTreeView::item { height: 14px; padding: 0px; }");
    m_list->move(4, kListTop);
    m_list->setFixedSize(kListWidth, ListHeight(m_model.m_lines));
    m_list->installEventFilter(this);
    m_lines = m_model.m_lines;

    m_edit = MakeCellEditor(m_list);
    // Losing the focus keeps the edit pending, so that a click on "Set" still commits it.
    OnCellEditorKeys(
        m_edit, [this] { OnSet(); },
        [this] {
            // Cancelling hides the box and also clears m_editRow. Hiding alone would leave the
            // edit pending, and the next "Set" would still apply the abandoned text.
            HideEdit();
            m_model.m_editRow = -1;
            m_list->setFocus();
        },
        [this] { HideEdit(); });
    m_edit->installEventFilter(this);
    // A box left over a cell that scrolled away would edit a row it no longer covers.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { HideEdit(); });
    connect(m_list->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { HideEdit(); });

    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        CellClicked(m_list->indexOfTopLevelItem(item), column);
    });
    // The first click of the pair may already have opened the cell box, so it is hidden. The row
    // is made current because EditWatch takes the row to edit from the list's current item.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (!item) return;
        HideEdit();
        m_list->setCurrentItem(item);
        EditWatch(0, {});
    });
    OnRowContextMenu(m_list, [this](QTreeWidgetItem*, const QPoint& at) {
        Pull();
        m_menu->popup(at);
    });
    // The context handler above reads m_menu only when it runs, so the menu may be built after the
    // handler is connected.
    BuildMenu();
}

QPushButton* CWatchView::Button(const char* text) const { return findChild<QPushButton*>(text); }

// Exactly one button holds the default mark: "Set" while a cell box is open, "New" otherwise.
// Passing null would clear it on all of them.
void CWatchView::SetDefault(QPushButton* button) {
    for (QPushButton* b : findChildren<QPushButton*>()) b->setDefault(b == button);
}

void CWatchView::BuildMenu() {
    m_menu = new QMenu("Context", this);
    connect(m_menu->addAction("View memory"), &QAction::triggered, this, &CWatchView::OnViewMemory);
    QMenu* format = m_menu->addMenu("Format");
    for (const FormatItem& f : kFormats) {
        const int type = f.type;
        connect(format->addAction(f.text), &QAction::triggered, this, [this, type] { SetDisplayType(type); });
    }
    // Rereads the focused row only, while the "Refresh" button rereads all rows.
    connect(m_menu->addAction("Refresh"), &QAction::triggered, this, [this] {
        Pull();
        RefreshRow(m_model.m_focus);
    });
    connect(m_menu->addAction("Edit..."), &QAction::triggered, this, [this] { EditWatch(0, {}); });
    connect(m_menu->addAction("Delete"), &QAction::triggered, this, &CWatchView::OnDeleteFocused);
}

// Copies selection and focus from the list into the model. The list and the model can differ in
// length before a Push, so only the rows both have are copied, and a focus beyond the model's rows
// becomes -1, meaning none.
void CWatchView::Pull() {
    const int n = std::min<int>(m_list->topLevelItemCount(), static_cast<int>(m_model.m_rows.size()));
    for (int i = 0; i < n; ++i) m_model.m_rows[i].selected = m_list->topLevelItem(i)->isSelected();
    const int focus = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    m_model.m_focus = focus < static_cast<int>(m_model.m_rows.size()) ? focus : -1;
}

// Makes the list match the model: first the number of items, then texts and keys, then focus and
// selection. The list's own signals are blocked meanwhile, so filling it does not look like user
// action. Callers Pull before changing the model, otherwise this would overwrite a newer selection
// with the model's old one.
void CWatchView::Push() {
    QSignalBlocker block(m_list);
    const int n = static_cast<int>(m_model.m_rows.size());
    while (m_list->topLevelItemCount() > n) delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    while (m_list->topLevelItemCount() < n) m_list->addTopLevelItem(new QTreeWidgetItem);
    QItemSelectionModel* selection = m_list->selectionModel();
    for (int i = 0; i < n; ++i) {
        const CWatchModel::Row& r = m_model.m_rows[i];
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        for (int c = CWatchModel::cName; c <= CWatchModel::cSpec; ++c) {
            const QString text = Shown(m_model.CellText(i, c));
            if (item->text(c) != text) item->setText(c, text);
        }
        item->setData(0, Qt::UserRole, QVariant::fromValue<quint32>(r.key));
    }
    if (m_model.m_focus >= 0 && m_model.m_focus < n)
        selection->setCurrentIndex(m_list->model()->index(m_model.m_focus, 0), QItemSelectionModel::NoUpdate);
    // Selection comes last, row by row from the model. Setting the current index with NoUpdate
    // above keeps the focus from selecting anything itself, so a focused row can stay unselected.
    for (int i = 0; i < n; ++i) m_list->topLevelItem(i)->setSelected(m_model.m_rows[i].selected);
}

// Opens the box over a cell. BeginEdit refuses columns other than Address and Value and rows that
// do not exist, including the -1 of an item not found, so the item used below is present.
void CWatchView::CellClicked(int row, int column) {
    Pull();
    if (!m_model.BeginEdit(row, column)) return;
    PlaceCellEditor(m_edit, m_list, m_list->topLevelItem(row), column, Shown(m_model.CellText(row, column)));
    SetDefault(m_set);
}

// Takes the rows as they were before the command. A command that ends with the same saved
// contents, such as a cancelled dialog, leaves the document unmodified.
void CWatchView::NoteChanges(const std::vector<CWatchModel::Row>& before) {
    // Values and marks are read again at every refresh; only what the file keeps counts.
    if (!CWatchModel::SameSaved(before, m_model.m_rows))
        if (CDocument* doc = GetDocument()) doc->SetModifiedFlag();
}

// Takes the box off the screen but leaves m_editRow alone, so the edit can still be committed.
// Only the cancel handler in the constructor drops it from this class.
void CWatchView::HideEdit() {
    if (m_edit->isVisible()) m_edit->hide();
    SetDefault(m_new);
    update();
}

// Returning true consumes the event, so the list does not also act on a key handled here. Other
// events go on to the base class.
bool CWatchView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // The second click of a double click lands on the box the first one opened.
            HideEdit();
            EditWatch(0, {});
            return true;
        }
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        // The keyboard's ways to the mouse's commands: Enter edits the row as a double
        // click does, F2 edits its value in place (Shift+F2 its address), Delete deletes.
        auto* key = static_cast<QKeyEvent*>(event);
        QTreeWidgetItem* current = m_list->currentItem();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current) {
            EditWatch(0, {});
            return true;
        }
        if (key->key() == Qt::Key_F2 && current) {
            const bool address = key->modifiers() & Qt::ShiftModifier;
            CellClicked(m_list->indexOfTopLevelItem(current), address ? CWatchModel::cAddress : CWatchModel::cValue);
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            OnDelete();
            return true;
        }
    }
    return CView::eventFilter(watched, event);
}

// Runs for the button and for Enter in the box. The box may already be hidden, because clicking
// the button takes its focus; its text is still there and m_editRow still names the row.
void CWatchView::OnSet() {
    const std::vector<CWatchModel::Row> before = m_model.m_rows;
    if (m_model.m_editRow < 0) return;
    const std::string text = Typed(m_edit->text());
    HideEdit();
    Pull();
    m_model.CommitEdit(text);
    Push();
    // A value refused stays in its box over the row, for a second "Set".
    if (m_model.EditPending()) {
        const int row = m_model.m_editRow;
        PlaceCellEditor(m_edit, m_list, m_list->topLevelItem(row), m_model.m_editColumn, Shown(text));
        SetDefault(m_set);
    }
    NoteChanges(before);
}

void CWatchView::OnDelete() {
    const std::vector<CWatchModel::Row> before = m_model.m_rows;
    Pull();
    m_model.DeleteSelected();
    // Rows below a deleted one move up, so a box left open would cover a different row.
    HideEdit();
    Push();
    NoteChanges(before);
}

void CWatchView::OnDeleteFocused() {
    const std::vector<CWatchModel::Row> before = m_model.m_rows;
    Pull();
    // Removes the focused row alone, even when others are selected, unlike the "Delete" button and
    // key.
    m_model.DeleteFocused();
    HideEdit();
    Push();
    NoteChanges(before);
}

void CWatchView::OnUp() {
    const std::vector<CWatchModel::Row> before = m_model.m_rows;
    m_list->setFocus();
    Pull();
    m_model.MoveUp();
    HideEdit();
    Push();
    NoteChanges(before);
}

void CWatchView::OnDown() {
    const std::vector<CWatchModel::Row> before = m_model.m_rows;
    m_list->setFocus();
    Pull();
    m_model.MoveDown();
    HideEdit();
    Push();
    NoteChanges(before);
}

void CWatchView::OnRefresh() {
    Pull();
    m_model.RefreshAll();
    Push();
}

void CWatchView::RefreshRow(int row) {
    m_model.RefreshRow(row);
    Push();
}

void CWatchView::SetDisplayType(int type) {
    const std::vector<CWatchModel::Row> before = m_model.m_rows;
    Pull();
    m_model.SetDisplayType(type);
    Push();
    NoteChanges(before);
}

// MemoryTarget fills the five values from the focused row and fails for a row that does not name
// memory, such as a plain value; no Memory window is then looked up.
void CWatchView::OnViewMemory() {
    Pull();
    int target = 0, space = 0, address = 0, device = 0, page = -1;
    if (!m_model.MemoryTarget(target, space, address, device, page)) return;
    if (CMemView* mem = MemoryWindowToShow(m_docs)) mem->ShowMemory(target, space, address, device, page);
}

// Edits the focused row when isNew is 0, otherwise creates a row, with the expression as its
// starting address if one is given. Names lent by rows of any Watch window are replaced by
// addresses first, since the evaluator cannot read them.
void CWatchView::EditWatch(int isNew, const std::string& expression) {
    const std::vector<CWatchModel::Row> before = m_model.m_rows;
    Pull();
    CWatchModel::DialogData d;
    if (!isNew) {
        if (!m_model.DialogForRow(d)) return;
    } else {
        d = m_model.DialogForNew(CWatchModel::ReplaceNames(expression, AllLenders(m_docs)));
    }
    // Each pass builds a new dialog from d, so d carries what the user typed from one pass to the
    // next. "Read" fills in the value and shows the dialog again; OK, a "Set" that is not refused,
    // and cancelling end the loop.
    for (;;) {
        CWatchDlg dlg(d, this);
        dlg.m_onHelp = [this] { m_app.WinHelp(kDialogHelp); };
        const int result = dlg.exec();
        d = dlg.Data();
        if (result == CWatchDlg::kRead) {
            m_model.ReadIntoDialog(d);
            continue;
        }
        if (result == QDialog::Accepted) m_model.ApplyOk(d, isNew != 0);
        // A value refused opens the dialog again with everything the user typed.
        else if (result == CWatchDlg::kSet && m_model.ApplySet(d, isNew != 0) == CWatchModel::kSetRefused) continue;
        break;
    }
    Push();
    NoteChanges(before);
}

std::vector<CWatchView*> CWatchView::AllViews(const CDocManager& docs) {
    std::vector<CWatchView*> out;
    if (CDocTemplate* t = docs.FindByType("Watch"))
        for (CDocument* d : t->Documents())
            for (CView* v : d->Views())
                if (auto* w = dynamic_cast<CWatchView*>(v)) out.push_back(w);
    return out;
}

// The pointers lead into the models' own row lists, so use them at once: adding, removing or
// moving rows can leave them stale.
std::vector<const CWatchModel::Row*> CWatchView::AllLenders(const CDocManager& docs) {
    std::vector<const CWatchModel::Row*> out;
    for (CWatchView* w : AllViews(docs)) w->m_model.Lenders(out);
    return out;
}

// Sets the view's and the model's line counts together. A minimized window keeps only the number,
// as its width says nothing about the list's; otherwise the list gets the view's width less 28,
// but at least 100.
void CWatchView::ApplyLineCount(int lines, bool minimized) {
    m_lines = lines;
    m_model.m_lines = lines;
    if (minimized) return;
    m_list->setFixedSize(std::max(100, width() - 28), ListHeight(lines));
    OnUpdate();
}

QSize CWatchView::FrameSizeForContent() const {
    const QSize client = m_list->contentsRect().size();
    return client + QSize(40, 85);
}

void CWatchView::OnInitialUpdate() {
    m_list->setFixedSize(kListWidth, ListHeight(m_model.m_lines));
    // The rows are handed over from the document, whose list is then emptied so that another
    // initial update cannot add them twice.
    if (auto* doc = dynamic_cast<CWatchDoc*>(GetDocument())) {
        m_model.m_rows.insert(m_model.m_rows.end(), doc->m_rows.begin(), doc->m_rows.end());
        doc->m_rows.clear();
    }
    // The list needs its items before OnUpdate, which starts with a Pull: from an empty list that
    // would reset the model's focus to -1.
    Push();
    OnUpdate();
    if (CChildFrame* f = GetParentFrame()) f->FitToView();
}

// Rereads all values without calling NoteChanges, so a refresh by itself does not mark the
// document modified.
void CWatchView::OnUpdate() {
    Pull();
    m_model.RefreshAll();
    Push();
    update();
}

void CWatchView::Serialize(plat::CArchive& ar) {
    CView::Serialize(ar);
    // When storing, this puts the view's count into the record. When loading, the model's
    // Serialize replaces it, and the view takes the loaded count back below.
    m_model.m_lines = m_lines;
    m_model.Serialize(ar);
    if (ar.IsLoading()) {
        m_lines = m_model.m_lines;
        const CChildFrame* f = GetParentFrame();
        if (!f || !f->isMinimized()) m_list->setFixedSize(std::max(100, width() - 28), ListHeight(m_lines));
        OnUpdate();
    }
}

}  // namespace kelvo
