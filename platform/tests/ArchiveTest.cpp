/*
 * Tests the archive's byte format, whole-file reading and writing, the code page conversion and
 * the scripted prompt. The archive tests compare written bytes with literal ones, read them back
 * through a second CArchive, and feed in hand-made damaged input to see that it sets Failed() and
 * yields zeros or empty strings. The expected bytes fix the stored format, so a change that still
 * reads its own output can fail here.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "platform/UserPrompt.h"

using plat::CArchive;

TEST(Archive, NumbersAreLittleEndian) {
    CArchive ar;
    // The braced types choose the stored widths: 1 + 2 + 4 + 8 = 15 bytes. As a 64-bit value, -2
    // is FE followed by seven FF.
    ar << std::uint8_t{0x12} << std::uint16_t{0x3456} << std::uint32_t{0x789ABCDE}
       << std::int64_t{-2};
    const std::vector<std::uint8_t> want = {0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78,
                                            0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ar.Data(), want);

    CArchive in(ar.Data());
    EXPECT_EQ(in.ReadValue<std::uint8_t>(), 0x12);
    EXPECT_EQ(in.ReadValue<std::uint16_t>(), 0x3456);
    EXPECT_EQ(in.ReadValue<std::uint32_t>(), 0x789ABCDEu);
    EXPECT_EQ(in.ReadValue<std::int64_t>(), -2);
    EXPECT_FALSE(in.Failed());
    EXPECT_TRUE(in.AtEnd());
}

// The length prefix changes form at 255 and at >FFFE.
TEST(Archive, StringLengthForms) {
    // Up to 254 the length is one byte. From 255 an FF leads to a 16-bit length, and from 0xFFFE
    // the bytes FF FF FF lead to a 32-bit one, so 0xFFFD is the last length in the middle form.
    // 0x10005 is stored low byte first as 05 00 01 00.
    struct Case {
        std::size_t length;
        std::vector<std::uint8_t> prefix;
    } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x10005, {0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        std::string s(c.length, 'x');
        // A last character unlike the rest shows up a string cut short or shifted by one, which
        // equal characters could hide.
        if (!s.empty()) s.back() = 'y';
        CArchive ar;
        ar.WriteString(s);
        // An ASSERT, because the comparison below reads prefix.size() bytes from the data and
        // needs them to be there.
        ASSERT_EQ(ar.Data().size(), c.prefix.size() + c.length) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), ar.Data().begin())) << c.length;
        CArchive in(ar.Data());
        EXPECT_EQ(in.ReadString(), s) << c.length;
        EXPECT_FALSE(in.Failed());
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(Archive, ReaderTakesLongFormsForShortStrings) {
    // The writer would use one length byte for both strings; the reader must accept the 16-bit and
    // 32-bit forms for lengths of 3 and 2 as well.
    CArchive in({0xFF, 0x03, 0x00, 'a', 'b', 'c', 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 'd', 'e'});
    EXPECT_EQ(in.ReadString(), "abc");
    EXPECT_EQ(in.ReadString(), "de");
    EXPECT_FALSE(in.Failed());
}

TEST(Archive, TruncatedReadsFailCleanly) {
    CArchive a({0x34});
    EXPECT_EQ(a.ReadValue<std::uint16_t>(), 0x0034);  // the byte there, zeros for the rest
    EXPECT_TRUE(a.Failed());
    // A read after the failure gives zero, not leftovers of the earlier value.
    EXPECT_EQ(a.ReadValue<std::uint32_t>(), 0u);

    CArchive b({0x05, 'a', 'b'});  // says 5 characters, holds 2
    EXPECT_EQ(b.ReadString(), "");
    EXPECT_TRUE(b.Failed());

    // The length is 0x7FFFFFFF with one byte behind it, so the reader has to hold the claim
    // against what is left.
    CArchive c({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'x'});  // a 2 GB claim
    EXPECT_EQ(c.ReadString(), "");
    EXPECT_TRUE(c.Failed());
}

TEST(Archive, ACountTheBytesLeftCannotHoldIsDamage) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        // The fewest bytes one record can take. A count of 2 with 3 bytes each needs 6 bytes after
        // the count; with 5 left the result is 0 and the archive has failed. A count of 0 passes
        // whatever this is.
        std::size_t least;
        std::int32_t count;
        bool failed;
    } cases[] = {
        {{2, 0, 0, 0, 1, 2, 3, 4, 5, 6}, 3, 2, false},  // two records of three bytes fit
        {{2, 0, 0, 0, 1, 2, 3, 4, 5}, 3, 0, true},      // the second would be cut short
        {{0, 0, 0, 0}, 35, 0, false},
        {{0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, 1, 0, true},   // negative
        {{0xFF, 0xFF, 0xFF, 0x7F}, 1, 0, true},         // far past the end
        {{1, 0}, 1, 0, true},                           // the count itself cut short
    };
    for (const Case& c : cases) {
        CArchive a(c.bytes);
        EXPECT_EQ(a.ReadCount(c.least), c.count) << c.bytes.size();
        EXPECT_EQ(a.Failed(), c.failed) << c.bytes.size();
    }
}

TEST(Archive, TransferServesBothDirections) {
    struct Rec {
        std::uint16_t w = 0;
        std::string name;
        bool on = false;
        // One function serves both ways: the archive's direction decides whether each Transfer
        // stores the field or fills it.
        void Serialize(CArchive& ar) { ar.Transfer(w); ar.Transfer(name); ar.Transfer(on); }
    };
    Rec out{0xBEEF, "Kelvo", true}, back;
    CArchive ar;
    out.Serialize(ar);
    // Two bytes for w, one length byte plus five characters for the name, and four for the bool.
    EXPECT_EQ(ar.Data().size(), 2u + 6u + 4u);
    CArchive in(ar.Data());
    back.Serialize(in);
    EXPECT_EQ(back.w, 0xBEEF);
    EXPECT_EQ(back.name, "Kelvo");
    EXPECT_TRUE(back.on);
}

TEST(Files, AtomicWriteReplacesAndReadsBack) {
    auto dir = std::filesystem::temp_directory_path() / ("plat_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    auto f = dir / "a.bin";
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::string_view("old contents")));
    // Shorter than the first contents, so anything left of the old twelve bytes would show when
    // the file is read back.
    ASSERT_TRUE(plat::WriteFileAtomic(f, std::vector<std::uint8_t>{1, 2, 3}));
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(plat::ReadWholeFile(f, got));
    EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(plat::ReadWholeFile(dir / "missing", got));
    EXPECT_FALSE(plat::ReadWholeFile(dir, got));  // a folder is not read as a file
    // A folder that is not there: the write fails and says so.
    EXPECT_FALSE(plat::WriteFileAtomic(dir / "no" / "such" / "x", std::string_view("x")));
    // A relative name is placed under the folder; an absolute one is kept as it is.
    EXPECT_EQ(plat::ResolveIn("/sim", "Trace.txt"), std::filesystem::path("/sim/Trace.txt"));
    EXPECT_EQ(plat::ResolveIn("/sim", "/abs/x"), std::filesystem::path("/abs/x"));
    std::filesystem::remove_all(dir);
}

TEST(TextCodec, Windows1252RoundTrip) {
    // The literal is split after \xE9 because the f of "fixe" is a hex digit and would be taken
    // into the escape. The bytes 0x80, 0x96 and 0x9C come from the table range, while 0xE9 maps to
    // itself.
    const std::string cp = "Pr\xE9" "fixe \x80 \x96 \x9C";
    const std::string utf8 = plat::Cp1252ToUtf8(cp);
    EXPECT_EQ(utf8, "Pr\xC3\xA9" "fixe \xE2\x82\xAC \xE2\x80\x93 \xC5\x93");
    EXPECT_EQ(plat::Utf8ToCp1252(utf8), cp);
    // The three bytes are one character, U+4E2D, and so give one '?', not three.
    EXPECT_EQ(plat::Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // not in the code page
}

TEST(Prompt, ScriptedAnswersInOrderThenFirstButton) {
    plat::ScriptedPrompt p;
    // Declared after p, so it is destroyed first and Prompt() is back at its default before p
    // goes.
    plat::PromptGuard g(p);
    p.Queue(plat::PromptAnswer::No);
    EXPECT_EQ(plat::Prompt().Ask("Save workspace?", "Kelvo", plat::PromptButtons::YesNo,
                                 plat::PromptIcon::Question),
              plat::PromptAnswer::No);
    // The queue is empty by now, so the answer is that of the first button, Yes.
    EXPECT_EQ(plat::Prompt().Ask("Again?", "", plat::PromptButtons::YesNoCancel,
                                 plat::PromptIcon::Question),
              plat::PromptAnswer::Yes);
    // Both questions are recorded, whether their answer was queued or not. The ASSERT keeps the
    // index below within bounds.
    ASSERT_EQ(p.asked.size(), 2u);
    EXPECT_EQ(p.asked[0].text, "Save workspace?");
}
