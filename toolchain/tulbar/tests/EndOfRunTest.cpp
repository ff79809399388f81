// Runs that end before their images are written: by a signal, or out of memory.  Neither
// leaves a temporary file, and the images of the last good run stay as they were.
#include "toolchain/tulbar/Tulbar.h"

#include "TestFiles.h"
#include "platform/Files.h"
#include "platform/tests/ChildProcess.h"
#include "platform/tests/FifoReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using tulbar::CTulbar;
using tulbar::testing::ScratchFolder;

namespace {

std::vector<std::string> Hidden(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename().string());
    return names;
}

// A run out of memory, its standard error in stderr.txt: the message, exit code 5 as for
// a file that cannot be written, no temporary file, the old image as it was.
void ExpectOutOfMemory(const ScratchFolder& folder, int status) {
    const std::string err = folder.ReadText("stderr.txt");
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << err;
    EXPECT_EQ(WEXITSTATUS(status), 5);
    EXPECT_NE(err.find("Erreur ; memoire insuffisante : " + std::string(std::strerror(ENOMEM)) +
                       "\nErreur ; aucun fichier ecrit\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(Hidden(folder.Path()), std::vector<std::string>{});
    EXPECT_EQ(folder.ReadText("out"), "old image");
}

// SIGTERM while the first of two images is being made: the run ends as the signal ends a
// program, without a temporary file, both old images as they were.
TEST(TulbarEndOfRun, ASignalLeavesNoTemporaryFileAndTheOldImages) {
    ScratchFolder folder;
    folder.Write("two.obj", "00000TWO     F\n92000B2222F\n9A000B1111F\n:\n");
    folder.Write("out", "old image");
    folder.Write("out.2", "old second image");
    std::size_t hiddenWhileStopped = 0;
    const int status = test_children::SignalChildAtMark(
        "Fichier out.2 ", SIGTERM, [] { plat::RemoveTemporariesOnSignal(); },
        [&](std::ostream& err) {
            std::ostringstream table;
            CTulbar(table, err, folder.Path()).Run({"two.obj", "-m", "EA", "-o", "out"});
        },
        [&] { hiddenWhileStopped = Hidden(folder.Path()).size(); });
    EXPECT_EQ(hiddenWhileStopped, 1u) << "stopped with the first image half made";
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(Hidden(folder.Path()), std::vector<std::string>{});
    EXPECT_EQ(folder.ReadText("out"), "old image");
    EXPECT_EQ(folder.ReadText("out.2"), "old second image");
}

// The images are renamed one after the other.  A Ctrl+C right after the first rename waits
// for the second: the run ends as the signal ends a program, with both images new.  A
// rename that fails stops there, out new when it was out.2's; the message names the image
// that was not put in place, before a Ctrl+C that came meanwhile ends the run.  Never a
// temporary file left.  An image that goes to a FIFO (or a link to one) is written as the
// run goes and has no rename: it counts as written, and "aucun fichier ecrit" is said only
// when nothing went anywhere.
TEST(TulbarEndOfRun, TheRenamesLeaveTheImagesAllNewOrStopAtTheOneThatFails) {
    const std::string ioError = std::strerror(EIO);
    const std::string newFirst("\0\1\xA0\0\0\2\x11\x11", 8), newSecond("\0\0\x20\0\0\2\x22\x22", 8);
    const std::string nothingWritten = "Erreur ; aucun fichier ecrit\n";
    // A FIFO is drained by a reader; a link points to one.
    enum class Form { file, fifo, link };
    constexpr Form file = Form::file, fifo = Form::fifo, link = Form::link;
    struct Case {
        const char* what;
        test_children::RenameTrouble trouble;
        Form first, second;
        int code;  // the exit code, or -1: ended by SIGINT
        bool firstNew, secondNew;  // for a file: the new one, else the old one still
        std::string errEnd;
    };
    const std::string firstFailed = "Erreur ; ne peut ouvrir le fichier out en ecriture : " + ioError + "\n";
    const std::string secondFailed = "Erreur ; ne peut ouvrir le fichier out.2 en ecriture : " + ioError + "\n";
    const Case cases[] = {
        {"Ctrl+C after the first rename", {0, SIGINT}, file, file, -1, true, true, "Fichier out.2 = >2000 (2 octets)\n"},
        {"the second rename fails", {2, 0}, file, file, 5, true, false, secondFailed},
        {"the second rename fails after a Ctrl+C", {2, SIGINT}, file, file, -1, true, false, secondFailed},
        {"the first rename fails", {1, 0}, file, file, 5, false, false, firstFailed + nothingWritten},
        {"the first rename fails after a Ctrl+C", {1, SIGINT}, file, file, -1, false, false,
         firstFailed + nothingWritten},
        {"the first rename fails, out.2 a link to a FIFO", {1, 0}, file, link, 5, false, true, firstFailed},
        {"the first rename fails, out.2 a FIFO", {1, 0}, file, fifo, 5, false, true, firstFailed},
        {"the first rename fails after a Ctrl+C, out.2 a link to a FIFO", {1, SIGINT}, file, link, -1, false, true,
         firstFailed},
        // A FIFO has no rename: out.2's is the first.
        {"out a FIFO, the rename of out.2 fails", {1, 0}, fifo, file, 5, true, false, secondFailed},
    };
    ScratchFolder folder;
    folder.Write("two.obj", "00000TWO     F\n92000B2222F\n9A000B1111F\n:\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"out", "out.2", "out.fifo", "out.2.fifo"}) std::filesystem::remove(folder.Path() / name);
        std::optional<test_fifos::CFifoReader> firstReader, secondReader;
        const auto make = [&](Form form, const char* name, const char* fifoName, const char* old,
                              std::optional<test_fifos::CFifoReader>& reader) {
            if (form == file) folder.Write(name, old);
            if (form == fifo) reader.emplace(folder.Path() / name);
            if (form == link) {
                reader.emplace(folder.Path() / fifoName);
                std::filesystem::create_symlink(fifoName, folder.Path() / name);
            }
            if (reader) {
                EXPECT_TRUE(reader->IsOpen()) << name;
            }
        };
        make(c.first, "out", "out.fifo", "old image", firstReader);
        make(c.second, "out.2", "out.2.fifo", "old second image", secondReader);
        const int status = test_children::RunWithRenameTrouble(
            TULBAR_EXECUTABLE, {"two.obj", "-m", "EA", "-o", "out"}, folder.Path().string(), "stderr.txt", c.trouble);
        const std::string err = folder.ReadText("stderr.txt");
        if (c.code < 0) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status << "\n" << err;
            EXPECT_EQ(WTERMSIG(status), SIGINT);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << err;
            EXPECT_EQ(WEXITSTATUS(status), c.code);
        }
        EXPECT_TRUE(err.ends_with(c.errEnd)) << err;
        EXPECT_EQ(Hidden(folder.Path()), std::vector<std::string>{});
        // What the reader of a FIFO received is the whole image, whatever became of the other.
        const std::string first = firstReader ? firstReader->Received() : folder.ReadText("out");
        const std::string second = secondReader ? secondReader->Received() : folder.ReadText("out.2");
        EXPECT_EQ(::testing::PrintToString(first),
                  ::testing::PrintToString(c.firstNew ? newFirst : std::string("old image")));
        EXPECT_EQ(::testing::PrintToString(second),
                  ::testing::PrintToString(c.secondNew ? newSecond : std::string("old second image")));
    }
}

// A definition file of a million symbols, and an object file of one line longer than the
// memory, in 32 MB of address space: ended as a run out of memory.  The long line runs out
// of memory inside the stream, which would otherwise only take it for the end of the file.
TEST(TulbarEndOfRun, OutOfMemoryEndsWithAMessageAndCodeFive) {
    if (!test_children::kAddressSpaceLimitWorks)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
    ScratchFolder folder;
    folder.Write("a.obj", "00002A       B1234F\n:\n");
    {
        std::ofstream def(folder.Path() / "big.def", std::ios::binary);
        def << "SYMBOL\nBEGIN\n";
        for (int i = 0; i < 1000000; ++i) def << 'S' << i << " 1\n";
        def << "END\n";
        std::ofstream obj(folder.Path() / "long.obj", std::ios::binary);
        obj << "00002A       B1234F\n" << std::string(40u << 20, 'B') << "F\n:\n";
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"a.obj", "-d", "big.def", "-o", "out"}, std::vector<std::string>{"long.obj", "-o", "out"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        folder.Write("out", "old image");
        ExpectOutOfMemory(folder, test_children::RunWithMemoryLimit(TULBAR_EXECUTABLE, args, folder.Path().string(),
                                                                    "stderr.txt", 32u << 20));
    }
}

// From the least memory in which Tulbar starts at all up to enough for the run: memory that
// runs out anywhere, in the copy of the arguments too, gives the message and exit code 5,
// no temporary file and the old image; never an abort.
TEST(TulbarEndOfRun, TooLittleMemoryToBeginEndsWithTheSameMessage) {
    if (!test_children::kAddressSpaceLimitWorks)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
    ScratchFolder folder;
    folder.Write("a.obj", "00002A       B1234F\n:\n");
    int outOfMemory = 0;
    const bool ended = test_children::RunFromTheLowestLimitThatStarts(
        TULBAR_EXECUTABLE, {"a.obj", "-o", "out"}, folder.Path().string(), "stderr.txt",
        [&] { folder.Write("out", "old image"); },
        [&](rlim_t bytes, int status) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
            SCOPED_TRACE(std::to_string(bytes) + " bytes");
            ++outOfMemory;
            ExpectOutOfMemory(folder, status);
        });
    EXPECT_TRUE(ended) << "no limit gave a whole run";
    EXPECT_GT(outOfMemory, 0) << "no limit ran out of memory";
}

// A file whose reading breaks off (an input-output error at once) is not taken for a
// whole one: the message of a file that cannot be read, exit code 5, no image.
TEST(TulbarEndOfRun, AFileThatBreaksOffIsNoWholeFile) {
    ScratchFolder folder;
    folder.Write("a.obj", "00002A       B1234F\n:\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/proc/self/mem", "-o", "out"},
                                                  std::vector<std::string>{"a.obj", "-d", "/proc/self/mem", "-o", "out"}}) {
        SCOPED_TRACE(args[1]);
        std::ostringstream table, messages;
        EXPECT_EQ(CTulbar(table, messages, folder.Path()).Run(args), 5);
        EXPECT_NE(messages.str().find("Erreur ; ne peut ouvrir le fichier /proc/self/mem en lecture : " +
                                      std::string(std::strerror(EIO)) + "\nErreur ; aucun fichier ecrit\n"),
                  std::string::npos)
            << messages.str();
        EXPECT_FALSE(folder.Exists("out"));
    }
}

}  // namespace
