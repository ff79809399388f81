#pragma once
// Whole-file reads and writes.  A file the user owns is written to a temporary file in
// the same folder and renamed over the old one, so a failed write leaves the old file.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace plat {

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out);
bool WriteFileAtomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& data);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data);

// Why a name cannot be read as a file: a folder opens and reads as empty, and a device
// or a pipe (/dev/zero) can feed a line that never ends.  nullptr for a regular file, and
// for a name that does not exist, which opening reports.
const char* NotARegularFile(const std::filesystem::path& path);

// Resolves a file name against the folder it belongs to; absolute names stay as they are.
std::filesystem::path ResolveIn(const std::filesystem::path& folder, const std::filesystem::path& name);

}  // namespace plat
