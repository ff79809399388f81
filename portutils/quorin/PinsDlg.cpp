/*
 * Shows 17 connector pins as check boxes and turns the boxes back into register writes. ReadPins
 * decodes the data, status and control registers through the table kPinSources. WritePins composes
 * the data byte and the low four control bits and applies the same inversions by a mask, so table
 * and mask must change together. Outside Manual mode a click on a pin writes and then reads back.
 * The choices of connector and port mode change labels and the picture, not the port.
 */
#include "portutils/quorin/PinsDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin {

namespace reg = plat::portreg;

namespace {

// Which register bit each pin shows; inverted pins show 1 when their bit is 0.
struct PinSource {
    int pin;
    // Also the index into the three bytes that ReadPins collects, so only offsets 0 to 2 fit here.
    unsigned offset;
    int bit;
    bool inverted;
};
constexpr PinSource kPinSources[] = {
    {1, reg::Control, 0, true},  {2, reg::Data, 0, false},     {3, reg::Data, 1, false},
    {4, reg::Data, 2, false},    {5, reg::Data, 3, false},     {6, reg::Data, 4, false},
    {7, reg::Data, 5, false},    {8, reg::Data, 6, false},     {9, reg::Data, 7, false},
    {10, reg::Status, 6, false}, {11, reg::Status, 7, true},   {12, reg::Status, 5, false},
    {13, reg::Status, 4, false}, {14, reg::Control, 1, true},  {15, reg::Status, 3, false},
    {16, reg::Control, 2, false}, {17, reg::Control, 3, true},
};

// Pins whose text depends on the port mode, in the column order of kPinNames; pins 2 to 9 keep D0
// to D7.
constexpr int kNamedPins[9] = {1, 10, 11, 12, 13, 14, 15, 16, 17};
const char* const kPinNames[3][9] = {
    {"Strobe*", "Ack*", "Busy", "Paper end", "Select", "Autofeed", "Error*", "Initialize*", "Select in"},
    {"Write*", "Interrupt^", "Wait", "(Spare)", "(Spare)", "Data strobe*", "(Spare)", "Reset*", "Address strobe*"},
    {"Host clock^", "Periph clock^", "Periph Ack", "Ack Reverse*", "X-Flag", "Host Ack", "Periph request*",
     "Reverse request*", "1284 active"},
};

// Pins 1 to 14 keep their number on both connectors, so only the labels that differ are held here.
struct ConnectorLabels {
    const char* pin15;
    const char* pin16;
    const char* pin17;
    const char* ground;
};
constexpr ConnectorLabels kConnectors[2] = {
    {"15<", "16>", "17>", "18-25 Ground"},
    {"32<", "31>", "36>", "19-30 Ground"},
};

// The connector seen from the cable side, contact 1 marked.
QPixmap ConnectorPicture(int connector) {
    QPixmap pm(220, 64);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    // A D-25 has 13 and 12 contacts in its rows, a Centronics 18 and 18.
    const int rows[2] = {connector == 0 ? 13 : 18, connector == 0 ? 12 : 18};
    if (connector == 0) {
        const QPointF shell[4] = {{10, 8}, {210, 8}, {195, 56}, {25, 56}};
        p.drawPolygon(shell, 4);
    } else {
        p.drawRoundedRect(QRectF(6, 12, 208, 40), 4, 4);
        p.drawRect(QRectF(14, 24, 192, 16));
    }
    p.setBrush(Qt::black);
    for (int r = 0; r < 2; ++r) {
        // A row of n contacts has n - 1 gaps: 18 Centronics contacts stand 186 / 17, about 10.9
        // pixels, apart and run from x = 17 to 203.
        const double step = (connector == 0 ? 176.0 : 186.0) / (rows[r] - 1);
        const double x0 = (connector == 0 ? 22.0 : 17.0) + (connector == 0 && r == 1 ? step / 2 : 0);
        for (int i = 0; i < rows[r]; ++i) {
            const QPointF c(x0 + i * step, connector == 0 ? 22 + r * 20 : 27 + r * 10);
            p.drawEllipse(c, 2.5, 2.5);
        }
    }
    p.setPen(Qt::red);
    p.drawText(QPointF(connector == 0 ? 14 : 2, connector == 0 ? 26 : 10), "1");
    return pm;
}

}  // namespace

CPinsDlg::CPinsDlg(CPortTestApp& app, QWidget* parent) : CPortPage(app, "Continuous", parent) {
    auto* top = new QHBoxLayout(this);
    auto* pinsGroup = new QGroupBox("Pins", this);
    auto* grid = new QGridLayout(pinsGroup);
    for (int pin = 1; pin <= 17; ++pin) {
        m_numbers[pin] = new QLabel(QString::number(pin), pinsGroup);
        m_pins[pin] = new QCheckBox(pinsGroup);
        m_pins[pin]->setObjectName(QString("pin%1").arg(pin));
        if (pin >= 2 && pin <= 9) m_pins[pin]->setText(QString("D%1").arg(pin - 2));
        grid->addWidget(m_numbers[pin], pin - 1, 0);
        grid->addWidget(m_pins[pin], pin - 1, 1);
        // Reading back restores the boxes of the status pins, which WritePins does not write. In
        // Manual mode the click changes only the box, until Output is pressed. ReadPins uses
        // setChecked, which emits no clicked signal, so the refresh starts no further write.
        connect(m_pins[pin], &QCheckBox::clicked, this, [this] {
            if (!WritesOnChange()) return;
            WritePins();
            ReadPins();
        });
    }
    m_ground = new QLabel(pinsGroup);
    m_ground->setObjectName("ground");
    grid->addWidget(m_ground, 17, 0, 1, 2);
    top->addWidget(pinsGroup);

    auto* right = new QVBoxLayout;
    m_picture = new QLabel(this);
    m_picture->setObjectName("picture");
    right->addWidget(m_picture);

    auto* conGroup = new QGroupBox("Connector", this);
    auto* cl = new QVBoxLayout(conGroup);
    const char* conTexts[2] = {"D-25", "Centronics"};
    for (int i = 0; i < 2; ++i) {
        // Radio buttons exclude each other within one parent, so this set and the mode set each
        // need a group box of their own.
        m_connector[i] = new QRadioButton(conTexts[i], conGroup);
        m_connector[i]->setObjectName(i == 0 ? "d25" : "centronics");
        cl->addWidget(m_connector[i]);
        connect(m_connector[i], &QRadioButton::clicked, this, [this, i] { SetConnector(i); });
    }
    right->addWidget(conGroup);

    auto* modeGroup = new QGroupBox("Mode", this);
    auto* ml = new QVBoxLayout(modeGroup);
    const char* modeTexts[3] = {"SPP", "EPP", "ECP"};
    for (int i = 0; i < 3; ++i) {
        m_portMode[i] = new QRadioButton(modeTexts[i], modeGroup);
        m_portMode[i]->setObjectName(QString("mode%1").arg(modeTexts[i]));
        ml->addWidget(m_portMode[i]);
        connect(m_portMode[i], &QRadioButton::clicked, this, [this, i] { SetPortMode(i); });
    }
    right->addWidget(modeGroup);

    m_inputMode = new QCheckBox("Input mode", this);
    m_inputMode->setObjectName("inputMode");
    right->addWidget(m_inputMode);
    connect(m_inputMode, &QCheckBox::clicked, this, [this] {
        // Changes bit 5 alone, in every update mode, then reads the register back so that the box
        // shows what the port took.
        Out(reg::Control, std::uint8_t((In(reg::Control) & 0xDF) | (m_inputMode->isChecked() ? 0x20 : 0)));
        m_inputMode->setChecked(In(reg::Control) & 0x20);
        if (!WritesOnChange()) return;
        WritePins();
        ReadPins();
    });

    auto* buttons = new QHBoxLayout;
    auto* input = new QPushButton("Input", this);
    input->setObjectName("pinsInput");
    auto* output = new QPushButton("Output", this);
    output->setObjectName("pinsOutput");
    buttons->addWidget(input);
    buttons->addWidget(output);
    right->addLayout(buttons);
    connect(input, &QPushButton::clicked, this, [this] { ReadPins(); });
    connect(output, &QPushButton::clicked, this, [this] { WritePins(); });
    right->addWidget(UpdateGroup());
    right->addStretch();
    top->addLayout(right);

    // setChecked emits no clicked signal, so the labels and the picture have to be set by the
    // direct calls below, after the widgets they fill have been created.
    m_connector[0]->setChecked(true);
    m_portMode[0]->setChecked(true);
    SetPortMode(0);
    SetConnector(0);
}

// The input mode box is refreshed only here and on its own click; ReadPins, and with it the timer,
// leaves it alone.
void CPinsDlg::Activate() {
    m_inputMode->setChecked(In(reg::Control) & 0x20);
    ReadPins();
    SetConnector(m_connector[1]->isChecked() ? 1 : 0);
}

void CPinsDlg::ReadPins() {
    // Each register is read once, so pins that share one come from the same moment. The order must
    // match the offsets: data 0, status 1, control 2.
    const std::uint8_t regs[3] = {In(reg::Data), In(reg::Status), In(reg::Control)};
    for (const auto& s : kPinSources) {
        const bool bit = (regs[s.offset] >> s.bit) & 1;
        // The comparison acts as an exclusive or: with status 0x80, bit 7 is set and the inverted
        // pin 11 shows 0.
        m_pins[s.pin]->setChecked(bit != s.inverted);
    }
}

void CPinsDlg::WritePins() {
    unsigned data = 0;
    // Going down from pin 9 leaves pin 2 in bit 0: pins 2 and 9 alone give 0x81.
    for (int pin = 9; pin >= 2; --pin) data = (data << 1) | (m_pins[pin]->isChecked() ? 1 : 0);
    Out(reg::Data, std::uint8_t(data));
    const unsigned lines = (PinLevel(17) << 3) | (PinLevel(16) << 2) | (PinLevel(14) << 1) | unsigned(PinLevel(1));
    // The mask 0x0B flips bits 0, 1 and 3 for the inverted pins 1, 14 and 17 and leaves bit 2 for
    // pin 16. With all four boxes ticked, 0x0F becomes 0x04. The upper four bits, input mode among
    // them, are kept from the register.
    Out(reg::Control, std::uint8_t((In(reg::Control) & 0xF0) | (lines ^ 0x0B)));
}

// The arrays stay indexed by D-25 pin number whichever connector is chosen; for Centronics, entry
// 17 is merely labelled 36.
void CPinsDlg::SetConnector(int connector) {
    const auto& c = kConnectors[connector];
    m_numbers[15]->setText(c.pin15);
    m_numbers[16]->setText(c.pin16);
    m_numbers[17]->setText(c.pin17);
    m_ground->setText(c.ground);
    m_picture->setPixmap(ConnectorPicture(connector));
}

void CPinsDlg::SetPortMode(int mode) {
    for (int i = 0; i < 9; ++i) m_pins[kNamedPins[i]]->setText(kPinNames[mode][i]);
}

}  // namespace quorin
