// Memory images and their files, and the device base's word and CRU access.
#include <gtest/gtest.h>

#include <fstream>

#include "kelvo/target/tests/TestMachine.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

namespace {

// Drives a CChip through its file and block calls in a temporary folder, then a CCard through word
// access, CRU bits, reset and destruction. The fixture gives each chip test its own folder, set on
// the chip before the test body runs, and a scripted prompt whose list of questions shows whether
// an error was reported. The first card tests go through FlatCard, which turns an address directly
// into an offset in image 0. The last two use a plain CCard and a whole TestMachine and look at
// the files left on disk.
class Image : public ::testing::Test {
protected:
    void SetUp() override { chip.SetFolder(folder.Path()); }
    void WriteFile(const std::string& name, const ByteString& bytes) {
        std::ofstream(folder.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ByteString ReadFile(const std::string& name) {
        std::vector<std::uint8_t> bytes;
        plat::ReadWholeFile(folder.Path() / name, bytes);
        return bytes;
    }

    TempFolder folder;
    CChip chip;
    plat::ScriptedPrompt prompt;
    // Must stay below prompt: members are built in declaration order and destroyed in reverse, so
    // the guard never outlives the prompt it refers to.
    plat::PromptGuard guard{prompt};
};

TEST_F(Image, LinkingCreatesAMissingFileAndLoadsAtMostTheSize) {
    chip.Link(CChip::rom, "Missing.bin", 16);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Missing.bin"));
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "Missing.bin"), 0u);
    EXPECT_TRUE(prompt.asked.empty());

    WriteFile("Short.bin", {1, 2, 3});
    chip.Link(CChip::eeprom, "Short.bin", 8);
    // The length is the size asked for, not the three bytes the file holds.
    EXPECT_EQ(chip.Length(), 8u);
    EXPECT_EQ(chip.Bytes()[2], 3);
    WriteFile("Long.bin", ByteString(32, 0x77));
    EXPECT_EQ(chip.LoadFile("Long.bin", 8), 8u);
    EXPECT_EQ(chip.m_fileName, "Long.bin");

    // RAM images are not loaded.
    chip.Link(CChip::ram, "Short.bin", 8);
    // The file starts with 1, so any other value shows it was not read.
    EXPECT_NE(chip.Bytes()[0], 1);
}

TEST_F(Image, SaveKeepsALongerFilesTailAndCloseWritesOnlyDirtyBackedImages) {
    WriteFile("Nv.bin", ByteString(8, 0xEE));
    chip.Link(CChip::nvRam, "Nv.bin", 4);
    // A write through Bytes() does not mark the image dirty, which is why the flag is set by hand
    // further down.
    chip.Bytes()[0] = 0x01;
    chip.Close();  // clean: nothing written
    EXPECT_EQ(ReadFile("Nv.bin"), ByteString(8, 0xEE));
    chip.m_dirty = 1;
    chip.Close();
    // The image covers four of the eight bytes. A save that truncated the file would leave only
    // four.
    EXPECT_EQ(ReadFile("Nv.bin"), (ByteString{0x01, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    // Dirty stays set: a second close writes again.
    WriteFile("Nv.bin", ByteString(8, 0));
    chip.Close();
    // The file was just zeroed, so the 0x01 can only come from this second close.
    EXPECT_EQ(ReadFile("Nv.bin")[0], 0x01);
    // A file that is missing is made.
    EXPECT_EQ(chip.SaveFile("New.bin", 4), 4u);
    EXPECT_EQ(ReadFile("New.bin"), (ByteString{0x01, 0xEE, 0xEE, 0xEE}));
    EXPECT_TRUE(prompt.asked.empty());

    CChip ram;
    ram.SetFolder(folder.Path());
    WriteFile("Ram.bin", ByteString(4, 0x55));
    ram.Link(CChip::ram, "Ram.bin", 4);
    ram.m_dirty = 1;
    ram.Close();
    EXPECT_EQ(ReadFile("Ram.bin"), ByteString(4, 0x55));
}

TEST_F(Image, AFileThatCannotBeOpenedIsReportedAndChangesNothing) {
    chip.Link(CChip::ram, "", 4);
    chip.Bytes()[0] = 0x42;
    EXPECT_EQ(chip.LoadFile("no/such/folder/x.bin", 4), 0u);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Cannot open file no/such/folder/x.bin");
    EXPECT_EQ(chip.Bytes()[0], 0x42);
    EXPECT_EQ(chip.SaveFile("no/such/folder/x.bin", 4), 0u);
    EXPECT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(chip.LoadFile("", 4), 0u);
    // An empty name also returns 0 but asks nothing, so the count stays at two.
    EXPECT_EQ(prompt.asked.size(), 2u);
}

TEST_F(Image, AReadOnlyFileStillLoads) {
    WriteFile("Rom.bin", {0xAB, 0xCD});
    // This replaces all permissions, so a load that insisted on opening the file for writing would
    // fail.
    std::filesystem::permissions(folder.Path() / "Rom.bin", std::filesystem::perms::owner_read);
    chip.Link(CChip::rom, "Rom.bin", 2);
    EXPECT_EQ(chip.Bytes()[1], 0xCD);
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(Image, BlockAccessIsClippedAndLeavesTheImageClean) {
    chip.Link(CChip::rom, "", 4);
    // Offset 2 of a 4-byte image leaves room for two bytes, so only 1 and 2 of the six are stored.
    EXPECT_EQ(chip.WriteBlock(ByteString{1, 2, 3, 4, 5, 6}, 2, 6), 2);
    EXPECT_EQ(chip.m_dirty, 0);
    ByteString out{9};
    EXPECT_EQ(chip.ReadBlock(out, 1, 10), 3);
    // ReadBlock appends: the 9 stays, followed by image bytes 1 to 3.
    EXPECT_EQ(out, (ByteString{9, 0, 1, 2}));
    EXPECT_EQ(chip.ReadBlock(out, 4, 1), 0);
    chip.m_type = CChip::none;
    EXPECT_EQ(chip.ReadBlock(out, 0, 1), 0);
}

// A device with one image that answers everywhere.
class FlatCard : public CCard {
public:
    FlatCard(int type, std::uint32_t size) {
        m_switchedOn = 1;
        m_cruBase = 0x1300;
        m_images[0].Link(type, "", size);
    }
    // The offset is not checked against the image size, so the tests can reach past its end.
    int Decode(int address, int g) override {
        if (!CCard::Decode(address, g)) return 0;
        m_image = 0;
        m_offset = static_cast<std::uint32_t>(address);
        return 1;
    }
};

TEST(Card, WordAccessFollowsSwitchTypeAndSize) {
    FlatCard ram(CChip::ram, 8);
    std::uint16_t v = 0;
    int acc = 0;
    EXPECT_EQ(ram.WriteWord(6, 0x1234, &acc), 1);
    EXPECT_EQ(acc, 70);
    EXPECT_EQ(ram.m_images[0].m_dirty, 1);
    EXPECT_EQ(ram.ReadWord(6, v, nullptr, 0), 1);
    EXPECT_EQ(v, 0x1234);
    EXPECT_EQ(ram.ReadWord(8, v, nullptr, 0), 1);
    // Offset 8 is the first beyond an 8-byte image: the card still answers, with all bits set.
    EXPECT_EQ(v, 0xFFFF);
    EXPECT_EQ(ram.WriteWord(8, 0, nullptr), 1);  // beyond the image: answered, nothing written

    FlatCard rom(CChip::rom, 8);
    EXPECT_EQ(rom.WriteWord(0, 0x5555, nullptr), 1);
    EXPECT_EQ(rom.m_images[0].m_dirty, 0);
    EXPECT_EQ(rom.m_images[0].Bytes()[0], 0);

    for (int on : {-1, 0, 1, 2}) {
        rom.m_switchedOn = on;
        EXPECT_EQ(rom.ReadWord(0, v, nullptr, 0), on >= 1 ? 1 : 0) << on;
    }
}

TEST(Card, CruBitsAnswerTheirBaseAndRepeatEverySixtyFourBytes) {
    FlatCard card(CChip::ram, 2);
    EXPECT_EQ(card.CruWrite(0x1302, 1, 1, 1), 1);
    // CRU addresses step by two per bit, so 0x1302 is bit 1. 0x1342 lies 64 bytes higher and
    // clears that same bit.
    EXPECT_EQ(card.m_cruOut, 2u);
    EXPECT_EQ(card.CruWrite(0x1342, 0, 1, 1), 1);
    EXPECT_EQ(card.m_cruOut, 0u);
    EXPECT_EQ(card.CruWrite(0x1402, 1, 1, 1), 0);
    card.m_cruIn = 0x0001A5C3;
    int v = 0;
    EXPECT_EQ(card.CruRead(0x1300, v, 16, 0), 1);
    EXPECT_EQ(v, 0xA5C3);
    EXPECT_EQ(card.CruRead(0x1310, v, 16, 0), 1);
    // 0x1310 is bit 8, so the result is 0x0001A5C3 shifted right by eight, cut to 16 bits.
    EXPECT_EQ(v, 0x01A5);
    EXPECT_EQ(card.CruWrite(0x133E, 0xFFFF, 16, 1), 1);  // from bit 31: the rest is lost
    EXPECT_EQ(card.m_cruOut, 0x80000000u);
    card.Reset(0);
    EXPECT_EQ(card.m_cruOut, 0x80000000u);
    card.Reset(2);
    EXPECT_EQ(card.m_cruOut, 0u);
}

TEST(Card, DestructionWritesBackItsFirstTwoDirtyImages) {
    TempFolder folder;
    {
        // The inner scope destroys the card, and so writes its images, before the files are read
        // back.
        CCard card;
        card.SetFolder(folder.Path());
        card.Init(1, "HRD", 0x1000, 1, "A.bin", 2, CChip::nvRam, "B.bin", 2, CChip::eeprom);
        card.m_images[0].Bytes()[0] = 0x11;
        card.m_images[0].m_dirty = 1;
        card.m_images[1].Bytes()[0] = 0x22;  // clean: stays unwritten
    }
    std::vector<std::uint8_t> a, b;
    plat::ReadWholeFile(folder.Path() / "A.bin", a);
    plat::ReadWholeFile(folder.Path() / "B.bin", b);
    EXPECT_EQ(a, (std::vector<std::uint8_t>{0x11, 0x00}));
    EXPECT_TRUE(b.empty());
}

TEST(Card, TheSimulatorLinksItsImagesInItsOwnFolder) {
    TestMachine m;
    for (const char* name : {"ConsoleGroms.bin", "ConsoleRom.bin", "ConsoleEeprom.bin"})
        EXPECT_TRUE(std::filesystem::exists(m.folder.Path() / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(m.folder.Path() / "ConsoleRam.bin"));  // RAM: no file
}

}  // namespace
