#pragma once
// The Bus window's document: the ".bus" text of one tab's rows.  Loaded rows wait here for
// the view's initial update; saving takes the rows of the first view's shown tab.
#include "kelvo/ui/Document.h"

#include <string>
#include <vector>

namespace kelvo {

class CBusDoc : public CDocument {
public:
    void Serialize(plat::CArchive& ar) override;
    // The new window starts with the tab and rows the first one shows, as from a file.
    void OnAddingView(CView& added) override;

    // The tab the file named, -1 when none was read; per row its tab's count of cells.
    int m_tab = -1;
    std::vector<std::string> m_rows;
};

}  // namespace kelvo
