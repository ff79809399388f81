#include "kelvo/windows/trace/TraceDoc.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/windows/trace/TraceSourceFile.h"
#include "kelvo/windows/trace/TraceView.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <cstring>
#include <fstream>

namespace kelvo {

namespace {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

void CannotOpen(const std::string& name) {
    plat::Prompt().Tell("Cannot open file " + name, "Kelvo", plat::PromptIcon::Error);
}

}  // namespace

bool CTraceDoc::OnNewDocument() {
    m_source = kExecutionSource;
    return CDocument::OnNewDocument();
}

bool CTraceDoc::OnOpenDocument(const std::filesystem::path& path) {
    // Any text is a log the window can show; a file with a NUL byte is no text at all.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        CannotOpen(path.string());
        return false;
    }
    char block[1 << 16];
    while (in) {
        in.read(block, sizeof block);
        if (std::memchr(block, '\0', static_cast<std::size_t>(in.gcount()))) {
            TellDamaged(path);
            return false;
        }
    }
    m_source = path.string();
    SetModifiedFlag(false);
    return true;
}

bool CTraceDoc::OnSaveDocument(const std::filesystem::path& path) {
    if (!PathHasExtension(path, ".txt")) {
        auto* view = dynamic_cast<CTraceView*>(FirstView());
        if (!view) return true;  // nothing to write without a window
        m_saving = view->RichText();
        return CDocument::OnSaveDocument(path);
    }
    // A log's own file belongs to its writer, which keeps it open: it is never replaced.
    for (const char* log : {kExecutionSource, kPatchSource}) {
        if (!SameFile(path, TraceSourcePath(m_app, log))) continue;
        if (m_source == log) return true;  // the copy would be the file itself
        CannotOpen(path.string());
        return false;
    }
    if (!ReadTraceSource(m_app, m_source, m_saving)) {
        CannotOpen(m_source);
        return false;
    }
    if (!CDocument::OnSaveDocument(path)) return false;
    m_source = path.string();
    return true;
}

void CTraceDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) return;
    ar.Write(m_saving.data(), m_saving.size());
    m_saving.clear();
}

}  // namespace kelvo
