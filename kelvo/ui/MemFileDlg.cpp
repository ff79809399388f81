/*
 * Puts the fields of a memory file form on screen and writes the user's input back into it, for
 * loading a file and for dumping memory to one. A derived constructor sets the title, lets the
 * base build the common rows, adds its own rows and then fills everything. From then on a change
 * of format, memory or file takes one path: the controls are taken into the form, the form applies
 * the change, and the controls are filled again. OK takes the controls a last time and settles the
 * path. The form is changed in place while the dialog is open, so Cancel does not restore it.
 */
#include "kelvo/ui/MemFileDlg.h"
#include "kelvo/resources/HelpId.h"
#include "kelvo/resources/PathBox.h"

#include "kelvo/engine/DumpMemory.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

namespace {

// Two semicolons part the entries. Qt takes the last brackets of an entry as its pattern, and the
// brackets before them belong to the name shown.
const char* const kMemoryFilter =
    "Binary dump (.bin) (*.bin);;Ed/Assm option 5 (.ea5) (*.ea5);;GramKracker files (.gk) (*.gk);;"
    "Full blown (.fb6) (*.fb6);;All files (*.*) (*)";

// Clearing leaves no current item and the first item added becomes current, so callers set the
// index or text they want after this call. An empty list ends at index -1.
void SetItems(QComboBox* box, const std::vector<std::string>& items) {
    box->clear();
    for (const std::string& s : items) box->addItem(QString::fromStdString(s));
}

}  // namespace

// The form and the working folder are held by reference and must outlive the dialog. No controls
// are made here, because some of their texts depend on the title that the derived constructor
// sets.
CMemFileDlg::CMemFileDlg(CMemFileForm& form, int locked, std::filesystem::path& workingFolder, QWidget* parent)
    : QDialog(parent), m_form(form), m_locked(locked), m_workingFolder(workingFolder) {}

// Needs the window title first: "Dump" at its start picks the label "Source:", the button "Save"
// and the browser for saving. Nothing is filled here; the derived constructor calls Refresh when
// its own controls exist too.
void CMemFileDlg::Build(const QStringList& systems) {
    auto* outer = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    outer->addLayout(m_grid);
    m_files = new CPathComboBox;
    // Room for a whole path; a longer one shows its end, where the file's name is.
    m_files->setMinimumContentsLength(48);
    m_files->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_files->view()->setTextElideMode(Qt::ElideLeft);
    auto* browse = new QPushButton("Browse...");
    m_grid->addWidget(new QLabel("Filename:"), 0, 0);
    m_grid->addWidget(m_files, 0, 1, 1, 2);
    m_grid->addWidget(browse, 0, 3);
    m_format = new QComboBox;
    // The position of a text is the number handed to SetFormat, so the order of the texts counts.
    for (const char* t : kMemFormatTexts) m_format->addItem(t);
    m_system = new QComboBox;
    m_system->addItems(systems);
    m_memory = new QComboBox;
    m_memory->addItems({"CPU", "VDP", "GROM"});
    m_device = new QComboBox;
    m_page = new QComboBox;
    m_page->setEditable(true);
    m_pageLabel = new QLabel;
    m_flags = new QLineEdit;
    m_address = new QLineEdit;
    m_size = new QLineEdit;
    int row = 1;
    // Adds a labelled row below the last one. The file name has row 0, so Format gets row 1 and
    // Size row 8. The page row passes its own label because Refresh changes that text.
    auto add = [&](const char* label, QWidget* w, QLabel* own = nullptr) {
        m_grid->addWidget(own ? own : new QLabel(label), row, 0);
        m_grid->addWidget(w, row, 1);
        ++row;
    };
    add("Format:", m_format);
    add(windowTitle().startsWith("Dump") ? "Source:" : "System:", m_system);
    add("Memory:", m_memory);
    add("Device:", m_device);
    add("", m_page, m_pageLabel);
    add("Flags:", m_flags);
    add("Address:", m_address);
    add("Size:", m_size);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_ok = buttons->addButton(windowTitle().startsWith("Dump") ? "Save" : "Load", QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMemFileDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMemFileDlg::reject);
    outer->addWidget(buttons);

    // Connected after the items are in, because the first item added already changes the index.
    // Take comes before the change so that texts typed since the last fill reach the form before
    // Refresh writes over them.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int i) {
        Take();
        m_form.SetFormat(i);
        Refresh();
    });
    connect(m_memory, &QComboBox::currentIndexChanged, this, [this](int i) {
        Take();
        m_form.SetMemory(i);
        Refresh();
    });
    // This signal reports a choice by the user, even of the entry that is already current, and not
    // an index set by code.
    connect(m_files, &QComboBox::activated, this, [this](int i) {
        Take();
        m_form.Select(i);
        Refresh();
    });
    m_browse = [this] {
        const QString start = QString::fromStdString(m_workingFolder.string());
        return windowTitle().startsWith("Dump")
                   ? QFileDialog::getSaveFileName(this, QString(), start, kMemoryFilter, nullptr,
                                                  QFileDialog::DontConfirmOverwrite)
                   : QFileDialog::getOpenFileName(this, QString(), start, kMemoryFilter);
    };
    // The browser is looked up in m_browse at the click, so a function put there after
    // construction is the one called. A cancelled browse ends with the typed texts in both the
    // form and the controls.
    connect(browse, &QPushButton::clicked, this, [this] {
        Take();
        const QString path = m_browse();
        if (path.isEmpty()) return;
        m_form.Browse(path.toStdString(), m_locked, m_workingFolder);
        Refresh();
    });
}

// Format, memory and the chosen file are left out because their handlers pass them to the form
// themselves. An empty list has index -1, which is stored as 0.
void CMemFileDlg::Take() {
    m_form.m_system = std::max(m_system->currentIndex(), 0);
    m_form.m_device = std::max(m_device->currentIndex(), 0);
    m_form.m_pageText = m_page->currentText().toStdString();
    m_form.m_flagsText = m_flags->text().toStdString();
    m_form.m_addressText = m_address->text().toStdString();
    m_form.m_sizeText = m_size->text().toStdString();
}

// The boxes stay silent during the fill. Otherwise setting the format would run its handler, whose
// Take would read boxes not yet filled back into the form and whose Refresh would start this
// again.
void CMemFileDlg::Refresh() {
    for (QWidget* w : std::initializer_list<QWidget*>{m_files, m_format, m_system, m_memory, m_device, m_page})
        w->blockSignals(true);
    SetItems(m_files, m_form.m_files);
    m_files->setCurrentIndex(m_form.m_selected);
    if (m_form.m_selected < 0 && !m_form.m_path.empty()) {
        // A following file that is not in the list.
        m_files->addItem(QString::fromStdString(m_form.m_path));
        // With three files in the form's list the added entry gets index 3, one past the form's
        // own entries; accept tells it apart by that.
        m_files->setCurrentIndex(m_files->count() - 1);
    }
    // A path longer than the box is told whole by its tip.
    m_files->setToolTip(m_files->currentText());
    m_format->setCurrentIndex(m_form.m_format);
    m_system->setCurrentIndex(m_form.m_system);
    m_memory->setCurrentIndex(m_form.m_memory);
    SetItems(m_device, m_form.m_devices);
    m_device->setCurrentIndex(m_form.m_devices.empty() ? -1 : m_form.m_device);
    SetItems(m_page, m_form.m_pageChoices);
    // Set after the choices, because filling an editable box puts its first item into the edit
    // field.
    m_page->setEditText(QString::fromStdString(m_form.m_pageText));
    // Index 1 is VDP in the memory list.
    m_page->setEnabled(m_form.m_memory != 1);
    m_pageLabel->setText(QString::fromStdString(m_form.m_pageLabel));
    m_flags->setText(QString::fromStdString(m_form.m_flagsText));
    m_flags->setEnabled(m_form.m_flagsEnabled);
    m_address->setText(QString::fromStdString(m_form.m_addressText));
    m_size->setText(QString::fromStdString(m_form.m_sizeText));
    RefreshOwn();
    for (QWidget* w : std::initializer_list<QWidget*>{m_files, m_format, m_system, m_memory, m_device, m_page})
        w->blockSignals(false);
}

void CMemFileDlg::accept() {
    Take();
    const int i = m_files->currentIndex();
    // An entry of the form's list replaces the path. With the extra entry from Refresh, or with no
    // entry at all, m_path stays as it is.
    if (i >= 0 && i < static_cast<int>(m_form.m_files.size())) m_form.m_path = m_form.m_files[i];
    QDialog::accept();
}

// --- load ----------------------------------------------------------------------------

CLoadDlg::CLoadDlg(CLoadDlgModel& model, int locked, std::filesystem::path& workingFolder, QWidget* parent)
    : CMemFileDlg(model, locked, workingFolder, parent), m_model(model) {
    setWindowTitle("Load file into memory");
    SetHelpId(this, 154);
    Build({"Simulation", "TI-99/4A", "Both"});
    m_next = new QComboBox;
    m_next->addItems({"Load", "Stop", "Ask"});
    m_placePc = new QCheckBox("Place into PC");
    // The first row below the common ones, here row 9, so a row added in Build moves these down
    // with it.
    const int row = m_grid->rowCount();
    m_grid->addWidget(new QLabel("Next file:"), row, 0);
    m_grid->addWidget(m_next, row, 1);
    m_grid->addWidget(m_placePc, row + 1, 1);
    // Called from this constructor, the virtual RefreshOwn is the one of this class, and its
    // controls now exist.
    Refresh();
}

void CLoadDlg::Take() {
    CMemFileDlg::Take();
    m_model.m_nextFile = std::max(m_next->currentIndex(), 0);
    m_model.m_placePc = m_placePc->isChecked();
}

void CLoadDlg::RefreshOwn() {
    // Null until the constructor has made the box; before that there is nothing of its own to
    // fill.
    if (!m_next) return;
    m_next->setCurrentIndex(m_model.m_nextFile);
    m_next->setEnabled(m_model.m_flagsEnabled);
    m_placePc->setChecked(m_model.m_placePc);
}

// --- dump ----------------------------------------------------------------------------

CDumpDlg::CDumpDlg(CDumpDlgModel& model, int locked, std::filesystem::path& workingFolder, QWidget* parent)
    : CMemFileDlg(model, locked, workingFolder, parent), m_model(model) {
    setWindowTitle("Dump memory to file");
    SetHelpId(this, 190);
    Build({"Simulation", "TI-99/4A"});
    m_more = new QCheckBox("More files to come");
    m_split = new QLineEdit;
    const int row = m_grid->rowCount();
    m_grid->addWidget(m_more, row, 1);
    m_grid->addWidget(new QLabel("Split after:"), row + 1, 0);
    m_grid->addWidget(m_split, row + 1, 1);
    Refresh();
}

void CDumpDlg::Take() {
    // The common fields go first, then the two that a dump adds, so each handler of the base
    // carries these along as well.
    CMemFileDlg::Take();
    m_model.m_moreFiles = m_more->isChecked();
    m_model.m_splitText = m_split->text().toStdString();
}

void CDumpDlg::RefreshOwn() {
    if (!m_more) return;
    m_more->setChecked(m_model.m_moreFiles);
    // Goes with the flags field: the form enables or disables both through one value.
    m_more->setEnabled(m_model.m_flagsEnabled);
    m_split->setText(QString::fromStdString(m_model.m_splitText));
}

}  // namespace kelvo
