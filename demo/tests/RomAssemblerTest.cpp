/*
 * Small TMS9900 sources are assembled into byte images, which are then compared word by word with
 * hand-worked encodings. Every test takes a fresh assembler from one factory, calls Assemble with
 * a source and an image size, and only then looks at the image, the symbol table or the error
 * text. Success is a return of 1 and failure is 0. The last test runs the console ROM source from
 * disk through the same path.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "demo/RomAssembler.h"
#include "kelvo/engine/Asm9900.h"

namespace {

CRomAssembler MakeAssembler() {
    return CRomAssembler([](const std::string& line, int address, std::vector<std::uint8_t>* bytes) {
        return AssembleTms9900(line, address, bytes);
    });
}

int Word(const std::vector<std::uint8_t>& image, int address) {
    // High byte first, as the TMS9900 stores words. Nothing checks the range, so address + 1 must
    // lie inside the image; hence the ASSERT on Assemble before any call.
    return image[address] << 8 | image[address + 1];
}

TEST(RomAssembler, LabelsResolveInBothDirections) {
    const char* source =
        "VDPWA  EQU  >8C02\n"
        "       AORG >0010\n"
        "START  LI   R1,DATA1      ; forward\n"
        "LOOP   MOVB R1,@VDPWA\n"
        "       JNE  LOOP\n"
        "       JMP  DONE\n"
        "       LI   R2,>FACE      ; a number that spells a name\n"
        "DONE   B    *R11\n"
        "DATA1  DATA START,LOOP,-1\n";
    auto assembler = MakeAssembler();
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_EQ(assembler.Assemble(source, 0x40, image, error), 1) << error;
    // The code ends at >0027, yet the image has the full size asked for.
    EXPECT_EQ(image.size(), 0x40u);
    EXPECT_EQ(Word(image, 0x10), 0x0201);
    EXPECT_EQ(Word(image, 0x12), 0x0022);  // DATA1
    EXPECT_EQ(Word(image, 0x14), 0xD801);  // MOVB R1,@>8C02
    EXPECT_EQ(Word(image, 0x16), 0x8C02);
    // Jumps count words from the following instruction: (>14 - >1A) / 2 = -3, which is the low
    // byte >FD.
    EXPECT_EQ(Word(image, 0x18), 0x16FD);  // JNE LOOP
    EXPECT_EQ(Word(image, 0x1A), 0x1002);  // JMP DONE over the LI
    EXPECT_EQ(Word(image, 0x1E), 0xFACE);
    EXPECT_EQ(Word(image, 0x20), 0x045B);
    EXPECT_EQ(Word(image, 0x22), 0x0010);
    EXPECT_EQ(Word(image, 0x24), 0x0014);
    EXPECT_EQ(Word(image, 0x26), 0xFFFF);
    EXPECT_EQ(assembler.Symbols().at("DONE"), 0x20);
}

TEST(RomAssembler, BytesAndTextAreNotAlignedButInstructionsAre) {
    const char* source =
        "* a comment line\n"
        "MSG    BYTE 3\n"
        "       TEXT 'A;B'\n"
        "ODD    BYTE >7F,'Z'\n"
        "NEXT   CLR  R0\n";
    auto assembler = MakeAssembler();
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_EQ(assembler.Assemble(source, 16, image, error), 1) << error;
    // The semicolon inside the quotes is text and does not start a comment. MSG takes byte 0, so
    // the text fills 1 to 3.
    EXPECT_EQ(std::string(image.begin() + 1, image.begin() + 4), "A;B");
    EXPECT_EQ(image[4], 0x7F);
    EXPECT_EQ(image[5], 'Z');
    EXPECT_EQ(assembler.Symbols().at("NEXT"), 6);
    EXPECT_EQ(Word(image, 6), 0x04C0);
}

TEST(RomAssembler, ErrorsNameTheLine) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"  CLR R0\n  LI R1,NOWHERE\n", "line 2: unknown symbol NOWHERE"},
        {"  CLR R0\n\n  NOP\n", "line 3: Illegal opcode"},
        {"A  CLR R0\nA  CLR R1\n", "line 2: label defined twice: A"},
        {"  AORG >0FFE\n  LI R0,1\n", "line 2: outside the image"},
        {"  AORG >0000\n  JMP FAR\n  AORG >0400\nFAR CLR R0\n", "line 2: Invalid jump"},
        {"  TEXT unquoted\n", "line 1: bad text"},
    };
    for (const Case& c : cases) {
        auto assembler = MakeAssembler();
        std::vector<std::uint8_t> image;
        std::string error;
        EXPECT_EQ(assembler.Assemble(c.source, 0x1000, image, error), 0) << c.source;
        // Only the start of the message has to match, so more text may follow it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(RomAssembler, DemoConsoleSourceHasItsVectors) {
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/../ConsoleRom.asm");
    ASSERT_TRUE(in);
    std::stringstream source;
    source << in.rdbuf();
    auto assembler = MakeAssembler();
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_EQ(assembler.Assemble(source.str(), 0x2000, image, error), 1) << error;
    EXPECT_EQ(Word(image, 0x0000), 0x8300);
    EXPECT_EQ(Word(image, 0x0002), assembler.Symbols().at("START"));
    EXPECT_EQ(Word(image, 0x0004), 0x83C0);
    EXPECT_EQ(Word(image, 0x0006), assembler.Symbols().at("ISR"));
    // The XOP 1 vector: workspace pointer, then program counter.
    EXPECT_EQ(Word(image, 0x0044), 0xFFD8);
    EXPECT_EQ(Word(image, 0x0046), 0xFFF8);
    // The service routine starts with LIMI 0 so that it is not entered again.
    EXPECT_EQ(Word(image, assembler.Symbols().at("ISR")), 0x0300);
    EXPECT_EQ(Word(image, assembler.Symbols().at("ISR") + 2), 0x0000);
    // The 512 bytes from FONT must end within the image, so FONT may be at >1E00 at the latest.
    EXPECT_LE(assembler.Symbols().at("FONT") + 512, 0x2000);
}

}  // namespace
