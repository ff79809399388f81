// Dialogs sized to their content, their texts whole, with the tab order of their layout: the first Tab goes to
// the top left control, each next one along the row and then down.
#include "QtApp.h"
#include "kelvo/ui/tests/TabChain.h"
#include "kelvo/ui/tests/TextFit.h"
#include "kelvo/engine/TraceSetup.h"
#include "kelvo/target/TraceLog.h"
#include "kelvo/ui/BranchDlg.h"
#include "kelvo/ui/KeyFilter.h"
#include "kelvo/ui/MemFileDlg.h"
#include "kelvo/ui/TraceSetupDlg.h"
#include "platform/KeyState.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kelvo;

// The program's event filter, which orders a dialog's tabs when it first shows.
class DialogsFitTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp().installEventFilter(&filter); }
    void TearDown() override { TestApp().removeEventFilter(&filter); }
    plat::KeyTable keys;
    CKeyFilter filter{keys};
};

TEST_F(DialogsFitTest, TraceSetupTakesTheRoomOfItsBoxes) {
    CTraceLog log;
    log.m_maxSize = 65536;
    CTraceSetup data;
    data.Fill(log, false);
    CTraceSetupDlg dlg(data);
    dlg.show();
    QApplication::processEvents();
    EXPECT_LT(dlg.height(), 700) << "the groups stack in columns without empty rows";
    EXPECT_LT(dlg.width(), 900);
    // Every group box is as tall as its boxes need.
    for (QGroupBox* g : dlg.findChildren<QGroupBox*>())
        EXPECT_LE(g->height(), g->sizeHint().height() + 2) << g->title().toStdString();
    ExpectReadingOrder(&dlg);
    textfit::ExpectTextsFit(&dlg, "trace setup");
}

TEST_F(DialogsFitTest, LoadMemoryShowsAWholePathAndTabsInReadingOrder) {
    CLoadDlgModel model;
    std::filesystem::path folder = "/start";
    CLoadDlg dlg(model, 0, folder);
    dlg.show();
    QApplication::processEvents();
    auto* files = dlg.findChild<QComboBox*>();
    ASSERT_TRUE(files);
    const QString path = "/home/someone/ti99/projects/game/PROGRAM1.EA5";
    EXPECT_GE(files->width(), files->fontMetrics().horizontalAdvance(path)) << files->width();
    ExpectReadingOrder(&dlg);
    textfit::ExpectTextsFit(&dlg, "load memory");
}

TEST_F(DialogsFitTest, BranchDialogTabsInReadingOrder) {
    CBranchDlgModel model;
    CBranchDlg dlg(model);
    dlg.show();
    QApplication::processEvents();
    ExpectReadingOrder(&dlg);
    textfit::ExpectTextsFit(&dlg, "branch");
}

}  // namespace
