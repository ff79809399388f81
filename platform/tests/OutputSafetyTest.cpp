// What the console tools lean on so that a run never leaves a broken or stray file: the
// temporary files a signal removes, files put in place together, and outputs named like
// their inputs.
#include "platform/Files.h"
#include "platform/tests/ChildProcess.h"
#include "platform/tests/FifoReader.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class OutputSafety : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("plat_safety_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> Hidden() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
        return names;
    }
    fs::path dir;
};

// A child with two files half written and one put in place is ended by a signal where it
// stands: the program ends as the signal ends it, the temporary files are gone, the old
// file is as it was and the committed one stays.
// Those whose default dumps a core (Ctrl+\, the limits of ulimit) too.
TEST_F(OutputSafety, ASignalRemovesTheTemporaryFilesAndEndsTheProgram) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGQUIT, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2}) {
        SCOPED_TRACE(strsignal(signal));
        std::ofstream(dir / "old.bin") << "old";
        fs::remove(dir / "done.bin");
        std::size_t hiddenWhileStopped = 0;
        const auto beforeBody = [] {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            plat::RemoveTemporariesOnSignal();
        };
        const int status = test_children::SignalChildAtMark(
            "stop\n", signal, beforeBody,
            [&](std::ostream& err) {
                plat::CAtomicFile done, first, second;
                if (!done.Open(dir / "done.bin") || !done.Write(std::string_view("done")) || !done.Commit()) return;
                if (!first.Open(dir / "old.bin") || !first.Write(std::string_view("new"))) return;
                if (!second.Open(dir / "new.bin") || !second.Write(std::string_view("new")) || !second.Finish())
                    return;
                err << "stop\n";
            },
            [&] { hiddenWhileStopped = Hidden().size(); });
        EXPECT_EQ(hiddenWhileStopped, 2u) << "the child stopped with its two temporary files";
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(Hidden(), std::vector<std::string>{});
        EXPECT_EQ(Read(dir / "old.bin"), "old");
        EXPECT_FALSE(fs::exists(dir / "new.bin"));
        EXPECT_EQ(Read(dir / "done.bin"), "done");
    }
}

// The suite itself may run with these signals ignored or held back (under nohup, or in the
// background of a shell without job control): the child still takes the one it is sent,
// and the signal tests neither wait for good nor find the temporary files left.
TEST_F(OutputSafety, TheSignalTestsHoldWhateverTheSuiteInherited) {
    struct sigaction ignore {}, oldHangUp {}, oldTerminate {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGHUP, &ignore, &oldHangUp);
    ::sigaction(SIGTERM, &ignore, &oldTerminate);
    sigset_t held, oldMask;
    ::sigemptyset(&held);
    ::sigaddset(&held, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &held, &oldMask);
    std::vector<int> statuses;
    for (int signal : {SIGHUP, SIGTERM}) {
        statuses.push_back(test_children::SignalChildAtMark(
            "stop\n", signal, [] { plat::RemoveTemporariesOnSignal(); },
            [&](std::ostream& err) {
                plat::CAtomicFile file;
                if (file.Open(dir / "new.bin") && file.Write(std::string_view("new"))) err << "stop\n";
            },
            [] {}));
    }
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGTERM, &oldTerminate, nullptr);
    ::sigaction(SIGHUP, &oldHangUp, nullptr);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_TRUE(WIFSIGNALED(statuses[0]) && WTERMSIG(statuses[0]) == SIGHUP) << statuses[0];
    EXPECT_TRUE(WIFSIGNALED(statuses[1]) && WTERMSIG(statuses[1]) == SIGTERM) << statuses[1];
    EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

// A program started with a signal ignored (a job in the background of a shell that has no
// job control) keeps ignoring it.
TEST_F(OutputSafety, AnIgnoredSignalStaysIgnored) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGINT, SIG_IGN);
        plat::RemoveTemporariesOnSignal();
        struct sigaction interrupt {}, terminate {};
        ::sigaction(SIGINT, nullptr, &interrupt);
        ::sigaction(SIGTERM, nullptr, &terminate);
        ::_exit(interrupt.sa_handler == SIG_IGN && terminate.sa_handler != SIG_DFL ? 0 : 1);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Files that replace their old ones together: all are finished first, and one that cannot
// be finished is thrown away before any is renamed.
TEST_F(OutputSafety, FinishedFilesWaitForTheirRenaming) {
    std::ofstream(dir / "a") << "old a";
    plat::CAtomicFile a;
    ASSERT_TRUE(a.Open(dir / "a"));
    ASSERT_TRUE(a.Write(std::string_view("new a")));
    ASSERT_TRUE(a.Finish());
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(Read(dir / "a"), "old a");
    EXPECT_EQ(Hidden().size(), 1u);
    ASSERT_TRUE(a.PutInPlace());
    EXPECT_EQ(Read(dir / "a"), "new a");
    EXPECT_FALSE(a.PutInPlace()) << "once only";
    EXPECT_EQ(Hidden(), std::vector<std::string>{});

    // Finished but never put in place: the old file stays and the temporary goes.
    {
        plat::CAtomicFile b;
        ASSERT_TRUE(b.Open(dir / "a"));
        ASSERT_TRUE(b.Write(std::string_view("newer")));
        ASSERT_TRUE(b.Finish());
    }
    EXPECT_EQ(Read(dir / "a"), "new a");
    EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

// Files put in place together stop at the first that cannot be renamed (its target became
// a folder): the ones before it are new, it and the ones after it keep their old
// contents, its error tells why, and no temporary file is left once they are thrown away.
TEST_F(OutputSafety, FilesPutInPlaceTogetherStopAtTheFirstRenameThatFails) {
    {
        plat::CAtomicFile files[3];
        for (const char* name : {"a", "b", "c"}) {
            std::ofstream(dir / name) << "old " << name;
            plat::CAtomicFile& file = files[*name - 'a'];
            ASSERT_TRUE(file.Open(dir / name));
            ASSERT_TRUE(file.Write(std::string("new ") + name));
            ASSERT_TRUE(file.Finish());
        }
        fs::remove(dir / "b");
        fs::create_directories(dir / "b" / "in");
        plat::CAtomicFile* const together[] = {&files[0], &files[1], &files[2]};
        std::vector<std::size_t> reported;
        EXPECT_EQ(plat::PutInPlaceTogether(together, [&](std::size_t failed) { reported.push_back(failed); }), 1u);
        EXPECT_EQ(reported, std::vector<std::size_t>{1});
        EXPECT_EQ(files[1].Error(), EISDIR) << std::strerror(files[1].Error());
        EXPECT_EQ(files[2].Error(), 0);
    }
    EXPECT_EQ(Read(dir / "a"), "new a");
    EXPECT_TRUE(fs::is_directory(dir / "b" / "in"));
    EXPECT_EQ(Read(dir / "c"), "old c");
    EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

// The report of a rename that fails comes while every signal is still held: a Ctrl+C that
// came during the renames ends the program only once the file has been named, the one
// before it new, no temporary file left.  Files that all go in place report nothing.
TEST_F(OutputSafety, AFailedRenameIsReportedBeforeAHeldSignalActs) {
    const fs::path reportName = dir / "report";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGINT, SIG_DFL);
        sigset_t interrupt;
        ::sigemptyset(&interrupt);
        ::sigaddset(&interrupt, SIGINT);
        ::sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
        plat::RemoveTemporariesOnSignal();
        std::ofstream report(reportName);
        plat::CAtomicFile files[2];
        for (const char* name : {"a", "b"}) {
            std::ofstream(dir / name) << "old " << name;
            plat::CAtomicFile& file = files[*name - 'a'];
            if (!file.Open(dir / name) || !file.Write(std::string("new ") + name) || !file.Finish()) ::_exit(1);
        }
        plat::CAtomicFile* const first[] = {&files[0]};
        plat::PutInPlaceTogether(first, [&](std::size_t) { report << "success reported\n"; });
        fs::remove(dir / "b");
        fs::create_directories(dir / "b" / "in");
        plat::CAtomicFile* const second[] = {&files[1]};
        plat::PutInPlaceTogether(second, [&](std::size_t failed) {
            ::raise(SIGINT);
            sigset_t held, pending;
            ::pthread_sigmask(SIG_BLOCK, nullptr, &held);
            ::sigpending(&pending);
            report << "failed " << failed << (::sigismember(&held, SIGINT) ? " held" : " free")
                   << (::sigismember(&held, SIGVTALRM) ? " held" : " free")
                   << (::sigismember(&pending, SIGINT) ? " pending" : "") << "\n";
            report.flush();
        });
        report << "went on after the signal\n";
        report.flush();
        ::_exit(0);
    }
    const int status = test_children::WaitBounded(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status << "\n" << Read(reportName);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(Read(reportName), "failed 0 held held pending\n");
    EXPECT_EQ(Read(dir / "a"), "new a");
    EXPECT_TRUE(fs::is_directory(dir / "b" / "in"));
    EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

// Whether anything went to an output: a file once it is put in place, a FIFO or a device
// once a write gave it bytes (and still after the file is thrown away), a stream once it
// was handed bytes while good.  Open starts anew.
TEST_F(OutputSafety, WrittenTellsWhetherAnythingReachedAnOutput) {
    {
        std::ofstream(dir / "a") << "old a";
        plat::CAtomicFile file;
        ASSERT_TRUE(file.Open(dir / "a"));
        ASSERT_TRUE(file.Write(std::string_view("new a")));
        ASSERT_TRUE(file.Finish());
        EXPECT_FALSE(file.Written()) << "whole on the disk, not in place";
        ASSERT_TRUE(file.PutInPlace());
        EXPECT_TRUE(file.Written());
        file.Discard();
        EXPECT_TRUE(file.Written());
        ASSERT_TRUE(file.Open(dir / "a"));
        EXPECT_FALSE(file.Written());
        // A rename that fails puts nothing in place.
        ASSERT_TRUE(file.Write(std::string_view("newer a")) && file.Finish());
        fs::remove(dir / "a");
        fs::create_directories(dir / "a");
        EXPECT_FALSE(file.PutInPlace());
        EXPECT_FALSE(file.Written());
    }
    {
        test_fifos::CFifoReader reader(dir / "pipe");
        ASSERT_TRUE(reader.IsOpen());
        plat::CAtomicFile file;
        ASSERT_TRUE(file.Open(dir / "pipe"));
        EXPECT_TRUE(file.Write(std::string_view()));
        EXPECT_FALSE(file.Written());
        EXPECT_TRUE(file.Write(std::string_view("sent")));
        EXPECT_TRUE(file.Written());
        file.Discard();
        EXPECT_TRUE(file.Written()) << "nothing takes it back";
        EXPECT_EQ(reader.Received(), "sent");
    }
    if (fs::exists("/dev/full")) {
        plat::CAtomicFile file;
        ASSERT_TRUE(file.Open("/dev/full"));
        EXPECT_FALSE(file.Write(std::string_view("refused")));
        EXPECT_FALSE(file.Written());
    }
    {
        std::ostringstream text;
        plat::CStreamOutput stream(text);
        EXPECT_TRUE(stream.Write(""));
        EXPECT_FALSE(stream.Written());
        EXPECT_TRUE(stream.Write("sent"));
        EXPECT_TRUE(stream.Written());
        stream.Close();
        EXPECT_TRUE(stream.Written());
        stream.Open(text);
        EXPECT_FALSE(stream.Written());
        // A stream that failed before is handed nothing.
        text.setstate(std::ios::badbit);
        EXPECT_FALSE(stream.Write("lost"));
        EXPECT_FALSE(stream.Written());
        EXPECT_EQ(text.str(), "sent");
    }
    if (fs::exists("/dev/full")) {
        // It may have taken some before it refused the rest: no stream tells.
        std::ofstream full("/dev/full", std::ios::binary);
        plat::CStreamOutput stream(full);
        EXPECT_FALSE(stream.Write("refused"));
        EXPECT_EQ(stream.Error(), ENOSPC) << std::strerror(stream.Error());
        EXPECT_TRUE(stream.Written());
    }
}

// The outputs of a run put their files in place together, and say whether anything at all
// went out: at the report of a failed rename, the files renamed before it, a FIFO that had
// bytes and a stream that had some count; a file that is not yet in place does not.
TEST_F(OutputSafety, TheOutputsOfARunTellWhetherAnyOfThemWasWritten) {
    enum class Kind { file, failing, fifo, stream, emptyStream };
    using enum Kind;
    struct Case {
        const char* what;
        std::vector<Kind> outputs;
        std::size_t renamed;
        bool writtenAtTheReport;
    };
    const Case cases[] = {
        {"the first file fails", {failing, file}, 0, false},
        {"the second file fails", {file, failing}, 1, true},
        {"the first file fails after a FIFO", {fifo, failing, file}, 1, true},
        {"the first file fails before a FIFO", {failing, fifo}, 0, true},
        {"the first file fails, a stream had bytes", {stream, failing}, 0, true},
        {"the first file fails, a stream had none", {emptyStream, failing}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::optional<test_fifos::CFifoReader> reader;
        std::ostringstream text;
        plat::CAtomicFile files[3];
        plat::CStreamOutput streams[3];
        plat::CRunOutputs outputs;
        for (std::size_t k = 0; k < c.outputs.size(); ++k) {
            const Kind kind = c.outputs[k];
            const std::string name = "out" + std::to_string(k);
            if (kind == stream || kind == emptyStream) {
                streams[k].Open(text);
                outputs.Add(streams[k]);
                ASSERT_TRUE(streams[k].Write(kind == stream ? "sent" : ""));
                continue;
            }
            if (kind == fifo) reader.emplace(dir / name);
            plat::CAtomicFile& file = files[k];
            outputs.Add(file);
            ASSERT_TRUE(file.Open(dir / name) && file.Write(std::string_view("new")) && file.Finish());
            if (kind == failing) fs::create_directories(dir / name / "in");
        }
        std::vector<bool> reported;
        EXPECT_EQ(outputs.PutInPlace([&](std::size_t) { reported.push_back(outputs.Written()); }), c.renamed);
        EXPECT_EQ(reported, std::vector<bool>{c.writtenAtTheReport});
    }
}

// Every output that stands for an input or an earlier output; empty names stand for no
// file and are never an error.
TEST_F(OutputSafety, NameClashesByWhatTheNamesStandFor) {
    std::ofstream(dir / "in") << "x";
    fs::create_symlink("in", dir / "link");
    const std::vector<fs::path> inputs = {dir / "other", dir / "in"};
    const std::vector<fs::path> outputs = {dir / "out", dir / "link", "", dir / "sub/../out", ""};
    fs::create_directories(dir / "sub");
    const std::vector<plat::NameClash> clashes = plat::FindNameClashes(outputs, inputs);
    ASSERT_EQ(clashes.size(), 2u);
    EXPECT_EQ(clashes[0].output, 1u);
    EXPECT_EQ(clashes[0].other, 1u);
    EXPECT_TRUE(clashes[0].input);
    EXPECT_EQ(clashes[1].output, 3u);
    EXPECT_EQ(clashes[1].other, 0u);
    EXPECT_FALSE(clashes[1].input);
    EXPECT_FALSE(plat::SameFile("", ""));
    EXPECT_FALSE(plat::SameFile("", dir / "new"));
}

}  // namespace
