// Enter in the boxes of the information windows does what the button beside them does: the
// box typed into, then Return or the keypad's Enter, leaves the window and the machine as
// the same typing and a mouse click on that button leave them.  Enter in the editors inside
// the windows keeps its own work.
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "kelvo/ui/tests/FormClick.h"
#include "kelvo/windows/disassembly/AssmViewCommands.h"
#include "kelvo/windows/gpl/GplView.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QPointer>

#include <sstream>

namespace {

using namespace demo_kelvo;

// Everything a window shows, control by control: texts, lists with their entries, check
// marks, rows.
std::string Shown(const QWidget* window) {
    std::ostringstream out;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        if (auto* c = qobject_cast<const QComboBox*>(w)) {
            out << "combo " << c->currentText().toStdString() << " [";
            for (int i = 0; i < c->count(); ++i) out << c->itemText(i).toStdString() << ",";
            out << "]\n";
        } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            out << "edit " << e->text().toStdString() << "\n";
        } else if (auto* l = qobject_cast<const QLabel*>(w)) {
            out << "label " << l->text().toStdString() << "\n";
        } else if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
            out << "text " << p->toPlainText().toStdString() << "\n";
        } else if (auto* b = qobject_cast<const QCheckBox*>(w)) {
            out << "box " << b->text().toStdString() << b->isChecked() << "\n";
        } else if (auto* t = qobject_cast<const QTreeWidget*>(w)) {
            for (int r = 0; r < t->topLevelItemCount(); ++r) {
                out << "row";
                for (int col = 0; col < t->columnCount(); ++col) out << " " << t->topLevelItem(r)->text(col).toStdString();
                out << "\n";
            }
        }
    }
    return out.str();
}

// The machine as the Set buttons change it: the processor's registers and the scratch-pad
// RAM, where the workspaces and the GPL interpreter's words lie.
std::string Machine(CSimulator& sim) {
    char line[80];
    std::snprintf(line, sizeof line, "PC %04X WP %04X ST %04X", sim.m_pc, sim.m_wp, sim.m_st);
    std::string out = line;
    ByteString ram;
    sim.ReadDeviceMemory(ram, spaceCpu, 0x8300, 0x100, 0, -1);
    for (std::size_t i = 0; i < ram.size(); ++i) {
        if (i % 16 == 0) out += "\n" + QString("%1:").arg(0x8300 + i, 4, 16).toUpper().toStdString();
        std::snprintf(line, sizeof line, " %02X", ram[i]);
        out += line;
    }
    return out;
}

// The lines in which two of those differ, each as one and then the other has it; empty when
// none do.
std::string Difference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string out, l, m;
    int shown = 0;
    while (shown < 6) {
        const bool more = static_cast<bool>(std::getline(x, l)), moreToo = static_cast<bool>(std::getline(y, m));
        if (!more && !moreToo) break;
        if (more != moreToo || l != m) {
            out += "\n  " + (more ? l : "(none)") + "\n  " + (moreToo ? m : "(none)");
            ++shown;
        }
    }
    return out;
}

class EnterInFields : public WindowsOnDemo {
protected:
    // The program shown and active, as a user has it before clicking into a window.
    void Activate() { Activate(&kelvo->Frame()); }
    // A click into a window makes it the active one on the desktop; here a test says so.
    static void Activate(QWidget* window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // The program started again from the same folder, so that a second way of doing a thing
    // starts from the same machine.
    void Restart() {
        Stop();
        Start();
    }
    // A click into the field, and the text typed over what it held; keys reach the combo
    // box of an edit field, as the focus is its.
    static QWidget* TypeOver(QWidget* field, const QString& text) {
        if (auto* combo = qobject_cast<QComboBox*>(field)) {
            if (!combo->lineEdit()) return combo;
            QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo, text);
            return combo;
        }
        auto* edit = qobject_cast<QLineEdit*>(field);
        if (edit) TypeInto(edit, text);
        return field;
    }
};

// One box: where its window stands before, what is typed into it, the key, and the button
// that the key stands for.
struct EnterCase {
    const char* name;
    const char* type;
    std::function<void(CView*)> prepare;  // what the user did in the window beforehand
    std::function<QWidget*(CView*)> field;
    QString typed;
    Qt::Key key;
    std::function<QPushButton*(CView*)> button;
    // What the window shows afterwards, to prove that it did something.
    std::function<void(CView*, CSimulator&)> check;
};

CMemView* Mem(CView* v) { return static_cast<CMemView*>(v); }
CAssmView* Assm(CView* v) { return static_cast<CAssmView*>(v); }
CRegView* Regs(CView* v) { return static_cast<CRegView*>(v); }
CGplView* Gpl(CView* v) { return static_cast<CGplView*>(v); }

std::vector<EnterCase> EnterCases() {
    auto memEquals = [](CView* v) { return v->findChild<QPushButton*>("="); };
    auto assmEquals = [](CView* v) { return Assm(v)->Button("="); };
    auto firstLine = [](CView* v) { return Mem(v)->AddressColumn()->toPlainText().left(4).toStdString(); };
    auto firstRow = [](CView* v) {
        QTreeWidget* list = Assm(v)->List();
        return list->topLevelItemCount() ? list->topLevelItem(0)->data(0, Qt::UserRole).toInt() : -1;
    };
    return {
        {"MemoryAddress", "Memory", {}, [](CView* v) { return Mem(v)->AddressCombo(); }, "8300", Qt::Key_Return,
         memEquals,
         [firstLine](CView* v, CSimulator&) {
             EXPECT_EQ(firstLine(v), "8300");
             EXPECT_EQ(Mem(v)->AddressCombo()->count(), 7) << "nothing typed goes into the list";
         }},
        {"MemoryAddressLowerCaseOnTheKeypad", "Memory", {}, [](CView* v) { return Mem(v)->AddressCombo(); }, "a010",
         Qt::Key_Enter, memEquals,
         [firstLine](CView* v, CSimulator&) {
             EXPECT_EQ(firstLine(v), "A010");
             EXPECT_EQ(Mem(v)->AddressCombo()->currentText(), "A010");
         }},
        {"MemoryGromBase", "Memory", [](CView* v) { Mem(v)->ShowMemory(0, 2, 0, 0, -1); },
         [](CView* v) { return Mem(v)->PageCombo(); }, "9800", Qt::Key_Return, memEquals,
         [](CView* v, CSimulator&) {
             // A base typed as a number is no longer the interpreter's, which the label named.
             EXPECT_EQ(Mem(v)->PageCombo()->currentText(), "9800");
             EXPECT_EQ(Mem(v)->Model().m_currentPage, "");
         }},
        {"MemoryPageRewrittenAsTheClickLeavesIt", "Memory", {}, [](CView* v) { return Mem(v)->PageCombo(); }, "3",
         Qt::Key_Return, memEquals,
         [](CView* v, CSimulator&) { EXPECT_EQ(Mem(v)->PageCombo()->currentText(), "0003"); }},
        {"MemorySpaceChosen", "Memory", [](CView* v) { ChooseInCombo(Mem(v)->SpaceCombo(), "VDP"); },
         [](CView* v) { return Mem(v)->SpaceCombo(); }, "", Qt::Key_Return, memEquals,
         [](CView* v, CSimulator& sim) {
             ByteString vdp;
             sim.ReadDeviceMemory(vdp, spaceVdp, 0, 1, 0, -1);
             ASSERT_EQ(vdp.size(), 1u);
             EXPECT_TRUE(Mem(v)->HexColumn()->toPlainText().startsWith(QString("%1 ").arg(vdp[0], 2, 16, QChar('0')).toUpper()));
         }},
        {"DisassemblyAddress", "Assm", {}, [](CView* v) { return Assm(v)->AddressCombo(); }, "A000", Qt::Key_Return,
         assmEquals,
         [firstRow](CView* v, CSimulator&) {
             EXPECT_EQ(firstRow(v), 0xA000);
             EXPECT_EQ(Assm(v)->AddressCombo()->count(), 1) << "nothing typed goes into the list";
         }},
        {"DisassemblyAddressLowerCaseOnTheKeypad", "Assm", {}, [](CView* v) { return Assm(v)->AddressCombo(); },
         "a010", Qt::Key_Enter, assmEquals,
         [firstRow](CView* v, CSimulator&) {
             EXPECT_EQ(firstRow(v), 0xA010);
             EXPECT_EQ(Assm(v)->AddressCombo()->currentText(), "A010");
         }},
        {"DisassemblyGromBase", "Assm", [](CView* v) { ChooseInCombo(Assm(v)->LanguageCombo(), "GPL"); },
         [](CView* v) { return Assm(v)->PageCombo(); }, "9804", Qt::Key_Return, assmEquals,
         [](CView* v, CSimulator&) {
             EXPECT_EQ(Assm(v)->PageCombo()->currentText(), "9804");
             EXPECT_EQ(Assm(v)->Model().m_currentPage, "");
         }},
        {"DisassemblyDeviceChosen", "Assm", [](CView* v) { ChooseInCombo(Assm(v)->DeviceCombo(), "32K memory"); },
         [](CView* v) { return Assm(v)->DeviceCombo(); }, "", Qt::Key_Return, assmEquals,
         [](CView* v, CSimulator&) {
             // Rows read through the 32K card: none at the console ROM's addresses.
             EXPECT_EQ(Assm(v)->List()->topLevelItemCount(), 0);
         }},
        {"RegistersPcOdd", "Regs", {}, [](CView* v) { return Regs(v)->Edit(CRegModel::tPc); }, "a101", Qt::Key_Return,
         [](CView* v) { return Regs(v)->SetStatusButton(); },
         [](CView*, CSimulator& sim) { EXPECT_EQ(sim.m_pc, 0xA100) << "the field's own read clears bit 0"; }},
        {"RegistersCarryBitOnTheKeypad", "Regs", {}, [](CView* v) { return Regs(v)->BitEdit(CRegModel::bC); }, "1",
         Qt::Key_Enter, [](CView* v) { return Regs(v)->SetStatusButton(); },
         [](CView*, CSimulator& sim) { EXPECT_TRUE(sim.m_st & 0x1000); }},
        {"RegistersR3", "Regs", {}, [](CView* v) { return Regs(v)->Edit(static_cast<CRegModel::Text>(CRegModel::tR0 + 3)); }, "1234",
         Qt::Key_Return, [](CView* v) { return Regs(v)->SetWorkspaceButton(); },
         [](CView*, CSimulator& sim) { EXPECT_EQ(sim.ReadMemory(static_cast<std::uint16_t>(sim.m_wp + 6), nullptr), 0x1234u); }},
        {"RegistersWorkspaceReads", "Regs", {}, [](CView* v) { return Regs(v)->WorkspaceCombo(); }, "8340",
         Qt::Key_Return, [](CView* v) { return Regs(v)->ReadButton(); },
         [](CView* v, CSimulator& sim) {
             EXPECT_EQ(Regs(v)->Edit(static_cast<CRegModel::Text>(CRegModel::tR0 + 1))->text(),
                       QString("%1").arg(sim.ReadMemory(0x8342, nullptr), 4, 16, QChar('0')).toUpper());
             EXPECT_EQ(Regs(v)->WorkspaceCombo()->count(), 4) << "nothing typed goes into the list";
         }},
        {"GplRow", "Gpl", {}, [](CView* v) { return Gpl(v)->Edit(CGplModel::tRow); }, "5", Qt::Key_Return,
         [](CView* v) { return Gpl(v)->SetButton(); },
         [](CView* v, CSimulator& sim) {
             EXPECT_EQ(sim.ReadMemory(0x837E, nullptr) >> 8, 5u);
             EXPECT_EQ(Gpl(v)->Edit(CGplModel::tRow)->text(), "05");
         }},
        {"GplStOnTheKeypad", "Gpl", {}, [](CView* v) { return Gpl(v)->Edit(CGplModel::tSt); }, "20", Qt::Key_Enter,
         [](CView* v) { return Gpl(v)->SetButton(); },
         [](CView*, CSimulator& sim) { EXPECT_EQ(sim.ReadMemory(0x837C, nullptr) >> 8, 0x20u); }},
    };
}

TEST_F(EnterInFields, EnterInABoxDoesWhatAClickOnItsButtonDoes) {
    for (const EnterCase& c : EnterCases()) {
        SCOPED_TRACE(c.name);
        // Both ways from a program just started, the window prepared alike.
        auto run = [&](bool byEnter) -> std::pair<std::string, std::string> {
            Restart();
            Activate();
            CView* view = Open<CView>(c.type);
            EXPECT_TRUE(view);
            if (!view) return {};
            if (c.prepare) c.prepare(view);
            const std::string before = Shown(view) + Machine(*sim);
            QWidget* keys = TypeOver(c.field(view), c.typed);
            if (byEnter) QTest::keyClick(keys, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            else QTest::mouseClick(c.button(view), Qt::LeftButton);
            const std::string after = Shown(view) + Machine(*sim);
            EXPECT_NE(after, before) << (byEnter ? "Enter" : "the click") << " changed nothing";
            c.check(view, *sim);
            return {Shown(view), Machine(*sim)};
        };
        const auto clicked = run(false);
        const auto entered = run(true);
        EXPECT_EQ(Difference(entered.first, clicked.first), "") << "the window by Enter, then by the click";
        EXPECT_EQ(Difference(entered.second, clicked.second), "") << "the machine by Enter, then by the click";
    }
}

// The Custom monitor setup: Enter in a field takes the field and is "OK", Escape is
// "Cancel"; neither opens a colour chooser, which a "New" button would.
TEST_F(EnterInFields, EnterAndEscapeInTheCustomMonitorAreItsOkAndCancel) {
    struct Case {
        const char* name;
        std::function<QLineEdit*(CMonitorDlg&)> field;
        QString typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* button;
    };
    const Case cases[] = {
        {"RedOfColour5", [](CMonitorDlg& d) { return d.ColourField(5, CScreenModel::cRed); }, "ff", Qt::Key_Return, {}, "OK"},
        {"AspectOnTheKeypad", [](CMonitorDlg& d) { return d.SettingField(CMonitorDlg::sAspect); }, "a0", Qt::Key_Enter,
         Qt::KeypadModifier, "OK"},
        {"TopEscaped", [](CMonitorDlg& d) { return d.SettingField(CMonitorDlg::sTop); }, "10", Qt::Key_Escape, {}, "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&](bool byKey) {
            Restart();
            Activate();
            CScreenView* screen = Open<CScreenView>("Screen");
            EXPECT_TRUE(screen);
            if (!screen) return std::string();
            screen->OnCustom();
            CMonitorDlg* dlg = screen->MonitorDialog();
            EXPECT_TRUE(dlg && dlg->isVisible());
            if (!dlg) return std::string();
            // A colour chooser that the key opens is told off and closed.
            int choosers = 0;
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&choosers] {
                if (auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
                    ++choosers;
                    chooser->reject();
                }
            });
            closer.start(20);
            // A change made before, which "OK" keeps and "Cancel" undoes.
            Activate(dlg);
            QTest::mouseClick(dlg->StepButton("Brightness", true), Qt::LeftButton);
            QLineEdit* field = c.field(*dlg);
            TypeInto(field, c.typed);
            if (byKey) {
                QTest::keyClick(field, c.key, c.modifiers);
            } else {
                for (QPushButton* b : dlg->findChildren<QPushButton*>())
                    if (b->text() == c.button) QTest::mouseClick(b, Qt::LeftButton);
            }
            EXPECT_EQ(choosers, 0);
            EXPECT_FALSE(dlg->isVisible());
            const CScreenModel& m = screen->Model();
            std::ostringstream out;
            for (std::uint8_t b : m.m_palette) out << int(b) << " ";
            out << "top " << m.m_top << " bottom " << m.m_bottom << " left " << m.m_left << " right " << m.m_right
                << " aspect " << m.m_aspect << " add " << m.m_add2x8;
            return out.str();
        };
        const std::string clicked = run(false);
        EXPECT_EQ(Difference(run(true), clicked), "") << "by the key, then by the click";
    }
}

// The Screen window closed while the Custom monitor setup is open with the focus in one of
// its fields: the dialog goes with the window, and the field's read does not run on the
// window half gone.
TEST_F(EnterInFields, TheCustomMonitorGoesWithItsScreenWindowWhileAFieldHasTheFocus) {
    Activate();
    CScreenView* screen = Open<CScreenView>("Screen");
    ASSERT_TRUE(screen);
    screen->OnCustom();
    CMonitorDlg* dlg = screen->MonitorDialog();
    ASSERT_TRUE(dlg);
    Activate(dlg);
    TypeInto(dlg->ColourField(5, CScreenModel::cRed), "ff");
    QPointer<CMonitorDlg> gone = dlg;
    screen->GetParentFrame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(kelvo->Docs().FindByType("Screen")->Documents().empty());
}

// Enter in the editors inside the windows keeps its own work: in the Disassembly window's
// cell editor it applies the edit and opens the next row's cell; in the Memory window's
// columns it goes to the next line, the bytes typed kept for "Set" and nothing read again.
TEST_F(EnterInFields, EnterInsideTheEditorsOfTheWindowsKeepsItsOwnWork) {
    Activate();
    CAssmView* assm = Open<CAssmView>("Assm");
    ASSERT_TRUE(assm);
    const int firstRow = assm->List()->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    QTest::mouseClick(assm->List()->viewport(), Qt::LeftButton, {},
                      CellPoint(assm->List(), 0, CAssmCommands::cComments));
    QLineEdit* editor = assm->Commands()->Editor();
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, "start");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(assm->List()->topLevelItem(0)->text(CAssmCommands::cComments), "start");
    EXPECT_EQ(assm->List()->topLevelItem(0)->data(0, Qt::UserRole).toInt(), firstRow);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(assm->List()->currentItem(), assm->List()->topLevelItem(1));
    QTest::keyClick(editor, Qt::Key_Escape);

    struct Column {
        const char* name;
        std::function<QPlainTextEdit*(CMemView*)> column;
        QString typed;
    };
    const Column columns[] = {
        {"hex", [](CMemView* m) { return m->HexColumn(); }, "AB"},
        {"characters", [](CMemView* m) { return m->CharColumn(); }, "Q"},
    };
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    for (const Column& c : columns) {
        SCOPED_TRACE(c.name);
        mem->ShowMemory(0, 0, 0x8300, 0, -1);
        const std::string machine = Machine(*sim);
        QPlainTextEdit* column = c.column(mem);
        QTest::mouseClick(column->viewport(), Qt::LeftButton, {}, column->cursorRect(column->textCursor()).center());
        QTest::keyClick(column, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(column, c.typed);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            const int line = column->textCursor().blockNumber();
            QTest::keyClick(column, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(column->textCursor().blockNumber(), line + 1);
        }
        EXPECT_TRUE(column->toPlainText().startsWith(c.typed)) << column->toPlainText().left(20).toStdString();
        EXPECT_EQ(Machine(*sim), machine) << "nothing is written before \"Set\"";
        EXPECT_EQ(mem->AddressCombo()->currentText(), "8300");
    }
}

}  // namespace
