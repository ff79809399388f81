/*
 * Builds five rows of hexadecimal fields for the registers at base+3 to base+7, each with an Input
 * and an Output button bound to its row number. A click runs at most one access through the port
 * and then refreshes the time-out box from the status register, so the box reflects the state
 * right after that access. The table kRows ties each row's label, object name, offset and field
 * length together.
 */
#include "portutils/quorin/EppDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace quorin {

namespace reg = plat::portreg;

namespace {
struct Row {
    const char* label;
    const char* name;
    unsigned offset;
    int maxLength;
};
constexpr Row kRows[5] = {
    {"Address", "address", 3, 8}, {"Data", "eppData", 4, 8}, {"(Undef)", "undef5", 5, 2},
    {"(Undef)", "undef6", 6, 2},  {"(Undef)", "undef7", 7, 2},
};
}  // namespace

CEppDlg::CEppDlg(CPortTestApp& app, QWidget* parent) : CPortPage(app, "Continuous (Time out)", parent) {
    auto* grid = new QGridLayout(this);
    for (int r = 0; r < 5; ++r) {
        grid->addWidget(new QLabel(kRows[r].label, this), r, 0);
        m_fields[r] = new QLineEdit(this);
        m_fields[r]->setObjectName(kRows[r].name);
        m_fields[r]->setMaxLength(kRows[r].maxLength);
        grid->addWidget(m_fields[r], r, 1);
        auto* in = new QPushButton("Input", this);
        in->setObjectName(QString(kRows[r].name) + "Input");
        auto* out = new QPushButton("Output", this);
        out->setObjectName(QString(kRows[r].name) + "Output");
        grid->addWidget(in, r, 2);
        grid->addWidget(out, r, 3);
        connect(in, &QPushButton::clicked, this, [this, r] { InputRow(r); });
        connect(out, &QPushButton::clicked, this, [this, r] { OutputRow(r); });
    }
    m_timeout = new QCheckBox("Time out", this);
    m_timeout->setObjectName("timeout");
    ShowOnly(m_timeout);
    grid->addWidget(m_timeout, 5, 1);
    auto* reset = new QPushButton("Reset", this);
    reset->setObjectName("reset");
    grid->addWidget(reset, 5, 3);
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    grid->addWidget(UpdateGroup(), 6, 0, 1, 4);
    grid->setRowStretch(7, 1);
}

void CEppDlg::ReadTimeout() { m_timeout->setChecked(In(reg::Status) & 1); }

// Reads one byte whatever the field can hold, so eight typed digits give way to two.
void CEppDlg::InputRow(int row) {
    m_fields[row]->setText(QString::asprintf("%02x", In(kRows[row].offset)));
    ReadTimeout();
}

// Rows 2 to 4 write a single byte. In the first two rows "12" goes out as a byte, "123" as the
// 16-bit value 0x0123 and "12345" as a 32-bit value. Text without a hexadecimal digit writes
// nothing, yet the time-out bit is still read.
void CEppDlg::OutputRow(int row) {
    const std::string text = m_fields[row]->text().toStdString();
    const unsigned offset = kRows[row].offset;
    std::uint32_t v = 0;
    if (row >= 2) {
        if (ScanHex(text, 2, v)) Out(offset, std::uint8_t(v));
    } else if (!text.empty() && ScanHex(text, 8, v)) {
        // The width of the cycle follows the number of characters typed.
        if (text.size() <= 2)
            Out(offset, std::uint8_t(v));
        else if (text.size() <= 4)
            Port().Write16(offset, std::uint16_t(v));
        else
            Port().Write32(offset, v);
    }
    ReadTimeout();
}

// Keeps control bits 4, 6 and 7, sets bit 2 and clears bits 0, 1, 3 and 5: 0x3B becomes 0x14.
void CEppDlg::Reset() { Out(reg::Control, std::uint8_t((In(reg::Control) & 0xD0) | 0x04)); }

}  // namespace quorin
