#pragma once
// What the "Load file into memory" and "Dump memory to file" dialogs share: a view of the
// fields of a CMemFileForm, which holds their rules.  Every change of a list goes to the
// form first and the controls are then filled from it again.
#include "kelvo/engine/DumpMemory.h"
#include "kelvo/engine/LoadMemory.h"

#include <QDialog>

#include <filesystem>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvo {

class CMemFileDlg : public QDialog {
    Q_OBJECT
public:
    CMemFileDlg(CMemFileForm& form, int locked, std::filesystem::path& workingFolder, QWidget* parent);

    QComboBox* Files() const { return m_files; }
    QComboBox* Format() const { return m_format; }
    QComboBox* System() const { return m_system; }
    QComboBox* Memory() const { return m_memory; }
    QComboBox* Device() const { return m_device; }
    QComboBox* Page() const { return m_page; }
    QLabel* PageLabel() const { return m_pageLabel; }
    QLineEdit* Flags() const { return m_flags; }
    QLineEdit* Address() const { return m_address; }
    QLineEdit* Size() const { return m_size; }

    // The file browser; tests put their own in place.  Answers the path or "".
    std::function<QString()> m_browse;

    void accept() override;
    // Fills the controls from the form.
    void Refresh();

protected:
    // Takes the controls into the form.
    virtual void Take();
    virtual void RefreshOwn() {}
    void Build(const QStringList& systems);

    CMemFileForm& m_form;
    int m_locked;
    std::filesystem::path& m_workingFolder;
    QGridLayout* m_grid = nullptr;
    QComboBox* m_files = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_system = nullptr;
    QComboBox* m_memory = nullptr;
    QComboBox* m_device = nullptr;
    QComboBox* m_page = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLineEdit* m_flags = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_size = nullptr;
    QPushButton* m_ok = nullptr;
};

class CLoadDlg : public CMemFileDlg {
    Q_OBJECT
public:
    CLoadDlg(CLoadDlgModel& model, int locked, std::filesystem::path& workingFolder, QWidget* parent = nullptr);
    QComboBox* NextFile() const { return m_next; }
    QCheckBox* PlacePc() const { return m_placePc; }

protected:
    void Take() override;
    void RefreshOwn() override;

private:
    CLoadDlgModel& m_model;
    QComboBox* m_next = nullptr;
    QCheckBox* m_placePc = nullptr;
};

class CDumpDlg : public CMemFileDlg {
    Q_OBJECT
public:
    CDumpDlg(CDumpDlgModel& model, int locked, std::filesystem::path& workingFolder, QWidget* parent = nullptr);
    QCheckBox* MoreFiles() const { return m_more; }
    QLineEdit* Split() const { return m_split; }

protected:
    void Take() override;
    void RefreshOwn() override;

private:
    CDumpDlgModel& m_model;
    QCheckBox* m_more = nullptr;
    QLineEdit* m_split = nullptr;
};

}  // namespace kelvo
