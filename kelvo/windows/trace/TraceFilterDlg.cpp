/*
 * Builds the dialog that edits the filter bits, colours and source of a TraceFilterData the caller
 * owns. The check boxes and the combo hold their own state while colours change in m_colours, a
 * copy; only accept() writes them all back, so Cancel leaves the caller's data as it was. Each
 * colour button goes through ChooseColour, which asks for a colour, stores it in the copy and has
 * ShowSwatch repaint the button.
 */
#include "kelvo/windows/trace/TraceFilterDlg.h"
#include "kelvo/resources/HelpId.h"

#include "kelvo/windows/trace/TraceText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

namespace {

// Shared by every dialog: an asker set once replaces the system colour dialog until another, or an
// empty one, is set.
CTraceFilterDlg::ColourAsker& Asker() {
    static CTraceFilterDlg::ColourAsker asker;
    return asker;
}

bool SystemColourDialog(QColor& colour, const TraceColours& customs, QWidget* parent) {
    // The fourteen colours are the first custom colours; the user's own later ones stay.
    for (int i = 0; i < kTraceColours; ++i) QColorDialog::setCustomColor(i, TraceQColor(customs[i]));
    const QColor chosen = QColorDialog::getColor(QColor(), parent, "Color");
    // An invalid colour comes back when the user cancels; the caller's colour is then left alone.
    if (!chosen.isValid()) return false;
    colour = chosen;
    return true;
}

}  // namespace

void CTraceFilterDlg::SetColourAsker(ColourAsker asker) { Asker() = std::move(asker); }

CTraceFilterDlg::CTraceFilterDlg(TraceFilterData& data, QWidget* parent)
    : QDialog(parent), m_data(data), m_colours(data.colours) {
    setWindowTitle("Display filter");
    SetHelpId(this, 179);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    outer->addLayout(grid);
    int row = 0;
    // The button must be in m_buttons before ShowSwatch puts the icon on it. Buttons are indexed
    // by colour, not by row: Device conflicts stands in row 7 but uses colour 13.
    auto addButton = [this, grid](int colour, int r) {
        auto* b = new QPushButton("New", this);
        b->setObjectName(QString("colour%1").arg(colour));
        b->setIconSize(QSize(14, 14));
        connect(b, &QPushButton::clicked, this, [this, colour] { ChooseColour(colour); });
        m_buttons[static_cast<std::size_t>(colour)] = b;
        grid->addWidget(b, r, 1);
        ShowSwatch(colour);
    };
    for (int k = 0; k < kTraceKinds; ++k, ++row) {
        const TraceKind& kind = TraceKinds()[static_cast<std::size_t>(k)];
        auto* box = new QCheckBox(QString::fromUtf8(kind.name), this);
        box->setChecked((data.filter & kind.bit) != 0);
        m_boxes[static_cast<std::size_t>(k)] = box;
        grid->addWidget(box, row, 0);
        addButton(kind.colour, row);
    }
    m_backgroundLabel = new QLabel("Background", this);
    grid->addWidget(m_backgroundLabel, row, 0);
    addButton(0, row);
    ++row;
    grid->addWidget(new QLabel("Source:", this), row, 0);
    m_source = new QComboBox(this);
    m_source->addItems({"Execution", "Patches", "File"});
    // Without the clamp an out-of-range source could leave the combo with no selection, and
    // accept() would store -1.
    m_source->setCurrentIndex(std::clamp(data.source, 0, 2));
    grid->addWidget(m_source, row, 1);
    // Both controls still exist in this mode, so ShowSwatch has its button and accept() hands back
    // the source the combo started with.
    if (data.mode == TraceFilterData::Section) {
        m_buttons[0]->hide();
        m_backgroundLabel->setText("");
        m_source->setEnabled(false);
    }
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTraceFilterDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTraceFilterDlg::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (m_onHelp) m_onHelp();
    });
    outer->addWidget(buttons);
    setFixedSize(sizeHint());
}

void CTraceFilterDlg::ShowSwatch(int colour) {
    QPixmap swatch(14, 14);
    swatch.fill(TraceQColor(m_colours[static_cast<std::size_t>(colour)]));
    QPainter p(&swatch);
    p.setPen(Qt::black);
    // A one-pixel pen draws this rectangle through pixels 0 to 13, the outer edge of the 14 by 14
    // swatch.
    p.drawRect(0, 0, 13, 13);
    p.end();
    m_buttons[static_cast<std::size_t>(colour)]->setIcon(QIcon(swatch));
}

void CTraceFilterDlg::ChooseColour(int colour) {
    QColor chosen;
    const bool ok = Asker() ? Asker()(chosen, m_colours, this) : SystemColourDialog(chosen, m_colours, this);
    if (!ok || !chosen.isValid()) return;
    m_colours[static_cast<std::size_t>(colour)] = {static_cast<std::uint8_t>(chosen.red()),
                                                   static_cast<std::uint8_t>(chosen.green()),
                                                   static_cast<std::uint8_t>(chosen.blue())};
    ShowSwatch(colour);
}

// The kinds use bits 0x0008 to 0x8000, so the mask 0x0007 keeps just the rest: with 0xFE05 stored
// and only the first box checked the result is 0x8005.
void CTraceFilterDlg::accept() {
    std::uint16_t filter = m_data.filter & 0x0007;  // bits no kind uses stay as they were
    for (int k = 0; k < kTraceKinds; ++k)
        if (m_boxes[static_cast<std::size_t>(k)]->isChecked()) filter |= TraceKinds()[static_cast<std::size_t>(k)].bit;
    m_data.filter = filter;
    m_data.colours = m_colours;
    m_data.source = m_source->currentIndex();
    QDialog::accept();
}

}  // namespace kelvo
