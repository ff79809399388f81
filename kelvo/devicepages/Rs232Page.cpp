/*
 * Builds the RS232 page's widgets and wires them to the page model. Edits, lists and check boxes
 * are handed pointers to model members, and their handlers call the model, which does the reading
 * and writing of the card. The upper half holds the card's CRU rows, the PIO field and the
 * register field; the lower half is generated from the model's box tables. One set of serial chip
 * widgets serves two chips, with m_port telling the model which one is meant.
 */
#include "kelvo/devicepages/Rs232Page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace kelvo {

CRS232Page::CRS232Page(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CRS232PageModel>(app), parent) {
    CRS232PageModel& m = Rs232();
    using M = CRS232PageModel;
    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    AddHeader(top, 0);
    AddImageRow(top, 1, 0, "DSR ROM:");
    top->setColumnStretch(7, 1);
    outer->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* bits = new QGridLayout;
    const char* names[] = {"Card on", "PIO input", "Handshake", "Spare", "", "CTS-1", "CTS-2", "LED on"};
    for (int bit = 0; bit < 8; ++bit) AddCruRow(bits, bit, bit, names[bit], true, true);
    bits->addWidget(AddLabel(-1, "PIO:"), 8, 0);
    QLineEdit* pio = AddEdit(M::idPio, &m.m_pio, 36);
    bits->addWidget(pio, 8, 1);
    // The handlers capture the model itself through the reference m, not the constructor's local,
    // so they stay valid after the constructor returns.
    OnLost(pio, [&m] { m.OnKillFocusPio(); });
    QPushButton* pioRead = AddButton(M::idPioRead, "Read");
    QPushButton* pioSet = AddButton(M::idPioSet, "Set");
    bits->addWidget(pioRead, 8, 2);
    bits->addWidget(pioSet, 8, 4);
    OnClicked(pioRead, [&m] { m.OnPioRead(); });
    OnClicked(pioSet, [&m] { m.OnPioSet(); });
    middle->addLayout(bits);

    auto* right = new QVBoxLayout;
    QComboBox* port = AddList(M::idPort, {"TMS9902 #1", "TMS9902 #2"}, &m.m_port);
    right->addWidget(port);
    // Shows the chosen chip at once rather than at the next refresh.
    OnActivated(port, [&m] { m.ReadCardState(); });
    auto* regs = new QGroupBox("Registers", this);
    auto* rg = new QGridLayout(regs);
    // The list row becomes m_register, so the texts must stay in the order of the Register enum,
    // which also indexes the load table.
    QComboBox* reg = AddList(M::idRegister, M::Registers(), &m.m_register);
    rg->addWidget(reg, 0, 0);
    QLineEdit* value = AddEdit(M::idRegisterValue, &m.m_value, 40);
    rg->addWidget(value, 0, 1);
    OnLost(value, [&m] { m.OnKillFocusRegister(); });
    QPushButton* read = AddButton(M::idRegisterRead, "Read");
    QPushButton* set = AddButton(M::idRegisterSet, "Set");
    rg->addWidget(read, 1, 0);
    rg->addWidget(set, 1, 1);
    OnClicked(read, [&m] { m.OnReadRegister(); });
    OnClicked(set, [&m] { m.OnSetRegister(); });
    right->addWidget(regs);
    right->addStretch();
    middle->addLayout(right);
    middle->addStretch();
    outer->addLayout(middle);

    // The TMS9902's boxes in their groups; each output box has its "0"/"1" pair.
    std::map<int, int> placeOfBit;
    // Turns the (place, bit) pairs round for lookup by bit: output bit 31 finds place 11, bit 16
    // finds place 10.
    for (const auto& [place, bit] : M::Pairs()) placeOfBit[bit] = place;
    // Adds one box in column 0. An output box is bound to m_uartOut and gets a force pair beside
    // it; a flag is bound to m_uartIn and has none. The bit number is copied into the handlers
    // because they run long after this call.
    auto uartBox = [&](QGridLayout* g, int row, const M::UartBox& b, bool output) {
        QCheckBox* box = AddCheck(b.id, b.text, output ? &m.m_uartOut[b.bit] : &m.m_uartIn[b.bit]);
        g->addWidget(box, row, 0);
        const int bit = b.bit;
        if (output) {
            OnClicked(box, [&m, bit] { m.SetCardBit(bit); });
            g->addWidget(AddForcePair(placeOfBit[bit], [&m, bit](int v) { m.ForceUartBit(bit, v); }), row, 1);
        } else {
            OnClicked(box, [&m, bit] { m.SetUartBit(bit); });
        }
    };
    // Boxes appear in the order of the ids given here, outputs before flags, whatever their order
    // in the tables. An id that is in neither table adds no row.
    auto group = [&](const char* title, std::initializer_list<int> outputs, std::initializer_list<int> flags) {
        auto* box = new QGroupBox(title, this);
        auto* g = new QGridLayout(box);
        g->setVerticalSpacing(1);
        int row = 0;
        for (int id : outputs)
            for (const M::UartBox& b : M::Outputs())
                if (b.id == id) uartBox(g, row++, b, true);
        for (int id : flags)
            for (const M::UartBox& b : M::Flags())
                if (b.id == id) uartBox(g, row++, b, false);
        return box;
    };
    auto* groups = new QGridLayout;
    groups->addWidget(group("", {1207, 1200}, {1228}), 0, 0);
    groups->addWidget(group("Transmission", {1202}, {1221, 1220, 1212, 1213, 1219}), 1, 0);
    // The three right-hand groups span two rows, beside the two groups stacked in column 0.
    groups->addWidget(group("Errors", {}, {1209, 1210, 1211, 1208, 1222, 1223}), 0, 1, 2, 1);
    groups->addWidget(group("Interrupts", {1203, 1204, 1205, 1206}, {1215, 1216, 1217, 1218, 1229}), 0, 2, 2, 1);
    groups->addWidget(group("TMS9902 pins", {1201}, {1214, 1224, 1225, 1226, 1227}), 0, 3, 2, 1);
    outer->addLayout(groups);
    outer->addStretch();
}

}  // namespace kelvo
