// The workspace file on the core alone: its layout, which parts a load applies, damaged
// files that change nothing, the file commands and the exit save.
#include "kelvo/engine/CommandIds.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A shell without windows. It counts what the app asks of it and answers from fields the test sets
// beforehand, so a test can tell whether a load got as far as the documents, the windows or the
// Devices page.
class WorkspaceShell : public CAppShell {
public:
    void UpdateAllDocuments(bool) override {}
    void PostAgain(unsigned, int) override {}
    bool RunTraceSetup(CTraceSetup&) override { return false; }
    void OpenUrl(const std::string&) override {}
    CFramePlacement GetFramePlacement() override { return placement; }
    void SetFramePlacement(const CFramePlacement& p) override { placement = p; }
    void ReactivateDevicePage() override { ++pageReads; }
    // Only loads are counted, so the saves made by Snapshot leave windowLoads alone. The base
    // class does the actual reading and writing, which keeps the window section in the files real.
    bool SerializeWindows(plat::CArchive& ar, const fs::path& folder, int* loading) override {
        if (ar.IsLoading()) {
            ++windowLoads;
            windowFolder = folder;
        }
        // The pointer may be null; loadingSeen then keeps its former value, -1 if nothing was
        // passed yet.
        if (loading) loadingSeen = *loading;
        return CAppShell::SerializeWindows(ar, folder, loading);
    }
    bool SaveAllModified() override {
        ++questions;
        return documentsAgree;
    }
    // Both paths are filled in even when the answer is Cancel, which is an empty chosen. The
    // caller can thus learn where the dialog ended without getting a file.
    bool ChooseWorkspaceFile(bool save, const fs::path& folder, fs::path& file, fs::path& last) override {
        dialogs.push_back(save);
        dialogStart = folder;
        file = chosen;
        last = dialogFolder;
        return !chosen.empty();
    }

    CFramePlacement placement;
    int windowLoads = 0, questions = 0, loadingSeen = -1, pageReads = 0;
    bool documentsAgree = true;
    fs::path windowFolder, chosen, dialogFolder, dialogStart;
    std::vector<bool> dialogs;
};

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.InitInstance(m.folder.Path());
        app.SetShell(&shell);
        app.SetRemote(&remote);
        file = m.folder.Path() / "Stored.wrk";
    }
    // shell is declared after app and so is destroyed before it; detaching it here keeps app from
    // holding a pointer to a dead shell.
    void TearDown() override { app.SetShell(nullptr); }

    CCard& Card(CSimulator::Slot s) { return *m.S().m_devices[s]; }

    // Two distinct states of every part the file holds.
    void SetState(int v) {
        // State 0 usually goes into the file and state 1 is what the app holds when the load
        // starts. Each value differs between the two, so a part shows which side it came from. The
        // five load flags are the exception: they are 1 in both states, and a test clears one
        // afterwards.
        COptions& o = app.m_options;
        o.m_walkDelay = v ? 700 : 500;
        o.m_readConflicts = v ? 1 : 0;
        o.m_writeConflicts = v ? 0 : 1;
        o.m_pcPort = v ? 0 : 1;
        o.m_handshakeIn = v ? 0 : 2;
        o.m_timeout = v ? 5 : 77;
        o.m_rRegisters = v ? 1 : 0;
        for (std::int32_t COptions::*flag : {&COptions::m_loadOptions, &COptions::m_loadTrace, &COptions::m_loadRecent,
                                             &COptions::m_loadDevices, &COptions::m_loadWindows})
            o.*flag = 1;
        app.m_traceLog.m_circular = v;
        app.m_patchLog.SetSwitch(tsOldValues, !v);
        for (int l = 0; l < 3; ++l) {
            app.m_recentFiles[l].clear();
            // The first list gets 12 names, two more than a save writes. The others get v + l
            // names: the second list has 1 in state 0 and 2 in state 1, which is the size Observe
            // looks at.
            int n = l == 0 ? 12 : v + l;
            for (int i = 0; i < n; ++i)
                app.m_recentFiles[l].push_back("f" + std::to_string(v) + std::to_string(l) + "_" + std::to_string(i));
        }
        Card(CSimulator::slotRamdisk).m_cruBase = static_cast<std::uint16_t>(v ? 0x1600 : 0x1400);
        remote.m_cruTable[1] = v ? 0x1100 : 0x1200;
        shell.placement = v ? CFramePlacement{1, -1, -1, -1, -1, 30, 40, 530, 440}
                            : CFramePlacement{3, -1, -1, -1, -1, 10, 20, 810, 620};
    }
    // What each part holds now, to compare with SetState's values.
    struct Parts {
        // Each field is 1 when its part holds the values of state 1 and 0 otherwise.
        int options, trace, recent, devices, cruTable, placement;
    };
    Parts Observe() {
        // One telling value stands for each part. The order must follow the fields of Parts, as
        // the values are assigned by position.
        return {app.m_options.m_walkDelay == 700, app.m_traceLog.m_circular,
                app.m_recentFiles[1].size() == 2, Card(CSimulator::slotRamdisk).m_cruBase == 0x1600,
                remote.m_cruTable[1] == 0x1100, shell.placement.show == 1};
    }
    // Everything a save would write: equal snapshots mean nothing changed.
    Bytes Snapshot() {
        // Saving to a path of its own leaves both the file under test and the default workspace
        // file untouched.
        fs::path p = m.folder.Path() / "snapshot.wrk";
        EXPECT_EQ(app.SaveWorkspace(p), 1);
        Bytes b;
        plat::ReadWholeFile(p, b);
        return b;
    }
    Bytes Read(const fs::path& p) {
        Bytes b;
        plat::ReadWholeFile(p, b);
        return b;
    }
    // ASSERT_TRUE needs a function returning void and leaves only this helper; the calling test
    // goes on after a failed write, with the failure recorded.
    void Write(const fs::path& p, const Bytes& b) { ASSERT_TRUE(plat::WriteFileAtomic(p, b)); }
    std::vector<std::string> Told() const {
        std::vector<std::string> t;
        for (const auto& a : prompt.asked) t.push_back(a.text);
        return t;
    }
    // Each damaged file is refused with "Wrong file format" and changes nothing: not what
    // a save would write, not the workspace's path, no window and no document.
    void ExpectEachRefused(const std::vector<std::pair<std::string, Bytes>>& damaged) {
        // The app must hold a state other than the one in the damaged files, or a part wrongly
        // applied would leave the snapshot equal. Callers therefore run SetState(1) first.
        const Bytes before = Snapshot();
        const fs::path current = app.m_workspacePath;
        const int windowLoads = shell.windowLoads, questions = shell.questions;
        for (const auto& [name, bytes] : damaged) {
            SCOPED_TRACE(name);
            // Emptied for each file, so that the comparison below demands exactly one message per
            // refusal.
            prompt.asked.clear();
            // Overwrites the good file at the same path; callers keep its bytes in memory.
            Write(file, bytes);
            EXPECT_EQ(app.LoadWorkspace(file), 0);
            EXPECT_EQ(Told(), std::vector<std::string>{"Wrong file format " + file.string()});
            EXPECT_EQ(Snapshot(), before);
            EXPECT_EQ(app.m_workspacePath, current);
            EXPECT_EQ(shell.windowLoads, windowLoads);
            EXPECT_EQ(shell.questions, questions);
            EXPECT_EQ(app.m_loadingWorkspace, 0);
        }
    }
    // Where each item ends in the file as the app stands now.
    std::vector<std::size_t> ItemEnds() {
        std::vector<std::size_t> ends;
        std::size_t at = 12;
        ends.push_back(at);
        at += 120;
        ends.push_back(at);
        at += 196;
        ends.push_back(at);
        at += 196;
        ends.push_back(at);
        for (const auto& list : app.m_recentFiles) {
            at += 4;
            // A list is a 4-byte count and at most ten names, each with a length byte. In state 0
            // the first list takes 4 + 10 * (1 + 5) = 64 bytes and ends at 524 + 64 = 588.
            for (std::size_t i = 0; i < std::min<std::size_t>(list.size(), 10); ++i) at += 1 + list[i].size();
            ends.push_back(at);
        }
        // The length of the device section depends on the cards' names and file names, so it is
        // measured by writing the section to a scratch archive.
        plat::CArchive devices;
        m.S().SerializeDevices(devices, 1);
        at += devices.Data().size();
        ends.push_back(at);
        // 16 entries of 4 bytes; the placement after them is 9 values of 4 bytes, 36 in all.
        at += 64;
        ends.push_back(at);
        at += 36;
        ends.push_back(at);
        return ends;
    }

    // The order of declaration matters: app is built from the machine above it, and guard from the
    // prompt above it.
    TestMachine m;
    CDebuggerApp app{m.S()};
    CRemoteSystem remote;
    WorkspaceShell shell;
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    fs::path file;
};

TEST_F(WorkspaceTest, LayoutOfTheItemsInOrder) {
    SetState(0);
    ASSERT_EQ(app.SaveWorkspace(file), 1);
    Bytes b = Read(file);
    const std::vector<std::size_t> ends = ItemEnds();
    // Guards the slices below, which would run past the end of a shorter file.
    ASSERT_GE(b.size(), ends.back());
    // The magic is a length byte of 11 followed by 11 characters, 12 bytes together.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 12), std::string("\x0BKelvoWrk1.1"));
    // Options begin with "Use $-relative jumps"; the trace settings with the circular flag.
    plat::CArchive options(Bytes(b.begin() + 12, b.begin() + 132));
    COptions o;
    o.Serialize(options);
    EXPECT_FALSE(options.Failed());
    EXPECT_EQ(o, app.m_options);
    // The first list holds 10 of its 12 names.
    plat::CArchive lists(Bytes(b.begin() + ends[3], b.end()));
    EXPECT_EQ(lists.ReadValue<std::uint32_t>(), 10u);
    EXPECT_EQ(lists.ReadString(), "f00_0");
    // The CRU table, the placement, the ten empty groups and "End".
    plat::CArchive tail(Bytes(b.begin() + ends[7], b.end()));
    // Table entries are written as 32-bit values, though the addresses set here would fit in 16
    // bits.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(tail.ReadValue<std::int32_t>(), remote.m_cruTable[i]);
    const std::int32_t placement[] = {3, -1, -1, -1, -1, 10, 20, 810, 620};
    for (std::int32_t v : placement) EXPECT_EQ(tail.ReadValue<std::int32_t>(), v);
    for (const char* type : {"Regs", "Gpl", "Assm", "Memory", "Breakpoints", "Watch", "Screen", "Bus",
                             "Trace", "Hitmap"}) {
        // An empty group is just its type name and a closing "."; entries for open windows would
        // stand between the two.
        EXPECT_EQ(tail.ReadString(), type);
        EXPECT_EQ(tail.ReadString(), ".");
    }
    EXPECT_EQ(tail.ReadString(), "End");
    EXPECT_TRUE(tail.AtEnd());
    EXPECT_FALSE(tail.Failed());
}

TEST_F(WorkspaceTest, SaveLoadSaveGivesTheSameBytesAndAListOfTwelveComesBackAsTen) {
    SetState(0);
    ASSERT_EQ(app.SaveWorkspace(file), 1);
    const Bytes first = Read(file);
    // Moves every part away from the file's values, so the equal bytes at the end can only come
    // from the load.
    SetState(1);
    ASSERT_EQ(app.LoadWorkspace(file), 1);
    // The cut to ten happens when saving and keeps the front of the list: f00_10 and f00_11 are
    // lost. A second save then has nothing left to drop, so the bytes agree.
    EXPECT_EQ(app.m_recentFiles[0].size(), 10u);
    EXPECT_EQ(app.m_recentFiles[0].back(), "f00_9");
    fs::path again = m.folder.Path() / "Again.wrk";
    ASSERT_EQ(app.SaveWorkspace(again), 1);
    EXPECT_EQ(Read(again), first);
    EXPECT_TRUE(Told().empty());
    EXPECT_EQ(shell.loadingSeen, 1) << "m_loadingWorkspace while the windows come back";
    EXPECT_EQ(app.m_loadingWorkspace, 0);
}

TEST_F(WorkspaceTest, EachClearedFlagKeepsItsPartAndTheLaterPartsLandInPlace) {
    struct Case {
        const char* name;
        std::int32_t COptions::*flag;
        Parts expected;  // 1: the current state kept, 0: the file's state
    };
    // One flag is cleared per case. The device flag governs two parts, the cards and the CRU
    // table, hence its two ones.
    const Case cases[] = {
        {"Load options", &COptions::m_loadOptions, {1, 0, 0, 0, 0, 0}},
        {"Load trace setup", &COptions::m_loadTrace, {0, 1, 0, 0, 0, 0}},
        {"Load recently used files", &COptions::m_loadRecent, {0, 0, 1, 0, 0, 0}},
        {"Load device setup", &COptions::m_loadDevices, {0, 0, 0, 1, 1, 0}},
        {"Load window positions", &COptions::m_loadWindows, {0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetState(0);
        ASSERT_EQ(app.SaveWorkspace(file), 1);
        SetState(1);
        // SetState has just set all five flags, so only this one is off. The file's own copy is 1,
        // yet the part is still kept: the flags held before the load decide.
        app.m_options.*c.flag = 0;
        // The shell lives through all cases and its counters keep growing, so each case compares
        // differences.
        const int windowLoads = shell.windowLoads, pageReads = shell.pageReads;
        ASSERT_EQ(app.LoadWorkspace(file), 1);
        EXPECT_EQ(shell.pageReads - pageReads, c.expected.devices ? 0 : 1) << "the Devices page reads its card again";
        Parts p = Observe();
        EXPECT_EQ(p.options, c.expected.options);
        EXPECT_EQ(p.trace, c.expected.trace);
        EXPECT_EQ(p.recent, c.expected.recent);
        EXPECT_EQ(p.devices, c.expected.devices);
        EXPECT_EQ(p.cruTable, c.expected.cruTable);
        EXPECT_EQ(p.placement, c.expected.placement);
        // The windows come back together with the placement, under the same flag.
        EXPECT_EQ(shell.windowLoads - windowLoads, c.expected.placement ? 0 : 1);
        // The file's options carry every flag set again.
        if (!c.expected.options) {
            EXPECT_EQ(app.m_options.*c.flag, 1);
        }
    }
    EXPECT_TRUE(Told().empty());
}

TEST_F(WorkspaceTest, WithoutWindowPositionsNothingAfterTheCruTableIsRead) {
    SetState(0);
    ASSERT_EQ(app.SaveWorkspace(file), 1);
    Bytes b = Read(file);
    // The same cut is refused in DamagedFilesChangeNothing, where window positions are to be
    // loaded. Here the missing rest is not needed, so the load succeeds.
    b.resize(ItemEnds()[8]);  // cut right after the CRU table
    Write(file, b);
    SetState(1);
    app.m_options.m_loadWindows = 0;
    ASSERT_EQ(app.LoadWorkspace(file), 1);
    Parts p = Observe();
    EXPECT_EQ(p.devices, 0);
    EXPECT_EQ(p.cruTable, 0);
    EXPECT_EQ(p.placement, 1);
    EXPECT_EQ(shell.windowLoads, 0);
    EXPECT_EQ(shell.questions, 0) << "no window closes, so no document is asked about";
    EXPECT_TRUE(Told().empty());
}

TEST_F(WorkspaceTest, TheDeviceFlagInForceBeforeTheLoadDecides) {
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        SetState(0);
        app.m_options.m_loadDevices = stored;
        ASSERT_EQ(app.SaveWorkspace(file), 1);
        SetState(1);
        // The flag in the app is the opposite of the one in the file. With 0 stored, the app's 1
        // applies the devices and brings state 0; with 1 stored, the app's 0 keeps state 1.
        // Obeying the file's flag would give the reverse in both passes.
        app.m_options.m_loadDevices = !stored;
        ASSERT_EQ(app.LoadWorkspace(file), 1);
        EXPECT_EQ(app.m_options.m_loadDevices, stored) << "the file's options are in force now";
        EXPECT_EQ(Observe().devices, stored ? 1 : 0) << "applied by the flag before the load";
    }
}

TEST_F(WorkspaceTest, LoadingOptionsHandsTheLinkSettingsOnButNotTheTimeout) {
    SetState(0);
    ASSERT_EQ(app.SaveWorkspace(file), 1);
    SetState(1);
    // Puts the state 1 settings in force first, so that the values checked below must have been
    // handed on by the load itself.
    app.ApplyRemoteOptions();
    app.ApplyNotation();
    ASSERT_EQ(app.LoadWorkspace(file), 1);
    // The file's port choice 1 becomes 0x278 and its handshake choice 2 becomes 0x08. The time-out
    // in the file is 77, while the link keeps the 5 applied before the load.
    EXPECT_EQ(remote.m_link.m_port, 0x278);
    EXPECT_EQ(remote.m_link.m_hsInLine, 0x08);
    EXPECT_EQ(remote.m_link.m_timeout, 5) << "the time-out waits for the Options sheet";
    EXPECT_EQ(app.m_context.m_reportReadConflicts, 0);
    EXPECT_EQ(app.m_context.m_reportWriteConflicts, 1);
    EXPECT_FALSE(app.m_translators.m_notation.m_useR);
}

TEST_F(WorkspaceTest, DamagedFilesChangeNothing) {
    SetState(0);
    ASSERT_EQ(app.SaveWorkspace(file), 1);
    const Bytes good = Read(file);
    const std::vector<std::size_t> ends = ItemEnds();

    std::vector<std::pair<std::string, Bytes>> damaged;
    // Cut at every item boundary up to the end of the placement, inside the magic, inside
    // a list and all through the device section.
    std::vector<std::size_t> cuts = {0, 5, ends[3] + 7};
    cuts.insert(cuts.end(), ends.begin(), ends.end() - 1);
    cuts.push_back(ends.back() - 1);
    // A step of 37 bytes samples the section at many different places within the records without
    // writing a file for each byte.
    for (std::size_t at = ends[6] + 1; at < ends[7]; at += 37) cuts.push_back(at);
    for (std::size_t at : cuts) damaged.push_back({"cut at " + std::to_string(at), Bytes(good.begin(), good.begin() + at)});
    // The first image size of the first device (the VDP's RAM).
    CCard& vdp = Card(CSimulator::slotVdp);
    // Walks the first device record: the name with its length byte, 30 bytes of fixed fields, then
    // the image's file name with its length byte. A change to the record's layout must be followed
    // here.
    const std::size_t sizeAt = ends[6] + 1 + vdp.m_name.size() + 4 + 2 + 4 + 16 + 4 + 1 +
                               vdp.m_images[0].m_fileName.size();
    {
        std::uint32_t was;
        std::memcpy(&was, good.data() + sizeAt, 4);
        // Proves that the offset really lands on the image size; otherwise the patches below would
        // damage some other field.
        ASSERT_EQ(was, vdp.m_images[0].m_size);
    }
    // The largest 32-bit value, and 16 MiB plus one byte. Both must be refused before an image of
    // that size is taken over.
    for (std::uint32_t size : {0xFFFFFFFFu, 0x1000001u}) {
        Bytes b = good;
        std::memcpy(b.data() + sizeAt, &size, 4);
        damaged.push_back({"image size " + std::to_string(size), b});
    }
    // 11 is one more than the ten names a save writes, so the reader holds the same limit as the
    // writer.
    for (std::uint32_t count : {0xFFFFFFFFu, 11u}) {
        Bytes b = good;
        std::memcpy(b.data() + ends[3], &count, 4);
        damaged.push_back({"list count " + std::to_string(count), b});
    }

    SetState(1);
    ExpectEachRefused(damaged);
    EXPECT_EQ(shell.questions, 0);
    // An image of exactly the bound is a sound record.
    Bytes b = good;
    const std::uint32_t bound = CCard::kMaxImageSize;
    std::memcpy(b.data() + sizeAt, &bound, 4);
    Write(file, b);
    // The counterpart to the refusals: the same field patched to the limit itself loads, so it was
    // the value that was refused and not the patching.
    EXPECT_EQ(app.LoadWorkspace(file), 1);
    EXPECT_EQ(vdp.m_images[0].m_size, bound);
}

TEST_F(WorkspaceTest, ADamagedWindowSectionChangesNothing) {
    SetState(0);
    ASSERT_EQ(app.SaveWorkspace(file), 1);
    const Bytes good = Read(file);
    const std::size_t windows = ItemEnds().back();
    // Takes the bytes by value, so the good file stays whole, and returns them with one
    // length-prefixed string added. Nested calls append a type and then a name.
    auto withString = [](Bytes b, std::string_view s) {
        plat::CArchive ar;
        ar.WriteString(s);
        b.insert(b.end(), ar.Data().begin(), ar.Data().end());
        return b;
    };
    const Bytes sectionStart(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(windows));
    // The section opens with "Regs", 5 bytes with its length, so 6 bytes leave the length byte of
    // the following "." without its character. The second case drops just the last letter of
    // "End".
    const std::vector<std::pair<std::string, Bytes>> damaged = {
        {"cut in the window section", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(windows) + 6)},
        {"cut before End", Bytes(good.begin(), good.end() - 1)},
        {"bytes after End", withString(good, "x")},
        {"a window of a type nobody knows", withString(withString(sectionStart, "Probe"), "Probe1")},
    };
    SetState(1);
    ExpectEachRefused(damaged);
    // The window section is checked to its end before a document is asked about or a window is
    // touched; a failure halfway would otherwise leave the user with half of the windows.
    EXPECT_EQ(shell.windowLoads, 0);
    EXPECT_EQ(shell.questions, 0);
}

TEST_F(WorkspaceTest, MessagesOfMissingWrongAndUncreatableFiles) {
    // The default workspace missing: nothing, silently.
    EXPECT_EQ(app.LoadWorkspace({}), 0);
    EXPECT_TRUE(Told().empty());
    const fs::path missing = m.folder.Path() / "none.wrk";
    EXPECT_EQ(app.LoadWorkspace(missing), 0);
    EXPECT_EQ(Told(), std::vector<std::string>{"Can't open file " + missing.string()});
    prompt.asked.clear();
    // A wrong magic is told also for the silent default.
    Write(app.m_workspacePath, Bytes{0x0B, 'K', 'e', 'l', 'v', 'o', 'W', 'r', 'k', '1', '.', '0'});
    // The magic written here differs from the accepted one only in its last character, so the
    // version is compared too.
    EXPECT_EQ(app.LoadWorkspace({}), 0);
    EXPECT_EQ(Told(), std::vector<std::string>{"Wrong file format " + app.m_workspacePath.string()});
    prompt.asked.clear();
    const fs::path nowhere = m.folder.Path() / "no-such-folder" / "x.wrk";
    // Saving does not create the missing parent folder; it reports the failure and returns 0.
    EXPECT_EQ(app.SaveWorkspace(nowhere), 0);
    EXPECT_EQ(Told(), std::vector<std::string>{"Can't create file " + nowhere.string()});
}

TEST_F(WorkspaceTest, ModifiedDocumentsAreAskedAboutBeforeAnythingChanges) {
    SetState(0);
    ASSERT_EQ(app.SaveWorkspace(file), 1);
    SetState(1);
    const Bytes before = Snapshot();
    const fs::path current = app.m_workspacePath;
    shell.documentsAgree = false;  // Cancel
    // Cancel makes the load return 0 like a damaged file, but without a message, since the file is
    // sound and the question was already put.
    EXPECT_EQ(app.LoadWorkspace(file), 0);
    EXPECT_EQ(shell.questions, 1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(app.m_workspacePath, current);
    EXPECT_EQ(shell.windowLoads, 0);
    shell.documentsAgree = true;
    EXPECT_EQ(app.LoadWorkspace(file), 1);
    EXPECT_EQ(shell.questions, 2);
    // The path moves to the loaded file only now that the load has succeeded.
    EXPECT_EQ(app.m_workspacePath, file);
}

TEST_F(WorkspaceTest, SaveAsKeepsTheCurrentPathAndOpenSetsIt) {
    const fs::path standard = app.m_workspacePath;
    const fs::path other = m.folder.Path() / "sub";
    fs::create_directories(other);
    shell.chosen = other / "New.wrk";
    shell.dialogFolder = other;
    app.OnCommand(cmd::SaveWorkspaceAs);
    EXPECT_TRUE(fs::exists(other / "New.wrk"));
    EXPECT_EQ(app.m_workspacePath, standard);
    EXPECT_EQ(shell.dialogStart, m.folder.Path());
    EXPECT_EQ(app.m_workingFolder, other);

    // Set back to the start, so that the check after opening can't pass on the folder left behind
    // by the save.
    app.m_workingFolder = m.folder.Path();
    app.OnCommand(cmd::OpenWorkspace);
    EXPECT_EQ(app.m_workspacePath, other / "New.wrk");
    EXPECT_EQ(shell.windowFolder, other) << "window files are looked for where the dialog ended";
    EXPECT_EQ(app.m_workingFolder, other);
    EXPECT_EQ(shell.dialogs, (std::vector<bool>{true, false}));
}

// chosen stays empty, so both dialogs end in Cancel while still reporting dialogFolder. With
// m_locked set the working folder stays as it was; without it the folder follows the dialog.
TEST_F(WorkspaceTest, CancelStillMovesTheWorkingFolderUnlessLocked) {
    const fs::path other = m.folder.Path() / "elsewhere";
    shell.dialogFolder = other;
    for (int cmdId : {cmd::SaveWorkspaceAs, cmd::OpenWorkspace}) {
        SCOPED_TRACE(cmdId);
        app.m_workingFolder = m.folder.Path();
        app.m_options.m_locked = 1;
        app.OnCommand(cmdId);
        EXPECT_EQ(app.m_workingFolder, m.folder.Path());
        app.m_options.m_locked = 0;
        app.OnCommand(cmdId);
        EXPECT_EQ(app.m_workingFolder, other);
    }
    EXPECT_FALSE(fs::exists(app.m_workspacePath));
}

TEST_F(WorkspaceTest, ExitSavesAsTheOptionSaysThenAsksTheDocuments) {
    struct Case {
        int option;
        plat::PromptAnswer answer;
        bool asked, saved;
    };
    // Option 0 doesn't save, 1 saves without asking and 2 asks. A value outside these, such as 7,
    // behaves like 0.
    const Case cases[] = {
        {0, plat::PromptAnswer::Yes, false, false},
        {1, plat::PromptAnswer::Yes, false, true},
        {2, plat::PromptAnswer::Yes, true, true},
        {2, plat::PromptAnswer::No, true, false},
        {7, plat::PromptAnswer::Yes, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Removes what an earlier case saved, so that the file's existence speaks for this case
        // alone.
        fs::remove(app.m_workspacePath);
        prompt.asked.clear();
        // An answer is queued only where a question is due, so none is left over for the next
        // case.
        if (c.asked) prompt.Queue(c.answer);
        app.m_options.m_saveWorkspace = c.option;
        app.m_workingFolder = m.folder.Path() / "elsewhere";
        // With option 1 the documents refuse. The result is then false, yet the workspace file
        // exists: it is saved before the documents are asked, and their refusal doesn't take it
        // back.
        shell.documentsAgree = c.option != 1;
        const int questions = shell.questions;
        EXPECT_EQ(app.SaveAllModified(), c.option != 1);
        EXPECT_EQ(shell.questions, questions + 1);
        EXPECT_EQ(fs::exists(app.m_workspacePath), c.saved);
        EXPECT_EQ(Told(), c.asked ? std::vector<std::string>{"Save workspace?"} : std::vector<std::string>{});
        // The folder was moved elsewhere above; it returns to the simulation folder even when the
        // documents refuse.
        EXPECT_EQ(app.m_workingFolder, app.m_simulationFolder);
    }
}

}  // namespace

namespace {

// Every card of the roster, the ones added later included, comes back from the file.
TEST_F(WorkspaceTest, EveryDevicesRecordComesBack) {
    // Gives each card values of its own, counted over the occupied slots: the first gets 50, 0 and
    // -3, the second 51, 1 and -4. Records that are swapped or shifted by one therefore show up.
    // With v = 0 all cards get the same 1, 99 and 7, which match none of them.
    auto mark = [&](int v) {
        int n = 0;
        for (auto& card : m.S().m_devices)
            if (card) {
                card->m_accessTime = v ? 50 + n : 1;
                card->m_dip[2] = v ? n : 99;
                card->m_switchedOn = v ? -(n + 3) : 7;
                ++n;
            }
        return n;
    };
    const int cards = mark(1);
    ASSERT_GE(cards, 11);
    ASSERT_EQ(app.SaveWorkspace(file), 1);
    const Bytes stored = Read(file);
    mark(0);
    ASSERT_EQ(app.LoadWorkspace(file), 1);
    // Counts just as mark does, skipping empty slots; a different walk would compare cards with
    // their neighbours' values.
    int n = 0;
    for (auto& card : m.S().m_devices)
        if (card) {
            SCOPED_TRACE(card->m_name);
            EXPECT_EQ(card->m_accessTime, 50 + n);
            EXPECT_EQ(card->m_dip[2], n);
            EXPECT_EQ(card->m_switchedOn, -(n + 3));
            ++n;
        }
    // Comparing whole files also covers the fields that mark doesn't set.
    ASSERT_EQ(app.SaveWorkspace(file), 1);
    EXPECT_EQ(Read(file), stored);
}

}  // namespace
