/*
 * Pins the results of the number parsers and the bit layouts of the address and key types with
 * literal expectations. GetNumber is reached by two routes: a parameterised table, one test per
 * row, that compares value, text and write-back, and case lists walked by ExpectForms, which hold
 * variant and width still and vary the typed text. ParseNumber is run on one string that it
 * rewrites, and PlainHexWord on lists of text and expected word. The tests share no changing
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "kelvo/common/Number.h"
#include "kelvo/common/Types.h"

namespace {

using V = NumberVariant;

// One call of GetNumber and its expected outcome. The first five members are the arguments in the
// order of the call, the last three the fields of the NumberField that comes back.
struct Row {
    V variant;
    const char* typed;
    const char* before;  // the field's text before the edit
    int width;
    // Clear means the typed text takes the place of the restore text: an unreadable "G" then stays
    // "G" instead of going back to "0010".
    bool update;
    // The number before it is cut to the field: "1234" at width 2 expects 0x1234 here, but "34" in
    // shown.
    std::int32_t value;
    const char* shown;
    bool writeBack;
};

// GoogleTest finds this operator through Row's namespace and prints it for a failing row;
// otherwise it would dump the struct's bytes. The variant appears as its position in
// NumberVariant, counted from 0 for CardPage.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "variant " << static_cast<int>(r.variant) << " typed '" << r.typed << "' width "
              << r.width;
}

class GetNumberTable : public ::testing::TestWithParam<Row> {};

// The three results are checked separately because none follows from the others. In a Memory
// window field "cur" and "any" both give -2 and differ only in the text, while an empty
// device-page field and an unreadable one both give -1 and differ in text and write-back.
TEST_P(GetNumberTable, ValueTextAndWriteBack) {
    const Row& r = GetParam();
    NumberField f = GetNumber(r.variant, r.typed, r.before, r.width, r.update);
    EXPECT_EQ(f.value, r.value);
    EXPECT_EQ(f.text, r.shown);
    EXPECT_EQ(f.writeBack, r.writeBack);
}

// A row reads as input, then outcome. With "FFF" at width 3 the value stays 0xFFF while the text
// becomes "7FF", since three digits show 11 bits; "abc" likewise shows 0xABC & 0x7FF, which is
// "2BC". In the 16-bit variants a minus subtracts from 0x10000 without masking, so "-0" gives
// 0x10000 and shows "0000". Key word results depend on the variant: "Any" is -2 in the Memory
// window, -1 in the Disassembly window and -3 in the Edit-breakpoint dialog.
const Row kRows[] = {
    // Device-page variant: hexadecimal, decimal with a full stop, widths and masks.
    {V::CardPage, "1f", "0000", 4, true, 0x1F, "001F", true},
    {V::CardPage, ">1F", "0000", 4, true, 0x1F, "001F", true},
    {V::CardPage, "12.", "0000", 4, true, 12, "000C", true},
    {V::CardPage, "10.5", "0000", 4, true, 10, "000A", true},
    {V::CardPage, "1234", "00", 2, true, 0x1234, "34", true},
    {V::CardPage, "FFF", "000", 3, true, 0xFFF, "7FF", true},
    {V::CardPage, "12345", "00000", 5, true, 0x12345, "12345", true},
    {V::CardPage, "1234", "00000000", 8, true, 0x1234, "00001234", true},
    {V::CardPage, "1234", "x", 6, true, 0x1234, "1234", true},
    {V::CardPage, "-1", "0000", 4, true, -1, "FFFF", true},
    {V::CardPage, "~0", "0000", 4, true, -1, "FFFF", true},
    {V::CardPage, "", "0010", 4, true, -1, "", false},
    {V::CardPage, "   ", "0010", 4, true, -1, "", false},
    {V::CardPage, "G", "0010", 4, true, -1, "0010", true},
    {V::CardPage, "G", "0010", 4, false, -1, "G", false},  // update clear: the caller's text
    {V::CardPage, "5G", "0010", 4, true, 5, "0005", true},
    {V::CardPage, "FFFFFFFF", "00000010", 8, true, -1, "00000010", true},
    {V::CardPage, "  >1F", "0000", 4, true, 0x1F, "001F", true},
    {V::CardPage, "> 1F", "0000", 4, true, 0x1F, "001F", true},
    {V::CardPage, "->5", "0010", 4, true, -1, "0010", true},
    {V::CardPage, "0x2A", "0000", 4, true, 0x2A, "002A", true},
    // Options variant: an empty field is restored; width 5 stays as typed.
    {V::Options, "", "0010", 4, true, -1, "0010", true},
    {V::Options, "12345", "0", 5, true, 0x12345, "12345", true},
    {V::Options, "abc", "0", 3, true, 0xABC, "2BC", true},
    // Custom monitor dialog: always exchanges, empty gives -1 without writing.
    {V::Monitor, "", "0010", 4, true, -1, "", false},
    {V::Monitor, "1ff", "000", 3, false, 0x1FF, "1FF", true},
    // 16-bit variants: negate within 16 bits, the result unmasked.
    {V::RegView, "-1", "0000", 4, true, 0xFFFF, "FFFF", true},
    {V::RegView, "-0", "0000", 4, true, 0x10000, "0000", true},
    {V::RegView, "~1234", "0000", 4, true, 0xEDCB, "EDCB", true},
    {V::RegView, "", "83E0", 4, true, -1, "83E0", true},
    {V::RegView, "G", "83E0", 4, true, -1, "83E0", true},
    {V::GplView, "1234", "00", 2, true, 0x1234, "34", true},
    {V::GplView, "1234", "0000", 4, true, 0x1234, "1234", true},
    {V::ParseNumber, "Curr", "Curr", 4, true, 0xC, "000C", false},
    {V::ParseNumber, "Auto", "Auto", 4, true, 0xA, "000A", false},
    {V::ParseNumber, "10000", "10000", 4, true, 0x10000, "0000", false},
    {V::ParseNumber, "xyz", "xyz", 4, true, -1, "xyz", false},
    // Breakpoints window: never rewritten; an unreadable text keeps its trimmed form.
    {V::BpView, "  G", "0000", 4, true, -1, "G", false},
    {V::BpView, " 1f", "0000", 4, true, 0x1F, "1f", false},
    {V::BpView, "", "0000", 4, true, -1, "", false},
    // Key words.
    {V::MemView, "cur", "0000", 4, true, -2, "Curr", true},
    {V::MemView, "current", "0000", 4, false, -2, "Curr", true},
    {V::MemView, "Curr", "0000", 4, true, -2, "Curr", true},
    {V::MemView, "any", "0000", 4, true, -2, "Any", true},
    {V::MemView, "a0", "0000", 4, true, 0xA0, "00A0", true},
    {V::AssmView, "curr", "0000", 4, true, -1, "Curr", true},
    {V::AssmView, "Any", "0000", 4, true, -1, "Any", true},
    {V::BreakpointDlg, "any current", "0000", 4, true, -3, "Any", true},
    {V::BreakpointDlg, "Curr", "0000", 4, true, -2, "Current", true},
    {V::CruSetup, "None", "1300", 4, true, -1, "none", true},
    {V::CruSetup, "no", "1300", 4, true, -1, "none", true},
    {V::CruSetup, "1100", "1300", 4, true, 0x1100, "1100", true},
};

// Test names end in the row's index, counted from 0, so a row inserted in the middle renumbers
// those behind it.
INSTANTIATE_TEST_SUITE_P(Variants, GetNumberTable, ::testing::ValuesIn(kRows));

// A typed text with its expected value and text; variant, width and restore text are fixed by
// ExpectForms.
struct FormCase {
    const char* what;
    const char* typed;
    std::int32_t value;
    // "00000010" here means that the old text was put back, so no case should type a number that
    // reads as 0x10, or the two outcomes would look alike.
    const char* shown;  // in a width-8 device-page field that showed 00000010
};

// Takes a pointer pair because the case lists differ in length. Expectations do not stop the loop,
// so one run reports all the failing forms, labelled by what.
void ExpectForms(const FormCase* begin, const FormCase* end) {
    for (const FormCase* c = begin; c != end; ++c) {
        // Width 8 shows all 32 bits, so the text reveals what a narrower field would cut off.
        const NumberField f = GetNumber(V::CardPage, c->typed, "00000010", 8, true);
        EXPECT_EQ(f.value, c->value) << c->what;
        // The value alone cannot tell a failure from a number that equals kNoNumber: "G" and
        // "+-1." would both give -1, but the first restores "00000010" and the second shows
        // "FFFFFFFF".
        EXPECT_EQ(f.text, c->shown) << c->what;
    }
}

// Every form of a typed number that fits its 32 bits, hexadecimal and decimal: what the
// scan takes in front of the digits, where it stops, and what "-1" means.  These results
// are what the fields have always given and must not move.
TEST(GetNumber, EveryFormOfANumberThatFitsIn32Bits) {
    // The scan stops at the first character it cannot use and keeps what it has: "00x5" gives 0,
    // because the x counts as a prefix only behind a single leading zero. A full stop selects
    // decimal, so "0x1F." stops at the x with 0 and "1F." stops at the F with 1. A second sign is
    // still taken, so "+-5" is -5 and "--5" is 5, but a third leaves no number.
    const FormCase cases[] = {
        {"hex digits", "1f", 0x1F, "0000001F"},
        {"prefix", "0x1F", 0x1F, "0000001F"},
        {"prefix alone", "0x", 0, "00000000"},
        {"prefix and junk", "0xG", 0, "00000000"},
        {"prefix after a digit", "00x5", 0, "00000000"},
        {"TI marker and prefix", ">0X1f", 0x1F, "0000001F"},
        {"minus and prefix", "-0x5", -5, "FFFFFFFB"},
        {"blank after minus", "- 5", -5, "FFFFFFFB"},
        {"minus after plus", "+-5", -5, "FFFFFFFB"},
        {"two minus signs", "--5", 5, "00000005"},
        {"invert minus one", "~-1", -1, "00000010"},
        {"two plus signs", "++5", 5, "00000005"},
        {"three signs", "+++5", -1, "00000010"},
        {"marker alone", ">", -1, "00000010"},
        {"sign alone", "+", -1, "00000010"},
        {"blanks and junk behind", " \t1F G", 0x1F, "0000001F"},
        {"largest 32-bit value", "FFFFFFFF", -1, "00000010"},
        {"largest 32-bit value and junk", "FFFFFFFFG", -1, "FFFFFFFF"},
        {"minus the largest 32-bit value", "-FFFFFFFF", -1, "00000010"},
        {"sign bit", "80000000", INT32_MIN, "80000000"},
        {"many leading zeros", "00000000000000000000001234", 0x1234, "00001234"},
        {"decimal", "12.", 12, "0000000C"},
        {"decimal and a second full stop", "1.2.3", 1, "00000001"},
        {"decimal minus", "-12.", -12, "FFFFFFF4"},
        {"decimal second minus", "+-12.", -12, "FFFFFFF4"},
        {"decimal without digits", ".5", -1, "00000010"},
        {"decimal stops at a prefix", "0x1F.", 0, "00000000"},
        {"decimal stops at a hex digit", "1F.", 1, "00000001"},
        {"largest int", "2147483647.", INT32_MAX, "7FFFFFFF"},
        {"smallest int", "+-2147483648.", INT32_MIN, "80000000"},
        {"decimal minus one", "+-1.", -1, "FFFFFFFF"},
    };
    ExpectForms(std::begin(cases), std::end(cases));
}

// A number too long for 32 bits is still a number: the field takes its lower 32 bits, as
// it takes the lower digits of one longer than it shows; all ones is no number, as ever.
TEST(GetNumber, ANumberTooLongFor32BitsGivesItsLower32Bits) {
    // The expected values are the number modulo 2 to the 32nd. Twenty nines are hexadecimal
    // 56BC75E2D630FFFFF, whose lower 32 bits are 630FFFFF; the negative form is the two's
    // complement of that, 9CF00001. Decimal 2147483648 is 80000000 and so comes back as INT32_MIN.
    const FormCase cases[] = {
        {"nine digits", "123456789", 0x23456789, "23456789"},
        {"twenty-one digits", "123456789ABCDEF012345", static_cast<std::int32_t>(0xEF012345u), "EF012345"},
        {"past 64 bits, zero below", "100000000000000000000", 0, "00000000"},
        {"past 64 bits, all ones below", "1FFFFFFFFFFFFFFFFFFFF", -1, "00000010"},
        {"past 64 bits, negated", "-10000000000000000001", -1, "FFFFFFFF"},
        {"decimal past 64 bits", "99999999999999999999.", 0x630FFFFF, "630FFFFF"},
        {"decimal past 64 bits, negative", "+-99999999999999999999.", static_cast<std::int32_t>(0x9CF00001u),
         "9CF00001"},
        {"decimal one past int", "2147483648.", INT32_MIN, "80000000"},
    };
    ExpectForms(std::begin(cases), std::end(cases));
    // The 16-bit variants also keep 32 bits in the value and cut only the text: the last eight
    // digits are 7890ABCD, the field shows the last four.
    const NumberField f = GetNumber(V::RegView, "12345678901234567890ABCD", "83E0");
    EXPECT_EQ(f.value, 0x7890ABCD);
    EXPECT_EQ(f.text, "ABCD");
}

// One string serves all three calls, being set anew before the second and third, since a
// successful call replaces it.
TEST(ParseNumber, RewritesTheTextInPlace) {
    std::string t = "Curr";
    // The scan takes the C as a digit and stops at the u.
    EXPECT_EQ(ParseNumber(t), 0x000C);
    EXPECT_EQ(t, "000C");
    // Blank, marker and sign are accepted in this order; the minus negates within 16 bits, so the
    // value is 0x10000 - 1.
    t = " >-1";
    EXPECT_EQ(ParseNumber(t), 0xFFFF);
    EXPECT_EQ(t, "FFFF");
    // The n is no hexadecimal digit, so nothing is read and the text has to survive unchanged.
    t = "nothing";
    EXPECT_EQ(ParseNumber(t), -1);
    EXPECT_EQ(t, "nothing");
}

TEST(KeyTypes, DeviceSlotsAndGromDevices) {
    // Slot 13 gives (13 + 3) & 15 = 0 and slot 28 gives 15, the two ends of the range of bases in
    // steps of 0x100.
    EXPECT_EQ(device::CruBaseOf(13), 0x1000);
    EXPECT_EQ(device::CruBaseOf(28), 0x1F00);
    // From 0x1000 up the number is itself the base and is returned as it is.
    EXPECT_EQ(device::CruBaseOf(0x1300), 0x1300);
    EXPECT_EQ(device::CruBaseOf(device::Console), -1);
    // GROM device 1 is the p-code card, number 7, so device 2 is 8.
    EXPECT_EQ(device::FromGromDevice(2), device::Console);
}

TEST(KeyTypes, TypedAddressFields) {
    TypedAddress cpu = TypedAddress::Cpu(0x6000, device::Cartridge, 3);
    // Page 3 in bits 20 to 30, device 9 in bits 16 to 19, then the address: 0x00300000 +
    // 0x00090000 + 0x6000.
    EXPECT_EQ(cpu.raw, 0x00396000u);
    EXPECT_EQ(cpu.kind(), TypedAddress::Kind::Cpu);
    EXPECT_TRUE(TypedAddress::Cpu(0xA000).anyPage());
    // Device 0 sets the any-device bit, but a given port base leaves the any-port bit clear. The
    // top nibble becomes 9, which kind() must still take for GROM.
    TypedAddress g = TypedAddress::Grom(0x6000, 0, 0x9800);
    EXPECT_EQ(g.kind(), TypedAddress::Kind::Grom);
    EXPECT_TRUE(g.anyDevice());
    EXPECT_FALSE(g.anyPort());
    // Ports lie four apart: (0x9804 & 0x3FC) / 4 is 1.
    EXPECT_EQ(TypedAddress::Grom(0x6000, 8, 0x9804).portIndex(), 1);
    EXPECT_EQ(TypedAddress::Vdp(0x0800).kind(), TypedAddress::Kind::Vdp);
    EXPECT_EQ(TypedAddress::CruIn(0x10).kind(), TypedAddress::Kind::CruIn);
    EXPECT_EQ(TypedAddress::CruOut(0x10).raw, 0xE0000010u);
}

// These keys resemble TypedAddress but are packed differently: any page is 12 bits of ones instead
// of 11, and GROM keys do not set bit 31. The raw words are spelled out so that a shifted field
// shows up at once.
TEST(KeyTypes, BreakpointKeyLayouts) {
    EXPECT_EQ(BreakpointKey::Cpu(0x6001).raw, 0xFFF06000u);  // even, any device, any page
    EXPECT_EQ(BreakpointKey::Cpu(0x6000, device::Cartridge, 2).raw, 0x00296000u);
    // Device 8 and port index 0 leave all the any bits clear.
    EXPECT_EQ(BreakpointKey::Grom(0x6000, 8, 0x9800).raw, 0x00086000u);
    // With device and port left at their defaults, all three any bits must be set together.
    BreakpointKey any = BreakpointKey::Grom(BreakpointKey::kAnyAddress);
    EXPECT_EQ(any.raw & (BreakpointKey::kGromAnyAddress | BreakpointKey::kGromAnyPort |
                         BreakpointKey::kGromAnyDevice),
              BreakpointKey::kGromAnyAddress | BreakpointKey::kGromAnyPort |
                  BreakpointKey::kGromAnyDevice);
    // Any port also fills the index with ones, in bits 20 to 27, just below the any-device bit.
    EXPECT_EQ(any.portIndex(), 0xFF);
    // VDP addresses are cut to 14 bits; only 0xFFFF is exempt, as it stands for any address.
    EXPECT_EQ(BreakpointKey::Vdp(0x7FFF).raw, 0x3FFFu);
    EXPECT_EQ(BreakpointKey::RemotePc(0xA003).raw, 0xA002u);
}

// What a window reads back from a value it showed: one number and nothing behind it.
TEST(PlainHexWord, OneNumberAndNothingBehindIt) {
    // Unlike GetNumber, this reader refuses a text with anything behind the number, even one
    // blank. "FFFF" gives 65535, which stays distinct from the -1 for a refusal because the result
    // is an int.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"1F", 0x1F}, {"  a0", 0xA0}, {"12345", 0x2345}, {"FFFF", 0xFFFF},
        {"", -1},     {"12 ", -1},    {"12x", -1},       {"Curr", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(PlainHexWord(c.text), c.value) << '"' << c.text << '"';
}

// Every form a value shown or typed back can take whose number fits in 32 bits: blanks
// and a sign in front, a "0x" prefix, nothing or anything behind.  These results are
// the windows' reading of their own fields and must not move.
TEST(PlainHexWord, EveryFormOfANumberThatFitsIn32Bits) {
    // Only one sign is taken and the digits or the prefix must follow it directly, so "+-1" and "-
    // 1" fail here although a device-page field reads both forms. "-0X1F" is 0x10000 - 0x1F =
    // 0xFFE1, and "-0" is masked back to 0. The literal with the byte A0 is split in two, since
    // the 1 would otherwise be read as part of the hexadecimal escape.
    const struct {
        const char* what;
        const char* text;
        int value;
    } cases[] = {
        {"empty", "", -1},
        {"blanks only", " \t", -1},
        {"TI marker", ">", -1},
        {"TI marker before digits", ">1F", -1},
        {"prefix alone", "0x", 0},
        {"upper-case prefix alone", "0X", 0},
        {"prefix after a blank", " 0x", 0},
        {"prefix and digits", "0x1F", 0x1F},
        {"upper-case prefix, lower-case digits", "0X1f", 0x1F},
        {"prefix and junk", "0xg", -1},
        {"prefix and a blank", "0x ", -1},
        {"prefix and a sign", "0x-1", -1},
        {"a second prefix", "0x0x1", -1},
        {"prefix after a digit", "00x1", -1},
        {"x without 0", "x1", -1},
        {"plus alone", "+", -1},
        {"minus alone", "-", -1},
        {"plus", "+1", 1},
        {"blank and plus", " +1", 1},
        {"minus", "-1", 0xFFFF},
        {"minus zero", "-0", 0},
        {"minus and prefix", "-0X1F", 0xFFE1},
        {"minus and prefix alone", "-0x", 0},
        {"plus and prefix", "+0x10", 0x10},
        {"two signs", "+-1", -1},
        {"two minus signs", "--1", -1},
        {"blank after minus", "- 1", -1},
        {"blank after plus", "+ 1", -1},
        {"leading blank", " 1F", 0x1F},
        {"leading tab and line feed", "\t\n1F", 0x1F},
        {"leading vertical tab, form feed, return", "\v\f\r1F", 0x1F},
        {"trailing blank", "1F ", -1},
        {"trailing tab", "1F\t", -1},
        {"trailing return", "1F\r", -1},
        {"zero", "0", 0},
        {"four digits", "1234", 0x1234},
        {"four lower-case digits", "abcd", 0xABCD},
        {"mixed case", "aBcD", 0xABCD},
        {"five digits", "12345", 0x2345},
        {"largest word", "FFFF", 0xFFFF},
        {"one above a word", "10000", 0},
        {"eight digits", "89ABCDEF", 0xCDEF},
        {"largest 32-bit value", "FFFFFFFF", 0xFFFF},
        {"minus the largest 32-bit value", "-FFFFFFFF", 1},
        {"many leading zeros", "000000000000000000001234", 0x1234},
        {"junk behind", "12G", -1},
        {"second number behind", "1 2", -1},
        {"comma behind", "12,", -1},
        {"letter only", "G", -1},
        {"key word", "Curr", -1},
        {"byte above ASCII before", "\xA0" "1", -1},
        {"byte above ASCII behind", "1\xA0", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(PlainHexWord(c.text), c.value) << c.what;
}

// A number too long for any integer is still one number with nothing behind it: the
// windows take its lower 16 bits, as they take those of a shorter one.
TEST(PlainHexWord, ANumberTooLongForAnIntegerGivesItsLowerSixteenBits) {
    // The lengths step past 32 and then 64 bits, so neither a clamped nor a failed conversion
    // would pass: "10000000000000000" must give 0, not FFFF. Negation acts on the lower bits,
    // where twenty F digits behind a minus leave 1. Length does not relax the ending: a trailing x
    // or blank still gives -1.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"123456789", 0x6789},
        {"100000000", 0},
        {"FFFFFFFFFFFFFFFF", 0xFFFF},
        {"10000000000000000", 0},
        {"FFFFFFFFFFFFFFFFFFFF", 0xFFFF},
        {"10000000000000000000", 0},
        {"12345678901234567890ABCD", 0xABCD},
        {"0x10000000000000000000", 0},
        {"-10000000000000000001", 0xFFFF},
        {"-FFFFFFFFFFFFFFFFFFFF", 1},
        {" 0000000000000000000000000000000000000000FFFFFFFFFFFFFFFFFFFF", 0xFFFF},
        {"FFFFFFFFFFFFFFFFFFFFx", -1},
        {"FFFFFFFFFFFFFFFFFFFF ", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(PlainHexWord(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
