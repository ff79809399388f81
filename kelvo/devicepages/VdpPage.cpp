/*
 * Lays out the video processor page as a grid in which most rows show one register twice: as a raw
 * byte in the left field, and decoded into check boxes, lists or masks beside it. Each control is
 * bound to a member of the page model and reports changes to a model handler. The widgets hold no
 * register logic, so keeping both views in step is left to the model. The shared row counter
 * places everything, which makes the order of the calls the order of the rows.
 */
#include "kelvo/devicepages/VdpPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

namespace {

// Lists the start addresses a table can have, entry i being i times step: 16 steps of >400 run
// from 0000 to 3C00, and 8 steps of >800 from 0000 to 3800. The lists hand the model an index, so
// the order matters.
std::vector<std::string> Bases(int count, int step) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.push_back(Hex(static_cast<std::uint32_t>(i * step), 4));
    return list;
}

}  // namespace

CVdpPage::CVdpPage(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CVdpPageModel>(app), parent) {
    CVdpPageModel& m = Vdp();
    using M = CVdpPageModel;
    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(AddLabel(-1, "Type:"), 0, 0);
    QComboBox* type = AddList(M::idType, {"9918a (60 Hz)", "9929a  (50 Hz)"}, &m.m_type);
    top->addWidget(type, 0, 1, 1, 2);
    OnActivated(type, [&m] { m.OnType(); });
    AddImageRow(top, 1, 0, "VDP RAM:", false);
    top->addWidget(AddLabel(-1, "Current address:"), 2, 0);
    QLineEdit* address = AddEdit(M::idAddress, &m.m_address);
    top->addWidget(address, 2, 1);
    OnLost(address, [&m] { m.OnKillFocusAddress(); });
    QPushButton* set = AddButton(M::idSetAddress, "Set");
    top->addWidget(set, 2, 3);
    OnClicked(set, [&m] { m.OnSetAddress(); });
    top->addWidget(AddLabel(-1, "Quick set:"), 3, 0);
    QComboBox* preset = AddList(M::idPreset, M::Presets(), &m.m_preset);
    top->addWidget(preset, 3, 1, 1, 2);
    OnActivated(preset, [&m] { m.OnPreset(); });
    top->setColumnStretch(7, 1);
    outer->addLayout(top);

    auto* regs = new QGridLayout;
    int row = 0;
    // Uses the value row has at the time of the call, so row must be advanced after a register's
    // controls are placed. The handler copies r, because it runs after the constructor's locals
    // are gone.
    auto regField = [&](int r, const char* name) {
        regs->addWidget(AddLabel(-1, name), row, 0);
        QLineEdit* field = AddEdit(M::kRegisterIds[r], &m.m_regText[r], 36);
        regs->addWidget(field, row, 1);
        OnLost(field, [&m, r] { m.WriteRegister(r); });
    };
    // The caller gives only a column; the box lands in the current row, next to the register it
    // decodes.
    auto box = [&](int id, const char* text, bool* member, int column, std::function<void()> handler) {
        QCheckBox* b = AddCheck(id, text, member);
        regs->addWidget(b, row, column);
        OnClicked(b, std::move(handler));
    };
    // Status.
    regField(8, "VST");
    const char* statusNames[] = {"Int", "5 spr", "Coinc"};
    // Index 8 of the register texts is the status register, after VR0 to VR7. The boxes take
    // columns 2 to 4, leaving 5 and 6 for the sprite number.
    for (int i = 0; i < 3; ++i)
        box(M::kStatusBoxIds[i], statusNames[i], &m.m_statusBit[i], 2 + i, [&m, i] { m.OnStatusBox(i); });
    regs->addWidget(AddLabel(-1, "5th sprite"), row, 5);
    QLineEdit* fifth = AddEdit(M::idFifth, &m.m_fifth, 36);
    regs->addWidget(fifth, row, 6);
    OnLost(fifth, [&m] { m.OnFifthSprite(); });
    ++row;
    regField(0, "VR0");
    box(M::kVr0BoxIds[0], "Bit", &m.m_vr0Bit[0], 2, [&m] { m.OnVr0Box(0); });
    box(M::kVr0BoxIds[1], "Ext", &m.m_vr0Bit[1], 3, [&m] { m.OnVr0Box(1); });
    ++row;
    regField(1, "VR1");
    // One caption per bit of VR1, highest first. The sixth bit has no function on the 9918, but
    // its box is still made, so that i remains the right index into the ids and the model's bits.
    // The boxes fill columns 2 to 9, which is why the stretch goes to column 10.
    const char* vr1Names[] = {"16K", "On", "Int", "Text", "Mult", "", "Size", "Mag"};
    for (int i = 0; i < 8; ++i)
        box(M::kVr1BoxIds[i], vr1Names[i], &m.m_vr1Bit[i], 2 + i, [&m, i] { m.OnVr1Box(i); });
    ++row;
    auto list = [&](int id, const char* label, const std::vector<std::string>& items, int* member,
                    std::function<void()> handler) {
        regs->addWidget(AddLabel(-1, label), row, 2, 1, 2);
        QComboBox* l = AddList(id, items, member);
        regs->addWidget(l, row, 4, 1, 2);
        OnActivated(l, std::move(handler));
    };
    // Sits in columns 6 to 8, to the right of the base address in the same row. Its label is given
    // an id of its own, where the other labels pass -1.
    auto mask = [&](int labelId, int id, std::string* member, std::function<void()> handler) {
        regs->addWidget(AddLabel(labelId, "Mask:"), row, 6);
        QLineEdit* f = AddEdit(id, member);
        regs->addWidget(f, row, 7, 1, 2);
        OnLost(f, std::move(handler));
    };
    regField(2, "VR2");
    list(M::idScreenImage, "Screen image:", Bases(16, 0x400), &m.m_screenImage, [&m] { m.OnScreenImage(); });
    ++row;
    regField(3, "VR3");
    regs->addWidget(AddLabel(-1, "Color table:"), row, 2, 1, 2);
    // The two entries are the bases possible in bitmap mode. In the other modes VR3 selects among
    // 256 bases in steps of >40, so the field can be typed in and is taken when it is left.
    QComboBox* colours = AddEditableList(M::idColorTable, {"0000", "2000"}, &m.m_colorTable);
    regs->addWidget(colours, row, 4, 1, 2);
    OnLost(colours, [&m] { m.OnColorTable(); });
    mask(M::idColorMaskLabel, M::idColorMask, &m.m_colorMask, [&m] { m.OnColorMask(); });
    ++row;
    regField(4, "VR4");
    list(M::idCharPats, "Char pats:", Bases(8, 0x800), &m.m_charPats, [&m] { m.OnCharPats(); });
    mask(M::idPatternMaskLabel, M::idPatternMask, &m.m_patternMask, [&m] { m.OnPatternMask(); });
    ++row;
    regField(5, "VR5");
    regs->addWidget(AddLabel(-1, "Sprites:"), row, 2, 1, 2);
    // VR5 moves the sprite table in steps of >80, which gives 128 bases, so this is a plain field
    // and not a list like its neighbours.
    QLineEdit* sprites = AddEdit(M::idSprites, &m.m_sprites);
    regs->addWidget(sprites, row, 4, 1, 2);
    OnLost(sprites, [&m] { m.OnSprites(); });
    ++row;
    regField(6, "VR6");
    list(M::idSpritePats, "Sprite pats:", Bases(8, 0x800), &m.m_spritePats, [&m] { m.OnSpritePats(); });
    ++row;
    regField(7, "VR7");
    list(M::idTextColour, "Text:", M::Colours(), &m.m_textColour, [&m] { m.OnTextColour(); });
    ++row;
    // This row has no register field because it still belongs to VR7, which packs both colours
    // into one byte: >F4 means text colour 15 on screen colour 4.
    list(M::idScreenColour, "Screen:", M::Colours(), &m.m_screenColour, [&m] { m.OnScreenColour(); });
    regs->setColumnStretch(10, 1);
    outer->addLayout(regs);
    outer->addStretch();
}

}  // namespace kelvo
