// The user's files that Kelvo must not write over unasked: a file refused on opening, a
// name typed without its extension in Save As, a file read only in part, and a document
// shown in a second window.  Each road ends with the file as it was, byte for byte, or
// with a question the user answered.
#include "kelvo/target/Bp.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/ui/tests/MenuClick.h"
#include "kelvo/windows/breakpoints/BpView.h"
#include "kelvo/windows/bus/BusView.h"
#include "kelvo/windows/gpl/GplView.h"
#include "kelvo/windows/screen/ScreenModel.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "kelvo/windows/trace/TraceFilterDlg.h"
#include "kelvo/windows/watch/WatchView.h"
#include "platform/Archive.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QMessageBox>

#include <cstdio>
#include <fstream>
#include <random>

namespace {

using namespace demo_kelvo;
using Bytes = std::vector<std::uint8_t>;

Bytes Random(std::size_t n) {
    std::mt19937 gen(7);  // the same bytes every run
    Bytes b(n);
    for (auto& c : b) c = static_cast<std::uint8_t>(gen());
    return b;
}

// A 16-colour bitmap of the window's layout with these header fields changed, and extra
// bytes after its pixels.
Bytes BmpWith(std::int32_t width, std::int32_t height = -192, std::int32_t pixelsAt = 118, std::size_t extra = 0) {
    Bytes b = Bmp(false);
    auto put = [&b](std::size_t at, std::int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(18, width);
    put(22, height);
    put(10, pixelsAt);
    b.resize(118 + static_cast<std::size_t>(std::max(width, 0)) * 96 + extra, 0x12);
    put(2, static_cast<std::int32_t>(b.size()));
    return b;
}

// A ".gpr" file whose GPL address text is the one given.
Bytes Gpr(const std::string& gplText) {
    CGplModel::File f;
    for (auto& t : f.texts) t = "0000";
    f.texts[CGplModel::tGpl] = gplText;
    plat::CArchive ar;
    CGplModel::WriteFile(ar, f);
    return ar.Data();
}

// A watch list of n rows, as the window writes it.
Bytes WatchList(int n) {
    std::vector<CWatchModel::Row> rows;
    for (int i = 0; i < n; ++i) {
        CWatchModel::Row r;
        char address[8];
        std::snprintf(address, sizeof address, "@>%04X", 0x8300 + 2 * i);
        r.name = "V" + std::to_string(i);
        r.address = address;
        r.spec = "1,2,0";
        rows.push_back(r);
    }
    plat::CArchive ar;
    ar.WriteValue<std::int32_t>(static_cast<std::int32_t>(rows.size()));
    for (const auto& r : rows) {
        ar.WriteString(r.name);
        ar.WriteString(r.address);
        ar.WriteString(r.spec);
        ar.WriteValue<std::uint32_t>(r.key);
    }
    return ar.Data();
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A breakpoint as the Breakpoints window files it: active, reading and writing.
CBp Breakpoint(int type, std::uint32_t key, int size = 0) {
    CBp bp;
    bp.m_type = type;
    bp.m_key = key;
    bp.m_active = 1;
    bp.m_readEnable = bp.m_writeEnable = 1;
    bp.m_size = size;
    return bp;
}

// A ".bps" list of these records, as the window writes one.
Bytes Bps(std::vector<CBp> records) {
    plat::CArchive ar;
    ar.WriteValue<std::int32_t>(static_cast<std::int32_t>(records.size()));
    for (CBp& r : records) r.Serialize(ar);
    return ar.Data();
}

// The keys of a PC or CPU memory breakpoint at >A000 and at >A100, of any page and device.
constexpr std::uint32_t kAtA000 = 0xFFF0A000u, kAtA100 = 0xFFF0A100u;

// A check box of the window clicked on its square, as a user ticks it.
void Tick(QCheckBox* box) {
    const bool was = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_NE(box->isChecked(), was) << box->text().toStdString();
}

// The Breakpoints window's filter as a user sets it: GROM breakpoints hidden, ranges listed
// once per key, and "Refresh" to list by it.
void HideGromAndExpand(CBpView& view) {
    Tick(view.Box(CBpModel::bGrom));
    Tick(view.Box(CBpModel::bExpand));
    QTest::mouseClick(view.Button("Refresh"), Qt::LeftButton);
}

class FilesKept : public WindowsOnDemo {
protected:
    static Bytes Read(const fs::path& file) {
        Bytes b;
        plat::ReadWholeFile(file, b);
        return b;
    }
    bool InRecentList(const fs::path& file) {
        for (const QString& f : kelvo->Frame().RecentFiles())
            if (f.endsWith(QString::fromStdString(file.filename().string()))) return true;
        return false;
    }
    void Choose(const QString& item) { ChooseMenu("&File", {item}); }
    void NoBreakpoints() {
        for (CBreakpointMap& map : app->m_bpMaps) map.RemoveAll();
    }
    // A breakpoint entered in its map under every key of its range.
    void Enter(const CBp& bp) {
        CBpService service(*app);
        CBp* entered = service.Maps().AdoptAt(std::make_unique<CBp>(bp), bp.m_key);
        ASSERT_TRUE(entered);
        service.FileRange(entered);
    }
};

// The Save As dialog as a user works it: the name typed into its name box and "Save"
// clicked.  The dialog's question about replacing a file gets `replace`; after a No the
// dialog, still open, is cancelled.  What the question said comes back in question.
void SaveAsByMouse(const fs::path& file, QMessageBox::StandardButton replace, QString* question) {
    WhenModal<QFileDialog>([file, replace, question](QFileDialog& dlg) {
        auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = dlg.findChild<QDialogButtonBox*>("buttonBox");
        QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (!name || !save) {
            ADD_FAILURE() << "no file name or Save in the dialog";
            dlg.reject();
            return;
        }
        WhenModal<QMessageBox>([replace, question](QMessageBox& box) {
            *question = box.text();
            QTest::mouseClick(box.button(replace), Qt::LeftButton);
        });
        // The user goes to the file's folder and types its name.
        dlg.setDirectory(QString::fromStdString(file.parent_path().string()));
        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        QTest::keyClicks(name, QString::fromStdString(file.filename().string()));
        QTest::mouseClick(save, Qt::LeftButton);
        if (dlg.isVisible()) QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
}

TEST_F(FilesKept, ABitmapRefusedOnOpeningOpensNoWindowAndIsNeverWritten) {
    Bytes notBmp = Random(3000);
    notBmp[0] = 'x';
    const struct {
        const char* name;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"notabitmap.bmp", notBmp, "This is not a bitmap file"},
        {"photo.bmp", Bmp(false, 24), "Wrong file format: must include 16-color palette"},
    };
    sim->m_vdp->m_pixels.fill(5);
    sim->m_vdp->m_regs[1] = 0xE8;
    const auto pixels = sim->m_vdp->m_pixels;
    const auto regs = sim->m_vdp->m_regs;
    for (bool screenOpen : {false, true}) {
        CScreenView* screen = screenOpen ? Open<CScreenView>("Screen") : nullptr;
        CScreenModel::Palette palette{};
        if (screen) palette = screen->Model().m_palette;
        const std::size_t windows = screenOpen ? 1 : 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (screenOpen ? " beside a Screen window" : ""));
            const fs::path file = Write(c.name, c.bytes);
            prompt.asked.clear();
            OpenByMouse(kelvo->Frame().menuBar(), file);
            ASSERT_EQ(prompt.asked.size(), 1u);
            EXPECT_EQ(prompt.asked[0].text, c.message);
            EXPECT_EQ(static_cast<std::size_t>(kelvo->Frame().Area()->subWindowList().size()), windows);
            EXPECT_EQ(Documents(), windows);
            EXPECT_FALSE(InRecentList(file));
            EXPECT_EQ(sim->m_vdp->m_pixels, pixels);
            EXPECT_EQ(sim->m_vdp->m_regs, regs);
            if (screen) {
                EXPECT_EQ(screen->Model().m_palette, palette);
            } else {
                // File > Save (Ctrl+S) finds no window of that file to save.
                kelvo->Frame().RunCommand(cmd::FileSave);
            }
            EXPECT_EQ(Read(file), c.bytes);
        }
    }
}

// Every window type with a file extension: "victim" typed under the type's own filter is
// saved as victim plus the extension, and the dialog asks before it replaces that file.
TEST_F(FilesKept, SaveAsWithTheExtensionLeftOffAsksBeforeReplacingTheFileItWrites) {
    const Bytes users(31, 'u');
    for (const CTemplateStrings& s : WindowTypes()) {
        if (s.extension.empty()) continue;
        SCOPED_TRACE(s.typeWord);
        const fs::path victim = Write("victim" + s.extension, users);
        if (s.typeWord == "Trace") OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) { d.reject(); });
        CDocument* doc = kelvo->Docs().OpenNew(kelvo->Docs().FindByType(s.typeWord));
        ASSERT_TRUE(doc && doc->FirstView());
        const std::string title = doc->GetTitle();
        QString question;
        SaveAsByMouse(folder / "victim", QMessageBox::No, &question);
        Choose("Save &As...");
        EXPECT_TRUE(question.contains(QString::fromStdString("victim" + s.extension)))
            << question.toStdString();
        EXPECT_EQ(Read(victim), users);
        EXPECT_FALSE(fs::exists(folder / "victim"));
        EXPECT_EQ(doc->GetTitle(), title);
        doc->FirstView()->GetParentFrame()->close();
    }

    // Yes replaces it, with the window's own format.
    const fs::path victim = folder / "victim.wtc";
    CWatchView* watch = Open<CWatchView>("Watch");
    ASSERT_TRUE(watch);
    QString question;
    SaveAsByMouse(folder / "victim", QMessageBox::Yes, &question);
    Choose("Save &As...");
    EXPECT_FALSE(question.isEmpty());
    EXPECT_EQ(Read(victim), WatchList(0));
    EXPECT_EQ(watch->GetDocument()->GetTitle(), "victim.wtc");
}

TEST_F(FilesKept, TheSaveThatExitAsksForAsksBeforeReplacingTheFileItWrites) {
    const Bytes users(31, 'u');
    const fs::path victim = Write("victim.wtc", users);
    CWatchView* watch = Open<CWatchView>("Watch");
    ASSERT_TRUE(watch);
    watch->GetDocument()->SetModifiedFlag();
    prompt.Queue(plat::PromptAnswer::Yes);  // "Save changes to Watch1?"
    QString question;
    SaveAsByMouse(folder / "victim", QMessageBox::No, &question);
    Choose("E&xit");
    EXPECT_TRUE(question.contains("victim.wtc")) << question.toStdString();
    EXPECT_EQ(Read(victim), users);
    // The save did not happen, so the program did not end.
    EXPECT_TRUE(kelvo->Frame().isVisible());
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "Save changes to " + watch->GetDocument()->GetTitle() + "?");
}

// Window > New Window on a file of every type, the first window closed, File > Save in the
// second: the file stays as it was.
TEST_F(FilesKept, ASecondWindowOnAFileSavesWhatTheFileHeld) {
    app->m_comments[0x7FF0A000u] = "kept";
    app->m_hitCounts.SetEnabled(true);
    app->m_hitCounts.CountCpu(0x8300, true, 0x6000);
    const struct {
        const char* type;
        const char* ext;
        // Puts into a new window of the type what a user gives it, or writes the file itself.
        std::function<void(CView&, const fs::path&)> fill;
        // What the user sets again in the window of the opened file, before the second one.
        std::function<void(CView&)> set = nullptr;
    } types[] = {
        {"Regs", ".rgs", [](CView& v, const fs::path&) {
             // The registers' values are read from the machine again at every opening;
             // the workspace box keeps what the file gave it.
             dynamic_cast<CRegView&>(v).WorkspaceCombo()->setEditText("8300");
         }},
        {"Gpl", ".gpr", [](CView& v, const fs::path&) {
             dynamic_cast<CGplView&>(v).Edit(CGplModel::tGpl)->setText("6543");
         }},
        {"Assm", ".cmt", nullptr},
        {"Breakpoints", ".bps",
         [this](CView& v, const fs::path&) {
             // A range listed once per key and a GROM breakpoint hidden: the file holds the
             // range's two rows and nothing of the GROM one.
             NoBreakpoints();
             Enter(Breakpoint(CBp::tCpuMemory, kAtA000, 4));
             Enter(Breakpoint(CBp::tGrom, 0x3FF06000u));
             HideGromAndExpand(dynamic_cast<CBpView&>(v));
         },
         [](CView& v) { HideGromAndExpand(dynamic_cast<CBpView&>(v)); }},
        {"Watch", ".wtc", [](CView& v, const fs::path&) {
             auto& watch = dynamic_cast<CWatchView&>(v);
             for (const char* a : {"@>8300", "@>8302", "V>0300"}) {
                 CWatchModel::Row r;
                 r.address = a;
                 r.spec = "1,2,0";
                 watch.Model().m_rows.push_back(r);
             }
             watch.OnUpdate();
         }},
        {"Screen", ".bmp", [](CView& v, const fs::path&) {
             dynamic_cast<CScreenView&>(v).Model().m_palette = CScreenModel::kGrey;
         }},
        {"Bus", ".bus", [](CView&, const fs::path& file) {
             const std::vector<BusFile::Row> rows = {{">>", "", "Wr", "41", "", "", "", "", "", ""},
                                                     {"", "", "Rd", "42", "", "", "", "", "", ""}};
             std::ofstream(file, std::ios::binary) << BusFile::Write(BusFile::tPio, rows);
         }},
        {"Trace", ".txt", [](CView&, const fs::path& file) {
             std::ofstream(file, std::ios::binary) << ">6000 LI R0,>1234\r\n>6004 B *R11\r\n";
         }},
        {"Hitmap", ".hit", nullptr},
    };
    for (const auto& c : types) {
        SCOPED_TRACE(c.type);
        const bool trace = std::string(c.type) == "Trace";
        const fs::path file = folder / (std::string("second") + c.ext);
        if (trace) OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) { d.reject(); });
        CDocument* made = kelvo->Docs().OpenNew(kelvo->Docs().FindByType(c.type));
        ASSERT_TRUE(made && made->FirstView());
        if (c.fill) c.fill(*made->FirstView(), file);
        if (!fs::exists(file)) {
            ASSERT_TRUE(made->OnSaveDocument(file));
        }
        made->FirstView()->GetParentFrame()->close();
        const Bytes saved = Read(file);
        ASSERT_FALSE(saved.empty());

        if (trace) OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) { d.reject(); });
        OpenByMouse(kelvo->Frame().menuBar(), file);
        CDocument* doc = kelvo->Docs().FindByType(c.type)->FirstDocument();
        ASSERT_TRUE(doc && doc->FirstView());
        CView* first = doc->FirstView();
        if (c.set) c.set(*first);
        if (trace) OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) { d.reject(); });
        ChooseMenu("&Window", {"&New Window"});
        ASSERT_EQ(doc->Views().size(), 2u);
        first->GetParentFrame()->close();
        QTest::qWait(5);
        ASSERT_EQ(doc->Views().size(), 1u);
        kelvo->Frame().Area()->setActiveSubWindow(doc->FirstView()->GetParentFrame());
        prompt.asked.clear();
        Choose("&Save");
        EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
        EXPECT_EQ(Read(file), saved);
        doc->FirstView()->GetParentFrame()->close();
        QTest::qWait(5);
    }
}

TEST_F(FilesKept, AWatchListReadInPartIsReplacedOnlyWhenTheUserSaysSo) {
    const Bytes sixty = WatchList(60);
    const fs::path file = Write("vars.wtc", sixty);
    prompt.asked.clear();
    OpenByMouse(kelvo->Frame().menuBar(), file);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Can only load the first 53 variables.");
    ASSERT_EQ(Documents(), 1u);
    CDocument* doc = kelvo->Docs().FindByType("Watch")->FirstDocument();
    ASSERT_TRUE(doc);
    auto* watch = dynamic_cast<CWatchView*>(doc->FirstView());
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->List()->topLevelItemCount(), 53);

    // A plain Save, nothing edited: asked, and No keeps the file.
    prompt.asked.clear();
    prompt.Queue(plat::PromptAnswer::No);
    Choose("&Save");
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].buttons, plat::PromptButtons::YesNo);
    EXPECT_EQ(prompt.asked[0].text.rfind(file.string(), 0), 0u) << prompt.asked[0].text;
    EXPECT_NE(prompt.asked[0].text.find("first 53 variables"), std::string::npos) << prompt.asked[0].text;
    EXPECT_EQ(Read(file), sixty);

    // The same at exit for a window with changes.
    doc->SetModifiedFlag();
    prompt.asked.clear();
    prompt.Queue(plat::PromptAnswer::Yes);  // "Save changes to vars.wtc?"
    prompt.Queue(plat::PromptAnswer::No);
    Choose("E&xit");
    EXPECT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(Read(file), sixty);
    EXPECT_TRUE(kelvo->Frame().isVisible());

    // Yes writes what the window holds, and after that the file is the window's own.
    prompt.asked.clear();
    prompt.Queue(plat::PromptAnswer::Yes);
    Choose("&Save");
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(Read(file), WatchList(53));
    prompt.asked.clear();
    Choose("&Save");
    EXPECT_TRUE(prompt.asked.empty());
}

// Each reader that takes only part of a file it opens: a save over that file asks, No keeps
// it byte for byte, Yes writes the window's own file, and after that a save asks nothing.
// Files whole in the window's own form are saved without a question.
TEST_F(FilesKept, AnyFileTakenInPartIsReplacedOnlyWhenTheUserSaysSo) {
    const std::string pioRow = " , Wr , 41 ,  , High ,  ,  , \r\n";
    // The user's breakpoints before the list opens, and the answer to the question whether
    // the list's replace them.
    const auto existing = [this](plat::PromptAnswer answer) {
        return [this, answer] {
            NoBreakpoints();
            Enter(Breakpoint(CBp::tPc, kAtA000));
            prompt.Queue(answer);
        };
    };
    const struct {
        const char* what;
        const char* ext;
        Bytes bytes;
        bool inPart;
        // What stands before the file opens.
        std::function<void()> before = nullptr;
    } cases[] = {
        {"a watch list of 60 rows", ".wtc", WatchList(60), true},
        {"a watch list of 53 rows", ".wtc", WatchList(53), false},
        {"a bitmap 320 pixels wide", ".bmp", BmpWith(320), true},
        {"a bitmap 128 pixels wide", ".bmp", BmpWith(128), true},
        {"a bitmap of 384 rows", ".bmp", BmpWith(256, -384), true},
        {"a bitmap with its rows from the bottom up", ".bmp", BmpWith(256, 192), true},
        {"a bitmap with its pixels further on", ".bmp", BmpWith(256, -192, 122, 4), true},
        {"a bitmap with bytes after its pixels", ".bmp", BmpWith(256, -192, 118, 10), true},
        {"a bitmap of 256 x 192 in the window's form", ".bmp", Bmp(false), false},
        {"a bitmap of 240 x 192 in the window's form", ".bmp", Bmp(true), false},
        {"a GPL file with a text of 9 characters", ".gpr", Gpr("123456789"), true},
        {"a GPL file with texts of 8 characters", ".gpr", Gpr("12345678"), false},

        {"comments after the \"_\" line", ".cmt", Text("0000A000; one\r\n_\r\n0000A002; two\r\n"), true},
        {"text on the \"_\" line", ".cmt", Text("0000A000; one\r\n_ end of the list\r\n"), true},
        {"a comment line without a key", ".cmt", Text("0000A000; one\r\nnote: two\r\n_\r\n"), true},
        {"a comment line whose key is longer than 32 bits", ".cmt", Text("10000A000; one\r\n_\r\n"), true},
        {"a comment behind a short key", ".cmt", Text("A000; counts up\r\n_\r\n"), true},
        {"two comments for one key", ".cmt", Text("0000A000; one\r\n0000A000; two\r\n_\r\n"), true},
        {"a comment file in the window's form", ".cmt", Text("0000A000; one\r\n8FF06000; two\r\n_\r\n"), false},
        {"a comment file with blanks trimmed, an empty comment, a line repeated and blank lines",
         ".cmt", Text("0000A000;one  \r\n\r\n0000A002;   \r\n0x00A004; four\r\n0x00A004; four\r\n_\r\n\r\n  \r\n"),
         false},

        {"counts after the \"_\" line", ".hit", Text("@>A000 *0003\r\n_\r\n@>C000 *0001\r\n"), true},
        {"a line of no counter", ".hit", Text("@>A000 *0003\r\nhits of the demo\r\n_\r\n"), true},
        {"a line longer than 257 characters", ".hit", Text("@>A000 *0003" + std::string(250, ' ') + "x\r\n_\r\n"), true},
        {"a VDP address of >4000", ".hit", Text("V@>4000 *0009\r\n_\r\n"), true},
        {"a CRU address of >4000", ".hit", Text("U@>4000 *0009\r\n_\r\n"), true},
        {"a count after a \"w\" that the line's kind has not", ".hit", Text("U@>0002w *0005\r\n_\r\n"), true},
        {"an address of five digits", ".hit", Text("@>1A000 *0003\r\n_\r\n"), true},
        {"counts that add up past >FFFF", ".hit", Text("@>A000 *FFFF\r\n@>A000 *0002\r\n_\r\n"), true},
        {"a hit list in the window's form", ".hit", Text("@>A000 *0003\r\n>A000 *0001\r\nG>6000 *0002\r\nW@>0002w *0001\r\n_\r\n"), false},
        {"a hit list of odd addresses, missing counts, blank lines and no \"_\"", ".hit",
         Text("@>A001\r\n\r\n@>A000w *0003  \r\n"), false},

        {"rows after the \"--\" line", ".bus", Text("PIO\r\n" + pioRow + "--\r\n" + pioRow), true},
        {"text after a row's last comma", ".bus", Text("PIO\r\n , Wr , 41 ,  , High ,  ,  , note\r\n--\r\n"), true},
        {"a row of too few commas", ".bus", Text("PIO\r\n , Wr , 41\r\n--\r\n"), true},
        {"a header with more than the tab", ".bus", Text("PIO of the printer\r\n" + pioRow + "--\r\n"), true},
        {"a bus file in the window's form", ".bus", Text("PIO\r\n" + pioRow + "--\r\n"), false},
        {"a bus file with blanks, empty cells past the row's and blank lines after \"--\"", ".bus",
         Text("  PIO \r\n,Wr,41,,High,,,  ,  ,\r\n--\r\n\r\n \r\n"), false},

        {"a \"PC TI-99/4A\" breakpoint without a remote system", ".bps",
         Bps({Breakpoint(CBp::tRemotePc, 0xA000u), Breakpoint(CBp::tPc, kAtA100)}), true, [this] { NoBreakpoints(); }},
        {"a list whose loading the user cancels", ".bps", Bps({Breakpoint(CBp::tPc, kAtA000), Breakpoint(CBp::tPc, kAtA100)}),
         true, existing(plat::PromptAnswer::Cancel)},
        {"a list whose breakpoint at a taken key the user does not take", ".bps",
         Bps({Breakpoint(CBp::tPc, kAtA000), Breakpoint(CBp::tPc, kAtA100)}), false, existing(plat::PromptAnswer::No)},
        {"a list in the window's form", ".bps",
         Bps({Breakpoint(CBp::tCpuMemory, kAtA000, 8), Breakpoint(CBp::tPc, kAtA100)}), false, [this] { NoBreakpoints(); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = Write("part" + std::to_string(n++) + c.ext, c.bytes);
        if (c.before) c.before();
        OpenByMouse(kelvo->Frame().menuBar(), file);
        ASSERT_EQ(Documents(), 1u);
        prompt.asked.clear();
        if (c.inPart) prompt.Queue(plat::PromptAnswer::No);
        Choose("&Save");
        if (!c.inPart) {
            EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
        } else {
            ASSERT_EQ(prompt.asked.size(), 1u);
            EXPECT_EQ(prompt.asked[0].buttons, plat::PromptButtons::YesNo);
            EXPECT_EQ(prompt.asked[0].text.rfind(file.string() + "\nThe window could not take all of this file: ", 0), 0u)
                << prompt.asked[0].text;
            EXPECT_EQ(Read(file), c.bytes);
            prompt.asked.clear();
            prompt.Queue(plat::PromptAnswer::Yes);
            Choose("&Save");
            EXPECT_EQ(prompt.asked.size(), 1u);
            EXPECT_NE(Read(file), c.bytes);
            prompt.asked.clear();
            Choose("&Save");
            EXPECT_TRUE(prompt.asked.empty());
        }
        for (QMdiSubWindow* w : kelvo->Frame().Area()->subWindowList()) w->close();
        QTest::qWait(5);
        ASSERT_EQ(Documents(), 0u);
    }
}

}  // namespace
