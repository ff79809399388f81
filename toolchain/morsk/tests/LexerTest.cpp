#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolchain/morsk/Lexer.h"

namespace morsk {
namespace {

// The tokens of a line as "kind:text=value" words, blanks included.
std::string Tokens(const std::string& line, std::uint16_t options = OPT_LABEL_COLON) {
    static const char* const kNames[] = {"comment", "blank", "num", "str", "file", "prefix",
                                         "id", "label", "kw", "op", "other", "end"};
    CLexer lx;
    lx.Start(line, options);
    std::string out;
    for (;;) {
        const Token& t = lx.Next();
        if (t.kind == TokKind::End) break;
        if (!out.empty()) out += ' ';
        out += std::string(kNames[static_cast<int>(t.kind)]) + ":" + t.text;
        if (t.kind == TokKind::Number || t.kind == TokKind::String) out += "=" + std::to_string(t.value);
    }
    return out;
}

struct LexCase {
    const char* line;
    std::uint16_t options;
    const char* tokens;
};

class Lexing : public ::testing::TestWithParam<LexCase> {};

TEST_P(Lexing, CutsTheLine) { EXPECT_EQ(Tokens(GetParam().line, GetParam().options), GetParam().tokens); }

constexpr std::uint16_t kDefault = OPT_LABEL_COLON;

const LexCase kCases[] = {
    // numbers in their notations
    {"0x1F >1F 31", kDefault, "num:0x1F=31 num:>1F=31 num:31=31"},
    {"017 0b101 019", kDefault, "num:017=15 num:0b101=5 num:01=1 num:9=9"},
    {"12U 3.5 1e-2f", kDefault, "num:12U=12 num:3.5=3 num:1e-2f=1"},
    // ">" and a hexadecimal digit make a number, with blanks it is a comparison
    {"A>B", kDefault, "id:A num:>B=11"},
    {"A > B", kDefault, "id:A op:> id:B"},
    {"A>=B<<2", kDefault, "id:A op:>= id:B op:<< num:2=2"},
    // characters, strings and escapes
    {"'AB'", kDefault, "num:AB=16706"},
    {"\"a\\x41\\n\"", kDefault, "str:aA\n=3"},
    {"'AB'", OPT_QUOTE_STRINGS, "str:AB=2"},
    // prefixes, labels, keywords
    {"V@>300 g*X", kDefault, "prefix:V op:@ num:>300=768 prefix:G op:* id:X"},
    {"LAB: .define X", kDefault, "label:LAB kw:.define id:X"},
    {"LAB CLR", 0, "label:LAB id:CLR"},
    {" LAB CLR", 0, "id:LAB id:CLR"},
    {"LAB CLR", kDefault, "id:LAB id:CLR"},
    // comments: ";" anywhere, "*" as the first token only
    {"* all of it", kDefault, "comment:* all of it"},
    {"  CLR *>8310 ; note", kDefault, "id:CLR op:* num:>8310=33552 comment:; note"},
    // blanks become tokens with -Oc
    {"ADD 1,@2 note", OPT_BLANK_COMMENT | kDefault, "id:ADD blank:  num:1=1 op:, op:@ num:2=2 blank:  id:note"},
    {"a||b !x ?", kDefault, "id:a op:|| id:b op:! id:x other:?"},
};

INSTANTIATE_TEST_SUITE_P(Tokens, Lexing, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace morsk
