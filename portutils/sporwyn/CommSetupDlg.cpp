/*
 * Builds the setup form and moves values between it and a settings object. The lists are filled
 * from the shared port and line tables, and a list index is turned back into a mask through the
 * same table, so list and table must keep one order. The caller runs Load(), then exec(), and
 * calls Store() only after OK.
 */
#include "portutils/sporwyn/CommSetupDlg.h"

#include "kelvo/resources/TabOrder.h"

#include <QDialogButtonBox>
#include <QFormLayout>

#include <climits>

namespace sporwyn {

CCommSetupDlg::CCommSetupDlg(QWidget* parent) : QDialog(parent) {
    kelvo::OrderTabsWhenShown(this);
    setWindowTitle("Communication setup");
    auto* form = new QFormLayout(this);
    m_portField = new QComboBox(this);
    m_portField->setObjectName("port");
    m_portField->setEditable(true);
    // An editable combo box completes typed text from its list by default, which could turn a
    // typed address into a listed one.
    m_portField->setCompleter(nullptr);
    for (auto p : portio::kPortChoices) m_portField->addItem(QString::fromUtf8(p.data(), int(p.size())));
    m_timeoutField = new QLineEdit(this);
    m_timeoutField->setObjectName("timeout");
    m_outLine = new QComboBox(this);
    m_outLine->setObjectName("outLine");
    for (const auto& l : portio::kOutputLines) m_outLine->addItem(QString::fromUtf8(l.text.data(), int(l.text.size())));
    m_inLine = new QComboBox(this);
    m_inLine->setObjectName("inLine");
    for (const auto& l : portio::kInputLines) m_inLine->addItem(QString::fromUtf8(l.text.data(), int(l.text.size())));
    form->addRow("LPT port:", m_portField);
    form->addRow("Timeout (sec):", m_timeoutField);
    form->addRow("Handshake_Out:", m_outLine);
    form->addRow("Handshake_In:", m_inLine);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void CCommSetupDlg::Load(const portio::CTransferSettings& s) {
    m_portField->setEditText(QString::asprintf("0x%3x", unsigned(s.m_port)));
    // Settings hold milliseconds and the field whole seconds: 2500 is shown as 2.
    m_timeoutField->setText(QString::number(s.m_timeout / 1000));
    const int out = portio::LinePosition(portio::kOutputLines, s.m_outMask);
    // A mask not in the table gives a negative position, and the list then stays where it is.
    if (out >= 0) m_outLine->setCurrentIndex(out);
    const int in = portio::LinePosition(portio::kInputLines, s.m_inMask);
    if (in >= 0) m_inLine->setCurrentIndex(in);
}

// The upper limit keeps the product within 32 bits: 4,000,000 seconds are 4,000,000,000 ms, below
// 4,294,967,295.
void CCommSetupDlg::Store(portio::CTransferSettings& s) const {
    long v = 0;
    // The port is read as an int: one too large for it is no number and keeps the base.
    if (portio::ReadInteger(m_portField->currentText().toStdString(), v) && v >= INT_MIN && v <= INT_MAX)
        s.m_port = std::uint16_t(v);
    // A time-out field that holds no number, or a negative one, keeps the time-out.
    if (portio::ReadInteger(m_timeoutField->text().toStdString(), v) && v >= 0 && v <= 4'000'000)
        s.m_timeout = unsigned(v) * 1000;
    // currentIndex() is -1 with nothing selected; max() makes that the first line.
    s.m_outMask = portio::kOutputLines[std::size_t(std::max(0, m_outLine->currentIndex()))].mask;
    s.m_inMask = portio::kInputLines[std::size_t(std::max(0, m_inLine->currentIndex()))].mask;
}

}  // namespace sporwyn
