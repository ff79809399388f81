/*
 * A modeless dialog of tabbed pages that it shows but does not own. A page's OnSetActive runs on a
 * tab change, at the first showing, or when SetActivePage names the page already in front. Until
 * that first showing, recorded in m_shown, no page is activated. m_pages must keep the order of
 * the tabs, since a tab's index is used to look up its page.
 */
#include "kelvo/ui/PropertySheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvo {

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent)
    : QDialog(parent), m_tabs(new QTabWidget(this)) {
    setWindowTitle(caption);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        CPropertyPage* p = Page(GetActiveIndex());
        if (m_onHelp) m_onHelp(p ? p->HelpId() : 0);
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Adding the first page already changes the current tab, long before anything is shown.
        if (m_shown) Activate(index);
    });
}

CPropertySheet::~CPropertySheet() {
    // The pages belong to their makers.
    for (CPropertyPage* p : m_pages) {
        int i = m_tabs->indexOf(p);
        if (i >= 0) m_tabs->removeTab(i);
        // Still parented, the pages would be deleted along with the tab widget.
        p->setParent(nullptr);
    }
}

void CPropertySheet::AddPage(CPropertyPage* page, const QString& title) {
    m_pages.push_back(page);
    m_tabs->addTab(page, title);
    // A page deleted by its maker leaves the sheet by itself.
    connect(page, &QObject::destroyed, this, [this, page] {
        // Only the pointer is compared: the page's own destructor has run by now, so none of its
        // methods may be called.
        m_pages.erase(std::remove(m_pages.begin(), m_pages.end(), page), m_pages.end());
    });
}

CPropertyPage* CPropertySheet::Page(int index) const {
    return index >= 0 && index < PageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetActiveIndex() const {
    // With no page in front this gives PageCount(), for which Page answers null.
    return static_cast<int>(std::find(m_pages.begin(), m_pages.end(), m_tabs->currentWidget()) -
                            m_pages.begin());
}

void CPropertySheet::SetActivePage(int index) {
    CPropertyPage* p = Page(index);
    if (!p) return;
    if (m_tabs->currentWidget() == p) {
        // No tab change will come, so the page is told directly.
        if (m_shown && isVisible()) Activate(index);
        return;
    }
    m_tabs->setCurrentWidget(p);  // runs OnSetActive through currentChanged once shown
}

void CPropertySheet::Activate(int index) {
    if (CPropertyPage* p = Page(index)) p->OnSetActive();
}

void CPropertySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // Makes up for the tab changes passed over so far; later showings do not repeat it.
        Activate(GetActiveIndex());
    }
}

}  // namespace kelvo
