/*
 * Builds the controls of the page, one group per slot and a common row below, and ties them to the
 * model. A field is created with the address of the model member it shows, and its handler calls
 * the model method that works on that member. Values therefore pass through the model's members,
 * not through arguments; the handlers are given the slot number at most.
 */
#include "kelvo/devicepages/WidgetPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

CWidgetPage::CWidgetPage(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CWidgetPageModel>(app), parent) {
    CWidgetPageModel& m = Widget();
    using M = CWidgetPageModel;
    auto* outer = new QVBoxLayout(this);
    for (int s = 0; s < M::kSlots; ++s) {
        auto* group = new QGroupBox(QString("Slot #%1").arg(s + 1), this);
        auto* g = new QGridLayout(group);
        // Image rows are numbered through the slots, GROM before ROM: slot #3 has rows 4 and 5,
        // the last of the model's six.
        AddImageRow(g, 0, 2 * s, "GROM:");
        AddImageRow(g, 1, 2 * s + 1, "ROM:");
        const M::SlotIds& ids = M::kSlotIds[s];
        g->addWidget(AddLabel(-1, "GROM address:"), 2, 0);
        QLineEdit* grom = AddEdit(ids.gromAddress, &m.m_gromAddress[s]);
        g->addWidget(grom, 2, 1);
        // The slot number is captured by value, since the loop variable is gone when the handler
        // runs.
        OnLost(grom, [&m, s] { m.OnKillFocusGromAddress(s); });
        QPushButton* setGrom = AddButton(ids.setGromAddress, "Set");
        g->addWidget(setGrom, 2, 2);
        OnClicked(setGrom, [&m, s] { m.OnSetGromAddress(s); });
        g->addWidget(AddLabel(-1, "ROM page:"), 2, 3);
        QLineEdit* page = AddEdit(ids.romPage, &m.m_romPage[s], 30);
        g->addWidget(page, 2, 4);
        OnLost(page, [&m, s] { m.OnKillFocusRomPage(s); });
        QPushButton* setPage = AddButton(ids.setRomPage, "Set");
        g->addWidget(setPage, 2, 5);
        OnClicked(setPage, [&m, s] { m.OnSetRomPage(s); });
        g->addWidget(AddLabel(-1, "Bases:"), 2, 6);
        QComboBox* bases = AddList(ids.bases, M::BaseList(), &m.m_bases[s]);
        g->addWidget(bases, 2, 7);
        OnActivated(bases, [&m, s] { m.OnBases(s); });
        outer->addWidget(group);
    }
    auto* bottom = new QGridLayout;
    bottom->addWidget(AddLabel(-1, "Slot:"), 0, 0);
    QComboBox* slot = AddList(M::idSlot, M::SlotList(), &m.m_slot);
    bottom->addWidget(slot, 0, 1);
    OnActivated(slot, [&m] { m.OnSlot(); });
    QCheckBox* multi = AddCheck(M::idMultiBase, "Multi-base Widget", &m.m_multiBase);
    bottom->addWidget(multi, 0, 2);
    // The handler reads the new state from m_multiBase, so the box must have stored it there
    // first.
    OnClicked(multi, [&m] { m.OnMultiBase(); });
    bottom->addWidget(AddLabel(-1, "Quick load:"), 0, 3);
    QComboBox* quick = AddList(M::idQuickLoad, M::QuickLoadList(), &m.m_quickLoad);
    bottom->addWidget(quick, 0, 4);
    OnActivated(quick, [&m] { m.OnQuickLoad(); });
    // The empty column takes the spare width and keeps the controls together at the left.
    bottom->setColumnStretch(5, 1);
    outer->addLayout(bottom);
    outer->addStretch();
}

}  // namespace kelvo
