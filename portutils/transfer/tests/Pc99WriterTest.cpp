/*
 * Checks the disk image builder in two ways: on byte vectors in memory, where fixed offsets are
 * compared with the expected track layout, and through CTransfer::Convert on files in a temporary
 * folder, where the status text and the file size count. A dump of up to 92160 bytes gives one
 * side of 130120 bytes, and the slightly longer dumps used here give two. Each side has 40 tracks
 * of 9 sectors.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Files.h"
#include "platform/ParportSim.h"
#include "portutils/transfer/Pc99Writer.h"
#include "portutils/transfer/Transfer.h"

using portio::CPc99Writer;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Where sector s of track k on side h begins in the image.
std::size_t SectorAt(int side, int k, int s) {
    // The 16 bytes are the gap ahead of a track's first sector. Sector 2 of track 1 on side 0
    // begins at 3253 + 16 + 2 * 334 = 3937.
    return std::size_t(side) * CPc99Writer::kSideBytes + std::size_t(k) * CPc99Writer::kTrackBytes + 16 +
           std::size_t(s) * CPc99Writer::kSectorBytes;
}

Bytes Numbered(std::size_t n) {
    // Each sector's bytes carry its number, so a misplaced sector shows.
    Bytes d(n);
    // Sector s is filled with 7s + 1 cut to 8 bits: sector 360 gives 2521, stored as 217.
    for (std::size_t i = 0; i < n; ++i) d[i] = std::uint8_t((i / 256) * 7 + 1);
    return d;
}

TEST(Pc99Writer, SingleSidedImageHasExactTrackLayout) {
    const Bytes dump = Numbered(92160);
    const Bytes image = CPc99Writer::FromDump(dump);
    ASSERT_EQ(image.size(), 130120u);

    // The vector starts as zeros, so the gap, the six bytes before the ID mark, the track, side
    // and sector numbers and the six bytes before 0xFB need no setting.
    Bytes head(16 + 31, 0x00);
    head[16 + 6] = 0xFE;  // ID mark; track 0, side 0, sector 0
    head[16 + 10] = 0x01;
    head[16 + 11] = head[16 + 12] = 0xF7;
    for (int i = 13; i < 24; ++i) head[16 + i] = 0xFF;
    head[16 + 30] = 0xFB;
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 47), head);
    EXPECT_EQ(image[16 + 287], 0xF7);
    EXPECT_EQ(image[16 + 288], 0xF7);
    for (int i = 289; i < 334; ++i) ASSERT_EQ(image[16 + i], 0xFF);
    // Nine sectors end at 16 + 3006 = 3022; the rest of the track must be 0xFF.
    for (std::size_t i = 16 + 9 * 334; i < CPc99Writer::kTrackBytes; ++i) ASSERT_EQ(image[i], 0xFF);
    EXPECT_EQ(image[CPc99Writer::kTrackBytes], 0x00);  // the next track starts with its gap
}

TEST(Pc99Writer, SectorsFollowTheDumpInOrder) {
    const Bytes image = CPc99Writer::FromDump(Numbered(92160 + 256));
    ASSERT_EQ(image.size(), 260240u);
    struct Case {
        int dumpSector, side, track, sector, trackNumber;
    };
    // Track position and track number part on side 1: dump sector 360 sits at position 0 but
    // carries number 39.
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {8, 0, 0, 8, 0}, {9, 0, 1, 0, 1}, {359, 0, 39, 8, 39}, {360, 1, 0, 0, 39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dumpSector);
        const std::size_t at = SectorAt(c.side, c.track, c.sector);
        EXPECT_EQ(image[at + 7], c.trackNumber);
        EXPECT_EQ(image[at + 8], c.side);
        EXPECT_EQ(image[at + 9], c.sector);
        EXPECT_EQ(image[at + 31], std::uint8_t(c.dumpSector * 7 + 1));
    }
    // Side 1 runs from the outermost track number down.
    EXPECT_EQ(image[SectorAt(1, 39, 0) + 7], 0);
}

TEST(Pc99Writer, ShortDumpsAreFilledWithE5) {
    const Bytes one = CPc99Writer::FromDump({0x42});
    ASSERT_EQ(one.size(), 130120u);
    EXPECT_EQ(one[SectorAt(0, 0, 0) + 31], 0x42);
    for (int i = 1; i < 256; ++i) ASSERT_EQ(one[SectorAt(0, 0, 0) + 31 + i], 0xE5);
    EXPECT_EQ(one[SectorAt(0, 39, 8) + 31], 0xE5);

    // One byte beyond a side's 92160 is enough for a second side, which is filler except for its
    // first data byte.
    const Bytes two = CPc99Writer::FromDump(Bytes(92161, 0x11));
    ASSERT_EQ(two.size(), 260240u);
    EXPECT_EQ(two[SectorAt(1, 0, 0) + 31], 0x11);
    for (int k = 0; k < 40; ++k)
        for (int s = 0; s < 9; ++s)
            for (int i = (k == 0 && s == 0) ? 1 : 0; i < 256; ++i)
                ASSERT_EQ(two[SectorAt(1, k, s) + 31 + i], 0xE5);
}

TEST(Pc99Writer, FailedSourceFillsTheRestAndIsNotAskedAgain) {
    int calls = 0;
    Bytes image;
    const auto r = CPc99Writer::Write(
        1000, [&]() { return ++calls <= 3 ? 0x77 : -1; },
        [&](const std::uint8_t* d, std::size_t n) {
            image.insert(image.end(), d, d + n);
            return true;
        });
    // Three good bytes and the one failure make four calls. written counts the 92160 data bytes of
    // the side with their filler, not the 130120 image bytes.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(r.consumed, 3);
    EXPECT_TRUE(r.sourceFailed);
    EXPECT_EQ(r.written, 92160);
    EXPECT_EQ(image[16 + 31 + 2], 0x77);
    EXPECT_EQ(image[16 + 31 + 3], 0xE5);
}

class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("convert_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        set.m_file = (dir / "disk.pc99").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Convert(const std::string& source) {
        // CTransfer holds its own copy of the settings, so a new one for each call picks up a
        // changed set.m_file.
        portio::CTransfer t(port, clock, set);
        return t.Convert(source);
    }
    std::filesystem::path dir;
    plat::SimulatedParport port;
    plat::FakeClock clock;
    portio::CTransferSettings set;
};

TEST_F(ConvertTest, WritesImageAndReportsCounts) {
    const auto src = dir / "dump.dsk";
    ASSERT_TRUE(plat::WriteFileAtomic(src, Bytes(1000, 3)));
    port.logging = true;
    // 1000 bytes fill three sectors and 232 bytes of the fourth; the first count includes the
    // filler up to a whole side.
    EXPECT_EQ(Convert(src.string()), "Formatted 92160 bytes out of 1000 bytes");
    EXPECT_EQ(std::filesystem::file_size(set.m_file), 130120u);
    EXPECT_TRUE(port.log.empty());  // a conversion does not touch the port
}

TEST_F(ConvertTest, Failures) {
    const auto src = dir / "dump.dsk";
    ASSERT_TRUE(plat::WriteFileAtomic(src, Bytes(10, 3)));
    EXPECT_EQ(Convert(""), "Need a disk file name!");
    EXPECT_EQ(Convert((dir / "missing.dsk").string()), "Error: Can't read input file !");
    EXPECT_EQ(Convert(dir.string()), "Error: Can't read input file !");
    set.m_file = (dir / "no" / "such" / "folder.pc99").string();
    EXPECT_EQ(Convert(src.string()), "Error: Can't open output file !");
}

}  // namespace
