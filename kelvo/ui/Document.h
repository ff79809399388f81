#pragma once
// A window document: the data a window saves to and loads from its own file.  Documents
// know nothing of Qt widgets; their views show them.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace plat {
class CArchive;
}

namespace kelvo {

class CDocTemplate;
class CView;

class CDocument {
public:
    virtual ~CDocument();

    const std::string& GetTitle() const { return m_title; }
    void SetTitle(std::string title) { m_title = std::move(title); }
    const std::filesystem::path& GetPathName() const { return m_path; }
    void SetPathName(std::filesystem::path path);
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    CDocTemplate* GetDocTemplate() const { return m_template; }

    // The document's file format; the default stores nothing.
    virtual void Serialize(plat::CArchive& ar);
    virtual bool OnNewDocument();
    // Reads the file through Serialize; a file that cannot be read, that Serialize finds
    // damaged (the archive failed) or that holds bytes after what Serialize read is
    // reported, and no window opens.
    virtual bool OnOpenDocument(const std::filesystem::path& path);
    // "Unexpected file format." with the path: the one message for a damaged file.
    static void TellDamaged(const std::filesystem::path& path);
    // Writes through Serialize into a temporary file that replaces the old one.  Serialize
    // learns the name written from SavingAs.
    virtual bool OnSaveDocument(const std::filesystem::path& path);
    // Asks "Save changes to %s?" for a modified document; false when the user cancels
    // or the save fails.
    virtual bool SaveModified();

    // Refreshes every view except sender.
    void UpdateAllViews(CView* sender = nullptr);
    const std::vector<CView*>& Views() const { return m_views; }
    CView* FirstView() const { return m_views.empty() ? nullptr : m_views.front(); }

    // Asks for a file name for a document that has none; an empty path cancels.
    using SavePathAsker = std::function<std::filesystem::path(CDocument&)>;
    static void SetSavePathAsker(SavePathAsker asker);

    // The save rule of the information windows: a document writes its own format when the
    // path holds its extension text anywhere, not only at the end.
    static bool PathHasExtension(const std::filesystem::path& path, const std::string& ext);

protected:
    // Whether the file of the last save holds ext, for a Serialize that writes its own
    // format only under its own extension (and a text report otherwise).
    bool SavingAs(const std::string& ext) const { return PathHasExtension(m_savingPath, ext); }

private:
    friend class CDocTemplate;
    friend class CView;
    std::string m_title;
    std::filesystem::path m_path;
    std::filesystem::path m_savingPath;
    bool m_modified = false;
    CDocTemplate* m_template = nullptr;
    std::vector<CView*> m_views;
};

}  // namespace kelvo
