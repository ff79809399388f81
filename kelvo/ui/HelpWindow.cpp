/*
 * Shows HTML help pages in a window with a contents button, history buttons and a word search. A
 * page travels as a bare file name: the contents button, a search result or a link reaches the
 * browser as a URL, which the browser cuts down to a name and hands back to the window to be found
 * in the help folders. The search walks the same folders in the same order, so a listed result and
 * the page opened for it come from the same place. The folder list is asked for anew at each
 * lookup.
 */
#include "kelvo/ui/HelpWindow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace kelvo {

namespace {

// An unreadable file gives an empty string, so a search finds no words in it and its title falls
// back to the file name.
QString ReadPage(const std::filesystem::path& file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QString PageTitle(const QString& html, const QString& fallback) {
    // The lazy group stops at the first closing tag and the dot also matches line breaks, so a
    // title broken over two lines is caught whole; simplified() then folds the break into one
    // space.
    static const QRegularExpression title("<title>(.*?)</title>",
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    return m.hasMatch() ? m.captured(1).simplified() : fallback;
}

}  // namespace

// Every page a link or the history asks for goes through the folders, so that a page of
// the simulation folder stands in for the program's own wherever it is linked from.
class CHelpBrowser : public QTextBrowser {
public:
    CHelpBrowser(CHelpWindow& owner, QWidget* parent) : QTextBrowser(parent), m_owner(owner) {
        setOpenExternalLinks(true);
    }

protected:
    void doSetSource(const QUrl& url, QTextDocument::ResourceType type) override {
        if (!url.isLocalFile() && !url.isRelative()) {
            QDesktopServices::openUrl(url);
            return;
        }
        // The folder part is dropped: "sub/Page.htm" becomes "Page.htm", and a link already
        // resolved against the current page's folder is looked up afresh from the first help
        // folder.
        const QString name = QFileInfo(url.isLocalFile() ? url.toLocalFile() : url.path()).fileName();
        if (name.isEmpty()) {  // an anchor of the page shown
            QTextBrowser::doSetSource(url, type);
            return;
        }
        const std::filesystem::path file = m_owner.Resolve(name);
        if (file.empty()) {
            // The name goes into HTML, so it is escaped. The contents link is relative and comes
            // back through this method.
            setHtml("<h1>No such page</h1><p>The help page \"" + name.toHtmlEscaped() +
                    "\" is in none of the help folders.</p><p><a href=\"" + CHelpWindow::kContents +
                    "\">Contents</a></p>");
            return;
        }
        // The base class gets the full file URL so that images with relative paths load from the
        // page's own folder. The fragment was lost with the cut to a name and is put back.
        QUrl resolved = QUrl::fromLocalFile(QString::fromStdString(file.string()));
        resolved.setFragment(url.fragment());
        QTextBrowser::doSetSource(resolved, type);
    }

private:
    CHelpWindow& m_owner;
};

CHelpWindow::CHelpWindow(Folders folders, QWidget* parent)
    : QWidget(parent, Qt::Window), m_folders(std::move(folders)) {
    setObjectName("HelpWindow");
    setWindowTitle("Kelvo Help");
    m_browser = new CHelpBrowser(*this, this);
    m_contents = new QPushButton("&Contents", this);
    m_back = new QPushButton("&Back", this);
    m_forward = new QPushButton("&Forward", this);
    m_words = new QLineEdit(this);
    m_words->setPlaceholderText("Words to find");
    m_search = new QPushButton("&Search", this);
    m_results = new QListWidget(this);
    // A new browser has no history; from here on its signals switch both buttons.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_contents);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addStretch();

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* find = new QHBoxLayout;
    find->addWidget(m_words);
    find->addWidget(m_search);
    sideLayout->addLayout(find);
    sideLayout->addWidget(m_results);

    auto* split = new QSplitter(this);
    split->addWidget(side);
    split->addWidget(m_browser);
    // Index 1 is the browser, which takes the extra width when the window grows.
    split->setStretchFactor(1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split);
    resize(900, 640);

    connect(m_contents, &QPushButton::clicked, this, [this] { ShowPage(kContents); });
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        // The pages' titles already say "Kelvo help".
        setWindowTitle(title.isEmpty() ? QString("Kelvo Help") : title);
    });
    connect(m_search, &QPushButton::clicked, this, &CHelpWindow::RunSearch);
    connect(m_words, &QLineEdit::returnPressed, this, &CHelpWindow::RunSearch);
    connect(m_results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowResult(m_results->row(item)); });
    connect(m_results, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowResult(m_results->row(item)); });
}

QTextBrowser* CHelpWindow::Browser() const { return m_browser; }

std::filesystem::path CHelpWindow::Resolve(const QString& fileName) const {
    // A name only: no page is taken from outside the help folders.
    if (fileName.isEmpty() || fileName.contains('/') || fileName.contains('\\')) return {};
    std::error_code ec;
    for (const std::filesystem::path& folder : m_folders()) {
        // An empty folder would leave a relative path, looked up in the working directory.
        if (folder.empty()) continue;
        const std::filesystem::path file = folder / fileName.toStdString();
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return {};
}

void CHelpWindow::ShowPage(const QString& page) {
    // "Kelvo.htm#keys" splits into the page "Kelvo.htm" and the fragment "keys".
    const int hash = page.indexOf('#');
    QUrl url(hash < 0 ? page : page.left(hash));
    if (hash >= 0) url.setFragment(page.mid(hash + 1));
    m_browser->setSource(url);
    show();
    raise();
    activateWindow();
}

QString CHelpWindow::CurrentPage() const { return QFileInfo(m_browser->source().toLocalFile()).fileName(); }

QStringList CHelpWindow::Search(const QString& text) const {
    const QStringList words = text.simplified().split(' ', Qt::SkipEmptyParts);
    QStringList found;
    // Without words the test below would hold for every page.
    if (words.isEmpty()) return found;
    std::set<QString> seen;
    std::error_code ec;
    for (const std::filesystem::path& folder : m_folders()) {
        if (folder.empty() || !std::filesystem::is_directory(folder, ec)) continue;
        std::vector<std::filesystem::path> pages;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().extension() == ".htm") pages.push_back(entry.path());
        // Directory order is unspecified; sorting keeps the results stable within a folder.
        std::sort(pages.begin(), pages.end());
        for (const std::filesystem::path& p : pages) {
            const QString name = QString::fromStdString(p.filename().string());
            // A page of an earlier folder hides the one of the same name further on.
            if (!seen.insert(name).second) continue;
            // Matching runs on the plain text, so tag names and attributes don't count as hits.
            QTextDocument doc;
            doc.setHtml(ReadPage(p));
            const QString plain = doc.toPlainText();
            bool all = true;
            // Words match as parts of longer ones, in any order and case: "mem" finds "Memory".
            for (const QString& w : words) all = all && plain.contains(w, Qt::CaseInsensitive);
            if (all) found << name;
        }
    }
    return found;
}

void CHelpWindow::RunSearch() {
    m_results->clear();
    const QStringList pages = Search(m_words->text());
    for (const QString& name : pages) {
        // The list owns the item through its parent argument.
        auto* item = new QListWidgetItem(PageTitle(ReadPage(Resolve(name)), name), m_results);
        // The row shows the title, so the file name that ShowResult opens is kept as item data.
        item->setData(Qt::UserRole, name);
        item->setToolTip(name);
    }
    // This row carries no file name, which makes ShowResult ignore it. A blank search box just
    // leaves the list empty.
    if (pages.isEmpty() && !m_words->text().trimmed().isEmpty())
        new QListWidgetItem("No page holds these words", m_results);
}

void CHelpWindow::ShowResult(int row) {
    QListWidgetItem* item = m_results->item(row);
    if (!item) return;
    const QString name = item->data(Qt::UserRole).toString();
    if (name.isEmpty()) return;
    m_browser->setSource(QUrl(name));
    // The first of the words, picked out in the page.
    const QStringList words = m_words->text().simplified().split(' ', Qt::SkipEmptyParts);
    // The words are read from the box as it stands now, which may have changed since the search
    // ran.
    if (!words.isEmpty()) m_browser->find(words.front());
}

}  // namespace kelvo
