#include "kelvo/windows/disassembly/AssmView.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/resources/FixedFont.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/windows/common/CodePageText.h"
#include "kelvo/windows/common/FieldBinding.h"
#include "kelvo/windows/common/ListControls.h"
#include "kelvo/windows/disassembly/AssmViewCommands.h"


#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTreeWidget>

namespace kelvo {

namespace {

// The classic widths, grown where the font needs more for the marks, a prefixed address with
// its PC mark and an instruction's three words.
const ListColumn kColumns[] = {{"BP", 15, {"*", "o"}},
                               {"Addr", 80, {"AFFFF >>", "GFFFF ->"}},
                               {"Disassembly", 250},
                               {"Values", 120, {">FFFF,>FFFF,>FFFF"}},
                               {"Comments", 250}};

// The model step each scroll button takes.
void (CAssmModel::*const kSteps[kScrollButtons])() = {&CAssmModel::UpBlock, &CAssmModel::UpLine,
                                                      &CAssmModel::Equal, &CAssmModel::DownLine,
                                                      &CAssmModel::DownBlock};

}  // namespace

CAssmView::CAssmView(CDebuggerApp& app) : m_app(app), m_model(app, app.Simulator()) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);
    m_target = new QComboBox(this);
    m_target->setObjectName("target");
    m_target->addItems({"Simulation", "TI-99/4A"});
    m_language = new QComboBox(this);
    m_language->addItems({"9900", "GPL", "FMT", "Loop++", "Loop--"});
    m_address = new QComboBox(this);
    m_address->setEditable(true);
    m_address->addItem("Curr");
    m_address->setMinimumWidth(70);
    m_device = new QComboBox(this);
    m_page = new QComboBox(this);
    m_page->setEditable(true);
    m_page->setMinimumWidth(64);
    m_label = new QLabel("Page:", this);
    m_currentDevice = new QLabel(this);
    m_currentPage = new QLabel(this);
    grid->addWidget(m_target, 0, 0);
    grid->addWidget(m_language, 0, 1);
    grid->addWidget(m_address, 0, 2);
    grid->addWidget(m_device, 0, 3);
    grid->addWidget(m_label, 0, 4);
    grid->addWidget(m_page, 0, 5);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    AddScrollButtons(this, buttons, [this](int i) { Run(kSteps[i]); });
    auto* set = new QPushButton("Set", this);
    set->setObjectName("Set");
    buttons->addWidget(set);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->addWidget(m_currentDevice, 1, 3);
    grid->addWidget(m_currentPage, 1, 5);

    m_list = MakeRowList(this, kColumns);
    m_list->setFont(FixedFont());
    FitRowList(m_list, kColumns);
    grid->addWidget(m_list, 2, 0, 1, 7);
    // The controls keep their places when the frame grows; the list takes the room.
    grid->setColumnStretch(6, 1);
    grid->setRowStretch(3, 1);
    m_list->setFixedSize(570, 209);

    connect(m_language, &QComboBox::activated, this, [this] {
        Pull();
        m_model.LanguageChange();
        Push();
    });
    OnFocusOut(m_address, [this] {
        const std::string before = m_model.m_address;
        Pull();
        m_model.AddressLostFocus(before);
        Push();
    });
    OnFocusOut(m_page, [this] {
        const std::string before = m_model.m_page;
        Pull();
        m_model.PageLostFocus(before);
        Push();
    });
    // "=" is the form's default button: Enter in the boxes that it reads is "=".  The
    // language applies itself when chosen; the cell editor's Enter is "Set".
    if (QPushButton* equals = Button("=")) {
        EnterClicks(m_address, equals);
        EnterClicks(m_page, equals);
        for (QComboBox* list : {m_target, m_device}) EnterClicks(list, equals);
    }
    m_commands = new CAssmViewCommands(*this, app);
}

QPushButton* CAssmView::Button(const char* text) const { return findChild<QPushButton*>(text); }

void CAssmView::Pull() {
    m_model.m_target = m_target->currentIndex();
    m_model.m_language = m_language->currentIndex();
    m_model.m_address = FieldText(m_address);
    m_model.m_device = m_device->currentIndex();
    m_model.m_page = FieldText(m_page);
}

void CAssmView::Push() {
    SetFieldIndex(m_target, m_model.m_target);
    SetFieldIndex(m_language, m_model.m_language);
    SetFieldText(m_address, m_model.m_address);
    std::vector<std::string> devices;
    for (int i = 0; i < m_device->count(); ++i) devices.push_back(m_device->itemText(i).toStdString());
    if (devices != m_model.m_deviceList) SetFieldItems(m_device, m_model.m_deviceList);
    SetFieldIndex(m_device, m_model.m_device);
    std::vector<std::string> pages;
    for (int i = 0; i < m_page->count(); ++i) pages.push_back(m_page->itemText(i).toStdString());
    if (pages != m_model.m_pageList) SetFieldItems(m_page, m_model.m_pageList);
    SetFieldText(m_page, m_model.m_page);
    m_label->setText(QString::fromStdString(m_model.m_label));
    m_currentDevice->setText(QString::fromStdString(m_model.m_currentDevice));
    m_currentPage->setText(QString::fromStdString(m_model.m_currentPage));

    m_list->clear();
    QList<QTreeWidgetItem*> items;
    for (const CAssmModel::Row& r : m_model.m_rows) {
        auto* item = new QTreeWidgetItem({QString::fromStdString(r.bp), QString::fromStdString(r.addr),
                                          QString::fromStdString(r.text), QString::fromStdString(r.values),
                                          // The comment map keeps the bytes of the ".cmt" file.
                                          Shown(r.comment)});
        item->setData(0, Qt::UserRole, r.address);
        items << item;
    }
    m_list->addTopLevelItems(items);
}

void CAssmView::Run(void (CAssmModel::*step)()) {
    Pull();
    (m_model.*step)();
    Push();
}

void CAssmView::GoTo(int language, const std::string& address) {
    Pull();
    m_model.GoTo(language, address);
    Push();
}

void CAssmView::SizeList() {
    // The list takes the window's client area below the controls; the row count only
    // says how many rows it is filled with.
    const CChildFrame* f = GetParentFrame();
    if (!f || !isVisible()) return;
    const QSize room = size() - QSize(8, m_list->y() + 4);
    if (room.width() >= 100 && room.height() >= 40) m_list->setFixedSize(room);
}

void CAssmView::ApplyLineCount(int lines, bool minimized) {
    m_lines = lines;
    m_model.SetLines(lines);
    if (minimized) return;
    SizeList();
    Run(&CAssmModel::Equal);
}

void CAssmView::resizeEvent(QResizeEvent* event) {
    CView::resizeEvent(event);
    SizeList();
}

int CAssmView::ListHeightFor(int lines) const {
    int row = m_list->topLevelItemCount() ? m_list->sizeHintForRow(0) : 0;
    if (row <= 0) row = m_list->fontMetrics().height() + 2;
    // The columns are wider than the list: its horizontal scroll bar takes a row's room.
    const int bar = m_list->horizontalScrollBar()->sizeHint().height();
    return m_list->header()->sizeHint().height() + lines * row + 2 * m_list->frameWidth() + bar;
}

QSize CAssmView::FrameSizeForContent() const {
    // The frame fits the list exactly, with the controls above it.
    const CChildFrame* f = GetParentFrame();
    const QSize decoration = f ? f->size() - size() : QSize(8, 30);
    return m_list->size() + QSize(8, m_list->y() + 4) + decoration;
}

void CAssmView::OnInitialUpdate() {
    m_model.m_target = (m_app.m_system & 1) ? 0 : 1;
    m_model.SetLines(10);
    m_lines = 10;
    m_list->setFixedSize(570, 209);
    Push();
    Run(&CAssmModel::LanguageChange);
    // The classic 209 pixels held 9 rows and a half in our fonts: the list shows its ten
    // rows whole.
    m_list->setFixedSize(570, ListHeightFor(m_lines));
    if (CChildFrame* f = GetParentFrame()) f->FitToView();
}

void CAssmView::OnUpdate() {
    Run(&CAssmModel::Equal);
    update();
}

void CAssmView::Serialize(plat::CArchive& ar) {
    CView::Serialize(ar);
    if (ar.IsStoring()) Pull();
    m_model.Serialize(ar);
    if (ar.IsLoading()) {
        m_lines = m_model.m_lines;
        CChildFrame* f = GetParentFrame();
        if (!f || !f->isMinimized()) SizeList();
        Push();
    }
}

}  // namespace kelvo
