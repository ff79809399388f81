#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace plat {

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    // A folder opens for reading on Linux and claims an impossible size; it is no file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    if (size > 0) in.read(reinterpret_cast<char*>(out.data()), size);
    return static_cast<bool>(in) || in.eof();
}

static bool WriteAtomic(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::filesystem::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        if (size) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& data) {
    return WriteAtomic(path, data.data(), data.size());
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data) {
    return WriteAtomic(path, data.data(), data.size());
}

const char* NotARegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return nullptr;
    if (std::filesystem::is_directory(status)) return std::strerror(EISDIR);
    return "Not a regular file";
}

std::filesystem::path ResolveIn(const std::filesystem::path& folder, const std::filesystem::path& name) {
    if (name.is_absolute() || folder.empty()) return name;
    return folder / name;
}

}  // namespace plat
