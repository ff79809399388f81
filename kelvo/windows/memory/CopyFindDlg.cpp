/*
 * Builds one dialog for copy, compare and find and keeps its controls in step with the working
 * copy m_c. The constructor hides what the mode does not use, has the model fill each side's lists
 * for its space and pushes the result into the controls. A new space pulls the whole form, refills
 * that side and pushes again, while a field losing the focus is checked against its last kept
 * text. OK pulls a final time before it accepts, and the caller then reads Choices().
 */
#include "kelvo/windows/memory/CopyFindDlg.h"
#include "kelvo/resources/HelpId.h"

#include "kelvo/resources/FieldWidth.h"

#include "kelvo/windows/common/CodePageText.h"

#include "kelvo/windows/common/FieldBinding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvo {

namespace {

QComboBox* List(QWidget* parent, const QStringList& items, const char* name) {
    auto* c = new QComboBox(parent);
    c->addItems(items);
    c->setObjectName(name);
    return c;
}

// An editable list: the user may type a number or pick an entry. NoInsert keeps Enter from adding
// the typed text to the list.
QComboBox* Field(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setObjectName(name);
    // The width the form gives it, or what the font needs for an address, a page or the
    // word "Current".
    c->setFixedWidth(std::max(76, FieldWidthFor(c, {">FFFF", "Current"})));
    return c;
}

// The index is stored as the choice's target, and the model takes 1 for the console and anything
// else for the simulation, so the order is fixed.
const QStringList kTargets = {"Simulation", "TI-99/4A"};
// The positions are the model's space numbers; Push, for one, tests for 1 as VDP. The formats
// below are likewise stored by position.
const QStringList kSpaces = {"CPU", "VDP", "GROM"};
const QStringList kFormats = {"Hex", "Ascii", "Biased"};

}  // namespace

// Takes the choices by value and works on its own copy. The model is only referred to and has to
// outlive the dialog.
CCopyFindDlg::CCopyFindDlg(QWidget* parent, const CCopyFindModel& model, CCopyFindModel::Choices choices)
    : QDialog(parent), m_model(model), m_c(std::move(choices)) {
    const int mode = m_c.mode;
    setWindowTitle(CCopyFindModel::Title(mode));
    SetHelpId(this, 188);
    auto* top = new QVBoxLayout(this);

    m_srcGroup = new QGroupBox(CCopyFindModel::SourceTitle(mode), this);
    auto* src = new QGridLayout(m_srcGroup);
    m_srcTarget = List(m_srcGroup, kTargets, "SourceTarget");
    m_from = Field(m_srcGroup, "From");
    m_to = Field(m_srcGroup, "To");
    m_srcSpace = List(m_srcGroup, kSpaces, "SourceSpace");
    m_pagesLabel = new QLabel(m_srcGroup);
    m_pagesFrom = Field(m_srcGroup, "PagesFrom");
    m_pagesTo = Field(m_srcGroup, "PagesTo");
    m_srcDevice = List(m_srcGroup, {}, "SourceDevice");
    // The model's CheckField lets this word pass, so the entry survives the check on focus loss.
    for (QComboBox* f : {m_from, m_to, m_pagesFrom, m_pagesTo}) f->addItem("Current");
    src->addWidget(m_srcTarget, 0, 0, 1, 2);
    src->addWidget(new QLabel("From:", m_srcGroup), 0, 2);
    src->addWidget(m_from, 0, 3);
    src->addWidget(new QLabel("To:", m_srcGroup), 0, 4);
    src->addWidget(m_to, 0, 5);
    src->addWidget(m_srcSpace, 1, 0, 1, 2);
    src->addWidget(m_pagesLabel, 1, 2);
    src->addWidget(m_pagesFrom, 1, 3);
    src->addWidget(new QLabel("To:", m_srcGroup), 1, 4);
    src->addWidget(m_pagesTo, 1, 5);
    src->addWidget(new QLabel("Device:", m_srcGroup), 2, 0);
    src->addWidget(m_srcDevice, 2, 1, 1, 5);
    top->addWidget(m_srcGroup);

    m_dstGroup = new QGroupBox(CCopyFindModel::DestinationTitle(mode), this);
    auto* dst = new QGridLayout(m_dstGroup);
    m_dstTarget = List(m_dstGroup, kTargets, "DestinationTarget");
    m_dstAddress = Field(m_dstGroup, "Address");
    m_dstAddress->addItem("Current");
    m_dstPageLabel = new QLabel(m_dstGroup);
    m_dstPage = Field(m_dstGroup, "Page");
    m_dstSpace = List(m_dstGroup, kSpaces, "DestinationSpace");
    m_dstDevice = List(m_dstGroup, {}, "DestinationDevice");
    dst->addWidget(m_dstTarget, 0, 0, 1, 2);
    dst->addWidget(new QLabel("Address:", m_dstGroup), 0, 2);
    dst->addWidget(m_dstAddress, 0, 3);
    dst->addWidget(m_dstSpace, 1, 0, 1, 2);
    dst->addWidget(m_dstPageLabel, 1, 2);
    dst->addWidget(m_dstPage, 1, 3);
    dst->addWidget(new QLabel("Device:", m_dstGroup), 2, 0);
    dst->addWidget(m_dstDevice, 2, 1, 1, 3);
    top->addWidget(m_dstGroup);

    auto* findRow = new QGridLayout;
    auto* findLabel = new QLabel("Find:", this);
    auto* substLabel = new QLabel("Substitute:", this);
    m_find = new QLineEdit(this);
    m_find->setObjectName("Find");
    m_subst = new QLineEdit(this);
    m_subst->setObjectName("Substitute");
    m_findFormat = List(this, kFormats, "FindFormat");
    m_substFormat = List(this, kFormats, "SubstituteFormat");
    findRow->addWidget(findLabel, 0, 0);
    findRow->addWidget(m_find, 0, 1);
    findRow->addWidget(m_findFormat, 0, 2);
    findRow->addWidget(substLabel, 1, 0);
    findRow->addWidget(m_subst, 1, 1);
    findRow->addWidget(m_substFormat, 1, 2);
    top->addLayout(findRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(CCopyFindModel::OkText(mode), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton("Cancel", this);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    top->addLayout(buttons);

    // The modes show what they use: copy and compare no pattern, find no destination.
    const bool find = mode == CCopyFindModel::mFind;
    // Hidden controls still take part in Pull and Push, so entries that a mode does not use come
    // back with the others.
    for (QWidget* w : std::initializer_list<QWidget*>{findLabel, substLabel, m_find, m_subst, m_findFormat, m_substFormat})
        w->setVisible(find);
    m_dstGroup->setVisible(!find);

    // The lists of both sides for their spaces: devices to 0, pages to "Current".
    m_model.FillSource(m_c);
    m_model.FillDestination(m_c);
    Push();

    // activated follows a user's choice only, so the index that Push sets in these lists does not
    // lead back into SpaceChanged.
    connect(m_srcSpace, &QComboBox::activated, this, [this] { SpaceChanged(true); });
    connect(m_dstSpace, &QComboBox::activated, this, [this] { SpaceChanged(false); });
    // Each field is tied to its own string in m_c, which serves as the text to go back to. The
    // references hold because m_c lives as long as the dialog.
    Check(m_from, m_c.from);
    Check(m_to, m_c.to);
    Check(m_pagesFrom, m_c.pagesFrom);
    Check(m_pagesTo, m_c.pagesTo);
    Check(m_dstAddress, m_c.dstAddress);
    Check(m_dstPage, m_c.dstPage);
    // Enter presses the default button without moving the focus, so the last text may not have
    // been taken over yet. Pull fetches it before the dialog closes.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        Pull();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// CheckField leaves a good text alone and replaces a bad one with the member's, so text is the
// right thing to keep and show either way. With "2000" kept, typing "xyz" brings "2000" back.
void CCopyFindDlg::Check(QComboBox* field, std::string& member) {
    OnFocusOut(field, [field, &member] {
        std::string text = FieldText(field);
        CCopyFindModel::CheckField(text, member);
        member = text;
        SetFieldText(field, text);
    });
}

// Takes over every choice at once, unchecked; the model's Accept judges the numbers later.
void CCopyFindDlg::Pull() {
    m_c.src.target = m_srcTarget->currentIndex();
    m_c.src.space = m_srcSpace->currentIndex();
    m_c.src.device = m_srcDevice->currentIndex();
    m_c.dst.target = m_dstTarget->currentIndex();
    m_c.dst.space = m_dstSpace->currentIndex();
    m_c.dst.device = m_dstDevice->currentIndex();
    m_c.from = FieldText(m_from);
    m_c.to = FieldText(m_to);
    m_c.pagesFrom = FieldText(m_pagesFrom);
    m_c.pagesTo = FieldText(m_pagesTo);
    m_c.dstAddress = FieldText(m_dstAddress);
    m_c.dstPage = FieldText(m_dstPage);
    // An Ascii or Biased text stands for the bytes of its characters in Windows-1252.
    m_c.findText = Typed(m_find->text());
    m_c.substText = Typed(m_subst->text());
    m_c.findFormat = m_findFormat->currentIndex();
    m_c.substFormat = m_substFormat->currentIndex();
}

// Within a side the device list is filled before its index is set, since the index counts in the
// new list. The texts of the page fields follow their lists for the same reason.
void CCopyFindDlg::Push() {
    SetFieldIndex(m_srcTarget, m_c.src.target);
    SetFieldIndex(m_srcSpace, m_c.src.space);
    SetFieldIndex(m_dstTarget, m_c.dst.target);
    SetFieldIndex(m_dstSpace, m_c.dst.space);
    SetFieldItems(m_srcDevice, m_c.src.devices);
    SetFieldIndex(m_srcDevice, m_c.src.device);
    SetFieldItems(m_dstDevice, m_c.dst.devices);
    SetFieldIndex(m_dstDevice, m_c.dst.device);
    m_pagesLabel->setText(QString::fromStdString(m_c.src.pageLabel));
    m_dstPageLabel->setText(QString::fromStdString(m_c.dst.pageLabel));
    // A VDP side keeps its page lists as they were.
    if (m_c.src.space != 1) {
        // First and last page choose from the same list.
        SetFieldItems(m_pagesFrom, m_c.src.pages);
        SetFieldItems(m_pagesTo, m_c.src.pages);
    }
    if (m_c.dst.space != 1) SetFieldItems(m_dstPage, m_c.dst.pages);
    SetFieldText(m_from, m_c.from);
    SetFieldText(m_to, m_c.to);
    SetFieldText(m_pagesFrom, m_c.pagesFrom);
    SetFieldText(m_pagesTo, m_c.pagesTo);
    SetFieldText(m_dstAddress, m_c.dstAddress);
    SetFieldText(m_dstPage, m_c.dstPage);
    m_find->setText(Shown(m_c.findText));
    m_subst->setText(Shown(m_c.substText));
    SetFieldIndex(m_findFormat, m_c.findFormat);
    SetFieldIndex(m_substFormat, m_c.substFormat);
}

// Pulls the whole form first, because Push rewrites all of it and would otherwise discard what was
// typed elsewhere. Only the side whose space changed is refilled, so the other keeps its device
// and pages.
void CCopyFindDlg::SpaceChanged(bool source) {
    Pull();
    if (source) m_model.FillSource(m_c);
    else m_model.FillDestination(m_c);
    Push();
}

}  // namespace kelvo
