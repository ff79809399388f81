#pragma once
// Runs whole assemblies in-process on files in a fresh folder, with a fixed date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Clock.h"
#include "toolchain/morsk/Morsk.h"

namespace morsk::test {

struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

class MorskFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        // 19 December 2026, 12:00 UTC
        m_clock.SetMs(1797681600000ull);
        plat::SetClock(&m_clock);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process in the name: other builds may run the same test at the same time.
        std::string name = std::string("morsk_") + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
                           info->name();
        for (char& c : name) c = c == '/' ? '_' : c;
        m_dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        plat::SetClock(nullptr);
        std::filesystem::remove_all(m_dir);
    }

    void WriteFile(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((m_dir / name).parent_path());
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(m_dir / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_dir / name); }

    RunResult Run(const std::vector<std::string>& args, const std::string& input = {}) {
        std::istringstream in(input);
        std::ostringstream out, err;
        CMorsk morsk(in, out, err, m_dir);
        RunResult r;
        r.code = morsk.Run(args);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    // Assembles one source text; the object text comes on standard output.
    RunResult Assemble(const std::string& source, std::vector<std::string> options = {}) {
        WriteFile("src.gpl", source);
        options.insert(options.begin(), "src.gpl");
        return Run(options);
    }

    plat::FakeClock m_clock;
    std::filesystem::path m_dir;
};

// The code bytes of an object text: b items, and B/C/T/N words as two bytes, in order.
std::vector<int> CodeBytes(const std::string& object);
std::string Hex(const std::vector<int>& bytes);

}  // namespace morsk::test
