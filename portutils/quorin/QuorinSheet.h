#pragma once
// Quorin's main window: the modal sheet "Parallel port controller" with the pages SPP,
// EPP, ECP and Pins.  The page in front is the only one with a running timer.
#include <QDialog>
#include <QLabel>
#include <QTabWidget>

#include "portutils/quorin/EcpDlg.h"
#include "portutils/quorin/EppDlg.h"
#include "portutils/quorin/PinsDlg.h"
#include "portutils/quorin/PortTestApp.h"
#include "portutils/quorin/SppDlg.h"

namespace quorin {

class CQuorinSheet : public QDialog {
public:
    explicit CQuorinSheet(CPortTestApp& app, QWidget* parent = nullptr);

    void SetActivePage(int index) { m_tabs->setCurrentIndex(index); }
    CPortPage* Page(int index) const { return m_pages[index]; }
    CPortPage* CurrentPage() const { return m_pages[m_active]; }
    CSppDlg* Spp() const { return m_spp; }
    CEppDlg* Epp() const { return m_epp; }
    CEcpDlg* Ecp() const { return m_ecp; }
    CPinsDlg* Pins() const { return m_pinsPage; }
    void ShowAbout();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void PageChanged(int index);
    void ShowAccess();

    CPortTestApp& m_app;
    QTabWidget* m_tabs;
    QLabel* m_access;
    CSppDlg* m_spp;
    CEppDlg* m_epp;
    CEcpDlg* m_ecp;
    CPinsDlg* m_pinsPage;
    CPortPage* m_pages[4];
    int m_active = -1;
    bool m_sized = false;  // every page has been laid out once
};

}  // namespace quorin
