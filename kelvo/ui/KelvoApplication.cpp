#include "kelvo/ui/KelvoApplication.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/RemoteMemorySystem.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/KelvoShell.h"
#include "kelvo/ui/KeyFilter.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/ui/MemoryCommands.h"
#include "kelvo/ui/PropertySheet.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/ui/QtPrompt.h"
#include "kelvo/resources/ScreenFit.h"
#include "kelvo/resources/SvgIcon.h"
#include "platform/KeyState.h"

#include <QApplication>

namespace kelvo {

CKelvoApplication::CKelvoApplication(QApplication& qt, CDebuggerApp& app) : m_qt(qt), m_app(app) {}

CKelvoApplication::~CKelvoApplication() {
    // The sheet lets go of its pages, and the devices delete theirs while the widgets can
    // still go; then the frame (its windows close), then the prompt and the key filter
    // that it may still use while closing.
    if (m_shell) m_shell->SetDevicesSheet(nullptr);
    m_devicesSheet.reset();
    for (auto& card : m_app.Simulator().m_devices)
        if (card) card->m_pPage.reset();
    m_app.m_pCruPage.reset();
    m_frame.reset();
    m_docs.reset();
    if (m_keys) m_qt.removeEventFilter(m_keys.get());
    plat::SetPrompt(nullptr);
}

bool CKelvoApplication::InitInstance(const std::filesystem::path& startFolder) {
    m_prompt = std::make_unique<CQtPrompt>();
    plat::SetPrompt(m_prompt.get());
    m_keys = std::make_unique<CKeyFilter>(plat::ProgramKeys());
    m_keys->SetRunning([this] { return m_app.RunPending(); });
    m_keys->SetLink([this]() -> CPioLink* { return m_app.Remote() ? &m_app.Remote()->Link() : nullptr; });
    m_qt.installEventFilter(m_keys.get());
    m_onScreen = KeepWindowsOnScreen();
    m_docs = std::make_unique<CDocManager>();
    // The information windows register their types here as they come.
    if (m_registerWindows) m_registerWindows(*m_docs, m_app);
    // The program icon: the main frame's, the About box's and every window's.
    QApplication::setWindowIcon(ProgramIcon("kelvo"));
    m_frame = std::make_unique<CMainFrame>(*m_docs);
    m_frame->setWindowIcon(ProgramIcon("kelvo"));
    m_prompt->SetParent(m_frame.get());
    m_shell = new CKelvoShell(m_app, *m_docs, *m_frame);
    m_devicesSheet = std::make_unique<CPropertySheet>("Devices");
    m_devicesSheet->m_docs = m_docs.get();
    m_devicesSheet->m_onHelp = [this](int id) {
        m_app.WinHelp(0x20000u + static_cast<std::uint32_t>(id));
    };
    if (m_registerDevicePages) m_registerDevicePages(*m_devicesSheet, m_app);
    m_shell->SetDevicesSheet(m_devicesSheet.get());
    m_frame->AddCommandTarget(m_shell);
    m_memoryCommands = std::make_unique<CMemoryCommands>(m_app, m_frame.get());
    if (CRemoteSystem* remote = m_app.Remote()) {
        m_remoteMemory = std::make_unique<CRemoteMemorySystem>(*remote);
        m_memoryCommands->SetRemote(m_remoteMemory.get(), m_remoteMemory->CruTable());
    }
    m_frame->AddCommandTarget(m_memoryCommands.get());
    m_frame->AddCommandTarget(&m_app);
    m_frame->m_saveAllModified = [this] { return m_app.SaveAllModified(); };
    m_app.m_helpFolder = QCoreApplication::applicationDirPath().toStdString() + "/help";
    m_app.InitInstance(startFolder);
    // The last step of the start: the default workspace, silently when there is none.
    m_app.LoadWorkspace({});
    m_frame->UpdateActions();
    return true;
}

}  // namespace kelvo
