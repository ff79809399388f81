/*
 * Checks the helpers that the load and dump commands share, without a console: the name of the
 * next file in a chain, the format behind an extension, the warnings about a GK type, and the
 * trailer of an FB6 file. Trailers are built in memory, compared byte for byte, read back, and
 * then damaged in one place at a time. The last test fixes the entries of the device and page
 * lists, whose positions the dialogs use as numbers.
 */
#include "kelvo/engine/MemoryFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryFiles, FollowingFileNames) {
    struct Case {
        const char* path;
        bool gkFirst;
        const char* next;
    } const cases[] = {
        {"/t/GAME1.EA5", false, "/t/GAME2.EA5"},  {"/t/PROGA.EA5", false, "/t/PROGB.EA5"},
        {"/t/GAME9.EA5", false, "/t/GAME:.EA5"},  {"/t/GAME.GK", true, "/t/GAME1.GK"},
        {"/t/GAME1.GK", false, "/t/GAME2.GK"},    {"/t/NOEXT", false, "/t/NOEXU"},
        {"/t/my.dir/PROG1.FB6", false, "/t/my.dir/PROG2.FB6"},
        // A dot of a folder is not the name's: the following file stays beside this one.
        {"/home/u/.ti/GAME1", false, "/home/u/.ti/GAME2"},   {"/t/my.dir/GAME", true, "/t/my.dir/GAME1"},
        // A name that starts with its only dot still names another file.
        {"/t/.EA5", false, "/t/.EA6"},                        {".EA5", false, ".EA6"},
    };
    // The last character before the extension is raised by one character code, with no carry: 9
    // becomes a colon and T becomes U. With gkFirst a 1 is inserted instead.
    for (const Case& c : cases) EXPECT_EQ(NextFileName(c.path, c.gkFirst), c.next) << c.path;
}

TEST(MemoryFiles, ExtensionSelectsFormat) {
    EXPECT_EQ(FormatFromPath("a.bin", fmtFb6), fmtBin);
    EXPECT_EQ(FormatFromPath("a.Ea5", fmtBin), fmtEa5);
    EXPECT_EQ(FormatFromPath("A.GK", fmtBin), fmtGk);
    EXPECT_EQ(FormatFromPath("a.fb6", fmtBin), fmtFb6);
    // An extension that is unknown or missing leaves the choice to the second argument.
    EXPECT_EQ(FormatFromPath("a.txt", fmtGk), fmtGk);
    EXPECT_EQ(FormatFromPath("noext", fmtEa5), fmtEa5);
}

TEST(MemoryFiles, GkTypeWarnings) {
    struct Case {
        int type, address;
        const char* warning;
    } const cases[] = {
        {4, 0x6000, ""},
        {5, 0x6000, "GROM address does not match GROM number"},
        {1, 0x0000, ""},
        {8, 0xE000, ""},
        {9, 0x6000, ""},
        {23, 0x7FFF, ""},
        {9, 0x8000, "Address does not match ROM space"},
        {0xFF, 0x1234, ""},
        {0x18, 0x6000, "Unknown flag value"},
        {0, 0x6000, "Unknown flag value"},
    };
    // A GROM type from 1 to 8 belongs at (type - 1) * >2000, so 4 fits >6000 and 5 would need
    // >8000. Types 9 and 23 are held to the ROM space instead, where >7FFF is the last address
    // that passes.
    for (const Case& c : cases) EXPECT_EQ(GkTypeWarning(c.type, c.address), c.warning) << c.type;
}

ByteString WithTrailer(int n, const std::string& device, int page) {
    ByteString f;
    AppendHeader(f, {0, n, 0x6000});
    f.resize(6 + static_cast<std::size_t>(n), 0x55);
    AppendFb6Trailer(f, n, device, page);
    return f;
}

TEST(MemoryFiles, Fb6TrailerIsByteExactAndReadsBack) {
    const ByteString f = WithTrailer(5, "CONSOLE", 0);
    const ByteString tail(f.begin() + 11, f.end());
    const ByteString expected = {0x00, 0xFB, 0x01, 0xDE, 0x05, 'C', 'O', 'N', 'S', 'O', 'L', 'E',
                                 0x00, 0x81, 0x02, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(tail, expected);
    Fb6Trailer t;
    ASSERT_EQ(ReadFb6Trailer(f, 5, t), 1);
    EXPECT_EQ(t.device, "CONSOLE");
    EXPECT_EQ(t.page, 0);

    // Even data, no device, no page: mark and end record only.
    const ByteString g = WithTrailer(4, "", -1);
    EXPECT_EQ(ByteString(g.begin() + 10, g.end()), (ByteString{0xFB, 0x01, 0x00, 0x01}));
    // t still holds CONSOLE and page 0 from the first file, so this also shows that reading resets
    // the fields a trailer does not mention.
    ASSERT_EQ(ReadFb6Trailer(g, 4, t), 1);
    EXPECT_EQ(t.device, "");
    EXPECT_EQ(t.page, -1);
}

TEST(MemoryFiles, ADeviceNameTooLongForTheShortCountTakesTheLongForm) {
    // 255 words is the short count's most: the record's own word and 508 bytes of name.
    for (std::size_t length : {std::size_t{508}, std::size_t{509}, std::size_t{600}}) {
        // 508 bytes and the record's word make 510 bytes, exactly 255 words. One letter more no
        // longer fits and needs the long count.
        SCOPED_TRACE(length);
        const std::string name(length, 'D');
        const ByteString f = WithTrailer(4, name, 7);
        Fb6Trailer t;
        ASSERT_EQ(ReadFb6Trailer(f, 4, t), 1);
        EXPECT_EQ(t.device, name);
        EXPECT_EQ(t.page, 7);
    }
}

TEST(MemoryFiles, Fb6TrailerSkipsUnknownRecords) {
    ByteString f;
    AppendHeader(f, {0, 2, 0});
    // Record >42 has a count of 3 words: its own and the four bytes of 9. The reader has to step
    // over exactly these to find the page record >81 behind them.
    f.insert(f.end(), {1, 2, 0xFB, 0x01, 0x42, 0x03, 9, 9, 9, 9, 0x81, 0x02, 0x00, 0x03, 0x00, 0x01});
    Fb6Trailer t;
    ASSERT_EQ(ReadFb6Trailer(f, 2, t), 1);
    EXPECT_EQ(t.page, 3);
}

TEST(MemoryFiles, DamagedFb6TrailersAreRefused) {
    const ByteString good = WithTrailer(5, "CONSOLE", 0);
    struct Case {
        const char* what;
        ByteString file;
        int dataSize;
    };
    ByteString badMark = good;
    // Offset 12 is the first mark byte: 6 header bytes, 5 data bytes and one pad byte come before
    // it.
    badMark[12] = 0xFC;
    ByteString cutName(good.begin(), good.begin() + 18);  // inside the device name
    ByteString longCount = good;
    longCount[15] = 0x40;  // device record claims 126 bytes
    ByteString hugeCount = WithTrailer(4, "", -1);
    // Placed behind the mark at offsets 10 and 11. A short count of 0 announces the long form,
    // whose word >FFFF then claims far more than the file holds.
    hugeCount.insert(hugeCount.begin() + 12, {0xDE, 0x00, 0xFF, 0xFF});
    const Case cases[] = {
        {"wrong mark", badMark, 5},
        {"cut inside a record", cutName, 5},
        {"record past the end", longCount, 5},
        {"long count past the end", hugeCount, 4},
        {"data size past the end", good, 0x1000},
        {"no trailer at all", ByteString(good.begin(), good.begin() + 11), 5},
    };
    for (const Case& c : cases) {
        Fb6Trailer t;
        EXPECT_EQ(ReadFb6Trailer(c.file, c.dataSize, t), 0) << c.what;
    }
}

TEST(MemoryFiles, DeviceAndPageLists) {
    const auto cpu = DeviceEntries(0, false);
    ASSERT_EQ(cpu.size(), 13u + 16u);
    EXPECT_EQ(cpu[5], "RS232 card");
    EXPECT_EQ(cpu[13], "CRU 1000");
    EXPECT_EQ(cpu.back(), "CRU 1F00");
    const auto grom = DeviceEntries(2, true);
    ASSERT_EQ(grom.size(), 1u + 7u + 16u);
    EXPECT_EQ(grom[0], "None");
    EXPECT_EQ(grom[3], "Console");
    EXPECT_TRUE(DeviceEntries(1, true).empty());
    const auto bases = PageChoices(2);
    // One entry comes before the 16 bases, which run from >9800 to >983C in steps of 4.
    ASSERT_EQ(bases.size(), 17u);
    EXPECT_EQ(bases[1], "9800");
    EXPECT_EQ(bases.back(), "983C");
    EXPECT_STREQ(PageLabel(1), "N/A");
}

}  // namespace
