/*
 * Shows the program's options on six tabbed pages and edits a copy of them, which replaces the
 * caller's options on OK. Three tables tie controls to settings: check boxes and lists go straight
 * to members of the copy, while number fields go as text through m_fields. Before the controls are
 * filled again, the boxes and lists are taken into the copy, since a fill overwrites what they
 * show. A number field is handed over when it loses the focus, or at the latest on OK. The two
 * folders are in no table and stay in their edit fields until OK.
 */
#include "kelvo/ui/OptionsSheet.h"
#include "kelvo/resources/HelpId.h"

#include "kelvo/resources/FieldWidth.h"
#include "kelvo/resources/PathBox.h"

#include "kelvo/engine/RemoteOptions.h"
#include "kelvo/target/RemoteSystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvo {

namespace {

// A page's number is half of the key under which its controls are found, and also the object name
// of its widget.
constexpr int kDisassembly = 224, kDegpl = 225, kWorkspace = 226, kExecute = 227, kRemote = 228, kSave = 229;

// Ties a check box to a setting through a pointer to member, so one loop can fill all boxes and
// another can read them. A new option of this kind needs just a row in the table.
struct CheckBinding {
    int page, control;
    const char* label;
    std::int32_t COptions::*setting;
};

// Rows of one page appear in the order they have here. The pair of page and control must be
// unique, because a second row with the same pair would replace the first in m_controls.
const CheckBinding kChecks[] = {
    {kDisassembly, 1775, "Use R for registers", &COptions::m_rRegisters},
    {kDisassembly, 1773, "Use NOP", &COptions::m_useNop},
    {kDisassembly, 1774, "Use RT", &COptions::m_useRt},
    {kDisassembly, 1777, "Use $-relative jumps", &COptions::m_relativeJumps},
    {kDisassembly, 1776, "Prefix addresses with A", &COptions::m_prefixA},
    {kDegpl, 1800, "Use extended GPL", &COptions::m_extendedGpl},
    {kDegpl, 1779, "Always use G@ notation", &COptions::m_gAtNotation},
    {kDegpl, 1778, "Prefix addresses with G", &COptions::m_prefixG},
    {kWorkspace, 1795, "Load recently used files", &COptions::m_loadRecent},
    {kWorkspace, 1793, "Load options", &COptions::m_loadOptions},
    {kWorkspace, 1796, "Load window positions", &COptions::m_loadWindows},
    {kWorkspace, 1797, "Load device setup", &COptions::m_loadDevices},
    {kWorkspace, 1974, "Load trace setup", &COptions::m_loadTrace},
    {kExecute, 1784, "Run: slow down to TI-99/4A speed", &COptions::m_slowDown},
    {kExecute, 1804, "Display statistics when done", &COptions::m_statistics},
    {kExecute, 1809, "Report device conflicts on memory/CRU read", &COptions::m_readConflicts},
    {kExecute, 1810, "Report device conflicts on memory/CRU write", &COptions::m_writeConflicts},
    {kSave, 1808, "Locked", &COptions::m_locked},
};

// The setting holds the position of the chosen item, so the order of the items is part of the
// stored value.
struct ListBinding {
    int page, control;
    const char* label;
    std::int32_t COptions::*setting;
    std::vector<const char*> items;
};

// For example "Ask me" is stored as 2 in m_saveWorkspace; putting an item before it would give
// existing settings another meaning.
const ListBinding kLists[] = {
    {kRemote, 2046, "Contact:", &COptions::m_contact,
     {"TI-99/4A via parallel port", "Third-party emulator", "Internal RS232 simulation"}},
    {kRemote, 1785, "PC port used:", &COptions::m_pcPort, {"LPT1:", "LPT2:", "LPT3:", "LPT4:"}},
    {kRemote, 1787, "Handshake in:", &COptions::m_handshakeIn, {"Strobe*", "Init", "SelectIn*", "AutoLF*"}},
    {kRemote, 1786, "Handshake out:", &COptions::m_handshakeOut, {"Ack", "Select", "Busy*", "PaperOut", "Error"}},
    {kSave, 1798, "Save memory on exit:", &COptions::m_saveMemory, {"None", "EEPROM + nvRAM", "All but RAM", "All types"}},
    {kSave, 1799, "Save workspace on exit:", &COptions::m_saveWorkspace, {"Never", "Always", "Ask me"}},
};

// Names an entry of m_fields instead of a member of the options, because a number is edited as
// text and interpreted there.
struct FieldBinding {
    int page, control;
    const char* label;
    const char* after;
    COptionsFields::Field field;
};

const FieldBinding kFields[] = {
    {kExecute, 1781, "Walk speed:", " instructions/sec", COptionsFields::walkSpeed},
    {kExecute, 1805, "Jog (simulation):", "instructions/refresh", COptionsFields::jogSimulation},
    {kExecute, 1783, "Jog (remote):", "instructions/refresh", COptionsFields::jogRemote},
    {kRemote, 1788, "Timeout value:", "polls (0: no limit)", COptionsFields::timeout},
    {kRemote, 1782, "XOP used for breakpoints:", "", COptionsFields::breakpointXop},
    {kRemote, 1790, "Hook routine location:", "", COptionsFields::hookLocation},
    {kRemote, 1791, "Hook routine workspace:", "", COptionsFields::hookWorkspace},
};

}  // namespace

// The options and folders are references that accept writes to, while m_copy takes the options as
// they are now. The remote system may be null, which leaves its two buttons disabled.
COptionsSheet::COptionsSheet(COptions& options, std::filesystem::path& simulationFolder,
                             std::filesystem::path& workingFolder, QWidget* parent, CRemoteSystem* remote)
    : QDialog(parent), m_options(options), m_simulationFolder(simulationFolder),
      m_workingFolder(workingFolder), m_remote(remote), m_copy(options) {
    setWindowTitle("Options");
    SetHelpId(this, 224);
    // Kept in a member and called at the click, so that another function can take the place of the
    // system's folder dialog.
    m_browseFolder = [this](const QString& title) { return QFileDialog::getExistingDirectory(this, title); };
    auto* outer = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    // All six page tabs in view: with scroll buttons the last pages hide behind an arrow.
    m_tabs->setUsesScrollButtons(false);
    outer->addWidget(m_tabs);
    // This is the order of the tabs; it need not follow the page numbers, since the forms are
    // looked up by number.
    const std::pair<int, const char*> pages[] = {{kDisassembly, "Disassembly"}, {kDegpl, "DeGpl"},
                                                 {kExecute, "Execute"},         {kWorkspace, "Workspace"},
                                                 {kSave, "Save"},               {kRemote, "Remote"}};
    std::map<int, QFormLayout*> forms;
    for (const auto& [id, title] : pages) {
        QWidget* w = AddPage(id, title);
        forms[id] = new QFormLayout(w);
    }
    for (const CheckBinding& b : kChecks) {
        auto* box = new QCheckBox(b.label);
        forms[b.page]->addRow(box);
        m_controls[{b.page, b.control}] = box;
    }
    for (const ListBinding& b : kLists) {
        auto* list = new QComboBox;
        for (const char* item : b.items) list->addItem(item);
        forms[b.page]->addRow(b.label, list);
        m_controls[{b.page, b.control}] = list;
    }
    for (const FieldBinding& b : kFields) {
        auto* edit = new QLineEdit;
        // The filter lets the sheet see each number field lose the focus.
        edit->installEventFilter(this);
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        if (*b.after) row->addWidget(new QLabel(b.after));
        forms[b.page]->addRow(b.label, row);
        m_controls[{b.page, b.control}] = edit;
        // Leads from the widget to its field, which is how eventFilter recognises a number field
        // and knows which one was left.
        m_numberFields[edit] = b.field;
    }
    // What the time-out means and how a wait ends, where the user sets it.
    auto* waits = new QLabel("A wait on the console ends after the time-out, or at once on Escape or a click.");
    waits->setWordWrap(true);
    forms[kRemote]->addRow(waits);
    for (auto [control, text] : {std::pair{1807, "Test"}, std::pair{1806, "Move it"}}) {
        auto* button = new QPushButton(text);
        // Without a console the buttons are shown but cannot be pressed.
        button->setEnabled(m_remote != nullptr);
        forms[kRemote]->addRow(button);
        m_controls[{kRemote, control}] = button;
    }
    connect(Button(kRemote, 1807), &QPushButton::clicked, this, &COptionsSheet::OnTest);
    connect(Button(kRemote, 1806), &QPushButton::clicked, this, &COptionsSheet::OnMoveIt);
    // The link starts with the contact from the caller's options; a choice made in the list later
    // does not pass through here.
    if (m_remote) m_remote->m_link.m_contact = m_options.m_contact;
    // Adds a folder's edit field with its "Change" button and returns the field through the last
    // parameter.
    auto folderRow = [&](int control, int buttonControl, const char* label, QLineEdit*& edit) {
        edit = new QLineEdit;
        ShowPathEnd(edit);
        auto* change = new QPushButton("Change");
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(change);
        forms[kSave]->addRow(label, row);
        m_controls[{kSave, control}] = edit;
        m_controls[{kSave, buttonControl}] = change;
        // The handler keeps a copy of the pointer, so the field must be created before this
        // connection is made.
        connect(change, &QPushButton::clicked, this, [this, edit] {
            const QString folder = m_browseFolder("Folder for simulation files");
            if (folder.isEmpty()) return;
            // Keeps the ticks and list choices made since the last fill, which FillControls would
            // otherwise set back to the copy's older values.
            TakeControls();
            edit->setText(folder);
            FillControls();
        });
    };
    // 1804 and 1805 also number controls on the Execute page. The page in the key keeps them
    // apart: 1805 on page 227 is a jog field, on page 229 this button.
    folderRow(1801, 1805, "Simulation folder:", m_simFolderEdit);
    folderRow(1802, 1804, "Working folder:", m_workFolderEdit);
    m_simFolderEdit->setText(QString::fromStdString(simulationFolder.string()));
    m_workFolderEdit->setText(QString::fromStdString(workingFolder.string()));
    // The folders show whole as the sheet opens, up to a width that keeps the sheet on a
    // small screen; a longer path scrolls in its field.
    for (QLineEdit* e : {m_simFolderEdit, m_workFolderEdit})
        e->setMinimumWidth(std::min(FieldWidthFor(e, {m_simFolderEdit->text(), m_workFolderEdit->text()}), 520));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsSheet::reject);
    outer->addWidget(buttons);

    // The texts must be made before FillControls, which shows what m_fields holds.
    m_fields.ActivateExecute();
    m_fields.ActivateRemote();
    FillControls();
    // A page comes up with its texts rewritten from the settings.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        // Connected after the pages are filled, because adding the first tab already reports a
        // change of page, at a time when the controls read here do not exist yet.
        TakeControls();
        m_fields.ActivateExecute();
        m_fields.ActivateRemote();
        FillControls();
    });
}

QWidget* COptionsSheet::AddPage(int page, const char* title) {
    auto* w = new QWidget;
    w->setObjectName(QString::number(page));
    // The tab widget becomes the owner of the page and so of the controls laid out on it.
    m_tabs->addTab(w, title);
    return w;
}

// Answers null when the page has no such control or when it is of another class: asking for check
// box 1807 of the Remote page finds a button and gives null. The three methods below work alike.
QCheckBox* COptionsSheet::Check(int page, int control) const {
    auto it = m_controls.find({page, control});
    return it == m_controls.end() ? nullptr : qobject_cast<QCheckBox*>(it->second);
}
QComboBox* COptionsSheet::List(int page, int control) const {
    auto it = m_controls.find({page, control});
    return it == m_controls.end() ? nullptr : qobject_cast<QComboBox*>(it->second);
}
QLineEdit* COptionsSheet::Edit(int page, int control) const {
    auto it = m_controls.find({page, control});
    return it == m_controls.end() ? nullptr : qobject_cast<QLineEdit*>(it->second);
}
QPushButton* COptionsSheet::Button(int page, int control) const {
    auto it = m_controls.find({page, control});
    return it == m_controls.end() ? nullptr : qobject_cast<QPushButton*>(it->second);
}

// Shows the copy and the number texts, overwriting what the controls hold. The lookups are used
// without a test for null, which holds because the constructor makes a control for each row of the
// tables.
void COptionsSheet::FillControls() {
    for (const CheckBinding& b : kChecks) {
        QCheckBox* box = Check(b.page, b.control);
        const QSignalBlocker block(box);
        // Any value but 0 shows as ticked, and TakeControls stores a tick as 1, so a 5 becomes 1
        // on the way back.
        box->setChecked(m_copy.*b.setting != 0);
    }
    for (const ListBinding& b : kLists) {
        QComboBox* list = List(b.page, b.control);
        const QSignalBlocker block(list);
        // A number outside the list leaves no item chosen, index -1, and TakeControls then stores
        // 0, the first item.
        list->setCurrentIndex(m_copy.*b.setting);
    }
    ShowFieldTexts();
}

void COptionsSheet::ShowFieldTexts() {
    for (auto [edit, field] : m_numberFields) {
        const QSignalBlocker block(edit);
        // The text comes from m_fields, so what was typed since the field was last handed over is
        // replaced.
        edit->setText(QString::fromStdString(m_fields.m_text[field]));
    }
}

// Number fields are not read here; their text reaches m_fields through FieldLeft.
void COptionsSheet::TakeControls() {
    for (const CheckBinding& b : kChecks) m_copy.*b.setting = Check(b.page, b.control)->isChecked() ? 1 : 0;
    for (const ListBinding& b : kLists) m_copy.*b.setting = std::max(List(b.page, b.control)->currentIndex(), 0);
}

// Tests with the settings as the sheet shows them, before they are accepted. Afterwards the remote
// texts are made anew and the controls filled, so the sheet agrees with the copy as the test left
// it.
void COptionsSheet::OnTest() {
    if (!m_remote) return;
    TakeControls();
    TestRemoteLink(*m_remote, m_copy);
    m_fields.ActivateRemote();
    FillControls();
}

void COptionsSheet::OnMoveIt() {
    if (!m_remote) return;
    // The list choices must be in the copy first, because the move is given the copy and not the
    // controls.
    TakeControls();
    MoveRemoteHook(*m_remote, m_copy);
}

// Handles a number field that loses the focus: the other controls are saved, the text is handed to
// m_fields, and the fill shows what became of it. A watched object that is no line edit casts to
// null and is not found in the map.
bool COptionsSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        if (auto it = m_numberFields.find(qobject_cast<QLineEdit*>(watched)); it != m_numberFields.end()) {
            TakeControls();
            m_fields.FieldLeft(it->second, it->first->text().toStdString());
            FillControls();
        }
    // The event goes on to the field in each case, as it needs the loss of focus for its own
    // cursor and selection.
    return QDialog::eventFilter(watched, event);
}

void COptionsSheet::accept() {
    // A field still being typed in counts as left, as does one whose leaving the window
    // system never told (the sheet was not the active window when the focus moved).
    for (auto [edit, field] : m_numberFields)
        if (edit == focusWidget() || edit->text().toStdString() != m_fields.m_text[field])
            m_fields.FieldLeft(field, edit->text().toStdString());
    // The number fields are settled before this and the copy is handed over after it, so
    // everything on the sheet is in the copy by then.
    TakeControls();
    // The caller's options and folders are assigned here and nowhere else in the sheet, which is
    // why Cancel leaves them as they were.
    m_options = m_copy;
    // The folders are taken as the fields show them, whether typed or chosen with "Change".
    m_simulationFolder = m_simFolderEdit->text().toStdString();
    m_workingFolder = m_workFolderEdit->text().toStdString();
    QDialog::accept();
}

// Blocks until the sheet is closed. True means OK, with the options and both folders already
// replaced; false means they are unchanged.
bool COptionsSheet::Run(COptions& options, std::filesystem::path& simulationFolder,
                        std::filesystem::path& workingFolder, QWidget* parent, CRemoteSystem* remote) {
    COptionsSheet sheet(options, simulationFolder, workingFolder, parent, remote);
    return sheet.exec() == QDialog::Accepted;
}

}  // namespace kelvo
