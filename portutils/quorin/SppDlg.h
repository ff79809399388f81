#pragma once
// The SPP page: data, status and control at the base, and the only place where the
// base can be changed.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "portutils/quorin/PortPage.h"

namespace quorin {

class CSppDlg : public CPortPage {
public:
    explicit CSppDlg(CPortTestApp& app, QWidget* parent = nullptr);

    void ReadData();
    void ReadStatus();
    void ReadControl();
    void WriteData();
    void WriteControl();

    // Told when the user has moved the page to another base.
    std::function<void()> onBaseChanged;

protected:
    void Activate() override { ReadAll(); }
    void ContinuousRead() override { ReadAll(); }

private:
    void ReadAll() {
        ReadData();
        ReadStatus();
        ReadControl();
    }
    void BaseLeft();

    QComboBox* m_baseField;
    QLineEdit* m_dataField;
    QCheckBox* m_dataBits[8];
    QCheckBox* m_statusBits[8];
    QCheckBox* m_controlBits[8];
    QPushButton* m_statusButton;
    QPushButton* m_controlButton;
};

}  // namespace quorin
