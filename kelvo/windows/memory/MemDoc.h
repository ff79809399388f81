#pragma once
// The Memory window's document: holds nothing, and saves the window as text.
#include "kelvo/ui/Document.h"

namespace kelvo {

class CMemDoc : public CDocument {
public:
    void Serialize(plat::CArchive& ar) override;
};

}  // namespace kelvo
