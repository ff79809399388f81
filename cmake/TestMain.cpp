// The main of every test program. Each run gets a home of its own in the temporary folder,
// removed when the run ends, so that what the tests do (Kelvo's profile with its recent
// files, the file dialogs' history, caches) never reaches the profile of whoever runs them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path MakeHome() {
    std::string pattern = (fs::temp_directory_path() / "tisuite-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    const fs::path home = pattern;
    const std::pair<const char*, const char*> places[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_CACHE_HOME", ".cache"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_STATE_HOME", ".local/state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& [name, below] : places) {
        const fs::path p = home / below;
        std::error_code ec;
        fs::create_directories(p, ec);
        setenv(name, p.c_str(), 1);
    }
    chmod((home / "runtime").c_str(), 0700);  // Qt refuses a runtime folder others can read
    return home;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path home = MakeHome();
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a temporary home for the tests\n");
        return 1;
    }
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(home, ec);
    return result;
}
