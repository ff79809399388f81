/*
 * Checks a main frame built over an empty document manager: its menus, key bindings, toolbar and
 * the enabled state of its commands. Each test builds its own frame and reads it through QAction
 * objects, whose text is what the user sees and whose data holds the command id. Enabled states
 * are read after an explicit UpdateActions(), since no test here runs an event loop that could
 * refresh them.
 */
#include "QtApp.h"
#include "kelvo/engine/CommandIds.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>

namespace {

using kelvo::CMainFrame;

// Separators come out as "-", so one list comparison covers the grouping of a menu as well as its
// items and their order.
QStringList Texts(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

// The title is matched with its ampersand: "E&xecute" finds the menu, "Execute" gives nullptr.
QMenu* TopMenu(CMainFrame& f, const QString& title) {
    for (QAction* a : f.menuBar()->actions())
        if (a->text() == title) return a->menu();
    return nullptr;
}

// Only an action that owns a submenu counts, so a plain item with the same text is passed over.
QMenu* SubMenu(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
}

class MainFrameTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget, so this comes ahead of the frame
    // that the test body builds.
    void SetUp() override { TestApp(); }
    // As a fixture member it outlives the frame, which is a local of the test body.
    kelvo::CDocManager docs;
};

TEST_F(MainFrameTest, StartsAsKelvoWithTheMenusOfTheCommandTable) {
    CMainFrame frame(docs);
    frame.show();
    EXPECT_EQ(frame.windowTitle(), "Kelvo");
    EXPECT_EQ(Texts(frame.menuBar()->actions()),
              QStringList({"&File", "&Edit", "&View", "E&xecute", "&GPL", "&Trace", "&Setup",
                           "&Window", "&Help"}));

    // An empty sub compares the top-level menu itself; otherwise the submenu of that title inside
    // it is compared.
    struct Case {
        QString menu, sub;
        QStringList items;
    } cases[] = {
        {"E&xecute", "", {"Step", "Walk", "Jog", "Run", "Skip", "-", "Reset", "Interrupt", "-",
                          "JMP", "RT", "RTWP", "Branch...", "-", "Breakpoints", "AGAIN"}},
        {"E&xecute", "Reset", {"Soft", "Console", "PE-Box", "Both"}},
        {"E&xecute", "Interrupt", {"VDP", "PE-Box", "Timer", "-", "Call ISR", "Exit ISR",
                                   "Trigger NMI"}},
        {"&GPL", "", {"Step", "Walk", "Jog", "Run", "Skip", "-", "RTNC", "Branch", "FMT"}},
        {"&GPL", "FMT", {"On", "Off", "Loop++", "Loop--"}},
        {"&Trace", "Setup", {"Execution...", "Patches..."}},
        {"&Trace", "Wipe", {"Execution", "Patches", "Hits"}},
        {"&Setup", "", {"System", "CRU map...", "Devices...", "Options..."}},
        {"&Setup", "System", {"Remote TI-99/4A", "Simulation"}},
        {"&Help", "", {"&Help Topics", "-", "&About Kelvo..."}},
    };
    for (const Case& c : cases) {
        QMenu* m = TopMenu(frame, c.menu);
        ASSERT_NE(m, nullptr) << c.menu.toStdString();
        if (!c.sub.isEmpty()) m = SubMenu(m, c.sub);
        // Checked again because SubMenu() may have replaced m with nullptr, and the next line
        // dereferences it.
        ASSERT_NE(m, nullptr) << c.sub.toStdString();
        EXPECT_EQ(Texts(m->actions()), c.items) << c.menu.toStdString() << " " << c.sub.toStdString();
    }
    // This menu is only searched for its items, so further entries or another order do not fail
    // the test.
    QStringList file = Texts(TopMenu(frame, "&File")->actions());
    for (QString item : {"&New", "&Open...", "Open workspace...", "Save workspace as...",
                         "&Load memory...", "&Dump memory...", "Disassemble memory...",
                         "&Print...", "Print Pre&view", "P&rint Setup...", "E&xit"})
        EXPECT_TRUE(file.contains(item)) << item.toStdString();
}

TEST_F(MainFrameTest, OnlyTheFrameworksStandardKeysAreBound) {
    CMainFrame frame(docs);
    // Indexed by key, not by command: an action with two keys gives two entries, as cut does with
    // Ctrl+X and Shift+Del, while two actions on one key leave only the later one.
    std::map<QString, int> bound;
    for (QAction* a : frame.findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts()) bound[k.toString()] = a->data().toInt();
    const std::map<QString, int> expected = {
        {"Ctrl+N", cmd::FileNew},    {"Ctrl+O", cmd::FileOpen},   {"Ctrl+S", cmd::FileSave},
        {"Ctrl+P", cmd::FilePrint},  {"Ctrl+Z", cmd::EditUndo},   {"Ctrl+X", cmd::EditCut},
        {"Shift+Del", cmd::EditCut}, {"Ctrl+C", cmd::EditCopy},   {"Ctrl+Ins", cmd::EditCopy},
        {"Ctrl+V", cmd::EditPaste},  {"Shift+Ins", cmd::EditPaste}, {"F1", cmd::Help},
    };
    // Comparing whole maps makes an additional key fail just as a missing or wrongly bound one
    // does.
    EXPECT_EQ(bound, expected);
}

TEST_F(MainFrameTest, ItemsWithoutHandlerAreGreyedAndExitCloses) {
    CMainFrame frame(docs);
    frame.show();
    frame.UpdateActions();
    EXPECT_TRUE(frame.Action(cmd::AppExit)->isEnabled());
    EXPECT_TRUE(frame.Action(cmd::AppAbout)->isEnabled());
    // Nothing is registered: no window type to make, no document to save.
    EXPECT_FALSE(frame.Action(cmd::FileNew)->isEnabled());
    EXPECT_FALSE(frame.Action(cmd::FileSave)->isEnabled());
    // No execution handler is attached to a bare frame.
    EXPECT_FALSE(frame.Action(cmd::Step)->isEnabled());
    // No window is open to take "Lines...".
    EXPECT_FALSE(frame.Action(cmd::Lines)->isEnabled());
    EXPECT_TRUE(frame.isVisible());
    // The command is run by id without opening a menu, and the frame must be hidden by the time
    // the call returns, as no events are processed before the check.
    frame.RunCommand(cmd::AppExit);
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(MainFrameTest, ToolbarHoldsTheButtonsInOrder) {
    CMainFrame frame(docs);
    QList<int> ids;
    // A separator is written as 0, so the expected list fixes where the groups break as well as
    // the order of the buttons.
    for (QAction* a : frame.ToolBar()->actions()) ids << (a->isSeparator() ? 0 : a->data().toInt());
    EXPECT_EQ(ids, QList<int>({cmd::FileNew, cmd::FileOpen, cmd::FileSave, cmd::LoadMemory,
                               cmd::DumpMemory, 0, cmd::EditCut, cmd::EditCopy, cmd::EditPaste,
                               cmd::FindAgain, cmd::EditReplace, 0, cmd::Run, cmd::Jog, cmd::Walk,
                               cmd::Step, cmd::Skip, cmd::ForceJump, cmd::ForceRt, cmd::ForceRtwp,
                               0, cmd::GplRun, cmd::GplJog, cmd::GplWalk, cmd::GplStep,
                               cmd::GplSkip, cmd::GplRtnc, 0, cmd::ObeyBreakpoints,
                               cmd::TraceExecution, 0, cmd::Devices, 0, cmd::FilePrint,
                               cmd::AppAbout, cmd::ContextHelp}));
    // Buttons carry their short names and follow the items' states.
    EXPECT_EQ(frame.ToolAction(cmd::GplRun)->text(), "GPL Run");
    EXPECT_EQ(frame.ToolAction(cmd::Run)->text(), "Run");
    frame.UpdateActions();
    // The states are read from the toolbar's own actions, so this fails if UpdateActions() reaches
    // only the menu items.
    EXPECT_FALSE(frame.ToolAction(cmd::Run)->isEnabled());
    EXPECT_TRUE(frame.ToolAction(cmd::AppAbout)->isEnabled());
}

}  // namespace
