// File > Save As of a window: a name without an extension under the type's filter gets the
// type's extension, so that the file opens again; the main window's title follows the new
// name; the recent-files list holds only files that File > Open can open.
#include "kelvo/windows/breakpoints/BpView.h"
#include "kelvo/windows/bus/BusView.h"
#include "kelvo/windows/gpl/GplView.h"
#include "kelvo/windows/hitmap/HitmapView.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "kelvo/windows/trace/TraceFilterDlg.h"
#include "kelvo/windows/trace/TraceView.h"
#include "kelvo/windows/watch/WatchView.h"

#include <QFileDialog>

namespace {

using namespace demo_kelvo;

// Types the name into the Save As dialog, under the filter given or the first one, and
// clicks its button.
void AnswerSaveAs(const fs::path& file, const QString& filter = QString()) {
    WhenModal<QFileDialog>([file, filter](QFileDialog& dlg) {
        if (!filter.isEmpty()) dlg.selectNameFilter(filter);
        dlg.selectFile(QString::fromStdString(file.string()));
        static_cast<QDialog&>(dlg).accept();
    });
}

TEST_F(WindowsOnDemo, SaveAsAddsTheFiltersExtensionAndTheFileOpensAgain) {
    CRegView* regs = Open<CRegView>("Regs");
    ASSERT_TRUE(regs);
    regs->Edit(CRegModel::tPc)->setText("1234");
    AnswerSaveAs(folder / "myregs");
    kelvo->Frame().RunCommand(cmd::FileSaveAs);
    ASSERT_TRUE(fs::exists(folder / "myregs.rgs"));
    EXPECT_FALSE(fs::exists(folder / "myregs"));
    EXPECT_EQ(kelvo->Frame().windowTitle(), "Kelvo - myregs.rgs");
    EXPECT_EQ(regs->GetParentFrame()->windowTitle(), "myregs.rgs");
    ASSERT_FALSE(kelvo->Frame().RecentFiles().isEmpty());
    EXPECT_TRUE(kelvo->Frame().RecentFiles().front().endsWith("myregs.rgs"));

    // It opens again, in its own format.
    regs->GetParentFrame()->close();
    QTest::qWait(5);
    CDocument* again = kelvo->Docs().OpenFile(folder / "myregs.rgs");
    ASSERT_TRUE(again);
    auto* reopened = dynamic_cast<CRegView*>(again->FirstView());
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(prompt.asked.empty());

    // Under "All Files" the name stays as typed and the text report is written; it is no
    // file File > Open can open, so the list does not take it.
    const QStringList before = kelvo->Frame().RecentFiles();
    AnswerSaveAs(folder / "report", "All Files (*)");
    kelvo->Frame().RunCommand(cmd::FileSaveAs);
    ASSERT_TRUE(fs::exists(folder / "report"));
    EXPECT_EQ(kelvo->Frame().windowTitle(), "Kelvo - report");
    EXPECT_EQ(kelvo->Frame().RecentFiles(), before);
}

template <class V> bool Is(const CView* v) { return dynamic_cast<const V*>(v) != nullptr; }

// Each window type as a user meets it: File > New by its name opens a window of its own
// kind, which keeps the type's word and help page; its Save As offers the type's filter,
// and File > Open takes a file of that extension back to the same type.
TEST_F(WindowsOnDemo, EachWindowTypeKeepsItsOwnWordFilterExtensionAndHelpPage) {
    const struct {
        const char* newName;
        bool (*isOwn)(const CView*);
        const char* typeWord;
        const char* filter;  // empty: "All Files" alone
        const char* extension;
        const char* helpPage;
    } types[] = {
        {"Registers", Is<CRegView>, "Regs", "Registers (*.rgs)", ".rgs", "/RegistersWnd.htm"},
        {"Gpl", Is<CGplView>, "Gpl", "GPL registers (*.gpr)", ".gpr", "/GplWnd.htm"},
        {"Disassembly", Is<CAssmView>, "Assm", "Disassembly comments (*.cmt)", ".cmt", "/DisassWnd.htm"},
        {"Memory", Is<CMemView>, "Memory", "", "", "/MemoryWnd.htm"},
        {"Breakpoints", Is<CBpView>, "Breakpoints", "Breakpoint list (*.bps)", ".bps", "/BreakpointWnd.htm"},
        {"Watch", Is<CWatchView>, "Watch", "Watch list (*.wtc)", ".wtc", "/WatchWnd.htm"},
        {"Screen", Is<CScreenView>, "Screen", "Screen bitmap (*.bmp)", ".bmp", "/ScreenWnd.htm"},
        {"Bus", Is<CBusView>, "Bus", "Bus log (*.bus)", ".bus", "/BusWnd.htm"},
        {"Trace", Is<CTraceView>, "Trace", "Trace log (*.txt)", ".txt", "/TraceWnd.htm"},
        {"Hitmap", Is<CHitmapView>, "Hitmap", "Hit list(*.hit)", ".hit", "/HitmapWnd.htm"},
    };
    ASSERT_EQ(std::size(types), std::size(WindowTypes()));
    for (const auto& c : types) {
        SCOPED_TRACE(c.newName);
        // A new Trace window asks for its display filter first.
        if (std::string(c.typeWord) == "Trace")
            OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) { d.reject(); });
        NewWindow<CView>(c.newName);
        CView* view = kelvo->Frame().ActiveView();
        ASSERT_TRUE(view && c.isOwn(view)) << "File > New did not open this type's window";
        const CDocTemplate* t = view->GetDocument()->GetDocTemplate();
        EXPECT_EQ(t->TypeWord(), c.typeWord);
        EXPECT_EQ(t->Strings().helpPage, c.helpPage);

        QStringList filters;
        WhenModal<QFileDialog>([&filters](QFileDialog& dlg) {
            filters = dlg.nameFilters();
            dlg.reject();
        });
        ChooseMenu("&File", {"Save &As..."});
        QStringList expected;
        if (*c.filter) expected << c.filter;
        expected << "All Files (*)";
        EXPECT_EQ(filters, expected);
        if (*c.extension) {
            EXPECT_EQ(kelvo->Docs().FindByExtension(std::string("saved") + c.extension), t);
        }
    }
}

}  // namespace
