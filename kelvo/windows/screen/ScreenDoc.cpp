#include "kelvo/windows/screen/ScreenDoc.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/windows/screen/ScreenView.h"
#include "platform/Archive.h"

namespace kelvo {

void CScreenDoc::Serialize(plat::CArchive& ar) {
    CSimulator& sim = m_app.Simulator();
    if (!sim.m_vdp) return;
    auto* view = dynamic_cast<CScreenView*>(FirstView());
    if (ar.IsStoring()) {
        if (!view) return;
        const std::vector<std::uint8_t> bmp = view->Model().WriteBitmap(*sim.m_vdp);
        ar.Write(bmp.data(), bmp.size());
        return;
    }
    std::vector<std::uint8_t> file(ar.Remaining());
    ar.Read(file.data(), file.size());
    if (view) view->LoadBitmap(file);
    else m_pending = std::move(file);
}

}  // namespace kelvo
