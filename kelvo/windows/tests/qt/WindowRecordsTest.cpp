// Each window type's workspace record against the skipper that the trial read of a
// workspace passes it with: the skipper must take exactly what the window's own writer
// wrote, or the check refuses good files or passes damaged ones.
#include "kelvo/windows/tests/qt/DemoKelvo.h"
#include "kelvo/engine/WindowSection.h"
#include "kelvo/target/tests/RecordingLink.h"
#include "kelvo/windows/disassembly/AssmModel.h"
#include "kelvo/windows/hitmap/HitmapView.h"
#include "kelvo/windows/memory/MemModel.h"
#include "kelvo/windows/trace/TraceFilterDlg.h"

#include <QTabBar>

namespace {

using namespace demo_kelvo;
using Bytes = std::vector<std::uint8_t>;

struct RecordCase {
    const char* type;
    // A setting of the first window that a fresh window does not have, so that the read
    // back shows that the reader took it; none where the frame's part is the whole record.
    std::function<void(CView&)> change;
};

void MoreLines(CView& v) { v.ApplyLineCount(v.GetLineCount() == 3 ? 4 : 3, false); }

const RecordCase kRecordCases[] = {
    {"Regs", nullptr},
    {"Gpl", MoreLines},
    {"Assm", MoreLines},
    {"Memory", MoreLines},
    {"Breakpoints", MoreLines},
    {"Watch", MoreLines},
    {"Screen", [](CView& v) { dynamic_cast<CScreenView&>(v).SetZoom(0.5); }},
    {"Bus", MoreLines},
    {"Trace", MoreLines},
    {"Hitmap", [](CView& v) { dynamic_cast<CHitmapView&>(v).Tabs()->setCurrentIndex(1); }},
};

class WindowRecords : public WindowsOnDemo {
protected:
    // A Trace window asks for its display filter when it opens and when it reads its
    // record; the filter it has is kept.
    static void KeepTraceFilter(const char* type) {
        if (std::string(type) == "Trace") OnNextDialog<CTraceFilterDlg>([](CTraceFilterDlg& d) { d.reject(); });
    }
    CView* OpenWindow(const char* type) {
        KeepTraceFilter(type);
        CDocument* d = kelvo->Docs().OpenNew(kelvo->Docs().FindByType(type));
        return d ? d->FirstView() : nullptr;
    }
    // What follows the frame's part; empty where the record is cut inside that part.
    static Bytes OwnPart(const Bytes& record) {
        plat::CArchive ar(record);
        CChildFrame::Record().Serialize(ar);
        if (ar.Failed()) return {};
        return Bytes(record.end() - static_cast<std::ptrdiff_t>(ar.Remaining()), record.end());
    }
    static void SkipWhole(plat::CArchive& ar, const CDocTemplate& t) {
        CChildFrame::Record().Serialize(ar);
        t.GetRecordSkipper()(ar);
    }
};

TEST_F(WindowRecords, EachTypesSkipperTakesExactlyWhatItsWindowWritesAndTheWindowReadsItBack) {
    ASSERT_EQ(std::size(kRecordCases), std::size(WindowTypes()));
    for (const RecordCase& c : kRecordCases) {
        CDocTemplate* t = kelvo->Docs().FindByType(c.type);
        ASSERT_TRUE(t && t->GetRecordSkipper()) << c.type;
        CView* first = OpenWindow(c.type);
        ASSERT_TRUE(first) << c.type;
        if (c.change) c.change(*first);
        plat::CArchive out;
        first->Serialize(out);
        const Bytes record = out.Data();

        plat::CArchive skipped(record);
        SkipWhole(skipped, *t);
        EXPECT_FALSE(skipped.Failed()) << c.type;
        EXPECT_TRUE(skipped.AtEnd()) << c.type << ": " << skipped.Remaining() << " bytes left";
        plat::CArchive cut(Bytes(record.begin(), record.end() - 1));
        SkipWhole(cut, *t);
        EXPECT_TRUE(cut.Failed()) << c.type << ": a record cut short passes";

        CView* second = OpenWindow(c.type);
        ASSERT_TRUE(second) << c.type;
        plat::CArchive fresh;
        second->Serialize(fresh);
        if (c.change) {
            EXPECT_NE(OwnPart(fresh.Data()), OwnPart(record)) << c.type << ": the change is not in the record";
        }
        plat::CArchive in(record);
        KeepTraceFilter(c.type);
        second->Serialize(in);
        EXPECT_FALSE(in.Failed()) << c.type;
        EXPECT_TRUE(in.AtEnd()) << c.type;
        plat::CArchive again;
        second->Serialize(again);
        EXPECT_EQ(OwnPart(again.Data()), OwnPart(record)) << c.type;
    }
}

// The remote console behind a link that records every byte sent: a Memory or Disassembly
// window of the console reads it when it applies its record, and the check of a
// workspace, which applies nothing, must not send it a byte.
class WindowRecordsOnRecordingLink : public WindowRecords {
protected:
    void SetUp() override {
        console.SetLink(&link);
        remote = &console;
        WindowRecords::SetUp();
    }

    CRecordingLink link;
    CRemoteSystem console;
};

TEST_F(WindowRecordsOnRecordingLink, CheckingAWorkspaceWithWindowsOfTheRemoteConsoleSendsNothing) {
    const fs::path saved = folder / "None.wrk";
    ASSERT_EQ(app->SaveWorkspace(saved), 1);
    Bytes file;
    ASSERT_TRUE(plat::ReadWholeFile(saved, file));
    plat::CArchive none;
    SerializeNoWindows(none);
    none.WriteString(kWindowSectionEnd);
    ASSERT_GT(file.size(), none.Data().size());
    file.resize(file.size() - none.Data().size());

    const struct {
        const char* type;
        std::function<void(plat::CArchive&)> writeOwnPart;
    } cases[] = {
        {"Memory",
         [](plat::CArchive& ar) {
             CMemModel::Record r;
             r.target = 1;
             r.address = 0x6000;
             r.Serialize(ar);
         }},
        {"Assm",
         [](plat::CArchive& ar) {
             CAssmModel::Record r;
             r.target = 1;
             r.address = 0x6000;
             r.page = 0;
             r.Serialize(ar);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        plat::CArchive section;
        section.WriteString(c.type);
        section.WriteString(std::string(c.type) + "1");
        CChildFrame::Record().Serialize(section);
        c.writeOwnPart(section);
        section.WriteString(kWindowGroupEnd);
        section.WriteString(kWindowSectionEnd);
        link.sent.clear();
        plat::CArchive check(section.Data());
        EXPECT_TRUE(kelvo->Docs().CheckWindows(check));
        EXPECT_TRUE(link.sent.empty()) << link.sent.size() << " bytes sent";

        // A workspace damaged after that window is refused by the check alone, before
        // anything of it is applied.
        Bytes damaged = file;
        damaged.insert(damaged.end(), section.Data().begin(), section.Data().end());
        damaged.push_back(0);
        const fs::path wrk = folder / "Damaged.wrk";
        ASSERT_TRUE(plat::WriteFileAtomic(wrk, damaged));
        prompt.asked.clear();
        EXPECT_EQ(app->LoadWorkspace(wrk), 0);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, "Wrong file format " + wrk.string());
        EXPECT_TRUE(link.sent.empty()) << link.sent.size() << " bytes sent";
        EXPECT_TRUE(kelvo->Docs().FindByType(c.type)->Documents().empty());
    }
}

}  // namespace
