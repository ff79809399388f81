/*
 * Tests documents, views, templates and the main frame working together, with scripted answers in
 * place of the user's. Each test registers its templates, opens windows through the document
 * manager and checks documents, views and frames, most of them made from NoteDoc and NoteView.
 * Answers are queued in a ScriptedPrompt before the step that asks, and its asked list is read
 * afterwards. The askers for line counts and save paths are static and outlive a test, so they
 * have to be reset.
 */
#include "QtApp.h"
#include "kelvo/engine/CommandIds.h"
#include "kelvo/ui/ChildFrame.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/MainFrame.h"
#include "kelvo/ui/View.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"
#include "platform/tests/UnwritableTarget.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

using namespace kelvo;
namespace fs = std::filesystem;

// A document that stores one number, and a list view of its own with a line count.
class NoteDoc : public CDocument {
public:
    // One body serves saving and loading, as the archive knows its direction. The whole file is
    // this one four-byte number, which the test with a cut file relies on.
    void Serialize(plat::CArchive& ar) override { ar.Transfer(value); }
    std::int32_t value = 0;
};

// Counts its refreshes in updates, and keeps in applied the last line count set while not
// minimised; -1 means none was. The base class's OnInitialUpdate calls OnUpdate, so a window just
// opened stands at 1.
class NoteView : public CView {
public:
    void OnUpdate() override { ++updates; }
    int LineMax() const override { return 43; }
    void ApplyLineCount(int lines, bool minimized) override {
        m_lines = lines;
        if (!minimized) applied = lines;
    }
    QSize FrameSizeForContent() const override { return {400, 14 * m_lines + 220}; }
    void Serialize(plat::CArchive& ar) override {
        // The frame's record comes first and the line count after it; saving and loading share
        // this order.
        CView::Serialize(ar);
        ar.Transfer(m_lines);
    }
    int updates = 0;
    int applied = -1;
};

// The type word doubles as the name of new windows, so "Probe" gives the titles Probe1, Probe2 and
// so on.
CTemplateStrings TestStrings(std::string type, std::string ext) {
    CTemplateStrings s;
    s.typeWord = type;
    s.newName = type;
    s.filterName = type + " (*" + ext + ")";
    s.extension = ext;
    return s;
}

std::unique_ptr<CDocTemplate> NoteTemplate(std::string type, std::string ext) {
    return std::make_unique<CDocTemplate>(
        TestStrings(std::move(type), std::move(ext)), [] { return std::make_unique<NoteDoc>(); },
        [] { return new NoteView; });
}

// Copies a row of the program's window table; a type that is not in it gives empty strings.
CTemplateStrings Row(const std::string& type) {
    for (const CTemplateStrings& s : WindowTypes())
        if (s.typeWord == type) return s;
    return {};
}

// A type with the table's real names and extension but the simple test document and view, so that
// table rules can be checked without the real windows.
std::unique_ptr<CDocTemplate> RowTemplate(const std::string& type) {
    return std::make_unique<CDocTemplate>(Row(type), [] { return std::make_unique<NoteDoc>(); },
                                          [] { return new NoteView; });
}

// The cast is unchecked; it holds because each template here makes a NoteView. The document needs
// at least one view.
NoteView* ViewOf(CDocument* d) { return static_cast<NoteView*>(d->FirstView()); }

class DocViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // The test's name in the path gives each test a folder of its own, which TearDown deletes
        // with all it holds.
        dir = fs::temp_directory_path() /
              ("kelvo_docview_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        frame = std::make_unique<CMainFrame>(docs);
        frame->show();
    }
    void TearDown() override {
        // The installed asker may refer to locals of a test that has ended, so it is dropped
        // before anything else runs.
        CView::SetLinesAsker(nullptr);
        // With the flags cleared, no window has changes left to ask about while the frame is taken
        // down.
        for (CDocTemplate* t : docs.Templates())
            for (CDocument* d : t->Documents()) d->SetModifiedFlag(false);
        // The frame works on docs, so it goes while docs still exists.
        frame.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    CDocManager docs;
    std::unique_ptr<CMainFrame> frame;
};

// Probe is added first yet comes last, after the four types taken from the window table, which
// line up by the table and not by the order of adding.
TEST_F(DocViewTest, TemplatesKeepTheWindowTableOrderWhateverOrderTheyComeIn) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    docs.AddTemplate(RowTemplate("Hitmap"));
    docs.AddTemplate(RowTemplate("Regs"));
    docs.AddTemplate(RowTemplate("Screen"));
    docs.AddTemplate(RowTemplate("Assm"));
    std::vector<std::string> order;
    for (CDocTemplate* t : docs.Templates()) order.push_back(t->TypeWord());
    EXPECT_EQ(order, (std::vector<std::string>{"Regs", "Assm", "Screen", "Hitmap", "Probe"}));
    EXPECT_EQ(docs.OpenFilters(),
              "Registers (*.rgs);;Disassembly comments (*.cmt);;Screen bitmap (*.bmp);;"
              "Hit list(*.hit);;Probe (*.prb);;All Files (*)");
}

TEST_F(DocViewTest, RefreshOfScreensOnlyOrOfEveryWindow) {
    docs.AddTemplate(RowTemplate("Regs"));
    docs.AddTemplate(RowTemplate("Screen"));
    CDocument* regs = docs.OpenNew(docs.FindByType("Regs"));
    docs.UpdateAllDocuments(false);  // no Screen window open: nothing
    int regsBase = ViewOf(regs)->updates;
    EXPECT_EQ(regsBase, 1);  // the initial update only

    CDocument* s1 = docs.OpenNew(docs.FindByType("Screen"));
    CDocument* s2 = docs.OpenNew(docs.FindByType("Screen"));
    docs.UpdateAllDocuments(false);
    // One update from opening and one from the refresh make 2; the Regs window stays at its base
    // because false refreshes Screen windows only.
    EXPECT_EQ(ViewOf(s1)->updates, 2);
    EXPECT_EQ(ViewOf(s2)->updates, 2);
    EXPECT_EQ(ViewOf(regs)->updates, regsBase);
    docs.UpdateAllDocuments(true);
    EXPECT_EQ(ViewOf(s1)->updates, 3);
    EXPECT_EQ(ViewOf(regs)->updates, regsBase + 1);
    // Numbers count per type from 1, so the Regs window opened earlier takes none from the
    // screens.
    EXPECT_EQ(s1->GetTitle(), "Screen1");
    EXPECT_EQ(s2->GetTitle(), "Screen2");
}

TEST_F(DocViewTest, SaveRuleLooksForTheExtensionAnywhereInThePath) {
    // The match is a plain, case-sensitive search: ".bp" is found in list.bpx, and ".rgs" even in
    // a folder's name, but not in regs.RGS. An empty extension matches no path.
    struct Case {
        const char* path;
        const char* ext;
        bool own;
    } cases[] = {
        {"/w/list.bpx", ".bp", true},     {"/w/list.bps", ".bp", true},
        {"/w/list.txt", ".bp", false},    {"/w/regs.rgs.txt", ".rgs", true},
        {"/w/x.rgs/regs.txt", ".rgs", true}, {"/w/regs.RGS", ".rgs", false},
        {"/w/anything", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDocument::PathHasExtension(c.path, c.ext), c.own) << c.path;
}

// A document of the information windows' kind: its own format under its own extension, a
// text report under any other name.
class ReportDoc : public CDocument {
public:
    void Serialize(plat::CArchive& ar) override {
        // The bytes written show which name SavingAs saw: "own" for a .prb path, "report" for any
        // other.
        const std::string out = SavingAs(".prb") ? "own" : "report";
        ar.Write(out.data(), out.size());
    }
};

TEST_F(DocViewTest, SerializeKnowsTheNameOfEverySaveItWrites) {
    auto read = [](const fs::path& p) {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(plat::ReadWholeFile(p, bytes)) << p;
        return std::string(bytes.begin(), bytes.end());
    };
    // No template or view is needed, as only the save path is tested.
    ReportDoc d;
    ASSERT_TRUE(d.OnSaveDocument(dir / "a.prb"));
    EXPECT_EQ(read(dir / "a.prb"), "own");
    ASSERT_TRUE(d.OnSaveDocument(dir / "a.txt"));
    EXPECT_EQ(read(dir / "a.txt"), "report");

    // The close's "Save changes" writes under the document's own name, not the last one.
    d.SetPathName(dir / "b.prb");
    d.SetModifiedFlag();
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    prompt.Queue(plat::PromptAnswer::Yes);
    ASSERT_TRUE(d.SaveModified());
    // The save before this one went to a.txt; had its name been kept, "report" would stand here.
    EXPECT_EQ(read(dir / "b.prb"), "own");
    EXPECT_FALSE(d.IsModified());
}

TEST_F(DocViewTest, SavingOverATargetMarkedReadOnlyIsRefusedAndKeepsIt) {
    // Save under the window's own name (the close's "Save changes") and Save As to a file
    // marked read-only, a pipe marked so and a folder: "Cannot open file", the window still
    // modified, the target as it was (the mode is honoured as root too).
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    CDocument* d = docs.OpenNew(docs.FindByType("Probe"));
    using test_targets::Unwritable;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    for (const Unwritable kind : {Unwritable::file, Unwritable::pipe, Unwritable::folder}) {
        const fs::path target = dir / ("target" + std::to_string(static_cast<int>(kind)) + ".prb");
        SCOPED_TRACE(target);
        test_targets::MakeUnwritable(target, kind, "old!");
        d->SetModifiedFlag();
        prompt.asked.clear();
        // A refused save returns false, gives one message and leaves the modified flag set, so the
        // changes can still be saved elsewhere.
        EXPECT_FALSE(d->OnSaveDocument(target));  // Save As
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, "Cannot open file " + target.string());
        EXPECT_TRUE(d->IsModified());
        d->SetPathName(target);
        // Emptied in place: the earlier message is forgotten, while the guard made above still
        // covers the same object.
        prompt = plat::ScriptedPrompt();
        prompt.Queue(plat::PromptAnswer::Yes);
        EXPECT_FALSE(d->SaveModified());  // Save under its own name: the close is cancelled
        // The first entry is the question whether to save, the second the message that the file
        // cannot be opened.
        ASSERT_EQ(prompt.asked.size(), 2u);
        EXPECT_EQ(prompt.asked[1].text, "Cannot open file " + target.string());
        EXPECT_TRUE(d->IsModified());
        test_targets::ExpectAsItWas(target, kind, "old!");
    }
    d->SetModifiedFlag(false);
}

TEST_F(DocViewTest, OpenPicksTheTypeByExtensionAndReadsThroughSerialize) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    docs.AddTemplate(NoteTemplate("Other", ".oth"));
    CDocument* d = docs.OpenNew(docs.FindByType("Probe"));
    static_cast<NoteDoc*>(d)->value = 0x12345678;
    // The upper-case extension checks that choosing the type ignores case, unlike
    // PathHasExtension, which does not.
    fs::path file = dir / "a.PRB";
    ASSERT_TRUE(d->OnSaveDocument(file));

    CDocument* back = docs.OpenFile(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDocTemplate()->TypeWord(), "Probe");
    EXPECT_EQ(static_cast<NoteDoc*>(back)->value, 0x12345678);
    EXPECT_EQ(back->GetTitle(), "a.PRB");
    EXPECT_EQ(docs.OpenFile(file), back);  // open already: the same window
    // The document that wrote the file and the one read from it. OnSaveDocument alone does not
    // give the first one the file's path; otherwise OpenFile would have returned it instead of
    // opening another.
    EXPECT_EQ(docs.FindByType("Probe")->Documents().size(), 2u);
}

TEST_F(DocViewTest, DamagedOrUnknownFilesAreReportedAndOpenNothing) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    fs::path cut = dir / "cut.prb";
    {
        // The stream is a temporary, closed at the end of the statement, so both bytes are on disk
        // before the file is opened.
        std::ofstream(cut, std::ios::binary) << "ab";  // two bytes of a four-byte record
    }
    EXPECT_EQ(docs.OpenFile(cut), nullptr);
    EXPECT_EQ(docs.OpenFile(dir / "missing.prb"), nullptr);
    EXPECT_EQ(docs.OpenFile(dir / "notes.xyz"), nullptr);
    // One message per failed open, in the order of the calls: a file cut short, one that is
    // missing, and one whose extension no template has.
    ASSERT_EQ(prompt.asked.size(), 3u);
    EXPECT_NE(prompt.asked[0].text.find("Unexpected file format"), std::string::npos);
    EXPECT_NE(prompt.asked[1].text.find("Cannot open file"), std::string::npos);
    EXPECT_NE(prompt.asked[2].text.find("Unknown file type"), std::string::npos);
    // The cut file fails only after its type is known, so this also checks that no half-read
    // document or window stays behind.
    EXPECT_TRUE(docs.FindByType("Probe")->Documents().empty());
    EXPECT_TRUE(frame->Area()->subWindowList().isEmpty());
}

TEST_F(DocViewTest, ClosingAModifiedWindowAsksAndCancelKeepsIt) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    CDocument* d = docs.OpenNew(docs.FindByType("Probe"));
    d->SetModifiedFlag();
    // Cancel must stop the close and keep the document; the second round answers No, which drops
    // the changes and lets the window go.
    prompt.Queue(plat::PromptAnswer::Cancel);
    ViewOf(d)->GetParentFrame()->close();
    ASSERT_EQ(docs.FindByType("Probe")->Documents().size(), 1u);
    EXPECT_EQ(prompt.asked.at(0).text, "Save changes to Probe1?");

    prompt.Queue(plat::PromptAnswer::No);
    ViewOf(d)->GetParentFrame()->close();
    EXPECT_TRUE(docs.FindByType("Probe")->Documents().empty());
}

TEST_F(DocViewTest, LinesTakesNumbersWithinTheWindowsBoundsOnly) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    CDocument* d = docs.OpenNew(docs.FindByType("Probe"));
    NoteView* v = ViewOf(d);
    v->ApplyLineCount(10, false);
    // RunCommand hands Lines to the active window, so the view's frame has to be that window.
    frame->Area()->setActiveSubWindow(v->GetParentFrame());

    // The bounds are 1 and 43. The refused answers 0, 44 and a cancel come first, while the count
    // is still 10, and then both limits are accepted.
    struct Case {
        std::optional<int> answer;
        int lines;
    } cases[] = {{0, 10}, {44, 10}, {std::nullopt, 10}, {43, 43}, {1, 1}};
    for (const Case& c : cases) {
        CView::SetLinesAsker([&](int) { return c.answer; });
        frame->RunCommand(cmd::Lines);
        EXPECT_EQ(v->GetLineCount(), c.lines) << (c.answer ? *c.answer : -1);
    }
    // The accepted count fitted the frame.
    EXPECT_EQ(v->GetParentFrame()->size(), QSize(400, 14 * 1 + 220));
}

TEST_F(DocViewTest, LinesOnAMinimisedWindowKeepsTheNumberAndResizeLeavesItAlone) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    NoteView* v = ViewOf(docs.OpenNew(docs.FindByType("Probe")));
    CChildFrame* f = v->GetParentFrame();
    f->showMaximized();
    QSize before = f->size();
    frame->RunCommand(cmd::Resize);
    EXPECT_TRUE(f->isMaximized());
    EXPECT_EQ(f->size(), before);

    f->showMinimized();
    CView::SetLinesAsker([](int) { return 20; });
    frame->Area()->setActiveSubWindow(f);
    // Goes straight to the view, so the main frame's routing of commands plays no part.
    v->OnCommand(cmd::Lines);
    EXPECT_EQ(v->GetLineCount(), 20);
    // The number was kept, but applied is still at its start value, so OnCommand passed on that
    // the frame was minimised.
    EXPECT_EQ(v->applied, -1);
}

TEST_F(DocViewTest, FramesComeBackInTheirStoredStackingOrder) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    CDocTemplate* t = docs.FindByType("Probe");
    // Store three frames, topmost last opened.
    std::vector<std::vector<std::uint8_t>> records;
    std::vector<CChildFrame*> made;
    for (int i = 0; i < 3; ++i) {
        made.push_back(ViewOf(docs.OpenNew(t))->GetParentFrame());
        // Each frame gets a place and size of its own, so that a record restored to the wrong
        // window shows up in the geometry checks.
        made.back()->setGeometry(10 * i, 20 * i, 300 + i, 200 + i);
    }
    for (CChildFrame* f : made) {
        plat::CArchive ar;
        f->GetView()->Serialize(ar);
        records.push_back(ar.Data());
    }
    // Ranks: the last made is on top (1).
    plat::CArchive check(records[0]);
    // Skips the nine values ahead of the rank: five of placement and the four edges of the
    // rectangle. The first window made lies at the bottom of three, so its rank is 3.
    for (int i = 0; i < 9; ++i) check.ReadValue<std::int32_t>();
    EXPECT_EQ(check.ReadValue<std::int32_t>(), 3);
    // Ten 32-bit values from the frame make 40 bytes, and the view's line count adds 4.
    EXPECT_EQ(records[0].size(), 44u);  // the placement and rank, then the line count

    for (CChildFrame* f : made) f->close();
    // A window outside any workspace load has rank 0 and is never stacked against.
    CChildFrame* stray = ViewOf(docs.OpenNew(t))->GetParentFrame();
    // Restore in the order rank 1, rank 3, rank 2.
    std::vector<CChildFrame*> back(3);
    // Index 1 is restored last but belongs in the middle, so merely raising each window as it
    // loads would give the wrong order.
    for (int idx : {2, 0, 1}) {
        CChildFrame* f = ViewOf(docs.OpenNew(t))->GetParentFrame();
        plat::CArchive ar(records[static_cast<std::size_t>(idx)]);
        f->GetView()->Serialize(ar);
        EXPECT_FALSE(ar.Failed());
        back[static_cast<std::size_t>(idx)] = f;
    }
    EXPECT_EQ(back[2]->RankFromTop(), 1);
    EXPECT_EQ(back[1]->RankFromTop(), 2);
    EXPECT_EQ(back[0]->RankFromTop(), 3);
    EXPECT_EQ(back[0]->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(back[2]->geometry(), QRect(20, 40, 302, 202));
    EXPECT_EQ(stray->StackingRank(), 0);
    // The stray window lies below the three restored ones.
    EXPECT_EQ(stray->RankFromTop(), 4);
}

TEST_F(DocViewTest, ACutShortFrameRecordChangesNothing) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    CChildFrame* f = ViewOf(docs.OpenNew(docs.FindByType("Probe")))->GetParentFrame();
    f->setGeometry(5, 6, 300, 200);
    // Twenty bytes hold five of the record's ten values, so reading breaks off before the
    // rectangle. The frame must take over nothing until the whole record has been read.
    plat::CArchive ar(std::vector<std::uint8_t>(20, 0x7F));
    f->Serialize(ar);
    EXPECT_TRUE(ar.Failed());
    EXPECT_EQ(f->geometry(), QRect(5, 6, 300, 200));
    EXPECT_EQ(f->StackingRank(), 0);
}

TEST_F(DocViewTest, AFrameRecordBeyondTheAreaIsClampedIntoIt) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    CChildFrame* f = ViewOf(docs.OpenNew(docs.FindByType("Probe")))->GetParentFrame();
    const QSize area = frame->Area()->viewport()->size();
    // The expected rectangles are worked out from the area's size, so an empty area would make the
    // cases meaningless.
    ASSERT_FALSE(area.isEmpty());
    // Right and bottom are edges, not sizes: 10 to 210 is 200 wide. The second case spans
    // 4294967294, more than a 32-bit int holds, and must come out as the whole area. The last two
    // keep their size and are moved to the nearest edge: 2000000000 to 2000000100 stays 100 wide
    // and ends at the right border.
    const struct {
        std::int32_t left, top, right, bottom;
        QRect expected;
    } cases[] = {
        {10, 20, 210, 120, QRect(10, 20, 200, 100)},  // inside: taken as it is
        {-2147483647, -2147483647, 2147483647, 2147483647, QRect(QPoint(0, 0), area)},
        {2000000000, 5, 2000000100, 105, QRect(area.width() - 100, 5, 100, 100)},
        {-500, -400, -300, -200, QRect(0, 0, 200, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        plat::CArchive out;
        // Written by hand in the frame's own order: five placement values, then the four edges and
        // rank 0.
        for (std::int32_t v : {1, -1, -1, -1, -1}) out.WriteValue<std::int32_t>(v);
        for (std::int32_t v : {c.left, c.top, c.right, c.bottom, 0}) out.WriteValue<std::int32_t>(v);
        plat::CArchive in(out.Data());
        f->Serialize(in);
        EXPECT_FALSE(in.Failed());
        EXPECT_EQ(f->geometry(), c.expected);
    }
}

TEST_F(DocViewTest, AWindowsMenuDropsAgainAndTakesItsOwnItems) {
    auto t = NoteTemplate("Probe", ".prb");
    t->SetMenuHook([](QMenuBar& bar) { bar.addMenu("Monitor"); });
    docs.AddTemplate(std::move(t));
    // Finds the menu anew on each call, because the menu bar changes with the active window. The
    // cast gives both returns the same type.
    auto execute = [&] {
        for (QAction* a : frame->menuBar()->actions())
            if (a->text() == "E&xecute") return a->menu();
        return static_cast<QMenu*>(nullptr);
    };
    EXPECT_TRUE(execute()->actions().contains(frame->Action(cmd::Again)));
    CDocument* d = docs.OpenNew(docs.FindByType("Probe"));
    // Making the window active is what brings its own menus; before that the bar still has Again
    // under Execute.
    frame->Area()->setActiveSubWindow(ViewOf(d)->GetParentFrame());
    EXPECT_FALSE(execute()->actions().contains(frame->Action(cmd::Again)));
    EXPECT_EQ(frame->menuBar()->actions().last()->text(), "Monitor");
    EXPECT_EQ(frame->windowTitle(), "Kelvo - Probe1");
}

}  // namespace

namespace {

TEST_F(DocViewTest, YesOnAnUntitledWindowAsksForANameAndSavesThere) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    CDocument* d = docs.OpenNew(docs.FindByType("Probe"));
    static_cast<NoteDoc*>(d)->value = 77;
    d->SetModifiedFlag();
    fs::path target = dir / "kept.prb";
    // An empty path means that no name was chosen. Although the answer was Yes, nothing is saved,
    // so the window must stay open.
    CDocument::SetSavePathAsker([&](CDocument&) { return fs::path(); });  // the user cancels
    prompt.Queue(plat::PromptAnswer::Yes);
    ViewOf(d)->GetParentFrame()->close();
    ASSERT_EQ(docs.FindByType("Probe")->Documents().size(), 1u);

    CDocument::SetSavePathAsker([&](CDocument&) { return target; });
    prompt.Queue(plat::PromptAnswer::Yes);
    ViewOf(d)->GetParentFrame()->close();
    EXPECT_TRUE(docs.FindByType("Probe")->Documents().empty());
    // Reading the file back proves that the close wrote the value under the chosen name.
    CDocument* back = docs.OpenFile(target);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<NoteDoc*>(back)->value, 77);
    // The asker refers to locals of this test, and TearDown resets only the one for line counts.
    CDocument::SetSavePathAsker(nullptr);
}

}  // namespace

namespace {

TEST_F(DocViewTest, RecentFilesKeepTheNewestFourInTheProfile) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    QStringList made;
    for (int i = 0; i < 5; ++i) {
        fs::path p = dir / ("n" + std::to_string(i) + ".prb");
        CDocument* d = docs.OpenNew(docs.FindByType("Probe"));
        ASSERT_TRUE(d->OnSaveDocument(p));
        frame->AddRecentFile(QString::fromStdString(p.string()));
        // Prepending keeps the newest first, so made runs from n4 to n0 and its first four are n4
        // to n1.
        made.prepend(QString::fromStdString(p.string()));
    }
    EXPECT_EQ(frame->RecentFiles(), made.mid(0, 4));
    {
        CDocManager otherDocs;
        otherDocs.AddTemplate(NoteTemplate("Probe", ".prb"));
        CMainFrame again(otherDocs);  // a new start reads them back
        EXPECT_EQ(again.RecentFiles(), made.mid(0, 4));
    }
    {
        // A program that cannot open them any more does not list them.
        CDocManager noTypes;
        CMainFrame again(noTypes);
        EXPECT_TRUE(again.RecentFiles().isEmpty());
    }
    // One that is gone is reported and leaves the list.
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    // made[1] is n3, the second entry of the list. Opening it gives one message and leaves n4, n2
    // and n1.
    fs::remove(made[1].toStdString());
    frame->OpenRecentFile(1);
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(frame->RecentFiles().size(), 3);
    EXPECT_FALSE(frame->RecentFiles().contains(made[1]));
    // Opening the entry already in front keeps it there.
    frame->OpenRecentFile(0);
    EXPECT_EQ(frame->RecentFiles().front(), made[0]);
}

}  // namespace

namespace {

TEST_F(DocViewTest, ExitWithAModifiedWindowAsksAndCancelKeepsTheProgram) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    docs.OpenNew(docs.FindByType("Probe"))->SetModifiedFlag();
    prompt.Queue(plat::PromptAnswer::Cancel);
    frame->RunCommand(cmd::AppExit);
    EXPECT_TRUE(frame->isVisible());
    // Cancel stops the exit before any window is closed.
    EXPECT_EQ(frame->Area()->subWindowList().size(), 1);

    prompt.Queue(plat::PromptAnswer::No);
    frame->RunCommand(cmd::AppExit);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(prompt.asked.size(), 2u);  // asked once per attempt, not again at the close
}

}  // namespace

namespace {

TEST_F(DocViewTest, WindowSectionStoresEveryTypeAndReopensTheWindows) {
    docs.AddTemplate(RowTemplate("Regs"));
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    CDocument* fromFile = docs.OpenNew(docs.FindByType("Regs"));
    ASSERT_TRUE(fromFile->OnSaveDocument(dir / "r1.rgs"));
    // Saving does not set the path, so it is given here; the section then stores this window by
    // its file name.
    fromFile->SetPathName(dir / "r1.rgs");
    ViewOf(fromFile)->GetParentFrame()->setGeometry(10, 20, 300, 200);
    ViewOf(fromFile)->ApplyLineCount(7, false);
    CDocument* fresh = docs.OpenNew(docs.FindByType("Regs"));
    ViewOf(fresh)->GetParentFrame()->setGeometry(40, 50, 320, 210);
    docs.OpenNew(docs.FindByType("Probe"));

    plat::CArchive out;
    ASSERT_TRUE(docs.SerializeWindows(out, dir));
    // The section does not write its own end mark, but reading consumes it, as the AtEnd check
    // below shows.
    out.WriteString("End");

    int loading = -1;
    plat::CArchive in(out.Data());
    EXPECT_EQ(in.ReadString(), "Regs");
    // The name is stored relative to the folder passed in, not as a full path.
    EXPECT_EQ(in.ReadString(), "r1.rgs");

    plat::CArchive again(out.Data());
    ASSERT_TRUE(docs.SerializeWindows(again, dir, &loading));
    EXPECT_EQ(loading, 0);
    EXPECT_TRUE(again.AtEnd());
    // Fetched again because the load replaced the windows, so fromFile and fresh must no longer be
    // used. Two documents rather than four show that the earlier ones were closed.
    std::vector<CDocument*> regs = docs.FindByType("Regs")->Documents();
    ASSERT_EQ(regs.size(), 2u);
    EXPECT_EQ(regs[0]->GetPathName(), dir / "r1.rgs");
    EXPECT_TRUE(regs[1]->GetPathName().empty());  // never saved: back as a new window
    EXPECT_EQ(ViewOf(regs[0])->GetParentFrame()->geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(ViewOf(regs[0])->GetLineCount(), 7);
    EXPECT_EQ(ViewOf(regs[1])->GetParentFrame()->geometry(), QRect(40, 50, 320, 210));
    EXPECT_EQ(docs.FindByType("Probe")->Documents().size(), 1u);
    EXPECT_EQ(frame->Area()->subWindowList().size(), 3);
}

TEST_F(DocViewTest, WindowSectionHoldsEveryTypesGroupAndPassesOverTheEmptyOnes) {
    docs.AddTemplate(RowTemplate("Regs"));
    plat::CArchive out;
    ASSERT_TRUE(docs.SerializeWindows(out, dir));
    out.WriteString("End");
    plat::CArchive in(out.Data());
    // Each type in the table writes its word and a "." that ends its group, even when no template
    // is registered for it.
    for (const CTemplateStrings& s : WindowTypes()) {
        EXPECT_EQ(in.ReadString(), s.typeWord);
        EXPECT_EQ(in.ReadString(), ".");
    }
    EXPECT_EQ(in.ReadString(), "End");
    EXPECT_TRUE(in.AtEnd());
    // Unregistered types of the table pass while empty; one holding a window stops.
    plat::CArchive back(out.Data());
    EXPECT_TRUE(docs.SerializeWindows(back, dir));
    plat::CArchive held;
    // Watch has no template here, so nothing can tell how long the record after "Watch1" is;
    // reading has to stop there and cannot go on to Regs.
    for (const char* s : {"Watch", "Watch1", ".", "Regs", ".", "End"}) held.WriteString(s);
    plat::CArchive stop(held.Data());
    EXPECT_FALSE(docs.SerializeWindows(stop, dir));
    EXPECT_TRUE(docs.FindByType("Regs")->Documents().empty());
}

TEST_F(DocViewTest, WindowSectionThatCannotBeReadToItsEndStopsCleanly) {
    docs.AddTemplate(RowTemplate("Regs"));
    {
        std::ofstream(dir / ".rgs") << "x";  // a title that begins with the extension
    }
    plat::CArchive unknown;
    unknown.WriteString("Regs");
    unknown.WriteString(".rgs");
    plat::CArchive record;
    {
        // Opened only to get a valid record. The window is still open when the section is read,
        // which also tests that loading closes it.
        CDocument* d = docs.OpenNew(docs.FindByType("Regs"));
        d->FirstView()->Serialize(record);
    }
    unknown.Write(record.Data().data(), record.Data().size());
    unknown.WriteString(".");
    // Unlike the table's unregistered types, this unknown word is not passed over even though its
    // group is empty; the read fails after Regs has been restored.
    unknown.WriteString("Nothing");
    unknown.WriteString(".");
    unknown.WriteString("End");
    plat::CArchive a(unknown.Data());
    EXPECT_FALSE(docs.SerializeWindows(a, dir));
    std::vector<CDocument*> regs = docs.FindByType("Regs")->Documents();
    ASSERT_EQ(regs.size(), 1u);  // the earlier window was closed, the stored one is back
    // The stored name ".rgs" was taken as that of an unsaved window, although a file of that name
    // lies in the folder.
    EXPECT_TRUE(regs[0]->GetPathName().empty());

    // The two names and the 44-byte record take more than 12 bytes, so the cut falls inside the
    // first group.
    std::vector<std::uint8_t> cut(unknown.Data().begin(), unknown.Data().begin() + 12);
    plat::CArchive shortSection(cut);
    EXPECT_FALSE(docs.SerializeWindows(shortSection, dir));
}

}  // namespace

namespace {

TEST_F(DocViewTest, ShowOpensOneWindowOnlyWhenNoneIsThere) {
    docs.AddTemplate(RowTemplate("Memory"));
    EXPECT_EQ(docs.ShowView("Watch"), nullptr);  // not registered
    CView* first = docs.ShowView("Memory");
    ASSERT_NE(first, nullptr);
    // A second call returns the view already there instead of opening another window.
    EXPECT_EQ(docs.ShowView("Memory"), first);
    EXPECT_EQ(frame->Area()->subWindowList().size(), 1);
}

TEST_F(DocViewTest, NewWindowIsASecondViewOfTheDocument) {
    docs.AddTemplate(NoteTemplate("Probe", ".prb"));
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    CDocument* d = docs.OpenNew(docs.FindByType("Probe"));
    frame->Area()->setActiveSubWindow(ViewOf(d)->GetParentFrame());
    frame->RunCommand(cmd::WindowNew);
    ASSERT_EQ(d->Views().size(), 2u);
    docs.UpdateAllDocuments(true);
    // The second view has its own initial update and then the refresh, which reaches every view of
    // a document and not just the first.
    EXPECT_EQ(static_cast<NoteView*>(d->Views()[1])->updates, 2);
    // Closing one of two views asks nothing and keeps the document.
    d->SetModifiedFlag();
    // The modified flag is set on purpose: changes are lost only with the last view, so closing
    // this one must not ask.
    d->Views()[1]->GetParentFrame()->close();
    EXPECT_EQ(d->Views().size(), 1u);
    EXPECT_TRUE(prompt.asked.empty());
}

}  // namespace
