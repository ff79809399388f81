/*
 * Gives views their shared behaviour: finding the frame, storing the frame's record, collecting
 * what to print and handling Lines and Resize. Lines goes from the asker through the derived
 * view's bounds to ApplyLineCount, and then the frame refits itself.
 */
#include "kelvo/ui/View.h"

#include "kelvo/engine/CommandIds.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/LinesDlg.h"

#include <QTreeWidget>

#include <algorithm>

namespace kelvo {

namespace {
// One asker shared by all views; while it is empty, Lines opens CLinesDlg.
CView::LinesAsker& Asker() {
    static CView::LinesAsker asker;
    return asker;
}
}  // namespace

CView::CView(QWidget* parent) : QWidget(parent) {}

CView::~CView() {
    // A view can go before its document, which must not keep a pointer to it.
    if (m_document) {
        auto& v = m_document->m_views;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

CChildFrame* CView::GetParentFrame() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* f = qobject_cast<CChildFrame*>(w)) return f;
    return nullptr;
}

void CView::Serialize(plat::CArchive& ar) {
    if (CChildFrame* f = GetParentFrame()) f->Serialize(ar);
}

void CView::ApplyLineCount(int lines, bool) { m_lines = lines; }

PrintContent CView::PrintContents() {
    PrintContent c;
    PrintBlock form = FormFromWidget(*this);
    if (!form.fields.empty()) c.blocks.push_back(std::move(form));
    // Visibility is judged relative to the view, so a list hidden within it is left out.
    for (const QTreeWidget* list : findChildren<QTreeWidget*>())
        if (list->isVisibleTo(this)) c.blocks.push_back(TableFromList(*list));
    return c;
}

void CView::SetLinesAsker(LinesAsker asker) { Asker() = std::move(asker); }

bool CView::OnCommand(int id) {
    if (id == cmd::Lines && LineMax() > 0) {
        std::optional<int> n = Asker() ? Asker()(m_lines) : CLinesDlg::Ask(this, m_lines);
        // A cancelled or out-of-range answer changes nothing, yet the command counts as handled.
        if (!n || *n < LineMin() || *n > LineMax()) return true;
        CChildFrame* f = GetParentFrame();
        ApplyLineCount(*n, f && f->isMinimized());
        if (f) f->FitToView();
        return true;
    }
    if (id == cmd::Resize) {
        if (CChildFrame* f = GetParentFrame()) f->FitToView();
        return true;
    }
    return false;
}

bool CView::OnUpdateCommand(int id, CCmdUI& ui) {
    if (id == cmd::Lines) {
        ui.Enable(LineMax() > 0);
        return true;
    }
    if (id == cmd::Resize) {
        ui.Enable(true);
        return true;
    }
    return false;
}

}  // namespace kelvo
