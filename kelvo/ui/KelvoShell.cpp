#include "kelvo/ui/KelvoShell.h"

#include "kelvo/engine/CommandIds.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/CruSetupDlg.h"
#include "kelvo/resources/HelpId.h"
#include "kelvo/resources/ScreenFit.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/HelpWindow.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/ui/PropertySheet.h"
#include "kelvo/ui/TraceSetupDlg.h"
#include "kelvo/ui/View.h"
#include "platform/KeyState.h"
#include "platform/UserPrompt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace kelvo {

namespace {
// Help ids of windows carry the framework's resource offset; only the low 16 bits count.
constexpr std::uint32_t kResourceHelp = 0x20000;
constexpr int kMainFrameResource = 128;
}  // namespace

CKelvoShell::CKelvoShell(CDebuggerApp& app, CDocManager& docs, CMainFrame& frame)
    : QObject(&frame), m_app(app), m_docs(docs), m_frame(frame) {
    m_app.SetShell(this);
    // Before any window sees the key: F1 is the program's wherever the focus is.
    qApp->installEventFilter(this);
}

CKelvoShell::~CKelvoShell() {
    qApp->removeEventFilter(this);
    m_app.SetShell(nullptr);
}

void CKelvoShell::UpdateAllDocuments(bool all) { m_docs.UpdateAllDocuments(all); }

void CKelvoShell::PostAgain(unsigned token, int delayMs) {
    QTimer::singleShot(delayMs, &m_frame, [this, token] {
        m_app.AgainDue(token);
        // Item states are brought up to date once the run has stopped, not after each of
        // its slices; menus refresh themselves when they open anyway.
        if (m_app.RunPending()) return;
        m_frame.UpdateActions();
        if (!m_app.LastStopText().empty())
            m_frame.SetMessage(QString::fromStdString(m_app.LastStopText()).section('\n', 0, 0));
    });
}

void CKelvoShell::ShowStatus(const std::string& text) { m_frame.SetMessage(QString::fromStdString(text)); }

void CKelvoShell::FlushKeyboard() {
    plat::ProgramKeys().TakePressed(plat::vk::Escape);
    // The statistics box comes up while the Escape that stopped the run is still down,
    // and its release never reaches the frame: left down, it would stop every later run
    // at its first instruction.
    plat::ProgramKeys().Release(plat::vk::Escape);
}

bool CKelvoShell::RunTraceSetup(CTraceSetup& data) { return CTraceSetupDlg::Run(data, &m_frame); }

bool CKelvoShell::RunCruMap(CCruSetupModel& model) {
    CCruSetupDlg dlg(model, &m_frame);
    dlg.m_onHelp = [this](int id) { m_app.WinHelp(kResourceHelp + static_cast<std::uint32_t>(id)); };
    return dlg.exec() == QDialog::Accepted;
}

void CKelvoShell::OpenUrl(const std::string& url) {
    QUrl u(QString::fromStdString(url));
    QString file = u.toLocalFile();
    if (!file.isEmpty() && !QFileInfo::exists(file)) {
        plat::Prompt().Tell("Cannot open file " + file.toStdString(), "Kelvo",
                            plat::PromptIcon::Warning);
        return;
    }
    // Help pages show in the program's own viewer; anything else goes to the desktop.
    if (!file.isEmpty() && (file.endsWith(".htm", Qt::CaseInsensitive) || file.endsWith(".html", Qt::CaseInsensitive))) {
        QString page = QFileInfo(file).fileName();
        if (u.hasFragment()) page += "#" + u.fragment();
        HelpWindow().ShowPage(page);
        return;
    }
    if (!QDesktopServices::openUrl(u))
        plat::Prompt().Tell("No program to open " + url, "Kelvo", plat::PromptIcon::Warning);
}

CHelpWindow& CKelvoShell::HelpWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* owner = modal ? modal : &m_frame;
    if (!m_help) {
        m_help = new CHelpWindow(
            [this] { return std::vector<std::filesystem::path>{m_app.m_simulationFolder, m_app.m_helpFolder}; },
            owner);
    } else if (m_help->parentWidget() != owner) {
        const QRect where = m_help->geometry();
        const bool shown = m_help->isVisible();
        m_help->setParent(owner, Qt::Window);
        m_help->setGeometry(where);
        if (shown) m_help->show();
    }
    if (m_helpOwner != modal) {
        if (m_helpOwner) m_helpOwner->removeEventFilter(this);
        m_helpOwner = modal;
        if (modal) modal->installEventFilter(this);
    }
    return *m_help;
}

bool CKelvoShell::eventFilter(QObject* watched, QEvent* event) {
    // The dialog that owned the help window closes: the window goes back to the frame
    // before the dialog is deleted and would take it along.
    if (watched == m_helpOwner && event->type() == QEvent::Hide) {
        m_helpOwner->removeEventFilter(this);
        m_helpOwner = nullptr;
        if (m_help) {
            const QRect where = m_help->geometry();
            const bool shown = m_help->isVisible();
            m_help->setParent(&m_frame, Qt::Window);
            m_help->setGeometry(where);
            if (shown) m_help->show();
        }
        return false;
    }
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() != Qt::Key_F1 || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (!watched->isWidgetType() || QApplication::activePopupWidget()) return false;
    // Only this program's windows: the frame, its dialogs and the help viewer.
    QWidget* top = static_cast<QWidget*>(watched)->window();
    bool ours = top == &m_frame || top == m_help || top == m_devices;
    for (QWidget* w = top; w && !ours; w = w->parentWidget()) ours = w == &m_frame;
    if (!ours) return false;
    // Taken before any shortcut: the key press itself asks for the help, once.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (!k->isAutoRepeat()) HelpFor(static_cast<QWidget*>(watched));
    return true;
}

void CKelvoShell::HelpInFront() {
    QWidget* top = QApplication::activeModalWidget();
    if (!top) top = QApplication::activeWindow();
    if (!top) top = &m_frame;
    QWidget* focus = QApplication::focusWidget();
    HelpFor(focus && focus->window() == top ? focus : top);
}

void CKelvoShell::HelpFor(QWidget* from) {
    if (m_help && from->window() == m_help) {
        m_help->ShowPage(CHelpWindow::kContents);
        return;
    }
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (auto* sheet = qobject_cast<CPropertySheet*>(w)) {
            CPropertyPage* p = sheet->Page(sheet->GetActiveIndex());
            if (sheet->m_onHelp) sheet->m_onHelp(p ? p->HelpId() : 0);
            return;
        }
        if (int id = HelpIdOf(w)) {
            m_app.WinHelp(kResourceHelp + static_cast<std::uint32_t>(id));
            return;
        }
        if (w == &m_frame) {
            HelpForActiveWindow();
            return;
        }
        // A dialog without a page of its own gets the program's page.
        if (w->isWindow()) {
            m_app.WinHelp(kResourceHelp + kMainFrameResource);
            return;
        }
    }
    HelpForActiveWindow();
}

void CKelvoShell::HelpForActiveWindow() {
    CView* v = m_frame.ActiveView();
    CDocument* d = v ? v->GetDocument() : nullptr;
    int id = d ? d->GetDocTemplate()->Strings().resourceId : kMainFrameResource;
    m_app.WinHelp(kResourceHelp + static_cast<std::uint32_t>(id));
}

void CKelvoShell::ReactivateDevicePage() {
    if (m_devices) m_devices->SetActivePage(m_devices->GetActiveIndex());
}

CFramePlacement CKelvoShell::GetFramePlacement() {
    CFramePlacement p;
    p.show = m_frame.isMaximized() ? CChildFrame::ShowMaximized
             : m_frame.isMinimized() ? CChildFrame::ShowMinimized
                                     : CChildFrame::ShowNormal;
    const QRect r = p.show == CChildFrame::ShowNormal ? m_frame.geometry() : m_frame.normalGeometry();
    p.left = r.x();
    p.top = r.y();
    p.right = r.x() + r.width();
    p.bottom = r.y() + r.height();
    return p;
}

void CKelvoShell::SetFramePlacement(const CFramePlacement& p) {
    if (p.right > p.left && p.bottom > p.top) {
        m_frame.setWindowState(Qt::WindowNoState);
        m_frame.setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
        // A place from a larger screen; a frame not shown yet is fitted as it shows.
        if (m_frame.isVisible()) FitOnScreen(&m_frame);
    }
    if (p.show == CChildFrame::ShowMaximized) m_frame.setWindowState(Qt::WindowMaximized);
    else if (p.show == CChildFrame::ShowMinimized) m_frame.setWindowState(Qt::WindowMinimized);
}

bool CKelvoShell::SerializeWindows(plat::CArchive& ar, const std::filesystem::path& folder, int* loading) {
    return m_docs.SerializeWindows(ar, folder, loading);
}

bool CKelvoShell::CheckWindows(plat::CArchive& ar) { return m_docs.CheckWindows(ar); }

bool CKelvoShell::SaveAllModified() { return m_docs.SaveAllModified(); }

bool CKelvoShell::ChooseWorkspaceFile(bool save, const std::filesystem::path& folder, std::filesystem::path& file,
                                      std::filesystem::path& lastFolder) {
    QFileDialog dlg(&m_frame, save ? "Save As" : "Open", QString::fromStdString(folder.string()));
    dlg.setObjectName("WorkspaceFileDialog");
    dlg.setNameFilters({"Workspace files (*.wrk)", "All Files (*)"});
    dlg.setDefaultSuffix("wrk");
    // Qt's own dialog adds the extension before it asks whether to replace a file; a
    // desktop's native one may ask about the name as typed.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const bool ok = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
    lastFolder = dlg.directory().absolutePath().toStdString();
    file = ok ? std::filesystem::path(dlg.selectedFiles().front().toStdString()) : std::filesystem::path();
    return ok;
}

bool CKelvoShell::OnCommand(int id) {
    if (id == cmd::ContextHelp || id == cmd::Help) {
        HelpForActiveWindow();
        return true;
    }
    if (id == cmd::Devices && m_devices && m_devices->PageCount() > 0) {
        // Modeless: made the first time, brought to the front afterwards.
        m_devices->show();
        m_devices->raise();
        m_devices->activateWindow();
        return true;
    }
    return false;
}

bool CKelvoShell::OnUpdateCommand(int id, CCmdUI& ui) {
    if (id == cmd::Devices) {
        // Greyed until the device pages are there.
        if (!m_devices || m_devices->PageCount() == 0) return false;
        ui.Enable(true);
        return true;
    }
    return id == cmd::ContextHelp || id == cmd::Help;
}

}  // namespace kelvo
