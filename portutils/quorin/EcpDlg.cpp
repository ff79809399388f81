/*
 * Shows the ECP registers of a parallel port as check boxes and lists, and writes them back. Reads
 * split a register byte over the widgets, and writes compose the byte from the widgets, send it
 * and read the register again, so the page ends up showing what the port holds. The widgets are
 * thus the only copy of the state between the two. Configuration registers are reached inside
 * ConfigAccess, and the FIFO buttons follow the mode shown in the ECR group.
 */
#include "portutils/quorin/EcpDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace quorin {

namespace reg = plat::portreg;

namespace {
// An entry's position in these lists is the value of its register field, so the order must not
// change: "ECP" at position 3 is written as 3 << 5, or 0x60.
const QStringList kModes = {"SPP", "Bidir SPP", "FIFO SPP", "ECP", "EPP", "(reserved)", "FIFO test", "Configuration"};
const QStringList kBusWidths = {"16 bits",      "8 bits",       "32 bits",      "(Reserved 3)",
                                "(Reserved 4)", "(Reserved 5)", "(Reserved 6)", "(Reserved 7)"};
const QStringList kUnsent = {"4 bytes", "1 byte", "2 bytes", "3 bytes"};
const QStringList kIrqs = {"Jumper", "IRQ 7", "IRQ 9", "IRQ 10", "IRQ 11", "IRQ 14", "IRQ 15", "IRQ 5"};
const QStringList kDmas = {"8 bits jumper", "DMA 1", "DMA 2", "DMA 3", "16 bits jumper", "DMA 5", "DMA 6", "DMA 7"};
const char* const kEcrBitTexts[5] = {"FIFO empty", "FIFO full", "Servicing IRQ", "Enable DMA", "Enable interrupts"};
// The FIFO is reached in these ECR modes only.
constexpr bool kFifoModes[8] = {false, false, true, true, true, false, true, false};

QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}
QCheckBox* Box(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(name);
    return b;
}
QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
// Gives the box's state as a register bit, so that fields can be joined with |: a ticked box with
// shift 5 gives 0x20, a cleared one 0.
int Bit(const QCheckBox* b, int shift) { return (b->isChecked() ? 1 : 0) << shift; }
}  // namespace

CEcpDlg::CEcpDlg(CPortTestApp& app, QWidget* parent) : CPortPage(app, "Continuous (XCtrl)", parent) {
    auto* grid = new QGridLayout(this);

    m_ecrGroup = new QGroupBox("Extended Ctrl Register", this);
    auto* el = new QVBoxLayout(m_ecrGroup);
    m_mode = Combo(m_ecrGroup, "mode", kModes);
    el->addWidget(m_mode);
    // Counts down so that bit 4 stands at the top of the group, while the index into m_ecrBits
    // remains the bit number that ReadEcr and WriteEcr shift by.
    for (int i = 4; i >= 0; --i) {
        m_ecrBits[i] = Box(m_ecrGroup, "", kEcrBitTexts[i]);
        m_ecrBits[i]->setObjectName(QString("ecr%1").arg(i));
        el->addWidget(m_ecrBits[i]);
    }
    auto* ecrButtons = new QHBoxLayout;
    auto* ecrRead = Button(m_ecrGroup, "ecrRead", "Read");
    auto* ecrSet = Button(m_ecrGroup, "ecrSet", "Set");
    ecrButtons->addWidget(ecrRead);
    ecrButtons->addWidget(ecrSet);
    el->addLayout(ecrButtons);
    grid->addWidget(m_ecrGroup, 0, 0);

    m_aGroup = new QGroupBox("Config Register A", this);
    auto* al = new QVBoxLayout(m_aGroup);
    m_irqLevel = Box(m_aGroup, "irqLevel", "IRQ level triggered");
    m_busWidth = Combo(m_aGroup, "busWidth", kBusWidths);
    m_aReserved = Box(m_aGroup, "aReserved", "(reserved)");
    m_countCurrent = Box(m_aGroup, "countCurrent", "Count current byte");
    m_unsent = Combo(m_aGroup, "unsent", kUnsent);
    al->addWidget(m_irqLevel);
    al->addWidget(new QLabel("Bus width", m_aGroup));
    al->addWidget(m_busWidth);
    al->addWidget(m_aReserved);
    al->addWidget(m_countCurrent);
    al->addWidget(new QLabel("Unsent", m_aGroup));
    al->addWidget(m_unsent);
    auto* aButtons = new QHBoxLayout;
    auto* aRead = Button(m_aGroup, "aRead", "Read");
    auto* aSet = Button(m_aGroup, "aSet", "Set");
    aButtons->addWidget(aRead);
    aButtons->addWidget(aSet);
    al->addLayout(aButtons);
    grid->addWidget(m_aGroup, 0, 1);

    m_bGroup = new QGroupBox("Config Register B", this);
    auto* bl = new QVBoxLayout(m_bGroup);
    m_useRle = Box(m_bGroup, "useRle", "Use RLE");
    m_irqStatus = Box(m_bGroup, "irqStatus", "IRQ status");
    m_irq = Combo(m_bGroup, "irq", kIrqs);
    m_dma = Combo(m_bGroup, "dma", kDmas);
    bl->addWidget(m_useRle);
    bl->addWidget(m_irqStatus);
    bl->addWidget(new QLabel("IRQ:", m_bGroup));
    bl->addWidget(m_irq);
    bl->addWidget(new QLabel("DMA:", m_bGroup));
    bl->addWidget(m_dma);
    auto* bButtons = new QHBoxLayout;
    auto* bRead = Button(m_bGroup, "bRead", "Read");
    auto* bSet = Button(m_bGroup, "bSet", "Set");
    bButtons->addWidget(bRead);
    bButtons->addWidget(bSet);
    bl->addLayout(bButtons);
    bl->addStretch();
    grid->addWidget(m_bGroup, 0, 2);

    auto* fifo = new QGroupBox("FIFO buffer", this);
    auto* fl = new QGridLayout(fifo);
    m_fifoData = new QLineEdit(fifo);
    m_fifoData->setObjectName("fifoData");
    // Two characters as the user types; the size test writes longer texts.
    m_fifoData->setValidator(new QRegularExpressionValidator(QRegularExpression(".{0,2}"), m_fifoData));
    fl->addWidget(m_fifoData, 0, 0, 1, 2);
    const char* names[5] = {"getData", "putData", "getAddr", "putAddr", "fifoReset"};
    const char* texts[5] = {"Get Data", "Put  Data", "Get Addr", "Put Addr", "Reset"};
    // Fills two columns row by row; the fifth button lands in row 3, column 0, which leaves column
    // 1 for the size label. The connections below pick the buttons by these same indexes.
    for (int i = 0; i < 5; ++i) {
        m_fifoButtons[i] = Button(fifo, names[i], texts[i]);
        fl->addWidget(m_fifoButtons[i], 1 + i / 2, i % 2);
    }
    m_size = new QLabel("Size: ?? bytes", fifo);
    m_size->setObjectName("size");
    fl->addWidget(m_size, 3, 1);
    grid->addWidget(fifo, 1, 0, 1, 2);

    auto* side = new QVBoxLayout;
    m_inputMode = Box(this, "inputMode", "Input mode");
    side->addWidget(m_inputMode);
    side->addWidget(UpdateGroup());
    grid->addLayout(side, 1, 2);

    connect(ecrRead, &QPushButton::clicked, this, [this] { ReadEcr(); });
    connect(ecrSet, &QPushButton::clicked, this, [this] { WriteEcr(); });
    connect(aRead, &QPushButton::clicked, this, [this] { ReadA(); });
    connect(aSet, &QPushButton::clicked, this, [this] { SetA(); });
    connect(bRead, &QPushButton::clicked, this, [this] { ReadB(); });
    connect(bSet, &QPushButton::clicked, this, [this] { SetB(); });

    // Wraps a write method so that it runs only if WritesOnChange() says so at the moment of the
    // change. The inner lambda copies the method pointer, so it outlives this constructor. It is
    // tied to activated and clicked, which Qt emits for the user's actions and not for
    // setCurrentIndex or setChecked; otherwise the read after each write would start another
    // write.
    auto onChange = [this](auto action) {
        return [this, action] {
            if (WritesOnChange()) (this->*action)();
        };
    };
    connect(m_mode, &QComboBox::activated, this, onChange(&CEcpDlg::WriteEcr));
    for (auto* b : m_ecrBits) connect(b, &QCheckBox::clicked, this, onChange(&CEcpDlg::WriteEcr));
    connect(m_busWidth, &QComboBox::activated, this, onChange(&CEcpDlg::SetA));
    connect(m_unsent, &QComboBox::activated, this, onChange(&CEcpDlg::SetA));
    for (auto* b : {m_irqLevel, m_aReserved, m_countCurrent})
        connect(b, &QCheckBox::clicked, this, onChange(&CEcpDlg::SetA));
    connect(m_irq, &QComboBox::activated, this, onChange(&CEcpDlg::SetB));
    connect(m_dma, &QComboBox::activated, this, onChange(&CEcpDlg::SetB));
    for (auto* b : {m_useRle, m_irqStatus}) connect(b, &QCheckBox::clicked, this, onChange(&CEcpDlg::SetB));

    // Taking a byte can change the FIFO's empty and full bits, so the ECR is read again after the
    // data.
    auto get = [this](unsigned offset) {
        m_fifoData->setText(Hex2(In(offset)));
        ReadEcr();
    };
    // The validator limits the length but not the characters, so ScanHex decides whether there is
    // a byte to send. Text it rejects writes nothing; the ECR display and the focus are renewed
    // either way.
    auto put = [this](unsigned offset) {
        std::uint32_t v = 0;
        if (ScanHex(m_fifoData->text().toStdString(), 2, v)) Out(offset, std::uint8_t(v));
        ReadEcr();
        m_fifoData->setFocus();
    };
    connect(m_fifoButtons[0], &QPushButton::clicked, this, [get] { get(reg::EcpFifo); });
    connect(m_fifoButtons[1], &QPushButton::clicked, this, [put] { put(reg::EcpFifo); });
    // The address buttons use the base offset itself, which in ECP mode leads to the FIFO and not
    // to the data latch.
    connect(m_fifoButtons[2], &QPushButton::clicked, this, [get] { get(reg::Data); });
    connect(m_fifoButtons[3], &QPushButton::clicked, this, [put] { put(reg::Data); });
    connect(m_fifoButtons[4], &QPushButton::clicked, this, [this] { FifoSizeTest(); });
    connect(m_inputMode, &QCheckBox::clicked, this, [this] {
        // Replaces bit 5 alone and keeps the other control bits: 0x0C with the box ticked becomes
        // 0x2C. The box is then set from a fresh read, so it falls back if the port did not take
        // the bit.
        Out(reg::Control, std::uint8_t((In(reg::Control) & 0xDF) | Bit(m_inputMode, 5)));
        m_inputMode->setChecked(In(reg::Control) & 0x20);
    });

    const struct {
        QGroupBox* group;
        const char* title;
        const char* format;
    } titled[] = {{m_ecrGroup, "Extended Ctrl Register", "Extended Ctrl Register =0x%02x"},
                  {m_aGroup, "Config Register A", "Config Register A =0x%02x"},
                  {m_bGroup, "Config Register B", "Config Register B =0x%02x"}};
    for (const auto& t : titled) {
        // The setter may leave a sample text in the title, so the plain title is set after this
        // call. The group pointer is copied into the lambda because t is gone after the loop.
        ReserveWidest(t.group, [g = t.group](const QString& text) { g->setTitle(text); }, t.format);
        t.group->setTitle(t.title);
    }
    ReserveWidest(m_size, [this](const QString& text) { m_size->setText(text); }, "Size: %u bytes");
    // This text does not come from the format above, so it is put in the label just long enough to
    // measure it. The larger of the two widths is kept, and the result can then change without
    // needing more room.
    m_size->setText("Size > 256 bytes");
    m_size->setMinimumWidth(std::max(m_size->minimumWidth(), m_size->minimumSizeHint().width()));
    m_size->setText("Size: ?? bytes");

    for (QWidget* w : {static_cast<QWidget*>(m_fifoData), static_cast<QWidget*>(m_mode),
                       static_cast<QWidget*>(m_busWidth), static_cast<QWidget*>(m_unsent),
                       static_cast<QWidget*>(m_irq), static_cast<QWidget*>(m_dma)})
        TrackEditing(w);
}

// Fills the page from the port. The buttons come last because EnableFifoButtons goes by the mode
// in the list, which the reads before it have just set.
void CEcpDlg::Activate() {
    m_inputMode->setChecked(In(reg::Control) & 0x20);
    ReadEcr();
    ReadA();
    ReadB();
    EnableFifoButtons();
}

// Bits 7 to 5 are the mode and bits 4 to 0 the check boxes: 0x75 selects "ECP" and ticks bits 4, 2
// and 0. A byte shifted by 5 is at most 7, so the index fits the list.
void CEcpDlg::ReadEcr() {
    const std::uint8_t v = In(reg::Ecr);
    m_mode->setCurrentIndex(v >> 5);
    for (int i = 0; i < 5; ++i) m_ecrBits[i]->setChecked((v >> i) & 1);
    m_ecrGroup->setTitle(QString::asprintf("Extended Ctrl Register =0x%02x", v));
}

// Sends all eight bits, the FIFO state boxes included, as they stand on the page: "ECP" with
// "Enable DMA" alone gives 0x60 | 0x08 = 0x68. The buttons are set after the read, hence by the
// mode the port reports and not the one asked for.
void CEcpDlg::WriteEcr() {
    unsigned v = unsigned(m_mode->currentIndex()) << 5;
    for (int i = 0; i < 5; ++i) v |= unsigned(Bit(m_ecrBits[i], i));
    Out(reg::Ecr, std::uint8_t(v));
    ReadEcr();
    EnableFifoButtons();
}

void CEcpDlg::EnableFifoButtons() {
    // The mask keeps the index inside the table. A list with no selection gives -1, which becomes
    // 7, a mode with the buttons off.
    const bool on = kFifoModes[m_mode->currentIndex() & 7];
    for (auto* b : m_fifoButtons) b->setEnabled(on);
}

// The inverse of the split in ReadA; the two must change together. IRQ level, "8 bits", count
// current and "2 bytes" give 0x80 | 0x10 | 0x04 | 0x02 = 0x96.
std::uint8_t CEcpDlg::ComposeA() const {
    return std::uint8_t(Bit(m_irqLevel, 7) | (m_busWidth->currentIndex() << 4) | Bit(m_aReserved, 3) |
                        Bit(m_countCurrent, 2) | m_unsent->currentIndex());
}

// Must match the split in ReadB: RLE with "IRQ 7" and "DMA 3" gives 0x80 | 0x08 | 0x03 = 0x8B.
std::uint8_t CEcpDlg::ComposeB() const {
    return std::uint8_t(Bit(m_useRle, 7) | Bit(m_irqStatus, 6) | (m_irq->currentIndex() << 3) | m_dma->currentIndex());
}

// For 0x94 the IRQ level and count boxes are ticked, the width is entry 1, "8 bits", and unsent is
// entry 0, "4 bytes". The closing ReadEcr brings the ECR group up to date after ConfigAccess.
void CEcpDlg::ReadA() {
    std::uint8_t v = 0;
    ConfigAccess([&] { v = In(reg::EcpConfigA); });
    m_irqLevel->setChecked(v & 0x80);
    m_busWidth->setCurrentIndex((v >> 4) & 7);
    m_aReserved->setChecked(v & 0x08);
    m_countCurrent->setChecked(v & 0x04);
    m_unsent->setCurrentIndex(v & 3);
    m_aGroup->setTitle(QString::asprintf("Config Register A =0x%02x", v));
    ReadEcr();
}

void CEcpDlg::ReadB() {
    std::uint8_t v = 0;
    ConfigAccess([&] { v = In(reg::EcpConfigB); });
    m_useRle->setChecked(v & 0x80);
    m_irqStatus->setChecked(v & 0x40);
    // The mask removes the two flag bits above the field: 0x3A gives 7, "IRQ 5", and the low bits
    // give "DMA 2".
    m_irq->setCurrentIndex((v >> 3) & 7);
    m_dma->setCurrentIndex(v & 7);
    m_bGroup->setTitle(QString::asprintf("Config Register B =0x%02x", v));
    ReadEcr();
}

// Writes both registers in one ConfigAccess, so choices made in group B but not yet set go out
// too. Both bytes are composed before ReadA overwrites the widgets of group A; group B is not read
// back here.
void CEcpDlg::SetA() {
    ConfigAccess([&] {
        Out(reg::EcpConfigA, ComposeA());
        Out(reg::EcpConfigB, ComposeB());
    });
    ReadA();
    ReadEcr();
}

void CEcpDlg::SetB() {
    ConfigAccess([&] { Out(reg::EcpConfigB, ComposeB()); });
    ReadB();
    ReadEcr();
}

// Measures the FIFO by filling it in test mode until the full bit shows, then counting the bytes
// read until the empty bit shows. A FIFO of 4 takes 0 to 3 and gives "Size: 4 bytes". An ECR that
// reads 0xFF shows both bits at once, so nothing is written or read and the size is 0.
void CEcpDlg::FifoSizeTest() {
    const std::uint8_t saved = In(reg::Ecr);
    // Changes only the mode bits, to 6: a saved 0x35 becomes 0xD5.
    Out(reg::Ecr, std::uint8_t((saved & 0x1F) | 0xC0));
    for (int i = 0; i < 256 && !(In(reg::Ecr) & 0x02); ++i) Out(reg::EcpFifo, std::uint8_t(i));
    QString text = m_fifoData->text();
    int read = 0;
    // The limit ends the loop on a port whose empty bit never comes; reaching it is reported as
    // "Size > 256 bytes". The bytes are appended to the edit's text as characters, not as hex.
    for (; read < 256 && !(In(reg::Ecr) & 0x01); ++read) text += QChar(In(reg::EcpFifo));
    m_fifoData->setText(text);
    m_size->setText(read == 256 ? QString("Size > 256 bytes") : QString::asprintf("Size: %i bytes", read));
    // Puts the earlier mode and enable bits back before ReadEcr, so the page does not show the
    // test mode.
    Out(reg::Ecr, saved);
    ReadEcr();
}

}  // namespace quorin
