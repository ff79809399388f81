/*
 * Gives each object its own new directory, against which the helpers resolve names, so tests share
 * no files.
 */
#pragma once
// A scratch folder per test, removed at its end, and small file helpers.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

namespace tulbar::testing {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tulbar-XXXXXX").string();
        // mkdtemp replaces the X's inside pattern itself, so pattern then holds the real name; on
        // failure the path stays empty.
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() {
        std::error_code ec;
        // With ec a failed removal is ignored instead of throwing from the destructor.
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    // A copy's destructor would delete the folder while the original still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(m_path / name, std::ios::binary) << text;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_path / name); }
    std::vector<std::uint8_t> Read(const std::string& name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        // A file that cannot be opened reads as empty; Exists tells the two apart.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string ReadText(const std::string& name) const {
        std::vector<std::uint8_t> bytes = Read(name);
        return {bytes.begin(), bytes.end()};
    }

private:
    std::filesystem::path m_path;
};

}  // namespace tulbar::testing
