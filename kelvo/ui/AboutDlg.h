#pragma once
#include <QDialog>

namespace kelvo {

// "About Kelvo": the program's icon, its version line and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace kelvo
