/*
 * Lays out the p-code card's page and ties its widgets to a CPcodePageModel. The edits and boxes
 * show the model's strings and bits, and the small lambdas pass user actions on to the model,
 * which does the work on the card.
 */
#include "kelvo/devicepages/PcodePage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

CpCodePage::CpCodePage(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CPcodePageModel>(app), parent) {
    CPcodePageModel& m = Pcode();
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    AddHeader(grid, 0);
    AddImageRow(grid, 1, 0, "DSR ROM:");
    AddImageRow(grid, 2, 1, "GROMs:");
    grid->setColumnStretch(7, 1);
    outer->addLayout(grid);
    auto* bits = new QGridLayout;
    AddCruRow(bits, 0, 0, "Card on", true, false);
    // Slot 4 is just the widget's place on the page; the model's handlers turn it into CRU bit 64.
    bits->addWidget(AddLabel(CCardPageModel::idRowLabel + 4, "Second page"), 1, 0);
    bits->addWidget(AddOutBox(4, "", [&m] { m.OnSecondPage(); }), 1, 1);
    bits->addWidget(AddForcePair(4, [&m](int v) { m.OnSecondPageForce(v); }), 1, 2);
    bits->addWidget(AddLabel(-1, "Grom address:"), 2, 0);
    QLineEdit* address = AddEdit(CPcodePageModel::idGromAddress, &m.m_gromAddress);
    bits->addWidget(address, 2, 1, 1, 2);
    // Leaving the field only runs the text through GetNumber; the card gets the address when Set
    // is pressed.
    OnLost(address, [&m] { m.OnKillFocusGromAddress(); });
    QPushButton* set = AddButton(CPcodePageModel::idSetGromAddress, "Set");
    bits->addWidget(set, 2, 3);
    OnClicked(set, [&m] { m.OnSetGromAddress(); });
    bits->setColumnStretch(5, 1);
    outer->addLayout(bits);
    outer->addStretch();
}

}  // namespace kelvo
