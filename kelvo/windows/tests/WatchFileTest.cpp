// The ".wtc" file byte for byte, its limit of 53 rows and the text report.
#include "kelvo/windows/watch/WatchFile.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<CWatchModel::Row>;

// Fields not set here, such as the selection, keep Row's defaults. The value may be left out
// because Write does not store it, while Report prints it.
CWatchModel::Row MakeRow(std::string name, std::string address, std::string spec, std::uint32_t key,
                         std::string value = {}) {
    CWatchModel::Row r;
    r.name = std::move(name);
    r.address = std::move(address);
    r.spec = std::move(spec);
    r.key = key;
    r.value = std::move(value);
    return r;
}

TEST(WatchFile, OneNamedRowByteForByte) {
    plat::CArchive out;
    WatchFile::Write(out, {MakeRow("FRAMES", "@>83A0", "1,2,1", 0x7FF083A0, ">0013")});
    // Numbers stand least significant byte first, so key 0x7FF083A0 becomes A0 83 F0 7F, and a
    // string is one length byte followed by its characters. The value ">0013" given above has no
    // bytes here.
    const std::vector<std::uint8_t> golden = {
        0x01, 0x00, 0x00, 0x00,                            // count
        0x06, 'F', 'R', 'A', 'M', 'E', 'S',                // name
        0x06, '@', '>', '8', '3', 'A', '0',                // address
        0x05, '1', ',', '2', ',', '1',                     // display spec
        0xA0, 0x83, 0xF0, 0x7F,                            // item data
    };
    EXPECT_EQ(out.Data(), golden);

    // Reading starts from the expected bytes and not from what Write made, so a mistake shared by
    // both cannot cancel itself out.
    plat::CArchive in(golden);
    const Rows rows = WatchFile::Read(in);
    EXPECT_FALSE(in.Failed());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "FRAMES");
    EXPECT_EQ(rows[0].address, "@>83A0");
    EXPECT_EQ(rows[0].spec, "1,2,1");
    EXPECT_EQ(rows[0].key, 0x7FF083A0u);
    EXPECT_EQ(rows[0].value, "");  // values are read again, not stored
}

TEST(WatchFile, SixtyRowsSavedFiftyThreeLoadedWithTheMessage) {
    Rows rows;
    // The number in the address runs on in decimal, from 8300 to 8418, which is enough to tell the
    // rows apart.
    for (int i = 0; i < 60; ++i) rows.push_back(MakeRow("", "@>" + std::to_string(8300 + 2 * i), "1,2,0", 0xFFFF0000u));
    plat::CArchive out;
    WatchFile::Write(out, rows);
    EXPECT_EQ(out.Data()[0], 60);
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    plat::CArchive in(out.Data());
    const Rows back = WatchFile::Read(in);
    ASSERT_EQ(back.size(), 53u);
    // Index 52 is the last row kept; its address shows that the rows come from the front of the
    // file.
    EXPECT_EQ(back[52].address, rows[52].address);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Can only load the first 53 variables.");
    EXPECT_FALSE(in.Failed());
}

TEST(WatchFile, EmptyListAndDamagedFiles) {
    plat::CArchive empty(std::vector<std::uint8_t>{0, 0, 0, 0});
    EXPECT_TRUE(WatchFile::Read(empty).empty());
    EXPECT_FALSE(empty.Failed());

    plat::CArchive out;
    WatchFile::Write(out, {MakeRow("A", "R1", "1,2,0", 0xFFFF0000u), MakeRow("B", "R2", "1,2,0", 0xFFFF0000u)});
    const std::vector<std::uint8_t> two = out.Data();
    // Overwrites the four count bytes, lowest first, and leaves both rows in place: -1 gives FF FF
    // FF FF, and 3 promises one row more than follows.
    auto withCount = [&](std::int32_t n) {
        std::vector<std::uint8_t> f = two;
        for (int i = 0; i < 4; ++i) f[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
        return f;
    };
    // One row takes 2 + 3 + 6 + 4 = 15 bytes, so taking 6 off the end removes the second row's key
    // and the last two characters of its spec. Read then gives no rows, though the first one is
    // whole.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"negative count", withCount(-1)},
        {"count past the end", withCount(3)},
        {"count past the capacity and the end", withCount(60)},
        {"entry cut short", std::vector<std::uint8_t>(two.begin(), two.end() - 6)},
        {"count cut short", {2, 0}},
        {"nothing at all", {}},
    };
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    for (const Case& c : cases) {
        plat::CArchive in(c.file);
        EXPECT_TRUE(WatchFile::Read(in).empty()) << c.what;
        EXPECT_TRUE(in.Failed()) << c.what;
    }
    // A damaged file says only that it is damaged (the document's message), not how many
    // rows it would have given.
    EXPECT_TRUE(prompt.asked.empty());
}

TEST(WatchFile, TheReportHasSixBlanksForNoName) {
    const Rows rows = {MakeRow("", "@>8300", "1,2,0", 0xFFFF0000u, ">1234"),
                       MakeRow("FRAMES", "@>83A0", "3,2,1", 0x7FF083A0, "19")};
    EXPECT_EQ(WatchFile::Report(rows), "      \t@>8300\t>1234\r\nFRAMES\t@>83A0\t19\r\n");
    EXPECT_EQ(WatchFile::Report({}), "");
}

}  // namespace
