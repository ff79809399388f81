/*
 * Shows the model's branch settings in widgets and writes them back. The constructor copies the
 * model into the widgets; Take() copies the other way, both on OK and whenever the address field
 * loses focus. On that focus loss the model may also rewrite the address text, which then goes
 * back into the field. The model can therefore change before OK is pressed.
 */
#include "kelvo/ui/BranchDlg.h"
#include "kelvo/resources/HelpId.h"

#include "kelvo/resources/FixedFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvo {

CBranchDlg::CBranchDlg(CBranchDlgModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle("Branch at");
    SetHelpId(this, 180);
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_kind = new QComboBox;
    // The kind texts line their "@" up by blanks, which only a fixed-pitch font shows.
    m_kind->setFont(FixedFont());
    for (const char* k : CBranchDlgModel::kKinds) m_kind->addItem(k);
    m_kind->setCurrentIndex(model.m_kind);
    m_address = new QLineEdit(QString::fromStdString(model.m_addressText));
    m_address->installEventFilter(this);
    row->addWidget(m_kind);
    row->addWidget(m_address);
    outer->addLayout(row);
    auto* form = new QFormLayout;
    m_device = new QComboBox;
    for (const std::string& d : CBranchDlgModel::Devices()) m_device->addItem(QString::fromStdString(d));
    m_device->setCurrentIndex(model.m_device);
    m_page = new QComboBox;
    m_page->setEditable(true);
    m_page->addItem("Curr");
    // Must follow addItem(): the first item added to an empty combo box becomes current and would
    // replace the typed text with "Curr".
    m_page->setEditText(QString::fromStdString(model.m_pageText));
    m_placeCru = new QCheckBox("Place CRU in R12");
    m_placeCru->setChecked(model.m_placeCru);
    form->addRow("Device:", m_device);
    form->addRow("Page:", m_page);
    form->addRow(m_placeCru);
    outer->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBranchDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBranchDlg::reject);
    outer->addWidget(buttons);
}

void CBranchDlg::Take() {
    // A combo box without a selection reports -1, which is stored as 0, the first entry.
    m_model.m_kind = std::max(m_kind->currentIndex(), 0);
    m_model.m_addressText = m_address->text().toStdString();
    m_model.m_device = std::max(m_device->currentIndex(), 0);
    m_model.m_pageText = m_page->currentText().toStdString();
    m_model.m_placeCru = m_placeCru->isChecked();
}

bool CBranchDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_address && event->type() == QEvent::FocusOut) {
        // The widgets are read first, so that AddressFieldLeft() works on the text just typed.
        Take();
        m_model.AddressFieldLeft();
        // Keeps the rewritten text from sending change signals as if the user had edited it.
        const QSignalBlocker block(m_address);
        m_address->setText(QString::fromStdString(m_model.m_addressText));
    }
    return QDialog::eventFilter(watched, event);
}

void CBranchDlg::accept() {
    // Return can accept the dialog while the address field still has focus, so its last text is
    // taken here.
    Take();
    QDialog::accept();
}

}  // namespace kelvo
