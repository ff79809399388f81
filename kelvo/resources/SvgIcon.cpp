/*
 * Turns SVG text into pixmaps in one forward pass of an XML reader. RenderSvg keeps a stack of
 * styles: a start tag copies the top one, TakeStyle lays the tag's attributes over it, and svg and
 * g push the result for what they contain, while other elements go to Draw. Draw builds one
 * painter path per element, with Numbers and PathData reading the coordinate text, then fills and
 * strokes it. SetIcon feeds pictures from the resources through this, once for each pixmap size.
 */
#include "kelvo/resources/SvgIcon.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

// The resources live in a static library: the program makes them known once.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace kelvo {

namespace {

struct Style {
    QString fill = "black", stroke = "none", cap = "butt", join = "miter", weight = "normal",
            family = "sans-serif", anchor = "start";
    double strokeWidth = 1, opacity = 1, fontSize = 10;
};

// An absent attribute leaves its field alone, so s has to come in as a copy of the enclosing
// style: that is how inheritance works here.
void TakeStyle(const QXmlStreamAttributes& a, Style& s) {
    auto text = [&](const char* name, QString& out) {
        if (a.hasAttribute(name)) out = a.value(name).toString();
    };
    auto number = [&](const char* name, double& out) {
        if (a.hasAttribute(name)) out = a.value(name).toDouble();
    };
    text("fill", s.fill);
    text("stroke", s.stroke);
    text("stroke-linecap", s.cap);
    text("stroke-linejoin", s.join);
    text("font-weight", s.weight);
    text("font-family", s.family);
    text("text-anchor", s.anchor);
    number("stroke-width", s.strokeWidth);
    number("opacity", s.opacity);
    number("font-size", s.fontSize);
}

// Picks out the numbers and skips whatever stands between them, so separators need no handling,
// and a sign also starts a new number: "0,0 24-3" gives 0, 0, 24 and -3.
std::vector<double> Numbers(const QString& text) {
    static const QRegularExpression number(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)");
    std::vector<double> out;
    for (auto it = number.globalMatch(text); it.hasNext();) out.push_back(it.next().captured().toDouble());
    return out;
}

// Numbers pile up in args until the next letter, and only then does run() draw them for the
// command before it. "M2 3h4v5z" moves to (2,3) on reading h, draws to (6,3) on v and to (6,8) on
// z, then closes back to (2,3).
QPainterPath PathData(const QString& d) {
    static const QRegularExpression token(R"([MmLlHhVvZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)");
    QPainterPath path;
    QPointF at, start;
    QChar command = 'M';
    std::vector<double> args;
    auto run = [&] {
        const bool rel = command.isLower();
        const QChar c = command.toUpper();
        std::size_t need = c == 'H' || c == 'V' ? 1 : 2;
        // One command may carry several sets of numbers, each drawn in turn from where the last
        // one ended; an incomplete set at the end is dropped.
        for (std::size_t i = 0; i + need <= args.size(); i += need) {
            QPointF p = at;
            if (c == 'H') p.setX(rel ? at.x() + args[i] : args[i]);
            else if (c == 'V') p.setY(rel ? at.y() + args[i] : args[i]);
            else p = rel ? at + QPointF(args[i], args[i + 1]) : QPointF(args[i], args[i + 1]);
            // The points after a move's first are lines.
            if (c == 'M' && i == 0) {
                path.moveTo(p);
                start = p;
            } else {
                path.lineTo(p);
            }
            at = p;
        }
        args.clear();
    };
    for (auto it = token.globalMatch(d); it.hasNext();) {
        const QString t = it.next().captured();
        if (t[0].isLetter()) {
            run();
            command = t[0];
            if (command.toUpper() == 'Z') {
                path.closeSubpath();
                // Closing brings the pen back to the subpath's first point, and a relative command
                // after it counts from there.
                at = start;
            }
        } else {
            args.push_back(t.toDouble());
        }
    }
    // The last command has no letter after it to set off its drawing.
    run();
    return path;
}

void Draw(QPainter& p, const QString& element, const QXmlStreamAttributes& a, const Style& s,
          const QString& text) {
    auto num = [&](const char* name) { return a.value(name).toDouble(); };
    QPainterPath path;
    if (element == "rect") {
        const QRectF r(num("x"), num("y"), num("width"), num("height"));
        const double rx = a.hasAttribute("rx") ? num("rx") : 0;
        // Without ry the corners take rx both ways; without either they are square.
        path.addRoundedRect(r, rx, a.hasAttribute("ry") ? num("ry") : rx);
    } else if (element == "circle") {
        path.addEllipse(QPointF(num("cx"), num("cy")), num("r"), num("r"));
    } else if (element == "ellipse") {
        path.addEllipse(QPointF(num("cx"), num("cy")), num("rx"), num("ry"));
    } else if (element == "line") {
        path.moveTo(num("x1"), num("y1"));
        path.lineTo(num("x2"), num("y2"));
    } else if (element == "polyline" || element == "polygon") {
        const std::vector<double> v = Numbers(a.value("points").toString());
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
            if (i == 0) path.moveTo(v[0], v[1]);
            else path.lineTo(v[i], v[i + 1]);
        }
        if (element == "polygon") path.closeSubpath();
    } else if (element == "path") {
        path = PathData(a.value("d").toString());
    } else if (element == "text") {
        // Laid out sixteen times as large and scaled back: font sizes of a few units of the
        // picture are below what a font can be set to.
        QFont font(s.family);
        // Pixel sizes are whole numbers of at least 1, so the enlargement also keeps fractions: a
        // font size of 2.5 becomes 40.
        font.setPixelSize(std::max(1, qRound(s.fontSize * 16)));
        font.setBold(s.weight == "bold");
        const QFontMetricsF m(font);
        // The position is enlarged with the font, since the whole path is shrunk afterwards: x = 8
        // is laid out at 128 and comes back to 8.
        double x = num("x") * 16;
        const double width = m.horizontalAdvance(text);
        if (s.anchor == "middle") x -= width / 2;
        else if (s.anchor == "end") x -= width;
        path.addText(QPointF(x, num("y") * 16), font, text);
        QTransform shrink;
        shrink.scale(1.0 / 16, 1.0 / 16);
        path = shrink.map(path);
    } else {
        return;
    }
    // The painter keeps the opacity of the element before, so each element sets its own.
    p.setOpacity(s.opacity);
    // Fill is black unless the picture says otherwise, so lines and polylines are kept out here; a
    // polyline would otherwise come out as a solid area.
    if (s.fill != "none" && element != "line" && element != "polyline") p.fillPath(path, QColor(s.fill));
    if (s.stroke != "none") {
        QPen pen{QColor(s.stroke)};
        pen.setWidthF(s.strokeWidth);
        pen.setCapStyle(s.cap == "round" ? Qt::RoundCap : s.cap == "square" ? Qt::SquareCap : Qt::FlatCap);
        pen.setJoinStyle(s.join == "round" ? Qt::RoundJoin : s.join == "bevel" ? Qt::BevelJoin : Qt::MiterJoin);
        p.strokePath(path, pen);
    }
}

}  // namespace

QPixmap RenderSvg(const QByteArray& svg, QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QXmlStreamReader xml(svg);
    // The bottom entry holds the defaults and is never popped, so back() below is valid even for
    // unbalanced tags.
    std::vector<Style> styles{Style{}};
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("svg") || xml.name() == QLatin1String("g"))
                if (styles.size() > 1) styles.pop_back();
            continue;
        }
        if (t != QXmlStreamReader::StartElement) continue;
        const QString element = xml.name().toString();
        const QXmlStreamAttributes a = xml.attributes();
        Style s = styles.back();
        TakeStyle(a, s);
        if (element == "svg") {
            const std::vector<double> box = Numbers(a.value("viewBox").toString());
            if (box.size() == 4 && box[2] > 0 && box[3] > 0) {
                // Scaling comes first, so the shift after it counts in picture units. A viewBox of
                // "0 0 24 24" drawn at 48 pixels scales by 2.
                p.scale(size.width() / box[2], size.height() / box[3]);
                p.translate(-box[0], -box[1]);
            }
            styles.push_back(s);
        } else if (element == "g") {
            styles.push_back(s);
        } else if (element == "text") {
            // This reads past the closing tag of the text, so the loop never sees it. A child
            // element inside the text is an error to the reader, and the loop then ends with what
            // is drawn so far.
            Draw(p, element, a, s, xml.readElementText());
        } else {
            Draw(p, element, a, s, QString());
        }
    }
    p.end();
    return pm;
}

QIcon SetIcon(const QString& name) {
    InitIconResources();
    QFile file(":/icons/" + name + ".svg");
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray svg = file.readAll();
    QIcon icon;
    // Each size is drawn from the shapes rather than scaled from another pixmap, which keeps small
    // icons sharp.
    for (int s : {16, 22, 24, 32, 48, 64}) icon.addPixmap(RenderSvg(svg, QSize(s, s)));
    return icon;
}

QIcon ProgramIcon(const QString& program) { return SetIcon(program); }

}  // namespace kelvo
