/*
 * Declares the dialog's widgets and its links to the model and the working folder. Both are held
 * by reference, so they must outlive the dialog. Private Take moves values from the widgets to the
 * model and Refresh moves them back, and handlers call them in that order around a change.
 */
#pragma once
// "Disassemble to file": a view of CDisassDlgModel.
#include "kelvo/engine/DisassembleToFile.h"

#include <QDialog>

#include <filesystem>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kelvo {

class CDisassDlg : public QDialog {
    Q_OBJECT
public:
    CDisassDlg(CDisassDlgModel& model, int locked, std::filesystem::path& workingFolder,
               QWidget* parent = nullptr);

    QComboBox* Files() const { return m_files; }
    QComboBox* Space() const { return m_space; }
    QComboBox* Format() const { return m_format; }
    QComboBox* From() const { return m_from; }
    QComboBox* To() const { return m_to; }
    QLabel* ItemsLabel() const { return m_itemsLabel; }
    QLineEdit* Items() const { return m_items; }
    QCheckBox* FmtStart() const { return m_fmtStart; }

    // Called at each click of Browse, so a caller may replace it after construction; an empty
    // result means cancelled.
    std::function<QString()> m_browse;

    void accept() override;

private:
    void Take();
    void Refresh();

    CDisassDlgModel& m_model;
    // Handed unchanged to the model's Browse.
    int m_locked;
    std::filesystem::path& m_workingFolder;
    QComboBox* m_files;
    QComboBox* m_space;
    QComboBox* m_system;
    QComboBox* m_from;
    QComboBox* m_to;
    QComboBox* m_device;
    QComboBox* m_page;
    QLabel* m_pageLabel;
    QComboBox* m_format;
    QCheckBox* m_fmtStart;
    QLabel* m_itemsLabel;
    QLineEdit* m_items;
    QCheckBox* m_comments;
    QCheckBox* m_hex;
    QCheckBox* m_watch;
    QCheckBox* m_labels;
    QCheckBox* m_append;
};

}  // namespace kelvo
