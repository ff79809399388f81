// File > "Print...", "Print Preview" and "Print Setup..." on every window type of the demo
// console: each window's pages go to a PDF file, hold its first and last rows (or its
// fields, or its picture at a whole-number scale), and keep the paper chosen.
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "kelvo/target/TraceLog.h"
#include "kelvo/windows/trace/TraceText.h"
#include "kelvo/target/Bp.h"
#include "kelvo/ui/PrintCommands.h"
#include "kelvo/ui/PrintLayout.h"
#include "kelvo/windows/breakpoints/BpView.h"
#include "kelvo/windows/bus/BusView.h"
#include "kelvo/windows/gpl/GplView.h"
#include "kelvo/windows/hitmap/HitmapView.h"
#include "kelvo/windows/trace/TraceFilterDlg.h"
#include "kelvo/windows/trace/TraceView.h"
#include "kelvo/windows/watch/WatchView.h"
#include "kelvo/ui/tests/MenuClick.h"
#include "kelvo/ui/tests/PagePicture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolBar>

#include <cmath>

namespace {

namespace fs = std::filesystem;
using namespace kelvo;
using namespace kelvo::test;

// A file that can't be opened gives an empty array, which PdfPages counts as 0 pages, so a print
// that wrote nothing shows up as a wrong page count.
QByteArray ReadPdf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Counts the page objects by their type entry in the raw bytes. The [^s] keeps out the page tree
// nodes: a file with one "/Type /Pages" and two "/Type /Page" entries gives 2. Latin-1 turns each
// byte into one character, so binary streams in the file don't disturb the search.
int PdfPages(const QByteArray& pdf) {
    return static_cast<int>(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

// Joins the texts in page order and drops the page borders, for checks where it doesn't matter
// which page a text landed on.
QStringList AllTexts(const std::vector<PrintPage>& pages) {
    QStringList out;
    for (const PrintPage& p : pages) out << p.Texts();
    return out;
}


// Runs each test on the demo console with the print dialog replaced by a function that prints into
// numbered PDF files. Most tests print through the menu, then compare the window's contents with
// the laid-out pages and the PDF.
class PrintWindows : public demo_kelvo::WindowsOnDemo {
protected:
    // The base may skip the test or fail fatally. Either one only returns from its own SetUp, so
    // both are looked at here before anything is built on it.
    void SetUp() override {
        WindowsOnDemo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dir.isValid());
        // The print dialog's part: the file it prints into.
        CPrintCommands::SetPrintAsker([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            // The counter goes up before the name is made: the first print writes out1.pdf and
            // leaves printed at 1, the number LastPdf builds the same name from.
            p.setOutputFileName(dir.filePath(QString("out%1.pdf").arg(++printed)));
            return true;
        });
    }
    // The askers are set on the class, not on an object, and the print one holds this fixture's
    // pointer. They are cleared before the fixture goes away, so that no later print calls into a
    // dead object. The setup asker is cleared too, as a test may have set one.
    void TearDown() override {
        CPrintCommands::SetPrintAsker(nullptr);
        CPrintCommands::SetSetupAsker(nullptr);
        WindowsOnDemo::TearDown();
    }
    // Opens the File menu by a click on the menu bar and clicks the item.
    void ClickFileItem(const QString& text) { ClickMenuItem(kelvo->Frame().menuBar(), "&File", text); }
    // Holds only for prints that went through the asker of SetUp; one set by a test doesn't move
    // the counter.
    QString LastPdf() const { return dir.filePath(QString("out%1.pdf").arg(printed)); }
    // Prints the active window by the menu; the pages it printed, as laid out again.
    std::vector<PrintPage> PrintByMenu(CView* v) {
        // A rise of exactly one shows that the click reached the asker once, so LastPdf names this
        // print's file and not that of an earlier one.
        const int before = printed;
        ClickFileItem("&Print...");
        EXPECT_EQ(printed, before + 1);
        // The PDF's texts aren't read back. The window is laid out again for the frame's printer
        // instead, and the equal page count ties those pages to the file. Callers must not change
        // the window between the print and their checks.
        std::vector<PrintPage> pages = CPrintCommands::Pages(*v, kelvo->Frame().Printing().Printer());
        EXPECT_EQ(PdfPages(ReadPdf(LastPdf())), static_cast<int>(pages.size()));
        return pages;
    }
    // Paints the window's first page on an A4 sheet and saves it as a screenshot. 3937 dots per
    // metre are 100 dpi, at which 8.27 by 11.69 inches make 827 by 1169 pixels. The resolution is
    // set before the layout is made, since the layout gets the image as its paint device.
    void Shot(CView* v, const char* name) {
        QImage paper(827, 1169, QImage::Format_RGB32);
        paper.setDotsPerMeterX(3937);
        paper.setDotsPerMeterY(3937);
        paper.fill(Qt::white);
        CPrintLayout layout(paper, paper.size());
        const std::vector<PrintPage> pages = layout.Layout(v->PrintContents(), CPrintCommands::HeaderOf(*v));
        QPainter p(&paper);
        layout.Paint(p, pages.front());
        // The painter has to let go of the image before it is saved.
        p.end();
        fs::create_directories(SCREENSHOT_DIR);
        paper.save(QString::fromStdString((fs::path(SCREENSHOT_DIR) / name).string()));
    }

    // The first page as File > "Print Preview" shows it, the whole page in view.
    QImage PreviewShot() {
        // Stays null when the dialog holds no preview widget, which the caller checks.
        QImage shot;
        // Set up before the click because the dialog is modal: the click returns only after this
        // handler has taken the picture and closed the dialog.
        demo_kelvo::WhenModal<QPrintPreviewDialog>([&shot](QPrintPreviewDialog& d) {
            d.resize(900, 1100);
            if (auto* w = d.findChild<QPrintPreviewWidget*>()) shot = PreviewPicture(*w);
            d.reject();
        });
        ClickFileItem("Print Pre&view");
        return shot;
    }
    // The first page painted on an image by the same drawing as the printer's, at dpi.
    static QImage PaintedPage(CView& v, QPrinter& printer, double dpi) {
        // Turns printer dots into image pixels. With a printer at 1200 dpi and dpi 100, f is 1/12,
        // and an A4 width of about 9921 dots becomes 827 pixels.
        const double f = dpi / printer.resolution();
        // The image covers the whole sheet, margins included, while the layout works in the
        // printable area alone. Both are needed to put the page where the printer would.
        const QRectF full = printer.pageLayout().fullRectPixels(printer.resolution());
        const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
        QImage page((full.size() * f).toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.scale(f, f);
        // Comes after the scale, so the margin is given in printer dots and is scaled along with
        // the rest. In the other order it would be shifted by far too many pixels.
        p.translate(area.topLeft());
        CPrintLayout layout(printer, area.size());
        layout.Paint(p, CPrintCommands::Pages(v, printer).front());
        return page;
    }
    // The first page of the last PDF printed, as pdftoppm renders it at dpi; null without
    // pdftoppm.
    QImage RenderedPdf(double dpi) {
        const QString tool = QStandardPaths::findExecutable("pdftoppm");
        // A machine without the tool is no failure: the null image makes the caller leave out the
        // PDF comparison.
        if (tool.isEmpty()) return {};
        const QString base = dir.filePath("rendered");
        QProcess run;
        // With -singlefile the tool adds no page number to the name, so the result is known to be
        // rendered.png. A later call writes over it.
        run.start(tool, {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", "-png", LastPdf(), base});
        // False covers a tool that didn't start as well as one still running after a minute.
        // ADD_FAILURE marks the test failed without leaving it, as the ASSERT macros can't be used
        // in a function that returns a value.
        if (!run.waitForFinished(60000) || run.exitCode() != 0) {
            ADD_FAILURE() << "pdftoppm failed: " << run.readAllStandardError().toStdString();
            return {};
        }
        return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    }
    static void Save(const QImage& image, const char* name) {
        fs::create_directories(SCREENSHOT_DIR);
        image.save(QString::fromStdString((fs::path(SCREENSHOT_DIR) / name).string()));
    }
    // The preview and the printed page (on an image by the printer's drawing, and the PDF
    // when pdftoppm is there) show the window's pictures in their own colours; the page
    // pictures of each, as a preview, a paint and a PDF, come back for further looks.
    struct Shown {
        // A page picture in its own pixels; its size differs between the preview and the two
        // others.
        QImage image;
        // Maps a point of the laid-out page to a pixel of this image, so one position can be
        // looked up in each picture.
        PageGeometry at;
        const char* what;
    };
    // Returns an empty list if there was no preview, otherwise two entries, or three with the
    // rendered PDF. The name goes into the screenshot files: "hitmap" gives preview-hitmap.png and
    // printed-hitmap.png.
    std::vector<Shown> ExpectPicturesAlike(CView& v, const char* name) {
        QPrinter& printer = kelvo->Frame().Printing().Printer();
        std::vector<Shown> shown;
        const QImage preview = PreviewShot();
        EXPECT_FALSE(preview.isNull());
        if (preview.isNull()) return shown;
        // The preview shows the sheet somewhere inside the widget, so the sheet is found first and
        // its corner and width give the scale. The other two pictures are all sheet and start at
        // 0, 0.
        const QRect paper = PaperIn(preview);
        EXPECT_GT(paper.width(), 300);
        shown.push_back({preview, GeometryOf(printer, paper.topLeft(), paper.width()), "preview"});
        const double dpi = 100;
        const QImage painted = PaintedPage(v, printer, dpi);
        shown.push_back({painted, GeometryOf(printer, {0, 0}, painted.width()), "painted page"});
        const int before = printed;
        ClickFileItem("&Print...");
        EXPECT_EQ(printed, before + 1);
        // The pictures kept whole on paper, not as JPEG.
        EXPECT_FALSE(ReadPdf(LastPdf()).contains("/DCTDecode"));
        const QImage pdf = RenderedPdf(dpi);
        if (!pdf.isNull()) shown.push_back({pdf, GeometryOf(printer, {0, 0}, pdf.width()), "PDF"});
        // One layout serves as the reference for each picture; only the geometry changes from one
        // to the next.
        const PrintPage page = CPrintCommands::Pages(v, printer).front();
        for (const Shown& s : shown) {
            int compared = 0;
            QStringList first;
            const int off = PicturesOff(s.image, s.at, page, &compared, &first);
            // Without a least number of compared pixels, a picture looked up in the wrong place
            // could compare nothing and pass with 0 off.
            EXPECT_GT(compared, 1000) << s.what;
            EXPECT_EQ(off, 0) << s.what << ": " << off << " of " << compared << " pixels off, "
                              << first.join("; ").toStdString();
        }
        Save(preview, (std::string("preview-") + name + ".png").c_str());
        // Falls back on the painted page when no PDF could be rendered, so the screenshot is there
        // either way.
        Save(pdf.isNull() ? painted : pdf, (std::string("printed-") + name + ".png").c_str());
        return shown;
    }
    // Empty cells are left out because they give no text to look for on the page.
    static QStringList RowTexts(const QTreeWidgetItem* item) {
        QStringList out;
        for (int c = 0; c < item->columnCount(); ++c)
            if (!item->text(c).isEmpty()) out << item->text(c);
        return out;
    }
    // Every non-empty cell of the list's first and last rows is printed, the first row on
    // the first page and the last on the last.
    void ExpectListRows(const std::vector<PrintPage>& pages, const QTreeWidget* list, int atLeast) {
        // Guards the row lookups below, since an empty list has no first item. The ASSERT leaves
        // only this helper; the calling test goes on.
        ASSERT_GE(list->topLevelItemCount(), atLeast);
        // Contains on these lists compares whole strings, so a cell whose text was cut short on
        // paper counts as missing.
        const QStringList first = pages.front().Texts(), last = pages.back().Texts();
        for (const QString& t : RowTexts(list->topLevelItem(0))) EXPECT_TRUE(first.contains(t)) << t.toStdString();
        for (const QString& t : RowTexts(list->topLevelItem(list->topLevelItemCount() - 1)))
            EXPECT_TRUE(last.contains(t)) << t.toStdString();
    }

    // Holds the PDFs and the rendered picture, and deletes them with the fixture.
    QTemporaryDir dir;
    // Counts the prints accepted by the asker of SetUp and is also the number in the last file's
    // name.
    int printed = 0;
};

TEST_F(PrintWindows, PrintAndPreviewFollowTheActiveWindowAndSetupIsAlwaysThere) {
    CMainFrame& f = kelvo->Frame();
    // The states are refreshed by hand before they are read, here with no window opened by the
    // test and again after the register window is open.
    f.UpdateActions();
    EXPECT_FALSE(f.Action(cmd::FilePrint)->isEnabled());
    EXPECT_FALSE(f.Action(cmd::FilePrintPreview)->isEnabled());
    EXPECT_FALSE(f.ToolAction(cmd::FilePrint)->isEnabled());
    EXPECT_TRUE(f.Action(cmd::FilePrintSetup)->isEnabled());
    auto* regs = Open<CRegView>("Regs");
    ASSERT_TRUE(regs);
    f.UpdateActions();
    EXPECT_TRUE(f.Action(cmd::FilePrint)->isEnabled());
    EXPECT_TRUE(f.Action(cmd::FilePrintPreview)->isEnabled());
    // The toolbar's button prints too.
    QToolBar* bar = f.ToolBar();
    ASSERT_TRUE(f.ToolAction(cmd::FilePrint)->isEnabled());
    QTest::mouseClick(bar->widgetForAction(f.ToolAction(cmd::FilePrint)), Qt::LeftButton);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(PdfPages(ReadPdf(LastPdf())), 1);
    // And Ctrl+P from the keyboard, wherever the focus is in the window.
    f.activateWindow();
    // Window shortcuts answer only in the active window. The short wait lets the activation be
    // handled before the focus is set and the key sent.
    QApplication::setActiveWindow(&f);
    QTest::qWait(20);
    regs->Edit(CRegModel::tPc)->setFocus();
    // The key goes to an edit field, which shows that the field doesn't keep Ctrl+P to itself.
    QTest::keyClick(regs->Edit(CRegModel::tPc), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed, 2);
    // The File menu holds the three items in order.
    QStringList items;
    for (QAction* a : f.menuBar()->actions().front()->menu()->actions()) items << a->text();
    // Missing text gives -1, which the ASSERT stops before the slice. The three must be
    // neighbours: a separator is an action too and would take one of the places.
    const qsizetype at = items.indexOf("&Print...");
    ASSERT_GE(at, 0);
    EXPECT_EQ(items.mid(at, 3), QStringList({"&Print...", "Print Pre&view", "P&rint Setup..."}));
}

TEST_F(PrintWindows, RegistersAndGplPrintTheirFieldsAsTheyStand) {
    auto* regs = Open<CRegView>("Regs");
    ASSERT_TRUE(regs);
    std::vector<PrintPage> pages = PrintByMenu(regs);
    ASSERT_EQ(pages.size(), 1u);
    QStringList texts = pages[0].Texts();
    for (const char* label : {"ST", "PC", "WS", "R0", "R15", "Workspace:"}) EXPECT_TRUE(texts.contains(label)) << label;
    // The last value is a sum and so an int, which is why the others are converted and the loop
    // casts back. It reaches R15 by counting 15 on from R0.
    for (int t : {int(CRegModel::tPc), int(CRegModel::tWs), int(CRegModel::tR0), CRegModel::tR0 + 15}) {
        const auto field = static_cast<CRegModel::Text>(t);
        // An empty field would prove nothing about the printed page, so it stops the test.
        ASSERT_FALSE(regs->Edit(field)->text().isEmpty());
        EXPECT_TRUE(texts.contains(regs->Edit(field)->text())) << regs->Edit(field)->text().toStdString();
    }
    // The buttons are commands, not what the window shows.
    EXPECT_FALSE(texts.contains("Read"));
    // The page heading comes before the fields, and its first text is the title of the frame
    // around the view.
    EXPECT_EQ(texts.first(), regs->GetParentFrame()->windowTitle());
    Shot(regs, "print-registers.png");

    auto* gpl = Open<CGplView>("Gpl");
    ASSERT_TRUE(gpl);
    pages = PrintByMenu(gpl);
    // The texts of all pages are joined, so the checks hold however many pages the window takes.
    texts = AllTexts(pages);
    for (CGplModel::Text t : {CGplModel::tGpl, CGplModel::tBase, CGplModel::tSub})
        if (!gpl->Edit(t)->text().isEmpty()) {
            EXPECT_TRUE(texts.contains(gpl->Edit(t)->text()));
        }
    for (int s = 0; s < CGplModel::stackCount; ++s) {
        QTreeWidget* list = gpl->List(static_cast<CGplModel::Stack>(s));
        // The first and last row stand for the whole list; with a single row both indexes are 0
        // and it is looked up twice.
        for (int i : {0, list->topLevelItemCount() - 1})
            for (const QString& t : RowTexts(list->topLevelItem(i))) EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    }
    Shot(gpl, "print-gpl.png");
}

TEST_F(PrintWindows, ListWindowsPrintAllTheirRowsOverAsManyPagesAsTheyNeed) {
    RunFrames(2);
    auto* assm = Open<CAssmView>("Assm");
    ASSERT_TRUE(assm);
    // The largest line count is set to get a listing longer than one page. The update follows it
    // and comes before the print, which takes what the window holds at that moment.
    assm->ApplyLineCount(assm->LineMax(), false);
    assm->OnUpdate();
    std::vector<PrintPage> pages = PrintByMenu(assm);
    EXPECT_GT(pages.size(), 1u);
    ExpectListRows(pages, assm->List(), 60);
    Shot(assm, "print-disassembly.png");

    auto* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    mem->ApplyLineCount(mem->LineMax(), false);
    mem->OnUpdate();
    pages = PrintByMenu(mem);
    // The hex column is a text widget with one row a line. Skipping empty parts makes sure that
    // the last entry is a real row and not the rest after a final line break.
    const QStringList hex = mem->HexColumn()->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(hex.size(), 20);
    EXPECT_TRUE(pages.front().Texts().contains(hex.front()));
    EXPECT_TRUE(pages.back().Texts().contains(hex.back()));
    Shot(mem, "print-memory.png");

    // Each breakpoint gets its own even address, from 0xFFF0A000 to 0xFFF0A000 + 298 = 0xFFF0A12A.
    // They go straight into the map for their type, which takes over ownership.
    for (int i = 0; i < 150; ++i) {
        auto bp = std::make_unique<CBp>();
        bp->m_type = CBp::tPc;
        bp->m_key = 0xFFF0A000u + 2u * static_cast<std::uint32_t>(i);
        bp->m_size = 1;
        bp->m_active = 1;
        app->m_bpMaps[static_cast<std::size_t>(CBp::MapIndex(CBp::tPc))].Add(std::move(bp));
    }
    auto* bps = Open<CBpView>("Breakpoints");
    ASSERT_TRUE(bps);
    bps->Refresh();
    pages = PrintByMenu(bps);
    EXPECT_GT(pages.size(), 1u);
    ExpectListRows(pages, bps->List(), 150);
    Shot(bps, "print-breakpoints.png");

    auto* watch = Open<CWatchView>("Watch");
    ASSERT_TRUE(watch);
    // The rows differ only in their names, V0 to V89, so those names tell the first page from the
    // last. The rows go into the model, and Push brings them to the list that is compared.
    for (int i = 0; i < 90; ++i) {
        CWatchModel::Row r;
        r.name = "V" + std::to_string(i);
        r.address = "8300";
        r.spec = "%04X";
        watch->Model().m_rows.push_back(r);
    }
    watch->Push();
    pages = PrintByMenu(watch);
    ExpectListRows(pages, watch->List(), 90);
    EXPECT_TRUE(pages.front().Texts().contains("V0"));
    EXPECT_TRUE(pages.back().Texts().contains("V89"));

    auto* bus = Open<CBusView>("Bus");
    ASSERT_TRUE(bus);
    for (int i = 0; i < 80; ++i) bus->Model().InsertRow(-1);
    bus->Push();
    pages = PrintByMenu(bus);
    EXPECT_GT(pages.size(), 1u);
    ExpectListRows(pages, bus->List(), 80);
    Shot(bus, "print-bus.png");
}

TEST_F(PrintWindows, TheTracePrintsEveryLineInItsColourWithoutTheHiddenOffsets) {
    // The switches are set before tracing starts, so that the steps below are logged with them on.
    for (int s : {tsInstructions, tsCpuWrite, tsCpuValues})
        app->m_traceLog.SetSwitch(s, 1);
    kelvo->Frame().RunCommand(cmd::TraceExecution);
    for (int i = 0; i < 120; ++i) kelvo->Frame().RunCommand(cmd::Step);
    // Set up before the window is opened, because opening it brings up the filter dialog. OK takes
    // the filter as it stands.
    demo_kelvo::OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) {
        QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    auto* trace = Open<CTraceView>("Trace");
    ASSERT_TRUE(trace);
    // Taken from the text control before printing, as the order and wording the paper must match.
    // Blank blocks are left out.
    std::vector<QString> lines;
    for (QTextBlock b = trace->Control()->document()->begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty()) lines.push_back(b.text());
    ASSERT_GT(lines.size(), 100u);
    const std::vector<PrintPage> pages = PrintByMenu(trace);
    EXPECT_GT(pages.size(), 1u);
    // The shown line ends in " #" and its offset, in the background colour.
    auto visible = [](const QString& l) { return l.left(l.lastIndexOf(" #")); };
    // Points into the steps of the first page, so it is valid only while pages lives and isn't
    // changed. A shown line "abc #12" is looked for as "abc".
    const PrintStep* firstRow = nullptr;
    for (const PrintStep& s : pages.front().steps)
        if (s.text == visible(lines.front())) firstRow = &s;
    ASSERT_TRUE(firstRow) << visible(lines.front()).toStdString();
    // The text carries its colour as an index in a property of its character format. The index is
    // looked up in the window's settings, and the printed step must have that same colour.
    EXPECT_EQ(firstRow->color, TraceQColor(trace->Settings().colours[trace->Control()->document()->begin().begin().fragment().charFormat().property(kTraceColourProperty).toInt()]));
    EXPECT_TRUE(pages.back().Texts().contains(visible(lines.back())));
    for (const QString& t : AllTexts(pages)) EXPECT_FALSE(t.contains(" #")) << t.toStdString();
    Shot(trace, "print-trace.png");
}

TEST_F(PrintWindows, ScreenAndHitmapPrintTheirPicturesAtAWholeScale) {
    RunFrames(30);
    auto* screen = Open<CScreenView>("Screen");
    ASSERT_TRUE(screen);
    const QImage native = screen->NativePicture();
    ASSERT_FALSE(native.isNull());
    std::vector<PrintPage> pages = PrintByMenu(screen);
    ASSERT_EQ(pages.size(), 1u);
    const PrintStep* image = nullptr;
    for (const PrintStep& s : pages[0].steps)
        if (s.kind == PrintStep::Image) image = &s;
    ASSERT_TRUE(image);
    // The step keeps the picture in its native pixels; the enlargement is only in the rectangle it
    // is drawn into.
    EXPECT_EQ(image->image, native);
    // A picture 256 wide in a rectangle 1024 wide gives 4. A fraction would make some pixels wider
    // than others, so the factor must be whole, at least 2, and the same for the height.
    const double k = image->rect.width() / native.width();
    EXPECT_GE(k, 2);
    EXPECT_EQ(k, std::floor(k));
    EXPECT_DOUBLE_EQ(image->rect.height(), k * native.height());
    Shot(screen, "print-screen.png");

    kelvo->Frame().RunCommand(cmd::Hits);
    for (int i = 0; i < 50; ++i) kelvo->Frame().RunCommand(cmd::Step);
    auto* hits = Open<CHitmapView>("Hitmap");
    ASSERT_TRUE(hits);
    hits->DrawHitmap();
    pages = PrintByMenu(hits);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<const PrintStep*> images;
    for (const PrintStep& s : pages[0].steps)
        if (s.kind == PrintStep::Image) images.push_back(&s);
    ASSERT_EQ(images.size(), 2u);  // the map and its colour scale
    // Tells the two images apart by the map's width of 256, so the order in which they are printed
    // doesn't matter.
    const PrintStep* map = images[0]->image.width() == 256 ? images[0] : images[1];
    const PrintStep* scale = map == images[0] ? images[1] : images[0];
    EXPECT_EQ(map->image, hits->MapImage());
    const double m = map->rect.width() / 256;
    EXPECT_EQ(m, std::floor(m));
    EXPECT_DOUBLE_EQ(scale->rect.height(), map->rect.height());
    const QStringList texts = pages[0].Texts();
    EXPECT_TRUE(texts.contains("CPU"));
    EXPECT_TRUE(texts.contains(QString::fromStdString(hits->Model().m_rulers[0])));
    Shot(hits, "print-hitmap.png");
}

TEST_F(PrintWindows, PreviewAndPrintShowTheHitmapAndScreenPicturesInTheirOwnColours) {
    auto* hits = Open<CHitmapView>("Hitmap");
    ASSERT_TRUE(hits);
    // Write counts of known scale colours (min 0, max >100) on the first cells, the
    // rest of the shown addresses untouched.
    kelvo->Frame().RunCommand(cmd::Hits);
    // A hitmap address, the number of hits given to it and the colour that it must then have.
    struct Cell {
        int address, count;
        QRgb colour;  // the colour scale's for the count
    };
    // The index is the count less one: 32 hits give 31, and blue rises by 4 a step to 4 * 31 =
    // 124. At 80 hits the index is 79, where red has risen 15 steps of 8 to 120. The addresses lie
    // 0x24 apart, two rows down and four columns along, so no two marked words touch.
    const Cell cells[] = {
        {0x00, 32, qRgb(0, 0, 124)},       // index 31: black to blue
        {0x24, 80, qRgb(120, 0, 255)},     // 79: blue to magenta
        {0x48, 128, qRgb(255, 0, 7)},      // 127: magenta to red
        {0x6C, 200, qRgb(255, 255, 28)},   // 199: yellow to white
        {0x90, 300, qRgb(255, 255, 255)},  // above the maximum: saturated white
        {0xB4, 0, qRgb(0, 0, 0)},          // untouched: the zero grey at level 0
    };
    for (const Cell& c : cells)
        for (int i = 0; i < c.count; ++i) app->m_hitCounts.CountCpu(c.address, false, 0);
    QTest::mouseClick(hits->Box("Instructions"), Qt::LeftButton);
    QTest::mouseClick(hits->Box("Write"), Qt::LeftButton);
    // Magnification "10" from the list (opened by a click, its last item taken): >100
    // addresses, 16 x 16 pixels a cell, a word two cells wide.
    QTest::mouseClick(hits->Zoom(), Qt::LeftButton);
    ASSERT_TRUE(hits->Zoom()->view()->isVisible());
    QTest::keyClick(hits->Zoom()->view(), Qt::Key_End);
    QTest::keyClick(hits->Zoom()->view(), Qt::Key_Return);
    ASSERT_EQ(hits->Zoom()->currentText(), "  10");
    // The middle of a word, which is 32 pixels wide and 16 high. Address 0x24 is 36: column 4 and
    // row 2, so x = 4 * 16 + 16 = 80 and y = 2 * 16 + 8 = 40.
    auto centre = [](int address) { return QPoint((address % 16) * 16 + 16, (address / 16) * 16 + 8); };
    // Checks the map itself before any printing, so that a wrong colour further down can only come
    // from the page pictures.
    for (const Cell& c : cells)
        ASSERT_EQ(Rgb(hits->MapImage().pixel(centre(c.address))).toStdString(), Rgb(c.colour).toStdString())
            << c.address;

    const std::vector<Shown> shown = ExpectPicturesAlike(*hits, "hitmap");
    ASSERT_FALSE(shown.empty());
    // The cells and the colour scale in the colours they stand for, on every page picture.
    const PrintPage page = CPrintCommands::Pages(*hits, kelvo->Frame().Printing().Printer()).front();
    const PrintStep *map = nullptr, *scale = nullptr;
    // The condition picks which of the two pointers is assigned, by the width of the image.
    for (const PrintStep& s : page.steps)
        if (s.kind == PrintStep::Image) (s.image.width() == 256 ? map : scale) = &s;
    ASSERT_TRUE(map && scale);
    // Page units for each map pixel. The colour scale below is looked up with the same factor,
    // which holds because both are printed at one height.
    const double k = map->rect.width() / 256;
    struct Ramp {
        int index;
        QRgb colour;
    };
    // Other indexes than those of the cells, between them on each stretch of the scale. At 110,
    // for example, blue has fallen 14 steps of 8 from 255 to 143.
    const Ramp ramp[] = {{40, qRgb(0, 0, 160)},    {80, qRgb(128, 0, 255)},   {110, qRgb(255, 0, 143)},
                         {160, qRgb(255, 128, 0)}, {224, qRgb(255, 255, 128)}};
    for (const Shown& s : shown) {
        for (const Cell& c : cells) {
            // With k = 3 the cell at 0x24, centred on 80, 40 in the map, lies 240, 120 from the
            // map's corner on the page. The geometry then turns that into a pixel of this picture.
            // The middle is used because scaling may mix colours at the edges.
            const QPoint at = s.at.At(map->rect.topLeft() + QPointF(centre(c.address)) * k).toPoint();
            EXPECT_TRUE(Near(s.image.pixel(at), c.colour, 12))
                << s.what << " cell " << c.address << ": " << Rgb(s.image.pixel(at)).toStdString() << " for "
                << Rgb(c.colour).toStdString();
        }
        for (const Ramp& r : ramp) {
            // Index 255 is the top row, so index 40 is read at y = 255 - 40 + 0.5 = 215.5, the
            // middle of its row. Neighbouring rows differ by 4 or 8 in one channel, so a sample
            // one row off is still close to the expected colour.
            const QPointF row(4, 255 - r.index + 0.5);
            const QPoint at = s.at.At(scale->rect.topLeft() + row * k).toPoint();
            EXPECT_TRUE(Near(s.image.pixel(at), r.colour, 20))
                << s.what << " scale " << r.index << ": " << Rgb(s.image.pixel(at)).toStdString() << " for "
                << Rgb(r.colour).toStdString();
        }
    }

    // The Screen window's picture as well.
    RunFrames(30);
    auto* screen = Open<CScreenView>("Screen");
    ASSERT_TRUE(screen);
    // The returned pictures aren't needed here: the test knows no fixed colours for the screen,
    // only that each picture must match the layout.
    ExpectPicturesAlike(*screen, "screen");
}

TEST_F(PrintWindows, PreviewShowsThePagesThatPrintWould) {
    RunFrames(2);
    auto* assm = Open<CAssmView>("Assm");
    ASSERT_TRUE(assm);
    assm->ApplyLineCount(assm->LineMax(), false);
    assm->OnUpdate();
    const int expected = static_cast<int>(CPrintCommands::Pages(*assm, kelvo->Frame().Printing().Printer()).size());
    // No real page count is -1, so a dialog that never came up or had no preview widget fails the
    // comparison.
    int shown = -1;
    demo_kelvo::WhenModal<QPrintPreviewDialog>([&shown](QPrintPreviewDialog& d) {
        auto* w = d.findChild<QPrintPreviewWidget*>();
        if (w) {
            // Has the pages made now, so that the count read next is that of this window.
            w->updatePreview();
            shown = w->pageCount();
        }
        d.reject();
    });
    ClickFileItem("Print Pre&view");
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(printed, 0);  // a preview prints nothing
}

TEST_F(PrintWindows, APrinterThatCannotStartIsToldAndNothingIsPrinted) {
    ASSERT_TRUE(Open<CRegView>("Regs"));
    // The folder doesn't exist, so the PDF file can't be created and the printer can't begin.
    const QString nowhere = dir.filePath("no-such-folder/out.pdf");
    // Replaces the asker of SetUp but still answers true, as an accepted dialog would, so the
    // failure comes from starting the printer and not from a cancel.
    CPrintCommands::SetPrintAsker([nowhere](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(nowhere);
        return true;
    });
    ClickFileItem("&Print...");
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "The window could not be printed: the printer did not start.");
    EXPECT_FALSE(QFile::exists(nowhere));
    // A cancelled print dialog prints nothing and says nothing.
    CPrintCommands::SetPrintAsker([](QPrinter&) { return false; });
    ClickFileItem("&Print...");
    EXPECT_EQ(prompt.asked.size(), 1u);
}

TEST_F(PrintWindows, ThePaperAndOrientationOfPrintSetupStayForTheSession) {
    CPrintCommands::SetSetupAsker([](QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::A5));
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    // Clicked before the test opens a window: the choice belongs to the session and not to one
    // view.
    ClickFileItem("P&rint Setup...");
    auto* regs = Open<CRegView>("Regs");
    ASSERT_TRUE(regs);
    PrintByMenu(regs);
    // A5 across: 595 by 420 points.
    const QRegularExpression across("/MediaBox\\s*\\[\\s*0\\s+0\\s+59[45]\\.?\\d*\\s+41[89]|/MediaBox\\s*\\[\\s*0\\s+0\\s+59[45]\\.?\\d*\\s+42[01]");
    // The width may be 594 or 595 points and the height 418 to 421, with or without decimals, to
    // allow for rounding. An upright A5 page would have about 420 first and not match.
    EXPECT_TRUE(QString::fromLatin1(ReadPdf(LastPdf())).contains(across));
    // A second window prints without another setup. The print asker sets only the format and the
    // file name, so the paper must have been kept from before.
    auto* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    PrintByMenu(mem);
    EXPECT_TRUE(QString::fromLatin1(ReadPdf(LastPdf())).contains(across));
}

}  // namespace
