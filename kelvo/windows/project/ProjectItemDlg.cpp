/*
 * Edits a private copy of one node's properties, which the caller reads through Values() once the
 * dialog is accepted. ApplyLayout moves m_values into the two type-dependent lists, and Pull moves
 * the widgets back into m_values. A type change runs both, so m_values can change before OK and
 * means nothing after Cancel.
 */
#include "kelvo/windows/project/ProjectItemDlg.h"

#include "kelvo/resources/PathBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kelvo {

namespace {

// The blocker keeps the refill from emitting index changes. The choice is kept by position, not by
// word: "Disk" (1) of a target becomes "GROM" (1) of a memory image. An index past the new list,
// such as 3 for a target's two entries, leaves nothing selected, and the next Pull reads -1.
void Fill(QComboBox* list, const std::vector<std::string>& items, int index) {
    const QSignalBlocker block(list);
    list->clear();
    for (const std::string& s : items) list->addItem(QString::fromStdString(s));
    list->setCurrentIndex(index);
}

}  // namespace

CProjectItemDlg::CProjectItemDlg(QWidget* parent, CProjectModel::Properties values)
    : QDialog(parent), m_values(std::move(values)) {
    setWindowTitle("Dialog");
    auto* grid = new QGridLayout(this);
    m_name = new QLineEdit(QString::fromStdString(m_values.name), this);
    ShowPathEnd(m_name);
    auto* browse = new QPushButton("Browse", this);  // no file chooser behind it
    grid->addWidget(new QLabel("Name:", this), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(browse, 0, 3);
    m_type = new QComboBox(this);
    m_type->addItems({"Load target", "Memory image", "Object file", "Source file", "Library", "Script", "List file",
                      "Shortcut"});
    m_type->setCurrentIndex(m_values.type);
    grid->addWidget(new QLabel("Type:", this), 1, 0);
    grid->addWidget(m_type, 1, 1);
    m_thirdLabel = new QLabel(this);
    m_third = new QComboBox(this);
    grid->addWidget(m_thirdLabel, 2, 0);
    grid->addWidget(m_third, 2, 1);
    m_drive = new QCheckBox("DSKn drive", this);
    grid->addWidget(m_drive, 2, 2, 1, 2);
    m_builderLabel = new QLabel(this);
    m_builder = new QComboBox(this);
    grid->addWidget(m_builderLabel, 3, 0);
    grid->addWidget(m_builder, 3, 1);
    m_commands = new QPlainTextEdit(QString::fromStdString(m_values.commands), this);
    m_commands->setFixedHeight(60);
    grid->addWidget(new QLabel("Command line(s):", this), 4, 0, 1, 2);
    grid->addWidget(m_commands, 5, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton("OK", this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 6, 0, 1, 4);

    // Called by hand because the type was set before the connection below exists. Connecting
    // earlier would run Pull while m_third, m_builder and m_commands are still null.
    ApplyLayout();
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        // Pull has to come first: ApplyLayout reads the new type from m_values, and refilling the
        // lists would lose choices not yet stored.
        Pull();
        ApplyLayout();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        Pull();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CProjectItemDlg::Pull() {
    m_values.name = m_name->text().toStdString();
    m_values.type = m_type->currentIndex();
    m_values.language = m_third->currentIndex();
    m_values.builder = m_builder->currentIndex();
    m_values.commands = m_commands->toPlainText().toStdString();
}

void CProjectItemDlg::ApplyLayout() {
    const CProjectModel::Layout l = CProjectModel::LayoutFor(m_values.type);
    Fill(m_third, l.third, m_values.language);
    Fill(m_builder, l.builders, m_values.builder);
    m_thirdLabel->setText(QString::fromStdString(l.thirdLabel));
    m_builderLabel->setText(QString::fromStdString(l.builderLabel));
    m_drive->setVisible(l.drive);
    m_builder->setEnabled(l.builderEnabled);
    // The command lines follow the builder's enable; a disabled box keeps its text, and Pull still
    // stores it.
    m_commands->setEnabled(l.builderEnabled);
}

}  // namespace kelvo
