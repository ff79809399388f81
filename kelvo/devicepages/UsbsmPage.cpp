/*
 * Builds the widgets of the USB-SM page and ties each one to a member of the page model. The Add
 * helpers receive the address of a model string, bool or int, and the event hooks call the model's
 * handlers, so no card state is kept here. The lambdas capture the model by reference and run long
 * after the constructor has returned, which means the model handed to the base must live as long
 * as the widgets. Only the two dialogs belong to the page: both are held in replaceable function
 * members and are looked up at the moment of the click.
 */
#include "kelvo/devicepages/UsbsmPage.h"

#include "kelvo/devicepages/RegisterBitsDlg.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/resources/PathBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

CUsbsmPage::CUsbsmPage(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CUsbsmPageModel>(app), parent) {
    CUsbsmPageModel& m = Usbsm();
    using M = CUsbsmPageModel;
    // AnyFile lets the user type a name that does not exist yet, and the default suffix completes
    // such a name with ".smc" when no extension is typed.
    m_chooseCard = [this](const QString& folder) {
        QFileDialog dialog(this, QString(), folder);
        dialog.setNameFilters({"Smartmedia card files (*.smc)", "All files (*.*) (*)"});
        dialog.setDefaultSuffix("smc");
        dialog.setFileMode(QFileDialog::AnyFile);
        return ChosenFile(dialog);
    };
    m_explain = [this](CRegisterBits& bits) { return CRegisterBitsDlg::Run(bits, this); };

    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    AddHeader(top, 0);
    AddImageRow(top, 1, 0, "DSR RAM:");
    AddImageRow(top, 2, 1, "EEPROM:");
    top->setColumnStretch(7, 1);
    outer->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* bits = new QGridLayout;
    bits->setVerticalSpacing(1);
    const char* outs[] = {"Card on", "Map registers", "Enable interrupts", "SM card on", "Write EEPROM"};
    const char* ins[] = {"~HC interrupt", "~DC interrupt", "HC suspended", "DC suspended",
                         "EEPROM ready",  "SM ready",      "SM present",   "SM unprotected"};
    // The row has eight inputs but only five outputs. The test on bit keeps outs, which has five
    // entries, from being read past its end; rows 5 to 7 get an empty output caption instead.
    for (int bit = 0; bit < 8; ++bit) AddCruRow(bits, bit, bit, bit < 5 ? outs[bit] : "", bit < 5, true, {}, ins[bit]);
    AddDipSwitch(bits, 8, 0, 0, "Allow EEPROM write");
    AddDipSwitch(bits, 9, 0, 1, "Enforce SM protection");
    // One row for a page number: label, edit field and "Set" button. Leaving the field only runs
    // the number parser on the text; the card is not touched until "Set" is pressed. The lambda
    // captures locals by reference, so it may be called only inside this constructor, while the
    // two handlers are moved into the hooks and outlive it.
    auto pageRow = [&](int row, const char* label, int field, int set, std::string* member, std::function<void()> lost,
                       std::function<void()> onSet) {
        bits->addWidget(AddLabel(-1, label), row, 0);
        QLineEdit* edit = AddEdit(field, member, 50);
        bits->addWidget(edit, row, 1);
        OnLost(edit, std::move(lost));
        QPushButton* button = AddButton(set, "Set");
        bits->addWidget(button, row, 2);
        OnClicked(button, std::move(onSet));
    };
    pageRow(10, "SRAM page:", M::idSramPage, M::idSetSramPage, &m.m_sramPage, [&m] { m.OnKillFocusSramPage(); },
            [&m] { m.OnSetSramPage(); });
    pageRow(11, "EEPROM page:", M::idEepromPage, M::idSetEepromPage, &m.m_eepromPage,
            [&m] { m.OnKillFocusEepromPage(); }, [&m] { m.OnSetEepromPage(); });
    middle->addLayout(bits);

    // Adds a label and an edit field in columns 0 and 1 of the given grid, leaving column 2 free
    // for a "?" button. Here, unlike in the page rows, the handler that runs when the field is
    // left is the one that changes the card.
    auto field = [&](QGridLayout* g, int row, const char* label, int id, std::string* member, int width,
                     std::function<void()> lost) {
        g->addWidget(AddLabel(-1, label), row, 0);
        QLineEdit* edit = AddEdit(id, member, width);
        g->addWidget(edit, row, 1);
        OnLost(edit, std::move(lost));
        return edit;
    };
    auto* right = new QVBoxLayout;
    auto* flash = new QGroupBox("Strataflash EEPROM", this);
    auto* fg = new QGridLayout(flash);
    fg->setVerticalSpacing(2);
    field(fg, 0, "Command:", M::idFlashCommand, &m.m_flashCommand, 30, [&m] { m.OnFlashCommand(); });
    // The "?" of a command field names the whole byte in a message, so it needs no dialog; the "?"
    // of a status, configuration or flags field passes m_explain and can change the register bit
    // by bit.
    fg->addWidget(AddExplainButton(M::idExplainFlashCommand, [&m] { m.NameFlashCommand(); }), 0, 2);
    field(fg, 0 + 1, "Busy:", M::idBusy, &m.m_busy, 80, [&m] { m.OnBusy(); });
    field(fg, 2, "Status:", M::idFlashStatus, &m.m_flashStatus, 30, [&m] { m.OnFlashStatus(); });
    fg->addWidget(AddExplainButton(M::idExplainFlashStatus, [this, &m] { m.Explain(M::regFlashStatus, m_explain); }), 2, 2);
    field(fg, 3, "Config:", M::idConfig, &m.m_config, 30, [&m] { m.OnConfig(); });
    fg->addWidget(AddExplainButton(M::idExplainConfig, [this, &m] { m.Explain(M::regConfig, m_explain); }), 3, 2);
    fg->addWidget(AddLabel(-1, "Locked:"), 4, 0);
    QLineEdit* locked = AddEdit(M::idLocked, &m.m_locked, 140);
    // The lock bits are shown as sixteen hex digits, so the field is wider than its neighbours and
    // spans the "?" column as well.
    fg->addWidget(locked, 4, 1, 1, 2);
    OnLost(locked, [&m] { m.OnLocked(); });
    right->addWidget(flash);

    auto* card = new QGroupBox("SmartMedia card", this);
    auto* sg = new QGridLayout(card);
    sg->setVerticalSpacing(2);
    sg->addWidget(AddLabel(-1, "Filename:"), 0, 0);
    QLineEdit* file = AddEdit(M::idSmFile, &m.m_smFile, 160);
    ShowPathEnd(file);
    sg->addWidget(file, 0, 1, 1, 3);
    QPushButton* change = AddButton(M::idSmChange, "Change");
    sg->addWidget(change, 0, 4);
    // Connected by hand because the page takes the focus back after the handler. The chooser runs
    // inside the model's OnChange; an empty string, which is also what a missing chooser gives,
    // leaves the present card file in place.
    connect(change, &QPushButton::clicked, this, [this, &m] {
        Handle([this, &m] {
            m.OnChange([this, &m] {
                return m_chooseCard ? m_chooseCard(QString::fromStdString(m.App().m_simulationFolder.string())).toStdString()
                                    : std::string();
            });
        });
        setFocus();
    });
    field(sg, 1, "Size:", M::idSmSize, &m.m_smSize, 80, [&m] { m.OnKillFocusSmSize(); });
    QPushButton* wipe = AddButton(M::idWipe, "Wipe");
    sg->addWidget(wipe, 1, 2);
    OnClicked(wipe, [&m] { m.OnWipe(); });
    // The lists store an index, not the number shown: "512" is index 1 of its list. The item order
    // must therefore stay in step with the arithmetic in the model's OnSetActive and OnGeometry.
    const struct {
        const char* label;
        int id;
        std::vector<std::string> items;
        int* member;
    } geometry[] = {{"Address bytes:", M::idAddressBytes, {"3", "4", "5"}, &m.m_addressBytes},
                    {"Bytes/sector:", M::idBytesPerSector, {"256", "512"}, &m.m_bytesPerSector},
                    {"Sectors/block:", M::idSectorsPerBlock, {"16", "32"}, &m.m_sectorsPerBlock}};
    int row = 2;
    for (const auto& g : geometry) {
        sg->addWidget(AddLabel(-1, g.label), row, 0);
        QComboBox* list = AddList(g.id, g.items, g.member);
        sg->addWidget(list, row, 1);
        // The three lists share one handler, which takes all three indexes each time whichever
        // list was changed.
        OnActivated(list, [&m] { m.OnGeometry(); });
        ++row;
    }
    QCheckBox* inserted = AddCheck(M::idInserted, "Inserted", &m.m_inserted);
    // The two check boxes sit beside the geometry lists, in rows 2 and 3 from column 2 on, so
    // moving the lists means moving these too.
    sg->addWidget(inserted, 2, 2, 1, 2);
    OnClicked(inserted, [&m] { m.OnInserted(); });
    QCheckBox* protectedBox = AddCheck(M::idWriteProtected, "Write-protected", &m.m_writeProtected);
    sg->addWidget(protectedBox, 3, 2, 1, 2);
    OnClicked(protectedBox, [&m] { m.OnWriteProtected(); });
    sg->addWidget(AddLabel(-1, "Chip ID:"), 5, 0);
    // The list only offers common IDs; another ID can be typed, so the value is taken when the
    // field is left and not when an item is picked.
    QComboBox* chipId = AddEditableList(M::idChipId, M::ChipIds(), &m.m_chipId);
    sg->addWidget(chipId, 5, 1, 1, 2);
    OnLost(chipId, [&m] { m.OnChipId(); });
    sg->addWidget(AddLabel(-1, "Extended ID:"), 6, 0);
    QComboBox* extended = AddEditableList(M::idExtendedId, {"20", "21"}, &m.m_extendedId);
    sg->addWidget(extended, 6, 1);
    OnLost(extended, [&m] { m.OnExtendedId(); });
    field(sg, 7, "Flags:", M::idFlags, &m.m_flags, 30, [&m] { m.OnFlags(); });
    sg->addWidget(AddExplainButton(M::idExplainFlags, [this, &m] { m.Explain(M::regFlags, m_explain); }), 7, 2);
    field(sg, 8, "Command:", M::idSmCommand, &m.m_smCommand, 30, [&m] { m.OnSmCommand(); });
    sg->addWidget(AddExplainButton(M::idExplainSmCommand, [&m] { m.NameSmartMediaCommand(); }), 8, 2);
    field(sg, 9, "Status:", M::idSmStatus, &m.m_smStatus, 30, [&m] { m.OnSmStatus(); });
    sg->addWidget(AddExplainButton(M::idExplainSmStatus, [this, &m] { m.Explain(M::regSmStatus, m_explain); }), 9, 2);
    right->addWidget(card);
    right->addStretch();
    middle->addLayout(right);
    middle->addStretch();
    outer->addLayout(middle);
    outer->addStretch();
}

}  // namespace kelvo
