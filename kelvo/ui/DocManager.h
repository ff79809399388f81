#pragma once
// The registered window types in their fixed order, and what works across all of them:
// File > New and Open, the refresh of all windows, and closing at the end.
#include "kelvo/ui/DocTemplate.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QMdiArea;

namespace plat {
class CArchive;
}

namespace kelvo {

// The ten information window types in registration order.  The refresh, File > New,
// the Open filters and the workspace all visit the types in this order.
std::span<const CTemplateStrings> WindowTypes();

class CDocManager {
public:
    CDocManager();
    ~CDocManager();

    void SetArea(QMdiArea* area) { m_area = area; }
    QMdiArea* Area() const { return m_area; }

    // Registers a window type.  A type of the window table takes its place in the table's
    // order whenever it is added; other types follow them in the order they come.
    CDocTemplate* AddTemplate(std::unique_ptr<CDocTemplate> t);
    // Registers a type of the window table by its type word.
    CDocTemplate* AddTemplate(const std::string& typeWord, CDocTemplate::DocFactory makeDoc,
                              CDocTemplate::ViewFactory makeView);
    std::vector<CDocTemplate*> Templates() const;
    CDocTemplate* FindByType(const std::string& typeWord) const;
    // The first type whose extension the file name ends with (case-insensitive).
    CDocTemplate* FindByExtension(const std::filesystem::path& path) const;

    CDocument* OpenNew(CDocTemplate* t);
    // The "show" pattern: the first view of the type's first document, after opening a
    // new window of the type when none is open; its window is brought to the front.
    // Null when the type is not registered.
    CView* ShowView(const std::string& typeWord);
    // Opens a file as a window of the type its extension names; a file of no known type
    // is reported and opens nothing.
    CDocument* OpenFile(const std::filesystem::path& path);

    // Refreshes every view of every document of every type in order; with all false only
    // the type whose type word is exactly "Screen".
    void UpdateAllDocuments(bool all);
    // Asks about each modified document; false when the user cancels one.
    bool SaveAllModified();

    // The window section of the workspace.  Storing: for every type of the window table
    // (registered or not), then every other registered type, its type word, then each
    // open document's title and its first view's record (types of the window table
    // only), then ".".  Loading passes over the empty group of a table type that is not
    // registered.  Loading closes every document without asking and
    // re-creates the stored windows up to "End": from the file a title names when the
    // title holds the type's extension after its first character and the file exists in
    // folder, else as new windows; each first view then reads its record.  loading (when
    // given) is 1 while windows are re-created.  False when the section cannot be read
    // to its end (a type that is not registered, a cut-short archive); what was read
    // until then stays.
    bool SerializeWindows(plat::CArchive& ar, const std::filesystem::path& folder,
                          int* loading = nullptr);
    // Reads the window section as loading would, without opening or closing anything:
    // false when it is damaged (cut short, a type that is not registered with windows in
    // it, anything after "End").  A type whose records only its views can read (no record
    // skipper) ends the check there with true: the rest is left to the load.
    bool CheckWindows(plat::CArchive& ar) const;
    // Closes every document without asking.
    void CloseAllDocuments();

    // The File > Open filter list: each type with a file, then all files.
    std::string OpenFilters() const;

    static CDocManager* Instance() { return s_instance; }

private:
    int Rank(const CDocTemplate* t) const;
    // Whether the type's windows keep a settings record in the workspace: those of the
    // window table do.
    bool HasRecord(const CDocTemplate* t) const;
    QMdiArea* m_area = nullptr;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    static CDocManager* s_instance;
};

}  // namespace kelvo
