#pragma once
// What the application core needs of the window system, on Qt: the refresh of the
// windows, "AGAIN" as a timer of the event loop, the trace set-up dialog, help pages, and
// the workspace's frame placement, window section and file dialogs.
// It also handles the help commands of the frame.
#include "kelvo/engine/CommandTarget.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/ui/HelpWindow.h"

#include <QObject>
#include <QPointer>

namespace kelvo {

class CDocManager;
class CMainFrame;
class CPropertySheet;

class CKelvoShell : public QObject, public CAppShell, public CCommandTarget {
    Q_OBJECT
public:
    CKelvoShell(CDebuggerApp& app, CDocManager& docs, CMainFrame& frame);
    ~CKelvoShell() override;

    void UpdateAllDocuments(bool all) override;
    void PostAgain(unsigned token, int delayMs) override;
    void FlushKeyboard() override;
    void ShowStatus(const std::string& text) override;
    bool RunTraceSetup(CTraceSetup& data) override;
    bool RunCruMap(CCruSetupModel& model) override;
    void OpenUrl(const std::string& url) override;

    void ReactivateDevicePage() override;

    CFramePlacement GetFramePlacement() override;
    void SetFramePlacement(const CFramePlacement& placement) override;
    bool SerializeWindows(plat::CArchive& ar, const std::filesystem::path& folder, int* loading) override;
    bool CheckWindows(plat::CArchive& ar) override;
    bool SaveAllModified() override;
    bool ChooseWorkspaceFile(bool save, const std::filesystem::path& folder, std::filesystem::path& file,
                             std::filesystem::path& lastFolder) override;
    void SetDevicesSheet(CPropertySheet* sheet) { m_devices = sheet; }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CCmdUI& ui) override;

    // Help of the active window, or of the program when none is active.
    void HelpForActiveWindow();
    // F1: the help of the dialog, sheet page or window in front, whatever has the focus.
    void HelpInFront();
    // The same from the widget that took the key.
    void HelpFor(QWidget* from);
    // The help viewer, made on first use.
    CHelpWindow& HelpWindow();
    CHelpWindow* HelpWindowIfMade() const { return m_help.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDebuggerApp& m_app;
    CDocManager& m_docs;
    CMainFrame& m_frame;
    CPropertySheet* m_devices = nullptr;
    // Guarded: should a dialog that owns the help window go without being hidden first,
    // it takes the window along, and the next request makes a new one.
    QPointer<CHelpWindow> m_help;
    // The modal dialog the help window belongs to while it is open, so that its pages
    // can be read and clicked while the dialog waits.
    QPointer<QWidget> m_helpOwner;
};

}  // namespace kelvo
