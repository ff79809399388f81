/*
 * Writes disassembly listings of simulated memory to a file and compares that file byte for byte.
 * SetUp places a small program at >A000 and fills the model d; a test alters d, runs Write and
 * reads the result with Listing. Each Write uses a new writer object, so what carries over between
 * runs is d, the memory, the contexts and the file itself.
 */
#include "kelvo/engine/DisassembleToFile.h"

#include "kelvo/engine/Translators.h"
#include "kelvo/engine/tests/MemFileFixture.h"

namespace {

class DisassembleToFileTest : public MemFileTest {
protected:
    void SetUp() override {
        MemFileTest::SetUp();
        // Made after the base SetUp, and declared below translators so that it is destroyed first.
        guardTranslators = std::make_unique<TranslatorsGuard>(translators);
        // LWPI >8300; LI R0,>1234; JMP >A004; then "Hi" and three bytes.
        m.Put(0xA000, {0x02E0, 0x8300, 0x0200, 0x1234, 0x10FD, 0x4869, 0x2201, 0xC1FF});
        d.m_path = PathOf("OUT.ASM");
        d.m_append = false;
        // The end address is exclusive: the JMP at >A008 is the last instruction listed.
        d.m_fromText = "A000";
        d.m_toText = "A00A";
    }
    std::string Listing() {
        const ByteString b = FileBytes("OUT.ASM");
        return std::string(b.begin(), b.end());
    }
    void Write() { CDisassembleToFile(app, nullptr).Write(d); }

    CTranslatorContext translators;
    std::unique_ptr<TranslatorsGuard> guardTranslators;
    CDisassDlgModel d;
};

TEST_F(DisassembleToFileTest, GoldenListingWithLabelsHexAndComments) {
    app.m_comments[0x7FF00000u | 0xA004] = "load R0";
    d.m_generateLabels = true;
    d.m_hexValues = true;
    Write();
    // The label at >A004 comes from the JMP at >A008: >FD is -3 words, so >A008 + 2 - 6 = >A004.
    // It stands on a line before the jump, so targets must be known before that line is written.
    EXPECT_EQ(Listing(),
              "       LWPI A8300\t>02E0,>8300\r\n"
              "AA004  LI   R0,>1234\t>0200,>1234\tload R0\r\n"
              "       JMP  AA004\t>10FD\r\n");
    // Names made for the listing must not stay in the shared cache, where later disassembly would
    // show them.
    EXPECT_TRUE(translators.m_names.m_nameCache.empty());
}

TEST_F(DisassembleToFileTest, DataByteAndTextLists) {
    struct Case {
        int format;
        const char* items;
        const char* from;
        const char* to;
        const char* listing;
    } const cases[] = {
        {dfData, "8", "A00A", "A00F", "DATA  >4869,>2201,>C1FF\r\n"},
        {dfData, "2", "A00A", "A00E", "DATA  >4869,>2201\r\n"},
        {dfByte, "2", "A00A", "A00F", "BYTE  >48,>69\r\nBYTE  >22,>01\r\nBYTE  >C1\r\n"},
        {dfByte, "0", "A00E", "A010", "BYTE  >C1\r\nBYTE  >FF\r\n"},
        {dfText, "8", "A00A", "A010", "TEXT \"Hi\"\x7F\x7F\x7F\"\r\n"},
        // "10000" ends the range after >FFFF rather than wrapping to >0000.
        {dfByte, "8", "FFFE", "10000", "BYTE  >00,>00\r\n"},
    };
    // m_append is false, so each case replaces the listing before it. A DATA word that starts
    // before the end is written whole: with the end at >A00F, the word at >A00E still gives >C1FF.
    // An item count of 0 puts one byte on a line.
    for (const Case& c : cases) {
        d.m_format = c.format;
        d.m_itemsText = c.items;
        d.m_fromText = c.from;
        d.m_toText = c.to;
        Write();
        EXPECT_EQ(Listing(), c.listing) << c.format << " " << c.items;
    }
}

TEST_F(DisassembleToFileTest, AddressesSwapCurrentAndIllegal) {
    Write();
    const std::string forward = Listing();
    d.m_fromText = "A00A";
    d.m_toText = "A000";
    Write();
    EXPECT_EQ(Listing(), forward);

    // "Current" stands for the program counter, here >A004.
    m.Start(0xA004, 0x8300);
    d.m_fromText = "Current";
    d.m_toText = "A008";
    Write();
    EXPECT_EQ(Listing(), "       LI   R0,>1234\r\n");

    d.m_fromText = "A004";
    d.m_toText = "A004";
    Write();
    EXPECT_EQ(Listing(), "");

    // A mistyped address loses nothing: the old listing stays, whole.
    WriteFile("OUT.ASM", {'o', 'l', 'd'});
    for (bool append : {false, true}) {
        d.m_append = append;
        for (const char* from : {"", "XYZ"}) {
            d.m_fromText = from;
            Write();
            EXPECT_EQ(Told().back(), "Illegal address");
            EXPECT_EQ(Listing(), "old");
        }
    }
    // Looks for a leftover work file whose name contains the target's name after a dot.
    for (const auto& e : std::filesystem::directory_iterator(m.folder.Path()))
        EXPECT_EQ(e.path().filename().string().find(".OUT.ASM"), std::string::npos) << "left behind";
}

TEST_F(DisassembleToFileTest, AppendKeepsWhatWasThere) {
    WriteFile("OUT.ASM", {'x', '\r', '\n'});
    d.m_append = true;
    d.m_toText = "A004";
    Write();
    EXPECT_EQ(Listing(), "x\r\n       LWPI >8300\r\n");
}

TEST_F(DisassembleToFileTest, CutInstructionEndsTheListing) {
    // Nothing answers at >4000: the LI at >3FFE has no immediate word.
    m.Put(0x3FFC, {0x04C0, 0x0200});
    // The LI is left out whole, not shown with an invented operand, although the requested end is
    // >4004.
    d.m_fromText = "3FFC";
    d.m_toText = "4004";
    d.m_generateLabels = true;
    Write();
    EXPECT_EQ(Listing(), "       CLR  R0\r\n");
}

TEST_F(DisassembleToFileTest, GromCommentsByDevice) {
    ByteString code = {0x05, 0x60, 0x10};  // B G@>6010 (any GPL bytes do)
    m.sim->WriteDeviceMemory(code, 2, 0x0000, 3, 2, 0x9800);
    // >9800 & >3FC is 0, so the key is >80000000 + >80000 = >80080000.
    app.m_comments[0x80000000u | (0x9800u & 0x3FC) << 18 | 8u << 16 | 0x0000] = "console";
    d.SetSpace(2);
    d.m_format = dfByte;
    d.m_itemsText = "3";
    d.m_fromText = "0";
    d.m_toText = "3";
    d.m_pageText = "9800";
    d.m_device = 2;  // "Console"
    Write();
    EXPECT_EQ(Listing(), "BYTE  >05,>60,>10\tconsole\r\n");
    d.m_device = 3;  // "Cartridge": no comment of its own, and no GROM at >0000
    Write();
    EXPECT_EQ(Listing(), "");
}

TEST_F(DisassembleToFileTest, GplListingWithGeneratedLabels) {
    // B G@>0004; RTN; CALL G@>0000 in the console's GROMs.
    const ByteString code = {0x05, 0x00, 0x04, 0x00, 0x06, 0x00, 0x00};
    m.sim->WriteDeviceMemory(code, 2, 0x0000, static_cast<int>(code.size()), 2, 0x9800);
    d.SetSpace(2);
    d.m_format = dfGpl;
    d.m_fromText = "0";
    d.m_toText = "7";
    d.m_device = 2;
    d.m_pageText = "9800";
    d.m_generateLabels = true;
    d.m_hexValues = true;
    Write();
    // >0000 gets its label from the CALL two lines later; >0003 is no target and gets none.
    EXPECT_EQ(Listing(),
              "G0000  B     G@G0004\t>05,>00,>04\r\n"
              "       RTN   \t>00\r\n"
              "G0004  CALL  G@G0000\t>06,>00,>00\r\n");
}

}  // namespace

namespace {

// A listing the file system does not take (a full disk) is reported, not passed over.
TEST_F(DisassembleToFileTest, AFailedWriteIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    d.m_path = "/dev/full";
    Write();
    ASSERT_FALSE(Told().empty());
    EXPECT_EQ(Told().back(), "Cannot write file /dev/full");
    // A failure must not affect the next run: the second Write adds no message and produces a
    // listing.
    const std::size_t before = Told().size();
    d.m_path = PathOf("OUT.ASM");
    Write();
    EXPECT_EQ(Told().size(), before);
    EXPECT_NE(Listing(), "");
}

}  // namespace
