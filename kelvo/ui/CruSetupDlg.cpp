/*
 * Edits the model's CRU map as one grid with a column per side: combo boxes for the card rows,
 * then text fields for the switch rows. Both kinds sit in flat arrays indexed by row or pair times
 * kSides plus side. A text field goes to the model when it loses focus and shows what the model
 * then holds, while the combo boxes are read only on OK.
 */
#include "kelvo/ui/CruSetupDlg.h"
#include "kelvo/resources/HelpId.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kelvo {

CCruSetupDlg::CCruSetupDlg(CCruSetupModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle("CRU map");
    SetHelpId(this, kHelpId);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Simulation"), 0, 1);
    grid->addWidget(new QLabel("Remote TI-99/4A"), 0, 2);
    // Running grid row for both parts; row 0 holds the first headings, so the cards start at 1.
    int line = 1;
    for (int r = 0; r < CCruSetupModel::cardRows; ++r, ++line) {
        grid->addWidget(new QLabel(CCruSetupModel::CardLabel(r)), line, 0);
        for (int side = 0; side < CCruSetupModel::kSides; ++side) {
            auto* combo = new QComboBox;
            for (const std::string& e : CCruSetupModel::Entries(r)) combo->addItem(QString::fromStdString(e));
            combo->setCurrentIndex(model.Choice(r, side));  // -1: no selection
            combo->setMaxVisibleItems(17);
            m_combos[r * CCruSetupModel::kSides + side] = combo;
            grid->addWidget(combo, line, 1 + side);
        }
    }
    grid->addWidget(new QLabel("Simulation"), line, 1);
    grid->addWidget(new QLabel("TI-99/4A"), line, 2);
    ++line;
    for (int s = 0; s < CCruSetupModel::SwitchRows(); ++s, ++line) {
        grid->addWidget(new QLabel(CCruSetupModel::SwitchLabel(s)), line, 0);
        for (int side = 0; side < CCruSetupModel::kSides; ++side) {
            // The index follows the model's pair number, not the row on screen, so m_edits and
            // m_texts agree even if the rows are shown in another order. Each pair needs a row,
            // because accept() dereferences every entry of m_edits.
            const int index = CCruSetupModel::SwitchPairOf(s) * CCruSetupModel::kSides + side;
            auto* edit = new QLineEdit(QString::fromStdString(model.m_texts[index]));
            edit->setMaxLength(8);
            edit->installEventFilter(this);
            m_edits[index] = edit;
            grid->addWidget(edit, line, 1 + side);
        }
    }
    outer->addLayout(grid);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCruSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCruSetupDlg::reject);
    // Shared by the Help button and the help key; does nothing while no handler is set.
    auto help = [this] {
        if (m_onHelp) m_onHelp(kHelpId);
    };
    connect(buttons, &QDialogButtonBox::helpRequested, this, help);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, help);
    outer->addWidget(buttons);
    // Comes last, since the size hint covers only what the layout already holds.
    setFixedSize(sizeHint());
}

// Hands one field to the model and shows the text the model keeps for it, which may differ from
// what was typed. The signal blocker stops that from looking like a user edit.
void CCruSetupDlg::TakeEdit(int index) {
    QLineEdit* edit = m_edits[index];
    m_model.TakeAddress(index, edit->text().toStdString());
    const QSignalBlocker block(edit);
    edit->setText(QString::fromStdString(m_model.m_texts[index]));
}

bool CCruSetupDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (std::size_t i = 0; i < m_edits.size(); ++i)
            if (watched == m_edits[i]) TakeEdit(static_cast<int>(i));
    // The base result is returned even after a match, so the field still handles its own focus
    // loss.
    return QDialog::eventFilter(watched, event);
}

void CCruSetupDlg::accept() {
    // Return in an edit closes the dialog without a focus change: that edit is read now.
    for (std::size_t i = 0; i < m_edits.size(); ++i)
        if (m_edits[i]->hasFocus()) TakeEdit(static_cast<int>(i));
    // Choices reach the model only here, so Cancel leaves them as they were. An index of -1 is
    // stored unchanged and shows as no selection next time.
    for (int r = 0; r < CCruSetupModel::cardRows; ++r)
        for (int side = 0; side < CCruSetupModel::kSides; ++side)
            m_model.Choice(r, side) = Combo(r, side)->currentIndex();
    QDialog::accept();
}

}  // namespace kelvo
