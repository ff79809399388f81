// Printing a window: pages laid out from what the view gives, and the same pages on a
// PDF printer.
#include "QtApp.h"
#include "kelvo/ui/PrintCommands.h"
#include "kelvo/ui/PrintLayout.h"
#include "kelvo/ui/View.h"
#include "kelvo/ui/tests/PagePicture.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace kelvo;

// A page of A4 paper at 100 dots per inch, a device that a test can look at.
QImage Paper() {
    QImage page(827, 1169, QImage::Format_RGB32);
    // 3937 dots per metre is 100 per inch (3937 * 0.0254 = 99.9998). A font sized in points takes
    // its pixels from this, so it is set before a layout measures on the image.
    page.setDotsPerMeterX(3937);
    page.setDotsPerMeterY(3937);
    page.fill(Qt::white);
    return page;
}

// Cell texts name their place, so that a test can find a cell again on the page: Rows(2, 2) gives
// r0c0, r0c1, r1c0 and r1c1 under Col0 and Col1. A count of 0 leaves the titles without rows.
PrintBlock Rows(int count, int columns = 3) {
    PrintBlock b;
    for (int c = 0; c < columns; ++c) b.titles << QString("Col%1").arg(c);
    for (int r = 0; r < count; ++r) {
        PrintRow row;
        for (int c = 0; c < columns; ++c) row.push_back({QString("r%1c%2").arg(r).arg(c), {}});
        b.rows.push_back(row);
    }
    return b;
}

// The number of pages a PDF file holds, from its page objects.
int PdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray data = f.readAll();
    // [^s] keeps the page tree's /Type /Pages out of the count. Latin-1 turns each byte into one
    // character, so the binary streams in between cannot upset the conversion.
    return static_cast<int>(QString::fromLatin1(data).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

class PrintLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
    PrintHeader header{"Memory1", "/tmp/x.bps", "24.12.26 17:00"};
};

TEST_F(PrintLayoutTest, EveryRowPrintsOnceInOrderWithTitlesHeaderAndPageNumbersOnEachPage) {
    QImage paper = Paper();
    CPrintLayout layout(paper, paper.size());
    for (int count : {0, 1, 40, 500}) {
        PrintContent c;
        c.blocks.push_back(Rows(count));
        const std::vector<PrintPage> pages = layout.Layout(c, header);
        ASSERT_FALSE(pages.empty());
        if (count == 500) {
            EXPECT_GT(pages.size(), 5u);
        }
        // Counts on across the pages, not from 0 on each: if one page ends with r49c0, the next
        // must begin with r50c0. A row lost, repeated or swapped at a page break thus shows.
        int next = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const QStringList texts = pages[i].Texts();
            EXPECT_EQ(texts.value(0), "Memory1    /tmp/x.bps");
            EXPECT_EQ(texts.value(1), "24.12.26 17:00");
            EXPECT_EQ(texts.last(), QString("Page %1 of %2").arg(i + 1).arg(pages.size()));
            EXPECT_EQ(texts.count("Col1"), 1) << "page " << i;
            for (const QString& t : texts)
                if (t.startsWith('r') && t.endsWith("c0")) {
                    EXPECT_EQ(t, QString("r%1c0").arg(next++));
                }
            // Nothing runs off the paper.
            for (const PrintStep& s : pages[i].steps) {
                EXPECT_LE(s.rect.bottom(), paper.height() + 0.01) << s.text.toStdString();
                EXPECT_LE(s.rect.right(), paper.width() + 0.01) << s.text.toStdString();
            }
        }
        EXPECT_EQ(next, count);
    }
}

TEST_F(PrintLayoutTest, PaintingAPageInksEveryTextWhereTheLayoutPutItAndInItsColour) {
    QImage paper = Paper();
    CPrintLayout layout(paper, paper.size());
    PrintContent c;
    PrintBlock b = Rows(30);
    b.rows[5][1].color = QColor(0, 0, 255);
    c.blocks.push_back(b);
    const PrintPage page = layout.Layout(c, header).front();
    QPainter p(&paper);
    layout.Paint(p, page);
    p.end();
    int texts = 0;
    for (const PrintStep& s : page.steps) {
        if (s.kind != PrintStep::Text || s.text.isEmpty()) continue;
        ++texts;
        bool inked = false, blue = false;
        // Rounded outwards to whole pixels so that no ink at the edge is missed, then cut to the
        // image, since pixelColor needs coordinates inside it. A QRect's bottom and right are the
        // last pixels within it, hence the <= in the loops.
        const QRect r = s.rect.toAlignedRect().intersected(paper.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor px = paper.pixelColor(x, y);
                if (px != Qt::white) inked = true;
                // Smoothed edges of black text are grey, with red equal to blue, and cannot pass
                // both limits; the full blue of the coloured cell (0, 0, 255) does.
                if (px.blue() > 200 && px.red() < 100) blue = true;
            }
        EXPECT_TRUE(inked) << s.text.toStdString();
        EXPECT_EQ(blue, s.text == "r5c1") << s.text.toStdString();
    }
    // 30 rows of 3 columns are 90 cells, and the titles, header and page number come on top. The
    // count shows that the loop above did look at texts.
    EXPECT_GT(texts, 90);
}

TEST_F(PrintLayoutTest, AWideTableShrinksToThePaperAndKeepsItsColumnsApart) {
    QImage paper = Paper();
    CPrintLayout layout(paper, paper.size());
    PrintContent c;
    PrintBlock b = Rows(3, 2);
    // Together the two texts are 120 capitals, which leaves each under 7 of the paper's 827 pixels
    // (827 / 120 = 6.9), so the table has to shrink.
    b.rows[1][0].text = QString(60, 'A');
    b.rows[1][1].text = QString(60, 'B');
    c.blocks.push_back(b);
    const PrintPage page = layout.Layout(c, header).front();
    const PrintStep* a = nullptr;
    const PrintStep* bstep = nullptr;
    for (const PrintStep& s : page.steps) {
        if (s.text == QString(60, 'A')) a = &s;
        if (s.text == QString(60, 'B')) bstep = &s;
    }
    ASSERT_TRUE(a && bstep);
    EXPECT_LT(a->fontScale, 1.0);
    EXPECT_LE(a->rect.right(), bstep->rect.left() + 0.01);
    EXPECT_LE(bstep->rect.right(), paper.width() + 0.01);
}

TEST_F(PrintLayoutTest, APicturePrintsAtTheLargestWholeScaleThatFits) {
    QImage paper = Paper();
    CPrintLayout layout(paper, paper.size());
    // 256 * 3 = 768 fits the paper's 827 pixels and 256 * 4 = 1024 does not, so the first picture
    // prints at 3. The 100 by 700 one is bound by its height: 700 * 2 = 1400 exceeds 1169, so it
    // stays at 1. The 5 by 3 one reaches 165, as 166 * 5 = 830.
    for (QSize size : {QSize(256, 192), QSize(256, 256), QSize(100, 700), QSize(5, 3)}) {
        PrintContent c;
        PrintBlock b;
        b.kind = PrintBlock::Picture;
        b.image = QImage(size, QImage::Format_RGB32);
        b.image.fill(Qt::red);
        c.blocks.push_back(b);
        const std::vector<PrintPage> pages = layout.Layout(c, header);
        ASSERT_EQ(pages.size(), 1u);
        const PrintStep* image = nullptr;
        for (const PrintStep& s : pages[0].steps)
            if (s.kind == PrintStep::Image) image = &s;
        ASSERT_TRUE(image);
        const double k = image->rect.width() / size.width();
        EXPECT_EQ(k, std::floor(k)) << size.width();
        EXPECT_GE(k, 1);
        EXPECT_DOUBLE_EQ(image->rect.height(), k * size.height());
        EXPECT_LE(image->rect.right(), paper.width());
        EXPECT_LE(image->rect.bottom(), paper.height());
        // One more step of scale would not fit.
        EXPECT_TRUE((k + 1) * size.width() > paper.width() || image->rect.top() + (k + 1) * size.height() > paper.height());
    }
}

// A window whose picture comes from pixel bytes as a bitmap file holds them (blue, green,
// red, 0): columns of 8 pixels, red and green by turns.
class BitmapView : public CView {
public:
    PrintContent PrintContents() override {
        std::vector<std::uint8_t> bytes(64 * 32 * 4, 0);
        // Byte 2 of a pixel is red and byte 1 green: x from 0 to 7 gives x / 8 = 0 and red, x from
        // 8 to 15 gives 1 and green.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) bytes[(y * 64 + x) * 4 + ((x / 8) % 2 ? 1 : 2)] = 0xFF;
        PrintBlock b;
        b.kind = PrintBlock::Picture;
        // An image made from a pointer only refers to the bytes, which are freed on return; copy()
        // gives it pixels of its own.
        b.image = QImage(bytes.data(), 64, 32, 64 * 4, QImage::Format_RGB32).copy();
        PrintContent c;
        c.blocks.push_back(b);
        return c;
    }
};

TEST_F(PrintLayoutTest, APictureOfBitmapBytesPreviewsInTheColoursItPrintsAndPrintsLossless) {
    BitmapView view;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewWidget preview(&printer);
    // Connected before the picture is taken, because the preview gets its pages by emitting this
    // signal. A failed ASSERT_TRUE in the lambda leaves just the lambda, and the test itself runs
    // on.
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                     [&view](QPrinter* p) { ASSERT_TRUE(CPrintCommands::PrintOn(view, *p, false)); });
    preview.resize(700, 900);
    preview.show();
    const QImage shot = test::PreviewPicture(preview);
    const QRect paper = test::PaperIn(shot);
    // With no white pixel found the paper would be a null rectangle of width 0, and so would the
    // geometry's scale, which Device divides by.
    ASSERT_GT(paper.width(), 300);
    // Laid out on the printer the preview paints for, so that the steps are in the device pixels
    // GeometryOf maps: a paper shown 600 pixels wide for a page of 9600 would give a scale of
    // 0.0625.
    const PrintPage page = CPrintCommands::Pages(view, printer).front();
    int compared = 0;
    QStringList first;
    const test::PageGeometry at = test::GeometryOf(printer, paper.topLeft(), paper.width());
    EXPECT_EQ(test::PicturesOff(shot, at, page, &compared, &first), 0) << first.join("; ").toStdString();
    // No differing pixels prove something only if enough were compared.
    EXPECT_GT(compared, 1000);

    // On paper every pixel keeps its colour: no JPEG with its ringing at the columns' edges.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("picture.pdf"));
    ASSERT_TRUE(CPrintCommands::PrintOn(view, printer));
    QFile pdf(dir.filePath("picture.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray data = pdf.readAll();
    // Without an embedded image the absence of DCTDecode, the PDF name of the JPEG filter, would
    // prove nothing.
    EXPECT_TRUE(data.contains("/Subtype /Image"));
    EXPECT_FALSE(data.contains("/DCTDecode"));
}

// A window of its own: a label, an edit field and a list of many rows.
class ListView : public CView {
public:
    explicit ListView(int rows) {
        auto* box = new QVBoxLayout(this);
        auto* label = new QLabel("Start", this);
        edit = new QLineEdit("8300", this);
        list = new QTreeWidget(this);
        list->setHeaderLabels({"Address", "Value"});
        for (int i = 0; i < rows; ++i)
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString("A%1").arg(i, 4, 10, QChar('0')), "V"}));
        // topLevelItem(0) is null in an empty list, so rows must be at least 1.
        list->topLevelItem(0)->setForeground(1, QColor(Qt::red));
        auto* hidden = new QLineEdit("hidden", this);
        hidden->hide();
        box->addWidget(label);
        box->addWidget(edit);
        box->addWidget(list);
        // Far too low for 300 rows, so the list has just a part of them in view and the rest must
        // come from its items.
        resize(300, 200);
    }
    QLineEdit* edit;
    QTreeWidget* list;
};

TEST_F(PrintLayoutTest, AViewPrintsItsFieldsThenAllTheRowsOfItsListToAPdfFile) {
    ListView view(300);
    view.show();
    const PrintContent c = view.PrintContents();
    ASSERT_EQ(c.blocks.size(), 2u);
    EXPECT_EQ(c.blocks[0].kind, PrintBlock::Form);
    QStringList fields;
    for (const PrintField& f : c.blocks[0].fields) fields << f.text;
    EXPECT_EQ(fields, QStringList({"Start", "8300"}));  // the hidden field is not shown
    EXPECT_EQ(c.blocks[1].rows.size(), 300u);
    EXPECT_EQ(c.blocks[1].rows[0][1].color, QColor(Qt::red));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("view.pdf"));
    const std::vector<PrintPage> pages = CPrintCommands::Pages(view, printer);
    ASSERT_GT(pages.size(), 1u);
    EXPECT_TRUE(pages.front().Texts().contains("A0000"));
    EXPECT_TRUE(pages.back().Texts().contains("A0299"));
    ASSERT_TRUE(CPrintCommands::PrintOn(view, printer));
    EXPECT_EQ(PdfPages(dir.filePath("view.pdf")), static_cast<int>(pages.size()));

    // A page range prints only its pages.
    printer.setOutputFileName(dir.filePath("range.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    // Pages count from 1 and both ends belong to the range, so 2 to 3 makes two pages.
    printer.setFromTo(2, 3);
    ASSERT_TRUE(CPrintCommands::PrintOn(view, printer));
    EXPECT_EQ(PdfPages(dir.filePath("range.pdf")), 2);
}

TEST_F(PrintLayoutTest, APrinterThatCannotStartIsReportedNotPrinted) {
    ListView view(3);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName("/nonexistent-folder/out.pdf");
    EXPECT_FALSE(CPrintCommands::PrintOn(view, printer));
}

}  // namespace
