// Damaged window files opened as a user opens them: each says "Unexpected file format."
// with its path, opens no window and changes nothing of what is already there; the files
// the windows write themselves open again without a word.
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "kelvo/ui/tests/MenuClick.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/windows/gpl/GplModel.h"
#include "kelvo/windows/screen/ScreenModel.h"
#include "kelvo/windows/trace/TraceFilterDlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QMenuBar>

#include <fstream>
#include <random>

namespace {

using namespace demo_kelvo;
using Bytes = std::vector<std::uint8_t>;

// Builds window files in memory, intact or damaged in a known way, writes them to the demo folder
// and opens them through the document manager, the workspace loader or the menu. The small byte
// helpers are joined into an intact record or file, which is then cut, extended or given a wrong
// count or length. The tests clear the list of messages before each open, so that the count
// afterwards belongs to that one file. State that a reader could change is set up and copied first
// and compared at the end, which catches a reader that alters something before it finds the
// damage.
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Low byte first, so 2 gives 02 00 00 00 and -2 gives FE FF FF FF. The rest is appended unchanged,
// which lets one call put a record count in front of the records.
Bytes Le32(std::int32_t v, Bytes rest = {}) {
    Bytes b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// The generator is created anew in each call, so the file types tested with the same size all get
// the same bytes.
Bytes Random(std::size_t n) {
    std::mt19937 gen(99);  // the same bytes every run
    Bytes b(n);
    for (auto& c : b) c = static_cast<std::uint8_t>(gen());
    return b;
}

// Written through the archive so that the length prefixes are the program's own. An intact ".rgs"
// file is 22 such strings: 21 make it short, and 22 with a byte added make it too long.
Bytes Strings(int n, std::string_view s) {
    plat::CArchive ar;
    for (int i = 0; i < n; ++i) ar.WriteString(s);
    return ar.Data();
}

Bytes Plus(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// n must not be greater than the size of b; there is no check, and the copy would read past its
// end.
Bytes Head(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

// A ".gpr" file as the window writes it: eleven fields, then 32 words.
Bytes Gpr() {
    plat::CArchive ar;
    CGplModel::WriteFile(ar, CGplModel::File{});
    return ar.Data();
}

// One watch entry: name, address, spec and key.
const Bytes kWatchEntry = {1, 'A', 2, 'R', '1', 5, '1', ',', '2', ',', '0', 0, 0, 0xFF, 0xFF};
// One breakpoint record: a PC breakpoint at >6000 with an empty condition.
Bytes BpRecord() {
    Bytes r = Le32(0x6000);
    // Six 32-bit fields, the first 1 and the others 0. With the address, the type and the three
    // closing bytes the record is 4 + 24 + 4 + 3 = 35 bytes, so dropping the last byte cuts into
    // its tail.
    for (int i = 0; i < 6; ++i) r = Plus(r, Le32(i == 0 ? 1 : 0));
    r = Plus(r, Le32(1));  // type: PC simulator
    r.insert(r.end(), {0, 0, 0});
    return r;
}

// The extension decides which reader gets the file; the description only appears in failure
// messages.
struct Damaged {
    const char* ext;
    const char* what;
    Bytes bytes;
};

// Apart from the random ones, the cases differ from an intact file in one respect, so a failure
// points at a single check in a reader.
std::vector<Damaged> DamagedInputs() {
    const Bytes gpr = Gpr();
    const Bytes bp = BpRecord();
    // The length is given because the text holds a NUL; without it the string would end there,
    // after 11 of its 18 characters.
    const std::string nul("00000100; a\0b\r\n_\r\n", 18);
    // The cuts follow the bitmap layout: 14 bytes of file header, 40 of information header and 16
    // colours of 4 bytes, so pixels start at 118. At 4 bits a pixel a row takes 128 bytes when 256
    // wide and 120 when 240 wide; the cuts inside the pixels therefore leave 48 rows and one row.
    const Bytes wide = Bmp(false), text = Bmp(true);
    Bytes noWidth = wide;
    // Bytes 18 to 21 are the width: 14 bytes of file header, then 4 for the size of the
    // information header.
    std::fill(noWidth.begin() + 18, noWidth.begin() + 22, 0);
    return {
        {".rgs", "cut short", Strings(21, "1234")},
        {".rgs", "trailing bytes", Plus(Strings(22, "1234"), {0})},
        {".rgs", "string past the end", Plus(Strings(21, "1234"), {9, 'A'})},
        {".gpr", "cut short", Bytes(gpr.begin(), gpr.end() - 1)},
        {".gpr", "trailing bytes", Plus(gpr, {0, 0})},
        {".wtc", "negative count", Le32(-1, kWatchEntry)},
        {".wtc", "count past the end", Le32(2, kWatchEntry)},
        {".wtc", "entry cut short", Le32(1, Bytes(kWatchEntry.begin(), kWatchEntry.end() - 1))},
        {".wtc", "trailing bytes", Plus(Le32(1, kWatchEntry), {0})},
        {".bps", "negative count", Le32(-2, bp)},
        {".bps", "count past the end", Le32(2, bp)},
        {".bps", "record cut short", Le32(1, Bytes(bp.begin(), bp.end() - 1))},
        {".bps", "trailing bytes", Plus(Le32(1, bp), {0})},
        {".cmt", "no end line", Text("00000100; one\r\n")},
        {".cmt", "a NUL byte", Text(nul)},
        {".hit", "no line parses", Text("hello\r\nworld\r\n")},
        {".hit", "a NUL byte", Text(std::string(">A000 *0003\0\r\n_\r\n", 17))},
        {".bus", "no end line", Text("PIO\r\n , Wr , 41 , \r\n")},
        {".bus", "a NUL byte", Text(std::string("PIO\r\n\0\r\n--\r\n", 12))},
        {".txt", "a NUL byte", Text(std::string("Trace\0\r\n", 8))},
        {".bmp", "256 wide, cut in the file header", Head(wide, 10)},
        {".bmp", "256 wide, cut in the information header", Head(wide, 40)},
        {".bmp", "256 wide, cut in the colour table", Head(wide, 54 + 30)},
        {".bmp", "256 wide, no pixels", Head(wide, 118)},
        {".bmp", "256 wide, cut inside the pixels", Head(wide, 118 + 128 * 96 / 2)},
        {".bmp", "256 wide, the last pixel byte missing", Head(wide, wide.size() - 1)},
        {".bmp", "240 wide, cut in the file header", Head(text, 13)},
        {".bmp", "240 wide, cut in the information header", Head(text, 53)},
        {".bmp", "240 wide, cut in the colour table", Head(text, 117)},
        {".bmp", "240 wide, cut inside the pixels", Head(text, 118 + 120)},
        {".bmp", "240 wide, the last pixel byte missing", Head(text, text.size() - 1)},
        {".bmp", "no width", noWidth},
        {".bmp", "1 bit, cut in the information header", Head(Bmp(false, 1), 40)},
        {".bmp", "8 bits, cut in the information header", Head(Bmp(false, 8), 40)},
        {".bmp", "24 bits, cut in the information header", Head(Bmp(false, 24), 50)},
        {".rgs", "random bytes", Random(3000)},
        {".gpr", "random bytes", Random(3000)},
        {".wtc", "random bytes", Random(3000)},
        {".bps", "random bytes", Random(3000)},
        {".cmt", "random bytes", Random(3000)},
        {".hit", "random bytes", Random(3000)},
        {".bus", "random bytes", Random(3000)},
        {".txt", "random bytes", Random(3000)},
    };
}

class DamagedFiles : public WindowsOnDemo {
protected:
};

TEST_F(DamagedFiles, EachReaderSaysSoAndOpensNoWindowNorChangesWhatIsThere) {
    // What the windows' files would change: a comment, a hit count, no breakpoint.
    app->m_comments[0x7FF0A000u] = "kept";
    app->m_hitCounts.SetEnabled(true);
    // One counted access to >8300, so the count to find again at the end is 1.
    app->m_hitCounts.CountCpu(0x8300, true, 0x6000);
    const auto comments = app->m_comments;
    std::vector<std::size_t> breakpoints;
    // Only the number of breakpoints in each map is kept; a reader that swapped one for another
    // would go unnoticed here.
    for (const auto& map : app->m_bpMaps) breakpoints.push_back(map.Breakpoints().size());
    // What a screen bitmap would change: the VDP's picture and its mode.
    sim->m_vdp->m_pixels.fill(5);
    sim->m_vdp->m_regs[1] = 0xE8;
    // Copies, not references: they must hold the picture and registers from before the first file
    // is opened.
    const auto pixels = sim->m_vdp->m_pixels;
    const auto vdpRegs = sim->m_vdp->m_regs;
    int i = 0;
    for (const Damaged& d : DamagedInputs()) {
        // The running number gives each case its own file, damaged0.rgs, damaged1.rgs and so on,
        // so the path in the message identifies the case.
        const fs::path file = Write("damaged" + std::to_string(i++) + d.ext, d.bytes);
        prompt.asked.clear();
        EXPECT_EQ(kelvo->Docs().OpenFile(file), nullptr) << d.ext << " " << d.what;
        // Stops the test here if there is no message, because the next line reads the first one.
        ASSERT_EQ(prompt.asked.size(), 1u) << d.ext << " " << d.what;
        EXPECT_EQ(prompt.asked[0].text, "Unexpected file format.\n" + file.string()) << d.ext << " " << d.what;
        EXPECT_EQ(Documents(), 0u) << d.ext << " " << d.what;
        EXPECT_TRUE(kelvo->Frame().Area()->subWindowList().isEmpty()) << d.ext << " " << d.what;
    }
    EXPECT_EQ(app->m_comments, comments);
    EXPECT_EQ(app->m_hitCounts.Get(0, 0x8300, true, false, false), 1u);
    for (std::size_t m = 0; m < breakpoints.size(); ++m)
        EXPECT_EQ(app->m_bpMaps[m].Breakpoints().size(), breakpoints[m]) << "map " << m;
    EXPECT_EQ(sim->m_vdp->m_pixels, pixels);
    EXPECT_EQ(sim->m_vdp->m_regs, vdpRegs);
}

TEST_F(DamagedFiles, WhatTheWindowsWriteOpensAgainWithoutAWord) {
    app->m_comments[0x7FF0A000u] = "entry";
    app->m_hitCounts.SetEnabled(true);
    app->m_hitCounts.CountCpu(0x8300, true, 0x6000);
    const char* types[][2] = {{"Regs", ".rgs"},  {"Gpl", ".gpr"},         {"Assm", ".cmt"},
                              {"Watch", ".wtc"}, {"Breakpoints", ".bps"}, {"Bus", ".bus"},
                              {"Trace", ".txt"}, {"Hitmap", ".hit"},     {"Screen", ".bmp"}};
    for (const auto& [type, ext] : types) {
        CDocTemplate* t = kelvo->Docs().FindByType(type);
        ASSERT_TRUE(t) << type;
        // A new trace window, and one opened from a file, ask for their filter first.
        const bool trace = std::string(type) == "Trace";
        // The filter dialog must have its answer waiting before the window is made. Cancelling it
        // still leaves a usable document, as the next checks require.
        if (trace) OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& dlg) { dlg.reject(); });
        CDocument* d = kelvo->Docs().OpenNew(t);
        ASSERT_TRUE(d) << type;
        const fs::path file = folder / (std::string("saved") + ext);
        ASSERT_TRUE(d->OnSaveDocument(file)) << type;
        prompt.asked.clear();
        if (trace) OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& dlg) { dlg.reject(); });
        // Opened through the template that wrote the file, while the first document is still open,
        // so a reader also has to cope with a second window of its type.
        CDocument* again = t->OpenDocument(kelvo->Frame().Area(), &file);
        EXPECT_TRUE(again && again->FirstView()) << type;
        EXPECT_TRUE(prompt.asked.empty()) << type << ": " << (prompt.asked.empty() ? "" : prompt.asked[0].text);
    }
    EXPECT_EQ(app->m_comments.at(0x7FF0A000u), "entry");
    // Still 1 after the ".hit" file was read back: a reader that added to the counts instead of
    // replacing them would give 2.
    EXPECT_EQ(app->m_hitCounts.Get(0, 0x8300, true, false, false), 1u);
}

// A workspace with a window of every type: it loads back whole; damaged anywhere in its
// window section it says so, and the windows open before the load stay as they were.
TEST_F(DamagedFiles, ADamagedWorkspaceWindowSectionKeepsTheOpenWindows) {
    for (const CTemplateStrings& s : WindowTypes()) {
        CDocTemplate* t = kelvo->Docs().FindByType(s.typeWord);
        ASSERT_TRUE(t) << s.typeWord;
        if (s.typeWord == "Trace") OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& dlg) { dlg.reject(); });
        ASSERT_TRUE(kelvo->Docs().OpenNew(t)) << s.typeWord;
    }
    const fs::path saved = folder / "All.wrk";
    ASSERT_EQ(app->SaveWorkspace(saved), 1);
    // The trace window read back asks for its filter again.
    OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& dlg) { dlg.reject(); });
    ASSERT_EQ(app->LoadWorkspace(saved), 1);
    EXPECT_TRUE(prompt.asked.empty()) << prompt.asked[0].text;
    // As many documents as window types: a load that kept the windows open before it would leave
    // twice as many.
    ASSERT_EQ(Documents(), std::size(WindowTypes()));

    Bytes good;
    plat::ReadWholeFile(saved, good);
    // The Hit map window's record is the last but the "End": its auto-wipe text, "0100",
    // lies 152 bytes before the end of the record.
    const std::size_t hitmapEnd = good.size() - 4 /* "End" */ - 2 /* "." */;
    // The 5 is the length byte and the four characters of "0100", so this is the position of the
    // length byte.
    const std::size_t wipeText = hitmapEnd - 152 - 5;
    // Guards the offset above: if the layout of the record changes, the test stops here instead of
    // damaging some other byte.
    ASSERT_EQ(good[wipeText], 4);
    ASSERT_EQ(good[wipeText + 1], '0');
    Bytes longText = good;
    // After the length byte the file has only 4 + 152 + 2 + 4 = 162 bytes left, so a length of 200
    // cannot be met.
    longText[wipeText] = 200;  // runs past the end
    std::vector<std::pair<std::string, Bytes>> damaged = {
        {"bytes after End", Plus(good, {0})},
        {"cut inside a record", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(hitmapEnd) - 3)},
        {"a string past the end of the file", longText},
    };
    std::vector<QMdiSubWindow*> windows;
    // The pointers are kept, not just their number, so windows closed and made again in the same
    // number would be noticed.
    for (QMdiSubWindow* w : kelvo->Frame().Area()->subWindowList()) windows.push_back(w);
    for (const auto& [what, bytes] : damaged) {
        const fs::path file = Write("damaged.wrk", bytes);
        prompt.asked.clear();
        EXPECT_EQ(app->LoadWorkspace(file), 0) << what;
        ASSERT_EQ(prompt.asked.size(), 1u) << what;
        EXPECT_EQ(prompt.asked[0].text, "Wrong file format " + file.string()) << what;
        std::vector<QMdiSubWindow*> now;
        for (QMdiSubWindow* w : kelvo->Frame().Area()->subWindowList()) now.push_back(w);
        EXPECT_EQ(now, windows) << what;
        // A failed load must not take over the damaged file's path, or the next save could go to
        // it.
        EXPECT_EQ(app->m_workspacePath, saved) << what;
    }
}

TEST_F(DamagedFiles, DamagedFilesOpenedByMouseSayTheirPathAndOpenNoWindow) {
    // The bitmap is cut 100 bytes into its first row of 128, so headers and colours are intact and
    // only the pixels are missing.
    const fs::path files[] = {Write("damaged.wtc", Random(3000)),
                              Write("damaged.bmp", Head(Bmp(false), 118 + 100))};
    for (const fs::path& file : files) {
        prompt.asked.clear();
        OpenByMouse(kelvo->Frame().menuBar(), file);
        ASSERT_EQ(prompt.asked.size(), 1u) << file;
        EXPECT_EQ(prompt.asked[0].text, "Unexpected file format.\n" + file.string());
        EXPECT_TRUE(kelvo->Frame().Area()->subWindowList().isEmpty()) << file;
        EXPECT_EQ(Documents(), 0u) << file;
        // The recent-files list takes only files that opened.
        for (const QString& f : kelvo->Frame().RecentFiles())
            EXPECT_FALSE(f.endsWith(QString::fromStdString(file.filename().string()))) << file;
    }
}

}  // namespace
