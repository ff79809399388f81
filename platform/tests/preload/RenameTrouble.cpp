// Loaded into a program under test with LD_PRELOAD, for what no test can do to a program
// from outside at the right moment: RENAME_TROUBLE_SIGNAL=n sends signal n right after the
// program's first rename, whether it worked or not, as a Ctrl+C that lands between two
// renames, and
// RENAME_TROUBLE_FAIL=k makes its k-th rename (from 1) fail with EIO, renaming nothing, as
// a disk that fails.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<bool> g_signalled{false};
std::atomic<int> g_calls{0};

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int Setting(const char* name) {
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : 0;
}

// Whether this rename is the one that fails.
bool Fails() {
    static const int failing = Setting("RENAME_TROUBLE_FAIL");
    return ++g_calls == failing;
}

int AfterRename(int result) {
    static const int signal = Setting("RENAME_TROUBLE_SIGNAL");
    if (signal > 0 && !g_signalled.exchange(true)) ::kill(::getpid(), signal);
    return result;
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    if (Fails()) {
        errno = EIO;
        return AfterRename(-1);
    }
    return AfterRename(next(from, to));
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    if (Fails()) {
        errno = EIO;
        return AfterRename(-1);
    }
    return AfterRename(next(fromDir, from, toDir, to));
}
