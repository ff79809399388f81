#pragma once
// Printing a window: what a view gives (its rows, its fields or its picture) laid out on
// pages with a header line and page numbers.  The layout is kept as a list of drawing
// steps per page, so that the printer, the preview and a test draw the very same pages.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;
class QPaintDevice;
class QTreeWidget;
class QWidget;

namespace kelvo {

struct PrintCell {
    QString text;
    QColor color;  // invalid: black
};
using PrintRow = std::vector<PrintCell>;

// One field of a form, where the window shows it (in the view's pixels).
struct PrintField {
    QRect rect;
    QString text;
    bool boxed = false;  // an edit field or a list box, drawn in a frame
    int align = 0x0001 | 0x0080;  // Qt::AlignLeft | Qt::AlignVCenter
    QImage image;                 // a picture of the form instead of a text
};

// A part of what a window prints.  Blocks follow each other down the pages.
struct PrintBlock {
    enum Kind { Table, Form, Picture };
    Kind kind = Table;
    // Table: the column titles (may be empty) and every row; long tables go on over as
    // many pages as they need, the titles repeated on each.
    QStringList titles;
    std::vector<PrintRow> rows;
    // Form: the fields in the window's own places, scaled as one piece.
    std::vector<PrintField> fields;
    QSize formSize;
    // Picture: drawn at the largest whole-number scale that fits the page, with a colour
    // scale beside it when given (marks: a fraction of its height from the top, and a text).
    QImage image;
    QImage scale;
    std::vector<std::pair<double, QString>> scaleMarks;
    QStringList caption;  // lines under the picture
};

struct PrintContent {
    std::vector<PrintBlock> blocks;
};

// Every row of a list, its column titles and its items' text colours.
PrintBlock TableFromList(const QTreeWidget& list);
// The labels, edit fields, combo boxes and check boxes of a form as they stand, in their
// places.  Buttons are left out (they are commands, not what the window shows); lists
// are left out too, and are given as tables of their own.
PrintBlock FormFromWidget(const QWidget& form);
// Puts a picture into a form at its place (the view's pixels).  A form with pictures
// prints at a whole-number scale, so that each of their pixels prints the same size.
void AddFormPicture(PrintBlock& form, QRect rect, QImage image);

// The image with the fourth byte of every RGB32 pixel >FF, as Qt wants it: a zero there
// (pixel bytes as a bitmap file holds them) reads as transparent wherever a painter blends.
// Images of other formats come back as they are.
QImage OpaqueImage(const QImage& image);

// One drawing step of a page, in the device's coordinates of the printable area.
struct PrintStep {
    enum Kind { Text, Image, Frame, Line };
    Kind kind = Text;
    QRectF rect;
    QString text;
    QColor color;
    bool bold = false;
    int align = 0;  // Qt::Alignment for text
    double fontScale = 1;
    QImage image;
};
struct PrintPage {
    std::vector<PrintStep> steps;
    // The text of every step, in order: what a reader of the page finds on it.
    QStringList Texts() const;
};

struct PrintHeader {
    QString title;  // the window's title
    QString file;   // the document's file, or empty
    QString date;   // as the header shows it
};

// Lays the content out on pages of the given printable size (device pixels), with fonts
// measured on the device.
class CPrintLayout {
public:
    CPrintLayout(QPaintDevice& device, QSizeF pageSize);

    std::vector<PrintPage> Layout(const PrintContent& content, const PrintHeader& header) const;
    // Draws one page with a painter open on the device.
    void Paint(QPainter& p, const PrintPage& page) const;

private:
    QPaintDevice& m_device;
    QSizeF m_page;
    QFont m_font;
};

}  // namespace kelvo
