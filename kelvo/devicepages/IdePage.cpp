/*
 * Builds the widgets of the IDE card's page and ties them to the strings and handlers of
 * CIdePageModel. The constructor puts the header, memory images and drives at the top, the CRU
 * bits and switches below at the left, and the clock beside them. Edits are bound by pointer to
 * the model's strings, while clicks, list choices and lost focus call the model, which does the
 * work on the cards. The register list is handled apart: FillRegisters copies it from the model
 * after the model has rebuilt it.
 */
#include "kelvo/devicepages/IdePage.h"

#include "kelvo/devicepages/RegisterBitsDlg.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/resources/PathBox.h"
#include "kelvo/windows/common/FieldBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kelvo {

CIdePage::CIdePage(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CIdePageModel>(app), parent) {
    // m refers to the model held by the base page, not to a local object, so the handlers below
    // can capture it by reference and still run after the constructor has returned.
    CIdePageModel& m = Ide();
    using M = CIdePageModel;
    // Both dialogs are function members looked up at the moment of the click, so a function put in
    // later takes effect without rebuilding the page.
    m_chooseDrive = [this](const QString& folder) {
        QFileDialog dialog(this, QString(), folder);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix("bin");
        return ChosenFile(dialog);
    };
    m_explain = [this](CRegisterBits& bits) { return CRegisterBitsDlg::Run(bits, this); };

    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    AddHeader(top, 0);
    AddImageRow(top, 1, 0, "DSR RAM:");
    AddImageRow(top, 2, 1, "Clock RAM:");
    // One entry per drive: control ids, the model strings behind the edits, and the flag that
    // tells the model which drive is meant. The drives take grid rows 3 and 4, below the header
    // and the two image rows.
    const struct {
        const char* label;
        int file, change, size;
        std::string *fileText, *sizeText;
        bool master;
    } drives[] = {{"Master drive:", M::idMasterFile, M::idMasterChange, M::idMasterSize, &m.m_masterFile,
                   &m.m_masterSize, true},
                  {"Slave drive:", M::idSlaveFile, M::idSlaveChange, M::idSlaveSize, &m.m_slaveFile, &m.m_slaveSize,
                   false}};
    int row = 3;
    for (const auto& d : drives) {
        top->addWidget(AddLabel(-1, d.label), row, 0);
        QLineEdit* file = AddEdit(d.file, d.fileText, 160);
        ShowPathEnd(file);
        top->addWidget(file, row, 1, 1, 2);
        QPushButton* change = AddButton(d.change, "Change");
        top->addWidget(change, row, 3);
        // A copy, because the handlers outlive both d and the drives array; a captured reference
        // to d would dangle.
        const bool master = d.master;
        OnClicked(change, [this, &m, master] {
            // Without a dialog function the path is empty, and ChangeDrive then leaves the drive
            // as it is.
            m.ChangeDrive(master, [this, &m] {
                return m_chooseDrive ? m_chooseDrive(QString::fromStdString(m.App().m_simulationFolder.string())).toStdString()
                                     : std::string();
            });
        });
        top->addWidget(AddLabel(-1, "Size:"), row, 4);
        QLineEdit* size = AddEdit(d.size, d.sizeText, 70);
        top->addWidget(size, row, 5);
        // A size takes effect when its edit loses the focus; it has no button.
        OnLost(size, [&m, master] { m.OnDriveSize(master); });
        ++row;
    }
    top->setColumnStretch(7, 1);
    outer->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* bits = new QGridLayout;
    bits->setVerticalSpacing(1);
    const char* outs[] = {"Card on", "SRAM at >4000", "Switch pages", "Free page >4000",
                          "RAMBO on", "Write-protect", "Enable reset", "No reset"};
    const char* ins[] = {"IDE interrupt", "DIP-switch 1", "No clock int", "IDE ready", "RAMBO is on", "Write-protected",
                         "", ""};
    // The index is both the CRU bit number and the grid row, so the captions must stay in bit
    // order: bit 3 is the output "Free page >4000" and the input "IDE ready".
    for (int bit = 0; bit < 8; ++bit) AddCruRow(bits, bit, bit, outs[bit], true, true, {}, ins[bit]);
    auto* switches = new QGroupBox("Switches", this);
    auto* sg = new QGridLayout(switches);
    AddDipSwitch(sg, 0, 0, 0, "Reset clock");
    // This switch has its own handler because OnBootClockRam has to change the card's switch, CRU
    // input bit 1 and the displayed bit together.
    QCheckBox* boot = AddCheck(CCardPageModel::kDipIds[1], "Boot clock RAM", &m.m_dip[1]);
    sg->addWidget(boot, 1, 0);
    OnClicked(boot, [&m] { m.OnBootClockRam(); });
    // Switches 3 and 4 are shown disabled, with no control id or model member behind them.
    for (int n = 2; n < 4; ++n) {
        auto* off = new QCheckBox(QString("DIP-switch %1").arg(n + 1), this);
        off->setEnabled(false);
        sg->addWidget(off, n, 0);
    }
    bits->addWidget(switches, 8, 0, 1, 5);
    bits->addWidget(AddLabel(-1, "SRAM page:"), 9, 0);
    QLineEdit* sram = AddEdit(M::idSramPage, &m.m_sramPage, 40);
    bits->addWidget(sram, 9, 1);
    QPushButton* setSram = AddButton(M::idSetSramPage, "Set");
    bits->addWidget(setSram, 9, 2);
    OnClicked(setSram, [&m] { m.OnSetSramPage(); });
    bits->addWidget(AddLabel(M::idClockPageLabel, "Clock page:"), 10, 0);
    QLineEdit* clockPage = AddEdit(M::idClockPage, &m.m_clockPage, 40);
    bits->addWidget(clockPage, 10, 1);
    QPushButton* setClock = AddButton(M::idSetClockPage, "Set");
    bits->addWidget(setClock, 10, 2);
    OnClicked(setClock, [&m] { m.OnSetClockPage(); });
    middle->addLayout(bits);

    // The clock.
    auto* right = new QVBoxLayout;
    auto* chips = new QHBoxLayout;
    chips->addWidget(AddLabel(-1, "Clock:"));
    QComboBox* chip = AddList(M::idChip, M::ChipTypes(), &m.m_chip);
    chips->addWidget(chip);
    OnActivated(chip, [&m] { m.OnChipType(); });
    // Connected after OnChipType's handler, because the list must be filled from the register
    // numbers that OnChipType has just rebuilt for the new chip.
    connect(chip, &QComboBox::activated, this, [this] { FillRegisters(); });
    QComboBox* source = AddList(M::idSource, {"Emulated", "PC clock"}, &m.m_source);
    chips->addWidget(source);
    OnActivated(source, [&m] { m.OnSource(); });
    chips->addStretch();
    right->addLayout(chips);

    auto* group = new QGroupBox("Clock registers", this);
    // The frame gets an id so that the model's ShowLayout can hide it when no clock chip is
    // chosen.
    AddControl(M::idClockGroup, group);
    auto* cg = new QGridLayout(group);
    cg->setVerticalSpacing(2);
    auto number = [&](int id, std::string* member, int width = 30) {
        QLineEdit* e = AddEdit(id, member, width);
        return e;
    };
    // Fills a grid row from column 1, leaving column 0 to the caption. The date row ends with the
    // year in column 5, which leaves columns 6 and 7 to the weekday list.
    auto row4 = [&](int r, std::initializer_list<QWidget*> ws) {
        int c = 1;
        for (QWidget* w : ws) cg->addWidget(w, r, c++);
    };
    cg->addWidget(AddLabel(M::idTimeLabel, "Time:"), 0, 0);
    row4(0, {number(M::idHours, &m.m_field[M::fHours]), AddLabel(-1, ":"), number(M::idMinutes, &m.m_field[M::fMinutes]),
             AddLabel(-1, ":"), number(M::idSeconds, &m.m_field[M::fSeconds]), AddLabel(M::idHundredthsDot, "."),
             number(M::idHundredths, &m.m_field[M::fHundredths])});
    cg->addWidget(AddLabel(M::idDateLabel, "Date:"), 1, 0);
    row4(1, {number(M::idDay, &m.m_field[M::fDay]), AddLabel(-1, "/"), number(M::idMonth, &m.m_field[M::fMonth]),
             AddLabel(-1, "/"), number(M::idYear, &m.m_field[M::fYear])});
    QComboBox* weekday = AddList(M::idWeekday, M::Weekdays(), &m.m_weekday);
    cg->addWidget(weekday, 1, 6, 1, 2);
    cg->addWidget(AddLabel(M::idAlarmLabel, "Alarm:"), 2, 0);
    row4(2, {number(M::idAlarmHours, &m.m_field[M::fAlarmHours]), AddLabel(-1, ":"),
             number(M::idAlarmMinutes, &m.m_field[M::fAlarmMinutes]), AddLabel(-1, ":"),
             number(M::idAlarmSeconds, &m.m_field[M::fAlarmSeconds])});
    cg->addWidget(AddLabel(M::idAlarmDayLabel, "Alarm day:"), 3, 0);
    cg->addWidget(number(M::idAlarmDay, &m.m_field[M::fAlarmDay]), 3, 1);
    // The four register fields form two rows of two, each four columns wide: k = 3 gives row 5 and
    // column 4, with its edit in columns 5 and 6 and its "?" in column 7. The captions start empty
    // because they depend on the chip; ShowLayout sets them.
    for (int k = 0; k < 4; ++k) {
        const int r = 4 + k / 2, c = 4 * (k % 2);
        cg->addWidget(AddLabel(M::idFieldLabel + k, ""), r, c);
        cg->addWidget(number(M::idField + k, &m.m_field[M::fReg1 + k], 36), r, c + 1, 1, 2);
        cg->addWidget(AddExplainButton(M::idExplain + k, [this, &m, k] { m.Explain(k, m_explain); }), r, c + 3);
    }
    cg->addWidget(AddLabel(M::idRegisterLabel, "#"), 6, 0);
    // Starts empty; FillRegisters supplies the entries once the model knows the chip.
    QComboBox* reg = AddList(M::idRegister, {}, &m.m_register);
    cg->addWidget(reg, 6, 1, 1, 2);
    OnActivated(reg, [&m] { m.ShowRegister(); });
    QLineEdit* value = number(M::idRegisterValue, &m.m_registerValue, 36);
    cg->addWidget(value, 6, 3, 1, 2);
    OnLost(value, [&m] { m.WriteRegister(); });
    QPushButton* read = AddButton(M::idRead, "Read");
    QPushButton* set = AddButton(M::idSet, "Set");
    cg->addWidget(read, 7, 1, 1, 3);
    cg->addWidget(set, 7, 4, 1, 3);
    OnClicked(read, [&m] { m.ReadClock(); });
    OnClicked(set, [&m] { m.SetClock(); });
    right->addWidget(group);
    right->addStretch();
    middle->addLayout(right);
    middle->addStretch();
    outer->addLayout(middle);
    outer->addStretch();
}

void CIdePage::FillRegisters() {
    QComboBox* list = List(CIdePageModel::idRegister);
    // Refilling a combo box changes its current index, so its signals are held back until the list
    // is complete.
    QSignalBlocker block(list);
    list->clear();
    for (const std::string& r : Ide().m_registers) list->addItem(QString::fromStdString(r));
    // Qt selects the first item added to an empty list. Going back to -1 keeps the list in step
    // with m_register, which ShowLayout has reset to -1.
    list->setCurrentIndex(-1);
}

void CIdePage::OnSetActive() {
    // The model goes first: it reads the card and rebuilds m_registers, which FillRegisters then
    // copies.
    Ide().OnSetActive();
    FillRegisters();
    WriteControls();
    update();
}

}  // namespace kelvo
