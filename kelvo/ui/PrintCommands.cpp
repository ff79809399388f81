/*
 * Prints a view through one QPrinter that Print, Preview and Setup share, so that paper chosen in
 * one dialog still holds in the next. Print and Preview both end in PrintOn, which has Pages lay
 * out the view's contents for the printer and then paints the resulting steps. Setup changes the
 * printer without printing. The two askers, when set, stand in for the print and page setup
 * dialogs.
 */
#include "kelvo/ui/PrintCommands.h"

#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/View.h"
#include "platform/UserPrompt.h"

#include <QDateTime>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace kelvo {

namespace {

// Shared by every CPrintCommands object. It is empty until SetPrintAsker fills it, and an empty
// function tests false, so Print then opens its dialog.
CPrintCommands::PrinterAsker& PrintAsker() {
    static CPrintCommands::PrinterAsker asker;
    return asker;
}
CPrintCommands::PrinterAsker& SetupAsker() {
    static CPrintCommands::PrinterAsker asker;
    return asker;
}

}  // namespace

// Defined here, like the destructor, since the header only declares QPrinter and unique_ptr needs
// the whole class to delete it.
CPrintCommands::CPrintCommands() = default;

QPrinter& CPrintCommands::Printer() {
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The printers' own minimum of a few millimetres puts the header at the edge.
        m_printer->setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    }
    return *m_printer;
}

CPrintCommands::~CPrintCommands() = default;

void CPrintCommands::SetPrintAsker(PrinterAsker asker) { PrintAsker() = std::move(asker); }
void CPrintCommands::SetSetupAsker(PrinterAsker asker) { SetupAsker() = std::move(asker); }

PrintHeader CPrintCommands::HeaderOf(CView& view) {
    PrintHeader h;
    const CChildFrame* f = view.GetParentFrame();
    const CDocument* d = view.GetDocument();
    h.title = f ? f->windowTitle() : d ? QString::fromStdString(d->GetTitle()) : QString();
    if (d && !d->GetPathName().empty()) h.file = QString::fromStdString(d->GetPathName().string());
    h.date = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    return h;
}

std::vector<PrintPage> CPrintCommands::Pages(CView& view, QPrinter& printer) {
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    CPrintLayout layout(printer, area.size());
    return layout.Layout(view.PrintContents(), HeaderOf(view));
}

bool CPrintCommands::PrintOn(CView& view, QPrinter& printer, bool useRange) {
    // Laid out anew on each call, as the paper or the resolution may have changed since the last
    // one.
    const std::vector<PrintPage> pages = Pages(view, printer);
    const int count = static_cast<int>(pages.size());
    // Pages count from 1. With 5 pages a range of 2 to 9 prints 2 to 5, and an end of 0 means up
    // to the last.
    int from = 1, to = count;
    if (useRange && printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    QPainter p;
    if (!p.begin(&printer)) return false;
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    CPrintLayout layout(printer, area.size());
    for (int i = from; i <= to; ++i) {
        // begin() has already opened the first sheet, so a new one is asked for only between
        // pages.
        if (i > from) printer.newPage();
        layout.Paint(p, pages[static_cast<std::size_t>(i - 1)]);
    }
    return p.end();
}

bool CPrintCommands::Print(CView& view, QWidget* parent) {
    bool go = false;
    if (PrintAsker()) {
        go = PrintAsker()(Printer());
    } else {
        QPrintDialog dlg(&Printer(), parent);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
        go = dlg.exec() == QDialog::Accepted;
    }
    if (!go) return false;
    if (PrintOn(view, Printer())) return true;
    plat::Prompt().Tell("The window could not be printed: the printer did not start.", "Kelvo",
                        plat::PromptIcon::Warning);
    return false;
}

void CPrintCommands::Preview(CView& view, QWidget* parent) {
    QPrintPreviewDialog dlg(&Printer(), parent);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&view](QPrinter* printer) {
        // Runs again when the dialog needs its pages anew, as after a change of paper. The page
        // range is ignored, so the preview shows the whole view.
        if (!PrintOn(view, *printer, false))
            plat::Prompt().Tell("The window could not be printed: the printer did not start.", "Kelvo",
                                plat::PromptIcon::Warning);
    });
    dlg.exec();
}

void CPrintCommands::Setup(QWidget* parent) {
    if (SetupAsker()) {
        // The answer is not used: what was chosen already stands in the printer.
        SetupAsker()(Printer());
        return;
    }
    QPageSetupDialog dlg(&Printer(), parent);
    dlg.exec();
}

}  // namespace kelvo
