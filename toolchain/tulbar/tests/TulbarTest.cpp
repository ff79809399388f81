#include "toolchain/tulbar/Tulbar.h"

#include "TestFiles.h"
#include "platform/tests/FifoReader.h"
#include "platform/tests/FileSizeLimit.h"
#include "platform/tests/UnwritableTarget.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <cstdlib>
#include <sys/wait.h>
#include <sstream>
#include <string>
#include <vector>

using tulbar::CTulbar;
using tulbar::testing::ScratchFolder;
using test_targets::ExpectAsItWas;
using test_targets::MakeUnwritable;
using test_targets::Unwritable;

#include <sys/stat.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Args = std::vector<std::string>;

class TulbarTest : public ::testing::Test {
protected:
    int Run(const Args& args) {
        CTulbar tulbar(out, err, folder.Path());
        return tulbar.Run(args);
    }
    std::size_t Where(const std::string& text, const std::string& what) const {
        std::size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << "no \"" << what << "\" in\n" << text;
        return at;
    }

    ScratchFolder folder;
    std::ostringstream out, err;
};

const char kUsageStart[] = "Utilisation :\n Tulbar <fichier>... [-o fichier_sortie] [options...]\n";

}  // namespace

TEST_F(TulbarTest, WrongCommandLinesGiveTheUsageText) {
    const Args cases[] = {
        {},
        {"-d"},
        {"-x", "a.obj"},
        {"a.obj", "-o"},
        {"a.obj", "-m"},
        {"a.obj", "-o", "x", "-o", "y"},
        {"a.obj", "-o", "", "-o", "y"},
        {"-o", "x", "-m", "EA"},
        // A -d that no file follows would link against an empty model.
        {"a.obj", "-d"},
        {"a.obj", "-d", "-m", "EA"},
    };
    for (const Args& args : cases) {
        std::ostringstream messages, table;
        CTulbar tulbar(table, messages, folder.Path());
        EXPECT_EQ(tulbar.Run(args), 5);
        EXPECT_EQ(messages.str().rfind(kUsageStart, 0), 0u) << messages.str();
        EXPECT_NE(messages.str().find("\nModeles memoires prédéfinis\n"), std::string::npos);
        EXPECT_NE(messages.str().find("    DSR       : Modele memoire : DSR\n"), std::string::npos);
        EXPECT_EQ(table.str(), "");
    }
}

TEST_F(TulbarTest, CommandLineArgumentsInOrder) {
    CTulbar tulbar(out, err);
    ASSERT_EQ(tulbar.ParseCommandLine({"a.obj", "-d", "-m", "gpl", "m.def", "-o", "-image", "b.obj"}), 1);
    ASSERT_EQ(tulbar.Files().size(), 3u);
    EXPECT_FALSE(tulbar.Files()[0].definition);
    EXPECT_EQ(tulbar.Files()[1].name, "m.def");
    EXPECT_TRUE(tulbar.Files()[1].definition);
    EXPECT_FALSE(tulbar.Files()[2].definition);
    EXPECT_EQ(tulbar.OutputName(), "-image");  // "-o" takes whatever follows it
    EXPECT_EQ(tulbar.ModelName(), "gpl");
    EXPECT_TRUE(tulbar.DefinitionFiles());
}

// One small object text per family of tags, linked under the model it names, gives
// the image file with its header.
TEST_F(TulbarTest, ObjectTextsLinkToGoldenImages) {
    struct Case {
        const char* name;
        const char* model;
        const char* text;
        Bytes image;
    };
    const Case cases[] = {
        {"absolute words and bytes", "EA", "00000ABS     F\n9A100B1234bAAbBBF\n:\n",
         {0x00, 0x00, 0xA1, 0x00, 0x00, 0x05, 0x12, 0x34, 0xAA, 0xBB, 0x00}},
        {"relocated code, DEF and REF", "EA",
         "00008REL     A0002C0004B0000F\n50002START 30004VSBW  F\n:\n",
         {0x00, 0x00, 0xA0, 0x02, 0x00, 0x04, 0xA0, 0x04, 0x21, 0x0C}},
        {"commons", "EA",
         "00004COMMON  M0004$DATA 0000M0002$BLANK0001F\nT0002N00000001F\nS0000B1111F\n"
         "S0002B0000F\nP00000001B0000F\nX0002VDPWA 0000Z0000NOSUCH0001F\n:\n",
         {0x00, 0x00, 0xA0, 0x00, 0x00, 0x0A, 0xA0, 0x06, 0xA0, 0x08, 0x11, 0x11, 0x8C, 0x02, 0x00, 0x00}},
        {"GROM code with a GPL symbol", "GPL", "00006GROM    B1234C0002B0000F\n30004BEEP  F\n:\n",
         {0x00, 0x00, 0x60, 0x00, 0x00, 0x06, 0x12, 0x34, 0x60, 0x02, 0x00, 0x34}},
        {"a byte at the block's last address, padded to a word", "EA", "00000END     F\n9FFFFbABF\n:\n",
         {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x02, 0xAB, 0x00}},
        {"absolute GROM code and a repeated word", "GPL", "00000ABS     F\n9A000R00200002bFF:\n",
         {0x00, 0x00, 0xA0, 0x00, 0x00, 0x06, 0x00, 0x20, 0x00, 0x20, 0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        scratch.Write("in.obj", c.text);
        std::ostringstream table, messages;
        CTulbar tulbar(table, messages, scratch.Path());
        EXPECT_EQ(tulbar.Run({"in.obj", "-m", c.model, "-o", "out"}), 0);
        EXPECT_EQ(scratch.Read("out"), c.image);
        EXPECT_FALSE(scratch.Exists("out.2"));
        EXPECT_EQ(messages.str().find("Erreur"), std::string::npos) << messages.str();
    }
}

TEST_F(TulbarTest, OneImagePerFilledBlockInSlotOrder) {
    std::string text = "00000TWO     F\n92000B2222F\n9A000";
    for (int i = 0; i < 128; ++i) text += "B1111" + std::string(i % 12 == 11 ? "F\n" : "");
    folder.Write("two.obj", text + "F\n:\n");
    ASSERT_EQ(Run({"two.obj", "-o", "out"}), 0);

    Bytes first = folder.Read("out");
    ASSERT_EQ(first.size(), 6u + 0x100u);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 6), (Bytes{0x00, 0x01, 0xA0, 0x00, 0x01, 0x00}));
    EXPECT_EQ(folder.Read("out.2"), (Bytes{0x00, 0x00, 0x20, 0x00, 0x00, 0x02, 0x22, 0x22}));
    EXPECT_FALSE(folder.Exists("out.3"));
    EXPECT_NE(err.str().find("Fichier out = >a000 (256 octets)\nFichier out.2 = >2000 (2 octets)\n"),
              std::string::npos);
}

TEST_F(TulbarTest, ModulesThatStoreNothingWriteNoImage) {
    folder.Write("empty.obj", "00000EMPTY   F\n50000NOTHINF\n:\n");
    EXPECT_EQ(Run({"empty.obj", "-o", "out"}), 0);
    EXPECT_FALSE(folder.Exists("out"));
    EXPECT_EQ(err.str().find("Fichier"), std::string::npos);
}

TEST_F(TulbarTest, WithoutOutputNameTheImagesFollowTheTable) {
    folder.Write("a.obj", "00002A       B0A0DF\n:\n");
    ASSERT_EQ(Run({"a.obj"}), 0);
    const std::string table =
        "\nBloc             Base    Taille  Page\n"
        "EXPMEM2          >a000   >6000    0\n"
        "EXPMEM1          >2000   >2000    0\n\n";
    // The bytes pass unchanged, line-end bytes included.
    EXPECT_EQ(out.str(), table + std::string("\x00\x00\xA0\x00\x00\x02\x0A\x0D", 8));
    EXPECT_NE(err.str().find("Fichier  = >a000 (2 octets)\n"), std::string::npos);
}

TEST_F(TulbarTest, DefinitionFilesAreReadFirstAndTheTableComesBeforeLoading) {
    folder.Write("a.obj", "00004A       B0000B0000F\n30000ENTRY 30002PAD   F\n:\n");
    folder.Write("ram.def",
                 "MEMORY\nBEGIN\nRAM >3000 >100\nEND\n"
                 "SEGMENT\nBEGIN\n$CODE RAM\nEND\n"
                 "SYMBOL\nBEGIN\nENTRY >3010\nPAD >1234\nEND\n");
    // One stream for both outputs shows the order of the steps.
    CTulbar tulbar(out, out, folder.Path());
    ASSERT_EQ(tulbar.Run({"a.obj", "-o", "img", "-d", "ram.def"}), 0);
    const std::string log = out.str();
    std::size_t rules = Where(log, "Segment              \n$CODE           (000)  0 \n");
    std::size_t table = Where(log, "\nBloc             Base    Taille  Page\nRAM              >3000   >0100    0\n\n");
    std::size_t loading = Where(log, "Chargement module A        reloc = >3000 (4 octets)\n");
    EXPECT_LT(rules, table);
    EXPECT_LT(table, loading);
    // The symbol of the definition file resolves; the one named like a system symbol does not count.
    EXPECT_EQ(folder.Read("img"), (Bytes{0x00, 0x00, 0x30, 0x00, 0x00, 0x04, 0x30, 0x10, 0x83, 0x00}));
}

TEST_F(TulbarTest, FilesThatCannotBeOpened) {
    folder.Write("a.obj", "00002A       B1234F\n:\n");
    EXPECT_EQ(Run({"a.obj", "missing.obj", "-o", "out"}), 5);
    EXPECT_NE(err.str().find("Erreur ; ne peut ouvrir le fichier missing.obj en lecture : "), std::string::npos);
    EXPECT_FALSE(folder.Exists("out"));

    err.str("");
    EXPECT_EQ(Run({"a.obj", "-d", "missing.def"}), 5);
    EXPECT_NE(err.str().find("Erreur ; ne peut ouvrir le fichier missing.def en lecture : "), std::string::npos);
    // Definition files are read before the model: nothing else happened.
    EXPECT_EQ(err.str().find("Chargement"), std::string::npos);

    err.str("");
    std::filesystem::create_directory(folder.Path() / "dir.obj");
    EXPECT_EQ(Run({"a.obj", "dir.obj", "-o", "out"}), 5);
    EXPECT_NE(err.str().find("Erreur ; ne peut ouvrir le fichier dir.obj en lecture : Is a directory\n"),
              std::string::npos);
    EXPECT_FALSE(folder.Exists("out"));

    // A device or a pipe would feed a line that never ends, or wait for a writer.
    ASSERT_EQ(::mkfifo((folder.Path() / "pipe.obj").c_str(), 0600), 0);
    for (const Args& args : {Args{"a.obj", "/dev/zero", "-o", "out"}, Args{"a.obj", "-d", "/dev/zero"},
                             Args{"a.obj", "pipe.obj", "-o", "out"}}) {
        err.str("");
        EXPECT_EQ(Run(args), 5);
        const std::string name = args[1] == "-d" ? args[2] : args[1];
        EXPECT_NE(err.str().find("Erreur ; ne peut ouvrir le fichier " + name + " en lecture : Not a regular file\n"),
                  std::string::npos)
            << err.str();
        EXPECT_FALSE(folder.Exists("out"));
    }

    err.str("");
    EXPECT_EQ(Run({"a.obj", "-o", "no/such/folder/out"}), 5);
    EXPECT_NE(err.str().find("Erreur ; ne peut ouvrir le fichier no/such/folder/out en ecriture : "),
              std::string::npos);
}

// A full disk behind an image file or behind standard output: exit code 5 with the message
// of a file that cannot be written, and an image file keeps what it held before the run.
// Standard output that refuses the block table is known before the first image: the run
// writes none, so that a make that comes again links again.
TEST_F(TulbarTest, AnImageTheDiskRefusesEndsTheRunWithTheOldFileKept) {
    folder.Write("a.obj", "00002A       B1234F\n:\n");
    struct Case {
        Args args;
        bool fullOutput;   // standard output on a full disk
        const char* name;  // in the message
        int cause;
    };
    const Case cases[] = {
        {{"a.obj", "-o", "out"}, false, "out", EFBIG},
        {{"a.obj", "-o", "/dev/full"}, false, "/dev/full", ENOSPC},
        {{"a.obj"}, true, "stdout", ENOSPC},
        {{"a.obj", "-o", "out"}, true, "stdout", ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.fullOutput ? ", standard output full" : ""));
        folder.Write("out", "old image");
        std::ofstream full("/dev/full", std::ios::binary);
        std::ostringstream table;
        std::ostream& output = c.fullOutput ? static_cast<std::ostream&>(full) : table;
        std::ostringstream messages;
        CTulbar tulbar(output, messages, folder.Path());
        int code;
        {
            // The 8 bytes of the image do not go in; behind a full standard output the image
            // would.
            FileSizeLimit limit(c.fullOutput ? 1 << 20 : 4);
            code = tulbar.Run(c.args);
        }
        EXPECT_EQ(code, 5);
        EXPECT_NE(messages.str().find(std::string("Erreur ; ne peut ouvrir le fichier ") + c.name + " en ecriture : " +
                                      std::strerror(c.cause) + "\n"),
                  std::string::npos)
            << messages.str();
        EXPECT_NE(messages.str().find("Erreur ; aucun fichier ecrit\n"), std::string::npos) << messages.str();
        EXPECT_EQ(folder.ReadText("out"), "old image");
    }
}

// A load error of any kind ends the run with exit code 1 and writes no image: an image
// newer than its objects would pass for up to date with the next make.  The images of the
// last good run stay as they were, and without an output name standard output gets the
// block table alone.
TEST_F(TulbarTest, LoadErrorsGiveExitCodeOneAndKeepTheLastImages) {
    struct Case {
        const char* name;
        Args args;
        const char* message;
    };
    folder.Write("ok.obj", "00002A       B1234F\n:\n");
    folder.Write("undef.obj", "00002A       B0000F\n30000NOSYM F\n92000B5555F\n:\n");
    folder.Write("outside.obj", "00000A       F\n9FFFEB1111B2222F\n:\n");
    folder.Write("def1.obj", "00002A       B0000F\n50000X     F\n:\n");
    folder.Write("def2.obj", "00002B       B0000F\n50000X     F\n:\n");
    folder.Write("bad.def", "MEMORY\nBEGIN\nRAM zz\nEND\n");
    const Case cases[] = {
        {"success", {"ok.obj", "-o", "out"}, nullptr},
        {"undefined symbol", {"undef.obj", "-m", "EA", "-o", "out"}, "Erreur : Symbole NOSYM  non definit\n"},
        {"unknown model", {"ok.obj", "-m", "NOPE", "-o", "out"}, "Modele 'NOPE' non defini\n"},
        {"write outside the memory", {"outside.obj", "-m", "EA", "-o", "out"},
         "Erreur ecriture en >0000 en dehors de >a000->ffff\n"},
        {"redefinition", {"def1.obj", "def2.obj", "-o", "out"}, "Erreur ; Redefinition du symbole X"},
        {"definition file", {"ok.obj", "-d", "bad.def", "-o", "out"}, "Adresse de base absente ou invalide\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("out", "old image");
        folder.Write("out.2", "old second image");
        err.str("");
        EXPECT_EQ(Run(c.args), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
            EXPECT_NE(err.str().find("Erreur ; aucun fichier ecrit\n"), std::string::npos) << err.str();
            EXPECT_EQ(err.str().find("Fichier "), std::string::npos) << err.str();
            EXPECT_EQ(folder.ReadText("out"), "old image");
            EXPECT_EQ(folder.ReadText("out.2"), "old second image");
        } else {
            EXPECT_EQ(err.str().find("Erreur"), std::string::npos) << err.str();
            EXPECT_EQ(folder.Read("out"), (Bytes{0x00, 0x00, 0xA0, 0x00, 0x00, 0x02, 0x12, 0x34}));
        }
    }

    std::ostringstream table, messages;
    CTulbar tulbar(table, messages, folder.Path());
    EXPECT_EQ(tulbar.Run({"undef.obj"}), 1);
    EXPECT_EQ(table.str(),
              "\nBloc             Base    Taille  Page\n"
              "EXPMEM2          >a000   >6000    0\n"
              "EXPMEM1          >2000   >2000    0\n\n");
}

// An empty output name is no name, as in Morsk: the images go to standard output.
TEST_F(TulbarTest, AnEmptyOutputNameSendsTheImagesToStandardOutput) {
    folder.Write("two.obj", "00000TWO     F\n92000B2222F\n9A000B1111F\n:\n");
    ASSERT_EQ(Run({"two.obj", "-m", "EA", "-o", ""}), 0) << err.str();
    const std::string images = std::string("\x00\x01\xA0\x00\x00\x02\x11\x11", 8) +
                               std::string("\x00\x00\x20\x00\x00\x02\x22\x22", 8);
    ASSERT_GE(out.str().size(), images.size());
    EXPECT_EQ(out.str().substr(out.str().size() - images.size()), images);
    EXPECT_NE(err.str().find("Fichier  = >a000 (2 octets)\nFichier  = >2000 (2 octets)\n"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().filename(), "two.obj");
}

// An image named like an input, by any name for the same file, the later images' "%s.%d"
// names included: refused before the first image is written, every file as it was.
TEST_F(TulbarTest, AnImageThatIsAnInputIsRefused) {
    const std::string one = "00002A       B1234F\n:\n";
    const std::string two = "00000TWO     F\n92000B2222F\n9A000B1111F\n:\n";
    const std::string def = "MEMORY\nBEGIN\nRAM >A000 >100\nEND\n";
    struct Case {
        const char* name;
        Args args;
        const char* image;  // the refused name
        const char* input;  // the input it stands for
    };
    const Case cases[] = {
        {"the object", {"g.obj", "-o", "g.obj"}, "g.obj", "g.obj"},
        {"the object by another name", {"g.obj", "-m", "EA", "-o", "./g.obj"}, "./g.obj", "g.obj"},
        {"a link to the object", {"g.obj", "-o", "link.obj"}, "link.obj", "g.obj"},
        {"the second image", {"out.bin.2", "-m", "EA", "-o", "out.bin"}, "out.bin.2", "out.bin.2"},
        {"the definition file", {"g.obj", "-d", "m.def", "-o", "m.def"}, "m.def", "m.def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        scratch.Write("g.obj", one);
        scratch.Write("out.bin.2", two);
        scratch.Write("out.bin", "old image");
        scratch.Write("m.def", def);
        std::filesystem::create_symlink("g.obj", scratch.Path() / "link.obj");
        std::ostringstream table, messages;
        CTulbar tulbar(table, messages, scratch.Path());
        EXPECT_EQ(tulbar.Run(c.args), 1);
        EXPECT_NE(messages.str().find(std::string("Erreur ; ne peut ouvrir le fichier ") + c.image +
                                      " en ecriture : c'est le fichier d'entree " + c.input +
                                      ", il ne sera pas ecrase\n"),
                  std::string::npos)
            << messages.str();
        EXPECT_EQ(messages.str().find("Fichier "), std::string::npos) << "no image is written";
        EXPECT_EQ(scratch.ReadText("g.obj"), one);
        EXPECT_EQ(scratch.ReadText("out.bin.2"), two);
        EXPECT_EQ(scratch.ReadText("out.bin"), "old image");
        EXPECT_EQ(scratch.ReadText("m.def"), def);
        EXPECT_TRUE(std::filesystem::is_symlink(scratch.Path() / "link.obj"));
    }
}

// The images of a run are put in place once all of them are whole: a later image that
// cannot be made leaves the earlier images of the last run as they were, and nothing at
// all is written.  An earlier image that goes to a FIFO, or to a link to one, has no old
// contents to keep: it went out as it was made, and the run does not say that nothing was
// written.
TEST_F(TulbarTest, AnImageThatCannotBeMadeLeavesEveryImageAsItWas) {
    const std::string newFirst("\0\1\xA0\0\0\2\x11\x11", 8);
    struct Case {
        const char* what;
        const char* fifo;  // the FIFO that out is or points to; nullptr: out is a file
        bool link;
    };
    const Case cases[] = {
        {"out a file", nullptr, false},
        {"out a FIFO", "out", false},
        {"out a link to a FIFO", "out.fifo", true},
    };
    folder.Write("two.obj", "00000TWO     F\n92000B2222F\n9A000B1111F\n:\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"out", "out.fifo", "out.2"}) std::filesystem::remove(folder.Path() / name);
        MakeUnwritable(folder.Path() / "out.2", Unwritable::file, "old second image");
        std::optional<test_fifos::CFifoReader> reader;
        if (c.fifo) {
            reader.emplace(folder.Path() / c.fifo);
            ASSERT_TRUE(reader->IsOpen());
            if (c.link) std::filesystem::create_symlink(c.fifo, folder.Path() / "out");
        } else {
            folder.Write("out", "old image");
        }
        err.str("");
        EXPECT_EQ(Run({"two.obj", "-m", "EA", "-o", "out"}), 5);
        const std::string denied =
            std::string("Erreur ; ne peut ouvrir le fichier out.2 en ecriture : ") + std::strerror(EACCES) + "\n";
        EXPECT_TRUE(err.str().ends_with(c.fifo ? denied : denied + "Erreur ; aucun fichier ecrit\n")) << err.str();
        if (reader)
            EXPECT_EQ(::testing::PrintToString(reader->Received()), ::testing::PrintToString(newFirst));
        else
            EXPECT_EQ(folder.ReadText("out"), "old image");
        ExpectAsItWas(folder.Path() / "out.2", Unwritable::file, "old second image");
        // No temporary file is left beside them.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

// The built program, as a user runs it.
TEST_F(TulbarTest, ExecutableExitCodes) {
    const std::string program = TULBAR_EXECUTABLE;
    const std::string dir = folder.Path().string();
    auto run = [&](const std::string& args) {
        std::string command = "cd '" + dir + "' && '" + program + "' " + args + " >stdout.txt 2>stderr.txt";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(""), 5);
    EXPECT_EQ(folder.ReadText("stderr.txt").rfind(kUsageStart, 0), 0u);

    EXPECT_EQ(run("nofile.obj -o out"), 5);
    EXPECT_EQ(folder.ReadText("stderr.txt"),
              "Erreur ; ne peut ouvrir le fichier nofile.obj en lecture : No such file or directory\n"
              "Erreur ; aucun fichier ecrit\n");
    EXPECT_FALSE(folder.Exists("out"));

    folder.Write("u.obj", "00002A       B0000F\n30000NOSYM F\n:\n");
    EXPECT_EQ(run("u.obj -m EA -o out"), 1);
    EXPECT_NE(folder.ReadText("stderr.txt").find("Erreur : Symbole NOSYM  non definit\n"), std::string::npos);
    EXPECT_FALSE(folder.Exists("out"));
    EXPECT_EQ(run("u.obj -o u.obj"), 1);
    EXPECT_EQ(run("u.obj -d"), 5);

    // Two images and an empty output name: both go to standard output.
    folder.Write("two.obj", "00000TWO     F\n92000B2222F\n9A000B1111F\n:\n");
    EXPECT_EQ(run("two.obj -m EA -o ''"), 0) << folder.ReadText("stderr.txt");
    EXPECT_EQ(folder.ReadText("stdout.txt").substr(folder.ReadText("stdout.txt").size() - 16),
              std::string("\x00\x01\xA0\x00\x00\x02\x11\x11\x00\x00\x20\x00\x00\x02\x22\x22", 16));

    folder.Write("a.obj", "00002A       B1234F\n:\n");
    EXPECT_EQ(run("a.obj"), 0);
    std::string stdoutText = folder.ReadText("stdout.txt");
    EXPECT_EQ(stdoutText.substr(stdoutText.size() - 8), std::string("\x00\x00\xA0\x00\x00\x02\x12\x34", 8));

    // Standard output on a full disk.
    std::string command = "cd '" + dir + "' && '" + program + "' a.obj >/dev/full 2>stderr.txt";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 5);
    EXPECT_NE(folder.ReadText("stderr.txt").find("Erreur ; ne peut ouvrir le fichier stdout en ecriture : No space left on device\n"),
              std::string::npos)
        << folder.ReadText("stderr.txt");
}

namespace {

// The image (-o) aimed at a file marked read-only, at a pipe marked so and at a folder:
// exit code 5 with the message of a file that cannot be written, the target as it was.
// The mode is honoured as root too.
TEST_F(TulbarTest, AReadOnlyImageIsRefusedAndKept) {
    folder.Write("a.obj", "00002A       B1234F\n:\n");
    struct Case {
        const char* name;
        Unwritable kind;
        int cause;
    };
    for (const Case c : {Case{"ro.img", Unwritable::file, EACCES}, Case{"ro.pipe", Unwritable::pipe, EACCES},
                         Case{"dir.img", Unwritable::folder, EISDIR}}) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = folder.Path() / c.name;
        MakeUnwritable(path, c.kind, "old image");
        err.str("");
        EXPECT_EQ(Run({"a.obj", "-o", c.name}), 5);
        EXPECT_NE(err.str().find(std::string("Erreur ; ne peut ouvrir le fichier ") + c.name + " en ecriture : " +
                                 std::strerror(c.cause) + "\n"),
                  std::string::npos)
            << err.str();
        ExpectAsItWas(path, c.kind, "old image");
    }
}

}  // namespace
