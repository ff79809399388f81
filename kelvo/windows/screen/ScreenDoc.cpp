#include "kelvo/windows/screen/ScreenDoc.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/windows/screen/ScreenModel.h"
#include "kelvo/windows/screen/ScreenView.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

namespace kelvo {

void CScreenDoc::Serialize(plat::CArchive& ar) {
    CSimulator& sim = m_app.Simulator();
    auto* view = dynamic_cast<CScreenView*>(FirstView());
    if (ar.IsStoring()) {
        if (!view || !sim.m_vdp) return;
        // The file holds the picture the window shows, so a picture not yet drawn since
        // the VDP changed it is rendered first.
        if (sim.m_vdp->m_screenChanged) sim.m_vdp->RenderScreen();
        const std::vector<std::uint8_t> bmp = view->Model().WriteBitmap(*sim.m_vdp);
        ar.Write(bmp.data(), bmp.size());
        return;
    }
    std::vector<std::uint8_t> file(ar.Remaining());
    ar.Read(file.data(), file.size());
    // Cut short, the file is damaged as any window file can be: the framework says so
    // with its path, and no window opens for it.
    if (CScreenModel::Damaged(file)) {
        ar.SetFailed();
        return;
    }
    // A file of another kind gets the reader's message before any window is made for it,
    // so that no window ever stands for a file it cannot save back.
    if (const std::string refusal = CScreenModel::Refusal(file); !refusal.empty()) {
        plat::Prompt().Tell(refusal, "Kelvo", plat::PromptIcon::Warning);
        RefuseFile();
        return;
    }
    if (const std::string part = CScreenModel::TakenInPart(file); !part.empty()) TookPart(part);
    if (!sim.m_vdp) return;  // no picture to put it in; the file itself is not at fault
    if (view) view->LoadBitmap(file);
    else m_pending = std::move(file);
}

void CScreenDoc::OnAddingView(CView& added) {
    auto* first = dynamic_cast<CScreenView*>(FirstView());
    auto* view = dynamic_cast<CScreenView*>(&added);
    if (first && view) view->Model() = first->Model();
}

}  // namespace kelvo
