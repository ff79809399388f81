/*
 * Lays out the TMS9901 page in one constructor and connects its widgets to the page model. The
 * left column holds interrupts, keyboard, cassette and timer, and the right one a row for each pin
 * and interrupt input. Widgets are bound to model members by pointer, and the handlers pass on
 * just an index or bit number, so the loops here must count as the model's arrays do. List rows
 * are stored as mode numbers, which the model interprets by position.
 */
#include "kelvo/devicepages/Tms9901Page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

C9901Page::C9901Page(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<C9901PageModel>(app), parent) {
    C9901PageModel& m = Chip();
    using M = C9901PageModel;
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left);

    auto* interrupts = new QGroupBox("Interrupts", this);
    auto* ig = new QGridLayout(interrupts);
    const char* names[] = {"PE-Box", "VDP"};
    // Bits 1 and 2 each get an output box, a force pair and an input box in one row; the second
    // argument of OnBaseBox is 1 for output and 0 for input.
    for (int bit = 1; bit <= 2; ++bit) {
        ig->addWidget(AddOutBox(bit, names[bit - 1], [&m, bit] { m.OnBaseBox(bit, 1); }), bit, 0);
        ig->addWidget(AddForcePair(bit, [&m, bit](int v) { m.OnForce(bit, v); }), bit, 1);
        ig->addWidget(AddInBox(bit, "", [&m, bit] { m.OnBaseBox(bit, 0); }), bit, 2);
    }
    left->addWidget(interrupts);

    auto* keyboard = new QGroupBox("Keyboard", this);
    auto* kg = new QGridLayout(keyboard);
    kg->addWidget(AddLabel(-1, "Column:"), 0, 0);
    QComboBox* column = AddList(M::idColumn, M::Columns(), &m.m_column);
    kg->addWidget(column, 0, 1, 1, 2);
    OnActivated(column, [&m] { m.OnColumn(); });
    for (int i = 0; i < 8; ++i) {
        // The eight key boxes are input bits 3 to 10, four to a row. They start with column 0's
        // labels, which the model replaces when the column changes.
        const int bit = 3 + i;
        kg->addWidget(AddInBox(bit, M::KeyLabels(0)[i], [&m, bit] { m.OnBaseBox(bit, 0); }), 1 + i / 4, i % 4);
    }
    kg->addWidget(AddLabel(-1, "Input bits: 0 = active"), 3, 0, 1, 4);
    QCheckBox* alpha = AddCheck(M::kLineIds[0], "Alpha lock ->", &m.m_line[0]);
    kg->addWidget(alpha, 4, 0, 1, 2);
    OnClicked(alpha, [&m] { m.OnLineBox(0); });
    // The first argument is the pair's place on the page, the second the CRU bit it forces; here
    // they differ, 11 against 21.
    kg->addWidget(AddForcePair(11, [&m](int v) { m.OnForce(21, v); }), 4, 2);
    left->addWidget(keyboard);

    auto* cassette = new QGroupBox("Cassette", this);
    auto* cg = new QGridLayout(cassette);
    const char* lines[] = {"CS1 motor", "CS2 motor", "Enable audio", "Ouput"};
    for (int i = 1; i <= 4; ++i) {
        QCheckBox* box = AddCheck(M::kLineIds[i], lines[i - 1], &m.m_line[i]);
        cg->addWidget(box, i - 1, 0);
        OnClicked(box, [&m, i] { m.OnLineBox(i); });
        cg->addWidget(AddForcePair(11 + i, [&m, i](int v) { m.OnForce(21 + i, v); }), i - 1, 1);
    }
    QCheckBox* input = AddCheck(M::idInput, "Input", &m.m_input);
    cg->addWidget(input, 4, 0);
    OnClicked(input, [&m] { m.OnInputBox(); });
    left->addWidget(cassette);

    auto* timer = new QGroupBox("Timer", this);
    auto* tg = new QGridLayout(timer);
    tg->addWidget(AddOutBox(0, "Access", [&m] { m.OnBaseBox(0, 1); }), 0, 0);
    const std::pair<int, std::string*> fields[] = {{M::idLoaded, &m.m_loaded}, {M::idCurrent, &m.m_current}, {M::idRead, &m.m_read}};
    const char* labels[] = {"Loaded:", "Current:", "Read:"};
    for (int i = 0; i < 3; ++i) {
        tg->addWidget(AddLabel(-1, labels[i]), 1 + i, 0);
        QLineEdit* f = AddEdit(fields[i].first, fields[i].second);
        tg->addWidget(f, 1 + i, 1);
        // Copies the pointer out because the fields array ends with the constructor, while the
        // string it points to lives in the model.
        std::string* member = fields[i].second;
        OnLost(f, [&m, member] { m.OnKillFocusTimer(*member); });
    }
    QPushButton* read = AddButton(M::idReadTimer, "Read");
    QPushButton* set = AddButton(M::idSetTimer, "Set");
    tg->addWidget(read, 1, 2);
    tg->addWidget(set, 2, 2);
    OnClicked(read, [&m] { m.OnReadTimer(); });
    OnClicked(set, [&m] { m.OnSetTimer(); });
    QCheckBox* interrupt = AddCheck(M::idTimerInterrupt, "Interrupt", &m.m_timerInterrupt);
    tg->addWidget(interrupt, 3, 2);
    OnClicked(interrupt, [&m] { m.OnTimerInterrupt(); });
    left->addWidget(timer);
    left->addStretch();

    auto* pins = new QGroupBox("Pins", this);
    auto* pg = new QGridLayout(pins);
    QCheckBox* intReq = AddCheck(M::idIntReq, "IntReq*", &m.m_intReq);
    pg->addWidget(intReq, 0, 0);
    OnClicked(intReq, [&m] { m.OnIntReq(); });
    // The row counter runs on through both loops: pins take rows 1 to 16, I6 to I1 rows 17 to 22,
    // and the reset button row 23.
    int row = 1;
    for (int k = 0; k < 16; ++k, ++row) {
        // P7 to P15 share their pins with interrupt inputs counted the other way, so 7 gives
        // "P7/I15" and 15 gives "P15/I7".
        const QString name = k < 7 ? QString("P%1").arg(k) : QString("P%1/I%2").arg(k).arg(22 - k);
        QCheckBox* box = AddCheck(M::PinBoxId(k), name, &m.m_pin[k]);
        pg->addWidget(box, row, 0);
        OnClicked(box, [&m, k] { m.OnPinBox(k); });
        // Row numbers are the model's mode values: "Out" is 1 for P0 to P6 but 2 from P7 on, where
        // "Int" comes first. Reordering the texts would change what the model sets.
        const std::vector<std::string> modes =
            k < 7 ? std::vector<std::string>{"In", "Out"} : std::vector<std::string>{"Int", "In", "Out"};
        QComboBox* list = AddList(M::PinListId(k), modes, &m.m_pinMode[k]);
        pg->addWidget(list, row, 1);
        OnActivated(list, [&m, k] { m.OnPinList(k); });
    }
    // Counts down so that I6 follows the I7 of the last pin row.
    for (int n = 6; n >= 1; --n, ++row) {
        QCheckBox* box = AddCheck(M::IntBoxId(n), QString("I%1").arg(n), &m.m_int[n]);
        pg->addWidget(box, row, 0);
        OnClicked(box, [&m, n] { m.OnIntBox(n); });
        // Row 0 means the interrupt is enabled in the chip's mask, row 1 that it is a plain input.
        QComboBox* list = AddList(M::IntListId(n), {"Int", "In"}, &m.m_intMode[n]);
        pg->addWidget(list, row, 1);
        OnActivated(list, [&m, n] { m.OnIntList(n); });
    }
    QPushButton* reset = AddButton(M::idSoftReset, "Soft reset");
    pg->addWidget(reset, row, 0, 1, 2);
    OnClicked(reset, [&m] { m.OnSoftReset(); });
    pg->setVerticalSpacing(1);
    outer->addWidget(pins);
    outer->addStretch();
}

}  // namespace kelvo
