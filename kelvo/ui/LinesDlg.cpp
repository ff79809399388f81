#include "kelvo/ui/LinesDlg.h"

#include "platform/UserPrompt.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvo {

CLinesDlg::CLinesDlg(QWidget* parent, int lines) : QDialog(parent), m_lines(lines) {
    setWindowTitle("Enter number of lines");
    auto* layout = new QVBoxLayout(this);
    m_edit = new QLineEdit(QString::number(lines), this);
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLinesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLinesDlg::reject);
}

void CLinesDlg::accept() {
    bool ok = false;
    int v = m_edit->text().trimmed().toInt(&ok);
    if (!ok) {
        // The dialog stays open on text that is not an integer.
        plat::Prompt().Tell("Please enter an integer.", "Kelvo", plat::PromptIcon::Warning);
        m_edit->setFocus();
        return;
    }
    m_lines = v;
    QDialog::accept();
}

std::optional<int> CLinesDlg::Ask(QWidget* parent, int lines) {
    CLinesDlg dlg(parent, lines);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Lines();
}

}  // namespace kelvo
