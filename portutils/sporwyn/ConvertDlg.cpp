/*
 * Lets the user type or browse for the path of a disk dump. The text is handed on as it stands: OK
 * does not check that the file exists, so the caller has to deal with an empty or wrong path.
 */
#include "portutils/sporwyn/ConvertDlg.h"

#include "kelvo/resources/PathBox.h"
#include "kelvo/resources/TabOrder.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sporwyn {

CConvertDlg::CConvertDlg(QWidget* parent) : QDialog(parent) {
    kelvo::OrderTabsWhenShown(this);
    setWindowTitle("Convert a disk-dump file into PC99 format");
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel("Select the source file (disk dump):", this));
    // Made without a parent, because addLayout() below gives it to the outer layout, which then
    // owns it.
    auto* row = new QHBoxLayout;
    m_source = new QLineEdit(this);
    kelvo::ShowPathEnd(m_source);
    m_source->setObjectName("source");
    // Room for a whole path of a disk dump.
    m_source->setMinimumWidth(m_source->fontMetrics().averageCharWidth() * 48);
    auto* browse = new QPushButton("Browse", this);
    row->addWidget(m_source);
    row->addWidget(browse);
    lay->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        QFileDialog dlg(this);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // Cancelling the file dialog, or an empty selection, leaves the path typed so far
        // untouched.
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            m_source->setText(dlg.selectedFiles().first());
    });
}

}  // namespace sporwyn
