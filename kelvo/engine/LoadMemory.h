#pragma once
// "Load memory...": the fields of the "Load file into memory" dialog with the rules that
// tie them together (format, memory, device and page lists, the header probe), and the
// command that loads a file or a chain of files into the simulation, the remote console
// or both.  The Qt dialog only shows these fields.
#include "kelvo/engine/MemoryFiles.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CDebuggerApp;

// Fields shared by the load and dump dialogs.
class CMemFileForm {
public:
    explicit CMemFileForm(bool withNone) : m_withNone(withNone) {}
    virtual ~CMemFileForm() = default;

    std::vector<std::string> m_files;  // the file list, in the order shown
    int m_selected = -1;
    std::string m_path;
    int m_format = fmtBin;
    int m_system = 0;
    int m_memory = 0;  // 0 CPU, 1 VDP, 2 GROM
    int m_device = 0;  // entry index of m_devices
    std::vector<std::string> m_devices;
    std::vector<std::string> m_pageChoices;
    std::string m_pageLabel;
    std::string m_pageText;
    std::string m_flagsText;
    std::string m_addressText;
    std::string m_sizeText;
    bool m_flagsEnabled = false;  // "Flags:" with "Next file:" or "More files to come"

    // Fills the file list from a recent list, sorted.
    void FillFiles(const std::vector<std::string>& recent);
    // "Format:" changed.
    void SetFormat(int format);
    // "Memory:" changed.
    void SetMemory(int memory);
    // A path from the file browser: on top of the list, an equal entry further down gone,
    // selected.  Unless locked, its folder becomes the working folder.
    void Browse(const std::string& path, int locked, std::filesystem::path& workingFolder);
    // An entry chosen in the file list.
    virtual void Select(int index);

    // The path against the folder it belongs to.
    std::filesystem::path Resolved() const;
    std::filesystem::path m_folder;  // the working folder, for relative names

protected:
    void ApplyFormatEffects();
    void RefillLists();
    // Fills Flags, Address and Size from a header and checks a ".gk" type byte.  0 when the
    // file is too small for a header.
    int TakeHeader(const ByteString& file, Fb6Trailer* trailer, bool* trailerOk);

    bool m_withNone;
};

class CLoadDlgModel : public CMemFileForm {
public:
    CLoadDlgModel() : CMemFileForm(false) { SetMemory(0); }

    int m_nextFile = 1;  // "Load" 0, "Stop" 1, "Ask" 2
    bool m_placePc = true;

    // Opening: the list from recent, the first entry probed; for a following file of
    // "Ask", that file is probed and no entry is selected.
    void Open(const std::vector<std::string>& recent, const std::string& followingPath);
    void Select(int index) override;
    // Reads the header of path into the fields; messages through the prompt.
    void Probe(const std::string& path);

    // The device of an ".fb6" device record for this memory, or the device as it is.
    static int TrailerDevice(CSimulator& sim, const std::string& name, int memory, int device);
    CSimulator* m_sim = nullptr;  // for the names of ".fb6" device records

private:
    bool m_headerFields = false;  // Flags, Address and Size came from the last file's header
};

// The command.  showDialog runs the dialog on the model (true for "Load"); remote is the
// remote console, or nullptr when it cannot be reached.
class CLoadMemory {
public:
    CLoadMemory(CDebuggerApp& app, CMemorySystem* remote) : m_app(app), m_remote(remote) {}
    void Run(const std::function<bool(CLoadDlgModel&)>& showDialog);

private:
    CDebuggerApp& m_app;
    CMemorySystem* m_remote;
};
