/*
 * Lays out the Ramdisk page from top to bottom and binds its edits, lists and labels to strings of
 * the CRamdiskPageModel. Leaving a field or pressing a button calls the model method that reads
 * the bound text and acts on the card, so no card data is handled here. The drive table is built
 * in a loop, with widget ids formed as a base id plus the drive's row. Export and Import reach the
 * file dialogs through m_chooseDisk, which the constructor fills with the real dialogs.
 */
#include "kelvo/devicepages/RamdiskPage.h"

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

namespace {

// The page's filter in the file dialog's own form.
QStringList DskFilters() { return {"Sector-dump disk files (*.dsk)", "All Files (*.*) (*)"}; }

}  // namespace

CHorizonPage::CHorizonPage(CDebuggerApp& app, QWidget* parent)
    : CCardPage(kTemplate, std::make_unique<CRamdiskPageModel>(app), parent) {
    CRamdiskPageModel& m = Ramdisk();
    using M = CRamdiskPageModel;
    // One function serves both dialogs: save picks a new or existing file, open takes an existing
    // one. A cancelled dialog must come back as an empty string, since the model takes that as the
    // sign to stop.
    m_chooseDisk = [this](bool save, const QString& folder) {
        QFileDialog dialog(this, QString(), folder);
        dialog.setNameFilters(DskFilters());
        dialog.setDefaultSuffix("dsk");
        dialog.setOption(QFileDialog::ReadOnly, false);
        if (save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // With this option the dialog does not ask before an existing file is chosen for
            // saving.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        } else {
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        return ChosenFile(dialog);
    };
    // Looks m_chooseDisk up at the moment of the click, not now, so a function put in its place
    // after construction is the one used. If it is empty, the answer is an empty path, the same as
    // a cancel.
    auto chooser = [this](bool save, const std::filesystem::path& folder) {
        return m_chooseDisk ? m_chooseDisk(save, QString::fromStdString(folder.string())).toStdString() : std::string();
    };

    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    AddHeader(top, 0);
    AddImageRow(top, 1, 0, "DSR RAM:");
    AddImageRow(top, 2, 1, "Ramdisk:");
    top->setColumnStretch(7, 1);
    outer->addLayout(top);

    // Bits 0 and 15; their "0"/"1" pairs stand there but do nothing on this page.
    auto* bits = new QGridLayout;
    bits->addWidget(AddLabel(CCardPageModel::idRowLabel, "Card on"), 0, 0);
    bits->addWidget(AddOutBox(0, ""), 0, 1);
    bits->addWidget(AddForcePair(0, [](int) {}), 0, 2);
    // The label and box use slot 15, leaving the slots between 0 and 15 without widgets on this
    // page.
    bits->addWidget(AddLabel(CCardPageModel::idRowLabel + 15, "RAMBO on"), 0, 3);
    bits->addWidget(AddOutBox(15, ""), 0, 4);
    bits->addWidget(AddForcePair(15, [](int) {}), 0, 5);
    bits->addWidget(AddLabel(-1, "Page:"), 0, 6);
    QLineEdit* page = AddEdit(M::idPage, &m.m_page, 50);
    bits->addWidget(page, 0, 7);
    QPushButton* set = AddButton(M::idSetPage, "Set");
    bits->addWidget(set, 0, 8);
    OnClicked(set, [&m] { m.OnSetPage(); });
    bits->addWidget(AddLabel(-1, "Total:"), 0, 9);
    bits->addWidget(AddLabel(M::idTotal, "", &m.m_total), 0, 10);
    bits->setColumnStretch(11, 1);
    outer->addLayout(bits);

    auto* drives = new QGroupBox("Drives", this);
    auto* dg = new QGridLayout(drives);
    dg->setVerticalSpacing(1);
    const char* heads[] = {"", "#", "First page", "Size", "", "Disk", "Sectors"};
    for (int c = 0; c < 7; ++c) dg->addWidget(AddLabel(-1, heads[c]), 0, c);
    // Row 0 of the grid holds the headings, so drive n stands in grid row n + 1. The lambdas copy
    // n, because the loop variable is gone by the time they run, but refer to the one model.
    for (int n = 0; n < M::kDrives; ++n) {
        const int row = n + 1;
        dg->addWidget(AddLabel(M::idDskLabel + n, "", &m.m_dskLabel[n]), row, 0);
        QLineEdit* number = AddEdit(M::idNumber + n, &m.m_number[n], 24);
        // A drive number is one character; OnNumber looks at the first character and no further.
        number->setMaxLength(1);
        dg->addWidget(number, row, 1);
        OnLost(number, [&m, n] { m.OnNumber(n); });
        // The list offers the word that makes OnFirstPage search for free pages; anything else
        // typed here is read as a page number.
        QComboBox* first = AddEditableList(M::idFirst + n, {"next"}, &m.m_first[n]);
        first->setFixedWidth(70);
        dg->addWidget(first, row, 2);
        OnLost(first, [&m, n] { m.OnFirstPage(n); });
        // Sizes are in 256-byte sectors, written with the trailing point that the model also puts
        // on the sizes it shows.
        QComboBox* size = AddEditableList(M::idSize + n, {"360.", "720.", "1440."}, &m.m_size[n]);
        size->setFixedWidth(70);
        dg->addWidget(size, row, 3);
        OnLost(size, [&m, n] { m.OnResize(n); });
        dg->addWidget(AddLabel(M::idMark + n, "", &m.m_mark[n]), row, 4);
        QLabel* name = AddLabel(M::idDiskName + n, "", &m.m_diskName[n]);
        name->setMinimumWidth(90);
        dg->addWidget(name, row, 5);
        dg->addWidget(AddLabel(M::idDiskSize + n, "", &m.m_diskSize[n]), row, 6);
        QPushButton* exportButton = AddButton(M::idExport + n, "Export");
        QPushButton* importButton = AddButton(M::idImport + n, "Import");
        dg->addWidget(exportButton, row, 7);
        dg->addWidget(importButton, row, 8);
        // The chooser is copied into each button's handler, as the local one ends with the
        // constructor. Both handlers get the same chooser; the model passes true for saving and
        // false for opening.
        OnClicked(exportButton, [&m, n, chooser] { m.Export(n, chooser); });
        OnClicked(importButton, [&m, n, chooser] { m.Import(n, chooser); });
    }
    dg->setColumnStretch(9, 1);
    outer->addWidget(drives);

    auto* ros = new QGridLayout;
    ros->addWidget(AddLabel(-1, "RAMBO:"), 0, 0);
    // OnRambo recognises these two entries by parts of the words, "one" and "est", so a changed
    // wording here has to be matched there.
    QComboBox* rambo = AddEditableList(M::idRamboStart, {"None", "Rest"}, &m.m_ramboStart);
    rambo->setFixedWidth(70);
    ros->addWidget(rambo, 0, 1);
    OnLost(rambo, [&m] { m.OnRambo(); });
    ros->addWidget(AddLabel(-1, "+"), 0, 2);
    ros->addWidget(AddLabel(M::idRamboSpan, "", &m.m_ramboSpan), 0, 3);
    ros->addWidget(AddLabel(-1, "on"), 0, 4);
    ros->addWidget(AddLabel(M::idLastPage, "", &m.m_lastPage), 0, 5);
    ros->addWidget(AddLabel(-1, "ROS:"), 1, 0);
    QComboBox* rosPage = AddEditableList(M::idRos, {}, &m.m_ros);
    rosPage->setFixedWidth(70);
    ros->addWidget(rosPage, 1, 1);
    OnLost(rosPage, [&m] { m.OnRos(); });
    ros->addWidget(AddLabel(-1, "Version:"), 1, 2);
    ros->addWidget(AddLabel(M::idVersion, "", &m.m_version), 1, 3, 1, 3);
    QCheckBox* autoStart = AddCheck(M::idAutoStart, "Auto-start", &m.m_autoStart);
    ros->addWidget(autoStart, 1, 6);
    // The handler reads m_autoStart, the flag bound to this box, to choose the word it writes.
    OnClicked(autoStart, [&m] { m.OnAutoStart(); });
    ros->setColumnStretch(7, 1);
    outer->addLayout(ros);
    outer->addStretch();
}

}  // namespace kelvo
