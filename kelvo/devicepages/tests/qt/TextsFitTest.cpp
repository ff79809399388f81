// No text of Kelvo cut short: every window, dialog, Options page and Devices page shows
// each label, button, box and field at least as wide as its text, in the font it has; and
// every list of a window shows its headings, the widest text each column can hold and its
// in-cell editors whole, as a new window and as a workspace brings it back.
#include "kelvo/devicepages/RegisterBitsDlg.h"
#include "kelvo/devicepages/RegisterBitsModel.h"
#include "kelvo/devicepages/tests/qt/DevicesRig.h"
#include "kelvo/engine/CruSetup.h"
#include "kelvo/engine/DisassembleToFile.h"
#include "kelvo/engine/TraceSetup.h"
#include "kelvo/target/TraceLog.h"
#include "kelvo/ui/AboutDlg.h"
#include "kelvo/ui/BranchDlg.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/CruSetupDlg.h"
#include "kelvo/ui/DisassDlg.h"
#include "kelvo/ui/LinesDlg.h"
#include "kelvo/ui/MemFileDlg.h"
#include "kelvo/ui/OptionsSheet.h"
#include "kelvo/ui/TraceSetupDlg.h"
#include "kelvo/resources/PathBox.h"
#include "kelvo/ui/tests/MenuClick.h"
#include "kelvo/ui/tests/NextBox.h"
#include "kelvo/ui/tests/TextFit.h"
#include "kelvo/windows/breakpoints/BreakpointDlg.h"
#include "kelvo/windows/breakpoints/BreakpointDlgModel.h"
#include "kelvo/windows/memory/CopyFindDlg.h"
#include "kelvo/windows/memory/CopyFindModel.h"
#include "kelvo/windows/project/ProjectItemDlg.h"
#include "kelvo/windows/screen/MonitorDlg.h"
#include "kelvo/target/Bp.h"
#include "kelvo/windows/breakpoints/BpView.h"
#include "kelvo/windows/bus/BusView.h"
#include "kelvo/windows/disassembly/AssmView.h"
#include "kelvo/windows/gpl/GplView.h"
#include "kelvo/windows/screen/ScreenView.h"
#include "kelvo/windows/trace/TraceFilterDlg.h"
#include "kelvo/windows/trace/TraceFindDlg.h"
#include "kelvo/windows/watch/WatchDlg.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using namespace kelvo;
using textfit::ColumnTexts;
using textfit::ExpectTextsFit;

// The widest texts that the columns of each window's lists show, by type word (and tab of
// the Bus window, "" for every tab): the marks, hexadecimal numbers at their full width and
// the fixed words of each column.  Free texts (names, conditions, comments) are the user's
// and only their headings are checked.
struct ListTexts {
    const char* type;
    const char* tab;
    std::vector<ColumnTexts> columns;
};
const ListTexts kListTexts[] = {
    {"Breakpoints",
     "",
     {{0, {"*", "o"}},
      {1, {"TI-99", "PC", "GPL ", "Mem rw", "GROM rw", "VDP rw", "CRU rw", "9900", "OpG"}},
      // A paged CPU range and a GROM range on one base.
      {2, {"Any", "0FFF:FFFF-FFFF", "9BFC:FFFF-FFFF"}},
      // A count of -5 counts up through all 32 bits; digits are wider than "F" in most
      // proportional fonts.
      {3, {"0000", "FFFFFFFB", "12345678"}}}},
    {"Gpl", "", {{0, {"FFFF"}}, {1, {"<"}}}},
    {"Assm", "", {{0, {"*", "o"}}, {1, {"AFFFF >>", "GFFFF ->"}}, {3, {">FFFF,>FFFF,>FFFF"}}}},
    {"Watch", "", {{2, {"!"}}, {3, {"- no data -", "- syntax error -", "- remote system error -"}}}},
    {"Bus", "", {{0, {">>"}}}},
    {"Bus", "USB DC", {{2, {"Rd", "Wr", "Error"}}}},
    {"Bus", "PIO", {{2, {"Rd", "Wr", "Error"}}}},
    {"Bus", "RS232/1", {{2, {"Rd", "Wr", "Error"}}}},
    {"Bus", "RS232/2", {{2, {"Rd", "Wr", "Error"}}}},
};

// The texts, and each again with its hexadecimal numbers (runs of two digits or more)
// written in every one of the sixteen digits: a column sized for "FFFF" holds "0000" to
// "9999" too, whatever the font's digits are.
QStringList WithEveryDigit(const QStringList& texts) {
    static const QString kDigits = "0123456789ABCDEF";
    QStringList out = texts;
    for (const QString& text : texts)
        for (const QChar digit : kDigits) {
            QString variant = text;
            for (qsizetype i = 0; i < variant.size();) {
                qsizetype end = i;
                while (end < variant.size() && kDigits.contains(variant[end])) ++end;
                if (end - i >= 2)
                    for (qsizetype k = i; k < end; ++k) variant[k] = digit;
                i = std::max(end, i + 1);
            }
            if (!out.contains(variant)) out << variant;
        }
    return out;
}

void ExpectNoCut(const std::vector<textfit::Cut>& cuts, const std::string& where) {
    for (const textfit::Cut& c : cuts)
        ADD_FAILURE() << where << ": " << c.control << " \"" << c.text << "\" needs " << c.needed
                          << " px, has " << c.width;
}

// A click on a cell of a list, as a user gives it.
void ClickCell(QTreeWidget* list, int row, int column) {
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->header()->sectionViewportPosition(column) + 4, r.center().y()));
    QTest::qWait(5);
}

// A right click on a row, which the list takes as its context menu.
void RightClickRow(QTreeWidget* list, int row) {
    const QPoint at(4, list->visualItemRect(list->topLevelItem(row)).center().y());
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &e);
    QTest::qWait(5);
}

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

// Every list of the window's view at its present tab, then its in-cell editors opened as a
// user opens them on its first row.
void CheckLists(CView* view, const std::string& type, const std::string& where) {
    std::string tab;
    if (auto* bus = dynamic_cast<CBusView*>(view)) tab = bus->Tabs()->tabText(bus->Tabs()->currentIndex()).toStdString();
    for (QTreeWidget* list : view->findChildren<QTreeWidget*>()) {
        if (!list->isVisibleTo(view)) continue;
        std::vector<ColumnTexts> columns;
        for (const ListTexts& t : kListTexts)
            if (t.type == type && (!*t.tab || t.tab == tab))
                for (const ColumnTexts& c : t.columns) columns.push_back({c.column, WithEveryDigit(c.cells)});
        ExpectNoCut(textfit::CutColumns(list, columns), where);
    }
    auto editors = [&](QTreeWidget* list, const std::vector<int>& columns) {
        if (list->topLevelItemCount() == 0) {
            ADD_FAILURE() << where << ": no row to edit";
            return;
        }
        for (int c : columns) {
            ClickCell(list, 0, c);
            ExpectNoCut(textfit::CutTexts(view), where + " editing column " + std::to_string(c));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    };
    if (auto* bp = dynamic_cast<CBpView*>(view)) editors(bp->List(), {3, 4});
    if (auto* assm = dynamic_cast<CAssmView*>(view)) editors(assm->List(), {2, 4});
    if (auto* gpl = dynamic_cast<CGplView*>(view))
        for (int s = 0; s < CGplModel::stackCount; ++s) {
            QTreeWidget* list = gpl->List(static_cast<CGplModel::Stack>(s));
            RightClickRow(list, 0);
            ExpectNoCut(textfit::CutTexts(view), where + " editing " + list->objectName().toStdString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    if (auto* bus = dynamic_cast<CBusView*>(view); bus && tab != "USB HC") {
        if (bus->List()->topLevelItemCount() == 0) QTest::mouseClick(bus->Button("New"), Qt::LeftButton);
        editors(bus->List(), {1, 2, 3});
    }
}

// Every window with lists, at the tabs it has, as a new window and again as a workspace
// re-creates it.  A breakpoint counting from -5 shows the Breakpoints window's widest count.
TEST_P(TextsFit, EveryListWithItsWidestTextsAndItsEditors) {
    kelvo->Frame().resize(1600, 1000);
    auto bp = std::make_unique<CBp>();
    bp->m_type = CBp::tPc;
    bp->m_key = 0xA000 | 0xFFF00000u;
    bp->m_active = 1;
    bp->m_counting = 1;
    bp->m_counter = -5;
    ASSERT_TRUE(app->m_bpMaps[static_cast<std::size_t>(CBp::MapIndex(CBp::tPc))].Add(std::move(bp)));
    const char* types[] = {"Breakpoints", "Gpl", "Assm", "Watch", "Bus"};
    auto checkAll = [&](const std::string& when) {
        for (const char* type : types) {
            CDocTemplate* t = kelvo->Docs().FindByType(type);
            ASSERT_TRUE(t && t->FirstDocument() && t->FirstDocument()->FirstView()) << type << " " << when;
            CView* view = t->FirstDocument()->FirstView();
            view->GetParentFrame()->raise();
            QTest::qWait(10);
            const std::string where = std::string(type) + " " + when;
            if (auto* bus = dynamic_cast<CBusView*>(view)) {
                for (int i = 0; i < bus->Tabs()->count(); ++i) {
                    QTest::mouseClick(bus->Tabs(), Qt::LeftButton, {}, bus->Tabs()->tabRect(i).center());
                    QTest::qWait(5);
                    CheckLists(view, type, where + " " + bus->Tabs()->tabText(i).toStdString());
                }
                QTest::mouseClick(bus->Tabs(), Qt::LeftButton, {}, bus->Tabs()->tabRect(0).center());
            } else {
                CheckLists(view, type, where);
            }
            if (!*GetParam() && (std::string(type) == "Breakpoints" || std::string(type) == "Gpl"))
                Screenshot(view->GetParentFrame(), "fit-" + std::string(type) + "-" + when);
        }
    };
    for (const char* type : types) {
        CDocument* d = kelvo->Docs().OpenNew(kelvo->Docs().FindByType(type));
        ASSERT_TRUE(d && d->FirstView()) << type;
    }
    checkAll("new");
    const std::filesystem::path saved = folder / "Lists.wrk";
    ASSERT_EQ(app->SaveWorkspace(saved), 1);
    ASSERT_EQ(app->LoadWorkspace(saved), 1);
    QTest::qWait(10);
    checkAll("loaded");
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

// A path picked through "Browse..." into a dialog that opened with no recent files is the
// box's text and, whole, its tip.  The box has room for a path of 48 characters; a longer
// one, as deep folders make it, may be cut, but no other text of the dialog is.
TEST_P(TextsFit, TheFileBoxesHoldAPathPickedThroughBrowse) {
    const QString path48 = "/home/someone/ti99/projects/game/src/PROGRAM.ea5";
    ASSERT_EQ(path48.size(), 48);
    // The load dialog reads the header of the file it is given.
    const std::filesystem::path file =
        folder / "a-folder-whose-name-alone-is-wider-than-the-box-is-made-for" / "game" / "PROGRAM1.EA5";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string("\0\0\0\x08\xA0\0\x04\xC0\x04\xC1\x04\xC2\x04\xC3", 14);
    const QString path = QString::fromStdString(file.string());

    std::filesystem::path working = folder;
    auto browse = [&](QDialog& dlg, std::function<QString()>& picker, QComboBox* files, const std::string& name) {
        dlg.show();
        QTest::qWait(10);
        picker = [&] { return path; };
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->text() == "Browse...") QTest::mouseClick(b, Qt::LeftButton);
        QTest::qWait(5);
        ASSERT_EQ(files->currentText(), path) << name;
        EXPECT_EQ(files->toolTip(), path) << name;
        EXPECT_GE(textfit::ComboRoom(files), files->fontMetrics().horizontalAdvance(path48)) << name;
        for (const textfit::Cut& c : textfit::CutTexts(&dlg))
            if (c.text != path.toStdString())
                ADD_FAILURE() << name << ": " << c.control << " \"" << c.text << "\" needs " << c.needed << " px, has "
                              << c.width;
        if (!*GetParam()) Screenshot(&dlg, "fit-" + name + "-long-path");
        dlg.reject();
    };
    {
        CDisassDlgModel model;
        CDisassDlg dlg(model, 1, working, &kelvo->Frame());
        browse(dlg, dlg.m_browse, dlg.Files(), "disassemble");
    }
    {
        CLoadDlgModel model;
        CLoadDlg dlg(model, 1, working, &kelvo->Frame());
        browse(dlg, dlg.m_browse, dlg.Files(), "load-memory");
    }
    {
        CDumpDlgModel model;
        CDumpDlg dlg(model, 1, working, &kelvo->Frame());
        browse(dlg, dlg.m_browse, dlg.Files(), "dump-memory");
    }
}

// A path longer than its box shows its end, the file's name, in the boxes of File >
// "Disassemble memory...", "Load memory..." and "Dump memory...", picked through
// "Browse..." as a user picks it; the box's tip tells it whole.  In a folder's field of the
// Options, a click near the start of a long path leaves it showing its end once the focus
// moves on.
TEST_P(TextsFit, ALongPathShowsItsFileName) {
    const std::filesystem::path deep = folder / "a_rather_long_folder_name_for_output_files" /
                                       "and_another_folder_name_as_long_as_the_first" / "third_level";
    std::filesystem::create_directories(deep);
    // The load dialog reads the header of the file it is given.
    std::ofstream(deep / "PROGRAM1.EA5", std::ios::binary) << std::string("\0\0\0\x08\xA0\0\x04\xC0", 8);
    struct Case {
        const char* item;
        const char* file;
    };
    for (const Case c : {Case{"Disassemble memory...", "disassembly.asm"}, Case{"&Load memory...", "PROGRAM1.EA5"},
                         Case{"&Dump memory...", "DUMPED.BIN"}}) {
        const QString path = QString::fromStdString((deep / c.file).string());
        bool seen = false;
        OnNextModal<QDialog>([&](QDialog& dlg) {
            QPushButton* browse = nullptr;
            for (QPushButton* b : dlg.findChildren<QPushButton*>())
                if (b->text() == "Browse...") browse = b;
            auto* files = dynamic_cast<CPathComboBox*>(dlg.findChildren<QComboBox*>().front());
            if (!browse || !files) {
                ADD_FAILURE() << c.item << ": no Browse button or path box";
                dlg.reject();
                return;
            }
            OnNextModal<QFileDialog>([&](QFileDialog& chooser) {
                chooser.selectFile(path);
                static_cast<QDialog&>(chooser).accept();
            });
            QTest::mouseClick(browse, Qt::LeftButton);
            QTest::qWait(10);
            seen = true;
            EXPECT_EQ(files->currentText(), path) << c.item;
            EXPECT_EQ(files->toolTip(), path) << c.item;
            const QString shown = files->ShownText();
            EXPECT_TRUE(shown.endsWith(QString("/") + c.file)) << c.item << ": " << shown.toStdString();
            EXPECT_NE(shown, path) << c.item << ": the box holds the whole path; make it longer";
            EXPECT_LT(files->fontMetrics().horizontalAdvance(shown), files->width()) << c.item;
            if (!*GetParam() && std::string(c.item).starts_with("Disassemble"))
                Screenshot(&dlg, "fit-disassemble-long-path-end");
            dlg.reject();
        });
        ClickMenuItem(kelvo->Frame().menuBar(), "&File", c.item);
        EXPECT_TRUE(seen) << c.item;
    }

    // The working folder's field of the Options: a click in it and Home to read the start of
    // the path, then a click in another field.
    app->m_workingFolder = deep;
    bool seen = false;
    OnNextModal<QDialog>([&](QDialog& sheet) {
        seen = true;
        QLineEdit* field = nullptr;
        for (QLineEdit* e : sheet.findChildren<QLineEdit*>())
            if (e->text() == QString::fromStdString(deep.string())) field = e;
        auto* tabs = sheet.findChild<QTabWidget*>();
        for (int i = 0; field && tabs && i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(field))
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        QTest::qWait(10);
        QLineEdit* other = nullptr;
        for (QLineEdit* e : sheet.findChildren<QLineEdit*>())
            if (e != field && e->isVisible() && e->isEnabled()) other = e;
        if (!field || !other) {
            ADD_FAILURE() << "no working folder field, or no other field beside it";
            sheet.reject();
            return;
        }
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        QTest::keyClick(field, Qt::Key_Home);
        ASSERT_EQ(field->cursorPosition(), 0);
        QTest::mouseClick(other, Qt::LeftButton);
        QTest::qWait(5);
        EXPECT_EQ(field->cursorPosition(), field->text().size()) << "the field shows the end of the path";
        sheet.reject();
    });
    ClickMenuItem(kelvo->Frame().menuBar(), "&Setup", "Options...");
    EXPECT_TRUE(seen);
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

// The folder fields hold paths of the length a user's folders have; this run's temporary
// folder may be any length, and the fields are not made to hold any path whole.
TEST_P(TextsFit, EveryOptionsPage) {
    std::filesystem::path simulation = "/home/someone/ti99/simulation", working = "/home/someone/ti99/projects/game";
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
