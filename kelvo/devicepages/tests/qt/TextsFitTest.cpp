// No text of Kelvo cut short: every window, dialog, Options page and Devices page shows
// each label, button, box and field at least as wide as its text, in the font it has.
#include "kelvo/devicepages/RegisterBitsDlg.h"
#include "kelvo/devicepages/RegisterBitsModel.h"
#include "kelvo/devicepages/tests/qt/DevicesRig.h"
#include "kelvo/engine/CruSetup.h"
#include "kelvo/engine/DisassembleToFile.h"
#include "kelvo/engine/TraceSetup.h"
#include "kelvo/target/TraceLog.h"
#include "kelvo/ui/AboutDlg.h"
#include "kelvo/ui/BranchDlg.h"
#include "kelvo/ui/CruSetupDlg.h"
#include "kelvo/ui/DisassDlg.h"
#include "kelvo/ui/LinesDlg.h"
#include "kelvo/ui/MemFileDlg.h"
#include "kelvo/ui/OptionsSheet.h"
#include "kelvo/ui/TraceSetupDlg.h"
#include "kelvo/ui/tests/TextFit.h"
#include "kelvo/windows/breakpoints/BreakpointDlg.h"
#include "kelvo/windows/breakpoints/BreakpointDlgModel.h"
#include "kelvo/windows/memory/CopyFindDlg.h"
#include "kelvo/windows/memory/CopyFindModel.h"
#include "kelvo/windows/project/ProjectItemDlg.h"
#include "kelvo/windows/screen/MonitorDlg.h"
#include "kelvo/windows/screen/ScreenView.h"
#include "kelvo/windows/trace/TraceFilterDlg.h"
#include "kelvo/windows/trace/TraceFindDlg.h"
#include "kelvo/windows/watch/WatchDlg.h"

#include <QComboBox>
#include <QFontInfo>
#include <QMdiArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

using namespace kelvo;
using textfit::ExpectTextsFit;

// Each case runs in the font the machine gives the program and again in a few other
// families where they are installed: a monospaced one, a wide one and a narrow one.
class TextsFit : public DevicesOnDemo, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        DevicesTestApp();
        m_font = QApplication::font();
        if (*GetParam()) {
            QFont f = m_font;
            f.setFamily(GetParam());
            // fontconfig answers with another family when this one is not installed.
            if (!QFontInfo(f).family().startsWith(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
            QApplication::setFont(f);
        }
        DevicesOnDemo::SetUp();
    }
    void TearDown() override {
        DevicesOnDemo::TearDown();
        QApplication::setFont(m_font);
    }
    QFont m_font;
    // Shows a dialog as it comes up for the user, checks it, and writes its screenshot.
    void Check(QDialog& dlg, const std::string& name) {
        dlg.show();
        QTest::qWait(10);
        ExpectTextsFit(&dlg, name);
        if (!*GetParam()) Screenshot(&dlg, "fit-" + name);
        dlg.reject();
    }
    // Every page of a tab widget in turn.
    void CheckPages(QWidget& sheet, const std::string& name) {
        sheet.show();
        QTest::qWait(10);
        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_TRUE(tabs) << name;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QTest::qWait(10);
            ExpectTextsFit(&sheet, name + " " + tabs->tabText(i).toStdString());
        }
    }
};

TEST_P(TextsFit, EveryInformationWindow) {
    kelvo->Frame().resize(1600, 1000);
    for (CDocTemplate* t : kelvo->Docs().Templates()) {
        if (t->TypeWord() == "Probe") continue;
        // A new Trace window asks for its display filter first; Cancel leaves it empty.
        if (t->TypeWord() == "Trace")
            QTimer::singleShot(50, [] {
                if (QWidget* w = QApplication::activeModalWidget())
                    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            });
        CDocument* d = kelvo->Docs().OpenNew(t);
        ASSERT_TRUE(d && d->FirstView()) << t->TypeWord();
        QTest::qWait(10);
        ExpectTextsFit(d->FirstView(), t->TypeWord());
        // The windows with tabs show other controls on each: every tab, clicked.
        for (QTabBar* bar : d->FirstView()->findChildren<QTabBar*>()) {
            if (qobject_cast<QTabWidget*>(bar->parentWidget())) continue;
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabEnabled(i)) continue;
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                QTest::qWait(5);
                ExpectTextsFit(d->FirstView(), t->TypeWord() + " " + bar->tabText(i).toStdString());
            }
            bar->setCurrentIndex(0);
        }
    }
}

// The dialog in each of its types, with the longest texts that its fields show.
TEST_P(TextsFit, EditBreakpointInEveryType) {
    CBreakpointDlgModel model(std::vector<std::string>(sim->m_deviceNames.begin(), sim->m_deviceNames.end()));
    CBreakpointDlg dlg(&kelvo->Frame(), model);
    dlg.show();
    QTest::qWait(10);
    auto* type = dlg.findChildren<QComboBox*>().front();
    for (int i = 0; i < type->count(); ++i) {
        type->setCurrentIndex(i);
        emit type->activated(i);
        QTest::qWait(5);
        // The address field as the dialog writes it for an opcode and for a range.
        for (QComboBox* c : dlg.findChildren<QComboBox*>())
            if (c->isEditable() && c->isVisible() && c->lineEdit()) {
                c->lineEdit()->setText(">04C1");
                ExpectTextsFit(&dlg, "Edit breakpoint " + type->itemText(i).toStdString());
                c->lineEdit()->setText(">FFFF");
            }
        for (QLineEdit* e : dlg.findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(e->parentWidget()) && e->isVisible() && e->text().isEmpty())
                e->setText(">FFFF");
        ExpectTextsFit(&dlg, "Edit breakpoint " + type->itemText(i).toStdString());
    }
    // The opcode that the field used to cut short.
    type->setCurrentIndex(7);
    emit type->activated(7);
    for (QComboBox* c : dlg.findChildren<QComboBox*>())
        if (c->isEditable() && c->isVisible() && c->lineEdit()) c->lineEdit()->setText(">04C1");
    if (!*GetParam()) Screenshot(&dlg, "fit-edit-breakpoint");
    dlg.reject();
}

TEST_P(TextsFit, TheShellsDialogs) {
    {
        CAboutDlg dlg(&kelvo->Frame());
        Check(dlg, "about");
    }
    {
        CBranchDlgModel model;
        CBranchDlg dlg(model, &kelvo->Frame());
        Check(dlg, "branch");
    }
    {
        CLinesDlg dlg(&kelvo->Frame(), 1000);
        Check(dlg, "lines");
    }
    std::filesystem::path working = folder;
    {
        CLoadDlgModel model;
        CLoadDlg dlg(model, 0, working, &kelvo->Frame());
        Check(dlg, "load-memory");
    }
    {
        CDumpDlgModel model;
        CDumpDlg dlg(model, 0, working, &kelvo->Frame());
        Check(dlg, "dump-memory");
    }
    {
        CDisassDlgModel model;
        CDisassDlg dlg(model, 0, working, &kelvo->Frame());
        Check(dlg, "disassemble");
    }
    {
        CCruSetupModel model;
        CCruSetupDlg dlg(model, &kelvo->Frame());
        Check(dlg, "cru-map");
    }
    {
        CTraceLog log;
        log.m_maxSize = 65536;
        CTraceSetup data;
        data.Fill(log, false);
        CTraceSetupDlg dlg(data, &kelvo->Frame());
        Check(dlg, "trace-setup");
    }
    for (bool sixteen : {false, true}) {
        CRegisterBits bits;
        bits.m_sixteenBits = sixteen;
        CRegisterBitsDlg dlg(bits, &kelvo->Frame());
        Check(dlg, sixteen ? "register-bits-16" : "register-bits-8");
    }
}

TEST_P(TextsFit, TheWindowsDialogs) {
    {
        TraceFindData data;
        CTraceFindDlg dlg(data, &kelvo->Frame());
        Check(dlg, "trace-find");
    }
    {
        TraceFilterData data;
        CTraceFilterDlg dlg(data, &kelvo->Frame());
        Check(dlg, "trace-filter");
    }
    {
        CWatchModel::DialogData data;
        CWatchDlg dlg(data, &kelvo->Frame());
        Check(dlg, "watch");
    }
    {
        CProjectModel::Properties p;
        CProjectItemDlg dlg(&kelvo->Frame(), p);
        Check(dlg, "project-item");
    }
    {
        CCopyFindModel model(*app);
        CCopyFindDlg dlg(&kelvo->Frame(), model, CCopyFindModel::Choices{});
        Check(dlg, "copy-find");
    }
    {
        CDocument* d = kelvo->Docs().OpenNew(kelvo->Docs().FindByType("Screen"));
        auto* screen = dynamic_cast<CScreenView*>(d->FirstView());
        ASSERT_TRUE(screen);
        CMonitorDlg dlg(*screen, *app);
        Check(dlg, "custom-monitor");
    }
}

TEST_P(TextsFit, EveryOptionsPage) {
    std::filesystem::path simulation = folder, working = folder;
    COptionsSheet sheet(app->m_options, simulation, working, &kelvo->Frame());
    CheckPages(sheet, "Options");
    sheet.reject();
}

TEST_P(TextsFit, EveryDevicesPage) {
    kelvo->Frame().RunCommand(cmd::Devices);
    CheckPages(Sheet(), "Devices");
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextsFit, ::testing::Values("", "DejaVu Sans Mono", "URW Bookman", "Nimbus Sans Narrow"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = *info.param ? info.param : "MachineFont";
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

}  // namespace
