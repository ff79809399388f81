// Windows that fit: new windows open inside the document area of the default frame, forms
// keep their controls in place when their frame grows while the list, panes or picture
// take the room, the Screen window scrolls a picture larger than its frame, and the
// Window menu lists the open windows.
#include "kelvo/ui/tests/TabChain.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "kelvo/ui/tests/MenuClick.h"

#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QMdiArea>

#include <map>

namespace {

using namespace demo_kelvo;

class WindowsFit : public WindowsOnDemo {
protected:
    WindowsFit() { frameSize = QSize(900, 700); }
    void SetUp() override {
        WindowsOnDemo::SetUp();
        if (IsSkipped()) return;
        // The frame, shown at its default size, and its area are laid out before a window
        // is placed in it.
        for (int i = 0; i < 100 && !kelvo->Frame().Area()->isVisible(); ++i) QTest::qWait(5);
        QTest::qWait(20);
        QTest::qWait(10);
    }
    std::vector<CView*> OpenEveryType() {
        std::vector<CView*> views;
        for (CDocTemplate* t : kelvo->Docs().Templates()) {
            // A new Trace window asks for its display filter first; Cancel leaves it empty.
            if (t->TypeWord() == "Trace") OnNextDialog<QDialog>([](QDialog& d) { d.reject(); });
            CDocument* d = kelvo->Docs().OpenNew(t);
            if (d && d->FirstView()) views.push_back(d->FirstView());
        }
        return views;
    }
    // Every control of a form but the ones that grow, by its place in the view.
    static std::vector<std::pair<QWidget*, QPoint>> Controls(CView* v) {
        std::vector<std::pair<QWidget*, QPoint>> out;
        for (QWidget* w : v->findChildren<QWidget*>()) {
            bool grows = false;
            for (QWidget* p = w; p && p != v; p = p->parentWidget())
                if (qobject_cast<QAbstractScrollArea*>(p)) grows = true;
            if (grows || !w->isVisibleTo(v) || w->parentWidget() != v) continue;
            out.emplace_back(w, w->mapTo(v, QPoint(0, 0)));
        }
        return out;
    }
    // A click on the menu's title in the menu bar, then one on its item.
    void ClickMenuItem(const QString& title, const QString& item) {
        ::ClickMenuItem(kelvo->Frame().menuBar(), title, item);
        QTest::qWait(5);
    }
    // A window is whole when no control of its form lies past the frame's client area and
    // the Screen window shows its whole picture.
    static void ExpectWhole(CChildFrame* f) {
        CView* v = f->GetView();
        ASSERT_GT(v->height(), 20) << "more than a title bar";
        for (QWidget* w : v->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(v) || w->parentWidget() != v) continue;
            EXPECT_TRUE(v->rect().contains(w->geometry()))
                << w->metaObject()->className() << " " << w->objectName().toStdString() << " at "
                << w->geometry().x() << "," << w->geometry().y() << " " << w->width() << "x" << w->height()
                << " in " << v->width() << "x" << v->height();
        }
        if (auto* screen = dynamic_cast<CScreenView*>(v)) {
            EXPECT_EQ(screen->ScrollArea()->horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(screen->ScrollArea()->verticalScrollBar()->maximum(), 0);
        }
    }
    // The part of the area that its scroll bars reach.
    QRect Reach() {
        QMdiArea* area = kelvo->Frame().Area();
        return QRect(-area->horizontalScrollBar()->value(), -area->verticalScrollBar()->value(),
                     area->viewport()->width() + area->horizontalScrollBar()->maximum(),
                     area->viewport()->height() + area->verticalScrollBar()->maximum());
    }
    QMenu* WindowMenu() {
        for (QAction* a : kelvo->Frame().menuBar()->actions())
            if (a->text() == "&Window") return a->menu();
        return nullptr;
    }
};

TEST_F(WindowsFit, EveryWindowOpensInsideTheAreaOfTheDefaultFrame) {
    const std::vector<CView*> views = OpenEveryType();
    ASSERT_GE(views.size(), 4u);
    const QRect area = kelvo->Frame().Area()->viewport()->rect();
    for (CView* v : views) {
        CChildFrame* f = v->GetParentFrame();
        ASSERT_TRUE(f);
        SCOPED_TRACE(v->GetDocument()->GetDocTemplate()->TypeWord());
        EXPECT_TRUE(area.contains(f->geometry())) << f->geometry().x() << "," << f->geometry().y() << " "
                                                  << f->width() << "x" << f->height();
    }
}

TEST_F(WindowsFit, AGrownFrameKeepsTheControlsWhereTheyWereAndGrowsTheList) {
    kelvo->Frame().resize(1600, 1200);
    for (CView* v : OpenEveryType()) {
        CChildFrame* f = v->GetParentFrame();
        ASSERT_TRUE(f);
        SCOPED_TRACE(v->GetDocument()->GetDocTemplate()->TypeWord());
        const auto before = Controls(v);
        const QSize viewBefore = v->size();
        f->resize(f->size() * 2);
        QTest::qWait(5);
        ASSERT_GT(v->width(), viewBefore.width());
        for (const auto& [w, place] : before)
            EXPECT_EQ(w->mapTo(v, QPoint(0, 0)), place) << w->metaObject()->className() << " "
                                                        << w->objectName().toStdString();
        if (auto* assm = dynamic_cast<CAssmView*>(v)) {
            EXPECT_GT(assm->List()->height(), 300);
            EXPECT_GT(assm->List()->width(), 1000);
        }
        if (auto* mem = dynamic_cast<CMemView*>(v)) {
            EXPECT_GT(mem->GetLineCount(), 8) << "taller panes show more lines";
            EXPECT_EQ(mem->AddressColumn()->toPlainText().count('\n') + 1, mem->GetLineCount());
        }
    }
}

// Tile and Cascade move the windows without squeezing their forms: tiled, no two overlap;
// cascaded, every title bar shows; either way the area's scroll bars reach all of them.
TEST_F(WindowsFit, TileAndCascadeKeepEveryWindowWholeAndWithinReach) {
    kelvo->Frame().resize(1600, 1000);
    QTest::qWait(10);
    const std::vector<CView*> views = OpenEveryType();
    ASSERT_EQ(views.size(), 10u);
    std::vector<CChildFrame*> frames;
    std::map<CChildFrame*, QSize> whole;
    for (CView* v : views) {
        frames.push_back(v->GetParentFrame());
        v->OnCommand(cmd::Resize);
        whole[frames.back()] = frames.back()->size();
    }
    QMdiArea* area = kelvo->Frame().Area();

    ClickMenuItem("&Window", "&Tile");
    for (CChildFrame* f : frames) {
        SCOPED_TRACE(f->GetView()->GetDocument()->GetDocTemplate()->TypeWord());
        EXPECT_EQ(f->size(), whole[f]) << "the form keeps its size";
        ExpectWhole(f);
        EXPECT_TRUE(Reach().contains(f->geometry()));
        for (CChildFrame* g : frames) {
            if (g != f) {
                EXPECT_FALSE(f->geometry().intersects(g->geometry()));
            }
        }
    }
    fs::create_directories(SCREENSHOT_DIR);
    kelvo->Frame().grab().save(QString::fromStdString((fs::path(SCREENSHOT_DIR) / "kelvo-tile.png").string()));

    ClickMenuItem("&Window", "&Cascade");
    CChildFrame* active = qobject_cast<CChildFrame*>(area->activeSubWindow());
    ASSERT_TRUE(active);
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(stack.back(), active) << "the active window stays on top";
    for (int i = 0; i < stack.size(); ++i) {
        auto* f = qobject_cast<CChildFrame*>(stack[i]);
        SCOPED_TRACE(f->GetView()->GetDocument()->GetDocTemplate()->TypeWord());
        EXPECT_EQ(f->size(), whole[f]);
        ExpectWhole(f);
        EXPECT_TRUE(Reach().contains(f->geometry()));
        // Its title bar lies above every window stacked over it.
        const QRect title(f->geometry().topLeft(), QSize(f->width(), f->GetView()->mapTo(f, QPoint(0, 0)).y()));
        for (int j = i + 1; j < stack.size(); ++j) EXPECT_FALSE(title.intersects(stack[j]->geometry())) << j;
    }
    kelvo->Frame().grab().save(QString::fromStdString((fs::path(SCREENSHOT_DIR) / "kelvo-cascade.png").string()));
}

TEST_F(WindowsFit, TheDisassemblyListShowsItsRowsWhole) {
    CAssmView* assm = Open<CAssmView>("Assm");
    ASSERT_TRUE(assm);
    QTreeWidget* list = assm->List();
    ASSERT_EQ(list->topLevelItemCount(), 10);
    const int room = list->viewport()->height();
    const QRect last = list->visualItemRect(list->topLevelItem(9));
    EXPECT_LE(last.bottom(), room - 1) << "the tenth row is whole";
    EXPECT_LT(room - last.bottom() - 1, last.height()) << "no room for half a row more";
}

TEST_F(WindowsFit, TheScreenWindowScrollsAPictureLargerThanItsFrame) {
    CScreenView* screen = Open<CScreenView>("Screen");
    ASSERT_TRUE(screen);
    screen->SetZoom(4);
    QTest::qWait(5);
    CChildFrame* f = screen->GetParentFrame();
    const QRect area = kelvo->Frame().Area()->viewport()->rect();
    EXPECT_LE(f->width(), area.width());
    EXPECT_LE(f->height(), area.height());
    QScrollArea* scroll = screen->ScrollArea();
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    EXPECT_EQ(scroll->widget()->width() - scroll->viewport()->width(), scroll->horizontalScrollBar()->value());

    // At 1:1 the frame holds the picture exactly again, with no bars.
    screen->SetZoom(1);
    QTest::qWait(5);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);

    // A frame made smaller than its picture scrolls too.
    f->resize(f->size() / 2);
    QTest::qWait(5);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

// Tab goes through a window's controls as they stand: ST and its bits, PC, WS, Grom and Base,
// the buttons, then the registers row by row.
TEST_F(WindowsFit, TabFollowsTheLayoutOfEveryWindow) {
    for (CView* v : OpenEveryType()) {
        SCOPED_TRACE(v->GetDocument()->GetDocTemplate()->TypeWord());
        if (TabChain(v).size() > 2) ExpectReadingOrder(v);
    }
    CRegView* regs = dynamic_cast<CRegView*>(kelvo->Docs().FindByType("Regs")->FirstDocument()->FirstView());
    ASSERT_TRUE(regs);
    const std::vector<QWidget*> chain = TabChain(regs);
    ASSERT_GE(chain.size(), 9u);
    EXPECT_EQ(chain[0], regs->Edit(CRegModel::tSt));
    EXPECT_EQ(chain[9], regs->Edit(CRegModel::tPc));
    EXPECT_EQ(chain[10], regs->Edit(CRegModel::tWs));
    EXPECT_EQ(chain[13], regs->SetStatusButton());
    EXPECT_EQ(chain[14], regs->ReadButton());
}

TEST_F(WindowsFit, TheWindowMenuListsTheOpenWindowsWithTheActiveOneChecked) {
    CRegView* regs = Open<CRegView>("Regs");
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(regs && mem);
    QMenu* menu = WindowMenu();
    ASSERT_TRUE(menu);
    auto items = [&] {
        emit menu->aboutToShow();
        std::vector<std::pair<QString, bool>> out;
        for (QAction* a : menu->actions())
            if (a->isCheckable() && a->text().startsWith('&')) out.emplace_back(a->text(), a->isChecked());
        return out;
    };
    const auto listed = items();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].first, "&1 Regs1");
    EXPECT_FALSE(listed[0].second);
    EXPECT_EQ(listed[1].first, "&2 Memory1");
    EXPECT_TRUE(listed[1].second);

    // Choosing the first brings it forward.
    for (QAction* a : menu->actions())
        if (a->text() == "&1 Regs1") a->trigger();
    EXPECT_EQ(kelvo->Frame().Area()->activeSubWindow(), regs->GetParentFrame());
    EXPECT_TRUE(items()[0].second);
}

}  // namespace
