// The harnesses without libFuzzer: every seed, each cut short at a spread of lengths and
// changed at a spread of bytes, then every file of the folders given (the reproducers).
// Given files only, it runs just those.
// Deterministic, and a few thousand inputs per harness at most, so that ./test stays fast.
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr std::size_t kCuts = 48;
constexpr int kChanges = 48;

std::size_t Run(const fuzz::Bytes& input) {
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return 1;
}

std::size_t Variants(const fuzz::Bytes& seed) {
    std::size_t n = Run(seed);
    const std::size_t step = std::max<std::size_t>(1, seed.size() / kCuts);
    for (std::size_t length = 0; length < seed.size(); length += step)
        n += Run(fuzz::Bytes(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(length)));
    std::uint32_t state = 0x9E3779B9u ^ static_cast<std::uint32_t>(seed.size());
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    static const std::uint8_t kValues[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0x20, 0x0A, 0x3A};
    for (int i = 0; i < kChanges && !seed.empty(); ++i) {
        fuzz::Bytes changed = seed;
        const std::uint32_t r = next();
        changed[r % changed.size()] = (r >> 24) & 1 ? kValues[(r >> 16) % 8] : static_cast<std::uint8_t>(r >> 8);
        n += Run(changed);
    }
    return n;
}

bool RunFile(const std::filesystem::path& path, std::size_t& n) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const fuzz::Bytes bytes{std::istreambuf_iterator<char>(in), {}};
    n += Run(bytes);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) return fuzz::WriteSeeds(argv[2]);
    std::size_t n = 0;
    // Files alone, as libFuzzer does with a reproducer: only those run.
    bool filesOnly = argc > 1;
    for (int i = 1; i < argc; ++i) filesOnly = filesOnly && std::filesystem::is_regular_file(argv[i]);
    if (!filesOnly)
        for (const fuzz::Bytes& seed : fuzz::Seeds()) n += Variants(seed);
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        std::error_code ec;
        // A harness whose readers have had no finding yet has no folder of reproducers.
        if (!std::filesystem::exists(path, ec)) continue;
        if (std::filesystem::is_directory(path, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path, ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) RunFile(file, n);
        } else if (!RunFile(path, n)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
    }
    std::printf("%zu inputs, no finding\n", n);
    return 0;
}
