#pragma once
// The commands whose dialogs this folder shows: File > "Load memory...", "Dump memory..."
// and "Disassemble memory...", Execute > "Branch..." and Setup > "Options...".
#include "kelvo/engine/CommandTarget.h"

class CDebuggerApp;
class CMemorySystem;
class QWidget;

namespace kelvo {

class CMemoryCommands : public CCommandTarget {
public:
    CMemoryCommands(CDebuggerApp& app, QWidget* parent) : m_app(app), m_parent(parent) {}

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CCmdUI& ui) override;

    // The remote console and its CRU-base table, once its link exists; until then the
    // commands refuse "TI-99/4A".
    void SetRemote(CMemorySystem* remote, const int* cruTable) {
        m_remote = remote;
        m_cruTable = cruTable;
    }

private:
    void OnLoadMemory();
    void OnDumpMemory();
    void OnDisassemble();
    void OnBranch();
    void OnOptions();

    CDebuggerApp& m_app;
    QWidget* m_parent;
    CMemorySystem* m_remote = nullptr;
    const int* m_cruTable = nullptr;
};

}  // namespace kelvo
