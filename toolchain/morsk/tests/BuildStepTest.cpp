// Morsk as a step of a build: the exit code tells a failed run, a failed run leaves the
// object and the listing of the last good one, no output is put over an input, and no source, however
// deeply it nests, takes the assembler down.
#include <gtest/gtest.h>

#include "MorskFixture.h"
#include "platform/tests/FifoReader.h"

#include <unistd.h>

namespace morsk::test {
namespace {

class BuildStep : public MorskFixture {};

const char kGood[] = "  DATA 1\n";

TEST_F(BuildStep, TheExitCodeSaysWhetherTheRunPrintedAnError) {
    struct Case {
        const char* name;
        const char* source;  // src.gpl; nullptr: none
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {"success", kGood, {"src.gpl"}, 0},
        {"success into a file", kGood, {"src.gpl", "-o", "out.obj", "-l", "out.lst"}, 0},
        {"warning only", ".warning \"w\"\n  REF X\n  LOAD X\n  DATA X\n", {"src.gpl"}, 0},
        {"help alone", kGood, {"src.gpl", "-h"}, 0},
        {"preprocessing", kGood, {"src.gpl", "-P"}, 0},
        {"parameter error", kGood, {"src.gpl", "-x"}, 2},
        {"no source", kGood, {"-l", "src.gpl"}, 2},
        {"-o without a name", kGood, {"src.gpl", "-o"}, 2},
        {"-o before an option", kGood, {"src.gpl", "-o", "-l", "out.lst"}, 2},
        {"-I without a list", kGood, {"src.gpl", "-I"}, 2},
        {"-l without a name", kGood, {"src.gpl", "-l"}, 0},
        {"assembly error in pass 1", "  DATA 1\n  FROB\n", {"src.gpl"}, 1},
        {"error of a preprocessing run", ".error \"stop\"\n", {"src.gpl", "-P"}, 1},
        {"missing source", nullptr, {"src.gpl"}, 1},
        // Its reading breaks off with an input-output error at once.
        {"source that cannot be read to its end", nullptr, {"/proc/self/mem"}, 1},
        {"missing include", "  COPY \"none.gpl\"\n  DATA 1\n", {"src.gpl"}, 1},
        {"object cannot be opened", kGood, {"src.gpl", "-o", "no/dir/out.obj"}, 1},
        {"listing cannot be opened", kGood, {"src.gpl", "-l", "no/dir/out.lst"}, 1},
        {"missing parenthesis", "  DATA (1\n", {"src.gpl"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_dir / "src.gpl");
        if (c.source) WriteFile("src.gpl", c.source);
        RunResult r = Run(c.args, "\n\n");
        EXPECT_EQ(r.code, c.code) << r.err;
    }
}

// demo.gpl assembled, one bad line added, run again: the object and the listing of the
// good run stay as they were (the errors are on the standard error stream), so that the
// next make assembles again.
TEST_F(BuildStep, AFailedRunLeavesTheOldObjectAsItWas) {
    struct Case {
        const char* name;
        const char* source;  // nullptr: the source is gone
    };
    const Case cases[] = {
        {"error in pass 1", "  DATA 1\n  FROB\n"},
        {"error in pass 2 only", "  DATA 1\n  .if 1\n  DATA (2\n  .endif\n"},
        {"error in an include", "  DATA 1\n  COPY \"bad.inc\"\n"},
        {"include missing", "  DATA 1\n  COPY \"none.inc\"\n"},
        {"source missing", nullptr},
    };
    WriteFile("bad.inc", "  DATA 2,\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("demo.gpl", "  DATA 7\n");
        ASSERT_EQ(Run({"demo.gpl", "-o", "demo.obj", "-l", "demo.lst"}).code, 0);
        const std::string good = ReadFile("demo.obj");
        ASSERT_NE(good.find("B0007"), std::string::npos);
        const std::string goodListing = ReadFile("demo.lst");
        ASSERT_NE(goodListing.find("DATA 7"), std::string::npos);

        if (c.source)
            WriteFile("demo.gpl", c.source);
        else
            std::filesystem::remove(m_dir / "demo.gpl");
        RunResult r = Run({"demo.gpl", "-o", "demo.obj", "-l", "demo.lst"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(ReadFile("demo.obj"), good);
        EXPECT_EQ(ReadFile("demo.lst"), goodListing);
        EXPECT_NE(r.err.find("Erreur : aucun fichier ecrit\n"), std::string::npos) << r.err;
        // Nothing is left beside the files.
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
    // A failed run writes no object or listing where there was none.
    WriteFile("new.gpl", "  FROB\n");
    EXPECT_EQ(Run({"new.gpl", "-o", "new.obj", "-l", "new.lst"}).code, 1);
    EXPECT_FALSE(Exists("new.obj"));
    EXPECT_FALSE(Exists("new.lst"));
}

// A listing that goes to a FIFO, or to a link to one, has no old contents to keep: it is
// written as the run goes, a large piece at a time.  After an error in pass 2 of a long
// source some of it has gone to the reader, and the run does not say that nothing was
// written; the listing of a short source is still held back then, the reader gets nothing
// and the run says so.  The object keeps the last good run's either way.
TEST_F(BuildStep, AFifoListingCountsAsWrittenOnceItGotSomething) {
    const std::string pass2Error = "  .if 1\n  DATA (2\n  .endif\n";
    std::string longSource;
    for (int i = 0; i < 2000; ++i) longSource += "  DATA >1234,>5678,>9ABC  comment\n";
    struct Case {
        const char* what;
        std::string source;
        const char* fifo;  // the FIFO that the listing is or points to
        bool link;
        bool received;
    };
    const Case cases[] = {
        {"a short source", kGood + pass2Error, "x.lst", false, false},
        {"a long source", longSource + pass2Error, "x.lst", false, true},
        {"a long source, the listing a link", longSource + pass2Error, "lst.fifo", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"x.lst", "lst.fifo"}) std::filesystem::remove(m_dir / name);
        WriteFile("x.gpl", c.source);
        WriteFile("x.obj", "old object\n");
        test_fifos::CFifoReader reader(m_dir / c.fifo);
        ASSERT_TRUE(reader.IsOpen());
        if (c.link) std::filesystem::create_symlink(c.fifo, m_dir / "x.lst");
        RunResult r = Run({"x.gpl", "-o", "x.obj", "-l", "x.lst"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.find("Erreur : aucun fichier ecrit\n") != std::string::npos, !c.received) << r.err;
        const std::string& listing = reader.Received();
        if (c.received)
            EXPECT_NE(listing.find("0006 12 34 56 78 9A BC    DATA >1234,>5678,>9ABC  comment\n"), std::string::npos)
                << listing.substr(0, 300);
        else
            EXPECT_EQ(listing, "");
        EXPECT_EQ(ReadFile("x.obj"), "old object\n");
    }
}

// Without -o the object is held back to the end of the run: after an error in pass 2,
// and after an error of a later source, standard output gets nothing.
TEST_F(BuildStep, StandardOutputGetsNothingAfterAnError) {
    RunResult pass2 = Assemble("  DATA 1\n  .if 1\n  DATA (2\n  .endif\n");
    EXPECT_EQ(pass2.code, 1);
    EXPECT_EQ(pass2.out, "");
    WriteFile("good.gpl", kGood);
    WriteFile("bad.gpl", "  FROB\n");
    RunResult second = Run({"good.gpl", "bad.gpl"});
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_NE(second.err.find("Erreur : aucun fichier ecrit\n"), std::string::npos) << second.err;
    // Preprocessing alone too.
    RunResult pre = Assemble("  DATA 1\n.error \"stop\"\n", {"-P"});
    EXPECT_EQ(pre.code, 1);
    EXPECT_EQ(pre.out, "");
}

// Outputs named like an input, by any name for the same file: refused before anything is
// written, the input as it was.
TEST_F(BuildStep, AnOutputThatIsAnInputIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"object is the source", {"g.gpl", "-o", "g.gpl"},
         "Erreur ouverture fichier g.gpl : c'est le fichier source g.gpl, il ne sera pas ecrase\n"},
        {"listing is the source", {"g.gpl", "-l", "./g.gpl"},
         "Erreur ouverture fichier ./g.gpl : c'est le fichier source g.gpl, il ne sera pas ecrase\n"},
        {"object is the second source", {"h.gpl", "g.gpl", "-o", "sub/../g.gpl"},
         "Erreur ouverture fichier sub/../g.gpl : c'est le fichier source g.gpl, il ne sera pas ecrase\n"},
        {"a symbolic link to the source", {"g.gpl", "-o", "link.gpl"},
         "Erreur ouverture fichier link.gpl : c'est le fichier source g.gpl, il ne sera pas ecrase\n"},
        {"a hard link to the source", {"g.gpl", "-l", "hard.gpl", "-o", "g.obj"},
         "Erreur ouverture fichier hard.gpl : c'est le fichier source g.gpl, il ne sera pas ecrase\n"},
        {"object and listing one existing file", {"g.gpl", "-o", "g.obj", "-l", "g.obj"},
         "Erreur ouverture fichier g.obj : c'est deja le fichier objet g.obj\n"},
        {"object and listing one new file", {"g.gpl", "-o", "new.out", "-l", "./new.out"},
         "Erreur ouverture fichier ./new.out : c'est deja le fichier objet new.out\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "sub");
        WriteFile("g.gpl", kGood);
        WriteFile("h.gpl", kGood);
        WriteFile("g.obj", "old object\n");
        std::filesystem::create_symlink("g.gpl", m_dir / "link.gpl");
        std::filesystem::create_hard_link(m_dir / "g.gpl", m_dir / "hard.gpl");
        RunResult r = Run(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, std::string(c.message) + "Erreur : aucun fichier ecrit\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile("g.gpl"), kGood);
        EXPECT_EQ(ReadFile("h.gpl"), kGood);
        EXPECT_EQ(ReadFile("g.obj"), "old object\n");
        EXPECT_FALSE(Exists("new.out"));
        EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "link.gpl"));
    }
}

// An included or copied file is known only once it has been read: an output named like it
// is not put in its place, and the run ends with an error.
TEST_F(BuildStep, AnOutputThatIsAnIncludedFileIsNotWritten) {
    const std::string inc = "  DATA 2\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"listing", {"src.gpl", "-o", "src.obj", "-l", "inc.gpl"},
         "Erreur ecriture fichier inc.gpl : c'est le fichier source inc.gpl, il ne sera pas ecrase\n"},
        {"object", {"src.gpl", "-o", "./part.gpl"},
         "Erreur ecriture fichier ./part.gpl : c'est le fichier source part.gpl, il ne sera pas ecrase\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("src.gpl", "  DATA 1\n.include \"inc.gpl\"\n  COPY part.gpl\n");
        WriteFile("inc.gpl", inc);
        WriteFile("part.gpl", inc);
        RunResult r = Run(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile("inc.gpl"), inc);
        EXPECT_EQ(ReadFile("part.gpl"), inc);
        // The object of a run with an error is not written either.
        EXPECT_FALSE(Exists("src.obj"));
    }
}

std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// Both evaluators recurse at every parenthesis and unary operator: a line nested too
// deeply is an error, not the end of the program.
TEST_F(BuildStep, DeepNestingIsAnErrorAndNoCrash) {
    const std::string tooDeep = "Erreur : Expression trop imbriquee, plus de 256 niveaux \n";
    struct Case {
        const char* name;
        std::string source;
        bool error;
    };
    const Case cases[] = {
        {"parentheses in an operand", "  DATA " + Nested(10000, "(", "1", ")") + "\n", true},
        {"parentheses in an address", "  CLR @" + Nested(10000, "(", ">8300", ")") + "\n", true},
        {"unary operators in an operand", "  DATA " + Nested(10000, "-", "1", "") + "\n", true},
        {"parentheses in .if", ".if " + Nested(10000, "(", "1", ")") + "\n  DATA 1\n.endif\n", true},
        {"unary operators in .elif", ".if 0\n.elif " + Nested(10000, "!", "1", "") + "\n.endif\n", true},
        {"one level beyond the limit", "  DATA " + Nested(257, "(", "1", ")") + "\n", true},
        {"the limit in an operand", "  DATA " + Nested(256, "(", "1", ")") + "\n", false},
        {"the limit in .if", ".if " + Nested(128, "(-", "1", ")") + "\n  DATA 1\n.endif\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = Assemble(c.source, {"-o", "out.obj"});
        if (c.error) {
            EXPECT_EQ(r.code, 1);
            const std::size_t at = r.err.find(tooDeep);
            ASSERT_NE(at, std::string::npos) << r.err.substr(0, 400);
            EXPECT_EQ(r.err.find(tooDeep, at + 1), std::string::npos) << "reported once";
            EXPECT_EQ(r.err.find("absent"), std::string::npos) << "no parenthesis asked for";
            EXPECT_FALSE(Exists("out.obj"));
        } else {
            EXPECT_EQ(r.code, 0) << r.err.substr(0, 400);
            EXPECT_EQ(Hex(CodeBytes(ReadFile("out.obj"))), "00 01");
        }
    }
}

}  // namespace
}  // namespace morsk::test
