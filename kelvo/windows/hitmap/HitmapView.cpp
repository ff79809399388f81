/*
 * Shows the model's hit map in a form and carries state between the widgets and the model. Pull
 * copies the controls into the model, Push copies the model back, and DrawHitmap runs Pull, the
 * model's Draw, Push and a repaint. The handlers for tabs, zoom, scrolling, scale sliders and
 * clicks pull first, so that the model works on what the form shows, then change the model and
 * push. Because DrawHitmap begins with Pull, a change made in the model alone must be pushed
 * before it, or the old controls overwrite it. The picture, the printout and MapImage read the
 * model's pixels through PixelImage.
 */
#include "kelvo/windows/hitmap/HitmapView.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/windows/common/FieldBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>

#include <algorithm>

namespace kelvo {

namespace {

// Place of the map's top left corner in the view. The rulers, scroll bar, scale and right-hand
// fields are laid out from it, so they move with it.
constexpr int kMapLeft = 40, kMapTop = 56;
// Room kept between the form's last control and the frame.
constexpr int kContentMargin = 2;

// The model's pixels (blue, green, red, 0 as the bitmap file has them) as Qt paints them,
// in an image of its own that the next drawing leaves alone.
QImage PixelImage(const std::vector<std::uint8_t>& pixels, int width, int height) {
    // This QImage constructor borrows the buffer and copies nothing. A row takes four bytes a
    // pixel, so the 8 pixel wide scale has rows of 32 bytes.
    const QImage image = OpaqueImage(QImage(pixels.data(), width, height, width * 4, QImage::Format_RGB32));
    // An unchanged address means that the image still lies on the vector's memory, where the next
    // drawing would show through, so it is copied. constBits reads the address without making Qt
    // detach the data.
    return image.constBits() == pixels.data() ? image.copy() : image;
}

// The map picture: paints the model's pixels and hands clicks on.
class CMapPicture : public QWidget {
public:
    // Keeps a reference to the pixel vector, not a copy, so a paint shows what the model drew
    // last. The vector has to outlast the painting.
    CMapPicture(QWidget* parent, const std::vector<std::uint8_t>& pixels,
                std::function<void(const QPoint&, Qt::KeyboardModifiers)> clicked)
        : QWidget(parent), m_pixels(pixels), m_clicked(std::move(clicked)) {
        // One widget pixel for each map pixel, so a click's position can go to the model unscaled.
        setFixedSize(CHitmapModel::kSide, CHitmapModel::kSide);
        // The map is a picture: the keyboard reaches its addresses through the fields.
        setFocusPolicy(Qt::NoFocus);
        // Qt then skips erasing the background, which avoids flicker but obliges paintEvent to
        // cover the whole widget. It does, as image and widget have the same size.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The image is made anew at each paint, since nothing tells this widget that the vector's
        // contents have changed.
        p.drawImage(0, 0, PixelImage(m_pixels, CHitmapModel::kSide, CHitmapModel::kSide));
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The modifiers go along because MapClicked treats a click with Shift differently. The
        // base class then ignores the press, which lets it travel on to the parent view.
        if (e->button() == Qt::LeftButton) m_clicked(e->position().toPoint(), e->modifiers());
        QWidget::mousePressEvent(e);
    }

private:
    const std::vector<std::uint8_t>& m_pixels;
    std::function<void(const QPoint&, Qt::KeyboardModifiers)> m_clicked;
};

// The object name is the key by which CHitmapView::Field finds the edit again, so renaming one
// here breaks its callers.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w = 40) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 20);
    return e;
}

// The width given is a minimum: a text that needs more room in the current font widens the label,
// and the constructor reads the resulting geometry to place the fields beside it.
QLabel* MakeLabel(QWidget* parent, const char* text, int x, int y, int w = 60) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setGeometry(x, y, std::max(w, l->minimumSizeHint().width()), 18);
    return l;
}

// The caption doubles as the key for CHitmapView::Box, which compares the whole text.
QCheckBox* MakeBox(QWidget* parent, const char* text, int x, int y, int w) {
    auto* b = new QCheckBox(text, parent);
    // At its place, as wide as the font needs for its text.
    b->setGeometry(x, y, std::max(w, b->sizeHint().width()), 20);
    return b;
}

// The range is set before the constructor connects the slider, so clamping the value to it cannot
// start a redraw.
QSlider* MakeSlider(QWidget* parent, const char* name, int x, int y, int lo, int hi) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setGeometry(x, y, 110, 18);
    s->setRange(lo, hi);
    return s;
}

}  // namespace

// Builds the widgets first and connects them afterwards. Adding the first tab or setting a
// slider's range emits signals, and a handler run at that point would pull from controls that do
// not exist yet.
CHitmapView::CHitmapView(CDebuggerApp& app, CDocManager& docs) : m_app(app), m_docs(docs) {
    QFont small = font();
    small.setPointSize(8);
    // Has to come before the children are made: they inherit the font, and MakeLabel and MakeBox
    // measure their texts with it.
    setFont(small);

    m_tabs = new QTabBar(this);
    // Pull stores the tab bar's index as the model's m_tab unchanged, so the order here is the
    // model's numbering.
    for (const char* t : {"CPU", "GROM", "VDP", "CRU"}) m_tabs->addTab(t);
    m_tabs->setGeometry(4, 2, 300, 24);
    m_instructions = MakeBox(this, "Instructions", 4, 30, 90);
    m_read = MakeBox(this, "Read", 96, 30, 54);
    m_write = MakeBox(this, "Write", 150, 30, 56);
    m_zoom = new QComboBox(this);
    // The index, not the text, is the zoom. contextMenuEvent uses it as a shift: index 3 makes a
    // cell 1 << 3 = 8 pixels wide.
    m_zoom->addItems({"100", "  80", "  40", "  20", "  10"});
    m_zoom->setGeometry(208, 30, 56, 22);
    m_start = MakeEdit(this, "Start", 268, 30, 44);

    m_map = new CMapPicture(this, m_model.m_mapBitmap,
                            [this](const QPoint& at, Qt::KeyboardModifiers keys) { MapClicked(at, keys); });
    m_map->move(kMapLeft, kMapTop);
    // Lets eventFilter take the map's context menu requests before the picture handles them.
    m_map->installEventFilter(this);
    for (int k = 0; k < 4; ++k) {
        // A label is 18 high, so 9 less centres it on its line: for k = 0 it starts at 56 + 64 - 9
        // = 111 and its middle is 120, which is map row 64. The fourth is centred on the map's
        // lower edge.
        m_rulers[k] = MakeLabel(this, "", 2, kMapTop + 64 * (k + 1) - 9, 36);
        m_rulers[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setGeometry(kMapLeft + 258, kMapTop, 16, 256);
    // The last position is the start >FF00: the smallest map then ends at >FFFF.
    m_scroll->setRange(0, CHitmapModel::ScrollMax());
    m_scroll->setPageStep(16);
    m_scroll->setFocusPolicy(Qt::NoFocus);  // the start field moves the map by keys
    m_scale = new QLabel(this);
    m_scale->setGeometry(kMapLeft + 278, kMapTop, 8, 256);

    const int x = 330;
    // The fields keep their places after their labels, moved right only as far as the
    // font makes a label longer.
    QLabel* fromLabel = MakeLabel(this, "Address:", x, kMapTop - 2, 50);
    QLabel* toLabel = MakeLabel(this, "to", x + 30, kMapTop + 20, 18);
    // right() is the last pixel inside a rectangle, hence the + 1. With labels at their given
    // widths the three values agree: 330 + 50, 379 + 1 and 377 + 3 are all 380. A wider font
    // raises one of them and moves both fields together.
    const int rangeX = std::max({x + 50, fromLabel->geometry().right() + 1, toLabel->geometry().right() + 3});
    m_from = MakeEdit(this, "Address", rangeX, kMapTop - 2, 44);
    m_to = MakeEdit(this, "to", rangeX, kMapTop + 20, 44);
    MakeLabel(this, "Total hits:", x, kMapTop + 42, 80);
    MakeLabel(this, "Maximum:", x, kMapTop + 82, 80);
    const char* totals[] = {"TotalRead", "TotalWrite", "TotalInstructions"};
    const char* maxima[] = {"MaxRead", "MaxWrite", "MaxInstructions"};
    for (int i = 0; i < 3; ++i) m_totals[i] = MakeEdit(this, totals[i], x + 38 * i, kMapTop + 60, 36);
    for (int i = 0; i < 3; ++i) m_maxima[i] = MakeEdit(this, maxima[i], x + 38 * i, kMapTop + 100, 36);
    // Results only: Push fills these six fields and Pull does not read them.
    for (int i = 0; i < 3; ++i) {
        m_totals[i]->setEnabled(false);
        m_maxima[i]->setEnabled(false);
    }
    QLabel* minLabel = MakeLabel(this, "Min:", x, kMapTop + 128, 30);
    QLabel* maxLabel = MakeLabel(this, "Max:", x, kMapTop + 170, 30);
    const int limitX = x + std::max({30, minLabel->width(), maxLabel->width()});
    m_min = MakeEdit(this, "Min", limitX, kMapTop + 126, 40);
    // The minimum ends at 0xFFFE and the maximum begins at 1, so whichever value one slider has,
    // the other can still be set beyond it.
    m_minSlider = MakeSlider(this, "MinSlider", x, kMapTop + 148, 0, 0xFFFE);
    m_max = MakeEdit(this, "Max", limitX, kMapTop + 168, 40);
    m_auto = MakeBox(this, "Auto", limitX + 44, kMapTop + 168, 46);
    m_maxSlider = MakeSlider(this, "MaxSlider", x, kMapTop + 190, 1, 0xFFFF);
    MakeLabel(this, "Zero:", x, kMapTop + 212, 30);
    m_zero = MakeSlider(this, "ZeroSlider", x, kMapTop + 230, 0, 255);
    m_zero->setFixedWidth(110);
    m_green = MakeBox(this, "Saturated = green", x - 2, kMapTop + 250, 124);

    const int bottom = kMapTop + 262;
    m_wipe = new QPushButton("Wipe", this);
    m_wipe->setGeometry(4, bottom, 50, 24);
    m_autoWipe = MakeBox(this, "Auto-wipe after", 64, bottom + 2, 110);
    m_wipeCount = MakeEdit(this, "AutoWipeCount", 176, bottom + 2, 44);
    m_unit = new QComboBox(this);
    m_unit->addItems({"Hits", "Instr", "msec"});
    m_unit->setGeometry(224, bottom + 1, 60, 22);

    // clicked comes from the user and not from setChecked, so Push can set these boxes without
    // blocking their signals.
    for (QCheckBox* b : {m_instructions, m_read, m_write, m_auto, m_green})
        connect(b, &QCheckBox::clicked, this, [this] { DrawHitmap(); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { TabChanged(tab); });
    // activated is emitted for a user's choice only, also when the same entry is chosen again, and
    // not for setCurrentIndex.
    connect(m_zoom, &QComboBox::activated, this, [this](int zoom) {
        Pull();
        m_model.ZoomChanged(zoom);
        Push();
        DrawHitmap();
    });
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int p) {
        Pull();
        if (!m_model.ScrollTo(p)) {
            // The model refused the position, so the bar goes back to the model's own. Without the
            // blocker setValue would enter this handler again.
            const QSignalBlocker block(m_scroll);
            m_scroll->setValue(m_model.ScrollPosition());
            return;
        }
        Push();
        DrawHitmap();
    });
    connect(m_minSlider, &QSlider::valueChanged, this, [this](int v) { ScaleMoved(false, v); });
    connect(m_maxSlider, &QSlider::valueChanged, this, [this](int v) { ScaleMoved(true, v); });
    connect(m_zero, &QSlider::valueChanged, this, [this] { DrawHitmap(); });
    connect(m_wipe, &QPushButton::clicked, this, [this] {
        m_model.WipeAll(m_app.m_hitCounts);
        DrawHitmap();
    });
    // These two only store the setting; the next drawing works with it.
    connect(m_autoWipe, &QCheckBox::clicked, this, [this] { Pull(); });
    connect(m_unit, &QComboBox::activated, this, [this] { Pull(); });

    // Redraws only when StartLostFocus returns true, while the limit fields below redraw each
    // time.
    BindNumberField(m_start, m_model.m_startText, [this](std::string&, const std::string& restore) {
        if (m_model.StartLostFocus(restore)) {
            Push();
            DrawHitmap();
        }
    });
    // ReadMin turns the text into a number and MinChanged applies it, the same call the slider
    // makes through ScaleMoved. Push then brings field and slider into step.
    BindNumberField(m_min, m_model.m_minText, [this](std::string&, const std::string& restore) {
        m_model.MinChanged(m_model.ReadMin(restore));
        Push();
        DrawHitmap();
    });
    BindNumberField(m_max, m_model.m_maxText, [this](std::string&, const std::string& restore) {
        m_model.MaxChanged(m_model.ReadMax(restore));
        Push();
        DrawHitmap();
    });
    BindNumberField(m_wipeCount, m_model.m_autoWipeText,
                    [this](std::string&, const std::string& restore) { m_model.AutoWipeLostFocus(restore); });
    // Leaving either field pulls both texts, so the statistics belong to the pair. Only fields
    // change here, so the map is not drawn again.
    for (QLineEdit* e : {m_from, m_to})
        OnFocusOut(static_cast<QWidget*>(e), [this] {
            Pull();
            m_model.UpdateRangeStats(m_app.m_hitCounts);
            Push();
        });
    BuildMenu();
}

// Searches by visible caption and returns null when no box has exactly this text.
QCheckBox* CHitmapView::Box(const char* text) const {
    for (QCheckBox* b : findChildren<QCheckBox*>())
        if (b->text() == text) return b;
    return nullptr;
}
// Field and Slider go by the object names given in the constructor and return null for an unknown
// one.
QLineEdit* CHitmapView::Field(const char* name) const { return findChild<QLineEdit*>(name); }
QSlider* CHitmapView::Slider(const char* name) const { return findChild<QSlider*>(name); }

QImage CHitmapView::MapImage() const {
    return PixelImage(m_model.m_mapBitmap, CHitmapModel::kSide, CHitmapModel::kSide);
}

// Prints the map as it was last drawn; it neither pulls nor draws. The picture is laid over the
// form at the map widget's own place.
PrintContent CHitmapView::PrintContents() {
    PrintContent c;
    PrintBlock form = FormFromWidget(*this);
    AddFormPicture(form, m_map->geometry(), MapImage());
    c.blocks.push_back(std::move(form));
    return c;
}

// Copies the form into the model without drawing. The sliders' limits and the scroll position are
// left out on purpose: they enter the model through MinChanged, MaxChanged and ScrollTo, which a
// plain copy would bypass.
void CHitmapView::Pull() {
    CHitmapModel::Settings& s = m_model.m_now;
    s.instructions = m_instructions->isChecked();
    s.read = m_read->isChecked();
    s.write = m_write->isChecked();
    s.autoMax = m_auto->isChecked();
    s.saturatedGreen = m_green->isChecked();
    s.zero = m_zero->value();
    // A combo box without a selection reports -1, and the zoom serves as a shift count, so it is
    // held at 0 or more. The tab and the unit get the same treatment.
    s.zoom = std::max(0, m_zoom->currentIndex());
    m_model.m_tab = std::max(0, m_tabs->currentIndex());
    m_model.m_startText = FieldText(m_start);
    m_model.m_minText = FieldText(m_min);
    m_model.m_maxText = FieldText(m_max);
    m_model.m_rangeFrom = FieldText(m_from);
    m_model.m_rangeTo = FieldText(m_to);
    m_model.m_autoWipe = m_autoWipe->isChecked();
    m_model.m_autoWipeUnit = std::max(0, m_unit->currentIndex());
    m_model.m_autoWipeText = FieldText(m_wipeCount);
}

// The counterpart of Pull, and wider than it: it also sets the scale sliders, the scroll bar, the
// result fields and the rulers.
void CHitmapView::Push() {
    const CHitmapModel::Settings& s = m_model.m_now;
    // These controls would otherwise answer the values set below with their change signals, and
    // the handlers would pull a form that is only half updated. The blockers lift themselves when
    // the method returns.
    const QSignalBlocker b1(m_tabs), b2(m_minSlider), b3(m_maxSlider), b4(m_zero), b5(m_scroll), b6(m_zoom);
    m_tabs->setCurrentIndex(m_model.m_tab);
    m_instructions->setChecked(s.instructions);
    // Tabs past tabGrom hide this box, but its tick is still pulled and pushed.
    m_instructions->setVisible(m_model.m_tab <= CHitmapModel::tabGrom);
    m_read->setChecked(s.read);
    m_write->setChecked(s.write);
    m_auto->setChecked(s.autoMax);
    m_green->setChecked(s.saturatedGreen);
    m_zero->setValue(s.zero);
    m_zoom->setCurrentIndex(s.zoom);
    m_minSlider->setValue(s.min);
    m_maxSlider->setValue(s.max);
    m_scroll->setValue(m_model.ScrollPosition());
    SetFieldText(m_start, m_model.m_startText);
    SetFieldText(m_min, m_model.m_minText);
    SetFieldText(m_max, m_model.m_maxText);
    SetFieldText(m_from, m_model.m_rangeFrom);
    SetFieldText(m_to, m_model.m_rangeTo);
    SetFieldText(m_wipeCount, m_model.m_autoWipeText);
    m_autoWipe->setChecked(m_model.m_autoWipe);
    m_unit->setCurrentIndex(m_model.m_autoWipeUnit);
    for (int i = 0; i < 3; ++i) {
        SetFieldText(m_totals[i], m_model.m_totals[i]);
        SetFieldText(m_maxima[i], m_model.m_maxima[i]);
    }
    for (int k = 0; k < 4; ++k) m_rulers[k]->setText(QString::fromStdString(m_model.m_rulers[k]));
}

// The common end of the handlers that change the picture, and what OnUpdate calls. The first Pull
// takes in text typed in a field that still has the focus.
void CHitmapView::DrawHitmap() {
    Pull();
    // The model keeps its start; the field only changes it when it loses the focus.
    m_model.m_startText = m_model.m_startText.empty() ? "0000" : m_model.m_startText;
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    m_model.Draw(m_app.m_hitCounts, m_app.Simulator().m_instructionCount, now);
    Push();
    // repaint paints at once, where update would only queue it, so the picture changes together
    // with the fields just pushed.
    m_map->repaint();
}

void CHitmapView::TabChanged(int tab) {
    // The controls still show the old tab's settings.
    const QSignalBlocker block(m_tabs);
    // The bar has already moved, and Pull would file the old settings under the new tab. Going
    // from tab 0 to 2, the bar is put back to 0, Pull stores under 0, TabChange(2) switches the
    // model, and Push sets the bar from the model. Unblocked, this line would call TabChanged
    // again.
    m_tabs->setCurrentIndex(m_model.m_tab);
    Pull();
    m_model.TabChange(tab);
    Push();
    update();
    DrawHitmap();
}

// The new value comes as the argument because Pull does not read the scale sliders. Push then
// rewrites the limit's text, which Pull had just taken in its old form.
void CHitmapView::ScaleMoved(bool isMax, int value) {
    Pull();
    if (isMax) m_model.MaxChanged(value);
    else m_model.MinChanged(value);
    Push();
    DrawHitmap();
}

// Passes map pixels, not cells, and whether Shift was held. A pick changes fields only, so a true
// result leads to Push without a drawing.
void CHitmapView::MapClicked(const QPoint& at, Qt::KeyboardModifiers keys) {
    Pull();
    if (m_model.Pick(m_app.m_hitCounts, at.x(), at.y(), keys & Qt::ShiftModifier)) Push();
}

// Gives the size of the frame, not of the view. Without a parent frame the decoration is unknown
// and the plain form size has to do.
QSize CHitmapView::FrameSizeForContent() const {
    // The form's size, or more where the font makes a box reach past it.
    const QSize form(458, 428);
    const CChildFrame* f = GetParentFrame();
    if (!f) return form;
    const QRect content = childrenRect();
    const QSize decoration = f->size() - size();
    // If the children reach to x = 459, the content needs 459 + 1 + 2 = 462 pixels; with 8 of
    // decoration that makes 470, which exceeds 458 and wins. Height is worked out separately in
    // the same way.
    return form.expandedTo(QSize(content.right() + 1 + kContentMargin, content.bottom() + 1 + kContentMargin) + decoration);
}

// The order counts: BuildRamp comes before the scale bitmap is read, and Push before DrawHitmap,
// whose Pull would otherwise replace the model's initial settings with those of the untouched
// controls.
void CHitmapView::OnInitialUpdate() {
    m_model.BuildRamp();
    m_scale->setPixmap(QPixmap::fromImage(PixelImage(m_model.m_scaleBitmap, 8, CHitmapModel::kSide)));
    Push();
    if (CChildFrame* f = GetParentFrame()) f->FitToView();
    DrawHitmap();
}

// Storing pulls first so that the file gets what the form shows. Loading pushes before it draws,
// or the Pull in DrawHitmap would overwrite the loaded settings with the old form.
void CHitmapView::Serialize(plat::CArchive& ar) {
    CView::Serialize(ar);
    if (ar.IsStoring()) Pull();
    m_model.Serialize(ar);
    if (ar.IsLoading()) {
        Push();
        DrawHitmap();
    }
}

}  // namespace kelvo
