/*
 * Builds the GRAM card's page: header and memory images at the top, below them the CRU bits, the
 * fixed page, the GRAM bases, the GRAM address and the RAM page. Widgets are bound to members of
 * CKartePageModel, and their handlers call it. Lists take effect when an entry is chosen, while
 * the address and the RAM page are applied by their "Set" buttons.
 */
#include "kelvo/devicepages/KartePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

CKartePage::CKartePage(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CKartePageModel>(app), parent) {
    CKartePageModel& m = Karte();
    using M = CKartePageModel;
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    AddHeader(grid, 0);
    AddImageRow(grid, 1, 0, "DSR ROM:");
    AddImageRow(grid, 2, 1, "GRAM/RAM:");
    grid->setColumnStretch(7, 1);
    outer->addLayout(grid);
    auto* bits = new QGridLayout;
    const char* names[] = {"Card on",          "RAM off", "GRAM base 2 off", "GRAM off", "Write-enable RAM",
                           "Override console GROMs", "Fixed default page:", "No switching"};
    // The index is both bit number and grid row, so the fixed page list below, placed in row 6,
    // stands beside bit 6, "Fixed default page:".
    for (int bit = 0; bit < 8; ++bit) AddCruRow(bits, bit, bit, names[bit], true, false);
    QComboBox* fixed = AddList(M::idFixedPage, {"0", "1", "2", "3"}, &m.m_fixedPage);
    bits->addWidget(fixed, 6, 3);
    OnActivated(fixed, [&m] { m.OnFixedPage(); });
    // Also stored on lost focus; storing the same choice twice makes no difference.
    OnLost(fixed, [&m] { m.OnFixedPage(); });
    bits->addWidget(AddLabel(-1, "Bases:"), 8, 0);
    QComboBox* bases = AddList(M::idBases, M::BaseList(), &m.m_bases);
    bits->addWidget(bases, 8, 1, 1, 3);
    OnActivated(bases, [&m] { m.OnBases(); });
    OnLost(bases, [&m] { m.OnBases(); });
    bits->addWidget(AddLabel(-1, "Gram address:"), 9, 0);
    QLineEdit* address = AddEdit(M::idGramAddress, &m.m_gramAddress);
    bits->addWidget(address, 9, 1, 1, 2);
    OnLost(address, [&m] { m.OnKillFocusGramAddress(); });
    QPushButton* setAddress = AddButton(M::idSetGramAddress, "Set");
    bits->addWidget(setAddress, 9, 3);
    OnClicked(setAddress, [&m] { m.OnSetGramAddress(); });
    bits->addWidget(AddLabel(-1, "Ram page:"), 10, 0);
    QLineEdit* page = AddEdit(M::idRamPage, &m.m_ramPage, 30);
    bits->addWidget(page, 10, 1, 1, 2);
    // Leaving the edit only tidies its text; "Set" selects the page.
    OnLost(page, [&m] { m.OnKillFocusRamPage(); });
    QPushButton* setPage = AddButton(M::idSetRamPage, "Set");
    bits->addWidget(setPage, 10, 3);
    OnClicked(setPage, [&m] { m.OnSetRamPage(); });
    // The label follows m_overlap, which the model renews when a RAM page is set.
    bits->addWidget(AddLabel(M::idOverlap, "(Overlaps Gram 2 at: 0000)", &m.m_overlap), 10, 4);
    bits->setColumnStretch(5, 1);
    outer->addLayout(bits);
    outer->addStretch();
}

}  // namespace kelvo
