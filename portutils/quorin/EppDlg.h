#pragma once
// The EPP page: the address register at base+3, the data register at base+4, the three
// registers after it, and the EPP time-out bit.
#include <QCheckBox>
#include <QLineEdit>

#include "portutils/quorin/PortPage.h"

namespace quorin {

class CEppDlg : public CPortPage {
public:
    explicit CEppDlg(CPortTestApp& app, QWidget* parent = nullptr);

    void InputRow(int row);
    void OutputRow(int row);
    void Reset();
    void ReadTimeout();

protected:
    void Activate() override {}
    void ContinuousRead() override { ReadTimeout(); }

private:
    QLineEdit* m_fields[5];
    QCheckBox* m_timeout;
};

}  // namespace quorin
