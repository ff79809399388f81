/*
 * Builds the trace setup form from the table CTraceSetup::Boxes() and carries the choices back
 * into the caller's CTraceSetup. The table index ties things together: Boxes()[i], m_checks[i] and
 * m_boxes[i] belong to the same switch. Only accept() writes to the data, so Cancel leaves it as
 * it was. The dialog keeps a reference to the data, which must outlive it.
 */
#include "kelvo/ui/TraceSetupDlg.h"
#include "kelvo/resources/HelpId.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kelvo {

CTraceSetupDlg::CTraceSetupDlg(CTraceSetup& data, QWidget* parent)
    : QDialog(parent), m_data(data) {
    setWindowTitle("Trace mode setup");
    SetHelpId(this, 182);
    auto* outer = new QVBoxLayout(this);
    auto* columnsRow = new QHBoxLayout;
    outer->addLayout(columnsRow);

    // One group box per group, in the order the groups first appear, stacked in four
    // columns: each group goes to the column with the fewest boxes so far, so that a tall
    // group leaves no empty row beside it.
    constexpr int kColumns = 4;
    const auto& boxes = CTraceSetup::Boxes();
    std::map<std::string, int> groupSizes;
    std::vector<std::string> groupOrder;
    // A count of zero before the increment marks a group's first box; groupOrder keeps that order,
    // which the map, sorted by name, would lose.
    for (const TraceSetupField& b : boxes)
        if (groupSizes[b.group]++ == 0) groupOrder.push_back(b.group);
    QVBoxLayout* columns[kColumns];
    int filled[kColumns] = {};
    for (QVBoxLayout*& c : columns) {
        c = new QVBoxLayout;
        columnsRow->addLayout(c);
    }
    std::map<std::string, QVBoxLayout*> groups;
    for (const std::string& name : groupOrder) {
        // min_element takes the leftmost of equal columns, so the first four groups go to columns
        // 0 to 3.
        const int c = static_cast<int>(std::min_element(filled, filled + kColumns) - filled);
        auto* g = new QGroupBox(QString::fromUtf8(name.c_str()), this);
        groups[name] = new QVBoxLayout(g);
        columns[c]->addWidget(g);
        // The extra 1 counts the group box itself: a group of three switches adds 4.
        filled[c] += groupSizes[name] + 1;
    }
    for (QVBoxLayout* c : columns) c->addStretch();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TraceSetupField& b = boxes[i];
        QVBoxLayout* layout = groups[b.group];
        auto* box = new QCheckBox(QString::fromUtf8(b.label), this);
        box->setObjectName(QString::number(b.control));
        box->setChecked(data.m_checks[i] != 0);
        // A greyed box still shows its stored state, and accept() writes that back unchanged.
        if (!data.m_note.empty() && CTraceSetup::GreyedByNote(b.control)) box->setEnabled(false);
        layout->addWidget(box);
        m_boxes[i] = box;
    }
    m_noteLabel = new QLabel(QString::fromStdString(data.m_note), this);
    m_noteLabel->setWordWrap(true);
    outer->addWidget(m_noteLabel);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel("Maximum file size (kB):", this));
    m_size = new QLineEdit(QString::fromStdString(data.m_sizeText), this);
    sizeRow->addWidget(m_size);
    outer->addLayout(sizeRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTraceSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTraceSetupDlg::reject);
    outer->addWidget(buttons);
}

QCheckBox* CTraceSetupDlg::Box(int control) const {
    const auto& boxes = CTraceSetup::Boxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].control == control) return m_boxes[i];
    return nullptr;
}

void CTraceSetupDlg::accept() {
    // Reads every slot of the array, so the constructor must have filled all kBoxes of them from
    // the table.
    for (std::size_t i = 0; i < m_boxes.size(); ++i) m_data.m_checks[i] = m_boxes[i]->isChecked() ? 1 : 0;
    m_data.m_sizeText = m_size->text().toStdString();
    QDialog::accept();
}

bool CTraceSetupDlg::Run(CTraceSetup& data, QWidget* parent) {
    CTraceSetupDlg dlg(data, parent);
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace kelvo
