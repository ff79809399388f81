/*
 * Asks for the text, line type and match options of a search, starting from a TraceFindData the
 * caller owns. The controls hold the user's changes until accept() copies them back, so Cancel
 * leaves the data untouched, and the data must outlive the dialog.
 */
#include "kelvo/windows/trace/TraceFindDlg.h"
#include "kelvo/resources/HelpId.h"

#include "kelvo/windows/trace/TraceModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

CTraceFindDlg::CTraceFindDlg(TraceFindData& data, QWidget* parent) : QDialog(parent), m_data(data) {
    setWindowTitle("Find text");
    SetHelpId(this, 185);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    grid->addWidget(new QLabel("Find what:", this), 0, 0);
    m_text = new QLineEdit(data.text, this);
    m_text->setMinimumWidth(220);
    grid->addWidget(m_text, 0, 1, 1, 2);
    grid->addWidget(new QLabel("In lines of type:", this), 1, 0);
    m_type = new QComboBox(this);
    // The entries are added in find type order, so the combo's index is the type that
    // TraceFindAccepts takes.
    for (const char* name : TraceFindTypeNames()) m_type->addItem(QString::fromUtf8(name));
    // An out-of-range type from the caller is pulled to the nearest entry: 20 becomes 13.
    m_type->setCurrentIndex(std::clamp(data.type, 0, kTraceFindTypes - 1));
    grid->addWidget(m_type, 1, 1, 1, 2);
    m_matchCase = new QCheckBox("Match case", this);
    m_matchCase->setChecked(data.matchCase);
    m_wholeWord = new QCheckBox("Whole word", this);
    m_wholeWord->setChecked(data.wholeWord);
    grid->addWidget(m_matchCase, 2, 1);
    grid->addWidget(m_wholeWord, 2, 2);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText("Find");
    connect(buttons, &QDialogButtonBox::accepted, this, &CTraceFindDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTraceFindDlg::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        // Tested when clicked, so the callback may be set after construction or not at all.
        if (m_onHelp) m_onHelp();
    });
    outer->addWidget(buttons);
    setFixedSize(sizeHint());
}

void CTraceFindDlg::accept() {
    m_data.text = m_text->text();
    m_data.type = m_type->currentIndex();
    m_data.matchCase = m_matchCase->isChecked();
    m_data.wholeWord = m_wholeWord->isChecked();
    QDialog::accept();
}

}  // namespace kelvo
