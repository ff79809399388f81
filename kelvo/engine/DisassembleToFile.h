#pragma once
// "Disassemble memory...": the settings of the "Disassemble to file" dialog and the
// command that lists a range of memory as TMS9900 or GPL source, or as DATA, BYTE or TEXT
// statements, into a text file of CR LF lines, after a label pass that has the
// disassemblers name the targets of jumps.
#include "kelvo/engine/MemoryFiles.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CDebuggerApp;

enum DisassFormat { dfTms9900 = 0, dfGpl = 1, dfData = 2, dfByte = 3, dfText = 4 };

class CDisassDlgModel {
public:
    CDisassDlgModel() { SetSpace(0); }

    std::vector<std::string> m_files;
    std::string m_path;
    int m_space = 0;   // 0 CPU, 1 VDP, 2 GROM
    int m_system = 0;  // "Simulation", "TI-99/4A"
    std::string m_fromText;
    std::string m_toText;
    int m_device = 0;
    std::vector<std::string> m_devices;
    std::vector<std::string> m_pageChoices;
    std::string m_pageLabel;
    std::string m_pageText = "Current";
    int m_format = dfTms9900;
    bool m_fmtStart = false;
    std::string m_itemsText;
    bool m_comments = true;
    bool m_hexValues = false;
    bool m_watchNames = false;
    bool m_generateLabels = false;
    bool m_append = true;

    // Fills the file box from the recent list; its first entry is the output file.
    void Open(const std::vector<std::string>& recent);
    void SetSpace(int space);
    // The label of the items-per-line field for the format, "" when it is hidden.
    static const char* ItemsLabel(int format);
    // A path from the file browser; unless locked its folder becomes the working folder.
    void Browse(const std::string& path, int locked, std::filesystem::path& workingFolder);
    void Select(int index);
};

class CDisassembleToFile {
public:
    CDisassembleToFile(CDebuggerApp& app, CMemorySystem* remote) : m_app(app), m_remote(remote) {}
    void Run(const std::function<bool(CDisassDlgModel&)>& showDialog);
    // The listing of a dialog closed with "Disassemble".
    void Write(CDisassDlgModel& dlg);

private:
    CDebuggerApp& m_app;
    CMemorySystem* m_remote;
};
