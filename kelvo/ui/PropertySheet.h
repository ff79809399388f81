#pragma once
// Property sheets on Qt: a dialog with one tab per page.  A page's OnSetActive runs when
// its tab becomes current and when the sheet is first shown; it reads what the page shows.
// Pages are not owned by the sheet: whoever made them (a simulated device, the
// application) deletes them, and the sheet lets go of them when it goes first.
#include <QDialog>

#include <functional>
#include <vector>

class QTabWidget;

namespace kelvo {

class CDocManager;

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(QWidget* parent = nullptr) : QWidget(parent) {}
    virtual void OnSetActive() {}
    // Help id of the page (its dialog template), 0 for the general page.
    virtual int HelpId() const { return 0; }
};

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CPropertySheet(const QString& caption, QWidget* parent = nullptr);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page, const QString& title);
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* Page(int index) const;
    int GetActiveIndex() const;
    // Makes a page current; the same page again re-runs its OnSetActive while the sheet
    // is shown, and before the first showing only sets the starting page.
    void SetActivePage(int index);
    // The help button asks for the current page's help.
    std::function<void(int helpId)> m_onHelp;
    // The windows of the program, for pages that open one (the USB DC page's "View").
    CDocManager* m_docs = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Activate(int index);
    QTabWidget* m_tabs;
    std::vector<CPropertyPage*> m_pages;
    bool m_shown = false;
};

}  // namespace kelvo
