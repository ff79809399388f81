#pragma once
// The Watch window's document: the ".wtc" list of rows, or the window's text report when
// saved under a name without ".wtc".  Loaded rows wait here for the view's first update.
#include "kelvo/ui/Document.h"
#include "kelvo/windows/watch/WatchModel.h"

#include <vector>

namespace kelvo {

class CWatchDoc : public CDocument {
public:
    void Serialize(plat::CArchive& ar) override;
    // The new window starts with the rows the first one shows, as from a file.
    void OnAddingView(CView& added) override;

    std::vector<CWatchModel::Row> m_rows;
};

}  // namespace kelvo
