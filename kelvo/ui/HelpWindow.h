#pragma once
// Kelvo's own help viewer: the program's HTML pages in a window of their own, so that help
// works on a machine without a browser.  A page is looked for in each help folder in turn
// (the simulation folder's pages first, then the program's own), links between pages
// included; the contents page, back and forward, and a search over every page.
#include <QWidget>

#include <filesystem>
#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace kelvo {

class CHelpBrowser;

class CHelpWindow : public QWidget {

public:
    using Folders = std::function<std::vector<std::filesystem::path>()>;
    CHelpWindow(Folders folders, QWidget* parent);

    // Shows a page by its file name ("MemoryWnd.htm"), with an optional "#anchor"; brings
    // the window to the front.
    void ShowPage(const QString& page);
    // The page's file in the first folder that has it; empty when none has.
    std::filesystem::path Resolve(const QString& fileName) const;
    // The pages that hold every word of the text, as their file names, in folder order.
    QStringList Search(const QString& text) const;

    QTextBrowser* Browser() const;
    QPushButton* ContentsButton() const { return m_contents; }
    QPushButton* BackButton() const { return m_back; }
    QPushButton* ForwardButton() const { return m_forward; }
    QPushButton* SearchButton() const { return m_search; }
    QLineEdit* SearchBox() const { return m_words; }
    QListWidget* Results() const { return m_results; }
    // The page shown, by its file name.
    QString CurrentPage() const;

    static constexpr const char* kContents = "Kelvo.htm";

private:
    void RunSearch();
    void ShowResult(int row);

    Folders m_folders;
    CHelpBrowser* m_browser;
    QPushButton* m_contents;
    QPushButton* m_back;
    QPushButton* m_forward;
    QPushButton* m_search;
    QLineEdit* m_words;
    QListWidget* m_results;
};

}  // namespace kelvo
