// The main of every test program. Each run gets a home of its own in the temporary folder,
// removed when the run ends, so that what the tests do (Kelvo's profile with its recent
// files, the file dialogs' history, caches) never reaches the profile of whoever runs them,
// and the temporary folder is left as the run found it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Names the home to the processes this run starts: a death test runs this program again,
// and that run is to use the home it inherits rather than make one it could not remove
// when the test ends it by exit().
constexpr const char* kHomeVariable = "TISUITE_TEST_HOME";

// The home this process made, removed when the process ends, whether main returns or a
// test calls exit(). A child forked from this process (a death test's) has the object too,
// and leaves the home to the process that made it.
class Home {
public:
    ~Home() { Remove(); }
    void Own(fs::path path) {
        m_path = std::move(path);
        m_owner = ::getpid();
    }
    void Remove() {
        if (m_path.empty() || ::getpid() != m_owner) return;
        std::error_code ec;
        fs::remove_all(m_path, ec);
        m_path.clear();
    }

private:
    fs::path m_path;
    pid_t m_owner = 0;
};

// The home a parent run of this program handed down, or empty.
fs::path InheritedHome() {
    const char* named = std::getenv(kHomeVariable);
    const char* home = std::getenv("HOME");
    if (!named || !*named || !home || fs::path(named) != fs::path(home)) return {};
    std::error_code ec;
    return fs::is_directory(named, ec) ? fs::path(named) : fs::path();
}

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
    setenv(kHomeVariable, home.c_str(), 1);
    return home;
}

// A desktop's scaling settings (a HiDPI shell's QT_SCALE_FACTOR, QT_FONT_DPI and the like)
// would change every size the window tests measure: they run at the test screen's own.
void DropDesktopScaling() {
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING",
                             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI"})
        unsetenv(name);
}

}  // namespace

int main(int argc, char** argv) {
    DropDesktopScaling();
    // Removed as the statics go, not as main returns: those that the tests built (Qt's,
    // the settings) go before it, and may still write into the home as they do.
    static Home home;
    if (InheritedHome().empty()) {
        fs::path made = MakeHome();
        if (made.empty()) {
            std::fprintf(stderr, "cannot make a temporary home for the tests\n");
            return 1;
        }
        home.Own(std::move(made));
    }
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
