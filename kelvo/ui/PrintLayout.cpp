/*
 * Turns what a window shows into pages. TableFromList and FormFromWidget gather blocks from
 * widgets; CPrintLayout::Layout measures the blocks with the device's font metrics and writes
 * positioned drawing steps down one page after another; Paint replays those steps without
 * measuring again. A page must therefore be painted at the resolution it was laid out for. Headers
 * and page numbers come in a last pass, as they need the final page count.
 */
#include "kelvo/ui/PrintLayout.h"

#include "kelvo/resources/FixedFont.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPainter>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace kelvo {

namespace {

// Form fields are measured in screen pixels. The device's dpi over this value gives their natural
// size, so at 600 dpi one form pixel becomes 6.25 device pixels.
constexpr double kScreenDpi = 96;
// Table text may shrink to fit a wide table on the paper, but not below this.
constexpr double kSmallestTable = 0.6;
constexpr int kLeftMiddle = Qt::AlignLeft | Qt::AlignVCenter;

// The form ends under its lowest field: the room of lists and panes below goes to their
// own blocks.
void FitForm(PrintBlock& b) {
    QRect used;
    for (const PrintField& f : b.fields) used |= f.rect;
    // QRect::right() is left + width - 1, so a field at 10 that is 100 wide gives 109 and a form
    // width of 110. The size runs from the view's corner, which keeps the left and top margins.
    // With no fields it is 1 by 1.
    b.formSize = QSize(std::max(used.right() + 1, 1), std::max(used.bottom() + 1, 1));
}

}  // namespace

QImage OpaqueImage(const QImage& image) {
    if (image.format() != QImage::Format_RGB32) return image;
    QImage out;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Opaque rows cost nothing. The first row that is not brings the one copy, and an image
        // without such a row is returned as it came.
        if (std::all_of(row, row + image.width(), [](QRgb c) { return qAlpha(c) == 0xFF; })) continue;
        // A copy of its own: the image may stand on pixels that are not its to change.
        if (out.isNull()) out = image.copy();
        auto* put = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Only the top byte changes: 00336699 becomes FF336699.
        for (int x = 0; x < image.width(); ++x) put[x] |= 0xFF000000u;
    }
    return out.isNull() ? image : out;
}

QStringList PrintPage::Texts() const {
    QStringList out;
    for (const PrintStep& s : steps)
        if (s.kind == PrintStep::Text) out << s.text;
    return out;
}

PrintBlock TableFromList(const QTreeWidget& list) {
    PrintBlock b;
    b.kind = PrintBlock::Table;
    const int columns = list.columnCount();
    if (const QTreeWidgetItem* h = list.headerItem(); h && !list.isHeaderHidden())
        for (int c = 0; c < columns; ++c) b.titles << h->text(c);
    // Top-level items only; items below them are not walked.
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        PrintRow row;
        for (int c = 0; c < columns; ++c) {
            // An item without a colour of its own has a NoBrush foreground. The invalid colour
            // given for it is drawn black by Paint.
            const QBrush fg = item->foreground(c);
            row.push_back({item->text(c), fg.style() == Qt::NoBrush ? QColor() : fg.color()});
        }
        b.rows.push_back(std::move(row));
    }
    return b;
}

PrintBlock FormFromWidget(const QWidget& form) {
    PrintBlock b;
    b.kind = PrintBlock::Form;
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        // Asked relative to the form, so a form that is not on the screen itself still gives its
        // fields, while those on a hidden page are dropped.
        if (!w->isVisibleTo(&form)) continue;
        // In-place editors and the parts of lists and combo boxes belong to them.
        bool inside = false;
        // Only ancestors are tested, so a combo box itself is kept while the line edit within it
        // is not.
        for (const QWidget* p = w->parentWidget(); p && p != &form; p = p->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p)) inside = true;
        if (inside) continue;
        PrintField f;
        f.rect = QRect(w->mapTo(&form, QPoint(0, 0)), w->size());
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            if (const QPixmap pm = l->pixmap(); !pm.isNull()) {
                f.image = pm.toImage();
                b.fields.push_back(std::move(f));
                continue;
            }
            if (l->text().isEmpty()) continue;
            f.text = l->text();
            f.align = static_cast<int>(l->alignment());
            // Without a vertical flag the text would be drawn at the top of its place.
            if (!(f.align & Qt::AlignVertical_Mask)) f.align |= Qt::AlignVCenter;
        } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            f.text = e->text();
            f.boxed = true;
        } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
            f.text = c->currentText();
            f.boxed = true;
        } else if (auto* t = qobject_cast<const QTabBar*>(w)) {
            if (t->currentIndex() < 0) continue;
            // Just the chosen tab is given, so its own rectangle replaces that of the whole bar.
            f.rect = QRect(w->mapTo(&form, t->tabRect(t->currentIndex()).topLeft()), t->tabRect(t->currentIndex()).size());
            f.text = t->tabText(t->currentIndex());
            f.boxed = true;
        } else if (auto* x = qobject_cast<const QCheckBox*>(w)) {
            f.text = (x->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + x->text();
        } else {
            continue;
        }
        b.fields.push_back(std::move(f));
    }
    FitForm(b);
    return b;
}

void AddFormPicture(PrintBlock& form, QRect rect, QImage image) {
    PrintField f;
    f.rect = rect;
    f.image = std::move(image);
    form.fields.push_back(std::move(f));
    // The picture may reach further right or down than the fields so far.
    FitForm(form);
}

CPrintLayout::CPrintLayout(QPaintDevice& device, QSizeF pageSize)
    : m_device(device), m_page(pageSize), m_font(FixedFont()) {
    // The base size for measuring and drawing; each fontScale is a share of it.
    m_font.setPointSizeF(9);
}

std::vector<PrintPage> CPrintLayout::Layout(const PrintContent& content, const PrintHeader& header) const {
    const QFontMetricsF fm(m_font, &m_device);
    QFont boldFont = m_font;
    boldFont.setBold(true);
    const QFontMetricsF bold(boldFont, &m_device);
    const double line = fm.lineSpacing();
    const double width = m_page.width();
    const double top = line * 2;                         // under the header line
    const double bottom = m_page.height() - line * 1.5;  // above the page number
    // At least one line, so that the form scale divided out of it stays above zero on a very low
    // page.
    const double bodyHeight = std::max(line, bottom - top);

    // One page exists from the start, so empty content still gives a page with header and number.
    std::vector<PrintPage> pages(1);
    std::vector<PrintStep>* out = &pages.back().steps;
    double y = top;
    auto text = [&](QRectF r, const QString& s, QColor color = {}, int align = kLeftMiddle, bool isBold = false,
                    double scale = 1) {
        PrintStep st;
        st.kind = PrintStep::Text;
        st.rect = r;
        st.text = s;
        st.color = color;
        st.align = align;
        st.bold = isBold;
        st.fontScale = scale;
        out->push_back(std::move(st));
    };
    auto step = [&](PrintStep::Kind kind, QRectF r, QImage image = {}) {
        PrintStep st;
        st.kind = kind;
        st.rect = r;
        // Opaque, or the preview (which blends) would show it transparent where the
        // printer prints it whole.
        st.image = OpaqueImage(image);
        out->push_back(std::move(st));
    };
    auto newPage = [&] {
        pages.emplace_back();
        // emplace_back may move the pages in memory, so the pointer must be taken again before the
        // next step is written.
        out = &pages.back().steps;
        y = top;
    };

    bool first = true;
    for (const PrintBlock& b : content.blocks) {
        if (!first) y += line / 2;
        first = false;
        if (b.kind == PrintBlock::Table) {
            std::size_t columns = static_cast<std::size_t>(b.titles.size());
            // Rows may be longer than the titles or than each other; the longest sets the number
            // of columns, so widths[c] below stays in range.
            for (const PrintRow& r : b.rows) columns = std::max(columns, r.size());
            if (columns == 0) continue;
            const double gap = fm.averageCharWidth() * 2;
            std::vector<double> widths(columns, 0);
            for (std::size_t c = 0; c < static_cast<std::size_t>(b.titles.size()); ++c)
                widths[c] = bold.horizontalAdvance(b.titles[static_cast<qsizetype>(c)]);
            for (const PrintRow& r : b.rows)
                for (std::size_t c = 0; c < r.size(); ++c)
                    widths[c] = std::max(widths[c], fm.horizontalAdvance(r[c].text));
            // Starts one gap short, as n columns have n - 1 gaps: widths of 100 and 50 with a gap
            // of 10 make 160. On paper 120 wide the scale is then 0.75; on 80 it would be 0.5 and
            // is held at 0.6.
            double total = -gap;
            for (double w : widths) total += w + gap;
            const double scale = total > width ? std::max(kSmallestTable, width / total) : 1.0;
            const double rowHeight = line * scale;
            std::vector<double> xs(columns, 0);
            for (std::size_t c = 1; c < columns; ++c) xs[c] = xs[c - 1] + (widths[c - 1] + gap) * scale;
            auto cellRect = [&](std::size_t c) {
                // The last column takes what is left of the page width, and a column that starts
                // past the edge gets width 0.
                const double right = c + 1 < columns ? xs[c + 1] : width;
                return QRectF(xs[c], y, std::max(0.0, right - xs[c]), rowHeight);
            };
            auto titles = [&] {
                if (b.titles.isEmpty()) return;
                for (std::size_t c = 0; c < static_cast<std::size_t>(b.titles.size()); ++c)
                    text(cellRect(c), b.titles[static_cast<qsizetype>(c)], {}, kLeftMiddle, true, scale);
                y += rowHeight;
                step(PrintStep::Line, QRectF(0, y, width, 0));
                y += rowHeight / 4;
            };
            // The titles take a row and a quarter, so 2.25 keeps them together with the first row.
            // At the top of a page another page would give no more room, hence y > top.
            if (y + rowHeight * (b.titles.isEmpty() ? 1 : 2.25) > bottom && y > top) newPage();
            titles();
            for (const PrintRow& r : b.rows) {
                if (y + rowHeight > bottom) {
                    newPage();
                    titles();
                }
                for (std::size_t c = 0; c < r.size(); ++c)
                    text(cellRect(c), r[c].text, r[c].color, kLeftMiddle, false, scale);
                y += rowHeight;
            }
        } else if (b.kind == PrintBlock::Form) {
            // A form that never went through FitForm still has QSize's invalid default.
            if (b.formSize.isEmpty()) continue;
            const double fw = b.formSize.width(), fh = b.formSize.height();
            // The form at the size it has on the screen, smaller when the paper is.
            double s = std::min(m_device.logicalDpiX() / kScreenDpi, width / fw);
            // All fields go on one page. With the height held to the body, the form fits whole on
            // a fresh page even when it does not fit under the blocks before it.
            s = std::min(s, bodyHeight / fh);
            const bool pictures = std::any_of(b.fields.begin(), b.fields.end(),
                                              [](const PrintField& f) { return !f.image.isNull(); });
            // 5.4 becomes 5. Below 1 the fraction stays, as floor would make the form vanish.
            if (pictures && s >= 1) s = std::floor(s);
            if (y + fh * s > bottom && y > top) newPage();
            for (const PrintField& f : b.fields) {
                const QRectF r(f.rect.x() * s, y + f.rect.y() * s, f.rect.width() * s, f.rect.height() * s);
                if (!f.image.isNull()) {
                    // The picture's own pixels at the scale, in the place's top left corner.
                    step(PrintStep::Image, QRectF(r.topLeft(), QSizeF(f.image.size()) * s), f.image);
                    continue;
                }
                const double pad = f.boxed ? fm.averageCharWidth() / 2 : 0;
                const double advance = fm.horizontalAdvance(f.text);
                // Text shrinks to nine tenths of the field's height, then to its width: a text 200
                // wide in a box of 110 with 5 of padding on each side gets 100 / 200 = 0.5.
                double scale = std::min(1.0, r.height() * 0.9 / line);
                if (advance > 0) scale = std::min(scale, (r.width() - 2 * pad) / advance);
                // This also keeps the scale above zero where the padding leaves no width, since a
                // font size must be positive.
                scale = std::max(scale, 0.3);
                if (f.boxed) step(PrintStep::Frame, r);
                text(r.adjusted(pad, 0, -pad, 0), f.text, {}, f.align, false, scale);
            }
            y += fh * s;
        } else {
            if (b.image.isNull()) continue;
            const double iw = b.image.width(), ih = b.image.height();
            const double gap = fm.averageCharWidth() * 2;
            double marksWidth = 0;
            for (const auto& m : b.scaleMarks) marksWidth = std::max(marksWidth, fm.horizontalAdvance(m.second));
            // Two caption lines take 2.5 lines of height, the half being the space under the
            // picture.
            const double captionHeight = line * (b.caption.size() + (b.caption.isEmpty() ? 0 : 0.5));
            const double sw = b.scale.isNull() ? 0 : b.scale.width();
            const double tallest = std::max(ih, double(b.scale.height()));
            // Whole device pixels per picture pixel, as many as the paper holds, so that
            // every pixel of the picture prints the same size.
            const double fitW = (width - (sw > 0 ? 2 * gap + marksWidth : 0)) / (iw + sw);
            const double fitH = (bodyHeight - captionHeight) / tallest;
            double k = std::floor(std::min(fitW, fitH));
            // The picture has more pixels than the room has device pixels, so it shrinks by a
            // fraction. The 0.01 keeps the size positive when the caption leaves no height.
            if (k < 1) k = std::max(0.01, std::min(fitW, fitH));
            if (y + tallest * k + captionHeight > bottom && y > top) newPage();
            step(PrintStep::Image, QRectF(0, y, iw * k, ih * k), b.image);
            if (sw > 0) {
                const double sx = iw * k + gap, sh = b.scale.height() * k;
                step(PrintStep::Image, QRectF(sx, y, sw * k, sh), b.scale);
                // A mark of 0.25 on a scale 200 high lies at 50; with lines of 20 the label's box
                // starts at 40, which centres the text on the mark.
                for (const auto& [at, label] : b.scaleMarks)
                    text(QRectF(sx + sw * k + gap / 2, y + at * sh - line / 2, marksWidth + gap, line), label);
            }
            y += tallest * k + (b.caption.isEmpty() ? 0 : line / 2);
            for (const QString& c : b.caption) {
                text(QRectF(0, y, width, line), c);
                y += line;
            }
        }
    }

    // The header and the page number on every page, now that the count is known.
    const int count = static_cast<int>(pages.size());
    QString left = header.title;
    if (!header.file.isEmpty()) left += QStringLiteral("    ") + header.file;
    // The date gets its full width plus some space, and the title and file only what is left of
    // the line.
    const double dateWidth = fm.horizontalAdvance(header.date) + fm.averageCharWidth() * 2;
    for (int i = 0; i < count; ++i) {
        std::vector<PrintStep> frame;
        // From here text writes into this page's frame, no longer into the last body page.
        out = &frame;
        text(QRectF(0, 0, std::max(0.0, width - dateWidth), line), left, {}, kLeftMiddle, true);
        text(QRectF(width - dateWidth, 0, dateWidth, line), header.date, {}, Qt::AlignRight | Qt::AlignVCenter);
        step(PrintStep::Line, QRectF(0, line * 1.25, width, 0));
        std::vector<PrintStep>& body = pages[static_cast<std::size_t>(i)].steps;
        // Header, body, page number: Texts returns them in this order. The body's steps are moved,
        // as they hold strings and images and are replaced by the frame right after.
        frame.insert(frame.end(), std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
        text(QRectF(0, m_page.height() - line, width, line), QStringLiteral("Page %1 of %2").arg(i + 1).arg(count), {},
             Qt::AlignHCenter | Qt::AlignVCenter);
        body = std::move(frame);
    }
    return pages;
}

void CPrintLayout::Paint(QPainter& p, const PrintPage& page) const {
    p.save();
    // Enlarged picture pixels keep hard edges instead of being blended with their neighbours.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A PDF would otherwise hold the pictures as JPEG, whose ringing blurs every edge of
    // the pixels printed large.
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    for (const PrintStep& s : page.steps) {
        switch (s.kind) {
        case PrintStep::Text: {
            QFont f = m_font;
            f.setBold(s.bold);
            // Layout chose the scale against this same base size, so the text comes out at the
            // width it allowed for.
            f.setPointSizeF(m_font.pointSizeF() * s.fontScale);
            p.setFont(f);
            p.setPen(s.color.isValid() ? s.color : QColor(Qt::black));
            p.drawText(s.rect, s.align | Qt::TextSingleLine, s.text);
            break;
        }
        case PrintStep::Image: p.drawImage(s.rect, s.image); break;
        case PrintStep::Frame:
            // A pen of width 0 is cosmetic: one device pixel wide at any resolution.
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(s.rect);
            break;
        case PrintStep::Line:
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(s.rect.topLeft(), s.rect.topRight());
            break;
        }
    }
    p.restore();
}

}  // namespace kelvo
