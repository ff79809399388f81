/*
 * Checks both ways out of the trace setup dialog. Fill copies a log's settings into a CTraceSetup,
 * the dialog edits that copy, accept hands the fields back to it and Apply carries them into the
 * log, while reject leaves the copy untouched.
 */
#include "QtApp.h"
#include "kelvo/ui/TraceSetupDlg.h"
#include "kelvo/target/TraceLog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using kelvo::CTraceSetupDlg;

TEST(TraceSetupDlgTest, PatchLogGreysTheProcessorBoxesButKeepsTheirValues) {
    TestApp();
    CTraceLog log;
    log.m_maxSize = 65536;
    log.SetSwitch(tsInstructions, 1);
    CTraceSetup data;
    data.Fill(log, true);
    CTraceSetupDlg dlg(data);
    EXPECT_EQ(dlg.windowTitle(), "Trace mode setup");
    EXPECT_EQ(dlg.NoteLabel()->text(), "(Except PC, CPU mem, opcodes)");
    // 65536 / 1024 = 64, which is 40 in hex, padded to four digits.
    EXPECT_EQ(dlg.SizeField()->text(), ">0040");
    for (int c : {1486, 1522, 1488, 1499, 1501, 1518, 1519, 1520})
        EXPECT_FALSE(dlg.Box(c)->isEnabled()) << c;
    EXPECT_TRUE(dlg.Box(1525)->isEnabled());
    EXPECT_TRUE(dlg.Box(1486)->isChecked());
    dlg.Box(1525)->setChecked(true);  // "Assembly patches"
    dlg.accept();
    data.Apply(log);
    // The box was greyed while checked, so its switch has to survive accept and Apply.
    EXPECT_EQ(log.Switch(tsInstructions), 1);
    EXPECT_EQ(log.Switch(tsPatches), 1);
}

TEST(TraceSetupDlgTest, CancelLeavesTheCopyAsItWas) {
    TestApp();
    CTraceLog log;
    log.m_maxSize = 65536;
    CTraceSetup data;
    data.Fill(log, false);
    CTraceSetup before = data;
    CTraceSetupDlg dlg(data);
    EXPECT_TRUE(dlg.Box(1486)->isEnabled());  // the execution trace has no note
    dlg.Box(1622)->setChecked(true);
    dlg.SizeField()->setText("20");
    dlg.reject();
    EXPECT_EQ(data.m_checks, before.m_checks);
    EXPECT_EQ(data.m_sizeText, "0040");
}

}  // namespace
