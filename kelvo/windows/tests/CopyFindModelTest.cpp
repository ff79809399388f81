// The Memory window's copy, compare, find and replace walks on the simulation: ranges
// either way round, pages both ways, GROM bases, 256-byte chunks, matches at the range end,
// substitutes longer than the pattern, and the messages.
#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/windows/memory/CopyFindModel.h"
#include "kelvo/windows/tests/WindowTestApp.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

namespace {

using Choices = CCopyFindModel::Choices;

// Runs the model on a simulated console and records what its callbacks report, so a test can check
// the addresses shown, the page pairs walked and the messages told. Members are built in
// declaration order: the model needs w.app, so w stands before it.
class CopyFindModel : public ::testing::Test {
protected:
    void SetUp() override {
        w.app->m_system = 1;
        w.m.AddRam();
        model.m_show = [this](int target, int space, int address, int device, int page) {
            shown.push_back({target, space, address, device, page});
        };
        // Copies the page pair at the moment of the call. The copy test compares this list with
        // its table, so it depends on one refresh per page pass, made before the pages move on.
        model.m_refresh = [this] { passes.push_back({model.m_srcPage, model.m_dstPage}); };
    }
    // Sets the space on both sides first, since the fills build their lists from it. FillSource
    // also sets the page fields, so a test that wants other pages assigns them after Make returns.
    // A test that changes a space afterwards fills that side again.
    Choices Make(int mode, int space, const char* from, const char* to, const char* dst = "B000") {
        Choices c;
        c.mode = mode;
        c.src.target = c.dst.target = 0;
        c.src.space = c.dst.space = space;
        model.FillSource(c);
        model.FillDestination(c);
        c.from = from;
        c.to = to;
        c.dstAddress = dst;
        return c;
    }
    // Writes through CPU space with page -1, the number the model uses for "Current".
    void Bytes(int address, const ByteString& b) {
        w.S().WriteDeviceMemory(b, spaceCpu, address, static_cast<int>(b.size()), 0, -1);
    }
    ByteString At(int address, int count) {
        ByteString out;
        w.S().ReadDeviceMemory(out, spaceCpu, address, count, 0, -1);
        return out;
    }
    // Hands over the messages and empties the list, so each call yields just those told since the
    // call before. Messages a test leaves uncollected turn up in its next check.
    std::vector<std::string> Told() {
        std::vector<std::string> out;
        for (const auto& a : prompt.asked) out.push_back(a.text);
        prompt.asked.clear();
        return out;
    }
    // The field order must match the arguments of m_show, because the callback fills this by
    // position.
    struct Shown {
        int target, space, address, device, page;
    };
    WindowTestApp w;
    CCopyFindModel model{*w.app};
    std::vector<Shown> shown;
    std::vector<std::pair<int, int>> passes;
    plat::ScriptedPrompt prompt;
    // Declared after the prompt it refers to, so it is destroyed first and never outlives it.
    plat::PromptGuard guard{prompt};
};

TEST_F(CopyFindModel, ListsAndFieldChecksFollowTheSpace) {
    Choices c = Make(CCopyFindModel::mFind, spaceCpu, "A000", "A010");
    EXPECT_EQ(c.src.devices.size(), 30u);
    EXPECT_EQ(c.src.devices.back(), "All CRUs");
    // One fewer than the source: "All CRUs", the source's last entry, is no place to copy to.
    EXPECT_EQ(c.dst.devices.size(), 29u);
    EXPECT_EQ(c.src.pageLabel, "Pages:");
    EXPECT_EQ(c.dst.pageLabel, "Page:");
    c.src.space = spaceGrom;
    model.FillSource(c);
    EXPECT_EQ(c.src.devices.size(), 24u);
    EXPECT_EQ(c.src.devices[0], "Current");
    EXPECT_EQ(c.src.devices[7], "CRU 1000");
    EXPECT_EQ(c.src.pages.size(), 17u);
    // Entry 16 is the sixteenth base, in steps of 4: >9800 + 15 * 4 = >983C.
    EXPECT_EQ(c.src.pages[16], "983C");
    EXPECT_EQ(c.pagesFrom, "Current");
    c.src.space = spaceVdp;
    model.FillSource(c);
    EXPECT_TRUE(c.src.devices.empty());
    EXPECT_EQ(c.src.pageLabel, "N/A:");
    EXPECT_EQ(c.pagesFrom, "");

    struct Field {
        const char* typed;
        bool taken;
    } fields[] = {{"Current", true}, {"Curr", true}, {"", true}, {"a0f", true}, {">A0", false}, {"A0 1", false}, {"x", false}};
    for (const Field& f : fields) {
        std::string text = f.typed;
        EXPECT_EQ(CCopyFindModel::CheckField(text, "1234"), f.taken) << f.typed;
        // A refused text is overwritten with the fallback given, here "1234"; a taken one stays as
        // typed, a partial "Curr" included.
        EXPECT_EQ(text, f.taken ? f.typed : "1234");
    }
}

TEST_F(CopyFindModel, CopyTakesTheRangeEitherWayRoundWithoutItsUpperBound) {
    for (const char* order : {"forward", "reversed"}) {
        SCOPED_TRACE(order);
        ByteString source;
        // Seventeen different bytes, >40 to >50, for a range of sixteen: the last one shows
        // whether the upper bound is copied by mistake.
        for (int i = 0; i < 17; ++i) source.push_back(static_cast<std::uint8_t>(0x40 + i));
        Bytes(0xA000, source);
        // Cleared in each round, so the reversed copy can't pass on bytes the forward one left
        // behind.
        Bytes(0xB000, ByteString(17, 0));
        const bool reversed = std::string(order) == "reversed";
        ASSERT_TRUE(model.Accept(Make(CCopyFindModel::mCopy, spaceCpu, reversed ? "A010" : "A000",
                                      reversed ? "A000" : "A010")));
        model.Copy();
        ByteString expect(source.begin(), source.begin() + 16);
        expect.push_back(0);
        EXPECT_EQ(At(0xB000, 17), expect);
    }
    // Each copy wrote its trace line, then its patch line.
    EXPECT_NE(w.PatchLog().find("Edit simulation"), std::string::npos);
}

TEST_F(CopyFindModel, PagesAndGromBasesRunBothWaysAndTheDestinationFollows) {
    // The source walks from first to last in either direction while the destination always counts
    // up: pages 3, 2, 1 go to 5, 6, 7. GROM bases step by 4, so a walk from >9800 to >9806 stops
    // after >9804. A "Current" destination stays at -1, and a "Current" source makes a single pass
    // whatever the last page says.
    struct Case {
        int space;
        const char *first, *last, *dstPage;
        std::vector<std::pair<int, int>> passes;  // source page, destination page
    } cases[] = {
        {spaceCpu, "3", "1", "5", {{3, 5}, {2, 6}, {1, 7}}},
        {spaceCpu, "1", "2", "0", {{1, 0}, {2, 1}}},
        {spaceGrom, "9800", "9808", "9810", {{0x9800, 0x9810}, {0x9804, 0x9814}, {0x9808, 0x9818}}},
        {spaceGrom, "9800", "9806", "9800", {{0x9800, 0x9800}, {0x9804, 0x9804}}},
        {spaceGrom, "9808", "9800", "Current", {{0x9808, -1}, {0x9804, -1}, {0x9800, -1}}},
        {spaceCpu, "Current", "3", "1", {{-1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Choices ch = Make(CCopyFindModel::mCopy, c.space, "0000", "0010", "0100");
        ch.pagesFrom = c.first;
        ch.pagesTo = c.last;
        ch.dstPage = c.dstPage;
        if (c.space == spaceGrom) ch.dst.space = spaceGrom;
        passes.clear();
        ASSERT_TRUE(model.Accept(ch));
        model.Copy();
        EXPECT_EQ(passes, c.passes);
    }
}

TEST_F(CopyFindModel, MessagesForBadRangesAndPatterns) {
    EXPECT_FALSE(model.Accept(Make(CCopyFindModel::mCopy, spaceCpu, "zz", "A010")));
    EXPECT_FALSE(model.Accept(Make(CCopyFindModel::mCopy, spaceCpu, "A000", "")));
    EXPECT_FALSE(model.Accept(Make(CCopyFindModel::mCopy, spaceCpu, "A000", "A000")));
    EXPECT_EQ(Told(), (std::vector<std::string>{"Bad value", "Bad value", "Source size is zero"}));
    Choices find = Make(CCopyFindModel::mFind, spaceCpu, "A000", "A010");
    ASSERT_TRUE(model.Accept(find));
    // Accept lets an empty pattern through; it is Find that reports it. In the same way an empty
    // substitute is reported by Replace, and memory is left as it was.
    model.Find();
    EXPECT_EQ(Told(), (std::vector<std::string>{"Target string is empty"}));
    find.findText = "99";
    Bytes(0xA004, {0x99});
    ASSERT_TRUE(model.Accept(find));
    model.Find();
    EXPECT_EQ(model.m_findState, CCopyFindModel::fsShown);
    model.Replace();
    EXPECT_EQ(Told(), (std::vector<std::string>{"Replacement string is empty"}));
    EXPECT_EQ(At(0xA004, 1), ByteString{0x99});
}

TEST_F(CopyFindModel, CompareStopsAtEachDifferenceAcrossChunks) {
    ByteString same(0x200, 0x5A);
    Bytes(0xA000, same);
    Bytes(0xB000, same);
    Bytes(0xB12C, {0x00});  // 300 bytes in: the second chunk
    Bytes(0xB1FF, {0x01});  // the last byte of the range
    ASSERT_TRUE(model.Accept(Make(CCopyFindModel::mCompare, spaceCpu, "A000", "A200")));
    model.Compare();
    ASSERT_EQ(shown.size(), 1u);
    // The address shown is on the source side: the difference at >B12C is reported as >A12C.
    EXPECT_EQ(shown[0].address, 0xA12C);
    model.Compare();  // "Compare again"
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].address, 0xA1FF);
    // The last difference was the final byte of the range, so going on after it finds nothing more
    // and the walk ends with its message.
    model.Compare();
    EXPECT_EQ(Told(), (std::vector<std::string>{"Exact match"}));

    // A destination no device answers differs at its first address.
    ASSERT_TRUE(model.Accept(Make(CCopyFindModel::mCompare, spaceCpu, "A000", "A010", "4000")));
    model.Compare();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].address, 0xA000);
    EXPECT_TRUE(Told().empty());
}

// In hex, blanks separate bytes and digits pair from the left, a leftover digit making a byte of
// its own: "a0B1c" gives A0, B1, 0C. The biased format adds >60 to the character code: "A" is >41
// + >60 = >A1.
TEST_F(CopyFindModel, PatternsInTheirThreeFormats) {
    struct Case {
        const char* text;
        int format;
        ByteString bytes;
    } cases[] = {
        {"0 1", CCopyFindModel::fHex, {0x00, 0x01}},
        {"a0B1c", CCopyFindModel::fHex, {0xA0, 0xB1, 0x0C}},
        {"A", CCopyFindModel::fBiased, {0xA1}},
        {"Hi", CCopyFindModel::fAscii, {'H', 'i'}},
        {"", CCopyFindModel::fHex, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CCopyFindModel::ParsePattern(c.text, c.format), c.bytes) << c.text;
}

TEST_F(CopyFindModel, FindAgainGoesOnAfterAMatchAtTheRangeEnd) {
    Bytes(0xA000, ByteString(0x20, 0));
    // The match fills the last two bytes before the bound >A010. It is written once, yet found
    // under page 0 and under page 1.
    Bytes(0xA00E, {0x12, 0x34});
    Choices c = Make(CCopyFindModel::mFind, spaceCpu, "A000", "A010");
    c.pagesFrom = "0";
    c.pagesTo = "1";
    c.findText = "1234";
    ASSERT_TRUE(model.Accept(c));
    model.Find();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].address, 0xA00E);
    EXPECT_EQ(shown[0].page, 0);
    model.Find();  // the next page, from the start of the range
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].address, 0xA00E);
    EXPECT_EQ(shown[1].page, 1);
    model.Find();
    EXPECT_EQ(Told(), (std::vector<std::string>{"Not found"}));
    EXPECT_EQ(model.m_findState, CCopyFindModel::fsNone);

    // "All CRUs" walks the cards at >1000 to >1F00 and ends on the last.
    Choices all = Make(CCopyFindModel::mFind, spaceCpu, "4000", "4010");
    // Index 29 is "All CRUs" in the source list. Accept turns it into a walk over entries 13 to
    // 28, sixteen cards.
    all.src.device = 29;
    all.findText = "AA";
    ASSERT_TRUE(model.Accept(all));
    EXPECT_EQ(model.m_srcDevice, 13);
    EXPECT_EQ(model.m_lastDevice, 28);
    model.Find();
    // One past m_lastDevice, which is also the index "All CRUs" has in the list.
    EXPECT_EQ(model.m_srcDevice, 29);
    EXPECT_EQ(Told(), (std::vector<std::string>{"Not found"}));
}

TEST_F(CopyFindModel, ReplaceAllLoopsToTheEndWithALongerSubstitute) {
    Bytes(0xA000, ByteString(0x40, 0x11));
    Choices c = Make(CCopyFindModel::mFind, spaceCpu, "A000", "A020");
    c.findText = "11";
    c.substText = "11 22";  // holds the pattern: its own output is not replaced again
    ASSERT_TRUE(model.Accept(c));
    model.Find();
    ASSERT_EQ(model.m_findState, CCopyFindModel::fsShown);
    // A substitute overwrites in place and shifts nothing. The write at >A000 puts >22 over the
    // >11 at >A001, so the next match is at >A002, and the last write, at >A01E, ends just inside
    // the range.
    model.ReplaceAll();
    EXPECT_EQ(Told(), (std::vector<std::string>{"Not found"}));
    EXPECT_EQ(model.m_findState, CCopyFindModel::fsNone);
    // Every match in turn, searched after the matched byte: 11 22 at each even address
    // is left by the write before it, whose 22 the next search steps over.
    ByteString expect;
    for (int i = 0; i < 0x10; ++i) expect.insert(expect.end(), {0x11, 0x22});
    EXPECT_EQ(At(0xA000, 0x20), expect);
    EXPECT_EQ(At(0xA020, 1), ByteString{0x11});  // the range ends at >A020
    // One per match, 32 bytes taken two at a time; the first was shown by Find itself.
    EXPECT_EQ(shown.size(), 16u);
}

TEST_F(CopyFindModel, ReplaceAllOverTheWhole32kNeedsNoDeepStack) {
    // The high part of the 32K expansion, >6000 bytes, each a match of its own.
    Bytes(0xA000, ByteString(0x6000, 0));
    // The upper bound is exclusive, so taking in >FFFF needs the five-digit value >10000.
    Choices c = Make(CCopyFindModel::mFind, spaceCpu, "A000", "10000");
    c.findText = "00";
    c.substText = "E5";
    ASSERT_TRUE(model.Accept(c));
    model.Find();
    // There are 24576 matches, so a nested call for each of them could exhaust the stack.
    model.ReplaceAll();
    EXPECT_EQ(At(0xFFFF, 1), ByteString{0xE5});
    EXPECT_EQ(At(0xA000, 0x6000), ByteString(0x6000, 0xE5));
    EXPECT_EQ(Told(), (std::vector<std::string>{"Not found"}));
}

TEST_F(CopyFindModel, WritesIntoVdpMemoryMarkTheScreenChanged) {
    // The lines below dereference m_vdp, so a console without one must leave here.
    if (!w.S().m_vdp) GTEST_SKIP() << "no VDP in this console";
    w.S().m_vdp->m_screenChanged = 0;
    Choices c = Make(CCopyFindModel::mCopy, spaceCpu, "A000", "A008", "0300");
    c.dst.space = spaceVdp;
    // Make filled the destination for CPU space; its lists must be rebuilt for VDP before Accept
    // reads them.
    model.FillDestination(c);
    ASSERT_TRUE(model.Accept(c));
    model.Copy();
    EXPECT_NE(w.S().m_vdp->m_screenChanged, 0);
}

}  // namespace
