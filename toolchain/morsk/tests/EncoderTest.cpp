// The bytes of every instruction class against the encodings that the console's GPL
// interpreter reads (as the debugger's GPL disassembler decodes them).
#include <gtest/gtest.h>

#include "MorskFixture.h"
#include "toolchain/morsk/Encoder.h"

namespace morsk::test {
namespace {

// One row of the table below: an operator with its operands, without label, and the code it must
// give as upper-case hex pairs with one blank between them, the form in which Hex returns them.
struct EncodingCase {
    const char* line;
    const char* bytes;
};

class Encoding : public MorskFixture, public ::testing::WithParamInterface<EncodingCase> {};

// The label L stands on the only line assembled, so its value is 0 and a row may use it as a
// relocatable operand: DST L,@>8300 ends in 00 00. The error check looks only for "Erreur :", so a
// warning alone doesn't fail a row.
TEST_P(Encoding, GivesTheInterpreterBytes) {
    const EncodingCase& c = GetParam();
    RunResult r = Assemble(std::string("L:     ") + c.line + "\n");
    EXPECT_EQ(r.err.find("Erreur :"), std::string::npos) << r.err;
    EXPECT_EQ(Hex(CodeBytes(r.out)), c.bytes) << c.line << "\n" << r.out;
}

// CPU addresses are coded relative to >8300: @>A000 becomes 8F 1D 00, as >A000 - >8300 = >1D00.
// The immediate's base + 2 is seen in ST, BC with an address as source and BE with a value.
// Branches keep the low 13 bits under their opcode: BS @>6510 leaves >0510, and with >6000 for BS
// that is 65 10. In MOVE the lowest bit of the opcode marks an immediate count, 31 against 30.
const EncodingCase kCases[] = {
    // two operands: opcode, destination, source; base + 2 for an immediate
    {"ST >20,@>8300", "BE 00 20"},
    {"ST @>8301,@>8300", "BC 00 01"},
    {"ADD >01,@>8300", "A2 00 01"},
    {"DST @>A000,V@>0000", "BD A0 00 8F 1D 00"},
    {"DADD >100,@>8300", "A3 00 01 00"},
    {"CEQ 3,V*>8340", "D6 B0 40 03"},
    // a relocatable immediate is still an immediate
    {"DST L,@>8300", "BF 00 00 00"},
    // one operand, short and long general addresses
    {"CLR V@>0300", "86 A3 00"},
    {"CLR V@>1000", "86 AF 10 00"},
    {"INC @>A000", "90 8F 1D 00"},
    {"INC *>8310", "90 90 10"},
    {"CLR @>837E", "86 7E"},
    {"CLR @>837F", "86 7F"},
    {"CLR @>0010", "86 10"},
    {"CLR @>8300(@>8304)", "86 C0 00 04"},
    {"DCLR *>8340(@>8301)", "87 D0 40 01"},
    // a first byte with the low nibble >F always announces a 16-bit value
    {"CLR V@>0EFF", "86 AE FF"},
    {"CLR V@>0F00", "86 AF 0F 00"},
    {"CLR V@>0FFF", "86 AF 0F FF"},
    {"CLR @>9200", "86 8F 0F 00"},
    {"CLR V@>0F00(@>8304)", "86 EF 0F 00 04"},
    // immediate byte and no operand
    {"ALL >20", "07 20"},
    {"XML >10", "0F 10"},
    {"BACK 4", "04 04"},
    {"RAND 99", "02 63"},
    {"PARSE >2A", "0E 2A"},
    {"RTN", "00"},
    {"RTNC", "01"},
    {"SCAN", "03"},
    {"HIGH", "09"},
    {"GT", "0A"},
    {"EXIT", "0B"},
    {"CARRY", "0C"},
    {"OVF", "0D"},
    {"CONT", "10"},
    {"EXEC", "11"},
    {"RTNB", "12"},
    {"RTGR", "13"},
    // branches carry 13 bits; calls a whole word
    {"BR G@>1234", "52 34"},
    {"BS @>6510", "65 10"},
    {"BR G@>7FFF", "5F FF"},
    {"CALL G@>6010", "06 60 10"},
    {"B @>6010", "05 60 10"},
    // block move: opcode, count, destination, source
    {"MOVE >10,G@>6000,V@>0", "31 00 10 A0 00 60 00"},
    {"MOVE 1,G@>6000,#7", "39 00 01 07 60 00"},
    {"MOVE 1,G@>6000,R7", "39 00 01 07 60 00"},
    {"MOVE 2,G@>6000(@>8304),G@>7000", "23 00 02 70 00 60 00 04"},
    {"MOVE 2,V@>100(@>8304),@>8300", "35 00 02 00 E1 00 04"},
    {"MOVE @>8300,G@>6000,V@>0", "30 00 A0 00 60 00"},
    {"MOVE 1,@>8300,G@>7000(@>8304)", "2D 00 01 70 00 04 00"},
    {"MOVE L,G@>6000,V@>0", "31 00 00 A0 00 60 00"},
};

// Each row becomes a test of its own, named by its index, so a row put in the middle renumbers the
// ones after it.
INSTANTIATE_TEST_SUITE_P(Classes, Encoding, ::testing::ValuesIn(kCases));

class FormatWords : public MorskFixture {};

TEST_F(FormatWords, CountsAreStoredLessOneAndTrackersFollowTheMoves) {
    RunResult r = Assemble(
        "       FMT\n"
        "       HTEX \"AB\"\n"
        "       HCHA 3,42\n"
        "       VCHA 32,>20\n"
        "       RPTB 3\n"
        "       HSTR 5,V@>0300\n"
        "       LOOP G@>6010\n"
        "       COL 5\n"
        "       COL +4\n"      // column 9
        "       COL =7\n"      // 30 places on: column 7
        "       ROW 3\n"
        "       IROW 2\n"
        "       COL -1\n"
        "       SCRO >20\n"
        "       SCRO V@>0300\n"
        "       TPOS\n"
        "       FEND\n");
    EXPECT_EQ(r.err.find("Erreur :"), std::string::npos) << r.err;
    // Counts less one: HTEX of two characters is 01, HCHA 3 is >40 + 2 = 42, VCHA 32 is >60 + 31 =
    // 7F, RPTB 3 is C2, HSTR 5 is E4. COL =7 from column 9 has to go forward round the 32 columns,
    // 7 - 9 + 32 = 30 places, so >80 + 29 = 9D; COL -1 is likewise 31 places, 9E. TPOS adds no
    // byte. FB is followed by an address for LOOP and stands alone for FEND.
    EXPECT_EQ(Hex(CodeBytes(r.out)), "08 01 41 42 42 2A 7F 20 C2 E4 A3 00 FB 60 10 FF 05 83 9D FE 03 A1 9E FC 20 FD A3 00 FB");
}

// Each count is one past or more beyond its limit, and the assembler must go on with the limit
// instead of stopping, so the bytes are checked as well as the warnings.
TEST_F(FormatWords, LimitsWarnAndClamp) {
    RunResult r = Assemble(
        "       FMT\n"
        "       HCHA 40,>2A\n"
        "       RPTB 33\n"
        "       HSTR 30,@>8300\n"
        "       HTEX \"0123456789012345678901234567890123\"\n"
        "       FEND\n");
    EXPECT_NE(r.err.find("Attention : Nombre de repetition, limitee a 32 caracteres"), std::string::npos);
    EXPECT_NE(r.err.find("Attention : Nombre de repetition, limitee a 32 fois"), std::string::npos);
    EXPECT_NE(r.err.find("Attention : Chaine trop longue, limitee a 27 caracteres"), std::string::npos);
    EXPECT_NE(r.err.find("Attention : Chaine trop longue, limitee a 31 caracteres"), std::string::npos);
    const std::vector<int> bytes = CodeBytes(r.out);
    // Stops the test here if the code is too short, since the indexes below would otherwise read
    // outside the vector.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 0x5F);  // 32 repetitions
    EXPECT_EQ(bytes[3], 0xDF);
    // >E0 + 26. The address @>8300 takes the single byte 00 after it, which is why the HTEX count
    // comes at index 6.
    EXPECT_EQ(bytes[4], 0xFA);  // 27 characters
    EXPECT_EQ(bytes[6], 0x1E);  // 31 characters
    EXPECT_EQ(bytes.back(), 0xFB);
}

// Between FMT and FEND an ordinary operator gets the same message as an unknown one.
TEST_F(FormatWords, InstructionsAreNotFoundInsideFmt) {
    RunResult r = Assemble(
        "       FMT\n"
        "       CLR @>8300\n"
        "       FEND\n"
        "       CLR @>8300\n");
    EXPECT_NE(r.err.find("Erreur : Operateur non reconnu :  CLR"), std::string::npos) << r.err;
}

// The message is searched for right after "Erreur : " and need only be the beginning of the text
// reported. The comparison is by bytes, so the accented letters here must be encoded as in the
// assembler's own messages.
struct FailureCase {
    const char* line;
    const char* message;
};

class EncodingFailure : public MorskFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EncodingFailure, ReportsItsMessage) {
    RunResult r = Assemble(std::string("       ") + GetParam().line + "\n");
    EXPECT_NE(r.err.find(std::string("Erreur : ") + GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "an error in pass 1 writes nothing";
}

// Operands are reported in the order they are written: MOVE alone lacks its count, MOVE 1 its
// source, MOVE 1,G@>6000 its destination. An immediate is refused as a destination, and in MOVE as
// a source too.
const FailureCase kFailures[] = {
    {"ADD", "Opérande source absent ou erroné"},
    {"ADD 1", "Opérande destination absent"},
    {"ADD 1,2", "Opérande destination erroné"},
    {"ADD G@>6000,@>8300", "Opérande source erroné Ne peut être une adresse GROM"},
    {"CLR", "Opérande destination absent"},
    {"CLR 5", "Opérande destination erroné"},
    {"ALL", "Opérande absent"},
    {"MOVE", "Opérande nombre absent ou erroné"},
    {"MOVE 1", "Opérande source absent ou erroné"},
    {"MOVE 1,G@>6000", "Opérande destination absent ou erroné"},
    {"MOVE 1,2,@>8300", "Opérande source erroné"},
    {"BR", "Opérande destination absent"},
    {"BR V@>1000", "Opérande destination erroné"},
};

INSTANTIATE_TEST_SUITE_P(Messages, EncodingFailure, ::testing::ValuesIn(kFailures));

// Calls the encoder directly, without assembling a line: a refused operand must return false and
// add nothing to the caller's bytes.
TEST(GeneralAddress, GromOperandsCannotBeEncoded) {
    Operand op;
    op.space = Space::Grom;
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(CEncoder::GeneralAddress(op, bytes));
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace morsk::test
