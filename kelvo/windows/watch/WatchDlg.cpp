/*
 * Edits one watched variable, or peeks at one, in a modal dialog. The constructor fills the fields
 * from the given data, each button ends the dialog with its own result code, and Data() then reads
 * the fields back. Read and Set close the dialog too, so the caller has to act on the code and
 * open it again if editing is to go on.
 */
#include "kelvo/windows/watch/WatchDlg.h"
#include "kelvo/resources/HelpId.h"

#include "kelvo/windows/common/CodePageText.h"
#include "platform/UserPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelvo {

// The order is that of the type numbers: the combo box index is used directly as the type, both
// when filling and when reading back.
const char* const CWatchDlg::kTypeNames[CWatchModel::kTypeCount] = {
    "Hex bytes", "Hex words", "Dec bytes", "Dec words", "Binary bytes", "Binary words", "Ascii", "Biased ascii"};

namespace {
std::string Kept(const QLineEdit* e) { return Typed(e->text()); }
}  // namespace

CWatchDlg::CWatchDlg(const CWatchModel::DialogData& d, QWidget* parent) : QDialog(parent), m_given(d) {
    setWindowTitle("Watched variable");
    SetHelpId(this, 158);
    setModal(true);
    auto* grid = new QGridLayout(this);
    m_name = new QLineEdit(Shown(d.name), this);
    m_use = new QCheckBox("Use in disassembly", this);
    m_use->setChecked(d.use);
    m_address = new QLineEdit(Shown(d.address), this);
    m_type = new QComboBox(this);
    for (const char* t : kTypeNames) m_type->addItem(t);
    // A type outside the table shows as hex words, and Data() then returns that type.
    m_type->setCurrentIndex(d.type >= 0 && d.type < CWatchModel::kTypeCount ? d.type : CWatchModel::tHexWords);
    m_size = new QLineEdit(QString::number(d.size), this);
    m_size->setFixedWidth(40);
    m_value = new QLineEdit(Shown(d.value), this);
    m_value->setMinimumWidth(260);

    grid->addWidget(new QLabel("Name:", this), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(m_use, 0, 3, 1, 2);
    grid->addWidget(new QLabel("Address:", this), 1, 0);
    grid->addWidget(m_address, 1, 1, 1, 4);
    grid->addWidget(new QLabel("Display:", this), 2, 0);
    grid->addWidget(m_type, 2, 1);
    grid->addWidget(new QLabel("Bytes:", this), 2, 2, Qt::AlignRight);
    grid->addWidget(m_size, 2, 3);
    grid->addWidget(new QLabel("Value:", this), 3, 0);
    grid->addWidget(m_value, 3, 1, 1, 4);

    // Data() compares this caption with "Watch" to set peek, so the two texts must change
    // together.
    m_ok = new QPushButton(d.peek ? "Watch" : "OK", this);
    m_cancel = new QPushButton(d.peek ? "Done" : "Cancel", this);
    m_read = new QPushButton("Read", this);
    m_set = new QPushButton("Set", this);
    m_ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_ok, m_cancel, m_read, m_set}) buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 5);
    connect(m_ok, &QPushButton::clicked, this, [this] { Close(Accepted); });
    // Cancel skips the check of the size, so a wrong entry cannot keep the dialog open.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    connect(m_read, &QPushButton::clicked, this, [this] { Close(kRead); });
    connect(m_set, &QPushButton::clicked, this, [this] { Close(kSet); });
    setFixedSize(sizeHint());
}

// Starts from the given data, so that fields without a control here keep their values. A size that
// is no number reads as 0, which can only be met after a cancel, because Close() refuses it.
CWatchModel::DialogData CWatchDlg::Data() const {
    CWatchModel::DialogData d = m_given;
    d.peek = m_ok->text() == "Watch";
    d.name = Kept(m_name);
    d.use = m_use->isChecked();
    d.address = Kept(m_address);
    d.type = m_type->currentIndex();
    d.size = m_size->text().trimmed().toInt();
    d.value = Kept(m_value);
    return d;
}

// Ends the dialog only with a whole number in range as size; " 16 " passes because blanks are
// trimmed. Otherwise the dialog stays open with the entry selected for retyping.
void CWatchDlg::Close(int result) {
    bool ok = false;
    const int size = m_size->text().trimmed().toInt(&ok);
    if (!ok || size < kMinSize || size > kMaxSize) {
        // The limits are written out in this text, so a change of kMinSize or kMaxSize needs one
        // here.
        plat::Prompt().Tell("Please enter an integer between 1 and 64.", "Kelvo", plat::PromptIcon::Warning);
        m_size->setFocus();
        m_size->selectAll();
        return;
    }
    done(result);
}

void CWatchDlg::keyPressEvent(QKeyEvent* event) {
    // Without a help handler F1 goes on to QDialog like other keys, among them Enter and Escape.
    if (event->key() == Qt::Key_F1 && m_onHelp) {
        m_onHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kelvo
