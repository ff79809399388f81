/*
 * Lets the user tune a Screen window's palette, borders and aspect ratio while that window keeps
 * showing the result. The controls write straight into the view's model with no working copy, so
 * OK has only to hide the dialog. A change made by a control goes through Changed, which rewrites
 * the fields from the model and then updates the view and the other documents. Open must come
 * before OnCancel, since it takes the snapshot that OnCancel writes back.
 */
#include "kelvo/windows/screen/MonitorDlg.h"
#include "kelvo/resources/HelpId.h"

#include "kelvo/common/Strings.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/windows/common/FieldBinding.h"
#include "kelvo/windows/screen/ScreenView.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>


namespace kelvo {

namespace {

using strings::Hex2;

const char* const kColourNames[16] = {
    "", "1. Black", "2. Medium green", "3. Light green", "4. Dark blue", "5. Light blue",
    "6. Dark red", "7 Cyan", "8. Medium red", "9. Light red", "A. Dark yellow",
    "B. Light yellow", "C. Dark green", "D. Magenta", "E. Grey", "F. White"};

// Field columns: red, green, blue, each a component of the palette entry.
const CScreenModel::Component kFieldOrder[3] = {CScreenModel::cRed, CScreenModel::cGreen, CScreenModel::cBlue};

// The steps of the dialog: a row label and what "-" and "+" do to the model.
struct Step {
    const char* name;
    // A plain function pointer, which works because the lambdas below capture nothing. Only
    // Contrast uses the formula.
    void (*run)(CScreenModel& m, int step, int formula);
};
const Step kSteps[] = {
    {"Brightness", [](CScreenModel& m, int s, int) { m.Brightness(s); }},
    {"Contrast", [](CScreenModel& m, int s, int f) { m.Contrast(s, f); }},
    {"Saturation", [](CScreenModel& m, int s, int) { m.Saturation(s); }},
    {"Red hue", [](CScreenModel& m, int s, int) { m.Hue(CScreenModel::cRed, s); }},
    {"Green hue", [](CScreenModel& m, int s, int) { m.Hue(CScreenModel::cGreen, s); }},
    {"Blue hue", [](CScreenModel& m, int s, int) { m.Hue(CScreenModel::cBlue, s); }},
};

}  // namespace

CMonitorDlg::CMonitorDlg(CScreenView& view, CDebuggerApp& app) : QDialog(&view), m_view(view), m_app(app) {
    setWindowTitle("Custom monitor setup");
    SetHelpId(this, 244);
    setModal(false);
    auto* outer = new QHBoxLayout(this);
    auto* colours = new QGridLayout;
    colours->setSpacing(2);
    colours->addWidget(new QLabel("Red", this), 0, 2);
    colours->addWidget(new QLabel("Green", this), 0, 3);
    colours->addWidget(new QLabel("Blue", this), 0, 4);
    colours->addWidget(new QLabel("Y", this), 0, 5);
    for (int k = 1; k < 16; ++k) {
        colours->addWidget(new QLabel(kColourNames[k], this), k, 0);
        m_new[k] = new QPushButton("New", this);
        colours->addWidget(m_new[k], k, 1);
        connect(m_new[k], &QPushButton::clicked, this, [this, k] { ChooseColour(k); });
        for (int i = 0; i < 3; ++i) {
            // The column follows i, but the field is stored under its component, so that
            // m_rgb[k][c] belongs to byte 4 * k + c of the palette although the columns run red,
            // green, blue and the bytes blue, green, red.
            const CScreenModel::Component c = kFieldOrder[i];
            auto* e = new QLineEdit(this);
            e->setFixedWidth(30);
            e->setMaxLength(4);
            m_rgb[k][c] = e;
            colours->addWidget(e, k, 2 + i);
            BindNumberField(e, m_rgbTexts[k][c], [this, k, c](std::string& text, const std::string& restore) {
                ColourLostFocus(k, c, text, restore);
            });
        }
        m_luma[k] = new QLabel(this);
        colours->addWidget(m_luma[k], k, 5);
    }
    outer->addLayout(colours);

    auto* side = new QVBoxLayout;
    auto* steps = new QGridLayout;
    int row = 0;
    for (const Step& s : kSteps) {
        auto* minus = new QPushButton("-", this);
        auto* plus = new QPushButton("+", this);
        minus->setFixedWidth(24);
        plus->setFixedWidth(24);
        steps->addWidget(minus, row, 0);
        steps->addWidget(plus, row, 1);
        steps->addWidget(new QLabel(s.name, this), row, 2);
        auto run = s.run;
        // Both buttons of a row share one handler and differ in the sign of step. The init capture
        // step = step is there because a structured binding cannot be captured by name before
        // C++20.
        for (auto [button, step] : {std::pair{minus, -1}, std::pair{plus, 1}})
            connect(button, &QPushButton::clicked, this, [this, run, step = step] {
                // The combo box is created further down, so m_formula is still null when this is
                // connected; it is read only at the click.
                run(m_view.Model(), step, m_formula->currentIndex());
                Changed(false);
            });
        m_steps.push_back({s.name, {minus, plus}});
        ++row;
    }
    side->addLayout(steps);
    m_formula = new QComboBox(this);
    m_formula->addItems({"Y' = Red*299 + Green*587 + Blue*114", "Y = Red*212 + Green*715 + Blue*72"});
    // The formula is no part of the model. It changes the Y column and later Contrast steps, not
    // the picture, so Refresh is enough.
    connect(m_formula, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    side->addWidget(new QLabel("Formula:", this));
    side->addWidget(m_formula);

    auto* borders = new QGroupBox("Borders", this);
    auto* bl = new QGridLayout(borders);
    const char* names[] = {"Top:", "Bottom:", "Left:", "Right:"};
    for (int i = 0; i < 4; ++i) {
        m_settings[i] = new QLineEdit(this);
        m_settings[i]->setFixedWidth(30);
        bl->addWidget(new QLabel(names[i], this), i / 2, 2 * (i % 2));
        bl->addWidget(m_settings[i], i / 2, 2 * (i % 2) + 1);
    }
    side->addWidget(borders);
    m_add2x8 = new QCheckBox("Add 2 x 8 in text mode", this);
    connect(m_add2x8, &QCheckBox::clicked, this, [this] {
        m_view.Model().m_add2x8 = m_add2x8->isChecked() ? 1 : 0;
        Changed(true);
    });
    side->addWidget(m_add2x8);
    auto* aspect = new QHBoxLayout;
    m_settings[sAspect] = new QLineEdit(this);
    m_settings[sAspect]->setFixedWidth(30);
    aspect->addWidget(new QLabel("Aspect ratio:", this));
    aspect->addWidget(m_settings[sAspect]);
    aspect->addWidget(new QLabel("by >100", this));
    side->addLayout(aspect);
    for (int i = 0; i < settingCount; ++i)
        BindNumberField(m_settings[i], m_settingTexts[i], [this, i](std::string& text, const std::string& restore) {
            SettingLostFocus(i, text, restore);
        });

    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    connect(ok, &QPushButton::clicked, this, [this] { hide(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // Enter is "OK", as in any dialog, not the first "New" that the dialog would choose;
    // in a field it takes the field first, as a click on "OK" does.
    ok->setDefault(true);
    for (int k = 1; k < 16; ++k)
        for (QLineEdit* e : m_rgb[k]) EnterClicks(e, ok);
    for (QLineEdit* e : m_settings) EnterClicks(e, ok);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    side->addStretch();
    side->addLayout(buttons);
    outer->addLayout(side);
}

CMonitorDlg::~CMonitorDlg() {
    // The dialog goes with its Screen window and hides on the way: a field with the focus
    // would read itself into the view half destroyed.
    DropFocusOutReads(this);
}

QPushButton* CMonitorDlg::StepButton(const QString& row, bool plus) const {
    for (const auto& [name, pair] : m_steps)
        if (name == row) return plus ? pair.second : pair.first;
    return nullptr;
}

// Each call takes a fresh snapshot, so Cancel goes back to the latest opening. The order of
// m_saved must match the indexes in OnCancel.
void CMonitorDlg::Open() {
    const CScreenModel& m = m_view.Model();
    m_savedPalette = m.m_palette;
    m_saved = {m.m_top, m.m_bottom, m.m_left, m.m_right, m.m_aspect, m.m_add2x8};
    show();
    raise();
    Refresh();
}

// Copies the model into the widgets and into the texts the fields are bound to, so both hold the
// same value. The values array must keep the order of Setting.
void CMonitorDlg::Refresh() {
    const CScreenModel& m = m_view.Model();
    const int values[settingCount] = {m.m_top, m.m_bottom, m.m_left, m.m_right, m.m_aspect};
    for (int i = 0; i < settingCount; ++i) {
        m_settingTexts[i] = Hex2(values[i]);
        SetFieldText(m_settings[i], m_settingTexts[i]);
    }
    {
        QSignalBlocker block(m_add2x8);
        m_add2x8->setChecked(m.m_add2x8 != 0);
    }
    for (int k = 1; k < 16; ++k) {
        // An entry is four bytes, blue, green, red and one this dialog leaves alone, hence 4 * k;
        // for k = 7 it starts at byte 28.
        const std::uint8_t* e = &m.m_palette[static_cast<std::size_t>(4 * k)];
        for (int c = 0; c < 3; ++c) {
            m_rgbTexts[k][c] = Hex2(e[c]);
            SetFieldText(m_rgb[k][c], m_rgbTexts[k][c]);
        }
        m_luma[k]->setText(QString::fromStdString(CScreenModel::LumaText(e, m_formula->currentIndex())));
        QPixmap swatch(16, 12);
        swatch.fill(QColor(e[2], e[1], e[0]));
        m_new[k]->setIcon(QIcon(swatch));
    }
}

// To be called after the model has changed. geometry is true for settings that alter the picture's
// size, so that the window is resized only then.
void CMonitorDlg::Changed(bool geometry) {
    Refresh();
    m_view.Redraw();
    m_app.UpdateAllDocuments(false);
    if (geometry) m_view.ResizeToZoom();
}

void CMonitorDlg::ColourLostFocus(int k, CScreenModel::Component c, std::string& text,
                                  const std::string& restore) {
    // The limits are so wide that nothing is clamped; a number too large for a byte wraps instead,
    // so 0x1FF would be stored as 0xFF. A result of -1 means there is no number to take, and the
    // model stays as it is.
    const int v = CScreenModel::ReadSetting(text, restore, -0x7FFFFFFF, 0x7FFFFFFF);
    if (v == -1) return;
    m_view.Model().m_palette[static_cast<std::size_t>(4 * k + c)] = static_cast<std::uint8_t>(v & 0xFF);
    // The refresh rewrites this field too; the binding then shows the same text.
    Changed(false);
    text = m_rgbTexts[k][c];
}

void CMonitorDlg::SettingLostFocus(int index, std::string& text, const std::string& restore) {
    static const int kHigh[settingCount] = {CScreenModel::kMaxTopBottom, CScreenModel::kMaxTopBottom,
                                            CScreenModel::kMaxSide, CScreenModel::kMaxSide, 255};
    // The aspect ratio may not go below 128 here, though ClampSettings accepts 1: an entry of 64
    // becomes 128, while borders may be 0.
    const int low = index == sAspect ? 128 : 0;
    const int v = CScreenModel::ReadSetting(text, restore, low, kHigh[index]);
    if (v == -1) return;
    CScreenModel& m = m_view.Model();
    int* fields[settingCount] = {&m.m_top, &m.m_bottom, &m.m_left, &m.m_right, &m.m_aspect};
    *fields[index] = v;
    // Changed runs Refresh, which rewrites m_settingTexts from the model. The text as ReadSetting
    // left it is kept over that call and handed back to the binding.
    const std::string shown = text;
    Changed(true);
    text = shown;
}

void CMonitorDlg::ChooseColour(int k) {
    // The call blocks until the colour dialog closes and starts from black, not from the entry's
    // present colour. Closing it without a choice gives an invalid colour, which leaves the
    // palette alone.
    const QColor chosen = QColorDialog::getColor(Qt::black, this);
    if (!chosen.isValid()) return;
    std::uint8_t* e = &m_view.Model().m_palette[static_cast<std::size_t>(4 * k)];
    e[0] = static_cast<std::uint8_t>(chosen.blue());
    e[1] = static_cast<std::uint8_t>(chosen.green());
    e[2] = static_cast<std::uint8_t>(chosen.red());
    Changed(false);
}

void CMonitorDlg::reject() {
    // The field being typed in is read first, as a click on "Cancel" reads it, so that it
    // cannot read itself in once the dialog has put everything back.
    if (QWidget* field = focusWidget()) field->clearFocus();
    OnCancel();
}

// Repeats the steps of Changed(true) without the Refresh: the dialog is hidden at once, and the
// next Open fills the fields again. The chosen formula stays, as it was not saved.
void CMonitorDlg::OnCancel() {
    CScreenModel& m = m_view.Model();
    m.m_palette = m_savedPalette;
    m.m_top = m_saved[0];
    m.m_bottom = m_saved[1];
    m.m_left = m_saved[2];
    m.m_right = m_saved[3];
    m.m_aspect = m_saved[4];
    m.m_add2x8 = m_saved[5];
    m_view.Redraw();
    m_app.UpdateAllDocuments(false);
    m_view.ResizeToZoom();
    hide();
}

}  // namespace kelvo
