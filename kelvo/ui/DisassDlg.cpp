/*
 * Lets the user set up a disassembly to a file and keeps the choices in the dialog's model. The
 * constructor builds the widgets, connects them and fills them through Refresh. A change of space,
 * format or listed file runs in three steps: Take stores what the widgets hold, the model is
 * changed, and Refresh shows the result. Accepting the dialog does one last Take; the disassembly
 * itself is not started here.
 */
#include "kelvo/ui/DisassDlg.h"
#include "kelvo/resources/HelpId.h"
#include "kelvo/resources/PathBox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

CDisassDlg::CDisassDlg(CDisassDlgModel& model, int locked, std::filesystem::path& workingFolder, QWidget* parent)
    : QDialog(parent), m_model(model), m_locked(locked), m_workingFolder(workingFolder) {
    setWindowTitle("Disassemble to file");
    SetHelpId(this, 232);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    m_files = new CPathComboBox;
    // Room for a whole path, as the load and dump dialogs give it, whatever the box held when
    // the dialog opened; a longer one shows its end, and the box's tip tells it whole.
    m_files->setMinimumContentsLength(48);
    m_files->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_files->view()->setTextElideMode(Qt::ElideLeft);
    auto* browse = new QPushButton("Browse...");
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_files, 1);
    fileRow->addWidget(browse);
    form->addRow("Filename:", fileRow);
    m_space = new QComboBox;
    m_space->addItems({"CPU", "VDP", "GROM"});
    m_system = new QComboBox;
    m_system->addItems({"Simulation", "TI-99/4A"});
    m_from = new QComboBox;
    m_to = new QComboBox;
    // The first entry added to an empty box becomes its current text, so the edit text is cleared
    // afterwards and "Current" is only offered in the list.
    for (QComboBox* b : {m_from, m_to}) {
        b->setEditable(true);
        b->addItem("Current");
        b->setEditText(QString());
    }
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(m_space);
    rangeRow->addWidget(new QLabel("From:"));
    rangeRow->addWidget(m_from);
    rangeRow->addWidget(new QLabel("To:"));
    rangeRow->addWidget(m_to);
    form->addRow(rangeRow);
    form->addRow(m_system);
    m_device = new QComboBox;
    form->addRow("Device:", m_device);
    m_page = new QComboBox;
    m_page->setEditable(true);
    m_pageLabel = new QLabel;
    form->addRow(m_pageLabel, m_page);
    m_format = new QComboBox;
    m_format->addItems({"9900 disassembly", "GPL disassembly", "DATA list", "BYTE list", "TEXT statements"});
    form->addRow("Format:", m_format);
    m_fmtStart = new QCheckBox("Start with Fmt on");
    form->addRow(m_fmtStart);
    m_itemsLabel = new QLabel;
    m_items = new QLineEdit;
    form->addRow(m_itemsLabel, m_items);
    m_comments = new QCheckBox("Include comments");
    m_hex = new QCheckBox("Include hex values");
    m_watch = new QCheckBox("Use names of watched addresses");
    m_labels = new QCheckBox("Generate names for labels");
    m_append = new QCheckBox("Append if exists");
    for (QCheckBox* b : {m_comments, m_hex, m_watch, m_labels, m_append}) form->addRow(b);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton("Disassemble", QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDisassDlg::accept);
    // Cancel closes the dialog without a Take; what the handlers stored earlier stays in the
    // model.
    connect(buttons, &QDialogButtonBox::rejected, this, &CDisassDlg::reject);
    outer->addWidget(buttons);

    // Take has to come first: Refresh rewrites the edits from the model, so a range that was typed
    // but not yet taken would be lost.
    connect(m_space, &QComboBox::currentIndexChanged, this, [this](int i) {
        Take();
        m_model.SetSpace(i);
        Refresh();
    });
    // The format decides which rows are visible, so a change needs a Refresh as well as the new
    // value.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int i) {
        Take();
        m_model.m_format = i;
        Refresh();
    });
    // The activated signal is sent only for a choice by the user, also when the entry already
    // shown is chosen again; filling the box from code does not select a file.
    connect(m_files, &QComboBox::activated, this, [this](int i) {
        Take();
        m_model.Select(i);
        Refresh();
    });
    // Qt's own question about an existing file is turned off. Picking a name writes nothing yet,
    // and "Append if exists" may be ticked.
    m_browse = [this] {
        return QFileDialog::getSaveFileName(
            this, QString(), QString::fromStdString(m_workingFolder.string()),
            "9900 assembly (.asm) (*.asm);;GPL assembly (.gpl) (*.gpl);;Generic text (.txt) (*.txt);;"
            "All files (*.*) (*)",
            nullptr, QFileDialog::DontConfirmOverwrite);
    };
    connect(browse, &QPushButton::clicked, this, [this] {
        Take();
        const QString path = m_browse();
        // A cancelled file dialog gives an empty path; the model then keeps its file, and only
        // what Take stored has changed.
        if (path.isEmpty()) return;
        m_model.Browse(path.toStdString(), m_locked, m_workingFolder);
        Refresh();
    });
    Refresh();
}

// Copies the widgets without a handler of their own into the model; file, space and format are
// left out because their handlers store them. A box without entries, such as an empty device list,
// has the index -1, which is stored as 0.
void CDisassDlg::Take() {
    m_model.m_system = std::max(m_system->currentIndex(), 0);
    m_model.m_fromText = m_from->currentText().toStdString();
    m_model.m_toText = m_to->currentText().toStdString();
    m_model.m_device = std::max(m_device->currentIndex(), 0);
    m_model.m_pageText = m_page->currentText().toStdString();
    m_model.m_fmtStart = m_fmtStart->isChecked();
    m_model.m_itemsText = m_items->text().toStdString();
    m_model.m_comments = m_comments->isChecked();
    m_model.m_hexValues = m_hex->isChecked();
    m_model.m_watchNames = m_watch->isChecked();
    m_model.m_generateLabels = m_labels->isChecked();
    m_model.m_append = m_append->isChecked();
}

// The blockers last until the function returns. Without them the clear, addItem and
// setCurrentIndex calls would reach the handlers, which would Take from half-filled widgets and
// call Refresh again.
void CDisassDlg::Refresh() {
    const QSignalBlocker b1(m_files), b2(m_space), b3(m_format), b4(m_device), b5(m_page);
    m_files->clear();
    for (const std::string& f : m_model.m_files) m_files->addItem(QString::fromStdString(f));
    // findText gives -1 for a path that is not in the list, and the box then has no current entry.
    m_files->setCurrentIndex(m_files->findText(QString::fromStdString(m_model.m_path)));
    m_files->setToolTip(m_files->currentText());
    m_space->setCurrentIndex(m_model.m_space);
    m_system->setCurrentIndex(m_model.m_system);
    m_from->setEditText(QString::fromStdString(m_model.m_fromText));
    m_to->setEditText(QString::fromStdString(m_model.m_toText));
    m_device->clear();
    for (const std::string& d : m_model.m_devices) m_device->addItem(QString::fromStdString(d));
    // Adding the first device selects it, so the index is set after the loop; an empty list gets
    // -1 whatever index the model holds.
    m_device->setCurrentIndex(m_model.m_devices.empty() ? -1 : m_model.m_device);
    m_page->clear();
    for (const std::string& p : m_model.m_pageChoices) m_page->addItem(QString::fromStdString(p));
    m_page->setEditText(QString::fromStdString(m_model.m_pageText));
    m_pageLabel->setText(QString::fromStdString(m_model.m_pageLabel));
    m_format->setCurrentIndex(m_model.m_format);
    // The box is hidden outside the GPL format but still filled and read, so its tick survives a
    // change to another format and back.
    m_fmtStart->setVisible(m_model.m_format == dfGpl);
    m_fmtStart->setChecked(m_model.m_fmtStart);
    // An empty label hides both the label and its edit, while the text stays in the model.
    const QString items = CDisassDlgModel::ItemsLabel(m_model.m_format);
    m_itemsLabel->setText(items);
    m_itemsLabel->setVisible(!items.isEmpty());
    m_items->setVisible(!items.isEmpty());
    m_items->setText(QString::fromStdString(m_model.m_itemsText));
    m_comments->setChecked(m_model.m_comments);
    m_hex->setChecked(m_model.m_hexValues);
    m_watch->setChecked(m_model.m_watchNames);
    m_labels->setChecked(m_model.m_generateLabels);
    m_append->setChecked(m_model.m_append);
}

void CDisassDlg::accept() {
    Take();
    QDialog::accept();
}

}  // namespace kelvo
