/*
 * Checks a freshly built CMnemonicTable: its size, its split over sections 0, 1 and 2, its order,
 * and which entry Find picks for a name in the current section.
 */
#include <gtest/gtest.h>
#include <strings.h>

#include "toolchain/morsk/Mnemonics.h"

namespace morsk {
namespace {

TEST(MnemonicTable, HoldsEveryEntrySortedWithoutRegardToCase) {
    CMnemonicTable table;
    const auto& e = table.Entries();
    ASSERT_EQ(e.size(), 155u);
    int sections[3] = {};
    for (const Mnemonic& m : e) ++sections[m.section];
    EXPECT_EQ(sections[0], 35);
    EXPECT_EQ(sections[1], 102);
    EXPECT_EQ(sections[2], 18);
    // Equal neighbours pass, because one name, such as Bias, can be both a directive and an
    // instruction.
    for (std::size_t i = 1; i < e.size(); ++i)
        EXPECT_LE(strcasecmp(e[i - 1].name, e[i].name), 0) << e[i - 1].name << " " << e[i].name;
}

TEST(MnemonicTable, LookupFollowsTheCurrentSection) {
    CMnemonicTable table;
    const Mnemonic* bias = table.Find("Bias", 1);
    // ASSERT rather than EXPECT: the next line reads through the pointer, so a null must end the
    // test here.
    ASSERT_NE(bias, nullptr);
    EXPECT_EQ(bias->section, 0);  // the directive, never the instruction of that name
    EXPECT_EQ(table.Find("back", 1)->code, 0x04);
    EXPECT_EQ(table.Find("HTEX", 1), nullptr);
    EXPECT_EQ(table.Find("CLR", 2), nullptr);
    ASSERT_NE(table.Find("data", 2), nullptr);  // directives stay available inside FMT
    EXPECT_EQ(table.Find("fend", 2)->code, 0xFB);
    EXPECT_EQ(table.Find("NOPE", 1), nullptr);
}

}  // namespace
}  // namespace morsk
