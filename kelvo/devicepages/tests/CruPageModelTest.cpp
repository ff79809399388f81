// The CRU page: addresses typed or named, the steps, the row labels and the two words.
#include "kelvo/devicepages/CruPageModel.h"
#include "kelvo/devicepages/tests/PageRig.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Types text into the CRU page's fields, calls the handlers behind its buttons and compares the
// resulting addresses, labels, prompts and logged CRU traffic. Reading an address comes first in
// each test, since it sets the base that the labels, steps and word writes start from. Words and
// bits are then sent to the selected systems, and a refused entry shows up as a prompt. Most tests
// build a fresh rig per case, so a base of 0 after a refusal is simply the starting value left
// untouched.
struct AddressCase {
    const char* typed;
    std::uint16_t base;
    const char* shown;
    Log messages;
};

TEST(CruPageModel, AddressesAreNumbersOrDeviceNames) {
    // Numbers are hexadecimal in either case, with or without ">", and come back as four
    // upper-case digits. "HSGPL card" yields >2000, beyond the steps' range, whereas the typed
    // number FFFF is refused.
    const AddressCase cases[] = {
        {"1e00", 0x1E00, "1E00", {}},       {">1300", 0x1300, "1300", {}},
        {"SuperAMS", 0x1E00, "1E00", {}},   {"TMS9901", 0x0000, "0000", {}},
        {"RS232 card", 0x1300, "1300", {}}, {"P-code card", 0x1F00, "1F00", {}},
        {"GramKarte", 0x1700, "1700", {}},  {"Ramdisk", 0x1000, "1000", {}},
        {"HSGPL card", 0x2000, "2000", {}}, {"FFFF", 0x0000, "0000", {"Invalid address"}},
        {"xyz", 0x0000, "0000", {"Invalid address"}},
        {"superams", 0x0000, "0000", {"Invalid address"}},  // names are case-sensitive
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.typed);
        PageRig rig;
        CCruPageModel page(*rig.app);
        page.m_address = c.typed;
        page.OnRead();
        EXPECT_EQ(page.m_cruBase, c.base);
        EXPECT_EQ(page.m_remoteCruBase, c.base);
        EXPECT_EQ(page.m_address, c.shown);
        EXPECT_EQ(rig.Asked(), c.messages);
    }
}

TEST(CruPageModel, EveryNameOfTheListFindsItsCard) {
    PageRig rig;
    CCruPageModel page(*rig.app);
    // Ties the offered list to the lookup: a name added to one and not the other would raise the
    // "Invalid address" prompt here.
    for (const std::string& name : CCruPageModel::AddressList()) {
        SCOPED_TRACE(name);
        page.m_address = name;
        page.OnRead();
        EXPECT_EQ(rig.Asked(), std::vector<std::string>{});
    }
}

TEST(CruPageModel, RowsAreLabelledWithTheBitsInTheirBlock) {
    PageRig rig;
    CCruPageModel page(*rig.app);
    page.m_address = "1320";
    page.OnRead();
    // Two address steps make one bit, counted from the start of the >100 block: >20 / 2 = 16. The
    // last of the 16 rows lies >1E further on, at >133E, and >3E / 2 = 31.
    EXPECT_EQ(page.Labels().at(1883), ">1320   Bit 16");
    EXPECT_EQ(page.Labels().at(1898), ">133E   Bit 31");
}

TEST(CruPageModel, StepsStayInsideTheCruSpace) {
    struct StepCase {
        const char* from;
        int step;
        const char* to;
    };
    // A window covers 16 bits, or >20 addresses, so >1FE0 is the last base that fits. A step that
    // would leave the range is dropped whole, not clamped: >0080 minus >100 stays at >0080 and
    // does not become 0.
    const StepCase cases[] = {{"1E00", 0x100, "1F00"}, {"1F00", 0x100, "1F00"}, {"1FE0", 0x20, "1FE0"},
                              {"1FC0", 0x20, "1FE0"},  {"0080", -0x100, "0080"}, {"0100", -0x100, "0000"},
                              {"0010", -0x20, "0010"}, {"0020", -0x20, "0000"}};
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.from);
        PageRig rig;
        CCruPageModel page(*rig.app);
        page.m_address = c.from;
        page.OnRead();
        page.OnStep(c.step);
        EXPECT_EQ(page.m_address, c.to);
    }
}

TEST(CruPageModel, TheOutputWordGoesToTheRealConsoleAloneWhenSelected) {
    PageRig rig;
    CCruPageModel page(*rig.app);
    // Both systems are selected, so the count of exactly 16 entries further down also proves that
    // the simulation gets no write.
    rig.Select(3);
    page.m_address = "1E00";
    page.OnRead();
    rig.Take();
    // The real console takes the word as single bits, lowest first: 0003 sets >1E00 and >1E02 and
    // resets the other fourteen.
    page.m_outWord = "0003";
    page.OnSetOutWord();
    Log got = rig.Take();
    std::erase_if(got, [](const std::string& e) { return e.rfind("remote T", 0) == 0; });
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got[0], "remote S >1E00");
    EXPECT_EQ(got[1], "remote S >1E02");
    EXPECT_EQ(got[2], "remote R >1E04");
    // Each bit box writes both, the real console first.
    page.m_outBit[4] = true;
    // Bit 4 lies at >1E00 + 2 * 4 = >1E08.
    page.OnCruBitBox(4, 1);
    got = rig.Take();
    std::erase_if(got, [](const std::string& e) { return e.rfind("remote T", 0) == 0; });
    EXPECT_EQ(got, (Log{"remote S >1E08", "sim out >1E08=1"}));
}

TEST(CruPageModel, WordsOnTheSimulation) {
    PageRig rig;
    CCruPageModel page(*rig.app);
    page.m_address = "1E00";
    page.OnRead();
    rig.Take();
    page.m_outWord = "0005";
    page.OnSetOutWord();
    // Unlike the real console, the simulation takes all 16 bits in one write. 5 is binary 101, so
    // afterwards the boxes of bits 0 and 2 are on and that of bit 1 is off.
    EXPECT_EQ(rig.Take(), Log{"sim out >1E00=5/16"});
    EXPECT_TRUE(page.m_outBit[0]);
    EXPECT_FALSE(page.m_outBit[1]);
    EXPECT_TRUE(page.m_outBit[2]);
    page.m_inWord = "zz";
    page.OnSetInWord();
    EXPECT_EQ(rig.Asked(), Log{"Illegal value"});
    // A refused word must prompt without writing anything, so the empty log matters as much as the
    // message.
    EXPECT_EQ(rig.Take(), Log{});
    page.m_inWord = "12";
    page.OnSetInWord();
    EXPECT_EQ(rig.Take(), Log{"sim in >1E00=12/16"});
    // Without the simulation the input word does nothing and is greyed.
    rig.Select(2);
    page.OnSetActive();
    EXPECT_FALSE(page.Enabled(1567));
    // Clears whatever the activation logged, so that the empty log below speaks for the input word
    // alone.
    rig.Take();
    page.OnSetInWord();
    EXPECT_EQ(rig.Take(), Log{});
}

// The word fields read one hexadecimal number at their start, whatever stands behind it,
// and write its lower 16 bits; a longer number than a word, of any length, gives its lower
// 16 bits as well, as the field itself shows them once it loses the focus.
TEST(CruPageModel, AWordIsTheLowerSixteenBitsOfTheNumberItBeginsWith) {
    // A minus sign negates before the cut to 16 bits, so -1 gives FFFF, and so does the long
    // negative number, whose last four digits are 0001. "0xG" still counts as 0 because its
    // leading zero is a digit. Unlike the address field, a word does not accept ">".
    const struct {
        const char* typed;
        const char* written;  // empty: "Illegal value" and nothing written
    } cases[] = {
        {"5", "5"},
        {"0x1f", "1F"},
        {"  abcd", "ABCD"},
        {"12G", "12"},
        {"0xG", "0"},
        {"-1", "FFFF"},
        {"+-1", ""},
        {"12345678", "5678"},
        {"FFFFFFFF", "FFFF"},
        {"", ""},
        {">12", ""},
        {"- 1", ""},
        {"123456789ABCDEF0123456789", "6789"},
        {"-10000000000000000000000001", "FFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PageRig rig;
        CCruPageModel page(*rig.app);
        page.m_address = "1E00";
        page.OnRead();
        rig.Take();
        page.m_outWord = c.typed;
        page.OnSetOutWord();
        const Log asked = rig.Asked();
        const Log writes = rig.Take();
        // An empty expectation selects the refusal branch. A word of zero is written as "0", so
        // the two can't be confused.
        if (*c.written) {
            EXPECT_EQ(asked, Log{});
            EXPECT_EQ(writes, Log{std::string("sim out >1E00=") + c.written + "/16"});
        } else {
            EXPECT_EQ(asked, Log{"Illegal value"});
            EXPECT_EQ(writes, Log{});
        }
    }
}

}  // namespace
