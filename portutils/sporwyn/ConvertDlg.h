#pragma once
// Asks for the disk dump that "Convert" turns into a PC99 image.
#include <QDialog>
#include <QLineEdit>

namespace sporwyn {

class CConvertDlg : public QDialog {
public:
    explicit CConvertDlg(QWidget* parent = nullptr);
    QString Source() const { return m_source->text(); }

private:
    QLineEdit* m_source;
};

}  // namespace sporwyn
