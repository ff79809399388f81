/*
 * Runs whole assemblies on small sources and checks what the preprocessor does with conditions,
 * macros, line ends and includes. The table-driven tests write one source per case, then compare
 * either the lines that -P prints or the error text of a normal run. The Includes tests build
 * several files in the fixture's folder to check search order, the position given in reports and
 * the limit on open files.
 */
#include <gtest/gtest.h>

#include "MorskFixture.h"

namespace morsk::test {
namespace {

// One source and the start of its expected output; the name becomes part of the test name.
struct PreCase {
    const char* name;
    const char* source;
    const char* lines;  // what -P writes before the macro list
};

class Preprocessing : public MorskFixture, public ::testing::WithParamInterface<PreCase> {};

TEST_P(Preprocessing, WritesTheAssemblerLines) {
    WriteFile("src.gpl", GetParam().source);
    RunResult r = Run({"src.gpl", "-P", "-A"});
    // Only the start is compared, because the macro list follows the lines. Output shorter than
    // expected still fails, as substr then returns less text.
    EXPECT_EQ(r.out.substr(0, std::string(GetParam().lines).size()), GetParam().lines) << r.out;
    // The prefix alone would miss an error raised after the expected lines.
    EXPECT_EQ(r.err.find("Erreur"), std::string::npos) << r.err;
}

// Some results differ from what C would give. In OrGivesDecidingOperand, 0 || 3 yields 3 and 2 &&
// 5 yields 5, where C yields 1 for both. In LineEnds, CR LF, a lone CR and LF CR each end one
// line, while CR CR ends two and so leaves an empty line after D. In SelfReferenceStops, A becomes
// A+1 once, and the A inside the result stays as it is.
const PreCase kCases[] = {
    {"IfExpression", ".if 1+2\nA\n.else\nB\n.endif\n", "A\n"},
    {"IfParenthesis", ".if (1)\nA\n.endif\nZ\n", "A\nZ\n"},
    {"ElifAfterTakenBranchIsSkipped", ".if 0\nA\n.elif 1\nB\n.elif 1\nC\n.else\nD\n.endif\n", "B\n"},
    {"ElifAfterTakenIf", ".if 1\nA\n.elif 1\nB\n.else\nC\n.endif\nE\n", "A\nE\n"},
    {"NestedInSkipped", ".if 0\n.if 1\nA\n.endif\nB\n.else\nC\n.endif\n", "C\n"},
    {"IfdefEmptyMacro", ".ifdef X\nA\n.endif\n.define X\n.ifdef X\nB\n.endif\n .ifndef Y\nC\n.endif\n", "B\nC\n"},
    {"DefineInSkippedBranch", ".if 0\n.define X 1\n.endif\n.ifdef X\nA\n.endif\nB\n", "B\n"},
    {"ValuesAreRescanned", ".define A B\n.define B 5\n  DATA A\n", "  DATA 5\n"},
    {"SelfReferenceStops", ".define A A+1\n  DATA A\n", "  DATA A+1\n"},
    {"MutualReferenceStops", ".define A B\n.define B A\n  DATA A,B\n", "  DATA A,B\n"},
    {"EmptyValue", ".define X\n  DATA X 2\n", "  DATA  2\n"},
    {"StringsAndCommentsKept", ".define X 9\n  TEXT \"X\",X ; X\n", "  TEXT \"X\",9 ; X\n"},
    {"DefineStopsAtSemicolon", ".define X 4   ; four\n  DATA X\n", "  DATA 4\n"},
    {"UndefRemoves", ".define X 4\n.undef X\n  DATA X\n", "  DATA X\n"},
    {"ContinuedLine", "  DATA 1,\\\n2\n", "  DATA 1,2\n"},
    {"Trigraphs", "  DATA ?\?(1?\?) ?\?< a?b ?\?x\n", "  DATA [1] { a?b ?\?x\n"},
    {"LineEnds", "A\r\nB\rC\n\rD\r\rE", "A\nB\nC\nD\n\nE\n"},
    {"DefinedOperator", ".define Y 1\n.if .defined(Y) && !.defined Z\nA\n.endif\n", "A\n"},
    {"OrGivesDecidingOperand", ".if (0 || 3) == 3 && (2 && 5) == 5\nA\n.endif\n", "A\n"},
};

// gtest accepts only letters, digits and underscores in these names, and they must be unique, so a
// new case needs a fresh name of that form.
INSTANTIATE_TEST_SUITE_P(Lines, Preprocessing, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A faulty source and a piece of the error output that it must produce.
struct PreErrorCase {
    const char* name;
    const char* source;
    const char* message;
};

class PreprocessorErrors : public MorskFixture, public ::testing::WithParamInterface<PreErrorCase> {};

TEST_P(PreprocessorErrors, AreReported) {
    WriteFile("src.gpl", GetParam().source);
    RunResult r = Run({"src.gpl"});
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // Also the syntax message, which the pass does not count: the run printed an error.
    EXPECT_EQ(r.code, 1);
}

// ExpansionTooLong grows fourfold at seven levels: one A becomes 4^7 = 16384 copies of H, each
// eight characters long, or 131072 characters before blanks are counted. Redefinition relies on
// GPL being a macro before the first source line is read, since the source defines it only once.
const PreErrorCase kErrors[] = {
    {"EmptyMacroInIf", ".define X\n.if X\n.endif\n", "Erreur : Valeur numérique attendue"},
    {"UnknownName", ".if NOPE\n.endif\n", "Erreur : Identifiant non definit"},
    {"ElseWithoutIf", ".else\n", "Erreur : Directive non attendue"},
    {"EndifWithoutIf", ".endif\n", "Erreur : Directive non attendue"},
    {"Redefinition", ".define GPL 2\n", "Erreur : Macro redefinie : GPL"},
    {"MissingName", ".define\n", "Erreur : Identifiant attendu"},
    {"UserError", ".error \"boom\"\n", "Erreur : boom \n"},
    {"MissingInclude", ".include <absent.inc>\n", "Erreur : Ne peut ouvrir le fichier : absent.inc"},
    {"DivisionByZero", ".if 1/0\n.endif\n", "Erreur : Division par zero"},
    {"ExpansionTooLong",
     ".define A B B B B\n.define B C C C C\n.define C D D D D\n.define D E E E E\n.define E F F F F\n"
     ".define F G G G G\n.define G H H H H\n.define H 12345678\n  DATA A\n",
     "Erreur : Ligne trop longue apres substitution des macros"},
    {"MissingParenthesis", ".if (1\n.endif\n", "Erreur de syntaxe, ) absent, ) insere\n"},
};

INSTANTIATE_TEST_SUITE_P(Messages, PreprocessorErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

class Includes : public MorskFixture {};

// The list accepts both ";" and ":" as separators. The folder "none" does not exist and is passed
// over, and lib comes before other, so DATA 7 is taken and not DATA 8.
TEST_F(Includes, AngleNamesSearchTheDirectoriesInOrder) {
    WriteFile("lib/defs.inc", "  DATA 7\n");
    WriteFile("other/defs.inc", "  DATA 8\n");
    WriteFile("src.gpl", ".include <defs.inc>\n  DATA 1\n");
    RunResult r = Run({"src.gpl", "-P", "-A", "-I", "none;lib:other"});
    // Two lines of nine characters each, newline included, make the 18.
    EXPECT_EQ(r.out.substr(0, 18), "  DATA 7\n  DATA 1\n") << r.out;
    EXPECT_NE(r.err.find("Include : defs.inc\n"), std::string::npos);
}

TEST_F(Includes, AReportNamesTheIncludedFileAndTheIncludingLine) {
    WriteFile("inc/part.inc", "  DATA 1\n  BOGUS 2\n");
    WriteFile("src.gpl", "* head\n  DATA 0\n.include \"inc/part.inc\"\n  DATA 3\n");
    RunResult r = Run({"src.gpl"});
    EXPECT_NE(r.err.find(std::string(50, '-') + "\nIn file inc/part.inc:2\nIncluded from src.gpl:3:\n  BOGUS 2\n"
                                                "Erreur : Operateur non reconnu :  BOGUS\n" +
                         std::string(50, '-') + "\n"),
              std::string::npos)
        << r.err;
}

// Ten files open (the main source and nine nested copies): the eleventh is an error that
// names it and ends the pass, so that a file including itself twice or more is not read
// again for every way down to the limit.
TEST_F(Includes, AFileThatIncludesItselfStopsAtTheStackLimitWithAnError) {
    struct Case {
        const char* name;
        const char* inc;
    };
    // In the second case the branches multiply: without the stop, 3^8 = 6561 chains would reach
    // the ninth copy, and each would fail three times. The cases also cover the quoted, bare and
    // COPY forms of inclusion.
    const Case cases[] = {
        {"once", "  BYTE 1\n.include \"self.inc\"\n"},
        {"three times", "  BYTE 1\n.include \"self.inc\"\n.include self.inc\n  COPY \"self.inc\"\n"},
        {"by copy", "  BYTE 1\n  COPY \"self.inc\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so each turn overwrites the files of the one before.
        WriteFile("self.inc", c.inc);
        WriteFile("src.gpl", ".include \"self.inc\"\n  BYTE 2\n");
        RunResult r = Run({"src.gpl"});
        EXPECT_EQ(r.code, 1);
        const std::string message = "Erreur : Trop de fichiers imbriques (10 ouverts), ne peut inclure : self.inc\n";
        const std::size_t at = r.err.find(message);
        ASSERT_NE(at, std::string::npos) << r.err;
        // Searching on from just past the first hit finds any second report.
        EXPECT_EQ(r.err.find(message, at + 1), std::string::npos) << "reported once";
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Includes, ElevenNestedFilesGiveAnErrorNamingTheEleventh) {
    // Each file holds one BYTE with its own number and includes the next, so the bytes of a good
    // run show which files were read and in what order.
    for (int i = 1; i <= 11; ++i)
        WriteFile("n" + std::to_string(i) + ".inc",
                  "  BYTE " + std::to_string(i) + "\n.include \"n" + std::to_string(i + 1) + ".inc\"\n");
    WriteFile("n12.inc", "  BYTE 12\n");
    WriteFile("src.gpl", ".include \"n1.inc\"\n");
    RunResult r = Run({"src.gpl", "-o", "out.obj"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("In file n9.inc:2\nIncluded from n8.inc:2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Erreur : Trop de fichiers imbriques (10 ouverts), ne peut inclure : n10.inc\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(Exists("out.obj"));

    // Ten files open, the main source among them, are still allowed.
    WriteFile("n9.inc", "  BYTE 9\n");
    // The new n9.inc includes nothing, so the chain ends at exactly ten open files. Without -o the
    // object text comes on standard output, where CodeBytes can read it.
    RunResult ten = Run({"src.gpl"});
    EXPECT_EQ(ten.code, 0) << ten.err;
    EXPECT_EQ(Hex(CodeBytes(ten.out)), "01 02 03 04 05 06 07 08 09");
}

TEST_F(Includes, WarningIsPrintedWithoutCounting) {
    WriteFile("src.gpl", ".warning \"careful\"\n  DATA 1\n");
    RunResult r = Run({"src.gpl"});
    // The second newline matters: a blank line follows the warning.
    EXPECT_NE(r.err.find("Warning : careful\n\n"), std::string::npos);
    // The object is still written; DATA 1 is one word, hence two bytes.
    EXPECT_EQ(Hex(CodeBytes(r.out)), "00 01");
}

}  // namespace
}  // namespace morsk::test
