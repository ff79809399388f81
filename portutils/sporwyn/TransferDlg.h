#pragma once
// Sporwyn's main window: the PC file, the transfer mode, the record conversions and the
// buttons Import, Export and Setup, with the status line below them.  A transfer runs
// inside its button's handler; the window keeps painting meanwhile but takes no input.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

#include "platform/Parport.h"
#include "portutils/transfer/TransferSettings.h"

namespace sporwyn {

class CTransferDlg : public QDialog {
public:
    explicit CTransferDlg(QWidget* parent = nullptr);

    // The dialog's values as a transfer reads them.
    portio::CTransferSettings Settings() const;
    const portio::CTransferSettings& Comm() const { return m_comm; }

    void OnModeChanged();
    void OnExport();
    void OnImport();
    void OnSetup();
    // Takes the set-up dialog's values as its OK does.
    void ApplySetup(const portio::CTransferSettings& s);

    // Asks for the source of "Convert"; the dialog by default, tests put in their own.
    std::function<bool(QString&)> m_askSource;

    QString StatusText() const { return m_status->text(); }

protected:
    void reject() override;

private:
    void SetStatus(const QString& s);
    void Idle();
    void OpenPort();

    portio::CTransferSettings m_comm;  // port, time-out and lines
    std::unique_ptr<plat::ParallelPort> m_port;
    bool m_busy = false;
    std::uint64_t m_lastPaintUs = 0;

    QLineEdit* m_file;
    QComboBox* m_mode;
    QLineEdit* m_recLen;
    QComboBox* m_separator;
    QCheckBox *m_appendCr, *m_appendLf, *m_appendNull;
    QCheckBox *m_stripCr, *m_stripLf, *m_stripNull, *m_strip0to31, *m_strip128to255;
    QCheckBox* m_trackFormat;
    QPushButton *m_import, *m_export, *m_setup;
    QLabel* m_status;
    QLabel* m_access;
};

}  // namespace sporwyn
