/*
 * Lays out the register fields and carries their texts between the widgets and the register model.
 * Most actions follow one pattern: Pull copies the widgets into the model, the model computes,
 * reads or writes, and Push shows the outcome. Without the Pull, typed text would be lost at the
 * next Push; without the Push, texts the model rewrote would stay hidden. ST and its bit boxes are
 * two views of one value, so an edit of either goes through the model to update the other.
 */
#include "kelvo/windows/registers/RegView.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/resources/FieldWidth.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/windows/common/FieldBinding.h"
#include "kelvo/windows/registers/RegDoc.h"
#include "platform/UserPrompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelvo {

namespace {

constexpr const char* kBitNames[] = {"L", "A", "E", "C", "O", "P", "X", "IM"};

QLineEdit* MakeEdit(QWidget* parent, int width, int maxLength = 8) {
    auto* e = new QLineEdit(parent);
    e->setFixedWidth(width);
    e->setMaxLength(maxLength);
    return e;
}

}  // namespace

CRegView::CRegView(CDebuggerApp& app) : m_app(app) {
    // The window keeps its classic 288 x 216 frame: a small font lets every field fit.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);

    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    // The workspace text lives in a combo box, so its place gets no line edit, and loops over the
    // texts have to treat it apart.
    for (int t = 0; t < CRegModel::textCount; ++t)
        if (t != CRegModel::tWorkspace) m_edits[t] = MakeEdit(this, 34);

    // ST and its bits.
    auto* bits = new QHBoxLayout;
    bits->setSpacing(2);
    bits->addWidget(label("ST"));
    bits->addWidget(m_edits[CRegModel::tSt]);
    for (int b = 0; b < CRegModel::bitCount; ++b) {
        // IM goes up to 15 and needs two digits; the other bits take one.
        m_bitEdits[b] = MakeEdit(this, b == CRegModel::bIm ? 20 : 14, b == CRegModel::bIm ? 2 : 1);
        m_bitEdits[b]->setObjectName(kBitNames[b]);
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(label(kBitNames[b]), 0, Qt::AlignHCenter);
        column->addWidget(m_bitEdits[b]);
        bits->addLayout(column);
    }
    bits->addStretch();
    grid->addLayout(bits, 0, 0, 1, 8);

    const CRegModel::Text top[] = {CRegModel::tPc, CRegModel::tWs, CRegModel::tGrom, CRegModel::tBase};
    const char* topNames[] = {"PC", "WS", "Grom", "Base"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(label(topNames[i]), 1, 2 * i, Qt::AlignRight);
        grid->addWidget(m_edits[top[i]], 1, 2 * i + 1);
        m_edits[top[i]]->setObjectName(topNames[i]);
    }
    m_edits[CRegModel::tSt]->setObjectName("ST");

    m_setStatus = new QPushButton("Set", this);
    m_read = new QPushButton("Read", this);
    m_workspace = new QComboBox(this);
    m_workspace->setEditable(true);
    for (const char* e : {CRegModel::kSameAsWs, "83E0", "83C0", "20BA"}) m_workspace->addItem(e);
    // At least 58 pixels, and more when the font needs it for the entries measured.
    m_workspace->setFixedWidth(std::max(58, FieldWidthFor(m_workspace, {CRegModel::kSameAsWs, "83E0"})));
    m_setWorkspace = new QPushButton("Set", this);
    for (QPushButton* b : {m_setStatus, m_read, m_setWorkspace}) b->setFixedWidth(40);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    buttons->addWidget(m_setStatus);
    buttons->addWidget(m_read);
    buttons->addWidget(label("Workspace:"));
    buttons->addWidget(m_workspace);
    buttons->addWidget(m_setWorkspace);
    grid->addLayout(buttons, 2, 0, 1, 8);

    for (int k = 0; k < 16; ++k) {
        // Registers run down the columns, four to each: R6 has column 1 and row 3 + 2 = 5, with
        // its label in grid column 2 and its field in 3.
        const int column = k / 4, row = 3 + k % 4;
        grid->addWidget(label(("R" + std::to_string(k)).c_str()), row, 2 * column, Qt::AlignRight);
        grid->addWidget(m_edits[CRegModel::tR0 + k], row, 2 * column + 1);
        m_edits[CRegModel::tR0 + k]->setObjectName(QString("R%1").arg(k));
    }
    // The form keeps its places when the frame grows: the room goes to an empty last
    // column and row.
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(8, 1);

    connect(m_read, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(m_setStatus, &QPushButton::clicked, this, [this] { OnSetStatus(); });
    connect(m_setWorkspace, &QPushButton::clicked, this, [this] { OnSetWorkspace(); });
    // textEdited reports typing only, not text set by the program, so a Push does not set off
    // these handlers again.
    connect(m_edits[CRegModel::tSt], &QLineEdit::textEdited, this, [this] { StChanged(); });
    for (int b = 0; b < CRegModel::bitCount; ++b)
        connect(m_bitEdits[b], &QLineEdit::textEdited, this,
                [this, b] { BitChanged(static_cast<CRegModel::Bit>(b)); });
    // The number returned is not needed here; what counts is that the text is rewritten in place.
    const NumberReader plain = [](std::string& text, const std::string& restore) {
        CRegModel::Number(text, restore);
    };
    // The text argument goes unused because PcLostFocus works on the same model field: an odd
    // 0x6001 becomes 6000.
    BindNumberField(m_edits[CRegModel::tPc], m_model.Field(CRegModel::tPc),
                    [this](std::string&, const std::string& restore) { m_model.PcLostFocus(restore); });
    BindNumberField(m_edits[CRegModel::tBase], m_model.Field(CRegModel::tBase),
                    [this](std::string&, const std::string& restore) { m_model.BaseLostFocus(restore); });
    for (int t : {CRegModel::tWs, CRegModel::tGrom}) BindNumberField(m_edits[t], m_model.m_texts[t], plain);
    for (int k = 0; k < 16; ++k) BindNumberField(m_edits[CRegModel::tR0 + k], m_model.Reg(k), plain);

    // Enter in a field is the "Set" that writes it.  In "Workspace:" it is "Read", which
    // shows the registers there: "Set" would write the registers of the workspace shown
    // into the one just typed.
    for (int t = 0; t < CRegModel::textCount; ++t)
        if (t != CRegModel::tWorkspace) EnterClicks(m_edits[t], t >= CRegModel::tR0 ? m_setWorkspace : m_setStatus);
    for (QLineEdit* bit : m_bitEdits) EnterClicks(bit, m_setStatus);
    EnterClicks(m_workspace, m_read);
}

// The bit boxes are left out: the model's bits change through ST or BitTyped, never by copying the
// boxes.
void CRegView::Pull() {
    for (int t = 0; t < CRegModel::textCount; ++t)
        m_model.m_texts[t] = t == CRegModel::tWorkspace ? FieldText(m_workspace) : FieldText(m_edits[t]);
}

void CRegView::Push() {
    for (int t = 0; t < CRegModel::textCount; ++t) {
        if (t == CRegModel::tWorkspace) SetFieldText(m_workspace, m_model.m_texts[t]);
        else SetFieldText(m_edits[t], m_model.m_texts[t]);
    }
    for (int b = 0; b < CRegModel::bitCount; ++b)
        SetFieldText(m_bitEdits[b], m_model.BitText(static_cast<CRegModel::Bit>(b)));
}

void CRegView::StChanged() {
    // Taken before Pull, while the model still holds ST as it was before this keystroke: a G typed
    // after 12 is refused and 12 comes back.
    const std::string old = m_model.m_texts[CRegModel::tSt];
    Pull();
    m_model.StEdited(old);
    Push();
}

void CRegView::BitChanged(CRegModel::Bit bit) {
    const std::string typed = FieldText(m_bitEdits[bit]);
    if (typed.empty()) return;  // half-way through typing a new value
    int value = 0;
    if (!CRegModel::CheckBit(bit, typed, value)) {
        plat::Prompt().Tell("Please enter an integer between 0 and " +
                                std::to_string(CRegModel::BitMax(bit)) + ".",
                            "Kelvo", plat::PromptIcon::Warning);
        // Only this box is put back, to the model's value, so a refused entry never touches ST or
        // the other fields.
        SetFieldText(m_bitEdits[bit], m_model.BitText(bit));
        return;
    }
    // Pull saves what was typed in the other fields from being overwritten by the Push below.
    // BitTyped then rebuilds ST from all the bits: with ST at 8000, a 1 typed in C gives 9000.
    Pull();
    m_model.BitTyped(bit, value);
    Push();
}

void CRegView::Refresh() {
    // The workspace text decides where R0 to R15 are read from, so it has to be in the model
    // first.
    Pull();
    // The remote console, when selected, is the system this window shows.
    if (m_app.RemoteSelected()) m_model.RefreshRemote(*m_app.Remote());
    else m_model.Refresh(m_app.Simulator());
    Push();
}

void CRegView::OnSetStatus() {
    Pull();
    m_model.SetStatus(m_app, m_app.Simulator());
    Push();
    m_app.UpdateAllDocuments(true);
}

void CRegView::OnSetWorkspace() {
    Pull();
    // On false nothing was written, so no other window needs updating; Push still shows the
    // address field as the model rewrote it.
    if (!m_model.SetWorkspace(m_app, m_app.Simulator())) {
        Push();
        return;
    }
    Push();
    m_app.UpdateAllDocuments(true);
}

void CRegView::OnInitialUpdate() {
    auto* doc = dynamic_cast<CRegDoc*>(GetDocument());
    if (doc && doc->m_loaded) {
        m_model.m_texts = doc->m_texts;
        // The document carries texts but no bits, so these are derived from ST before Push fills
        // their boxes.
        m_model.TakeBitsFromSt();
        Push();
        doc->m_texts = {};
        // The texts are handed over once; a view that finds the flag at 0 starts without them.
        doc->m_loaded = 0;
    } else {
        // The first entry is "= WS", which makes the registers follow the WS field.
        SetFieldIndex(m_workspace, 0);
    }
    Refresh();
    if (CChildFrame* f = GetParentFrame()) f->FitToView();
}

void CRegView::OnUpdate() {
    // Values typed but not yet set are replaced here by what the system holds; the workspace
    // choice stays.
    Refresh();
    update();
}

}  // namespace kelvo
