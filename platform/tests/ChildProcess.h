#pragma once
// Runs a part of a test in a child process, for what ends a process: a signal sent to it
// at a known point of its run, or a limit on its memory.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace test_children {

// A message stream that, once the text written to it holds mark, tells the parent and
// waits for good: the child stands still at that point of its run until a signal ends it.
class CStopAtMark : public std::streambuf {
public:
    CStopAtMark(std::string mark, int ready, int hold) : m_mark(std::move(mark)), m_ready(ready), m_hold(hold) {}

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return 0;
        m_text += static_cast<char>(c);
        if (m_text.size() >= m_mark.size() && m_text.compare(m_text.size() - m_mark.size(), m_mark.size(), m_mark) == 0) {
            const char byte = 1;
            (void)!::write(m_ready, &byte, 1);
            char none;
            // The parent never writes: this read ends only with the process.
            while (::read(m_hold, &none, 1) != 0) {
            }
        }
        return c;
    }

private:
    std::string m_mark, m_text;
    int m_ready, m_hold;
};

// Waits for the child; one still there after a minute, which nothing is going to end, is
// killed, so that the test fails on its status instead of waiting for good.
inline int WaitBounded(pid_t pid) {
    int status = -1;
    const timespec pause{0, 10 * 1000 * 1000};
    for (int i = 0; i < 6000; ++i) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0) return -1;
        ::nanosleep(&pause, nullptr);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return status;
}

// Forks; the child runs body with a message stream that stops it where mark is written.
// Once it stands there the parent calls whileStopped and then sends signal.  Returns the
// child's wait status; a child that ends without reaching mark is not signalled.
// The child takes signal as a program started from a terminal does, whatever the test
// program inherited: a suite run under nohup, or in the background of a shell without job
// control, ignores some of these signals, and beforeBody would keep them ignored.
inline int SignalChildAtMark(const std::string& mark, int signal, const std::function<void()>& beforeBody,
                             const std::function<void(std::ostream&)>& body,
                             const std::function<void()>& whileStopped) {
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigemptyset(&standard.sa_mask);
        ::sigaction(signal, &standard, nullptr);
        sigset_t set;
        ::sigemptyset(&set);
        ::sigaddset(&set, signal);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
        beforeBody();
        CStopAtMark buffer(mark, ready[1], hold[0]);
        std::ostream err(&buffer);
        body(err);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    const bool stopped = pid > 0 && ::read(ready[0], &byte, 1) == 1;
    if (stopped) {
        whileStopped();
        ::kill(pid, signal);
    }
    const int status = pid > 0 ? WaitBounded(pid) : -1;
    ::close(ready[0]);
    ::close(hold[1]);
    return status;
}

// The environment of this process with the settings of env ("NAME=value") put in, for a
// child to be started with: made before fork, since a child of a program that may have other
// threads can do only what is safe in a signal handler (no setenv, no malloc) until it execs.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& env) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& setting : env)
            replaced = replaced || std::string_view(setting).substr(0, setting.find('=')) == name;
        if (!replaced) merged.emplace_back(text);
    }
    merged.insert(merged.end(), env.begin(), env.end());
    return merged;
}

// Runs program with args in folder, its standard error into errFile (in folder) and
// standard output to /dev/null, with the settings of env added to its environment
// (EnvironmentWith), after setUp in the child; returns the wait status (a run that never
// ends is killed after a minute).  setUp runs between fork and exec: it may only make system
// calls (setrlimit) and _exit.  The signals that a limit sends (SIGXFSZ, SIGXCPU) and SIGINT
// are at their default and not held, as in a shell, whatever the test program inherited,
// and no core is dumped.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                      const std::string& errFile, const std::function<void()>& setUp,
                      const std::vector<std::string>& env = {}) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> environment = EnvironmentWith(env);
    std::vector<char*> envp;
    for (const std::string& setting : environment) envp.push_back(const_cast<char*>(setting.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = ::open("/dev/null", O_WRONLY);
        if (err < 0 || out < 0) ::_exit(126);
        ::dup2(err, 2);
        ::dup2(out, 1);
        sigset_t set;
        ::sigemptyset(&set);
        for (int signal : {SIGXFSZ, SIGXCPU, SIGINT}) {
            ::signal(signal, SIG_DFL);
            ::sigaddset(&set, signal);
        }
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        setUp();
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    return pid > 0 ? WaitBounded(pid) : -1;
}

// RunProgram under a limit of resource (setrlimit).
inline int RunWithLimit(int resource, const std::string& program, const std::vector<std::string>& args,
                        const std::string& folder, const std::string& errFile, rlim_t bytes) {
    return RunProgram(program, args, folder, errFile, [&] {
        rlimit limit{bytes, bytes};
        if (::setrlimit(resource, &limit) != 0) ::_exit(126);
    });
}

// RunWithLimit on the address space: a machine out of memory.
inline int RunWithMemoryLimit(const std::string& program, const std::vector<std::string>& args,
                              const std::string& folder, const std::string& errFile, rlim_t bytes) {
    return RunWithLimit(RLIMIT_AS, program, args, folder, errFile, bytes);
}

// Runs program under every limit on its address space from the lowest at which it starts
// (the loader maps it and its libraries) upwards, a page at a time, until a run ends with
// exit code 0: the runs in which memory runs out at each point of the program's start.
// prepare comes before every run (the search's too), check after each of those runs with
// the limit and the wait status, errFile holding the run's standard error.  False when no
// start was found below 256 MB or no run ended well within 4 MB above it.
inline bool RunFromTheLowestLimitThatStarts(const std::string& program, const std::vector<std::string>& args,
                                            const std::string& folder, const std::string& errFile,
                                            const std::function<void()>& prepare,
                                            const std::function<void(rlim_t bytes, int status)>& check) {
    constexpr rlim_t kPage = 4096;
    // Exit code 127: the loader, or exec itself, found too little room.
    const auto starts = [&](rlim_t bytes) {
        prepare();
        const int status = RunWithMemoryLimit(program, args, folder, errFile, bytes);
        return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    };
    rlim_t low = 256 * kPage, high = 65536 * kPage;
    if (starts(low) || !starts(high)) return false;
    while (high - low > kPage) {
        const rlim_t middle = (low + high) / 2 / kPage * kPage;
        (starts(middle) ? high : low) = middle;
    }
    for (rlim_t bytes = high; bytes < high + 1024 * kPage; bytes += kPage) {
        prepare();
        const int status = RunWithMemoryLimit(program, args, folder, errFile, bytes);
        check(bytes, status);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    }
    return false;
}

// The library that troubles the renames of a program it is loaded into
// (preload/RenameTrouble.cpp).
#ifdef RENAME_TROUBLE
// What it does: the rename that fails with EIO, counted from 1 (0: none fails), and the
// signal sent right after the first rename, whether it worked or not (0: none).
struct RenameTrouble {
    int failing = 0;
    int signal = 0;
};

// RunProgram with that library.
inline int RunWithRenameTrouble(const std::string& program, const std::vector<std::string>& args,
                                const std::string& folder, const std::string& errFile, RenameTrouble trouble) {
    return RunProgram(program, args, folder, errFile, [] {},
                      {"LD_PRELOAD=" RENAME_TROUBLE, "RENAME_TROUBLE_FAIL=" + std::to_string(trouble.failing),
                       "RENAME_TROUBLE_SIGNAL=" + std::to_string(trouble.signal)});
}
#endif

// AddressSanitizer reserves terabytes of address space at start: a limit on it cannot
// stand for a machine out of memory there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSpaceLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSpaceLimitWorks = false;
#else
inline constexpr bool kAddressSpaceLimitWorks = true;
#endif
#else
inline constexpr bool kAddressSpaceLimitWorks = true;
#endif

}  // namespace test_children
