/*
 * Lays out the SAMS page and ties its widgets to members of a CAmsPageModel that the base class
 * owns. The constructor fills in no card data: values and visibility arrive when the page becomes
 * active and the base writes the model into the controls. From then on a widget's handler changes
 * the model, and the base's write-back shows the result, also in widgets the user did not touch.
 */
#include "kelvo/devicepages/AmsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvo {

CAmsPage::CAmsPage(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CAmsPageModel>(app), parent) {
    CAmsPageModel& m = Ams();
    using M = CAmsPageModel;
    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    AddHeader(top, 0);
    AddImageRow(top, 1, 0, "RAM:");
    // AddImageRow takes these by position: row label, then "Size:", then the type label. Having
    // ids lets the model hide them with the rest of the EEPROM row.
    const int eepromLabels[3] = {M::idEepromLabel, M::idEepromSizeLabel, M::idEepromTypeLabel};
    AddImageRow(top, 2, 1, "EEPROM:", true, eepromLabels);
    QComboBox* type = AddList(M::idType, M::TypeList(), &m.m_cardType);
    top->addWidget(type, 0, 6);
    OnActivated(type, [&m] { m.ApplyCardType(); });
    top->setColumnStretch(7, 1);
    outer->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* bits = new QGridLayout;
    const char* names[] = {"Card on",          "Mapping mode",           "Disable >0000-1FFF",
                           "SAMS-compatible mode", "Registers at >4000-5FFF", "Enable >6000-7FFF",
                           "Disable >8000-83FF", "Disable reading at >4000"};
    for (int bit = 0; bit < 8; ++bit) AddCruRow(bits, bit, bit, names[bit], true, false);
    bits->addWidget(AddLabel(M::idDipLabel, "DIP-switches"), 8, 0);
    const char* dips[] = {"Allow >8000-83FF", "Allow >0000-1FFF", "Enable mem exp area"};
    for (int n = 0; n < 3; ++n) AddDipSwitch(bits, 9 + n, 0, n, dips[n]);
    middle->addLayout(bits);

    auto* pages = new QGroupBox("Pages", this);
    auto* pg = new QGridLayout(pages);
    for (int n = 0; n < 16; ++n) {
        // Registers fill two columns of eight: n = 10 gives the label "A:" at row 2, column 2,
        // with its field in column 3.
        pg->addWidget(AddLabel(-1, QString("%1:").arg(n, 0, 16).toUpper()), n % 8, 2 * (n / 8));
        QLineEdit* field = AddEdit(M::MapperId(n), &m.m_mapper[n], 50);
        pg->addWidget(field, n % 8, 2 * (n / 8) + 1);
        OnLost(field, [&m, n] { m.SetMapperRegister(n); });
    }
    pg->addWidget(AddLabel(M::idReadBack, "Only 8 bits can be read back !"), 8, 0, 1, 4);
    middle->addWidget(pages);
    middle->addStretch();
    outer->addLayout(middle);

    auto* chips = new QGroupBox("Chips", this);
    // Registered so that ApplyCardType can hide the frame along with its contents.
    AddControl(M::idChips, chips);
    auto* cg = new QGridLayout(chips);
    const char* columns[] = {"U100/U104", "U101/U105", "U102/U106", "U103/U107"};
    for (int c = 0; c < 4; ++c) cg->addWidget(AddLabel(M::ChipLabelIds()[static_cast<std::size_t>(c)], columns[c]), 0, 1 + c);
    for (int layer = 0; layer < 4; ++layer)
        cg->addWidget(AddLabel(M::ChipLabelIds()[static_cast<std::size_t>(4 + layer)], QString("Layer %1").arg(layer + 1)),
                      1 + layer, 0);
    // Four sockets to a layer: n = 6 lands in row 2, column 3, that is Layer 2 under "U102/U106".
    for (int n = 0; n < 16; ++n) {
        QComboBox* list = AddList(M::ChipId(n), M::ChipList(), &m.m_chip[n]);
        cg->addWidget(list, 1 + n / 4, 1 + n % 4);
        OnActivated(list, [this, &m, n] {
            m.OnChipList(n);
            setFocus();
        });
    }
    QCheckBox* link1 = AddCheck(M::idLink1, "Lnk1", &m.m_link1);
    QCheckBox* link2 = AddCheck(M::idLink2, "Lnk2", &m.m_link2);
    cg->addWidget(link1, 5, 1);
    cg->addWidget(link2, 5, 2);
    // Either link can change the other in the model; the write-back after the handler brings both
    // boxes in line.
    OnClicked(link1, [&m] { m.OnLink1(); });
    OnClicked(link2, [&m] { m.OnLink2(); });
    outer->addWidget(chips);
    outer->addStretch();
}

}  // namespace kelvo
