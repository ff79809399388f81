#pragma once
// "Dump memory...": the fields of the "Dump memory to file" dialog with their pre-read of
// an existing file, and the command that writes a range of memory of the simulation or of
// the remote console into one or more memory files.
#include "kelvo/engine/LoadMemory.h"

class CDumpDlgModel : public CMemFileForm {
public:
    CDumpDlgModel() : CMemFileForm(true) {
        m_flagsText = "Auto";
        SetMemory(0);
    }

    bool m_moreFiles = false;  // "More files to come"
    std::string m_splitText;

    // Opening: the list from recent, sorted; the first entry pre-read.
    void Open(const std::vector<std::string>& recent);
    void Select(int index) override;
    // Fills the fields from an existing file's header; a file that does not exist yet, or
    // an empty one, changes nothing but the format.
    void PreRead();

    CSimulator* m_sim = nullptr;
};

class CDumpMemory {
public:
    CDumpMemory(CDebuggerApp& app, CMemorySystem* remote) : m_app(app), m_remote(remote) {}
    void Run(const std::function<bool(CDumpDlgModel&)>& showDialog);
    // The dump of a dialog that was closed with "Save".
    void Dump(CDumpDlgModel& dlg);

private:
    CDebuggerApp& m_app;
    CMemorySystem* m_remote;
};
