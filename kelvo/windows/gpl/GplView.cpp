#include "kelvo/windows/gpl/GplView.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/resources/FieldWidth.h"
#include "kelvo/resources/FixedFont.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/windows/common/FieldBinding.h"
#include "kelvo/windows/common/RowMenu.h"
#include "kelvo/windows/gpl/GplDoc.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvo {

namespace {

constexpr const char* kBitNames[] = {"L", "A", "E", "C", "O"};
constexpr int kFrameWidth = 288, kListWidth = 100;

// Seventeen pixels a row, as the form was laid out; a fixed-pitch font of the machine's that
// is taller gets rows of its own height, so that no row is cut.
int RowHeight() { return std::max(17, QFontMetrics(FixedFont()).height()); }

int ListHeight(int lines) { return RowHeight() * lines + 8; }

QLineEdit* MakeEdit(QWidget* parent, int width, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setFixedWidth(width);
    e->setMaxLength(CGplModel::kFieldLength);
    e->setObjectName(name);
    return e;
}

}  // namespace

CGplView::CGplView(CDebuggerApp& app) : m_app(app), m_model(app) {
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };

    const char* names[CGplModel::textCount] = {"GPL", "ST", "Base", "Sub:", "Data:", "Loops", "Row:", "Col:"};
    for (int t = 0; t < CGplModel::textCount; ++t) m_edits[t] = MakeEdit(this, 34, names[t]);
    m_edits[CGplModel::tSt]->setFixedWidth(22);
    m_edits[CGplModel::tRow]->setFixedWidth(22);
    m_edits[CGplModel::tCol]->setFixedWidth(22);

    // Up-down arrows of the spins: "Sub:", "Data:" and the loop count.
    auto arrows = [this](int spin) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        for (int k = 0; k < 2; ++k) {
            auto* b = new QToolButton(this);
            b->setArrowType(k == 0 ? Qt::UpArrow : Qt::DownArrow);
            b->setFixedSize(14, 10);
            b->setFocusPolicy(Qt::StrongFocus);
            b->setAutoRepeat(true);
            m_arrows[spin][k] = b;
            box->addWidget(b);
            connect(b, &QToolButton::clicked, this, [this, spin, k] { Spin(spin, k == 0 ? 1 : -1); });
        }
        return box;
    };

    // ST with its bits, then FMT with its loop count.
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(label("ST"));
    top->addWidget(m_edits[CGplModel::tSt]);
    for (int b = 0; b < CGplModel::bitCount; ++b) {
        m_bitEdits[b] = new QLineEdit(this);
        m_bitEdits[b]->setFixedWidth(14);
        m_bitEdits[b]->setMaxLength(1);
        m_bitEdits[b]->setObjectName(kBitNames[b]);
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(label(kBitNames[b]), 0, Qt::AlignHCenter);
        column->addWidget(m_bitEdits[b]);
        top->addLayout(column);
    }
    top->addSpacing(6);
    m_fmt = new QCheckBox("FMT", this);
    top->addWidget(m_fmt);
    top->addWidget(m_edits[CGplModel::tLoops]);
    top->addLayout(arrows(2));
    top->addStretch();
    grid->addLayout(top, 0, 0, 1, 4);

    auto* second = new QHBoxLayout;
    second->setSpacing(3);
    second->addWidget(label("GPL"));
    second->addWidget(m_edits[CGplModel::tGpl]);
    second->addWidget(label("Row:"));
    second->addWidget(m_edits[CGplModel::tRow]);
    second->addWidget(label("Col:"));
    second->addWidget(m_edits[CGplModel::tCol]);
    second->addWidget(label("Base"));
    second->addWidget(m_edits[CGplModel::tBase]);
    m_read = new QPushButton("Read", this);
    m_read->setFixedWidth(40);
    second->addWidget(m_read);
    second->addStretch();
    grid->addLayout(second, 1, 0, 1, 4);

    auto* third = new QHBoxLayout;
    third->setSpacing(3);
    third->addWidget(label("Sub:"));
    third->addWidget(m_edits[CGplModel::tSub]);
    third->addLayout(arrows(0));
    third->addSpacing(8);
    third->addWidget(label("Data:"));
    third->addWidget(m_edits[CGplModel::tData]);
    third->addLayout(arrows(1));
    m_set = new QPushButton("Set", this);
    m_set->setFixedWidth(40);
    third->addSpacing(8);
    third->addWidget(m_set);
    third->addStretch();
    grid->addLayout(third, 2, 0, 1, 4);

    for (int s = 0; s < CGplModel::stackCount; ++s) {
        auto* list = new QTreeWidget(this);
        list->setObjectName(s == CGplModel::sSub ? "SubList" : "DataList");
        list->setHeaderLabels({"Value", "M"});
        list->header()->setStretchLastSection(false);
        list->setRootIsDecorated(false);
        list->setFont(FixedFont());
        // The classic 40 and 20 pixels, or what the list's font needs for the headings, a
        // word and the pointer's mark.
        list->setColumnWidth(0, 40);
        list->setColumnWidth(1, 20);
        FitColumnTo(list, 0, {"FFFF"});
        FitColumnTo(list, 1, {"<"});
        list->setStyleSheet(QString("QTreeView::item { height: %1px; padding: 0px; }").arg(RowHeight()));
        list->installEventFilter(this);
        m_lists[s] = list;
        grid->addWidget(list, 3, s * 2, 1, 2, Qt::AlignLeft | Qt::AlignTop);
        // A right click (or the menu key) edits the row's value in place.
        OnRowContextMenu(list, [this, s](QTreeWidgetItem* row, const QPoint&) {
            EditRow(static_cast<CGplModel::Stack>(s), m_lists[s]->indexOfTopLevelItem(row));
        });
    }
    m_lines = m_model.m_lines;
    SizeLists();
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(4, 1);

    m_rowEdit = MakeCellEditor(m_lists[0]);
    OnCellEditorKeys(
        m_rowEdit, [this] { RowEditDone(); },
        [this] {
            m_rowEdit->hide();
            m_editRow = -1;
        },
        [this] { RowEditDone(); });

    connect(m_read, &QPushButton::clicked, this, [this] { OnRead(); });
    connect(m_set, &QPushButton::clicked, this, [this] { OnSet(); });
    connect(m_fmt, &QCheckBox::clicked, this, [this] { OnFmt(); });
    for (int b = 0; b < CGplModel::bitCount; ++b)
        connect(m_bitEdits[b], &QLineEdit::textEdited, this,
                [this, b] { BitChanged(static_cast<CGplModel::Bit>(b)); });

    // Each field is read when it loses the focus; some do more than rewrite themselves.
    auto bind = [this](CGplModel::Text t, bool byte, std::function<void(const std::string&)> after = {}) {
        BindNumberField(
            m_edits[t], m_model.m_texts[t],
            [byte, after](std::string& text, const std::string& restore) {
                if (after) after(restore);
                else CGplModel::Number(text, restore, byte);
            },
            [this] { Push(); });
    };
    bind(CGplModel::tSt, true, [this](const std::string& restore) { m_model.StLostFocus(restore); });
    bind(CGplModel::tGpl, false);
    bind(CGplModel::tBase, false);
    bind(CGplModel::tRow, true);
    bind(CGplModel::tCol, true);
    bind(CGplModel::tLoops, false, [this](const std::string& restore) { m_model.LoopsLostFocus(restore); });
    bind(CGplModel::tSub, false,
         [this](const std::string& restore) { m_model.PointerLostFocus(CGplModel::sSub, restore); });
    bind(CGplModel::tData, false,
         [this](const std::string& restore) { m_model.PointerLostFocus(CGplModel::sData, restore); });
    // Enter in a field is "Set", which writes them all; a stack row's editor takes its own.
    for (QLineEdit* field : m_edits) EnterClicks(field, m_set);
    for (QLineEdit* bit : m_bitEdits) EnterClicks(bit, m_set);
}

void CGplView::Pull() {
    for (int t = 0; t < CGplModel::textCount; ++t) m_model.m_texts[t] = FieldText(m_edits[t]);
    m_model.m_fmt = m_fmt->isChecked() ? 1 : 0;
    for (int s = 0; s < CGplModel::stackCount; ++s) {
        auto& rows = m_model.m_stacks[s].rows;
        rows.clear();
        for (int r = 0; r < m_lists[s]->topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = m_lists[s]->topLevelItem(r);
            rows.push_back({item->text(0).toStdString(), item->data(0, Qt::UserRole).toInt(), item->text(1) == "<"});
        }
    }
}

void CGplView::FillList(CGplModel::Stack s) {
    QTreeWidget* list = m_lists[s];
    const CGplModel::StackList& stack = m_model.m_stacks[s];
    list->clear();
    for (const CGplModel::Row& r : stack.rows) {
        auto* item = new QTreeWidgetItem(list, {QString::fromStdString(r.text), r.mark ? "<" : ""});
        item->setData(0, Qt::UserRole, r.value);
    }
    if (stack.scrollTo >= 0 && stack.scrollTo < list->topLevelItemCount())
        list->scrollToItem(list->topLevelItem(stack.scrollTo));
}

void CGplView::Push() {
    for (int t = 0; t < CGplModel::textCount; ++t) SetFieldText(m_edits[t], m_model.m_texts[t]);
    for (int b = 0; b < CGplModel::bitCount; ++b) SetFieldText(m_bitEdits[b], std::to_string(m_model.m_bits[b]));
    {
        const QSignalBlocker block(m_fmt);
        m_fmt->setChecked(m_model.m_fmt != 0);
    }
    m_fmt->setEnabled(m_model.m_fmtEnabled);
    for (int s = 0; s < CGplModel::stackCount; ++s) FillList(static_cast<CGplModel::Stack>(s));
}

void CGplView::BitChanged(CGplModel::Bit bit) {
    const std::string typed = FieldText(m_bitEdits[bit]);
    if (typed.empty()) return;  // half-way through typing a new value
    int value = 0;
    if (!CGplModel::CheckBit(typed, value)) {
        plat::Prompt().Tell("Please enter an integer between 0 and 1.", "Kelvo", plat::PromptIcon::Warning);
        SetFieldText(m_bitEdits[bit], std::to_string(m_model.m_bits[bit]));
        return;
    }
    Pull();
    m_model.m_bits[bit] = value;
    m_model.StFromBits();
    Push();
}

void CGplView::Spin(int spin, int step) {
    Pull();
    if (spin == 2) m_model.LoopSpin(step);
    else m_model.PointerSpin(static_cast<CGplModel::Stack>(spin), step);
    Push();
}

void CGplView::EditRow(CGplModel::Stack s, int row) {
    QTreeWidget* list = m_lists[s];
    if (row < 0 || row >= list->topLevelItemCount()) return;
    m_editStack = s;
    m_editRow = row;
    m_rowEdit->setParent(list->viewport());
    m_rowEdit->setFont(list->font());
    QTreeWidgetItem* item = list->topLevelItem(row);
    PlaceCellEditor(m_rowEdit, list, item, 0, item->text(0));
}

void CGplView::RowEditDone() {
    if (m_editRow < 0 || m_rowEdit->isHidden()) return;
    const int s = m_editStack, row = m_editRow;
    m_editRow = -1;
    const std::string text = FieldText(m_rowEdit);
    m_rowEdit->hide();
    Pull();
    m_model.RowEdited(static_cast<CGplModel::Stack>(s), row, text);
    // Only the edited row changes: the marks and the rest stay as shown.
    if (row < m_lists[s]->topLevelItemCount()) {
        QTreeWidgetItem* item = m_lists[s]->topLevelItem(row);
        const CGplModel::Row& r = m_model.m_stacks[s].rows[row];
        item->setText(0, QString::fromStdString(r.text));
        item->setData(0, Qt::UserRole, r.value);
    }
}

bool CGplView::eventFilter(QObject* watched, QEvent* event) {
    for (int s = 0; s < CGplModel::stackCount; ++s)
        if (watched == m_lists[s] && event->type() == QEvent::KeyPress) {
            // F2 edits the current row in place, as a right click does.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F2 && m_lists[s]->currentItem()) {
                EditRow(static_cast<CGplModel::Stack>(s), m_lists[s]->indexOfTopLevelItem(m_lists[s]->currentItem()));
                return true;
            }
        }
    return CView::eventFilter(watched, event);
}

void CGplView::OnRead() {
    Pull();
    m_model.Read();
    Push();
    update();
}

void CGplView::OnSet() {
    Pull();
    m_model.Set();
    Push();
    m_app.UpdateAllDocuments(true);
}

void CGplView::OnFmt() {
    const int wanted = m_fmt->isChecked() ? 1 : 0;
    Pull();
    m_model.m_fmt = m_fmt->isChecked() ? 0 : 1;  // the state before the click
    const bool changed = m_model.FmtSwitch(wanted);
    if (changed) m_app.UpdateAllDocuments(true);
    Push();
}

void CGplView::SizeLists() {
    for (QTreeWidget* list : m_lists) {
        // Wider than the classic list where the columns grew, so that both show beside the
        // scroll bar that sixteen rows always have.
        const int columns = list->columnWidth(0) + list->columnWidth(1) + 2 * list->frameWidth() +
                            list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        list->setFixedSize(std::max(kListWidth, columns), ListHeight(m_lines));
    }
}

void CGplView::ApplyLineCount(int lines, bool minimized) {
    m_lines = lines;
    m_model.m_lines = lines;
    if (!minimized) SizeLists();
}

QSize CGplView::FrameSizeForContent() const {
    const int listTop = m_lists[0]->geometry().top() > 0 ? m_lists[0]->geometry().top() : 70;
    // The form's width, or more where the machine's font makes a row of its fields longer.
    int width = kFrameWidth;
    if (const CChildFrame* f = GetParentFrame())
        width = std::max(width, childrenRect().right() + 1 + f->width() - this->width());
    return {width, listTop + ListHeight(m_lines) + 36};
}

void CGplView::OnInitialUpdate() {
    auto* doc = dynamic_cast<CGplDoc*>(GetDocument());
    SizeLists();
    if (doc && doc->m_loaded) {
        // The file's values stand until "Read", "Set" or the next refresh.
        m_model.FromFile(doc->m_file);
        Push();
        doc->m_file = {};
        doc->m_loaded = 0;
    } else {
        OnRead();
    }
    layout()->activate();
    if (CChildFrame* f = GetParentFrame()) f->FitToView();
}

void CGplView::OnUpdate() { OnRead(); }

void CGplView::Serialize(plat::CArchive& ar) {
    CView::Serialize(ar);
    m_model.m_lines = m_lines;
    m_model.SerializeLines(ar);
    if (ar.IsLoading()) {
        m_lines = m_model.m_lines;
        const CChildFrame* f = GetParentFrame();
        if (!f || !f->isMinimized()) SizeLists();
    }
}

}  // namespace kelvo
