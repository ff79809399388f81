// The four windows on the demo console: stepping, editing memory, the screen picture and a
// screenshot of the whole program for a person to look at.
#include "demo/BuildStep.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "kelvo/ui/tests/MenuClick.h"
#include "kelvo/windows/breakpoints/BpView.h"
#include "kelvo/windows/watch/WatchView.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

using namespace demo_kelvo;

// Bytes come back as they lie on disk, with no line-end translation, so callers can compare "\r\n"
// and single length bytes exactly.
std::string ReadText(const fs::path& p) {
    std::vector<std::uint8_t> bytes;
    plat::ReadWholeFile(p, bytes);
    return std::string(bytes.begin(), bytes.end());
}


// Opens both views before stepping, so it also checks that a Step command run by the frame
// refreshes windows that are already open.
TEST_F(WindowsOnDemo, SteppingUpdatesRegistersAndTheDisassemblyPcRow) {
    CRegView* regs = Open<CRegView>("Regs");
    CAssmView* assm = Open<CAssmView>("Assm");
    ASSERT_TRUE(regs && assm);
    // The field holds the PC as four upper-case hex digits with leading zeros: 0x00A0 reads
    // "00A0". QString::arg writes lower-case digits, hence toUpper.
    EXPECT_EQ(regs->Edit(CRegModel::tPc)->text().toStdString(), std::string(QString("%1").arg(sim->m_pc, 4, 16, QChar('0')).toUpper().toStdString()));
    ASSERT_GT(assm->List()->topLevelItemCount(), 0);
    EXPECT_EQ(PcRow(assm->List()), 0);
    const int firstRowAddress = assm->List()->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    EXPECT_EQ(firstRowAddress, sim->m_pc);

    // An instruction that jumps to itself would leave the PC alone and make the later checks prove
    // nothing, so a step that doesn't move the PC ends the test.
    for (int i = 0; i < 3; ++i) {
        const std::uint16_t before = sim->m_pc;
        kelvo->Frame().RunCommand(cmd::Step);
        ASSERT_NE(sim->m_pc, before);
        char pc[8];
        std::snprintf(pc, sizeof pc, "%04X", sim->m_pc);
        EXPECT_EQ(regs->Edit(CRegModel::tPc)->text().toStdString(), pc);
        // The marked row may be any row after a step. What counts is the address stored with it
        // under Qt::UserRole, which must equal the new PC.
        const int row = PcRow(assm->List());
        ASSERT_GE(row, 0) << "no row marks the PC " << pc;
        EXPECT_EQ(assm->List()->topLevelItem(row)->data(0, Qt::UserRole).toInt(), sim->m_pc);
    }
}

TEST_F(WindowsOnDemo, RegistersSetWritesTheSimulationThroughTheFields) {
    CRegView* regs = Open<CRegView>("Regs");
    ASSERT_TRUE(regs);
    regs->Edit(CRegModel::tPc)->setText("a101");
    // setText alone doesn't end an edit. Losing the focus makes the field check and reformat its
    // text, so "a101" becomes "A100" before Set is clicked.
    LoseFocus(regs->Edit(CRegModel::tPc));
    EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), "A100");  // odd PCs lose bit 0
    regs->SetStatusButton()->click();
    EXPECT_EQ(sim->m_pc, 0xA100);
    EXPECT_EQ(regs->Edit(CRegModel::tPc)->text(), "A100");
    // The log is flushed first, so that what Set has just logged can be found in the file on disk.
    app->m_patchLog.Flush();
    EXPECT_NE(ReadText(folder / "Patch.txt").find("Modified registers = "), std::string::npos);
    // The old digit is selected so that the typed one replaces it. ST follows while typing, with
    // no loss of focus: a 1 here must turn on 0x1000 in the ST field.
    regs->BitEdit(CRegModel::bC)->selectAll();
    QTest::keyClicks(regs->BitEdit(CRegModel::bC), "1");
    EXPECT_TRUE(regs->Edit(CRegModel::tSt)->text().toUInt(nullptr, 16) & 0x1000);
    regs->BitEdit(CRegModel::bC)->selectAll();
    QTest::keyClicks(regs->BitEdit(CRegModel::bC), "2");
    // A digit other than 0 or 1 is refused: "2" brings up one message and the field goes back to
    // "1". The count of one also shows that the earlier edits raised no message.
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(regs->BitEdit(CRegModel::bC)->text(), "1");
}

TEST_F(WindowsOnDemo, MemoryEditChangesSimulatedMemoryAndLogsAnEditLine) {
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    mem->ShowMemory(0, 0, 0x8300, 0, -1);
    // ReadMemory gives a 16-bit word whose high byte belongs to the even address, so the shift by
    // 8 yields the byte at 8300, the first one in the column.
    ASSERT_TRUE(mem->HexColumn()->toPlainText().startsWith(
        QString("%1 ").arg(sim->ReadMemory(0x8300, nullptr) >> 8, 2, 16, QChar('0')).toUpper()));
    // Typed over the first three bytes, from a click into the column.
    QPlainTextEdit* hex = mem->HexColumn();
    QTest::mouseClick(hex->viewport(), Qt::LeftButton, {}, hex->cursorRect(hex->textCursor()).center());
    // The click only gives the column its caret somewhere in the text; Ctrl+Home then puts it
    // before the first digit, where the typing has to start.
    QTest::keyClick(hex, Qt::Key_Home, Qt::ControlModifier);
    // Six digits cover three bytes. The column overtypes and passes over the blanks between bytes,
    // so they end up as "12 34 56 ".
    QTest::keyClicks(hex, "123456");
    QTest::mouseClick(mem->SetButton(), Qt::LeftButton);
    EXPECT_EQ(sim->ReadMemory(0x8300, nullptr), 0x1234u);
    // The third byte is the high half of the word at 8302; the low half wasn't typed over, so only
    // the shifted value is compared.
    EXPECT_EQ(sim->ReadMemory(0x8302, nullptr) >> 8, 0x56u);
    app->m_patchLog.Flush();
    const std::string patch = ReadText(folder / "Patch.txt");
    EXPECT_NE(patch.find("Edit simulation "), std::string::npos) << patch;
    // The refresh after "Set" shows memory as it now is.
    EXPECT_TRUE(mem->HexColumn()->toPlainText().startsWith("12 34 56 "));

    // Saved as text: the header and the hex column.
    CDocument* doc = mem->GetDocument();
    ASSERT_TRUE(doc->OnSaveDocument(folder / "mem.txt"));
    const std::string text = ReadText(folder / "mem.txt");
    // The header ends at the first blank line. The 4 added to its position is the length of
    // "\r\n\r\n", so the first check includes the blank line and the next one starts right after
    // it.
    EXPECT_EQ(text.substr(0, text.find("\r\n\r\n") + 4), "@>8300  Page:Curr  Device:Current\r\n\r\n");
    EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4, 9), "12 34 56 ");
}

TEST_F(WindowsOnDemo, MemoryAddressWithoutANumberGetsBackTheAddressFromBeforeTheEdit) {
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    mem->ShowMemory(0, 0, 0x8300, 0, -1);
    QComboBox* address = mem->AddressCombo();
    // Losing the focus and "=" both check the field.
    for (int viaEquals = 0; viaEquals < 2; ++viaEquals) {
        // "zz" holds no hex digit. The first pass ends the edit by losing the focus, the second by
        // the "=" button, which is found by its object name; both must put 8300 back.
        address->setEditText("zz");
        if (viaEquals) mem->findChild<QPushButton*>("=")->click();
        else LoseFocus(address->lineEdit());
        EXPECT_EQ(address->currentText(), "8300") << viaEquals;
    }
    // A valid address is kept and only rewritten in upper case, so the field isn't simply put back
    // after any edit.
    address->setEditText("a000");
    LoseFocus(address->lineEdit());
    EXPECT_EQ(address->currentText(), "A000");
}

// The "show" requests that other windows make, by the type of window each fills.
struct ShowRequest {
    // The type word that FindByType looks up, also used to label failures.
    const char* type;
    std::function<CView*()> show;
};
// The lambdas hold the manager by reference, so the list may be used only while the manager lives.
// Their common return type CView* lets one loop handle requests that return different view
// classes.
std::vector<ShowRequest> ShowRequests(CDocManager& docs) {
    return {
        {"Memory", [&docs] { return MemoryWindowToShow(docs); }},
        {"Assm", [&docs] { return DisassemblyWindowToShow(docs); }},
        {"Watch", [&docs] { return WatchWindowToShow(docs); }},
        {"Breakpoints", [&docs] { return BreakpointsWindowToShow(docs); }},
    };
}

TEST_F(WindowsOnDemo, AShowRequestOpensOneWindowOnlyWhenNoneIsOpen) {
    for (const ShowRequest& c : ShowRequests(kelvo->Docs())) {
        CDocTemplate* t = kelvo->Docs().FindByType(c.type);
        ASSERT_TRUE(t);
        // No document of the type may exist yet; otherwise the first request could find a window
        // instead of opening one, and the count of 1 below would prove less.
        ASSERT_TRUE(t->Documents().empty()) << c.type;
        CView* first = c.show();
        ASSERT_TRUE(first) << c.type;
        EXPECT_EQ(t->Documents().size(), 1u) << c.type;
        // The second request must return the very same view, and the document count must stay at
        // 1.
        EXPECT_EQ(c.show(), first) << c.type;
        EXPECT_EQ(t->Documents().size(), 1u) << c.type;
    }
    // The Memory window is still open from the loop, so this request fills that window. The second
    // argument chooses the space: 1 shows as "VDP" in the combo box.
    MemoryWindowToShow(kelvo->Docs())->ShowMemory(0, 1, 0x0380, 0, -1);
    auto* mem = dynamic_cast<CMemView*>(kelvo->Docs().FindByType("Memory")->FirstDocument()->FirstView());
    EXPECT_EQ(mem->SpaceCombo()->currentText(), "VDP");
    EXPECT_TRUE(mem->AddressColumn()->toPlainText().startsWith("0380"));
}

// Every "show" request brings the window it fills to the front: one behind another
// window becomes the active one, a minimised one is shown again.
TEST_F(WindowsOnDemo, AShowRequestBringsItsWindowToTheFront) {
    QMdiArea* area = kelvo->Frame().Area();
    // The first pass covers windows that lie behind another, the second covers minimised ones.
    // Windows opened in the first pass stay open for the second.
    for (const bool minimised : {false, true})
        for (const ShowRequest& c : ShowRequests(kelvo->Docs())) {
            SCOPED_TRACE(std::string(c.type) + (minimised ? " minimised" : " behind"));
            CView* target = c.show();
            ASSERT_TRUE(target && target->GetParentFrame());
            QMdiSubWindow* frame = target->GetParentFrame();
            if (minimised) frame->showMinimized();
            CRegView* other = Open<CRegView>("Regs");
            ASSERT_TRUE(other);
            // Makes sure the Regs window really is in front. If the target were still active, the
            // checks after the next request would pass without the request doing anything.
            ASSERT_EQ(area->activeSubWindow(), other->GetParentFrame());
            EXPECT_EQ(c.show(), target);
            EXPECT_EQ(area->activeSubWindow(), frame);
            // Stacking order runs from bottom to top, so the last entry is the window in front.
            // Being active and being on top are checked separately.
            EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), frame);
            EXPECT_FALSE(frame->isMinimized());
        }
}

TEST_F(WindowsOnDemo, ScreenGrabOfTheDemoEqualsTheGoldenPicture) {
    RunFrames(5);
    CScreenView* screen = Open<CScreenView>("Screen");
    ASSERT_TRUE(screen);
    QTest::qWait(20);
    // The size is checked before the pixels, so that a wrong zoom is reported as such and not just
    // as a different picture.
    EXPECT_EQ(screen->size(), QSize(512, 384));
    // Comparing two QImages fails when their formats differ, even for the same colours, so both
    // the grab and the golden picture are converted to RGB32.
    const QImage grab = screen->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString golden = QString(TEST_SOURCE_DIR) + "/golden/demo-screen.png";
    // With this variable set, the grab replaces the golden picture and is then compared with
    // itself. Such a run renews the reference and says nothing about whether the picture is right.
    if (qEnvironmentVariableIsSet("KELVO_WRITE_GOLDEN")) grab.save(golden);
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no golden picture at " << golden.toStdString();
    if (grab != expected) {
        // On a difference the picture as drawn is kept beside the other screenshots, so that a
        // person can compare it with the golden one.
        const fs::path out = fs::path(SCREENSHOT_DIR) / "demo-screen-actual.png";
        fs::create_directories(out.parent_path());
        grab.save(QString::fromStdString(out.string()));
        ADD_FAILURE() << "the Screen window differs from the golden picture; see " << out;
    }
}

TEST_F(WindowsOnDemo, ScreenBitmapSavesAndOpensBackIntoTheVdp) {
    RunFrames(5);
    CScreenView* screen = Open<CScreenView>("Screen");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->GetDocument()->OnSaveDocument(folder / "shot.bmp"));
    EXPECT_EQ(fs::file_size(folder / "shot.bmp"), 23158u);  // the demo runs in text mode
    // This is a copy, not a reference, so it survives the fill below.
    const auto pixels = sim->m_vdp->m_pixels;
    // Both the pixels and the text mode bit of register 1 are spoiled first, so that opening the
    // file has to bring them back. Without this the checks would pass on the untouched state.
    sim->m_vdp->m_pixels.fill(1);
    sim->m_vdp->m_regs[1] &= static_cast<std::uint8_t>(~0x10);
    CDocument* opened = kelvo->Docs().OpenFile(folder / "shot.bmp");
    ASSERT_TRUE(opened);
    EXPECT_TRUE(sim->m_vdp->m_regs[1] & 0x10);
    // Only the first kTextPixels entries are compared, the part that a text mode picture uses; the
    // rest was overwritten by the fill above.
    auto textPart = [](const auto& p) {
        return std::vector<std::uint8_t>(p.begin(), p.begin() + CVdpCard::kTextPixels);
    };
    EXPECT_EQ(textPart(sim->m_vdp->m_pixels), textPart(pixels));
    const auto loaded = sim->m_vdp->m_pixels;

    // A file of another kind gives its message and leaves the picture alone.
    std::vector<std::uint8_t> notBmp(200, 'x');
    // A bitmap file starts with the letters "BM". These 200 bytes are all 'x', so the file has the
    // right extension but the wrong contents.
    ASSERT_TRUE(plat::WriteFileAtomic(folder / "other.bmp", notBmp));
    kelvo->Docs().OpenFile(folder / "other.bmp");
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "This is not a bitmap file");
    EXPECT_EQ(sim->m_vdp->m_pixels, loaded);
}

TEST_F(WindowsOnDemo, CustomMonitorCancelPutsBackThePaletteAndBorders) {
    CScreenView* screen = Open<CScreenView>("Screen");
    ASSERT_TRUE(screen);
    // Taken by value, because the dialog's buttons change the model's palette while the dialog is
    // open.
    const CScreenModel::Palette before = screen->Model().m_palette;
    screen->OnCustom();
    CMonitorDlg* dlg = screen->MonitorDialog();
    // The dialog doesn't block: OnCustom has returned and it is still visible, so the test can
    // click its buttons directly.
    ASSERT_TRUE(dlg && dlg->isVisible());
    EXPECT_EQ(dlg->ColourField(6, CScreenModel::cRed)->text(), "D0");
    EXPECT_EQ(dlg->LumaLabel(6)->text(), "409.");
    dlg->StepButton("Brightness", false)->click();
    dlg->StepButton("Saturation", true)->click();
    EXPECT_NE(screen->Model().m_palette, before);
    EXPECT_EQ(dlg->ColourField(15, CScreenModel::cBlue)->text(), "FE");
    // The border field is in hex and has an upper limit of 64. "70" lies past it, so the model
    // gets 64 and the field is rewritten as "40", which is 64 in hex.
    dlg->SettingField(CMonitorDlg::sTop)->setText("70");
    LoseFocus(dlg->SettingField(CMonitorDlg::sTop));
    EXPECT_EQ(screen->Model().m_top, 64);
    EXPECT_EQ(dlg->SettingField(CMonitorDlg::sTop)->text(), "40");
    dlg->OnCancel();
    // Cancel has to undo changes that already reached the model: the two palette steps and the
    // border, which goes from 64 back to 0.
    EXPECT_EQ(screen->Model().m_palette, before);
    EXPECT_EQ(screen->Model().m_top, 0);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(WindowsOnDemo, ScreenshotOfTheFourWindowsOnTheRunningDemo) {
    RunFrames(20);
    CRegView* regs = Open<CRegView>("Regs");
    CAssmView* assm = Open<CAssmView>("Assm");
    CMemView* mem = Open<CMemView>("Memory");
    CScreenView* screen = Open<CScreenView>("Screen");
    ASSERT_TRUE(regs && assm && mem && screen);
    mem->ShowMemory(0, 1, 0x0000, 0, -1);
    auto place = [](CView* v, int x, int y) {
        if (CChildFrame* f = v->GetParentFrame()) f->move(x, y);
    };
    place(regs, 0, 0);
    place(assm, 300, 0);
    place(screen, 0, 330);
    place(mem, 540, 330);
    // The windows are refreshed and given time to paint before the grab, so that they show the
    // same moment of the running demo.
    app->UpdateAllDocuments(true);
    QTest::qWait(50);
    const fs::path out = fs::path(SCREENSHOT_DIR) / "kelvo-windows.png";
    fs::create_directories(out.parent_path());
    const QImage shot = kelvo->Frame().grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(out.string())));
    // The picture isn't compared with anything. The size only rules out an empty or nearly empty
    // file; a person judges the rest.
    EXPECT_GT(fs::file_size(out), 1000u);
}

}  // namespace

namespace {

TEST_F(WindowsOnDemo, TheFourWindowTypesAreRegisteredInTheirPlaces) {
    std::vector<std::string> types;
    for (CDocTemplate* t : kelvo->Docs().Templates()) types.push_back(t->TypeWord());
    const std::vector<std::string> mine = {"Regs", "Assm", "Memory", "Screen"};
    std::vector<std::string> found;
    // Filtering keeps the order of the templates, so comparing with the fixed list checks
    // presence, order and the absence of duplicates at once, while other types may stand in
    // between.
    for (const std::string& t : types)
        if (std::find(mine.begin(), mine.end(), t) != mine.end()) found.push_back(t);
    EXPECT_EQ(found, mine);  // in the order of the window table
    EXPECT_EQ(kelvo->Docs().FindByType("Regs")->Strings().extension, ".rgs");
    EXPECT_TRUE(dynamic_cast<CMemView*>(kelvo->Docs().ShowView("Memory")));
}

TEST_F(WindowsOnDemo, RegistersFileChoosesItsFormatByTheNameAndReadsBack) {
    CRegView* regs = Open<CRegView>("Regs");
    ASSERT_TRUE(regs);
    regs->WorkspaceCombo()->setEditText("83C0");
    // The field ids of the registers follow one another, so tR0 + 5 is the field of R5. The focus
    // isn't taken away afterwards, so the text that is no number stays as it is.
    regs->Edit(static_cast<CRegModel::Text>(CRegModel::tR0 + 5))->setText("typed");  // stored as typed
    CDocument* doc = regs->GetDocument();
    // The ".rgs" inside the name decides the format here, even though the name ends in ".txt"; the
    // plain "a.txt" gets the readable report.
    ASSERT_TRUE(doc->OnSaveDocument(folder / "a.rgs.txt"));
    ASSERT_TRUE(doc->OnSaveDocument(folder / "a.txt"));
    const std::string report = ReadText(folder / "a.txt");
    EXPECT_EQ(report.substr(0, 3), "WS ");
    EXPECT_NE(report.find("\r\nWorkspace 83C0\r\n"), std::string::npos);
    const std::string rgs = ReadText(folder / "a.rgs.txt");
    ASSERT_GT(rgs.size(), 5u);
    // The string is stored as a length byte and then its characters: "83C0" gives 4 and four
    // letters. The size check above keeps the index within the text.
    EXPECT_EQ(rgs[0], 4);  // the WS text as an archived string

    // Opened again: the texts come back into the fields, then the refresh shows the
    // machine for everything but the workspace box.
    // ".txt" names the Trace type, not the Registers type: a Trace window asks for its filter.
    OnNextDialog<QDialog>([](QDialog& d) { d.reject(); });
    CDocument* opened = kelvo->Docs().OpenFile(folder / "a.rgs.txt");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetDocTemplate()->TypeWord(), "Trace");
    // Opening goes by the last extension, unlike saving, so the same contents need a name that
    // ends in ".rgs" to reach the Registers type. copy_file throws if the target exists, so the
    // folder must not hold a b.rgs yet.
    fs::copy_file(folder / "a.rgs.txt", folder / "b.rgs");
    opened = kelvo->Docs().OpenFile(folder / "b.rgs");
    ASSERT_TRUE(opened);
    auto* back = dynamic_cast<CRegView*>(opened->FirstView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->WorkspaceCombo()->currentText(), "83C0");
    // Registers live in memory from the workspace address on, two bytes apiece. With workspace
    // 83C0, R0 is the word at 83C0 itself, so the restored box and the refreshed register must
    // agree.
    EXPECT_EQ(back->Edit(CRegModel::tR0)->text().toStdString(),
              QString("%1").arg(sim->ReadMemory(0x83C0, nullptr), 4, 16, QChar('0')).toUpper().toStdString());
}

TEST_F(WindowsOnDemo, CommentFileSavesTheMapAndMergesOnOpening) {
    CAssmView* assm = Open<CAssmView>("Assm");
    ASSERT_TRUE(assm);
    // The low bits of the key hold the address and the upper bits are fixed: a PC of A100 gives
    // the key 7FF0A100.
    const std::uint32_t key = 0x7FF00000u | sim->m_pc;
    app->m_comments[key] = "start here";
    // The map was changed behind the window's back, so the list shows the comment only after an
    // update.
    assm->OnUpdate();
    ASSERT_GT(assm->List()->topLevelItemCount(), 0);
    EXPECT_EQ(assm->List()->topLevelItem(0)->text(4), "start here");
    CDocument* doc = assm->GetDocument();
    ASSERT_TRUE(doc->OnSaveDocument(folder / "notes.cmt"));
    char line[32];
    // The file has a line per comment, with the key as eight hex digits, then "; " and the text,
    // and ends with a line holding a single underscore.
    std::snprintf(line, sizeof line, "%08X; start here\r\n_\r\n", key);
    EXPECT_EQ(ReadText(folder / "notes.cmt"), line);
    ASSERT_TRUE(doc->OnSaveDocument(folder / "listing.txt"));
    const std::string listing = ReadText(folder / "listing.txt");
    EXPECT_NE(listing.find("\tstart here\r\n"), std::string::npos);
    // The listing has no header: its line count must equal the number of rows in the list.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), assm->List()->topLevelItemCount());

    app->m_comments.clear();
    // The saved comment is cleared and an unrelated one put in, so a final size of 2 shows that
    // opening adds to the map and doesn't replace it.
    app->m_comments[0x100] = "other";
    ASSERT_TRUE(kelvo->Docs().OpenFile(folder / "notes.cmt"));
    EXPECT_EQ(app->m_comments.size(), 2u);
    EXPECT_EQ(app->m_comments.at(key), "start here");
}

TEST_F(WindowsOnDemo, CommentsOfTheFileShowTheirWindowsCharacters) {
    CAssmView* assm = Open<CAssmView>("Assm");
    ASSERT_TRUE(assm);
    const std::uint32_t key = 0x7FF00000u | sim->m_pc;
    fs::path file = folder / "accents.cmt";
    // In the Windows-1252 character set the byte E9 is an e with an acute accent and 80 is the
    // euro sign. Neither byte is valid UTF-8 here, so a wrong conversion would show.
    char line[48];
    std::snprintf(line, sizeof line, "%08X; caf\xE9 \x80\r\n_\r\n", key);
    // The length comes from strlen, so the terminating zero isn't written to the file.
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::vector<std::uint8_t>(line, line + std::strlen(line))));
    ASSERT_TRUE(kelvo->Docs().OpenFile(file));
    EXPECT_EQ(app->m_comments.at(key), "caf\xE9 \x80");  // kept as the file has it
    assm->OnUpdate();
    ASSERT_GT(assm->List()->topLevelItemCount(), 0);
    // The map keeps the raw bytes; the conversion happens on the way into the list. The expected
    // literal has to be compiled as UTF-8 for fromUtf8 to read it.
    EXPECT_EQ(assm->List()->topLevelItem(0)->text(4), QString::fromUtf8("caf\u00E9 \u20AC"));
}

TEST_F(WindowsOnDemo, WorkspaceRestoresTheWindowsAsTheyWere) {
    CAssmView* assm = Open<CAssmView>("Assm");
    CMemView* mem = Open<CMemView>("Memory");
    CScreenView* screen = Open<CScreenView>("Screen");
    ASSERT_TRUE(assm && mem && screen);
    // These settings differ from window to window, so that a value restored into the wrong field
    // or window would be noticed. The 1 stands for the language that the combo box calls "GPL".
    assm->GoTo(1, "6000");
    assm->PageCombo()->setEditText("9804");
    mem->ShowMemory(0, 2, 0x6000, 0, -1);
    screen->SetZoom(1);
    screen->Model().m_top = 8;
    plat::CArchive out;
    ASSERT_TRUE(kelvo->Docs().SerializeWindows(out, folder));
    out.WriteString("End");  // what the workspace writer puts after the windows

    // SerializeWindows works both ways: an archive built from data makes it read, one built empty
    // makes it write. The fields are therefore read in the order in which they were written.
    plat::CArchive in(out.Data());
    ASSERT_TRUE(kelvo->Docs().SerializeWindows(in, folder));
    // The views are looked up afresh after loading; the pointers from before it must not be used,
    // as they may belong to windows that are gone.
    auto* a = dynamic_cast<CAssmView*>(kelvo->Docs().FindByType("Assm")->FirstDocument()->FirstView());
    auto* m = dynamic_cast<CMemView*>(kelvo->Docs().FindByType("Memory")->FirstDocument()->FirstView());
    auto* s = dynamic_cast<CScreenView*>(kelvo->Docs().FindByType("Screen")->FirstDocument()->FirstView());
    ASSERT_TRUE(a && m && s);
    EXPECT_EQ(a->LanguageCombo()->currentText(), "GPL");
    EXPECT_EQ(a->AddressCombo()->currentText(), "6000");
    EXPECT_EQ(a->PageCombo()->currentText(), "9804");
    EXPECT_EQ(m->SpaceCombo()->currentText(), "GROM");
    EXPECT_EQ(m->AddressCombo()->currentText(), "6000");
    EXPECT_EQ(m->PageCombo()->currentText(), "Curr");  // "Any" comes back as "Curr"
    EXPECT_DOUBLE_EQ(s->Model().m_zoom, 1.0);
    EXPECT_EQ(s->Model().m_top, 8);
}

}  // namespace

namespace {

TEST_F(WindowsOnDemo, LinesBoundsAndResizeOfEachWindow) {
    CAssmView* assm = Open<CAssmView>("Assm");
    CMemView* mem = Open<CMemView>("Memory");
    CRegView* regs = Open<CRegView>("Regs");
    ASSERT_TRUE(assm && mem && regs);
    int answer = 0;
    // The asker takes the place of the question to the user and reads the local variable by
    // reference, so changing "answer" changes the next reply. It outlives this block unless it is
    // removed, hence the nullptr at the end.
    CView::SetLinesAsker([&answer](int) { return std::optional<int>(answer); });
    struct Case {
        CView* view;
        int upper;
    } cases[] = {{assm, 1000}, {mem, 48}};
    for (const Case& c : cases) {
        const int before = c.view->GetLineCount();
        // One value below the range and one above it: 0 and 1001 for the disassembly, 0 and 49 for
        // memory. Both must leave the line count as it was, while the upper bound itself is
        // accepted.
        for (int refused : {0, c.upper + 1}) {
            answer = refused;
            c.view->OnCommand(cmd::Lines);
            EXPECT_EQ(c.view->GetLineCount(), before) << refused;
        }
        answer = c.upper;
        c.view->OnCommand(cmd::Lines);
        EXPECT_EQ(c.view->GetLineCount(), c.upper);
    }
    EXPECT_EQ(assm->List()->topLevelItemCount(), 1000);
    // A memory line covers 16 bytes, so 48 lines need 768 bytes in the model.
    EXPECT_EQ(mem->Model().m_bytes.size(), 48u * 16);
    CView::SetLinesAsker(nullptr);

    // The frame is first made too large, so that the Resize command has something to shrink back
    // to the size of the form.
    regs->GetParentFrame()->resize(500, 500);
    regs->OnCommand(cmd::Resize);
    EXPECT_EQ(regs->GetParentFrame()->size(), QSize(288, 216));
}

}  // namespace

namespace {

// A program of our own, assembled with the demo's ROM assembler, run from >2000 to its
// label DONE.
void RunProgram(CSimulator& sim, const std::string& source) {
    // The image is assembled from address 0, so the program for >2000 starts at offset 0x2000, and
    // only that part is copied into the simulated memory. A failed ASSERT ends this helper but not
    // the test that called it.
    CRomAssembler assembler = Tms9900RomAssembler();
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_EQ(assembler.Assemble(source, 0x3000, image, error), 1) << error;
    const std::vector<std::uint8_t> program(image.begin() + 0x2000, image.end());
    sim.WriteDeviceMemory(program, spaceCpu, 0x2000, static_cast<int>(program.size()), 0, -1);
    // The source must define DONE; at() throws for an unknown label.
    const int done = assembler.Symbols().at("DONE");
    sim.m_pc = 0x2000;
    sim.m_wp = 0x8300;
    sim.m_st = 0;
    // The loop ends as soon as the PC reaches DONE, before the jump there runs. The bound of
    // 100000 instructions keeps a program that never arrives from hanging the test.
    for (int i = 0; i < 100000 && sim.m_pc != done; ++i) sim.ExecuteInstruction();
    ASSERT_EQ(sim.m_pc, done);
}

// Picks a device by name with the arrow keys, as a user does in the closed combo box.
void ChooseDevice(CMemView* mem, const QString& name) {
    // Only the Down key is pressed, at most once per entry, so the wanted device must not stand
    // above the current one in the list.
    QComboBox* device = mem->DeviceCombo();
    device->setFocus();
    for (int i = 0; i < device->count() && device->currentText() != name; ++i) QTest::keyClick(device, Qt::Key_Down);
    ASSERT_EQ(device->currentText(), name);
}

// The focus event is sent by hand, so the check of the field runs even when the test window
// doesn't have the real keyboard focus. sendEvent delivers at once and doesn't take ownership, so
// the event can live on the stack.
void TypeInto(QComboBox* combo, const char* text) {
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(combo->lineEdit(), &out);
}

TEST_F(WindowsOnDemo, MemoryWindowOnIdeCardPage3ShowsTheSramTheProgramWrote) {
    // TB copies input bit 1 into the equal flag. With output 0, an input of 1 already differs and
    // JEQ skips ahead; an input of 0 needs the SBO 1. The final SBZ 0 switches the card off again,
    // so the window must reach its memory without the program's help.
    RunProgram(*sim,
               "       AORG >2000\n"
               "       LIMI 0\n"
               "       LI   R12,>1D00\n"
               "       SBO  0\n"
               "* registers unmapped (output bit 1 differs from input bit 1), page by write\n"
               "       SBZ  1\n"
               "       TB   1\n"
               "       JEQ  UNMAP\n"
               "       SBO  1\n"
               "UNMAP  SBO  2\n"
               "       CLR  @>4006\n"
               "       SBZ  2\n"
               "       LI   R0,>1DE0\n"
               "       MOV  R0,@>5000\n"
               "       LI   R0,>CAFE\n"
               "       MOV  R0,@>5002\n"
               "       SBZ  0\n"
               "DONE   JMP  DONE\n");
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    mem->ShowMemory(0, 0, 0x8300, 0, -1);
    ChooseDevice(mem, "IDE card");
    TypeInto(mem->PageCombo(), "3");
    TypeInto(mem->AddressCombo(), "5000");
    QTest::mouseClick(mem->findChild<QPushButton*>("="), Qt::LeftButton);
    // The page is typed as "3" and comes back as four digits, which shows that "=" has accepted
    // it. The words >1DE0 and >CAFE then appear high byte first.
    EXPECT_EQ(mem->PageCombo()->currentText(), "0003");
    EXPECT_TRUE(mem->HexColumn()->toPlainText().startsWith("1D E0 CA FE ")) << mem->HexColumn()->toPlainText().toStdString();
}

TEST_F(WindowsOnDemo, MemoryWindowOnUsbSmCardPage4100ShowsTheUsbBufferMemory) {
    // R1 goes from >2000 to >2F00 in sixteen steps of >0100. The three data words then go to the
    // same port address and land one behind the other; the leading >0400 is the length 4 with its
    // low byte first, which is why the window starts with 04 00.
    RunProgram(*sim,
               "       AORG >2000\n"
               "       LIMI 0\n"
               "       LI   R12,>1800\n"
               "       SBO  0\n"
               "       SBO  1\n"
               "* the sixteen endpoint configurations: the last one lays the buffers out\n"
               "       LI   R1,>2000\n"
               "       LI   R2,16\n"
               "CFG    MOV  R1,@>5FF6\n"
               "       CLR  @>5FF4\n"
               "       AI   R1,>0100\n"
               "       DEC  R2\n"
               "       JNE  CFG\n"
               "* a packet of four bytes in endpoint 0's buffer\n"
               "       CLR  @>5FF6\n"
               "       LI   R0,>0400\n"
               "       MOV  R0,@>5FF4\n"
               "       LI   R0,>DEAD\n"
               "       MOV  R0,@>5FF4\n"
               "       LI   R0,>BEEF\n"
               "       MOV  R0,@>5FF4\n"
               "       SBZ  0\n"
               "DONE   JMP  DONE\n");
    CMemView* mem = Open<CMemView>("Memory");
    ASSERT_TRUE(mem);
    mem->ShowMemory(0, 0, 0x8300, 0, -1);
    ChooseDevice(mem, "USB-SM card");
    TypeInto(mem->PageCombo(), "4100");
    TypeInto(mem->AddressCombo(), "5000");
    QTest::mouseClick(mem->findChild<QPushButton*>("="), Qt::LeftButton);
    EXPECT_EQ(mem->PageCombo()->currentText(), "4100");
    EXPECT_TRUE(mem->HexColumn()->toPlainText().startsWith("04 00 DE AD BE EF ")) << mem->HexColumn()->toPlainText().toStdString();
}

}  // namespace

namespace {

using demo_kelvo::WindowsOnDemo;

// GPL > "Step" from the menu bar on the demo console: its ROM has no GPL interpreter, the
// user is told so in words, and no device answers the GROM port beside the console.
TEST_F(WindowsOnDemo, GplStepOnTheDemoSaysItHasNoGplInterpreter) {
    ClickMenuItem(kelvo->Frame().menuBar(), "&GPL", "Step");
    ASSERT_EQ(prompt.asked.size(), 1u);
    // rfind with position 0 looks only at the start of the text, so this is a "starts with" test
    // and the rest of the message may change.
    EXPECT_EQ(prompt.asked[0].text.rfind("No GPL interpreter found", 0), 0u) << prompt.asked[0].text;
    EXPECT_NE(sim->m_pc, 0x0078);

    // The GROM port at every address of the console's GROMs and past them: one answer.
    prompt.asked.clear();
    for (int g : {0x0000, 0x1FFF, 0x2000, 0x5800, 0x6000, 0x8000, 0xE000}) {
        // The address is set again before each read, because reading a GROM moves its address on.
        // The value read is ignored; only a message raised by the access matters.
        sim->SetGromAddress(g, 0x9800);
        int cycles = 0;
        sim->ReadMemory(0x9800, &cycles, 0);
    }
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
}

}  // namespace
