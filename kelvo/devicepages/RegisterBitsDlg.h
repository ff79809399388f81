#pragma once
// "Register bits": a small modal dialog of one device register's bits as check boxes,
// opened from the "?" buttons beside register fields.  "Set" gives the edited value back;
// "Done", Enter, Escape and closing change nothing.
#include "kelvo/devicepages/RegisterBitsModel.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace kelvo {

class CRegisterBitsDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { kTemplate = 200, idFirstBox = 1621 };
    explicit CRegisterBitsDlg(CRegisterBits& bits, QWidget* parent = nullptr);

    QCheckBox* Box(int i) const { return m_boxes[i]; }
    QPushButton* DoneButton() const { return m_done; }
    QPushButton* SetButton() const { return m_set; }

    void accept() override;

    // Runs the dialog on bits; true after "Set".
    static bool Run(CRegisterBits& bits, QWidget* parent = nullptr);

private:
    CRegisterBits& m_bits;
    QCheckBox* m_boxes[16] = {};
    QPushButton* m_done = nullptr;
    QPushButton* m_set = nullptr;
};

}  // namespace kelvo
