/*
 * Keeps the registered window types in the order of the window table and runs the work that spans
 * them: finding, opening, refreshing, saving and closing documents. WindowTypes joins the order of
 * the type words with the rows of strings, and Rank turns that order into a number that places
 * each template. SerializeWindows and CheckWindows both walk the workspace's window section with a
 * WindowSectionReader; they differ in the callbacks, which open windows in one case and only read
 * past records in the other.
 */
#include "kelvo/ui/DocManager.h"

#include "kelvo/common/Strings.h"
#include "kelvo/engine/WindowSection.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/View.h"
#include "kelvo/ui/WindowArrange.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <QMdiArea>

#include <algorithm>
#include <string_view>

namespace kelvo {

namespace {

// The strings of each window type, found by its type word: the workspace's list of type
// words gives the order, and each word must name exactly one row.
struct TypeStrings {
    const char* typeWord;
    int resourceId;
    const char* newName;
    const char* filterName;
    const char* extension;
    const char* fileTypeId;
    const char* fileTypeName;
    const char* helpPage;
};
// The order of these rows has no effect, because they are looked up by type word. An empty
// extension, as for "Memory", means the type has no file: it gets no Open filter and no file name
// matches it.
constexpr TypeStrings kTypeStrings[] = {
    {"Regs", 129, "Registers", "Registers (*.rgs)", ".rgs", "Kelvo.Registers", "Kelvo Registers",
     "/RegistersWnd.htm"},
    {"Gpl", 137, "Gpl", "GPL registers (*.gpr)", ".gpr", "Kelvo.Gpl", "Kelvo GPL view", "/GplWnd.htm"},
    {"Assm", 132, "Disassembly", "Disassembly comments (*.cmt)", ".cmt", "Kelvo.Assembly", "Kelvo Disassembly",
     "/DisassWnd.htm"},
    {"Memory", 130, "Memory", "", "", "Kelvo.Memory", "Kelvo Memory window", "/MemoryWnd.htm"},
    {"Breakpoints", 133, "Breakpoints", "Breakpoint list (*.bps)", ".bps", "Kelvo.Breakpoints",
     "Kelvo Breakpoints list", "/BreakpointWnd.htm"},
    {"Watch", 134, "Watch", "Watch list (*.wtc)", ".wtc", "Kelvo.Watch", "Kelvo Watch window", "/WatchWnd.htm"},
    {"Screen", 135, "Screen", "Screen bitmap (*.bmp)", ".bmp", "Kelvo.Screen", "Kelvo Screen image",
     "/ScreenWnd.htm"},
    {"Bus", 248, "Bus", "Bus log (*.bus)", ".bus", "Kelvo.bus", "Kelvo Bus view", "/BusWnd.htm"},
    {"Trace", 136, "Trace", "Trace log (*.txt)", ".txt", "Kelvo.Trace", "Kelvo Trace view", "/TraceWnd.htm"},
    {"Hitmap", 205, "Hitmap", "Hit list(*.hit)", ".hit", "Kelvo.hitmap", "Kelvo Hitmap view", "/HitmapWnd.htm"},
};

// Returns null for an unknown word. WindowTypes dereferences the result unchecked, relying on the
// static_assert below.
constexpr const TypeStrings* RowOf(std::string_view typeWord) {
    for (const TypeStrings& s : kTypeStrings)
        if (typeWord == s.typeWord) return &s;
    return nullptr;
}

// Runs at compile time. A word without a row counts 0 and a word with two rows counts 2, and
// either stops the build, as does a differing number of words and rows.
constexpr bool EachWordNamesOneRow() {
    if (std::size(kTypeStrings) != std::size(kWindowTypeWords)) return false;
    for (const char* word : kWindowTypeWords) {
        int rows = 0;
        for (const TypeStrings& s : kTypeStrings) rows += std::string_view(s.typeWord) == word ? 1 : 0;
        if (rows != 1) return false;
    }
    return true;
}
static_assert(EachWordNamesOneRow(), "every window type word needs exactly one row of strings");

}  // namespace

CDocManager* CDocManager::s_instance = nullptr;

std::span<const CTemplateStrings> WindowTypes() {
    // Built once, at the first call, and kept until the program ends, so the returned span stays
    // valid for its callers.
    static const std::vector<CTemplateStrings> types = [] {
        std::vector<CTemplateStrings> all;
        for (const char* word : kWindowTypeWords) {
            const TypeStrings& s = *RowOf(word);
            all.push_back({s.resourceId, s.typeWord, s.newName, s.filterName, s.extension, s.fileTypeId,
                           s.fileTypeName, s.helpPage});
        }
        return all;
    }();
    return types;
}

// The first manager becomes the shared instance; a further one neither replaces it nor, in its
// destructor, clears it.
CDocManager::CDocManager() {
    if (!s_instance) s_instance = this;
}

CDocManager::~CDocManager() {
    if (s_instance == this) s_instance = nullptr;
}

// Gives the type's place in the window table, or the table's size for a type outside it. With ten
// rows the places are 0 to 9 and every outside type gets 10, which HasRecord relies on.
int CDocManager::Rank(const CDocTemplate* t) const {
    const std::span<const CTemplateStrings> types = WindowTypes();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].typeWord == t->TypeWord()) return static_cast<int>(i);
    return static_cast<int>(types.size());
}

bool CDocManager::HasRecord(const CDocTemplate* t) const {
    return Rank(t) < static_cast<int>(WindowTypes().size());
}

CDocTemplate* CDocManager::AddTemplate(std::unique_ptr<CDocTemplate> t) {
    int rank = Rank(t.get());
    // Inserting before the first higher rank keeps the list sorted and puts equal ranks in order
    // of arrival. With ranks 0, 4 and 10 present, a new 2 goes before the 4 and a new 10 goes to
    // the end.
    auto pos = std::find_if(m_templates.begin(), m_templates.end(),
                            [&](const auto& o) { return Rank(o.get()) > rank; });
    return m_templates.insert(pos, std::move(t))->get();
}

CDocTemplate* CDocManager::AddTemplate(const std::string& typeWord,
                                       CDocTemplate::DocFactory makeDoc,
                                       CDocTemplate::ViewFactory makeView) {
    // A word outside the table registers nothing and returns null; such a type has to come through
    // the other overload.
    for (const CTemplateStrings& s : WindowTypes())
        if (s.typeWord == typeWord)
            return AddTemplate(std::make_unique<CDocTemplate>(s, std::move(makeDoc),
                                                              std::move(makeView)));
    return nullptr;
}

std::vector<CDocTemplate*> CDocManager::Templates() const {
    std::vector<CDocTemplate*> out;
    for (const auto& t : m_templates) out.push_back(t.get());
    return out;
}

CDocTemplate* CDocManager::FindByType(const std::string& typeWord) const {
    for (const auto& t : m_templates)
        if (t->TypeWord() == typeWord) return t.get();
    return nullptr;
}

CDocTemplate* CDocManager::FindByExtension(const std::filesystem::path& path) const {
    std::string name = strings::Lower(path.filename().string());
    for (const auto& t : m_templates) {
        std::string ext = strings::Lower(t->Strings().extension);
        // An empty extension would match every name, so it is ruled out first. Both sides are in
        // lower case, so "GAME.RGS" ends with ".rgs".
        if (!ext.empty() && name.size() >= ext.size() &&
            name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
            return t.get();
    }
    return nullptr;
}

CDocument* CDocManager::OpenNew(CDocTemplate* t) {
    return t ? t->OpenDocument(m_area) : nullptr;
}

CView* CDocManager::ShowView(const std::string& typeWord) {
    CDocTemplate* t = FindByType(typeWord);
    if (!t) return nullptr;
    CDocument* d = t->FirstDocument();
    if (!d) d = OpenNew(t);
    CView* v = d ? d->FirstView() : nullptr;
    // A window filled behind the others would look as if nothing had happened.
    if (v && m_area) BringToFront(*m_area, v->GetParentFrame());
    return v;
}

CDocument* CDocManager::OpenFile(const std::filesystem::path& path) {
    CDocTemplate* t = FindByExtension(path);
    if (!t) {
        plat::Prompt().Tell("Cannot open file " + path.string() + "\nUnknown file type.", "Kelvo",
                            plat::PromptIcon::Error);
        return nullptr;
    }
    // A file that is open already brings its window forward instead of a second copy.
    std::error_code ec;
    // Documents without a path were never tied to a file and are skipped. With ec given, a failed
    // comparison counts as not equal instead of throwing, and the file is then opened normally.
    for (CDocument* d : t->Documents())
        if (!d->GetPathName().empty() && std::filesystem::equivalent(d->GetPathName(), path, ec)) {
            if (CView* v = d->FirstView(); v && m_area) BringToFront(*m_area, v->GetParentFrame());
            return d;
        }
    return t->OpenDocument(m_area, &path);
}

void CDocManager::UpdateAllDocuments(bool all) {
    for (CDocTemplate* t : Templates()) {
        if (!all && t->TypeWord() != "Screen") continue;
        for (CDocument* d : t->Documents()) d->UpdateAllViews(nullptr);
    }
}

// Stops at the first refusal, so documents later in the order are not asked about.
bool CDocManager::SaveAllModified() {
    for (CDocTemplate* t : Templates())
        for (CDocument* d : t->Documents())
            if (!d->SaveModified()) return false;
    return true;
}

void CDocManager::CloseAllDocuments() {
    // Documents returns a copy of the pointers, so a document that goes away with its last view
    // does not disturb this loop.
    for (CDocTemplate* t : Templates())
        for (CDocument* d : t->Documents()) {
            // Cleared before the frames close, so that the document no longer counts as modified
            // by then.
            d->SetModifiedFlag(false);
            // Closing the frames lets each view leave its document; the document goes
            // with its last view.
            std::vector<CView*> views = d->Views();
            // The loop needs its own copy of the views, because a closing frame takes its view out
            // of the document's list. After the last one d may be gone and must not be used.
            for (CView* v : views)
                if (CChildFrame* f = v->GetParentFrame()) {
                    f->close();
                    delete f;
                }
        }
    // Takes the documents that had no frame to close. It runs last because the templates expect
    // the frames to be gone.
    for (CDocTemplate* t : Templates()) t->CloseAllDocuments();
}

bool CDocManager::SerializeWindows(plat::CArchive& ar, const std::filesystem::path& folder,
                                   int* loading) {
    if (ar.IsStoring()) {
        auto group = [&](const std::string& type, CDocTemplate* t) {
            ar.WriteString(type);
            if (t)
                for (CDocument* d : t->Documents()) {
                    ar.WriteString(d->GetTitle());
                    if (HasRecord(t) && d->FirstView()) d->FirstView()->Serialize(ar);
                }
            ar.WriteString(kWindowGroupEnd);
        };
        // Every type of the window table has its group, registered yet or not, so that
        // the file's layout does not depend on which windows this build offers.
        for (const CTemplateStrings& s : WindowTypes()) group(s.typeWord, FindByType(s.typeWord));
        for (CDocTemplate* t : Templates())
            if (!HasRecord(t)) group(t->TypeWord(), t);
        return true;
    }
    // The current windows go before anything is read, so a section that turns out to be damaged
    // does not bring them back.
    CloseAllDocuments();
    if (loading) *loading = 1;
    CDocTemplate* t = nullptr;
    WindowSectionReader reader;
    // Sets t for the window callback below, which relies on the group of a title having been
    // announced before it.
    reader.group = [&](const std::string& type) {
        t = FindByType(type);
        return t ? WindowSectionReader::Group::windows : WindowSectionReader::Group::none;
    };
    reader.window = [&](plat::CArchive& in, const std::string& title) {
        const std::string& ext = t->Strings().extension;
        // The search starts at 1, so for ".rgs" the title "game.rgs" matches at 4 while ".rgs"
        // alone does not. A type without an extension gets npos and its windows open as new ones.
        std::size_t at = ext.empty() ? std::string::npos : title.find(ext, 1);
        std::filesystem::path file = folder / title;
        std::error_code ec;
        CDocument* d = nullptr;
        if (at != std::string::npos && std::filesystem::is_regular_file(file, ec))
            d = t->OpenDocument(m_area, &file);
        // Also reached when the file exists but its document could not be opened.
        // KeepUntitledTitle accepts a null document and ignores titles such as "game.rgs", so that
        // window keeps its fresh number.
        if (!d) {
            d = t->OpenDocument(m_area);
            t->KeepUntitledTitle(d, title);
        }
        if (d && HasRecord(t) && d->FirstView()) d->FirstView()->Serialize(in);
    };
    const bool whole = WalkWindowSection(ar, reader);
    if (loading) *loading = 0;
    return whole;
}

bool CDocManager::CheckWindows(plat::CArchive& ar) const {
    const CDocTemplate* t = nullptr;
    WindowSectionReader reader;
    reader.group = [&](const std::string& type) {
        t = FindByType(type);
        if (!t) return WindowSectionReader::Group::none;
        // Without a skipper the length of the view's part is unknown, so the walk cannot find the
        // next title.
        if (HasRecord(t) && !t->GetRecordSkipper()) return WindowSectionReader::Group::unchecked;
        return WindowSectionReader::Group::windows;
    };
    reader.window = [&](plat::CArchive& in, const std::string&) {
        if (!HasRecord(t)) return;
        // The frame's part comes first in a record and is read into a temporary; the skipper then
        // has to stop exactly at the end of the view's part.
        CChildFrame::Record().Serialize(in);
        t->GetRecordSkipper()(in);
    };
    return WalkWindowSection(ar, reader);
}

std::string CDocManager::OpenFilters() const {
    std::string out;
    for (const auto& t : m_templates) {
        const CTemplateStrings& s = t->Strings();
        // Types without a file add no filter. Qt separates filters with ";;", and the last entry,
        // which is always added, needs none after it.
        if (s.extension.empty()) continue;
        std::string filter = s.filterName;
        // "Hit list(*.hit)" has no blank before its pattern; the dialog needs none either.
        out += filter + ";;";
    }
    out += "All Files (*)";
    return out;
}

}  // namespace kelvo
