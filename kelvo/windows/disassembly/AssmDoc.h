#pragma once
// The Disassembly window's document: saves the application's comment map as a ".cmt"
// file (or the window's rows as a tab-separated listing) and merges such a file back.
#include "kelvo/ui/Document.h"

class CDebuggerApp;

namespace kelvo {

class CAssmDoc : public CDocument {
public:
    explicit CAssmDoc(CDebuggerApp& app) : m_app(app) {}
    void Serialize(plat::CArchive& ar) override;

private:
    CDebuggerApp& m_app;
};

}  // namespace kelvo
