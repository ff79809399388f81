/*
 * Writes small memory files, runs the load command on them and checks what arrived in console
 * memory, where the program counter ends up and which messages were shown. The command asks for
 * its dialog through a callback, so a test plays the user by editing the model there, and a chain
 * of files may call it more than once. Other tests drive the dialog model alone, to see how
 * choosing a file, format or memory refreshes its fields. The program counter is the sign of
 * success: it moves when the whole command went through and keeps its old value after an error.
 */
#include "kelvo/engine/LoadMemory.h"

#include "kelvo/engine/tests/MemFileFixture.h"

namespace {

class LoadMemoryTest : public MemFileTest {
protected:
    // Three ".ea5" files: >A000 (>40 bytes), >2000 (>20 bytes), >6000 (>10 bytes).
    void WriteChain() {
        const int addresses[3] = {0xA000, 0x2000, 0x6000};
        const int sizes[3] = {0x40, 0x20, 0x10};
        // The flag word links the files: >FFFF says that another one follows, >0000 ends the
        // chain.
        const int flags[3] = {0xFFFF, 0xFFFF, 0x0000};
        for (int i = 0; i < 3; ++i) {
            ByteString f = Header(flags[i], sizes[i], addresses[i]);
            const ByteString data = Pattern(sizes[i], 0x10 * (i + 1));
            f.insert(f.end(), data.begin(), data.end());
            WriteFile("PROG" + std::to_string(i + 1) + ".EA5", f);
        }
    }
    void ExpectChainLoaded(TestMachine& t, int files) {
        const int addresses[3] = {0xA000, 0x2000, 0x6000};
        const int sizes[3] = {0x40, 0x20, 0x10};
        for (int i = 0; i < 3; ++i) {
            // Files past the expected count must have left their range at zero, so this also
            // catches a chain that ran too far. It relies on the test not having written to these
            // ranges before.
            const ByteString want = i < files ? Pattern(sizes[i], 0x10 * (i + 1)) : ByteString(sizes[i], 0);
            EXPECT_EQ(Memory(t, 0, addresses[i], sizes[i]), want) << "file " << i + 1;
        }
    }
    // Runs the command; each dialog showing records the path and fields it was given and
    // then takes the edit.
    void Load(std::function<void(CLoadDlgModel&)> edit, CMemorySystem* remoteSystem = nullptr) {
        CLoadMemory cmd(app, remoteSystem);
        cmd.Run([&](CLoadDlgModel& d) {
            // Recorded before the edit, so an entry shows what the command itself put into the
            // dialog. The list's size is therefore already 1 while the first edit runs.
            shown.push_back(d.m_path + " " + d.m_addressText + " " + d.m_sizeText + " " + d.m_flagsText);
            edit(d);
            return !cancel;
        });
    }
    std::vector<std::string> shown;
    bool cancel = false;
};

TEST_F(LoadMemoryTest, Ea5ChainWithNextFileLoad) {
    WriteChain();
    m.Start(0x0100, 0x8300);
    Load([&](CLoadDlgModel& d) {
        d.Browse(PathOf("PROG1.EA5"), app.m_options.m_locked, app.m_workingFolder);
        d.m_nextFile = 0;
    });
    EXPECT_EQ(shown.size(), 1u);
    ExpectChainLoaded(m, 3);
    // The start address is that of the first file, >A000, although >2000 and >6000 were loaded
    // after it.
    EXPECT_EQ(m.sim->m_pc, 0xA000);
    EXPECT_TRUE(Told().empty());
    // The files that the chain brought in by itself do not enter the recent list, just the one the
    // user chose.
    EXPECT_EQ(app.m_recentFiles[0], std::vector<std::string>{PathOf("PROG1.EA5")});
}

TEST_F(LoadMemoryTest, Ea5ChainWithStopLoadsTheFirstOnly) {
    WriteChain();
    // m_nextFile is left at its default, which stops after one file even though the header's >FFFF
    // announces another. The program counter is still set, as stopping here is not an error.
    Load([&](CLoadDlgModel& d) { d.Browse(PathOf("PROG1.EA5"), 0, app.m_workingFolder); });
    ExpectChainLoaded(m, 1);
    EXPECT_EQ(m.sim->m_pc, 0xA000);
}

TEST_F(LoadMemoryTest, Ea5ChainWithAskShowsEachHeader) {
    WriteChain();
    Load([&](CLoadDlgModel& d) {
        // The file is chosen in the first showing alone. In the later ones the command has already
        // filled in the next file, and browsing again would send the chain back to its start.
        if (shown.size() == 1) d.Browse(PathOf("PROG1.EA5"), 0, app.m_workingFolder);
        d.m_nextFile = 2;
    });
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], PathOf("PROG2.EA5") + " 2000 0020 FFFF");
    EXPECT_EQ(shown[2], PathOf("PROG3.EA5") + " 6000 0010 0000");
    ExpectChainLoaded(m, 3);
    EXPECT_EQ(m.sim->m_pc, 0xA000);
}

TEST_F(LoadMemoryTest, MissingNextFileKeepsWhatWasLoadedAndSetsNoPc) {
    WriteChain();
    std::filesystem::remove(m.folder.Path() / "PROG3.EA5");
    m.Start(0x0100, 0x8300);
    Load([&](CLoadDlgModel& d) {
        d.Browse(PathOf("PROG1.EA5"), 0, app.m_workingFolder);
        d.m_nextFile = 0;
    });
    ExpectChainLoaded(m, 2);
    // What was loaded is not undone, but a broken chain must not start the program: the program
    // counter keeps the >0100 set above.
    EXPECT_EQ(m.sim->m_pc, 0x0100);
    EXPECT_EQ(Told(), std::vector<std::string>{"Cannot open file " + PathOf("PROG3.EA5")});
}

TEST_F(LoadMemoryTest, GkFileIsFollowedByTheOneInsertedName) {
    // The chain is GAME, GAME1, GAME2: a 1 is inserted once and then counted up. The high byte of
    // the flag decides whether to go on, so >00FF ends the chain although its low byte is >FF. The
    // addresses are 4 apart, which makes the three files one run of 12 bytes.
    ByteString a = Header(0xFFFF, 4, 0xA000), b = Header(0xFFFF, 4, 0xA004), c = Header(0x00FF, 4, 0xA008);
    for (ByteString* f : {&a, &b, &c}) f->insert(f->end(), {1, 2, 3, 4});
    WriteFile("GAME.GK", a);
    WriteFile("GAME1.GK", b);
    WriteFile("GAME2.GK", c);
    Load([&](CLoadDlgModel& d) {
        d.Browse(PathOf("GAME.GK"), 0, app.m_workingFolder);
        d.m_nextFile = 0;
    });
    EXPECT_EQ(Memory(m, 0, 0xA000, 12), (ByteString{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
    EXPECT_TRUE(Told().empty());
}

TEST_F(LoadMemoryTest, BinSizeIsLimitedToTheFile) {
    WriteFile("DATA.BIN", Pattern(0x1000, 3));
    for (const char* size : {"1000", "2000"}) {
        Load([&](CLoadDlgModel& d) {
            d.Browse(PathOf("DATA.BIN"), 0, app.m_workingFolder);
            d.m_addressText = "A000";
            d.m_sizeText = size;
        });
        EXPECT_EQ(Memory(m, 0, 0xA000, 0x1000), Pattern(0x1000, 3)) << size;
        // Asking for >2000 bytes of a >1000 byte file must load what is there and leave the memory
        // behind it, from >B000 on, untouched.
        EXPECT_EQ(Memory(m, 0, 0xB000, 2), (ByteString{0, 0})) << size;
    }
}

TEST_F(LoadMemoryTest, ErrorsEndTheCommand) {
    WriteFile("EMPTY.EA5", {});
    // The header announces one byte of data at >A000, but the file ends right after its 6 header
    // bytes.
    WriteFile("SHORT.EA5", {0, 0, 0, 1, 0xA0, 0});
    WriteFile("DATA.BIN", {1, 2});
    struct Case {
        std::string path, address, size, message;
    } const cases[] = {
        {"", "", "", "No file name"},
        {PathOf("NONE.EA5"), "", "", "Cannot open file " + PathOf("NONE.EA5")},
        {PathOf("EMPTY.EA5"), "", "", "File is empty"},
        {PathOf("SHORT.EA5"), "", "", "File too small"},
        {PathOf("DATA.BIN"), "A000", "", "Binary format requires valid address and size"},
    };
    for (const Case& c : cases) {
        prompt.asked.clear();
        m.Start(0x0100, 0x8300);
        Load([&](CLoadDlgModel& d) {
            // The fields are set without Browse, so the message for a missing or damaged file
            // comes from the command and not from the dialog's look at the file.
            d.m_path = c.path;
            d.m_format = FormatFromPath(c.path, fmtBin);
            d.m_addressText = c.address;
            d.m_sizeText = c.size;
        });
        ASSERT_FALSE(Told().empty()) << c.message;
        EXPECT_EQ(Told().back(), c.message);
        EXPECT_EQ(m.sim->m_pc, 0x0100) << c.message;
    }
}

TEST_F(LoadMemoryTest, Fb6TrailerSendsTheDataToTheConsoleGroms) {
    ByteString f = Header(0x0003, 5, 0x4000);
    f.insert(f.end(), {0xA1, 0xA2, 0xA3, 0xA4, 0xA5});
    f.insert(f.end(), {0x00, 0xFB, 0x01, 0xDE, 0x05, 'C', 'O', 'N', 'S', 'O', 'L', 'E', 0x00, 0x81, 0x02,
                       0x98, 0x00, 0x00, 0x01});
    WriteFile("G.FB6", f);
    Load([&](CLoadDlgModel& d) {
        d.Browse(PathOf("G.FB6"), 0, app.m_workingFolder);
        EXPECT_EQ(d.m_device, 8) << "in CPU memory CONSOLE is device 8";
        // Device numbers belong to the list of one memory type, so 8 means nothing fixed once the
        // memory is GROM. The edit picks entry 0 there, and the data still reaches the console
        // GROMs at base >9800, as the trailer names them.
        d.SetMemory(2);
        d.m_device = 0;
    });
    EXPECT_EQ(Memory(m, 2, 0x4000, 5, 2, 0x9800), (ByteString{0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));
}

TEST_F(LoadMemoryTest, DamagedFb6TrailerIsRefused) {
    ByteString f = Header(0, 4, 0xA000);
    // The name record claims 9 words, 18 bytes with its own word, but the file ends after two
    // letters of the name. The four data bytes are complete, yet none may reach memory: the
    // trailer has to be accepted before the data is written.
    f.insert(f.end(), {1, 2, 3, 4, 0xFB, 0x01, 0xDE, 0x09, 'C', 'O'});
    WriteFile("BAD.FB6", f);
    Load([&](CLoadDlgModel& d) { d.Browse(PathOf("BAD.FB6"), 0, app.m_workingFolder); });
    EXPECT_EQ(Memory(m, 0, 0xA000, 4), (ByteString{0, 0, 0, 0}));
    EXPECT_EQ(Told().back(), "Wrong file format " + PathOf("BAD.FB6"));
}

TEST_F(LoadMemoryTest, ProbeFillsTheFieldsAndWarns) {
    ByteString gk = Header(0x0005, 2, 0x6000);
    gk.insert(gk.end(), {1, 2});
    WriteFile("G.GK", gk);
    CLoadDlgModel d;
    d.m_sim = m.sim.get();
    d.Open({PathOf("G.GK"), PathOf("GONE.EA5")}, "");
    EXPECT_EQ(d.m_path, PathOf("G.GK"));
    EXPECT_EQ(d.m_format, fmtGk);
    EXPECT_EQ(d.m_memory, 2);
    EXPECT_EQ(d.m_pageLabel, "Base:");
    EXPECT_EQ(d.m_addressText, "6000");
    EXPECT_EQ(d.m_flagsText, "0005");
    // GROM types count from 1 in steps of >2000, so type 5 belongs at >8000 while >6000 would be
    // type 4. The mismatch is a warning and the fields are filled all the same.
    EXPECT_EQ(Told(), std::vector<std::string>{"GROM address does not match GROM number"});
    d.Select(1);
    EXPECT_EQ(d.m_files, std::vector<std::string>{PathOf("G.GK")});
    EXPECT_TRUE(d.m_path.empty()) << "the gone entry is no longer the file to load";
    EXPECT_EQ(Told().back(), "Cannot open file " + PathOf("GONE.EA5"));
}

// Each file chosen gives its own fields: a header file its header's, a plain dump its
// length, and no address from the header of the file before.
TEST_F(LoadMemoryTest, BrowsingAnotherFileRefreshesAddressAndSize) {
    // The header says 6 bytes but 2 follow, so the size "0006" seen below can come from the header
    // alone and not from the file's length.
    ByteString ea5 = Header(0xFFFF, 6, 0xA000);
    ea5.insert(ea5.end(), {1, 2});
    WriteFile("P.EA5", ea5);
    WriteFile("data.bin", ByteString(0x123, 7));
    WriteFile("more.bin", ByteString(0x20, 7));
    CLoadDlgModel d;
    d.m_sim = m.sim.get();
    std::filesystem::path folder = m.folder.Path();
    d.Open({}, "");
    d.Browse(PathOf("P.EA5"), 0, folder);
    EXPECT_EQ(d.m_addressText, "A000");
    EXPECT_EQ(d.m_sizeText, "0006");
    d.Browse(PathOf("data.bin"), 0, folder);
    EXPECT_EQ(d.m_format, fmtBin);
    EXPECT_EQ(d.m_sizeText, "0123");
    EXPECT_EQ(d.m_addressText, "") << "the .ea5's address is not this file's";
    // An address typed after the file was chosen is the user's, unlike one that a header filled
    // in. A plain dump keeps the first kind and drops the second; a file with a header replaces
    // either.
    d.m_addressText = "B000";
    d.Browse(PathOf("more.bin"), 0, folder);
    EXPECT_EQ(d.m_sizeText, "0020");
    EXPECT_EQ(d.m_addressText, "B000") << "the address the user gave stays";
    d.Browse(PathOf("P.EA5"), 0, folder);
    EXPECT_EQ(d.m_addressText, "A000");
    EXPECT_EQ(d.m_sizeText, "0006");
}

TEST_F(LoadMemoryTest, MemoryChoiceSwitchesIncompatibleFormats) {
    CLoadDlgModel d;
    d.SetFormat(fmtEa5);
    EXPECT_TRUE(d.m_flagsEnabled);
    d.SetMemory(1);
    // EA5 holds CPU memory only, so choosing VDP memory falls back to the plain format, which has
    // no flags to edit. GK with GROM is a valid pair and stays.
    EXPECT_EQ(d.m_format, fmtBin);
    EXPECT_FALSE(d.m_flagsEnabled);
    EXPECT_EQ(d.m_pageLabel, "N/A");
    d.SetFormat(fmtGk);
    d.SetMemory(2);
    EXPECT_EQ(d.m_format, fmtGk);
    EXPECT_EQ(d.m_pageText, "Current");
}

TEST_F(LoadMemoryTest, BrowseFollowsTheFolderUnlessLocked) {
    std::filesystem::create_directories(m.folder.Path() / "x");
    std::filesystem::create_directories(m.folder.Path() / "y");
    WriteFile("x/c.bin", {1});
    WriteFile("y/b.bin", {1});
    const std::string c = PathOf("x/c.bin"), b = PathOf("y/b.bin");
    CLoadDlgModel d;
    d.FillFiles({"b.bin", "a.bin", c});
    EXPECT_EQ(d.m_files, (std::vector<std::string>{c, "a.bin", "b.bin"}));
    std::filesystem::path folder = "/start";
    d.Browse(b, 1, folder);
    EXPECT_EQ(folder, "/start");
    d.Browse(c, 0, folder);
    EXPECT_EQ(folder, m.folder.Path() / "x");
    // Choosing c again adds no second entry for it, while "b.bin" and the full path ending in
    // y/b.bin count as two different files.
    EXPECT_EQ(d.m_files, (std::vector<std::string>{c, b, "a.bin", "b.bin"}));
    EXPECT_EQ(d.m_path, c);
}

TEST_F(LoadMemoryTest, BothSystemsGetTheSameChain) {
    WriteChain();
    app.m_system = 3;
    r.Start(0x0200, 0x8300, 0x1234);
    Load([&](CLoadDlgModel& d) {
        d.Browse(PathOf("PROG1.EA5"), 0, app.m_workingFolder);
        // Choice 2 loads into both consoles, where 1 is the remote one alone.
        d.m_system = 2;
        d.m_nextFile = 0;
    }, &remote);
    ExpectChainLoaded(m, 3);
    ExpectChainLoaded(r, 3);
    EXPECT_EQ(m.sim->m_pc, 0xA000);
    EXPECT_EQ(r.sim->m_pc, 0xA000);
    // Workspace and status keep the values given to Start: loading a program moves the program
    // counter and nothing else of the three.
    EXPECT_EQ(r.sim->m_wp, 0x8300);
    EXPECT_EQ(r.sim->m_st, 0x1234);
}

// A console whose block writes fail.
class RefusingSystem : public CSimMemorySystem {
public:
    using CSimMemorySystem::CSimMemorySystem;
    int WriteBlock(const ByteString&, int, int, int, int, int) override { return -1; }
};

TEST_F(LoadMemoryTest, FailedRemoteWriteEndsTheChainWithoutAPc) {
    WriteChain();
    RefusingSystem refusing(*r.sim);
    m.Start(0x0100, 0x8300);
    Load([&](CLoadDlgModel& d) {
        d.Browse(PathOf("PROG1.EA5"), 0, app.m_workingFolder);
        d.m_system = 2;
        d.m_nextFile = 0;
    }, &refusing);
    // The simulation received the first file before the remote write failed, and it keeps that
    // file. The failure then stops the chain for both, so files 2 and 3 arrive nowhere and no
    // program counter is set.
    ExpectChainLoaded(m, 1);
    EXPECT_EQ(m.sim->m_pc, 0x0100);
    EXPECT_TRUE(Told().empty()) << "the failure has no message of its own";
}

TEST_F(LoadMemoryTest, RemoteChoiceWithoutALinkIsRefused) {
    WriteChain();
    Load([&](CLoadDlgModel& d) {
        d.Browse(PathOf("PROG1.EA5"), 0, app.m_workingFolder);
        d.m_system = 1;
    });
    // Load passed no remote system, so the command refuses, and it does not fall back to the
    // simulation.
    ExpectChainLoaded(m, 0);
    EXPECT_EQ(Told().back(), "The TI-99/4A cannot be reached");
}

}  // namespace
