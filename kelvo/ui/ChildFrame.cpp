#include "kelvo/ui/ChildFrame.h"

#include "kelvo/ui/DocTemplate.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/View.h"
#include "platform/Archive.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>

#include <algorithm>
#include <cstdint>

namespace kelvo {

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kInitialWidth, 300);
}

CView* CChildFrame::GetView() const { return qobject_cast<CView*>(widget()); }

void CChildFrame::SetView(CView* view) { setWidget(view); }

QRect CChildFrame::NormalGeometry() const {
    if (!isMinimized() && !isMaximized()) return geometry();
    return m_normal.isValid() ? m_normal : geometry();
}

void CChildFrame::RememberNormal() {
    if (!isMinimized() && !isMaximized()) m_normal = geometry();
}

void CChildFrame::moveEvent(QMoveEvent* event) {
    QMdiSubWindow::moveEvent(event);
    RememberNormal();
}

void CChildFrame::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    RememberNormal();
}

int CChildFrame::RankFromTop() const {
    QMdiArea* area = mdiArea();
    if (!area) return 1;
    // The stacking list runs from the bottom to the top.
    QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::StackingOrder);
    int index = order.indexOf(const_cast<CChildFrame*>(this));
    if (index < 0) return 1;
    return static_cast<int>(order.size()) - index;
}

QRect CChildFrame::ClampedToArea(std::int64_t left, std::int64_t top, std::int64_t right,
                                 std::int64_t bottom) const {
    // A record may come from a larger screen, or be damaged: the frame is kept inside the
    // area, no larger than it.  An area not yet shown has no size worth fitting to.
    constexpr int kMaxExtent = 16384;
    QRect bounds(0, 0, kMaxExtent, kMaxExtent);
    if (QMdiArea* area = mdiArea(); area && area->isVisible() && !area->viewport()->size().isEmpty())
        bounds = area->viewport()->rect();
    const std::int64_t width = std::min<std::int64_t>(right - left, bounds.width());
    const std::int64_t height = std::min<std::int64_t>(bottom - top, bounds.height());
    const std::int64_t x = std::clamp<std::int64_t>(left, bounds.left(), bounds.left() + bounds.width() - width);
    const std::int64_t y = std::clamp<std::int64_t>(top, bounds.top(), bounds.top() + bounds.height() - height);
    return QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
}

void CChildFrame::Record::Serialize(plat::CArchive& ar) {
    Record r = *this;
    for (std::int32_t* v : {&r.show, &r.minX, &r.minY, &r.maxX, &r.maxY, &r.left, &r.top, &r.right, &r.bottom, &r.rank})
        ar.Transfer(*v);
    if (ar.IsLoading() && !ar.Failed()) *this = r;
}

void CChildFrame::Serialize(plat::CArchive& ar) {
    Record record;
    if (ar.IsStoring()) {
        const QRect r = NormalGeometry();
        record.show = isMaximized() ? ShowMaximized : isMinimized() ? ShowMinimized : ShowNormal;
        record.left = r.x();
        record.top = r.y();
        record.right = r.x() + r.width();
        record.bottom = r.y() + r.height();
        record.rank = RankFromTop();
        record.Serialize(ar);
        return;
    }
    record.Serialize(ar);
    if (ar.Failed()) return;  // a cut-short record changes nothing
    const std::int32_t rank = record.rank;
    m_stackingRank = rank;
    if (record.right > record.left && record.bottom > record.top) {
        showNormal();
        setGeometry(ClampedToArea(record.left, record.top, record.right, record.bottom));
        m_normal = geometry();
        // The view takes its size in the frame now: the views that size their lists from
        // their width read it as the workspace loads, before a frame not shown yet (or
        // shown in an area not laid out) has given its view the restored size.
        if (QLayout* frame = layout()) {
            frame->invalidate();
            frame->activate();
        }
    }
    if (record.show == ShowMaximized) showMaximized();
    else if (record.show == ShowMinimized) showMinimized();

    QMdiArea* area = mdiArea();
    if (!area || rank <= 0) return;
    CChildFrame* below = nullptr;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder)) {
        auto* f = qobject_cast<CChildFrame*>(w);
        if (!f || f == this || f->m_stackingRank <= 0 || f->m_stackingRank >= rank) continue;
        if (!below || f->m_stackingRank > below->m_stackingRank) below = f;
    }
    if (!below) return;
    stackUnder(below);
    // The area keeps its active window on top; the window now on top becomes the active
    // one, as it is after any activation.
    area->setActiveSubWindow(area->subWindowList(QMdiArea::StackingOrder).last());
}

void CChildFrame::KeepInsideArea() {
    QMdiArea* area = mdiArea();
    if (!area) return;
    // The menu bar of the window just activated may take another line: the area's size
    // after the pending layouts is the room there is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout* frame = area->window()->layout()) frame->activate();
    const QSize room = area->maximumViewportSize();
    QRect r = geometry();
    if (r.right() >= room.width()) r.moveLeft(std::max(0, room.width() - r.width()));
    if (r.bottom() >= room.height()) r.moveTop(std::max(0, room.height() - r.height()));
    if (r.left() < 0) r.moveLeft(0);
    if (r.top() < 0) r.moveTop(0);
    if (r.topLeft() != pos()) move(r.topLeft());
}

void CChildFrame::FitToView() {
    if (isMaximized() || isMinimized()) return;
    CView* view = GetView();
    if (!view) return;
    QSize s = view->FrameSizeForContent();
    if (s.isValid()) resize(s);
}

QSize CChildFrame::WholeSize() const {
    CView* view = GetView();
    return view ? view->FrameSizeForContent() : QSize();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    CView* view = GetView();
    CDocument* doc = view ? view->GetDocument() : nullptr;
    if (doc && doc->Views().size() == 1 && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    if (doc) doc->GetDocTemplate()->ViewClosing(view);
    QMdiSubWindow::closeEvent(event);
}

}  // namespace kelvo
