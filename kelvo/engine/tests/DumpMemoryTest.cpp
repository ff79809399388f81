/*
 * Dumps the memory of a simulated console to files and compares them byte for byte with the
 * headers, data and trailers expected. A test fills a dialog model, hands it to the dump command
 * and reads the result from the fixture's temporary folder; messages to the user are collected by
 * the fixture's scripted prompt. One test sends its files through the load command into the second
 * console, so that both directions must agree on the header.
 */
#include "kelvo/engine/DumpMemory.h"

#include "kelvo/engine/tests/MemFileFixture.h"

namespace {

class DumpMemoryTest : public MemFileTest {
protected:
    CDumpDlgModel Dialog(const std::string& name, int format, int memory, const std::string& address,
                         const std::string& size) {
        CDumpDlgModel d;
        d.m_sim = m.sim.get();
        d.m_path = PathOf(name);
        d.SetFormat(format);
        d.SetMemory(memory);
        d.m_addressText = address;
        d.m_sizeText = size;
        return d;
    }
    void Dump(CDumpDlgModel& d, CMemorySystem* remoteSystem = nullptr) { CDumpMemory(app, remoteSystem).Dump(d); }
};

TEST_F(DumpMemoryTest, Ea5SplitGivesTwoFilesThatLoadBack) {
    const ByteString image = Pattern(0x2000, 9);
    m.sim->WriteDeviceMemory(image, 0, 0x6000, 0x2000, 0, -1);
    CDumpDlgModel d = Dialog("GAME1.EA5", fmtEa5, 0, "6000", "2000");
    // >2000 bytes split at >1000 give two files, the second starting at >6000 + >1000 = >7000. A
    // first header word of >FFFF announces another file, >0000 marks the last.
    d.m_splitText = "1000";
    Dump(d);
    const ByteString a = FileBytes("GAME1.EA5"), b = FileBytes("GAME2.EA5");
    ASSERT_EQ(a.size(), 6u + 0x1000);
    ASSERT_EQ(b.size(), 6u + 0x1000);
    EXPECT_EQ(ByteString(a.begin(), a.begin() + 6), Header(0xFFFF, 0x1000, 0x6000));
    EXPECT_EQ(ByteString(b.begin(), b.begin() + 6), Header(0x0000, 0x1000, 0x7000));
    EXPECT_TRUE(Told().empty());

    // Into the other console through the load command's chain.
    CLoadMemory load(app, &remote);
    load.Run([&](CLoadDlgModel& l) {
        l.Browse(PathOf("GAME1.EA5"), 0, app.m_workingFolder);
        l.m_system = 1;
        l.m_nextFile = 0;
        return true;
    });
    EXPECT_EQ(Memory(r, 0, 0x6000, 0x2000), image);
    EXPECT_EQ(r.sim->m_pc, 0x6000);
}

TEST_F(DumpMemoryTest, GkSplitNamesAndFlags) {
    CDumpDlgModel d = Dialog("GAME.GK", fmtGk, 0, "6000", "2000");
    d.m_splitText = "1000";
    d.m_pageText = "0";
    Dump(d);
    const ByteString a = FileBytes("GAME.GK"), b = FileBytes("GAME1.GK");
    ASSERT_GE(a.size(), 6u);
    ASSERT_GE(b.size(), 6u);
    // The flag word has two halves: the high byte is >FF while another file follows and >00 in the
    // last one, the low byte is type 9 in both. The second name is the first with a 1 inserted
    // before the extension.
    EXPECT_EQ(ByteString(a.begin(), a.begin() + 6), Header(0xFF09, 0x1000, 0x6000));
    EXPECT_EQ(ByteString(b.begin(), b.begin() + 6), Header(0x0009, 0x1000, 0x7000));
}

TEST_F(DumpMemoryTest, GkFromGromCarriesTheGromNumber) {
    // The console holds GROMs 0 to 2 of 6 KB each: GROM 2 stands in for the cartridge's.
    CDumpDlgModel d = Dialog("G.GK", fmtGk, 2, "4000", "1800");
    d.m_device = 3;  // "Console"
    d.m_pageText = "9800";
    Dump(d);
    const ByteString f = FileBytes("G.GK");
    ASSERT_EQ(f.size(), 6u + 0x1800);
    // Type 3 agrees with the address: >4000 / >2000 is GROM 2, and the types count from 1. Size
    // and address follow, high byte first.
    EXPECT_EQ(ByteString(f.begin(), f.begin() + 6), (ByteString{0x00, 0x03, 0x18, 0x00, 0x40, 0x00}));
}

TEST_F(DumpMemoryTest, CpuGkWithoutPageGetsTheUnknownType) {
    CDumpDlgModel d = Dialog("C.GK", fmtGk, 0, "A000", "10");
    Dump(d);
    // Byte 1 is the type, the low half of the flag word; >18 is a value that GkTypeWarning reports
    // as unknown.
    EXPECT_EQ(FileBytes("C.GK")[1], 0x18);
}

TEST_F(DumpMemoryTest, BinIsTheBytesAlone) {
    m.sim->WriteDeviceMemory(Pattern(0x100, 1), 0, 0xA000, 0x100, 0, -1);
    CDumpDlgModel d = Dialog("D.BIN", fmtBin, 0, "A000", "100");
    Dump(d);
    EXPECT_EQ(FileBytes("D.BIN"), Pattern(0x100, 1));
}

TEST_F(DumpMemoryTest, Fb6TrailerOfASmallConsoleDump) {
    CDumpDlgModel d = Dialog("S.FB6", fmtFb6, 0, "8300", "5");
    d.m_device = 9;  // "Console"
    d.m_pageText = "0";
    Dump(d);
    const ByteString f = FileBytes("S.FB6");
    ASSERT_EQ(f.size(), 6u + 5u + 19u);
    // Offset 11 is past the 6 header bytes and 5 data bytes. A zero first pads the odd data to a
    // whole word. Record counts are in words and include the record's own: the count 5 covers 2 +
    // 8 bytes, the 7 letters and their pad.
    EXPECT_EQ(ByteString(f.begin() + 11, f.end()),
              (ByteString{0x00, 0xFB, 0x01, 0xDE, 0x05, 'C', 'O', 'N', 'S', 'O', 'L', 'E', 0x00, 0x81, 0x02,
                          0x00, 0x00, 0x00, 0x01}));
    Fb6Trailer t;
    EXPECT_EQ(ReadFb6Trailer(f, 5, t), 1);
}

TEST_F(DumpMemoryTest, MoreFilesToComeFlags) {
    for (bool more : {true, false}) {
        CDumpDlgModel d = Dialog("M1.EA5", fmtEa5, 0, "A000", "20");
        d.m_splitText = "10";
        d.m_moreFiles = more;
        Dump(d);
        EXPECT_EQ(FileBytes("M1.EA5")[0], 0xFF) << more;
        EXPECT_EQ(FileBytes("M2.EA5")[0], more ? 0xFF : 0x00) << more;
        EXPECT_EQ(FileBytes("M2.EA5")[1], more ? 0xFF : 0x00) << more;
    }
}

TEST_F(DumpMemoryTest, ChecksInOrder) {
    struct Case {
        std::string name;
        int format, memory;
        std::string address, size, message;
    } const cases[] = {
        {"", fmtBin, 0, "", "", "No file name"},
        {"X.BIN", fmtBin, 0, "", "10", "Invalid address"},
        {"X.BIN", fmtBin, 0, "A000", "0", "Invalid size"},
        {"X.BIN", fmtBin, 0, "A000", "", "Invalid size"},
        {"X.EA5", fmtEa5, 2, "0", "10", "EA5 format supports only CPU memory"},
        {"X.GK", fmtGk, 1, "0", "10", "GramKracker format does not support VDP memory"},
        // More than a header's size word can announce in one file.
        {"X.EA5", fmtEa5, 0, "0", "10000", "Invalid size"},
        {"X.FB6", fmtFb6, 0, "0", "10000", "Invalid size"},
    };
    for (const Case& c : cases) {
        CDumpDlgModel d = Dialog(c.name, fmtBin, 0, c.address, c.size);
        // PathOf("") would give the folder, not an empty path, so the missing name has to be made
        // here.
        if (c.name.empty()) d.m_path.clear();
        // Set directly, past SetFormat and SetMemory, so that a pair such as EA5 with GROM reaches
        // the dump's own checks unchanged.
        d.m_format = c.format;
        d.m_memory = c.memory;
        Dump(d);
        ASSERT_FALSE(Told().empty()) << c.message;
        EXPECT_EQ(Told().back(), c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(m.folder.Path() / "X.BIN"));
    EXPECT_FALSE(std::filesystem::exists(m.folder.Path() / "X.EA5"));
}

TEST_F(DumpMemoryTest, UnwritableFileIsReportedAndEndsTheSplit) {
    CDumpDlgModel d = Dialog("gone/PART1.EA5", fmtEa5, 0, "A000", "20");
    d.m_splitText = "10";
    Dump(d);
    // A single message for a dump of two parts shows that the second part was not tried after the
    // first failed.
    EXPECT_EQ(Told(), std::vector<std::string>{"Cannot open file " + PathOf("gone/PART1.EA5")});
    EXPECT_FALSE(std::filesystem::exists(m.folder.Path() / "gone"));
}

// A console that answers nothing.
class SilentSystem : public CSimMemorySystem {
public:
    using CSimMemorySystem::CSimMemorySystem;
    int ReadBlock(ByteString&, int, int, int, int, int) override { return -1; }
    int ReadWord(int) override { return -1; }
};

TEST_F(DumpMemoryTest, UnansweredRemoteLeavesAnEmptyFile) {
    SilentSystem silent(*r.sim);
    CDumpDlgModel d = Dialog("R.BIN", fmtBin, 0, "A000", "10");
    d.m_system = 1;
    Dump(d, &silent);
    EXPECT_EQ(Told().back(), "Memory device did not answer");
    EXPECT_TRUE(std::filesystem::exists(m.folder.Path() / "R.BIN"));
    // A failed read neither removes the file nor pads it to the size asked for.
    EXPECT_TRUE(FileBytes("R.BIN").empty());
}

TEST_F(DumpMemoryTest, PreReadFillsFromAnExistingFile) {
    ByteString f = Header(0x1234, 0x20, 0xA000);
    f.resize(6 + 0x20);
    WriteFile("OLD.EA5", f);
    CDumpDlgModel d;
    d.m_sim = m.sim.get();
    d.Open({PathOf("OLD.EA5")});
    EXPECT_EQ(d.m_format, fmtEa5);
    EXPECT_EQ(d.m_flagsText, "1234");
    EXPECT_EQ(d.m_addressText, "A000");
    EXPECT_EQ(d.m_sizeText, "0020");
    EXPECT_EQ(d.m_devices[d.m_device], "Current");

    d.m_files.push_back(PathOf("NEW.EA5"));
    d.m_addressText = "B000";
    // NEW.EA5 does not exist, which is normal for the target of a dump: there is no header to take
    // fields from, so the typed address stays and no message appears.
    d.Select(1);
    EXPECT_EQ(d.m_addressText, "B000");
    EXPECT_TRUE(Told().empty());
}

}  // namespace
