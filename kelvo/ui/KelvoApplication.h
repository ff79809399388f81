#pragma once
// Kelvo's start-up and shutdown on Qt around the application core: the prompt, the key
// filter, the document types, the main frame and the shell, in the order the program
// needs them.
#include <filesystem>
#include <functional>
#include <memory>

class CDebuggerApp;
class CRemoteMemorySystem;
class QApplication;
class QObject;

namespace kelvo {

class CDocManager;
class CMainFrame;
class CKelvoShell;
class CMemoryCommands;
class CQtPrompt;
class CKeyFilter;
class CPropertySheet;

class CKelvoApplication {
public:
    CKelvoApplication(QApplication& qt, CDebuggerApp& app);
    ~CKelvoApplication();

    // Creates the frame and starts the core in startFolder; false when the frame cannot
    // be made.
    bool InitInstance(const std::filesystem::path& startFolder);

    CMainFrame& Frame() { return *m_frame; }
    CDocManager& Docs() { return *m_docs; }
    CKelvoShell& Shell() { return *m_shell; }

    // Registers the information window types; set before InitInstance.
    std::function<void(CDocManager&, CDebuggerApp&)> m_registerWindows;
    // Adds the pages of the "Devices" sheet in their order; set before InitInstance.
    std::function<void(CPropertySheet&, CDebuggerApp&)> m_registerDevicePages;
    CPropertySheet& DevicesSheet() { return *m_devicesSheet; }

private:
    QApplication& m_qt;
    CDebuggerApp& m_app;
    // Keeps every window that shows inside the screen.
    std::unique_ptr<QObject> m_onScreen;
    std::unique_ptr<CQtPrompt> m_prompt;
    std::unique_ptr<CKeyFilter> m_keys;
    std::unique_ptr<CDocManager> m_docs;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CPropertySheet> m_devicesSheet;
    CKelvoShell* m_shell = nullptr;
    std::unique_ptr<CMemoryCommands> m_memoryCommands;
    // What the memory-file commands and "Branch..." reach on the remote console.
    std::unique_ptr<CRemoteMemorySystem> m_remoteMemory;
};

}  // namespace kelvo
