#pragma once
// "Branch...": the selected systems continue at another address as after a B, BL or BLWP
// instruction, optionally with one card switched on, a page selected and the card's CRU
// base in R12.  No instruction is executed.
#include "kelvo/engine/MemoryFiles.h"

#include <functional>
#include <string>
#include <vector>

class CDebuggerApp;

enum BranchKind { bkB = 0, bkBl = 1, bkBlwp = 2 };

class CBranchDlgModel {
public:
    // The kind list: nine characters each, the mnemonic, blanks and "@".
    static const char* const kKinds[3];
    static std::vector<std::string> Devices() { return DeviceEntries(0, false); }

    int m_kind = bkB;
    std::string m_addressText;
    int m_device = 0;  // the DeviceId
    std::string m_pageText = "Curr";
    bool m_placeCru = true;

    // Leaving the address field: the text is read and shown rewritten.
    void AddressFieldLeft();
};

class CBranch {
public:
    // sim and remote: the two systems, each nullptr when not selected (or not reachable).
    // remoteCruTable: the remote CRU-base table by DeviceId (16 entries), or nullptr.
    CBranch(CDebuggerApp& app, CMemorySystem* remote, const int* remoteCruTable)
        : m_app(app), m_remote(remote), m_remoteCruTable(remoteCruTable) {}
    void Run(const std::function<bool(CBranchDlgModel&)>& showDialog);
    // The branch of a dialog closed with OK, on the systems m_system selects.
    void Branch(CBranchDlgModel& dlg);

private:
    CDebuggerApp& m_app;
    CMemorySystem* m_remote;
    const int* m_remoteCruTable;
};
