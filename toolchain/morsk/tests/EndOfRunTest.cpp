// Runs that end before their outputs are written: by a signal, or out of memory.  Neither
// leaves a temporary file, and the object and the listing of the last good run stay.
#include <gtest/gtest.h>

#include "MorskFixture.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/Files.h"
#include "platform/tests/ChildProcess.h"
#include "platform/tests/FifoReader.h"

namespace morsk::test {
namespace {

class EndOfRun : public MorskFixture {
protected:
    std::vector<std::string> Hidden() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename().string());
        return names;
    }
};

// SIGTERM between the two passes, with the object and the listing open: the run ends as
// the signal ends a program, and neither temporary file is left.
TEST_F(EndOfRun, ASignalLeavesNoTemporaryFileAndTheOldOutputs) {
    WriteFile("a.gpl", "  DATA 1\n");
    WriteFile("a.obj", "old object\n");
    WriteFile("a.lst", "old listing\n");
    std::size_t hiddenWhileStopped = 0;
    const int status = test_children::SignalChildAtMark(
        "Passe no 2\n", SIGTERM, [] { plat::RemoveTemporariesOnSignal(); },
        [&](std::ostream& err) {
            std::istringstream in;
            std::ostringstream out;
            CMorsk(in, out, err, m_dir).Run({"a.gpl", "-o", "a.obj", "-l", "a.lst"});
        },
        [&] { hiddenWhileStopped = Hidden().size(); });
    EXPECT_EQ(hiddenWhileStopped, 2u) << "stopped with the object and the listing open";
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(Hidden(), std::vector<std::string>{});
    EXPECT_EQ(ReadFile("a.obj"), "old object\n");
    EXPECT_EQ(ReadFile("a.lst"), "old listing\n");
}

// The object and the listing are renamed one after the other.  A Ctrl+C right after the
// object's rename waits for the listing's: the run ends as the signal ends a program, with
// both new.  A rename that fails stops there, the object new when it was the listing's; the
// message names the file that was not put in place, before a Ctrl+C that came meanwhile
// ends the run.  Never a temporary file left.  An output that is no file (a FIFO, a link to
// one, standard output) is written as the run goes and has no rename: what went there
// counts as written, and "aucun fichier ecrit" is said only when nothing went anywhere.
TEST_F(EndOfRun, TheRenamesLeaveTheOutputsAllNewOrStopAtTheOneThatFails) {
    const std::string ioError = std::strerror(EIO);
    const std::string nothingWritten = "Erreur : aucun fichier ecrit\n";
    // A FIFO is drained by a reader; a link points to one; the object may go to standard output.
    enum class Form { file, fifo, link, standardOutput };
    constexpr Form file = Form::file, fifo = Form::fifo, link = Form::link, standardOutput = Form::standardOutput;
    struct Case {
        const char* what;
        test_children::RenameTrouble trouble;
        Form object, listing;
        int code;  // the exit code, or -1: ended by SIGINT
        bool objectNew, listingNew;  // for a file: the new one, else the old one still
        std::string errEnd;
    };
    const std::string objectFailed = "Erreur ecriture fichier a.obj : " + ioError + "\n";
    const std::string listingFailed = "Erreur ecriture fichier a.lst : " + ioError + "\n";
    const Case cases[] = {
        {"Ctrl+C after the object's rename", {0, SIGINT}, file, file, -1, true, true, "Passe no 2\n"},
        {"the listing's rename fails", {2, 0}, file, file, 1, true, false, listingFailed},
        {"the listing's rename fails after a Ctrl+C", {2, SIGINT}, file, file, -1, true, false, listingFailed},
        {"the object's rename fails", {1, 0}, file, file, 1, false, false, objectFailed + nothingWritten},
        {"the object's rename fails after a Ctrl+C", {1, SIGINT}, file, file, -1, false, false,
         objectFailed + nothingWritten},
        {"the object's rename fails, the listing a FIFO", {1, 0}, file, fifo, 1, false, true, objectFailed},
        {"the object's rename fails, the listing a link to a FIFO", {1, 0}, file, link, 1, false, true, objectFailed},
        {"the object's rename fails after a Ctrl+C, the listing a FIFO", {1, SIGINT}, file, fifo, -1, false, true,
         objectFailed},
        // A FIFO has no rename: the listing's is the first.
        {"the listing's rename fails, the object a FIFO", {1, 0}, fifo, file, 1, true, false, listingFailed},
        {"the listing's rename fails, the object on standard output", {1, 0}, standardOutput, file, 1, true, false,
         listingFailed},
    };
    WriteFile("a.gpl", "  DATA 1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"a.obj", "a.lst", "obj.fifo", "lst.fifo"}) std::filesystem::remove(m_dir / name);
        std::optional<test_fifos::CFifoReader> objectReader, listingReader;
        const auto make = [&](Form form, const char* name, const char* fifoName, const char* old,
                              std::optional<test_fifos::CFifoReader>& reader) {
            if (form == file) WriteFile(name, old);
            if (form == fifo) reader.emplace(m_dir / name);
            if (form == link) {
                reader.emplace(m_dir / fifoName);
                std::filesystem::create_symlink(fifoName, m_dir / name);
            }
            if (reader) {
                EXPECT_TRUE(reader->IsOpen()) << name;
            }
        };
        make(c.object, "a.obj", "obj.fifo", "old object\n", objectReader);
        make(c.listing, "a.lst", "lst.fifo", "old listing\n", listingReader);
        std::vector<std::string> args = {"a.gpl", "-o", "a.obj", "-l", "a.lst"};
        if (c.object == standardOutput) args.erase(args.begin() + 1, args.begin() + 3);
        const int status =
            test_children::RunWithRenameTrouble(MORSK_EXECUTABLE, args, m_dir.string(), "stderr.txt", c.trouble);
        const std::string err = ReadFile("stderr.txt");
        if (c.code < 0) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status << "\n" << err;
            EXPECT_EQ(WTERMSIG(status), SIGINT);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << err;
            EXPECT_EQ(WEXITSTATUS(status), c.code);
        }
        EXPECT_TRUE(err.ends_with(c.errEnd)) << err;
        EXPECT_EQ(Hidden(), std::vector<std::string>{});
        // What the reader of a FIFO received is all of it, whatever became of the other output.
        const std::string object = objectReader ? objectReader->Received() : ReadFile("a.obj");
        const std::string listing = listingReader ? listingReader->Received() : ReadFile("a.lst");
        if (c.object != standardOutput) {
            if (c.objectNew)
                EXPECT_TRUE(object.starts_with("00002        B0001F\n:")) << object;
            else
                EXPECT_EQ(object, "old object\n");
        }
        if (c.listingNew)
            EXPECT_NE(listing.find("0000 00 01                DATA 1"), std::string::npos) << listing;
        else
            EXPECT_EQ(listing, "old listing\n");
    }
}

// A shell's limit on the size of a file (ulimit -f) ends the program with SIGXFSZ as it
// writes beyond it: the run ends so, and neither temporary file is left.
TEST_F(EndOfRun, AFileSizeLimitLeavesNoTemporaryFileAndTheOldOutputs) {
    std::string source;
    for (int i = 0; i < 2000; ++i) source += "  DATA >1234,>5678,>9ABC  comment\n";
    WriteFile("a.gpl", source);
    WriteFile("a.obj", "old object\n");
    WriteFile("a.lst", "old listing\n");
    const int status = test_children::RunWithLimit(RLIMIT_FSIZE, MORSK_EXECUTABLE, {"a.gpl", "-o", "a.obj", "-l", "a.lst"},
                                                   m_dir.string(), "stderr.txt", 8192);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Hidden(), std::vector<std::string>{});
    EXPECT_EQ(ReadFile("a.obj"), "old object\n");
    EXPECT_EQ(ReadFile("a.lst"), "old listing\n");
}

// 400,000 symbols, or 600,000 macros, in 32 MB of address space: the message of the table
// that cannot grow, exit code 2, no temporary file, the old object and listing as they
// were.
TEST_F(EndOfRun, OutOfMemoryEndsWithAMessageAndCodeTwo) {
    if (!test_children::kAddressSpaceLimitWorks)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
    struct Case {
        const char* table;
        const char* line;  // with the number of the line twice
        int lines;
    };
    for (const Case& c : {Case{"symboles", "S%d: EQU %d\n", 400000}, Case{"macros", ".define M%d %d\n", 600000}}) {
        SCOPED_TRACE(c.table);
        std::string source;
        source.reserve(static_cast<std::size_t>(c.lines) * 20);
        char line[64];
        for (int i = 0; i < c.lines; ++i) {
            std::snprintf(line, sizeof line, c.line, i, i & 0x7FFF);
            source += line;
        }
        WriteFile("big.gpl", source);
        WriteFile("big.obj", "old object\n");
        WriteFile("big.lst", "old listing\n");
        const int status = test_children::RunWithMemoryLimit(
            MORSK_EXECUTABLE, {"big.gpl", "-o", "big.obj", "-l", "big.lst"}, m_dir.string(), "stderr.txt", 32u << 20);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 2);
        // The table is what grows, but any allocation of the run may be the one that fails.
        const std::string err = ReadFile("stderr.txt");
        const std::string end = ": " + std::string(std::strerror(ENOMEM)) + "\nErreur : aucun fichier ecrit\n";
        const bool table = err.find(std::string("Erreur allocation table des ") + c.table + end) != std::string::npos;
        const bool other = err.find("Erreur allocation memoire" + end) != std::string::npos;
        EXPECT_TRUE(table || other) << err.substr(err.size() > 2000 ? err.size() - 2000 : 0);
        EXPECT_EQ(Hidden(), std::vector<std::string>{});
        EXPECT_EQ(ReadFile("big.obj"), "old object\n");
        EXPECT_EQ(ReadFile("big.lst"), "old listing\n");
    }
}

// From the least memory in which Morsk starts at all up to enough for the run: memory that
// runs out anywhere, in the copy of the arguments and the tables made before the run too,
// gives the message and exit code 2, no temporary file and the old outputs; never an abort.
TEST_F(EndOfRun, TooLittleMemoryToBeginEndsWithTheSameMessage) {
    if (!test_children::kAddressSpaceLimitWorks)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
    WriteFile("a.gpl", "  DATA 1\n");
    int outOfMemory = 0;
    const bool ended = test_children::RunFromTheLowestLimitThatStarts(
        MORSK_EXECUTABLE, {"a.gpl", "-o", "a.obj", "-l", "a.lst"}, m_dir.string(), "stderr.txt",
        [&] {
            WriteFile("a.obj", "old object\n");
            WriteFile("a.lst", "old listing\n");
        },
        [&](rlim_t bytes, int status) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
            SCOPED_TRACE(std::to_string(bytes) + " bytes");
            ++outOfMemory;
            const std::string err = ReadFile("stderr.txt");
            ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << err;
            EXPECT_EQ(WEXITSTATUS(status), 2);
            // Of memory or of a table, whichever allocation failed first.
            EXPECT_NE(err.find("Erreur allocation "), std::string::npos) << err;
            EXPECT_TRUE(err.ends_with(": " + std::string(std::strerror(ENOMEM)) + "\nErreur : aucun fichier ecrit\n"))
                << err;
            EXPECT_EQ(Hidden(), std::vector<std::string>{});
            EXPECT_EQ(ReadFile("a.obj"), "old object\n");
            EXPECT_EQ(ReadFile("a.lst"), "old listing\n");
        });
    EXPECT_TRUE(ended) << "no limit gave a whole run";
    EXPECT_GT(outOfMemory, 0) << "no limit ran out of memory";
}

}  // namespace
}  // namespace morsk::test
