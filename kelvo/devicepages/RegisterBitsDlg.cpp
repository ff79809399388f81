/*
 * Edits one register value through sixteen check boxes. The constructor has the model spread its
 * value over the bit array and sets the boxes from it; accept copies the boxes back into that
 * array and has the model rebuild the value, while a rejected dialog never gets to that step. The
 * caller's object is held by reference, so it must outlive the dialog.
 */
#include "kelvo/devicepages/RegisterBitsDlg.h"

#include "kelvo/resources/HelpId.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace kelvo {

namespace {
constexpr int kColumnWidth = 120;
}  // namespace

CRegisterBitsDlg::CRegisterBitsDlg(CRegisterBits& bits, QWidget* parent) : QDialog(parent), m_bits(bits) {
    setWindowTitle("Register bits");
    SetHelpId(this, 200);
    m_bits.Init();
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 16; ++i) {
        const std::string& caption = m_bits.m_caption[i].empty() ? CRegisterBits::DefaultCaption(i) : m_bits.m_caption[i];
        m_boxes[i] = new QCheckBox(QString::fromStdString(caption), this);
        m_boxes[i]->setObjectName(QString::number(idFirstBox + i));
        m_boxes[i]->setChecked(m_bits.m_bit[i]);
        // Box 10 lands in row 2 of column 1.
        grid->addWidget(m_boxes[i], i % 8, i / 8);
    }
    // The buttons sit below the left column, which alone stays in 8-bit mode.
    auto* buttons = new QHBoxLayout;
    m_done = new QPushButton("Done", this);
    m_set = new QPushButton("Set", this);
    buttons->addWidget(m_done);
    buttons->addWidget(m_set);
    grid->addLayout(buttons, 8, 0);
    grid->setColumnMinimumWidth(0, kColumnWidth);
    // Enter closes without a change.
    m_done->setDefault(true);
    // Without this, Set would become the default button while it has the focus, and Enter would
    // apply the edit.
    m_set->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_set, &QPushButton::clicked, this, &QDialog::accept);
    if (!m_bits.m_sixteenBits) {
        for (int i = 8; i < 16; ++i) m_boxes[i]->hide();
        grid->setColumnMinimumWidth(1, 0);
    } else {
        grid->setColumnMinimumWidth(1, kColumnWidth);
    }
    // Hidden boxes take no room in the layout, so the size is fixed after the hiding above.
    setFixedSize(sizeHint());
}

void CRegisterBitsDlg::accept() {
    for (int i = 0; i < 16; ++i) m_bits.m_bit[i] = m_boxes[i]->isChecked();
    m_bits.Take();
    QDialog::accept();
}

bool CRegisterBitsDlg::Run(CRegisterBits& bits, QWidget* parent) {
    CRegisterBitsDlg dlg(bits, parent);
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace kelvo
