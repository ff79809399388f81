#pragma once
// The Hit map window's document: it holds nothing of its own.  Opening reads ".hit" text
// into the application's counters; saving writes them as ".hit" text, or the window's map
// as a bitmap when the name contains ".bmp".
#include "kelvo/ui/Document.h"

class CDebuggerApp;

namespace kelvo {

class CHitmapDoc : public CDocument {
public:
    explicit CHitmapDoc(CDebuggerApp& app) : m_app(app) {}
    void Serialize(plat::CArchive& ar) override;

private:
    CDebuggerApp& m_app;
};

}  // namespace kelvo
