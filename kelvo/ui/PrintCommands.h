#pragma once
// File > "Print...", "Print Preview" and "Print Setup...": the printer of the session, its
// dialogs, and a window's pages sent to it.
#include "kelvo/ui/PrintLayout.h"

#include <QPageLayout>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace kelvo {

class CView;

class CPrintCommands {
public:
    CPrintCommands();
    ~CPrintCommands();

    // The print dialog and the page setup dialog: true goes on with the printer as the
    // dialog left it.  Tests put a function in their place that sets a PDF file as output.
    using PrinterAsker = std::function<bool(QPrinter&)>;
    static void SetPrintAsker(PrinterAsker asker);
    static void SetSetupAsker(PrinterAsker asker);

    // Asks for the printer and prints the view's pages; false when cancelled or failed
    // (a failure has been told).
    bool Print(CView& view, QWidget* parent);
    // The pages in the preview dialog, which prints them from its own button.
    void Preview(CView& view, QWidget* parent);
    // The paper, its orientation and margins for the rest of the session.
    void Setup(QWidget* parent);

    // Made at the first use, and kept: the paper and orientation chosen stay for the session.
    QPrinter& Printer();

    // The pages of a view on a printer, and printing them (the printer's page range
    // respected); false when the printer could not start.
    static std::vector<PrintPage> Pages(CView& view, QPrinter& printer);
    static bool PrintOn(CView& view, QPrinter& printer, bool useRange = true);
    static PrintHeader HeaderOf(CView& view);

private:
    std::unique_ptr<QPrinter> m_printer;
};

}  // namespace kelvo
