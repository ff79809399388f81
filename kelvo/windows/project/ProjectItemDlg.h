#pragma once
// The properties of one node of the Project window: name, type, language or location,
// builder or editor and command lines, laid out by the type.
#include "kelvo/windows/project/ProjectModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelvo {

class CProjectItemDlg : public QDialog {
    Q_OBJECT
public:
    CProjectItemDlg(QWidget* parent, CProjectModel::Properties values);

    const CProjectModel::Properties& Values() const { return m_values; }

    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* TypeList() const { return m_type; }
    QComboBox* ThirdList() const { return m_third; }
    QLabel* ThirdLabel() const { return m_thirdLabel; }
    QComboBox* BuilderList() const { return m_builder; }
    QLabel* BuilderLabel() const { return m_builderLabel; }
    QCheckBox* DriveBox() const { return m_drive; }
    QPlainTextEdit* Commands() const { return m_commands; }
    QPushButton* OkButton() const { return m_ok; }

private:
    void ApplyLayout();
    void Pull();

    CProjectModel::Properties m_values;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_thirdLabel = nullptr;
    QComboBox* m_third = nullptr;
    QCheckBox* m_drive = nullptr;
    QLabel* m_builderLabel = nullptr;
    QComboBox* m_builder = nullptr;
    QPlainTextEdit* m_commands = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace kelvo
