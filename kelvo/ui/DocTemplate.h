#pragma once
// A window type: its strings (type word, File > New name, file filter and extension), the
// factories of its document and view, and the documents open under it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMdiArea;
class QMenuBar;

namespace plat {
class CArchive;
}

namespace kelvo {

class CDocument;
class CView;
class CChildFrame;

struct CTemplateStrings {
    int resourceId = 0;        // help id and menu of the window type
    std::string typeWord;      // document name: workspace type word, refresh key
    std::string newName;       // name in the File > New list
    std::string filterName;    // File > Open filter, empty when the type has no file
    std::string extension;     // ".rgs" and the like, empty when none
    std::string fileTypeId;
    std::string fileTypeName;
    std::string helpPage;      // "/RegistersWnd.htm" and the like
};

class CDocTemplate {
public:
    using DocFactory = std::function<std::unique_ptr<CDocument>()>;
    using ViewFactory = std::function<CView*()>;
    // Adds what the window type puts into the menu bar (the Screen window's "Monitor").
    using MenuHook = std::function<void(QMenuBar&)>;

    CDocTemplate(CTemplateStrings strings, DocFactory makeDoc, ViewFactory makeView);
    ~CDocTemplate();

    const CTemplateStrings& Strings() const { return m_strings; }
    const std::string& TypeWord() const { return m_strings.typeWord; }
    std::vector<CDocument*> Documents() const;
    CDocument* FirstDocument() const;

    // A new empty document (file empty) or one read from file, with its view in a new
    // child frame of area.  Empty when the document cannot be read.
    CDocument* OpenDocument(QMdiArea* area, const std::filesystem::path* file = nullptr);

    // Window > New Window: one more view of doc in a frame of its own.
    CView* OpenView(QMdiArea* area, CDocument* doc);

    void SetMenuHook(MenuHook hook) { m_menuHook = std::move(hook); }
    const MenuHook& GetMenuHook() const { return m_menuHook; }

    // Reads past the view's own part of a workspace settings record (the frame's part
    // comes before it) without a view, so that a workspace can be checked whole before
    // anything of it is applied.  A cut-short record leaves the archive failed.
    using RecordSkipper = std::function<void(plat::CArchive&)>;
    void SetRecordSkipper(RecordSkipper skip) { m_skipRecord = std::move(skip); }
    const RecordSkipper& GetRecordSkipper() const { return m_skipRecord; }

    // A frame is closing: its view leaves the document, and a document without views is
    // closed.
    void ViewClosing(CView* view);
    // Deletes every document without asking (their frames must be gone).
    void CloseAllDocuments();
    // Gives a new window the untitled title it had when its workspace was saved (the
    // type word and a number); later new windows number on from it.  Other titles are
    // left alone.
    void KeepUntitledTitle(CDocument* doc, const std::string& title);

private:
    CTemplateStrings m_strings;
    DocFactory m_makeDoc;
    ViewFactory m_makeView;
    MenuHook m_menuHook;
    RecordSkipper m_skipRecord;
    std::vector<std::unique_ptr<CDocument>> m_documents;
    int m_untitled = 0;
};

}  // namespace kelvo
