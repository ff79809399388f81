#pragma once
// The program's own icon set: small SVG pictures in the Qt resource file, drawn by a
// reader of the few SVG elements the set uses (no SVG module is needed at run time).
#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace kelvo {

// Draws an SVG picture into a transparent pixmap of the given size.  Elements: svg
// (viewBox), g, rect (rx), circle, ellipse, line, polyline, polygon, path (M L H V Z and
// their relative forms), text; attributes fill, stroke, stroke-width, stroke-linecap,
// stroke-linejoin, opacity, font-size, font-weight, font-family, text-anchor, on the element
// or inherited from a g.  Anything else is passed over.
QPixmap RenderSvg(const QByteArray& svg, QSize size);

// An icon from the set by its name ("run", "step"...), drawn at the usual sizes; a null
// icon when the set has no picture of that name.
QIcon SetIcon(const QString& name);

// The program icon of "kelvo", "quorin" or "sporwyn".
QIcon ProgramIcon(const QString& program);

}  // namespace kelvo
