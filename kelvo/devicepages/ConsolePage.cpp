/*
 * Builds the Console page's controls and ties each to a member or handler of the CConsolePageModel
 * it creates and hands to CCardPage. The controls edit the model's members and the handlers pass a
 * change on, so no device state is kept here. The lambdas hold the model by reference, so it must
 * live as long as the controls can signal.
 */
#include "kelvo/devicepages/ConsolePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvo {

CConsolePage::CConsolePage(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CConsolePageModel>(app), parent) {
    CConsolePageModel& m = Console();
    using M = CConsolePageModel;
    auto* outer = new QVBoxLayout(this);
    auto* images = new QGridLayout;
    const char* rows[] = {"GROMs:", "ROM:", "Pad RAM:", "EEPROM:"};
    for (int i = 0; i < 4; ++i) AddImageRow(images, i, i, rows[i]);
    images->setColumnStretch(7, 1);
    outer->addLayout(images);

    auto* grid = new QGridLayout;
    // In the order of the Feature enum, since f picks the name, the ids in kFeatures and the
    // member m_feature[f] alike.
    const char* names[] = {"Wait state #1 off", "Wait state #2 off", "Wait state #3 off", "Wait state #4 off",
                           "2nd page",          "Interrupts trigger NMI", "High speed"};
    for (int f = 0; f < M::featureCount; ++f) {
        const auto feature = static_cast<M::Feature>(f);
        QCheckBox* box = AddCheck(M::kFeatures[f].box, names[f], &m.m_feature[f]);
        box->setEnabled(false);  // until the CRU map gives the feature an address
        grid->addWidget(box, f, 0);
        OnClicked(box, [&m, feature] { m.OnFeatureBox(feature); });
        grid->addWidget(AddForcePair(M::kFeatures[f].place, [&m, feature](int v) { m.OnFeatureForce(feature, v); }), f,
                        1);
    }
    grid->addWidget(AddLabel(-1, "Clock speed:"), 0, 3);
    QComboBox* clock = AddList(M::idClock, M::ClockSpeeds(), &m.m_clock);
    grid->addWidget(clock, 0, 4);
    OnActivated(clock, [&m] { m.OnClockSpeed(); });
    grid->addWidget(AddLabel(-1, "Groms:"), 1, 3);
    QComboBox* groms = AddList(M::idGroms, M::GromModes(), &m.m_groms);
    grid->addWidget(groms, 1, 4);
    OnActivated(groms, [&m] { m.OnGroms(); });
    const char* dips[] = {"RAM on", "ROM on", "EEPROM on", "write ok"};
    // Rows 3 to 6 beside the feature rows, so the last switch stands level with "High speed" in
    // row 6.
    for (int n = 0; n < 4; ++n) AddDipSwitch(grid, 3 + n, 3, n, dips[n]);
    grid->setColumnStretch(5, 1);
    outer->addLayout(grid);
    outer->addStretch();
}

}  // namespace kelvo
