/*
 * Turns hexadecimal text typed into option fields into settings and back again. COptionsFields
 * works on the COptions it was constructed with: the Activate calls fill m_text from the settings,
 * while FieldLeft takes a typed text, updates the setting and rewrites the text. The tests
 * therefore look at both the options object and m_text.
 */
#include "kelvo/engine/OptionsPages.h"

#include <gtest/gtest.h>

namespace {

using F = COptionsFields;

TEST(OptionsPages, DefaultTexts) {
    COptions o;
    F f(o);
    f.ActivateExecute();
    f.ActivateRemote();
    EXPECT_EQ(f.m_text[F::walkSpeed], "0003");
    EXPECT_EQ(f.m_text[F::jogSimulation], "1770");
    EXPECT_EQ(f.m_text[F::jogRemote], "003C");
    EXPECT_EQ(f.m_text[F::breakpointXop], "1");
    EXPECT_EQ(f.m_text[F::hookLocation], "A000");
    EXPECT_EQ(f.m_text[F::hookWorkspace], "A180");
    EXPECT_EQ(f.m_text[F::timeout], "00000000");
}

// The walk field shows 1000 divided by the delay, in whole numbers. Typing 190 means 400, so the
// delay becomes 1000 / 400 = 2, and the field then shows 1000 / 2 = 500, which is 01F4.
TEST(OptionsPages, TypedFields) {
    struct Case {
        F::Field field;
        const char* typed;
        // A pointer to an int member cannot name the 16-bit hook settings, so those have their own
        // test below.
        int COptions::*setting;
        int value;
        const char* text;
    } const cases[] = {
        {F::walkSpeed, "A", &COptions::m_walkDelay, 100, "000A"},
        {F::walkSpeed, "3E8", &COptions::m_walkDelay, 1, "03E8"},
        // Outside 1 to 1000 the delay is kept in range instead of dividing by zero, and
        // the field shows the speed in effect.
        {F::walkSpeed, "0", &COptions::m_walkDelay, 1000, "0001"},
        {F::walkSpeed, "3E9", &COptions::m_walkDelay, 1, "03E8"},
        {F::walkSpeed, "1000", &COptions::m_walkDelay, 1, "03E8"},
        {F::walkSpeed, "190", &COptions::m_walkDelay, 2, "01F4"},
        // Negative over 32 bits sets nothing, and the field shows the setting again.
        {F::walkSpeed, "-1", &COptions::m_walkDelay, 333, "0003"},
        {F::jogSimulation, "~0", &COptions::m_jogSimulation, 6000, "1770"},
        {F::jogRemote, "-1", &COptions::m_jogRemote, 60, "003C"},
        {F::timeout, "-1", &COptions::m_timeout, 0, "00000000"},
        {F::timeout, "~0", &COptions::m_timeout, 0, "00000000"},
        {F::walkSpeed, "zz", &COptions::m_walkDelay, 333, "0003"},
        {F::jogSimulation, "1", &COptions::m_jogSimulation, 1, "0001"},
        {F::jogRemote, "0", &COptions::m_jogRemote, 0, "0000"},
        {F::breakpointXop, "1F", &COptions::m_breakpointXop, 0xF, "F"},
        {F::timeout, "12345678", &COptions::m_timeout, 0x12345678, "12345678"},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so input that sets nothing must leave the default.
        COptions o;
        F f(o);
        f.ActivateExecute();
        f.ActivateRemote();
        f.FieldLeft(c.field, c.typed);
        EXPECT_EQ(o.*c.setting, c.value) << c.typed;
        EXPECT_EQ(f.m_text[c.field], c.text) << c.typed;
    }
}

TEST(OptionsPages, HookFieldsKeepSixteenBits) {
    COptions o;
    F f(o);
    f.ActivateRemote();
    f.FieldLeft(F::hookLocation, "12345");
    EXPECT_EQ(o.m_hookLocation, 0x2345);
    EXPECT_EQ(f.m_text[F::hookLocation], "2345");
    f.FieldLeft(F::hookWorkspace, "-2");
    EXPECT_EQ(o.m_hookWorkspace, 0xA180) << "negative over 32 bits sets nothing";
    EXPECT_EQ(f.m_text[F::hookWorkspace], "A180");
    for (const char* typed : {"-1", "~0"}) {
        // The value to keep is the 2345 stored above, not the default A000.
        f.FieldLeft(F::hookLocation, typed);
        EXPECT_EQ(o.m_hookLocation, 0x2345) << typed;
        EXPECT_EQ(f.m_text[F::hookLocation], "2345") << typed;
    }
}

TEST(OptionsPages, ZeroWalkDelayShowsTheFastestSpeed) {
    COptions o;
    // Set directly, since a typed 0 gives a delay of 1000. The text must come out as for a delay
    // of 1, without dividing by zero.
    o.m_walkDelay = 0;
    F f(o);
    f.ActivateExecute();
    EXPECT_EQ(f.m_text[F::walkSpeed], "03E8");
}

}  // namespace
