#pragma once
// "Enter number of lines": the number the "Lines..." command gives a list window.
#include <QDialog>

#include <optional>

class QLineEdit;

namespace kelvo {

class CLinesDlg : public QDialog {
    Q_OBJECT
public:
    CLinesDlg(QWidget* parent, int lines);
    int Lines() const { return m_lines; }
    QLineEdit* Field() const { return m_edit; }
    void accept() override;
    // Runs the dialog; empty after Cancel.
    static std::optional<int> Ask(QWidget* parent, int lines);

private:
    QLineEdit* m_edit;
    int m_lines;
};

}  // namespace kelvo
