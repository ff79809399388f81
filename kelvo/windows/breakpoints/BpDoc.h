#pragma once
// The Breakpoints window's document.  It keeps no breakpoint of its own: saving writes
// what its first window lists (a ".bps" file, or the text report when the name holds no
// ".bp"), loading enters the file's breakpoints in the maps.
#include "kelvo/ui/Document.h"

class CDebuggerApp;

namespace kelvo {

class CBpDoc : public CDocument {
public:
    explicit CBpDoc(CDebuggerApp& app) : m_app(app) {}
    void Serialize(plat::CArchive& ar) override;
    bool OnOpenDocument(const std::filesystem::path& path) override;
    // The new window starts with the display filter the first one lists by, which also
    // decides what a save writes.
    void OnAddingView(CView& added) override;

private:
    CDebuggerApp& m_app;
};

}  // namespace kelvo
