#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fuzz {

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

namespace {
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        // tools/fuzz.sh gives each run a folder of its own, with a bound on its files' size.
        if (const char* run = std::getenv("TISUITE_FUZZ_SCRATCH"); run && *run) {
            path = std::filesystem::path(run) / ("tisuite_fuzz_" + std::to_string(::getpid()));
            std::filesystem::create_directories(path);
            return;
        }
        // In memory where there is such a folder: the atomic writer syncs every file it
        // writes, which on a disk costs milliseconds an input.
        const std::filesystem::path base =
            ::access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        path = base / ("tisuite_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
}  // namespace

const std::filesystem::path& Scratch() {
    static ScratchFolder folder;
    return folder.path;
}

NewFilesRemoved::NewFilesRemoved(std::vector<std::filesystem::path> folders) : m_folders(std::move(folders)) {
    std::error_code ec;
    for (const auto& folder : m_folders)
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) m_before.push_back(entry.path());
    std::sort(m_before.begin(), m_before.end());
}

NewFilesRemoved::~NewFilesRemoved() {
    std::error_code ec;
    std::vector<std::filesystem::path> made;
    for (const auto& folder : m_folders)
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (!std::binary_search(m_before.begin(), m_before.end(), entry.path()) && !entry.is_directory(ec))
                made.push_back(entry.path());
    for (const auto& path : made) std::filesystem::remove(path, ec);
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string ToText(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

int WriteSeeds(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int n = 0;
    for (const Bytes& seed : Seeds()) {
        std::ofstream out(folder / ("seed" + std::to_string(n++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        if (!out) return 1;
    }
    return 0;
}

}  // namespace fuzz

// libFuzzer calls this first: with TISUITE_WRITE_SEEDS set, the harness only writes its
// seeds there, so that tools/fuzz.sh needs no second program to make the corpus.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("TISUITE_WRITE_SEEDS")) std::exit(fuzz::WriteSeeds(folder));
    return 0;
}
