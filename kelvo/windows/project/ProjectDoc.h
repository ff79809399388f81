#pragma once
// The Project window's document: saving writes the first view's tree as a makefile;
// nothing is ever read back.
#include "kelvo/ui/Document.h"

namespace kelvo {

class CProjectDoc : public CDocument {
public:
    void Serialize(plat::CArchive& ar) override;
};

}  // namespace kelvo
