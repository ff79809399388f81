/*
 * Lays out the base selector and the data, status and control registers as columns of bit boxes,
 * and carries values between them and the port. The data byte has two views, field and boxes, that
 * are kept in step; writes take the value from the field. Boxes show register bits as they are,
 * without undoing the inversions as the Pins page does. Outside Manual mode an edit of the data or
 * a click on control bits 0 to 5 writes at once. A new base takes effect when the base selector
 * loses the focus.
 */
#include "portutils/quorin/SppDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorin {

namespace reg = plat::portreg;

namespace {
// Indexed by bit number, like the control texts below; an empty text still gets a box, so an
// unnamed bit remains visible.
const char* const kStatusTexts[8] = {"Time out", "", "IRQ*", "Error*", "Select", "Paper end", "Ack*", "- Busy"};
const char* const kControlTexts[8] = {"- Strobe*", "- Autofeed*", "Initialize*", "- Select in*",
                                      "Ack = IRQ", "Input mode", "", ""};

// Fills boxes so that entry i belongs to bit i, with bit 7 at the top. The prefix and the bit
// number form the object name, as in "st7".
QGroupBox* BitColumn(QWidget* parent, const QString& title, QCheckBox* boxes[8], const char* const texts[8],
                     const char* prefix) {
    auto* g = new QGroupBox(title, parent);
    auto* lay = new QVBoxLayout(g);
    for (int i = 7; i >= 0; --i) {
        boxes[i] = new QCheckBox(texts[i], g);
        boxes[i]->setObjectName(QString("%1%2").arg(prefix).arg(i));
        lay->addWidget(boxes[i]);
    }
    return g;
}
}  // namespace

CSppDlg::CSppDlg(CPortTestApp& app, QWidget* parent) : CPortPage(app, "Continuous", parent) {
    auto* top = new QGridLayout(this);

    auto* baseRow = new QHBoxLayout;
    baseRow->addWidget(new QLabel("Base:", this));
    m_baseField = new QComboBox(this);
    m_baseField->setObjectName("base");
    m_baseField->setEditable(true);
    m_baseField->addItems({"0x378", "0x3BC", "0x278"});
    m_baseField->lineEdit()->setMaxLength(6);
    // The list's completer would turn a typed "0x3bc" back into the item "0x3BC".
    m_baseField->setCompleter(nullptr);
    m_baseField->setEditText("0x378");
    baseRow->addWidget(m_baseField);
    baseRow->addStretch();
    top->addLayout(baseRow, 0, 0, 1, 3);

    // Data column: field, buttons and the eight bits.
    auto* dataGroup = new QGroupBox("Data", this);
    auto* dl = new QVBoxLayout(dataGroup);
    m_dataField = new QLineEdit(dataGroup);
    m_dataField->setObjectName("data");
    m_dataField->setMaxLength(2);
    dl->addWidget(m_dataField);
    auto* input = new QPushButton("Input", dataGroup);
    input->setObjectName("dataInput");
    auto* output = new QPushButton("Output", dataGroup);
    output->setObjectName("dataOutput");
    dl->addWidget(input);
    dl->addWidget(output);
    for (int i = 7; i >= 0; --i) {
        m_dataBits[i] = new QCheckBox(QString("D%1").arg(i), dataGroup);
        m_dataBits[i]->setObjectName(QString("D%1").arg(i));
        dl->addWidget(m_dataBits[i]);
    }
    top->addWidget(dataGroup, 1, 0);

    auto* statusCol = new QVBoxLayout;
    m_statusButton = new QPushButton("Status=", this);
    m_statusButton->setObjectName("statusRead");
    // ReserveWidest leaves its last trial text on the button, so the plain caption is set again
    // right after it.
    ReserveWidest(m_statusButton, [this](const QString& text) { m_statusButton->setText(text); }, "Status=0x%02x");
    m_statusButton->setText("Status=");
    statusCol->addWidget(m_statusButton);
    statusCol->addWidget(BitColumn(this, "Status", m_statusBits, kStatusTexts, "st"));
    top->addLayout(statusCol, 1, 1);
    for (auto* b : m_statusBits) ShowOnly(b);  // the status register is read only

    auto* controlCol = new QVBoxLayout;
    m_controlButton = new QPushButton("Control=", this);
    m_controlButton->setObjectName("controlRead");
    ReserveWidest(m_controlButton, [this](const QString& text) { m_controlButton->setText(text); }, "Control=0x%02x");
    m_controlButton->setText("Control=");
    controlCol->addWidget(m_controlButton);
    controlCol->addWidget(BitColumn(this, "Control", m_controlBits, kControlTexts, "ctl"));
    auto* set = new QPushButton("Set", this);
    set->setObjectName("controlSet");
    controlCol->addWidget(set);
    top->addLayout(controlCol, 1, 2);
    top->addWidget(UpdateGroup(), 2, 0, 1, 3);

    connect(input, &QPushButton::clicked, this, [this] { ReadData(); });
    // Reading back replaces the typed text with what the data register returns, also when the text
    // held no digit and nothing was written.
    connect(output, &QPushButton::clicked, this, [this] {
        WriteData();
        ReadData();
    });
    connect(m_statusButton, &QPushButton::clicked, this, [this] { ReadStatus(); });
    connect(m_controlButton, &QPushButton::clicked, this, [this] { ReadControl(); });
    connect(set, &QPushButton::clicked, this, [this] { WriteControl(); });
    // textEdited fires for the user's typing and not for setText, so ReadData can fill the field
    // without causing a write. Typing "ff" into an empty field outside Manual mode writes 0x0f and
    // then 0xff.
    connect(m_dataField, &QLineEdit::textEdited, this, [this] {
        std::uint32_t v = 0;
        if (ScanHex(m_dataField->text().toStdString(), 2, v)) SetBits(m_dataBits, std::uint8_t(v));
        if (WritesOnChange()) WriteData();
    });
    for (auto* box : m_dataBits)
        connect(box, &QCheckBox::clicked, this, [this] {
            // The field must be updated first, because WriteData takes its value from there. Hex2
            // pads with a blank, so 5 becomes " 5", and ScanHex skips that blank.
            m_dataField->setText(Hex2(GetBits(m_dataBits)));
            if (WritesOnChange()) WriteData();
        });
    // Bits 6 and 7 have no handler: a click on them writes nothing by itself, but their state goes
    // out with the next write of the control boxes.
    for (int i = 0; i <= 5; ++i)
        connect(m_controlBits[i], &QCheckBox::clicked, this, [this] {
            if (!WritesOnChange()) return;
            Out(reg::Control, GetBits(m_controlBits));
            ReadAll();
        });
    // Keeps the continuous re-read from overwriting a half-typed value.
    TrackEditing(m_dataField);
    // The combo box, not its text field, is what takes the focus: it hands the focus
    // events on to the field without passing them through the field's filters.
    TrackEditing(m_baseField, [this] { BaseLeft(); });
}

// Refreshes both views of the byte; neither call sets off the handlers for user edits, so a read
// is not followed by a write.
void CSppDlg::ReadData() {
    const std::uint8_t v = In(reg::Data);
    m_dataField->setText(Hex2(v));
    SetBits(m_dataBits, v);
}

void CSppDlg::ReadStatus() {
    const std::uint8_t v = In(reg::Status);
    SetBits(m_statusBits, v);
    m_statusButton->setText(QString::asprintf("Status=0x%02x", v));
}

void CSppDlg::ReadControl() {
    const std::uint8_t v = In(reg::Control);
    SetBits(m_controlBits, v);
    m_controlButton->setText(QString::asprintf("Control=0x%02x", v));
}

void CSppDlg::WriteData() {
    std::uint32_t v = 0;
    // A field without a hexadecimal digit has no value to write.
    if (ScanHex(m_dataField->text().toStdString(), 2, v)) Out(reg::Data, std::uint8_t(v));
}

// Writes in every update mode, since it answers the Set button, then reads back so that boxes and
// caption show what the register returns.
void CSppDlg::WriteControl() {
    Out(reg::Control, GetBits(m_controlBits));
    ReadControl();
}

// Runs each time the selector loses the focus, even if the text is unchanged.
void CSppDlg::BaseLeft() {
    std::uint32_t v = m_base;
    // A text without a digit keeps the base that was there.
    ScanHex(m_baseField->currentText().toStdString(), 3, v);
    // Shows the base really used: at most three digits are taken, so "3BC" turns into "0x3bc" and
    // "0x3780" into "0x378".
    m_baseField->setEditText(QString::asprintf("0x%03x", v));
    m_base = std::uint16_t(v);
    // The page's own copy directs the reads that follow, while the shared one reaches the other
    // pages when they come to the front. Both must be set before ReadAll and the callback, as the
    // sheet's access line looks up the port by the shared base.
    m_app.m_base = m_base;
    ReadAll();
    if (onBaseChanged) onBaseChanged();
}

}  // namespace quorin
