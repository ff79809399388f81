/*
 * Lays out the widgets of one modal dialog and keeps them in step with a model the caller owns.
 * Pull copies the widgets into the model, a handler of the model works out values, labels and
 * lists, and Push shows the result. The edit handlers run these in that order, as Push would
 * overwrite typed text not yet pulled. Picking a type starts the cycle, as does loss of focus in a
 * number field or the assembly line; the other controls wait for the next Pull, at the latest the
 * one in accept. The driver and help callbacks are shared by all dialogs.
 */
#include "kelvo/windows/breakpoints/BreakpointDlg.h"
#include "kelvo/resources/HelpId.h"

#include "kelvo/resources/FieldWidth.h"
#include "kelvo/windows/common/CodePageText.h"
#include "kelvo/windows/common/FieldBinding.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace kelvo {

namespace {

CBreakpointDlg::Driver& TheDriver() {
    static CBreakpointDlg::Driver driver;
    return driver;
}

std::function<void()>& TheHelp() {
    static std::function<void()> help;
    return help;
}

}  // namespace

// The driver stays in force for each later Run until it is replaced; an empty function turns it
// off.
void CBreakpointDlg::SetDriver(Driver driver) { TheDriver() = std::move(driver); }
void CBreakpointDlg::SetHelp(std::function<void()> help) { TheHelp() = std::move(help); }

bool CBreakpointDlg::Run(QWidget* parent, CBreakpointDlgModel& model) {
    CBreakpointDlg dlg(parent, model);
    if (TheDriver()) {
        Driver driver = TheDriver();
        // Queued before exec because exec blocks: the zero timer fires once the dialog's own event
        // loop runs. With the dialog as context, the call is dropped if the dialog is gone by
        // then.
        QTimer::singleShot(0, &dlg, [&dlg, driver] { driver(dlg); });
    }
    // Cancel rolls nothing back: the model keeps what the focus handlers stored, so its values
    // count only after true.
    return dlg.exec() == QDialog::Accepted;
}

CBreakpointDlg::CBreakpointDlg(QWidget* parent, CBreakpointDlgModel& model) : QDialog(parent), m_model(model) {
    setWindowTitle("Edit breakpoint");
    SetHelpId(this, 139);
    auto* grid = new QGridLayout(this);
    auto label = [this](const char* text) { return new QLabel(text, this); };
    m_type = new QComboBox(this);
    // An entry's position is the type number the model tests, such as 3 to 6 for sizes and 7 or 8
    // for opcodes, so the order of the names matters.
    for (const char* name : CBreakpointDlgModel::kTypeNames) m_type->addItem(name);
    m_addressLabel = label("Address:");
    m_address = new QComboBox(this);
    m_address->setEditable(true);
    m_address->addItem("Any");
    m_deviceLabel = label("Device:");
    m_device = new QComboBox(this);
    m_pageLabel = label("Page:");
    m_page = new QComboBox(this);
    m_page->setEditable(true);
    m_read = new QCheckBox("Read", this);
    m_write = new QCheckBox("Write", this);
    m_sizeLabel = label("Size:");
    m_size = new QLineEdit(this);
    m_active = new QCheckBox("Active", this);
    m_count = new QLineEdit(this);
    m_condition = new QLineEdit(this);
    m_assembleLabel = label("Assemble:");
    m_assemble = new QLineEdit(this);
    // The number fields keep their width unless the font needs more for the longest
    // number they show: an address or opcode, a 16-bit size, a 32-bit count (FFFFFFFB for
    // -5), or the assembler's answer to a line it cannot read.
    m_size->setFixedWidth(std::max(60, FieldWidthFor(m_size, {">FFFF"})));
    m_count->setFixedWidth(std::max(60, FieldWidthFor(m_count, {">FFFFFFFF"})));
    m_condition->setMinimumWidth(220);
    FitFieldTo(m_address, {">FFFF", "Syntax error", "Current"});
    FitFieldTo(m_page, {">FFFF", "Current"});
    // The device and page lists change with the type: the boxes follow the widest entry.
    m_device->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_page->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    grid->addWidget(m_type, 0, 0, 1, 2);
    grid->addWidget(m_addressLabel, 0, 2);
    grid->addWidget(m_address, 0, 3);
    grid->addWidget(m_deviceLabel, 1, 0);
    grid->addWidget(m_device, 1, 1);
    grid->addWidget(m_pageLabel, 1, 2);
    grid->addWidget(m_page, 1, 3);
    grid->addWidget(m_read, 2, 0);
    grid->addWidget(m_write, 2, 1);
    grid->addWidget(m_sizeLabel, 2, 2);
    grid->addWidget(m_size, 2, 3);
    grid->addWidget(m_active, 3, 0);
    grid->addWidget(label("Count:"), 3, 2);
    grid->addWidget(m_count, 3, 3);
    grid->addWidget(label("Condition:"), 4, 0);
    grid->addWidget(m_condition, 4, 1, 1, 3);
    grid->addWidget(m_assembleLabel, 5, 0);
    grid->addWidget(m_assemble, 5, 1, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 6, 0, 1, 4);
    // accept is virtual, so this connection through the base class still reaches the override
    // below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // activated comes only from a choice by the user, so Push setting the position does not start
    // the cycle again.
    connect(m_type, &QComboBox::activated, this, [this] {
        Pull();
        m_model.ControlUpdate();
        Push();
    });
    // Each number field is read as it loses the focus, against the text it had before.
    const auto focusOut = [this](QWidget* w, std::string CBreakpointDlgModel::*member,
                                 void (CBreakpointDlgModel::*lost)(const std::string&)) {
        auto handler = [this, member, lost] {
            // Taken before Pull, which overwrites the member. If the size showed 0010 and the new
            // text gives a negative value, SizeLostFocus puts this 0010 back.
            const std::string before = m_model.*member;
            Pull();
            (m_model.*lost)(before);
            Push();
        };
        if (auto* combo = qobject_cast<QComboBox*>(w)) OnFocusOut(combo, handler);
        else OnFocusOut(w, handler);
    };
    focusOut(m_size, &CBreakpointDlgModel::m_sizeText, &CBreakpointDlgModel::SizeLostFocus);
    focusOut(m_count, &CBreakpointDlgModel::m_countText, &CBreakpointDlgModel::CountLostFocus);
    focusOut(m_page, &CBreakpointDlgModel::m_pageText, &CBreakpointDlgModel::PageLostFocus);
    focusOut(m_address, &CBreakpointDlgModel::m_addressText, &CBreakpointDlgModel::AddressLostFocus);
    // Works the opposite way to the address field: the instruction gives the opcode shown there,
    // while leaving the address field disassembles it into this one.
    OnFocusOut(m_assemble, [this] {
        Pull();
        m_model.AssembleLostFocus();
        Push();
    });

    // The model must reach the widgets first; a Pull before this would replace the caller's values
    // with blank fields.
    m_model.InitialDisplay();
    Push();
}

// Takes texts, positions and flags, hidden controls included. The numbers m_size and m_count are
// not touched; they follow from the texts in the focus handlers.
void CBreakpointDlg::Pull() {
    m_model.m_type = m_type->currentIndex();
    m_model.m_addressText = FieldText(m_address);
    m_model.m_device = m_device->currentIndex();
    m_model.m_pageText = FieldText(m_page);
    m_model.m_read = m_read->isChecked() ? 1 : 0;
    m_model.m_write = m_write->isChecked() ? 1 : 0;
    m_model.m_sizeText = FieldText(m_size);
    m_model.m_active = m_active->isChecked() ? 1 : 0;
    m_model.m_countText = FieldText(m_count);
    // The condition is kept as the bytes the ".bps" file holds.
    m_model.m_condition = Typed(m_condition->text());
    // So is the instruction: a text in it assembles to the console's bytes.
    m_model.m_assembleText = Typed(m_assemble->text());
}

void CBreakpointDlg::Push() {
    const CBreakpointDlgModel& m = m_model;
    SetFieldIndex(m_type, m.m_type);
    m_addressLabel->setText(QString::fromStdString(m.m_addressLabel));
    SetFieldText(m_address, m.m_addressText);
    m_deviceLabel->setVisible(m.m_showDevice);
    m_device->setVisible(m.m_showDevice);
    m_pageLabel->setVisible(m.m_showDevice);
    m_page->setVisible(m.m_showDevice);
    std::vector<std::string> devices;
    for (int i = 0; i < m_device->count(); ++i) devices.push_back(m_device->itemText(i).toStdString());
    // Refilled only on a difference, and before the position is set, which refers to the new list.
    // Types 0 and 5 to 8 have an empty list; the position then reads as -1, and ControlUpdate
    // makes it 0 when a type with devices returns.
    if (devices != m.m_deviceList) SetFieldItems(m_device, m.m_deviceList);
    SetFieldIndex(m_device, m.m_device);
    std::vector<std::string> pages;
    for (int i = 0; i < m_page->count(); ++i) pages.push_back(m_page->itemText(i).toStdString());
    if (pages != m.m_pageList) SetFieldItems(m_page, m.m_pageList);
    // Follows the list, so that a refill cannot disturb the text.
    SetFieldText(m_page, m.m_pageText);
    m_pageLabel->setText(QString::fromStdString(m.m_pageLabel));
    m_read->setVisible(m.m_showAccess);
    m_write->setVisible(m.m_showAccess);
    m_read->setText(QString::fromStdString(m.m_readLabel));
    m_write->setText(QString::fromStdString(m.m_writeLabel));
    {
        const QSignalBlocker a(m_read), b(m_write), c(m_active);
        m_read->setChecked(m.m_read != 0);
        // For type 8 this is the "Fmt" box, which AssembleLostFocus sets from the instruction.
        m_write->setChecked(m.m_write != 0);
        m_active->setChecked(m.m_active != 0);
    }
    m_sizeLabel->setVisible(m.m_showSize);
    m_size->setVisible(m.m_showSize);
    SetFieldText(m_size, m.m_sizeText);
    SetFieldText(m_count, m.m_countText);
    {
        const QSignalBlocker b(m_condition);
        m_condition->setText(Shown(m.m_condition));
    }
    m_assembleLabel->setVisible(m.m_showAssemble);
    m_assemble->setVisible(m.m_showAssemble);
    // setText moves the cursor to the end and clears the undo history, so an unchanged text is
    // left alone.
    if (const QString shown = Shown(m.m_assembleText); m_assemble->text() != shown) {
        const QSignalBlocker b(m_assemble);
        m_assemble->setText(shown);
    }
}

void CBreakpointDlg::accept() {
    // Enter on a field that still has the focus: it is read as its losing the focus reads it.
    if (QWidget* f = focusWidget()) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        // sendEvent delivers at once, so the handler is done before the Pull below. With a count
        // of 3 overtyped by 5, Pull alone would bring the new text but leave m_count at 3.
        QCoreApplication::sendEvent(f, &out);
    }
    Pull();
    QDialog::accept();
}

void CBreakpointDlg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        // F1 ends here even with no help set; other keys, Enter and Escape among them, go on to
        // QDialog.
        if (TheHelp()) TheHelp()();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace kelvo
