// Loaded into a program under test with LD_PRELOAD: SIGINT arrives right after the
// program's first rename that succeeds, as a Ctrl+C that lands between two renames.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<bool> g_signalled{false};

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int AfterRename(int result) {
    if (result == 0 && !g_signalled.exchange(true)) ::kill(::getpid(), SIGINT);
    return result;
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return AfterRename(next(from, to));
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return AfterRename(next(fromDir, from, toDir, to));
}
