#pragma once
// "Communication setup": the port, the time-out in whole seconds and the two handshake
// lines.  It works on the values it is given and hands them back only on OK.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "portutils/transfer/TransferSettings.h"

namespace sporwyn {

class CCommSetupDlg : public QDialog {
public:
    explicit CCommSetupDlg(QWidget* parent = nullptr);

    void Load(const portio::CTransferSettings& s);
    // What OK takes from the fields into the settings.
    void Store(portio::CTransferSettings& s) const;

    QComboBox* m_portField;
    QLineEdit* m_timeoutField;
    QComboBox* m_outLine;
    QComboBox* m_inLine;
};

}  // namespace sporwyn
