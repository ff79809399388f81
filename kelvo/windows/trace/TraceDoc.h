#pragma once
// The Trace window's document: it holds no text, only the name of the source its window
// reads ("Trace.txt", "Patch.txt" or the path of a trace file).  Saved under a name that
// holds ".txt" it copies the source and reads the copy from then on; under any other
// name it writes the window's rich text.
#include "kelvo/ui/Document.h"

#include <string>

class CDebuggerApp;

namespace kelvo {

class CTraceDoc : public CDocument {
public:
    explicit CTraceDoc(CDebuggerApp& app) : m_app(app) {}

    const std::string& Source() const { return m_source; }
    void SetSource(std::string name) { m_source = std::move(name); }

    bool OnNewDocument() override;
    // Takes the path only: the window reads the file when it reloads.
    bool OnOpenDocument(const std::filesystem::path& path) override;
    bool OnSaveDocument(const std::filesystem::path& path) override;
    void Serialize(plat::CArchive& ar) override;

private:
    CDebuggerApp& m_app;
    std::string m_source = "Trace.txt";
    // What the save in progress writes: the source's bytes, read before the file is
    // replaced (so a save onto the file read keeps it whole), or the rich text.
    std::string m_saving;
};

}  // namespace kelvo
