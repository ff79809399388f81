// The main frame's File menu: "New", "Open...", "Save" and "Save As...", and the list of
// recently used files that the menu shows above "Exit" and the profile keeps.
#include "kelvo/ui/MainFrame.h"

#include "kelvo/engine/CommandIds.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/View.h"

#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QSettings>

namespace kelvo {

namespace {
constexpr int kRecentFiles = 4;

QSettings Profile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Kelvo", "Kelvo");
}
}  // namespace

void CMainFrame::LoadRecentFiles() {
    QSettings profile = Profile();
    m_recent.clear();
    for (int i = 1; i <= kRecentFiles; ++i) {
        QString f = profile.value(QString("Recent File List/File%1").arg(i)).toString();
        if (!f.isEmpty() && m_docs.FindByExtension(f.toStdString())) m_recent << f;
    }
}

void CMainFrame::SaveRecentFiles() const {
    QSettings profile = Profile();
    for (int i = 1; i <= kRecentFiles; ++i) {
        QString key = QString("Recent File List/File%1").arg(i);
        if (i <= m_recent.size()) profile.setValue(key, m_recent[i - 1]);
        else profile.remove(key);
    }
}

void CMainFrame::AddRecentFile(const QString& path) {
    m_recent.removeAll(path);
    m_recent.prepend(path);
    while (m_recent.size() > kRecentFiles) m_recent.removeLast();
    SaveRecentFiles();
}

void CMainFrame::OpenRecentFile(int index) {
    if (index < 0 || index >= m_recent.size()) return;
    QString path = m_recent[index];
    if (m_docs.OpenFile(path.toStdString())) {
        AddRecentFile(path);
    } else {
        // A file that cannot be opened any more leaves the list.
        m_recent.removeAt(index);
        SaveRecentFiles();
    }
    UpdateActions();
}

void CMainFrame::RefreshRecentItems(QMenu* fileMenu) {
    for (QAction* a : m_recentItems) {
        fileMenu->removeAction(a);
        a->deleteLater();
    }
    m_recentItems.clear();
    QAction* exit = Action(cmd::AppExit);
    for (int i = 0; i < m_recent.size(); ++i) {
        auto* a = new QAction(QString("&%1 %2").arg(i + 1).arg(m_recent[i]), this);
        connect(a, &QAction::triggered, this, [this, i] { OpenRecentFile(i); });
        fileMenu->insertAction(exit, a);
        m_recentItems.push_back(a);
    }
    if (!m_recent.isEmpty()) {
        QAction* sep = new QAction(this);
        sep->setSeparator(true);
        fileMenu->insertAction(exit, sep);
        m_recentItems.push_back(sep);
    }
}

void CMainFrame::FileNew() {
    std::vector<CDocTemplate*> types = m_docs.Templates();
    if (types.empty()) return;
    CDocTemplate* chosen = types.front();
    if (types.size() > 1) {
        QStringList names;
        for (CDocTemplate* t : types) names << QString::fromStdString(t->Strings().newName);
        bool ok = false;
        QString name = QInputDialog::getItem(this, "New", "New", names, 0, false, &ok);
        if (!ok) return;
        chosen = types[static_cast<std::size_t>(names.indexOf(name))];
    }
    m_docs.OpenNew(chosen);
}

void CMainFrame::FileOpen() {
    QString file = QFileDialog::getOpenFileName(this, "Open", QString(),
                                                QString::fromStdString(m_docs.OpenFilters()));
    if (!file.isEmpty() && m_docs.OpenFile(file.toStdString())) AddRecentFile(file);
}

bool CMainFrame::FileSave(bool askName) {
    CView* v = ActiveView();
    CDocument* d = v ? v->GetDocument() : nullptr;
    if (!d) return false;
    std::filesystem::path path = d->GetPathName();
    if (askName || path.empty()) {
        path = AskSavePath(*d);
        if (path.empty()) return false;
    }
    if (!d->OnSaveDocument(path)) return false;
    d->SetPathName(path);
    // Only files that File > Open can open again go into the list: a text report does not.
    if (m_docs.FindByExtension(path)) AddRecentFile(QString::fromStdString(path.string()));
    if (auto* f = v->GetParentFrame()) f->setWindowTitle(QString::fromStdString(d->GetTitle()));
    setWindowTitle(QString("Kelvo - %1").arg(QString::fromStdString(d->GetTitle())));
    return true;
}

namespace {

// Save As of a window type.  A name without an extension under the type's own filter gets
// the type's extension, so that the file is written in the type's format and opens again;
// under "All Files" the name stays as typed (a text report).  The extension is settled
// when the name is accepted, before the dialog asks whether to replace a file, so that
// its question is about the file that will be written.  Qt's own dialog, because a
// desktop's native one may ask about the name as typed.
class CSaveAsDialog : public QFileDialog {
public:
    CSaveAsDialog(QWidget* parent, const QString& start, const QString& filter, const QString& suffix)
        : QFileDialog(parent, "Save As", start), m_filter(filter), m_suffix(suffix) {
        setObjectName("SaveAsDialog");
        setOption(QFileDialog::DontUseNativeDialog);
        QStringList filters;
        if (!m_suffix.isEmpty() && !m_filter.isEmpty()) filters << m_filter;
        filters << "All Files (*)";
        setNameFilters(filters);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }
    void accept() override {
        setDefaultSuffix(!m_suffix.isEmpty() && selectedNameFilter() == m_filter ? m_suffix : QString());
        QFileDialog::accept();
    }

private:
    QString m_filter, m_suffix;
};

}  // namespace

std::filesystem::path CMainFrame::AskSavePath(CDocument& d) {
    const CTemplateStrings& s = d.GetDocTemplate()->Strings();
    CSaveAsDialog dlg(this, QString::fromStdString(d.GetTitle()), QString::fromStdString(s.filterName),
                      QString::fromStdString(s.extension).mid(1));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().front().toStdString();
}

}  // namespace kelvo
