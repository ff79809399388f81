/*
 * Saves the project as the makefile text its view's model builds, and leaves the archive alone
 * when loading.
 */
#include "kelvo/windows/project/ProjectDoc.h"

#include "kelvo/windows/project/ProjectView.h"
#include "platform/Archive.h"

namespace kelvo {

void CProjectDoc::Serialize(plat::CArchive& ar) {
    if (ar.IsLoading()) return;
    auto* view = dynamic_cast<CProjectView*>(FirstView());
    if (!view) return;
    const std::string text = view->Model().Makefile();
    ar.Write(text.data(), text.size());
}

}  // namespace kelvo
