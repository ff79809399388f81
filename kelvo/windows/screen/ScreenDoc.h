#pragma once
// The Screen window's document: the picture of the simulated VDP as a 16-colour bitmap.
// A file read before the window exists waits here until the view takes it.
#include "kelvo/ui/Document.h"

#include <cstdint>
#include <vector>

class CDebuggerApp;

namespace kelvo {

class CScreenDoc : public CDocument {
public:
    explicit CScreenDoc(CDebuggerApp& app) : m_app(app) {}
    void Serialize(plat::CArchive& ar) override;
    // The new window shows the picture as the first one does: its palette goes into the
    // bitmap a save writes.
    void OnAddingView(CView& added) override;

    // The bitmap read from a file, for the view's initial update; empty when none.
    std::vector<std::uint8_t> m_pending;

private:
    CDebuggerApp& m_app;
};

}  // namespace kelvo
