#include "kelvo/windows/common/InformationWindows.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/windows/breakpoints/BpDoc.h"
#include "kelvo/windows/breakpoints/BpView.h"
#include "kelvo/windows/breakpoints/BreakpointDlg.h"
#include "kelvo/windows/bus/BusDoc.h"
#include "kelvo/windows/bus/BusView.h"
#include "kelvo/windows/disassembly/AssmDoc.h"
#include "kelvo/windows/disassembly/AssmView.h"
#include "kelvo/windows/gpl/GplDoc.h"
#include "kelvo/windows/gpl/GplView.h"
#include "kelvo/windows/hitmap/HitmapDoc.h"
#include "kelvo/windows/hitmap/HitmapView.h"
#include "kelvo/windows/memory/MemDoc.h"
#include "kelvo/windows/memory/MemView.h"
#include "kelvo/windows/registers/RegDoc.h"
#include "kelvo/windows/registers/RegView.h"
#include "kelvo/windows/screen/ScreenDoc.h"
#include "kelvo/windows/screen/ScreenView.h"
#include "kelvo/windows/trace/TraceDoc.h"
#include "kelvo/windows/trace/TraceView.h"
#include "kelvo/windows/watch/WatchDoc.h"
#include "kelvo/windows/watch/WatchView.h"
#include "platform/Archive.h"

#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <optional>
#include <vector>

namespace kelvo {

namespace {

// Help ids of dialogs are their resource ids above this base.
constexpr std::uint32_t kDialogHelp = 0x20000;

CScreenView* ActiveScreen(CDocManager& docs) {
    if (!docs.Area()) return nullptr;
    auto* frame = qobject_cast<CChildFrame*>(docs.Area()->activeSubWindow());
    return frame ? dynamic_cast<CScreenView*>(frame->GetView()) : nullptr;
}

// The rows of the open Watch windows, in document and view order, as the address names
// of the disassembly ask for them.  Lives as long as the Watch window type.
class CWatchWindowRows : public IWatchRows {
public:
    CWatchWindowRows(CDocManager& docs, CDebuggerApp& app) : m_docs(docs), m_app(app) {
        m_app.m_translators.m_names.SetWatchRows(this);
    }
    ~CWatchWindowRows() override { m_app.m_translators.m_names.SetWatchRows(nullptr); }

    int ViewCount() const override { return static_cast<int>(CWatchView::AllViews(m_docs).size()); }
    std::optional<std::string> FindRow(int view, std::uint32_t key) const override {
        const std::vector<CWatchView*> views = CWatchView::AllViews(m_docs);
        if (view < 0 || view >= static_cast<int>(views.size())) return std::nullopt;
        for (const CWatchModel::Row& r : views[view]->Model().m_rows)
            if (r.key == key) return r.name;
        return std::nullopt;
    }

private:
    CDocManager& m_docs;
    CDebuggerApp& m_app;
};

// The Screen window's "Monitor" and "Zoom" menus, as a table of item and command.
struct ScreenItem {
    const char* menu;
    const char* text;
    void (*run)(CScreenView&);
};
const ScreenItem kScreenItems[] = {
    {"Monitor", "Colour", [](CScreenView& v) { v.OnColour(); }},
    {"Monitor", "B && W", [](CScreenView& v) { v.OnBlackAndWhite(); }},
    {"Monitor", "Custom...", [](CScreenView& v) { v.OnCustom(); }},
    {"Zoom", "Larger", [](CScreenView& v) { v.OnLarger(); }},
    {"Zoom", "Smaller", [](CScreenView& v) { v.OnSmaller(); }},
    {"Zoom", "1:4", [](CScreenView& v) { v.SetZoom(0.25); }},
    {"Zoom", "1:2", [](CScreenView& v) { v.SetZoom(0.5); }},
    {"Zoom", "1:1", [](CScreenView& v) { v.SetZoom(1); }},
    {"Zoom", "2:1", [](CScreenView& v) { v.SetZoom(2); }},
    {"Zoom", "4:1", [](CScreenView& v) { v.SetZoom(4); }},
    {"Zoom", "8:1", [](CScreenView& v) { v.SetZoom(8); }},
    {"Zoom", "Fit window", [](CScreenView& v) { v.OnFitWindow(); }},
};

// The view's own part of each type's workspace record, after the frame's: a workspace is
// checked whole with these before any of it is applied.  Each reads the record with its
// window's own reader, into a model that no window shows, so that the fields are counted
// in the reader alone.  The Memory and Disassembly windows read memory at the stored
// place when they apply a record, over the link for the remote console, which a check
// must never do: their skippers read the record's fields and apply nothing.
void SetRecordSkippers(CDocManager& docs, CDebuggerApp& app) {
    const struct {
        const char* type;
        CDocTemplate::RecordSkipper skip;
    } records[] = {
        {"Regs", [](plat::CArchive&) {}},  // the frame's part is the whole record
        {"Gpl", [&app](plat::CArchive& ar) { CGplModel(app).SerializeLines(ar); }},
        {"Assm", [](plat::CArchive& ar) { CAssmModel::Record().Serialize(ar); }},
        {"Memory", [](plat::CArchive& ar) { CMemModel::Record().Serialize(ar); }},
        {"Breakpoints", [&app](plat::CArchive& ar) { CBpModel(app).Serialize(ar); }},
        {"Watch", [&app](plat::CArchive& ar) { CWatchModel(app, app.Simulator()).Serialize(ar); }},
        {"Screen", [](plat::CArchive& ar) { CScreenModel().Serialize(ar); }},
        {"Bus", [](plat::CArchive& ar) { CBusModel::Record().Serialize(ar); }},
        {"Trace", [](plat::CArchive& ar) { TraceSettings().Serialize(ar); }},
        {"Hitmap", [](plat::CArchive& ar) { CHitmapModel().Serialize(ar); }},
    };
    for (const auto& r : records)
        if (CDocTemplate* t = docs.FindByType(r.type)) t->SetRecordSkipper(r.skip);
}

}  // namespace

void RegisterInformationWindows(CDocManager& docs, CDebuggerApp& app) {
    CSimulator& sim = app.Simulator();
    // Run refreshes the Screen windows whenever the VDP has a new picture.
    app.m_screenChanged = [&sim] { return sim.m_vdp && sim.m_vdp->m_screenChanged != 0; };

    docs.AddTemplate("Regs", [] { return std::make_unique<CRegDoc>(); },
                     [&app] { return new CRegView(app); });
    docs.AddTemplate("Gpl", [] { return std::make_unique<CGplDoc>(); },
                     [&app] { return new CGplView(app); });
    docs.AddTemplate("Assm", [&app] { return std::make_unique<CAssmDoc>(app); },
                     [&app] { return new CAssmView(app); });
    docs.AddTemplate("Breakpoints", [&app] { return std::make_unique<CBpDoc>(app); },
                     [&app] { return new CBpView(app); });
    CBreakpointDlg::SetHelp([&app] { app.WinHelp(kDialogHelp + 139); });
    docs.AddTemplate("Memory", [] { return std::make_unique<CMemDoc>(); },
                     [&app] { return new CMemView(app); });
    CDocManager* manager = &docs;
    docs.AddTemplate("Trace", [&app] { return std::make_unique<CTraceDoc>(app); },
                     [&app, manager] { return new CTraceView(app, *manager); });
    // The Watch windows lend their rows' names to the disassembly for as long as the type
    // is registered.
    auto rows = std::make_shared<CWatchWindowRows>(docs, app);
    docs.AddTemplate("Watch", [rows] { return std::make_unique<CWatchDoc>(); },
                     [&app, &docs] { return new CWatchView(app, docs); });
    // The Bus window has no menu of its own: its rows' commands are on its context menu.
    docs.AddTemplate("Bus", [] { return std::make_unique<CBusDoc>(); },
                     [&app, &docs] { return new CBusView(app, docs); });
    docs.AddTemplate("Hitmap", [&app] { return std::make_unique<CHitmapDoc>(app); },
                     [&app, &docs] { return new CHitmapView(app, docs); });
    CDocTemplate* screen = docs.AddTemplate("Screen", [&app] { return std::make_unique<CScreenDoc>(app); },
                                            [&app] { return new CScreenView(app); });
    SetRecordSkippers(docs, app);
    if (!screen) return;
    screen->SetMenuHook([manager](QMenuBar& bar) {
        // Both popups go to the end of the View menu, "Monitor" first.
        QMenu* view = nullptr;
        for (QAction* a : bar.actions())
            if (a->menu() && a->text().remove('&') == "View") view = a->menu();
        QMenu* monitor = nullptr;
        QMenu* zoom = nullptr;
        for (const ScreenItem& item : kScreenItems) {
            const bool isMonitor = std::string(item.menu) == "Monitor";
            QMenu*& menu = isMonitor ? monitor : zoom;
            if (!menu) {
                if (view && !monitor && !zoom) view->addSeparator();
                menu = view ? view->addMenu(item.menu) : bar.addMenu(item.menu);
            }
            // "&&" is the menu's way of writing one "&".
            QAction* a = menu->addAction(QString::fromUtf8(item.text));
            auto run = item.run;
            QObject::connect(a, &QAction::triggered, &bar, [manager, run] {
                if (CScreenView* v = ActiveScreen(*manager)) run(*v);
            });
        }
    });
}

namespace {

template <class V>
V* WindowToShow(CDocManager& docs, const char* type) {
    return dynamic_cast<V*>(docs.ShowView(type));
}

}  // namespace

CMemView* MemoryWindowToShow(CDocManager& docs) { return WindowToShow<CMemView>(docs, "Memory"); }

CAssmView* DisassemblyWindowToShow(CDocManager& docs) { return WindowToShow<CAssmView>(docs, "Assm"); }

CWatchView* WatchWindowToShow(CDocManager& docs) { return WindowToShow<CWatchView>(docs, "Watch"); }
CBpView* BreakpointsWindowToShow(CDocManager& docs) { return WindowToShow<CBpView>(docs, "Breakpoints"); }

}  // namespace kelvo
