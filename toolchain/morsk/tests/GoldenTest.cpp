// The golden module: a source that uses every instruction class, FMT, MOVE, directives,
// a macro, a condition and an include gives fixed object text, listing and image.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MorskFixture.h"

#ifdef MORSK_WITH_TULBAR
#include "toolchain/tulbar/Tulbar.h"
#endif

namespace morsk::test {
namespace {

std::string Golden(const std::string& name) {
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/golden/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class GoldenModule : public MorskFixture {
protected:
    void SetUp() override {
        MorskFixture::SetUp();
        WriteFile("demo.gpl", Golden("demo.gpl"));
        WriteFile("defs.inc", Golden("defs.inc"));
        m_run = Run({"demo.gpl", "-o", "demo.obj", "-l", "demo.lst"});
    }
    // The code bytes that the listing shows for a source line, continuation lines included.
    std::string ListedBytes(const std::string& sourceLine) const {
        std::istringstream in(ReadFile("demo.lst"));
        std::string line, bytes;
        bool inside = false;
        while (std::getline(in, line)) {
            const bool continuation = line.size() <= 24 && line.size() > 5 && line[4] == ' ';
            if (inside && !continuation) break;
            if (!inside && (line.size() < 24 || line.substr(24) != sourceLine)) continue;
            inside = true;
            std::string area = line.substr(5, std::min<std::size_t>(17, line.size() - 5));
            for (char& c : area)
                if (c == '\'') c = ' ';
            std::istringstream words(area);
            std::string w;
            while (words >> w) bytes += (bytes.empty() ? "" : " ") + w;
        }
        return bytes;
    }

    RunResult m_run;
};

TEST_F(GoldenModule, ObjectTextAndListing) {
    EXPECT_EQ(m_run.code, 0);
    EXPECT_EQ(m_run.err, "Assemblage : demo.gpl\nPasse no 1\nInclude : defs.inc\nPasse no 2\nInclude : defs.inc\n");
    EXPECT_EQ(ReadFile("demo.obj"), Golden("demo.obj"));
    EXPECT_EQ(ReadFile("demo.lst"), Golden("demo.lst"));
}

struct ClassCase {
    const char* line;
    const char* bytes;              // as the GPL interpreter reads them
    const char* written = nullptr;  // the source line before its macros are replaced
};

// Each instruction class of the golden source, with the bytes written here from the
// interpreter's opcode map and operand forms.
const ClassCase kClasses[] = {
    {"START: ALL  >20", "07 20"},                              // immediate byte
    {"       ST   >20,@>8300", "BE 00 20"},                    // byte, immediate source (+2), short form
    {"       ST   @>8301,@>8300", "BC 00 01"},                 // byte, two short forms
    {"       DST  TABLE,@>8320", "BF 20 00 58", "       DST  TABLE,@SCRPTR"},  // relocatable immediate
    {"       DADD >100,@>8300", "A3 00 01 00"},                // word, immediate word
    {"       CLR  V@>0300", "86 A3 00"},                       // VDP, two-byte form
    {"       INC  @>A000", "90 8F 1D 00"},                     // CPU >A000 - >8300, three-byte form
    {"       DEC  *>8310", "92 90 10"},                        // indirect
    {"       DCLR V@>0F00(@>8304)", "87 EF 0F 00 04"},         // indexed, >0F00 needs three bytes
    {"       CEQ  COUNT,@>8302", "D6 02 04"},                  // compare, immediate
    {"       XML  >10", "0F 10"},
    {"       SCAN", "03"},                                     // no operand
    {"       BS   G@DONE", "60 54"},                           // 13-bit branch
    {"       BR   G@START", "40 00"},
    {"       CALL G@BEEP", "06 00 00"},                        // call word (chain start)
    {"       MOVE >10,G@TABLE,V@>0000", "31 00 10 A0 00 00 58"},
    {"       MOVE 2,V@>100(@>8304),@>8300", "35 00 02 00 E1 00 04"},
    {"       MOVE 1,G@TABLE(@>8304),#7", "3B 00 01 07 00 58 04"},
    {"       FMT", "08"},
    {"       COL  2", "FF 02"},
    {"       ROW  +3", "A2"},
    {"       HTEX \"HELLO\"", "04 48 45 4C 4C 4F"},
    {"       HCHA 5,'*'", "44 2A"},
    {"       RPTB 2", "C1"},
    {"       VCHA 3,>2A", "62 2A"},
    {"       LOOP G@LOOPAT", "FB 00 55"},
    {"       FEND", "FB"},
    {"DONE:  RTN", "00"},
    {"       B    G@START", "05 00 00"},
};

TEST_F(GoldenModule, EachInstructionClassHasTheInterpreterBytes) {
    const std::string source = Golden("demo.gpl");
    for (const ClassCase& c : kClasses) {
        const std::string written = c.written ? c.written : c.line;
        EXPECT_NE(source.find(written + "\n"), std::string::npos) << c.line;
        EXPECT_EQ(ListedBytes(c.line), c.bytes) << c.line;
    }
}

#ifdef MORSK_WITH_TULBAR
TEST_F(GoldenModule, LinksIntoTheGoldenGromImage) {
    std::ostringstream out, err;
    tulbar::CTulbar tulbar(out, err, m_dir);
    EXPECT_EQ(tulbar.Run({"demo.obj", "-m", "GPL", "-o", "demo.img"}), 0) << err.str();
    EXPECT_EQ(ReadFile("demo.img"), Golden("demo.img"));
}
#endif

}  // namespace
}  // namespace morsk::test
