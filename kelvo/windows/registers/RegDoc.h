#pragma once
// The Registers window's document: the ".rgs" file of its 22 field texts, or the window's
// text report when saved under a name without ".rgs".
#include "kelvo/ui/Document.h"
#include "kelvo/windows/registers/RegModel.h"

namespace kelvo {

class CRegDoc : public CDocument {
public:
    void Serialize(plat::CArchive& ar) override;
    // The new window starts with the texts the first one shows, as from a file.
    void OnAddingView(CView& added) override;

    int m_loaded = 0;
    CRegModel::Texts m_texts;
};

}  // namespace kelvo
