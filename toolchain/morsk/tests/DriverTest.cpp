#include <gtest/gtest.h>

#include "MorskFixture.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "platform/tests/FileSizeLimit.h"
#include "platform/tests/UnwritableTarget.h"

namespace morsk::test {
namespace {

const char* const kUsageStart = "Utilisation :\n\nMorsk <fichier> [Options...]\n\nOptions:\n";

class CommandLine : public MorskFixture {};

TEST_F(CommandLine, UnknownOptionIsAParameterError) {
    WriteFile("a.gpl", "  DATA 1\n");
    RunResult r = Run({"a.gpl", "-x"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.rfind(std::string("Erreur dans les parametres\n\n") + kUsageStart, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Pour assembleur TI-99-4/A, -ti = -Olecs\n\n"), std::string::npos);
    EXPECT_EQ(r.out, "");
}

TEST_F(CommandLine, ListingOptionTakesTheNextNameSoNoSourceRemains) {
    WriteFile("a.gpl", "  DATA 1\n");
    RunResult r = Run({"-l", "a.gpl"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Erreur dans les parametres"), std::string::npos);
}

TEST_F(CommandLine, ListingBitWithoutNameWritesNoListingAndDropsTheUndefinedList) {
    WriteFile("a.gpl", "  DATA NEVER\n");
    RunResult r = Run({"a.gpl", "-l"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err.find("NEVER"), std::string::npos) << r.err;
    EXPECT_EQ(Hex(CodeBytes(r.out)), "00 00");
}

TEST_F(CommandLine, UndefinedListGoesToStandardErrorWithoutListing) {
    WriteFile("a.gpl", "  DATA NEVER\n");
    RunResult r = Run({"a.gpl"});
    EXPECT_NE(r.err.find("*   Liste des Symboles non definits\n*   -------------------------------\n*\n*    NEVER\n\n"),
              std::string::npos)
        << r.err;
}

TEST_F(CommandLine, OptionGroupLettersInAnyOrder) {
    WriteFile("a.gpl", "LAB CLR @LAB comment\n");
    RunResult lc = Run({"a.gpl", "-Olc"});
    RunResult cl = Run({"a.gpl", "-Ocl"});
    RunResult ti = Run({"a.gpl", "-ti"});
    EXPECT_EQ(lc.out, cl.out);
    EXPECT_EQ(lc.out, ti.out);
    EXPECT_EQ(Hex(CodeBytes(lc.out)), "86 00");
    RunResult plain = Run({"a.gpl", "-O"});
    EXPECT_NE(plain.err.find("Operateur non reconnu :  LAB"), std::string::npos);
}

TEST_F(CommandLine, TwoSourcesGiveTwoModulesInOneObjectFile) {
    WriteFile("a.gpl", "  IDT \"ONE\"\n  DATA 1\n");
    WriteFile("b.gpl", "  IDT \"TWO\"\n  DATA 2\n");
    RunResult r = Run({"a.gpl", "b.gpl", "-o", "out.obj"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile("out.obj"),
              "00002ONE     B0001F\n:Assemble le 19/12/2026\n"
              "00002TWO     B0002F\n:Assemble le 19/12/2026\n");
    EXPECT_NE(r.err.find("Assemblage : a.gpl\nPasse no 1\n"), std::string::npos);
}

TEST_F(CommandLine, AnErrorStopsTheRunAfterItsPass) {
    WriteFile("a.gpl", "  DATA 1\n  FROB\n");
    WriteFile("b.gpl", "  DATA 2\n");
    RunResult r = Run({"a.gpl", "b.gpl"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find("Assemblage : b.gpl"), std::string::npos);
}

// The run goes on to its empty module, but as after any error nothing is written, to
// standard output neither.
TEST_F(CommandLine, AnUnreadableSourceIsAnErrorAndNothingIsWritten) {
    RunResult r = Run({"missing.gpl"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Erreur ouverture fichier entree"), std::string::npos);
    EXPECT_NE(r.err.find("Passe no 2\n"), std::string::npos);
    EXPECT_NE(r.err.find("Erreur : aucun fichier ecrit\n"), std::string::npos);
    EXPECT_EQ(r.out, "");
}

TEST_F(CommandLine, AFolderIsReportedAsASourceThatCannotBeOpened) {
    std::filesystem::create_directories(m_dir / "folder");
    const std::string report = "Erreur ouverture fichier entree: Is a directory\n";

    RunResult main = Run({"folder"});
    EXPECT_EQ(main.code, 1);
    EXPECT_NE(main.err.find(report), std::string::npos) << main.err;
    EXPECT_EQ(main.out, "");

    // An include and a copy of a folder are reported too, and the source goes on.
    WriteFile("inc.gpl", ".include \"folder\"\n  COPY folder\n.warning \"went on\"\n");
    RunResult nested = Run({"inc.gpl"});
    const std::size_t first = nested.err.find(report);
    ASSERT_NE(first, std::string::npos) << nested.err;
    const std::size_t second = nested.err.find(report, first + 1);
    ASSERT_NE(second, std::string::npos) << nested.err;
    EXPECT_NE(nested.err.find("Warning : went on", second), std::string::npos) << nested.err;
}

TEST_F(CommandLine, DevicesAndPipesAreNoSources) {
    // /dev/zero is one line that never ends; a pipe waits for a writer that never comes.
    ASSERT_EQ(::mkfifo((m_dir / "pipe.gpl").c_str(), 0600), 0);
    const std::string report = "Erreur ouverture fichier entree: Not a regular file\n";
    for (const char* name : {"/dev/zero", "pipe.gpl"}) {
        SCOPED_TRACE(name);
        RunResult main = Run({name});
        EXPECT_NE(main.err.find(report), std::string::npos) << main.err;
        EXPECT_EQ(main.out, "");
        WriteFile("inc.gpl",
                  std::string(".include \"") + name + "\"\n  COPY \"" + name + "\"\n.warning \"went on\"\n");
        RunResult nested = Run({"inc.gpl"});
        const std::size_t first = nested.err.find(report);
        ASSERT_NE(first, std::string::npos) << nested.err;
        const std::size_t second = nested.err.find(report, first + 1);
        ASSERT_NE(second, std::string::npos) << nested.err;
        EXPECT_NE(nested.err.find("Warning : went on", second), std::string::npos) << nested.err;
    }
}

TEST_F(CommandLine, AnIncludedFileEndsWithItsLastLineWithoutALineEnd) {
    // Its last line was read on into the including file's next line.
    WriteFile("inc.gpl", "  DATA 2");
    WriteFile("main.gpl", "  .include \"inc.gpl\"\n  DATA 3\n");
    RunResult joined = Run({"main.gpl"});
    EXPECT_EQ(Hex(CodeBytes(joined.out)), "00 02 00 03") << joined.err;
    // A file that includes itself on such a line: the include ran again after the file
    // had been closed, for ever.  It stops at the nesting limit like any other.
    WriteFile("self.gpl", "  DATA 1\n  .include \"self.gpl\"");
    RunResult self = Run({"self.gpl"});
    EXPECT_EQ(self.code, 1);
    EXPECT_NE(self.err.find("ne peut inclure : self.gpl"), std::string::npos) << self.err;
    EXPECT_EQ(self.out, "");
}

TEST_F(CommandLine, HelpWaitsTwiceAroundTheCredits) {
    WriteFile("a.gpl", "  DATA 1\n");
    RunResult r = Run({"a.gpl", "-h", "-v"}, "\n\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err.rfind("Version : V0.14 - 14 Nov 2002 - Alpha test\n\n", 0), 0u);
    const std::string wait = "\n...Appuyez sur entree pour continuer...\n";
    const std::size_t first = r.err.find(wait);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(r.err.find(wait, first + wait.size()), std::string::npos);
    EXPECT_EQ(r.out, "");
}

TEST_F(CommandLine, InteractiveModeAsksForNamesAndOptions) {
    WriteFile("a.gpl", "LAB DATA 1\n");
    RunResult r = Run({}, "\na.gpl\nout.obj\n\nn\n\n\n\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("Nom du fichier a compiler :Nom du fichier a compiler :\nNom du fichier objet :"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("\nOptions (O/N):\nPresence ':' pour les etiquettes (O):"), std::string::npos);
    EXPECT_EQ(ReadFile("out.obj"), "00002        B0001F\n:Assemble le 19/12/2026\n");
}

TEST_F(CommandLine, PreprocessingOnlyWritesLinesAndMacros) {
    WriteFile("a.gpl", ".define N 3\n  DATA N\n");
    RunResult r = Run({"a.gpl", "-P", "-A"});
    EXPECT_EQ(r.out, "  DATA 3\n*  Liste des Macros\n*  ----------------\n*\n*  N = 3\n\n");
    EXPECT_NE(r.err.find("Pre-Assemblage : a.gpl\n"), std::string::npos);
}

TEST_F(CommandLine, ObjectFileThatCannotBeOpenedIsReported) {
    WriteFile("a.gpl", "  DATA 1\n");
    RunResult r = Run({"a.gpl", "-o", "no/such/dir/x.obj"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Erreur ouverture fichier no/such/dir/x.obj : "), std::string::npos) << r.err;
}

// A disk that fills up while the object or the listing is written: the run says so, the
// file keeps what it held before the run, and the other output, which would have fitted,
// is not written either.
TEST_F(CommandLine, AnOutputTheDiskRefusesIsReportedAndTheOldFileKept) {
    std::string source;
    for (int i = 0; i < 400; ++i) source += "  DATA >1234,>5678,>9ABC  comment\n";
    WriteFile("a.gpl", source);
    struct Case {
        std::vector<std::string> args;
        std::string refused;  // the file the disk refuses
        std::string whole;    // the other output, which fits
    };
    const Case cases[] = {
        {{"a.gpl", "-o", "x.obj"}, "x.obj", ""},
        {{"a.gpl", "-o", "small.obj", "-l", "x.lst"}, "x.lst", "small.obj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        WriteFile("x.obj", "old object\n");
        WriteFile("x.lst", "old listing\n");
        RunResult r;
        {
            // The listing of 400 lines is about 20 KB, their object about 7 KB.
            FileSizeLimit limit(c.whole.empty() ? 2048 : 12000);
            r = Run(c.args);
        }
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("Erreur ecriture fichier " + c.refused + " : " + std::strerror(EFBIG) + "\n"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("Erreur : aucun fichier ecrit\n"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(c.refused), c.refused == "x.obj" ? "old object\n" : "old listing\n");
        if (!c.whole.empty()) {
            EXPECT_EQ(r.err.find("Erreur ecriture fichier " + c.whole), std::string::npos) << r.err;
            EXPECT_FALSE(Exists(c.whole));
        }
        // No temporary is left beside the files.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) files += entry.is_regular_file();
        EXPECT_EQ(files, 3);
    }
}

TEST_F(CommandLine, ADeviceOrAStreamThatRefusesTheObjectIsReported) {
    WriteFile("a.gpl", "  DATA 1\n");
    RunResult device = Run({"a.gpl", "-o", "/dev/full"});
    EXPECT_EQ(device.code, 1);
    EXPECT_NE(device.err.find(std::string("Erreur ecriture fichier /dev/full : ") + std::strerror(ENOSPC) + "\n"),
              std::string::npos)
        << device.err;

    // Standard output sent to a full disk.
    std::ofstream full("/dev/full", std::ios::binary);
    std::istringstream in;
    std::ostringstream err;
    CMorsk morsk(in, full, err, m_dir);
    EXPECT_EQ(morsk.Run({"a.gpl"}), 1);
    EXPECT_NE(err.str().find(std::string("Erreur ecriture fichier stdout : ") + std::strerror(ENOSPC) + "\n"),
              std::string::npos)
        << err.str();
}

}  // namespace
}  // namespace morsk::test

namespace morsk::test {
namespace {

using test_targets::ExpectAsItWas;
using test_targets::MakeUnwritable;
using test_targets::Unwritable;

// The object file (-o) and the listing (-l) aimed at a file marked read-only, at a pipe
// marked so and at a folder: the open is refused with its cause, the run goes on and
// ends with exit code 1 as for any output that cannot be opened, and the target is as it
// was.  The mode is honoured as root too.
TEST_F(CommandLine, ReadOnlyOutputsAreRefusedAndKept) {
    WriteFile("a.gpl", "  DATA 1\n");
    struct Case {
        std::vector<std::string> args;
        std::string target;
        Unwritable kind;
        int cause;
    };
    constexpr Unwritable file = Unwritable::file, pipe = Unwritable::pipe, folder = Unwritable::folder;
    const Case cases[] = {
        {{"a.gpl", "-o", "ro.obj"}, "ro.obj", file, EACCES},   {{"a.gpl", "-o", "ro.pipe"}, "ro.pipe", pipe, EACCES},
        {{"a.gpl", "-o", "dir.obj"}, "dir.obj", folder, EISDIR}, {{"a.gpl", "-l", "ro.lst"}, "ro.lst", file, EACCES},
        {{"a.gpl", "-l", "rp.lst"}, "rp.lst", pipe, EACCES},   {{"a.gpl", "-l", "dir.lst"}, "dir.lst", folder, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::filesystem::path path = m_dir / c.target;
        MakeUnwritable(path, c.kind);
        RunResult r = Run(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("Erreur ouverture fichier " + c.target + " : " + std::strerror(c.cause) + "\n"),
                  std::string::npos)
            << r.err;
        ExpectAsItWas(path, c.kind);
    }
}

}  // namespace
}  // namespace morsk::test
