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
    // learns the name written from SavingAs.  Over a file the window took only part of,
    // it asks first; No writes nothing and answers false.
    virtual bool OnSaveDocument(const std::filesystem::path& path);
    // Asks "Save changes to %s?" for a modified document; false when the user cancels
    // or the save fails.
    virtual bool SaveModified();

    // Window > New Window: a view is being added to a document that has one already, and
    // gets its initial update next.  A document whose window data lives in its view hands
    // the first view's data on here, as it hands on a file's, so that the new window shows
    // what the document holds and a save from it writes that.
    virtual void OnAddingView(CView& added);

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
    // For a Serialize that loads.  RefuseFile: the file is not of the window's kind; the
    // reader has said why, so no window opens and nothing more is said.  TookPart: the
    // window holds only part of the file, what says which ("it loaded only the first 53
    // variables"): a save over that file would lose the rest, so it asks first.  A reader
    // that left out parts of several kinds says each; the question lists them all.
    void RefuseFile() { m_refused = true; }
    void TookPart(const std::string& what) { m_partNote += (m_partNote.empty() ? "" : "; ") + what; }

    // Whether the file of the last save holds ext, for a Serialize that writes its own
    // format only under its own extension (and a text report otherwise).
    bool SavingAs(const std::string& ext) const { return PathHasExtension(m_savingPath, ext); }

private:
    friend class CDocTemplate;
    friend class CView;
    std::string m_title;
    std::filesystem::path m_path;
    std::filesystem::path m_savingPath;
    // The file read in part and what of it the window took; empty once saved.
    std::filesystem::path m_partFile;
    std::string m_partNote;
    bool m_refused = false;
    bool m_modified = false;
    CDocTemplate* m_template = nullptr;
    std::vector<CView*> m_views;
};

}  // namespace kelvo
