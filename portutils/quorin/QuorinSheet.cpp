#include "portutils/quorin/QuorinSheet.h"

#include "kelvo/resources/SvgIcon.h"
#include "kelvo/resources/TabOrder.h"
#include "kelvo/resources/TitleFit.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorin {

CQuorinSheet::CQuorinSheet(CPortTestApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    kelvo::OrderTabsWhenShown(this);
    setWindowTitle("Parallel port controller");
    setWindowIcon(kelvo::ProgramIcon("quorin"));
    auto* lay = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_spp = new CSppDlg(app);
    m_epp = new CEppDlg(app);
    m_ecp = new CEcpDlg(app);
    m_pinsPage = new CPinsDlg(app);
    m_pages[0] = m_spp;
    m_pages[1] = m_epp;
    m_pages[2] = m_ecp;
    m_pages[3] = m_pinsPage;
    const char* tabs[4] = {"SPP", "EPP", "ECP", "Pins"};
    for (int i = 0; i < 4; ++i) m_tabs->addTab(m_pages[i], tabs[i]);
    lay->addWidget(m_tabs);

    m_access = new QLabel(this);
    m_access->setObjectName("access");
    m_access->setWordWrap(true);
    lay->addWidget(m_access);

    // There is no system menu to hang "About" on here, so it sits with OK and Cancel.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* about = buttons->addButton("&About Quorin...", QDialogButtonBox::HelpRole);
    connect(about, &QPushButton::clicked, this, [this] { ShowAbout(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);

    m_spp->onBaseChanged = [this] { ShowAccess(); };
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) { PageChanged(i); });
    PageChanged(0);
}

void CQuorinSheet::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_sized) {
        // A page lays itself out for good only once it has been in front; the sheet would
        // grow, moving its buttons, the first time a wider one comes up.  Each page is
        // brought up once, without activating it, and the sheet takes the largest size.
        m_sized = true;
        const int current = m_tabs->currentIndex();
        {
            QSignalBlocker quiet(m_tabs);
            for (int i = 0; i < m_tabs->count(); ++i) {
                m_tabs->setCurrentIndex(i);
                m_tabs->currentWidget()->layout()->activate();
                QCoreApplication::sendPostedEvents(m_tabs->currentWidget());
            }
            m_tabs->setCurrentIndex(current);
        }
        m_tabs->setMinimumSize(m_tabs->sizeHint());
        adjustSize();
    }
    ShowAccess();
}

void CQuorinSheet::PageChanged(int index) {
    if (m_active >= 0) m_pages[m_active]->OnKillActive();
    m_active = index;
    m_pages[index]->OnSetActive();
    ShowAccess();
}

void CQuorinSheet::ShowAccess() {
    plat::ParallelPort& port = m_app.PortAt(m_app.m_base);
    const std::string problem = port.Problem();
    m_access->setText(QString::fromStdString(problem.empty() ? "Port: " + port.Describe() : problem));
}

void CQuorinSheet::ShowAbout() {
    QMessageBox box(this);
    box.setWindowTitle("About Quorin");
    box.setIconPixmap(windowIcon().pixmap(32, 32));
    box.setText("Quorin Version 1.0");
    box.setInformativeText("A handy tool to control the parallel port");
    box.setStandardButtons(QMessageBox::Ok);
    kelvo::FitTitle(box);
    box.exec();
}

}  // namespace quorin
