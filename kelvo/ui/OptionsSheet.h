#pragma once
// Setup > "Options...": the six pages of the options on a copy of the settings, written
// back only on OK together with the two folders of the Save page.
#include "kelvo/engine/Options.h"
#include "kelvo/engine/OptionsPages.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <map>
#include <utility>

class CRemoteSystem;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kelvo {

class COptionsSheet : public QDialog {
    Q_OBJECT
public:
    // remote: the console whose link "Test" and "Move it" use; without one they are greyed.
    COptionsSheet(COptions& options, std::filesystem::path& simulationFolder,
                  std::filesystem::path& workingFolder, QWidget* parent = nullptr,
                  CRemoteSystem* remote = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    // A control of a page by its number (pages 224 to 229).
    QCheckBox* Check(int page, int control) const;
    QComboBox* List(int page, int control) const;
    QLineEdit* Edit(int page, int control) const;
    QPushButton* Button(int page, int control) const;

    // The folder browser; tests put their own in place.  Answers the folder, or "" when
    // it was cancelled.
    std::function<QString(const QString& title)> m_browseFolder;

    void accept() override;

    // Runs the sheet; true after OK.
    static bool Run(COptions& options, std::filesystem::path& simulationFolder,
                    std::filesystem::path& workingFolder, QWidget* parent = nullptr,
                    CRemoteSystem* remote = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* AddPage(int page, const char* title);
    void FillControls();
    void TakeControls();
    void ShowFieldTexts();
    void OnTest();
    void OnMoveIt();

    COptions& m_options;
    std::filesystem::path& m_simulationFolder;
    std::filesystem::path& m_workingFolder;
    CRemoteSystem* m_remote;
    COptions m_copy;
    COptionsFields m_fields{m_copy};
    QTabWidget* m_tabs;
    std::map<std::pair<int, int>, QWidget*> m_controls;
    std::map<QLineEdit*, COptionsFields::Field> m_numberFields;
    QLineEdit* m_simFolderEdit = nullptr;
    QLineEdit* m_workFolderEdit = nullptr;
};

}  // namespace kelvo
