#pragma once
// Pictures of printed pages for the printing tests: where a point of the printable area
// lies on a picture of the page (the preview's or a rendered one), and how far the page's
// pictures on it keep the colours of their own pixels.
#include "kelvo/ui/PrintLayout.h"

#include <QApplication>
#include <QImage>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelvo::test {

// Where a point of the printable area (the printer's device pixels) lies on a picture of
// the page: the paper's top left corner on it, and its pixels per device pixel.
struct PageGeometry {
    QPointF paper;
    double scale = 1;
    QPointF margin;  // the printable area's corner on the paper, in device pixels
    QPointF At(QPointF device) const { return paper + (device + margin) * scale; }
    QPointF Device(QPointF pixel) const { return (pixel - paper) / scale - margin; }
};

inline PageGeometry GeometryOf(const QPrinter& printer, QPointF paper, double paperWidth) {
    const QRectF full = printer.pageLayout().fullRectPixels(printer.resolution());
    PageGeometry g;
    g.paper = paper;
    g.scale = paperWidth / full.width();
    g.margin = printer.pageLayout().paintRectPixels(printer.resolution()).topLeft();
    return g;
}

// The preview's first page as the widget shows it, the whole page in view.
inline QImage PreviewPicture(QPrintPreviewWidget& w) {
    w.setViewMode(QPrintPreviewWidget::SinglePageView);
    w.fitInView();
    w.updatePreview();
    QApplication::processEvents();
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The paper in a picture of the preview: the white rectangle on the grey ground.
inline QRect PaperIn(const QImage& shot) {
    QRect paper;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) paper |= QRect(x, y, 1, 1);
    return paper;
}

inline bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
inline QString Rgb(QRgb c) { return QString::asprintf("#%06X", c & 0xFFFFFF); }

// Every pixel of a page picture that lies over one of the page's pictures has the colour
// of the picture's own pixels there: within the colours of those around it (a shrunk
// picture may blend neighbours, nothing more), and a small tolerance.  Gives the number
// of pixels compared and the first few that differ.
inline int PicturesOff(const QImage& page, const PageGeometry& g, const PrintPage& printed, int* compared,
                QStringList* first) {
    constexpr int kTolerance = 24;
    int off = 0;
    for (const PrintStep& s : printed.steps) {
        if (s.kind != PrintStep::Image) continue;
        const double k = s.rect.width() / s.image.width();
        const QImage src = s.image.convertToFormat(QImage::Format_RGB32);
        // The neighbours one and a half page pixels away, so that the page's rounding of
        // where a picture pixel starts is no fault.
        const int reach = static_cast<int>(std::ceil(1.5 / (g.scale * k)));
        const QRectF on(g.At(s.rect.topLeft()), g.At(s.rect.bottomRight()));
        for (int y = static_cast<int>(std::ceil(on.top())) + 1; y < static_cast<int>(on.bottom()) - 1; ++y)
            for (int x = static_cast<int>(std::ceil(on.left())) + 1; x < static_cast<int>(on.right()) - 1; ++x) {
                const QPointF d = (g.Device(QPointF(x + 0.5, y + 0.5)) - s.rect.topLeft()) / k;
                const int sx = std::clamp(static_cast<int>(d.x()), 0, src.width() - 1);
                const int sy = std::clamp(static_cast<int>(d.y()), 0, src.height() - 1);
                int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
                for (int ny = std::max(0, sy - reach); ny <= std::min(src.height() - 1, sy + reach); ++ny)
                    for (int nx = std::max(0, sx - reach); nx <= std::min(src.width() - 1, sx + reach); ++nx) {
                        const QRgb c = src.pixel(nx, ny);
                        const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
                        for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
                    }
                const QRgb c = page.pixel(x, y);
                const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
                bool fits = true;
                for (int i = 0; i < 3; ++i) fits = fits && v[i] >= lo[i] - kTolerance && v[i] <= hi[i] + kTolerance;
                ++*compared;
                if (fits) continue;
                if (++off <= 5)
                    *first << QString("(%1,%2) is %3, picture %4").arg(x).arg(y).arg(Rgb(c), Rgb(src.pixel(sx, sy)));
            }
    }
    return off;
}

}  // namespace kelvo::test
