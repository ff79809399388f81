#include "kelvo/ui/KelvoApplication.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/KelvoShell.h"
#include "kelvo/ui/KeyFilter.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/ui/QtPrompt.h"
#include "platform/KeyState.h"

#include <QApplication>

namespace kelvo {

CKelvoApplication::CKelvoApplication(QApplication& qt, CDebuggerApp& app) : m_qt(qt), m_app(app) {}

CKelvoApplication::~CKelvoApplication() {
    // The frame goes first (its windows close), then the prompt and the key filter that
    // it may still use while closing.
    m_frame.reset();
    m_docs.reset();
    if (m_keys) m_qt.removeEventFilter(m_keys.get());
    plat::SetPrompt(nullptr);
}

bool CKelvoApplication::InitInstance(const std::filesystem::path& startFolder) {
    m_prompt = std::make_unique<CQtPrompt>();
    plat::SetPrompt(m_prompt.get());
    m_keys = std::make_unique<CKeyFilter>(plat::ProgramKeys());
    m_qt.installEventFilter(m_keys.get());
    m_docs = std::make_unique<CDocManager>();
    // The information windows register their types here as they come.
    m_frame = std::make_unique<CMainFrame>(*m_docs);
    m_prompt->SetParent(m_frame.get());
    m_shell = new CKelvoShell(m_app, *m_docs, *m_frame);
    m_frame->AddCommandTarget(m_shell);
    m_frame->AddCommandTarget(&m_app);
    m_app.InitInstance(startFolder);
    m_frame->UpdateActions();
    return true;
}

}  // namespace kelvo
