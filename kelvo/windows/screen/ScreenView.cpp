/*
 * Shows the simulated VDP's picture in a scrolling canvas and fits the surrounding frame to it.
 * Painting pulls its data: the canvas asks the view for Picture, which has the model draw the
 * VDP's pixels, wraps them in an image and stretches that to the display size. Commands change the
 * palette or zoom in the model, then repaint; those that change the zoom also resize canvas and
 * frame. Printing takes the unstretched image instead.
 */
#include "kelvo/windows/screen/ScreenView.h"

#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/windows/screen/MonitorDlg.h"
#include "kelvo/windows/screen/ScreenDoc.h"
#include "platform/UserPrompt.h"

#include <QGridLayout>
#include <QMdiArea>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace kelvo {

// The picture at its display size; the view scrolls it when the frame is smaller.
class CScreenCanvas : public QWidget {
public:
    CScreenCanvas(CScreenView& view, QWidget* parent) : QWidget(parent), m_view(view) {
        // Qt no longer clears the background for an opaque widget, so paintEvent has to cover the
        // whole area itself, including when there is no picture.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QImage picture = m_view.Picture();
        if (!picture.isNull()) p.drawImage(0, 0, picture);
    }

private:
    CScreenView& m_view;
};

CScreenView::CScreenView(CDebuggerApp& app) : m_app(app) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_canvas = new CScreenCanvas(*this, m_scroll);
    m_scroll->setWidget(m_canvas);
    layout->addWidget(m_scroll, 0, 0);
}

CScreenView::~CScreenView() = default;

QImage CScreenView::NativePicture() {
    CVdpCard* vdp = m_app.Simulator().m_vdp;
    if (!vdp) return {};
    CScreenModel::Bitmap b = m_model.Draw(*vdp);
    // The model leaves the top byte 0, so green 0x0000FF00 becomes 0xFF00FF00.
    for (std::uint32_t& px : b.pixels) px |= 0xFF000000u;  // opaque, as Qt's RGB32 expects
    const QImage image = QImage(reinterpret_cast<const uchar*>(b.pixels.data()), b.width, b.height,
                                b.width * 4, QImage::Format_RGB32);
    // The QImage built above only borrows the vector's memory; copy() gives the caller pixels of
    // its own.
    return image.copy();  // the pixels above go away with b
}

PrintContent CScreenView::PrintContents() {
    PrintContent c;
    PrintBlock picture;
    picture.kind = PrintBlock::Picture;
    picture.image = NativePicture();
    if (!picture.image.isNull())
        picture.caption << QStringLiteral("%1 x %2 pixels").arg(picture.image.width()).arg(picture.image.height());
    // The block is added even without a VDP, then with a null image and no caption.
    c.blocks.push_back(std::move(picture));
    return c;
}

QImage CScreenView::Picture() {
    // Must come before the size test: Draw, called in here, also computes the display size read
    // below.
    QImage image = NativePicture();
    if (image.isNull()) return {};
    if (m_model.m_displayWidth <= 0 || m_model.m_displayHeight <= 0) return {};
    // The model has already worked the aspect into both sizes, so Qt must not keep its own; the
    // fast transformation repeats pixels without blending palette colours.
    return image.scaled(m_model.m_displayWidth, m_model.m_displayHeight, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

QSize CScreenView::FrameSizeForContent() const {
    const CChildFrame* f = GetParentFrame();
    // What the frame adds around the view: a 520 x 420 frame with a 512 x 384 view gives 8 x 36,
    // added again to the new display size.
    const QSize decoration = f ? f->size() - size() : QSize();
    QSize s = QSize(m_model.m_displayWidth, m_model.m_displayHeight) + decoration;
    // A picture larger than the document area gets a frame as large as the area, and
    // scrolls inside it.
    if (QMdiArea* area = f ? f->mdiArea() : nullptr) s = s.boundedTo(area->viewport()->size());
    return s;
}

void CScreenView::ResizeToZoom() {
    m_model.ComputeDisplaySize();
    // The canvas keeps at least one pixel each way, even for a display size for which Picture
    // returns nothing.
    m_canvas->setFixedSize(std::max(1, m_model.m_displayWidth), std::max(1, m_model.m_displayHeight));
    CChildFrame* f = GetParentFrame();
    if (!f) return;
    // The workspace is read before the main frame shows: until then neither the frame's
    // borders nor the area's size are known, and the frame fits when it comes up.
    m_fitWhenShown = !f->isVisible();
    if (m_fitWhenShown) return;
    // A maximized or minimized frame keeps its size; only the canvas inside it changes.
    if (!f->isMaximized() && !f->isMinimized()) f->resize(FrameSizeForContent());
}

void CScreenView::showEvent(QShowEvent* event) {
    CView::showEvent(event);
    // The flag clears itself, since ResizeToZoom sets it again from the frame's visibility.
    if (m_fitWhenShown) ResizeToZoom();
}

bool CScreenView::OnCommand(int id) {
    if (id == cmd::Resize) {
        ResizeToZoom();
        return true;
    }
    return CView::OnCommand(id);
}

void CScreenView::Redraw() { m_canvas->repaint(); }

void CScreenView::OnColour() {
    m_model.m_palette = CScreenModel::kColour;
    Redraw();
    if (m_monitor && m_monitor->isVisible()) m_monitor->Refresh();
}

void CScreenView::OnBlackAndWhite() {
    m_model.m_palette = CScreenModel::kGrey;
    Redraw();
    if (m_monitor && m_monitor->isVisible()) m_monitor->Refresh();
}

void CScreenView::OnCustom() {
    if (!m_monitor) m_monitor = new CMonitorDlg(*this, m_app);
    m_monitor->Open();
}

void CScreenView::OnLarger() {
    m_model.Larger();
    Redraw();
    ResizeToZoom();
}

void CScreenView::OnSmaller() {
    m_model.Smaller();
    Redraw();
    ResizeToZoom();
}

void CScreenView::SetZoom(double zoom) {
    // Taken as given: the limits that Larger and Smaller test are not applied here.
    m_model.m_zoom = zoom;
    Redraw();
    ResizeToZoom();
}

void CScreenView::OnFitWindow() {
    // Uses the view's size before ResizeToZoom alters the frame; without a VDP the zoom stays as
    // it was.
    if (CVdpCard* vdp = m_app.Simulator().m_vdp) m_model.FitWindow(*vdp, width(), height());
    Redraw();
    ResizeToZoom();
}

void CScreenView::LoadBitmap(const std::vector<std::uint8_t>& file) {
    CVdpCard* vdp = m_app.Simulator().m_vdp;
    if (!vdp) return;
    const std::string message = m_model.ReadBitmap(file, *vdp);
    if (!message.empty()) plat::Prompt().Tell(message, "Kelvo", plat::PromptIcon::Warning);
    Redraw();
}

void CScreenView::OnInitialUpdate() {
    if (auto* doc = dynamic_cast<CScreenDoc*>(GetDocument()); doc && !doc->m_pending.empty()) {
        std::vector<std::uint8_t> file = std::move(doc->m_pending);
        // Emptied so that a later initial update does not load the same file over the VDP's pixels
        // again.
        doc->m_pending.clear();
        LoadBitmap(file);
    }
    m_canvas->update();
    ResizeToZoom();
}

void CScreenView::OnUpdate() { m_canvas->update(); }

void CScreenView::Serialize(plat::CArchive& ar) {
    CView::Serialize(ar);
    m_model.Serialize(ar);
    if (ar.IsLoading()) {
        Redraw();
        ResizeToZoom();
    }
}

}  // namespace kelvo
