#pragma once
// The GPL window's document: the ".gpr" file of the interpreter's state as the window
// shows it, or the window's text report when saved under a name without ".gpr".
#include "kelvo/ui/Document.h"
#include "kelvo/windows/gpl/GplModel.h"

namespace kelvo {

class CGplDoc : public CDocument {
public:
    void Serialize(plat::CArchive& ar) override;
    // The new window starts with the values the first one shows, as from a file.
    void OnAddingView(CView& added) override;

    // 1 between reading a file and the view's initial update.
    int m_loaded = 0;
    CGplModel::File m_file;
};

}  // namespace kelvo
