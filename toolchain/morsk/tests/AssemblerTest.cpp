/*
 * Runs small GPL sources through the fixture and compares what comes out: object text, the bytes
 * CodeBytes takes from it, error text and exit code. Statements covers directives and object
 * records, Expressions and StatementErrors each run one body over a table of cases, and Listing
 * checks the listing file. Object text is compared whole where tags, chains or record breaks
 * matter, and as bytes where only the code does.
 */
#include <gtest/gtest.h>

#include "MorskFixture.h"

namespace morsk::test {
namespace {

class Statements : public MorskFixture {};

// Ten skipped bytes are written as ten b00 items; eleven give a new load address instead, >100 +
// 11 = >010B. The size in the header is the highest location reached, >010C, although the second
// RORG went back.
TEST_F(Statements, ShortForwardMovesFillWithZerosLongerOnesWriteALoadAddress) {
    RunResult r = Assemble("  RORG >100\n  BSS 10\n  BYTE 1\n  RORG >100\n  BSS 11\n  BYTE 2\n");
    EXPECT_EQ(r.out,
              "0010C        F\n"
              "A0100b00b00b00b00b00b00b00b00b00b00b01F\n"
              "A0100F\n"
              "A010Bb02F\n"
              ":Assemble le 19/12/2026\n");
}

// AORG and BES give their label the location after the directive, BSS the one before: L1 is >A000,
// L2 is >A000, and L3 is >A004 + 4 = >A008. The eight leading zeros are the two reserved blocks.
TEST_F(Statements, LabelsTakeTheLocationBeforeOrAfterTheDirective) {
    RunResult r = Assemble("L1: AORG >A000\nL2: BSS 4\nL3: BES 4\n  DATA L1,L2,L3\n");
    EXPECT_EQ(Hex(CodeBytes(r.out)), "00 00 00 00 00 00 00 00 A0 00 A0 00 A0 08");
}

// The name is cut to eight characters. The first EVEN pads location 1 to 2 and the second adds
// nothing; ODD pads 2 to 3, and after BYTE 2 the last ODD pads 4 to 5.
TEST_F(Statements, EvenOddFillAndOnlyTheFirstIdtCounts) {
    RunResult r = Assemble("  IDT \"ABCDEFGHIJ\"\n  IDT \"X\"\n  BYTE 1\n  EVEN\n  EVEN\n  ODD\n  BYTE 2\n  ODD\n");
    EXPECT_EQ(r.out.substr(0, 13), "00005ABCDEFGH");
    EXPECT_EQ(Hex(CodeBytes(r.out)), "01 00 00 02 00");
}

// A minus sign negates every byte of the string, so "DE" (44 45) becomes BC BB. BIAS 2 shifts the
// characters of STRI but not its length byte: 02 43 44. Byte values keep their low eight bits,
// >1FF as FF and >123 as 23.
TEST_F(Statements, TextStringsAndFills) {
    RunResult r = Assemble(
        "  TEXT \"AB\",67,-\"DE\"\n"
        "  BIAS 2\n"
        "  STRI \"AB\"\n"
        "  BIAS OFF\n"
        "  STRING \"A\"\n"
        "  FBSS 3,>1FF\n"
        "  BYTE -1,>123\n");
    EXPECT_EQ(Hex(CodeBytes(r.out)), "41 42 43 BC BB 02 43 44 01 41 FF FF FF FF 23");
}

// Each use holds the location of the use before it, and the first holds 0 as a plain B word. Here
// the uses are at 0, 4 and 7 (after the opcode byte of CALL), so the words are B0000, C0000 and
// C0004, and the 3 record names the last use, 0007.
TEST_F(Statements, ReferenceChainsLinkEveryUse) {
    RunResult r = Assemble("  REF EXT\n  DATA EXT\n  DATA 5\n  DATA EXT\n  CALL G@EXT\n");
    EXPECT_EQ(r.out,
              "00009        B0000B0005C0000b06C0004F\n"
              "30007EXT   F\n"
              ":Assemble le 19/12/2026\n");
}

TEST_F(Statements, UsesBeforeTheReferenceDirectiveStayInTheChain) {
    RunResult r = Assemble("  DATA EXT\n  REF EXT\n  DATA EXT\n");
    EXPECT_EQ(r.out, "00004        B0000C0000F\n30002EXT   F\n:Assemble le 19/12/2026\n");
}

// A word that refers to D carries a T item in whichever segment it is written. The program segment
// is 6 bytes long: DATA 1, DATA D and DATA S. S is last used at 4, hence V0004, and LONGNAME is
// cut to six characters.
TEST_F(Statements, SegmentsAndExternalKinds) {
    RunResult r = Assemble(
        "  DATA 1\n  DSEG\nD: DATA D\n  CSEG\n  DATA D\n  PEND\n  DATA D\n"
        "  DEF D\n  SREF S\n  LOAD LL\n  DATA S\n  DEF LONGNAME\nLONGNAME:\n");
    EXPECT_EQ(r.out,
              "00006        M0002$DATA 0000M0002$BLANK0001B0001F\n"
              "S0000T0000F\n"
              "P00000001T0000F\n"
              "A0002T0000B0000F\n"
              "W0000D     0000V0004S     U0000LL    50006LONGNAF\n"
              ":Assemble le 19/12/2026\n");
}

// >9000 + 1 has its top bit set, so a signed 16-bit size would fail here.
TEST_F(Statements, ModulesBeyond32KKeepTheirSize) {
    RunResult r = Assemble("  BSS >9000\n  BYTE 1\n");
    EXPECT_EQ(r.out.substr(0, 5), "09001");
}

TEST_F(Statements, DefAfterTheDefinitionExportsTheValue) {
    RunResult r = Assemble("  DATA 1\nL: DATA 2\n  DEF L\n");
    EXPECT_NE(r.out.find("50002L     F\n"), std::string::npos) << r.out;
}

// The first record opens with 13 header characters; 13 words of five characters bring it to 78,
// and the F to 79. The end line starts with a colon and has no F.
TEST_F(Statements, RecordsStayWithinEightyColumns) {
    std::string source;
    for (int i = 0; i < 40; ++i) source += "  DATA >1234\n";
    RunResult r = Assemble(source);
    std::istringstream in(r.out);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        EXPECT_LE(line.size(), 80u) << line;
        if (line[0] != ':') {
            EXPECT_EQ(line.back(), 'F');
        }
        ++lines;
    }
    EXPECT_EQ(lines, 4);  // 13 + 13 words, then 15 words a record, then the end line
}

struct ExprCase {
    const char* name;
    const char* source;
    const char* bytes;
};

class Expressions : public MorskFixture, public ::testing::WithParamInterface<ExprCase> {};

// Only text with "Erreur :" counts as a failure, so other messages on the error stream are let
// through.
TEST_P(Expressions, Evaluate) {
    RunResult r = Assemble(GetParam().source);
    EXPECT_EQ(r.err.find("Erreur :"), std::string::npos) << r.err;
    EXPECT_EQ(Hex(CodeBytes(r.out)), GetParam().bytes) << r.out;
}

// Expected values are 16-bit words, high byte first. The right shift keeps the sign: -16>>2 is FF
// FC. The logical operators return an operand, not 0 or 1: 0||7 is 7 and 3&&9 is 9. In DATA $,$
// both words are 2, since $ does not advance within a statement.
const ExprCase kExpressions[] = {
    {"Precedence", "  DATA 1+2*3,(1+2)*3,-2,~0,!0,7/2,7%2\n", "00 07 00 09 FF FE FF FF 00 01 00 03 00 01"},
    {"ShiftsAndComparisons", "  DATA 1<<4,-16>>2,3<4,3 > 4,2==2,5&3,5|3,5^3\n",
     "00 10 FF FC 00 01 00 00 00 01 00 01 00 07 00 06"},
    {"LogicalGiveTheDecidingOperand", "  DATA 0||7,3&&9,0&&9\n", "00 07 00 09 00 00"},
    {"ForwardLabelDifferenceIsAbsolute", "A: DATA B-A\nB:\n", "00 02"},
    {"UndefinedIsZero", "  DATA NEVER+1\n", "00 01"},
    {"DollarIsTheStatementLocation", "  DATA 0\n  DATA $,$\n", "00 00 00 02 00 02"},
    {"Characters", "  DATA 'AB'\n", "41 42"},
    {"EquCarriesRelocation", "L: DATA 0\nE: EQU L+4\n  DATA E\n", "00 00 00 04"},
};

// The name field becomes part of the test name, so googletest needs it unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, Expressions, ::testing::ValuesIn(kExpressions),
                         [](const auto& info) { return std::string(info.param.name); });

// With -Oe an expression ends before the *, so 3*2 gives 0003. L+2 still works and stays
// relocatable, hence the C tag.
TEST_F(Statements, RelocatableWordsAreMarkedAndRestrictedExpressionsStop) {
    RunResult r = Assemble("L: DATA L+2\n  DATA 3*2\n", {"-Oe"});
    EXPECT_NE(r.out.find("C0002B0003"), std::string::npos) << r.out;
}

struct ErrorCase {
    const char* name;
    const char* source;
    const char* message;
};

class StatementErrors : public MorskFixture, public ::testing::WithParamInterface<ErrorCase> {};

// The message may be just the start of the reported text, as it is searched for after "Erreur : ".
// Output must stay empty even when earlier statements were good.
TEST_P(StatementErrors, AreReportedAndStopTheRun) {
    RunResult r = Assemble(GetParam().source);
    EXPECT_NE(r.err.find(std::string("Erreur : ") + GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.code, 1);
}

// REF and a definition of the same name clash in either order, so both orders have a case. The
// last three cases check that operand addresses refuse externals as well as DATA expressions do.
const ErrorCase kErrors[] = {
    {"LabelOnReference", "  REF X\nX: DATA 1\n", "Definition d'une reference interdit : X"},
    {"ReferenceOfDefined", "X: DATA 1\n  REF X\n", "Definition d'une reference interdit : X"},
    {"UnknownMnemonic", "  FROB 1\n", "Operateur non reconnu :  FROB"},
    {"EquWithoutLabel", "  EQU 5\n", "Etiquette absente"},
    {"AorgRelocatable", "L: DATA 0\n  AORG L\n", "Operande absent ou non constant"},
    {"BssMissing", "  BSS\n", "Operande absent ou non constant"},
    {"TextOfIdentifier", "  TEXT FOO\n", "Donnée invalide"},
    {"TextOfCharacter", "  TEXT 'A'\n", "Nombre invalide"},
    {"SegmentsDiffer", "A: DATA 0\n  DSEG\nB: DATA A+B\n", "Symboles dans des segments différents"},
    {"ExternalArithmetic", "  REF X\n  DATA X+1\n", "Opération interdite sur REF/DEF"},
    {"RelocatableProduct", "L: DATA L*2\n", "Doit être une constante"},
    {"MissingOperand", "  DATA 1+\n", "Identifiant non definit"},
    {"DivisionByZero", "  DATA 1/0\n", "Division par zero"},
    {"ExternalInAddress", "  REF X\n  CLR @X\n", "Opération interdite sur REF/DEF X"},
    {"ExternalInBranch", "  REF X\n  BR G@X\n", "Opération interdite sur REF/DEF X"},
    {"ExternalMoveSource", "  REF X\n  MOVE 1,@X,V@0\n", "Opération interdite sur REF/DEF X"},
};

INSTANTIATE_TEST_SUITE_P(Messages, StatementErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// The report names the line of the second definition and quotes it, between two rules of 50
// dashes.
TEST_F(Statements, DuplicateLabelGivesTheFramedReport) {
    RunResult r = Assemble("A: DATA 1\nA: DATA 2\n");
    const std::string rule(50, '-');
    EXPECT_NE(r.err.find(rule + "\nIn file src.gpl:2:\nA: DATA 2\nErreur : Symbole redefinit, ignore : A\n" + rule +
                         "\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

// Using X turns the LOAD into a REF, so it gets a 3 record with its use at 0000, where an unused
// LOAD symbol gets a U record.
TEST_F(Statements, LoadSymbolUsedBecomesReferenceWithAWarning) {
    RunResult r = Assemble("  LOAD X\n  DATA X\n");
    EXPECT_NE(r.err.find("Attention : Symbole définit en LOAD, changé en REF : X"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("30000X     "), std::string::npos) << r.out;
}

class Listing : public MorskFixture {};

// The tables come before the source lines. A line shows at most six code bytes; the fourth word of
// the second DATA goes to a further line that repeats the statement's location, 0006. A quote mark
// follows the relocatable word, and neither the blank line nor TITL is listed. NEVER appears both
// as undefined and, with value 0, among the symbols.
TEST_F(Listing, LinesCodeAndTables) {
    WriteFile("src.gpl",
              "* a comment\n"
              "\n"
              "  DATA 1,2,3\n"
              "  DATA 1,2,3,4\n"
              "L: DATA L\n"
              "  SREF S\n"
              "  LOAD LL\n"
              "  DATA NEVER\n"
              "  TITL \"t\"\n"
              "  CLR @>8300\n");
    RunResult r = Run({"src.gpl", "-l", "src.lst"});
    EXPECT_EQ(ReadFile("src.lst"),
              "*   Liste des Symboles non definits\n"
              "*   -------------------------------\n"
              "*\n"
              "*    NEVER\n"
              "\n"
              "*  Liste des Macros\n"
              "*  ----------------\n"
              "*\n"
              "*  GPL = 1\n"
              "*  CPU = GPL\n"
              "\n"
              "*   Liste des Symboles\n"
              "*   ------------------\n"
              "*\n"
              "*      L = >000e\n"
              "*  SRE S = >0000\n"
              "*  LOA LL = >0000\n"
              "*      NEVER = >0000\n"
              "\n"
              "                        * a comment\n"
              "0000 00 01 00 02 00 03    DATA 1,2,3\n"
              "0006 00 01 00 02 00 03    DATA 1,2,3,4\n"
              "0006 00 04\n"
              "000e 00 0E'             L: DATA L\n"
              "                          SREF S\n"
              "                          LOAD LL\n"
              "0010 00 00                DATA NEVER\n"
              "0012 86 00                CLR @>8300\n");
}

}  // namespace
}  // namespace morsk::test
