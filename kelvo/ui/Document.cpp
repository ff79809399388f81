#include "kelvo/ui/Document.h"

#include "kelvo/ui/View.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <algorithm>

namespace kelvo {

namespace {
CDocument::SavePathAsker& PathAsker() {
    static CDocument::SavePathAsker asker;
    return asker;
}
}  // namespace

void CDocument::SetSavePathAsker(SavePathAsker asker) { PathAsker() = std::move(asker); }

CDocument::~CDocument() {
    for (CView* v : m_views) v->m_document = nullptr;
}

void CDocument::SetPathName(std::filesystem::path path) {
    m_path = std::move(path);
    m_title = m_path.filename().string();
}

void CDocument::Serialize(plat::CArchive&) {}

bool CDocument::OnNewDocument() {
    m_path.clear();
    m_modified = false;
    return true;
}

bool CDocument::OnOpenDocument(const std::filesystem::path& path) {
    plat::CArchive ar(std::vector<std::uint8_t>{});
    if (!plat::CArchive::LoadFromFile(path, ar)) {
        plat::Prompt().Tell("Cannot open file " + path.string(), "Kelvo", plat::PromptIcon::Error);
        return false;
    }
    m_refused = false;
    m_partNote.clear();
    Serialize(ar);
    if (m_refused) return false;
    // Every format ends with its last record or its end line: bytes the reader left over
    // belong to no record and mean the file is not what its name says.
    if (ar.Failed() || !ar.AtEnd()) {
        TellDamaged(path);
        return false;
    }
    if (!m_partNote.empty()) m_partFile = path;
    m_modified = false;
    return true;
}

void CDocument::TellDamaged(const std::filesystem::path& path) {
    plat::Prompt().Tell("Unexpected file format.\n" + path.string(), "Kelvo", plat::PromptIcon::Error);
}

bool CDocument::OnSaveDocument(const std::filesystem::path& path) {
    std::error_code ec;
    if (!m_partNote.empty() && std::filesystem::equivalent(path, m_partFile, ec) &&
        plat::Prompt().Ask(path.string() + "\nThe window could not take all of this file: " + m_partNote +
                               ".\nSaving replaces the file with what the window holds, and the "
                               "rest is lost.\nReplace it?",
                           "Kelvo", plat::PromptButtons::YesNo,
                           plat::PromptIcon::Warning) != plat::PromptAnswer::Yes)
        return false;
    m_savingPath = path;
    plat::CArchive ar;
    Serialize(ar);
    if (!ar.SaveToFile(path)) {
        plat::Prompt().Tell("Cannot open file " + path.string(), "Kelvo", plat::PromptIcon::Error);
        return false;
    }
    // The file now holds what the window holds.
    m_partNote.clear();
    m_modified = false;
    return true;
}

bool CDocument::SaveModified() {
    if (!m_modified) return true;
    std::string name = m_path.empty() ? m_title : m_path.filename().string();
    switch (plat::Prompt().Ask("Save changes to " + name + "?", "Kelvo",
                               plat::PromptButtons::YesNoCancel, plat::PromptIcon::Question)) {
    case plat::PromptAnswer::Yes: {
        std::filesystem::path path = m_path;
        if (path.empty() && PathAsker()) path = PathAsker()(*this);
        if (path.empty()) return false;  // no name: the close is cancelled, nothing lost
        if (!OnSaveDocument(path)) return false;
        SetPathName(path);
        return true;
    }
    case plat::PromptAnswer::No:
        return true;
    default:
        return false;
    }
}

void CDocument::OnAddingView(CView&) {}

void CDocument::UpdateAllViews(CView* sender) {
    // A view's update may open or close nothing, but copy anyway so that a view removed
    // meanwhile does not invalidate the walk.
    std::vector<CView*> views = m_views;
    for (CView* v : views)
        if (v != sender) v->OnUpdate();
}

bool CDocument::PathHasExtension(const std::filesystem::path& path, const std::string& ext) {
    if (ext.empty()) return false;
    return path.string().find(ext) != std::string::npos;
}

}  // namespace kelvo
