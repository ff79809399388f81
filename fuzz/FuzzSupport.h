#pragma once
// What every harness shares.  A harness defines LLVMFuzzerTestOneInput, which reads one
// input the way the program reads outside input, and fuzz::Seeds, the inputs that the
// project's own writers make.  Built with libFuzzer it fuzzes from those seeds; built
// without it, Replay.cpp runs the seeds, inputs cut short and changed from them, and the
// reproducers kept under fuzz/regressions/ (./test does that).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Archive.h"

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

// The seeds of this harness.
std::vector<Bytes> Seeds();

// Ends the run with the reason: a finding, for libFuzzer as for the replay.
[[noreturn]] void Fail(const char* what);
inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

// A folder of this process for harnesses whose readers take files; removed at exit.
const std::filesystem::path& Scratch();

Bytes ToBytes(const std::string& text);
std::string ToText(const std::uint8_t* data, std::size_t size);

// What an object's Serialize writes.
template <class T>
Bytes Stored(T& object) {
    plat::CArchive ar;
    object.Serialize(ar);
    return ar.Data();
}

// Removes, when it ends, the files that appeared in the folders while it lived: records
// may name any card or drive file, and what one input made is not to pile up over a run.
class NewFilesRemoved {
public:
    explicit NewFilesRemoved(std::vector<std::filesystem::path> folders);
    ~NewFilesRemoved();
    NewFilesRemoved(const NewFilesRemoved&) = delete;
    NewFilesRemoved& operator=(const NewFilesRemoved&) = delete;

private:
    std::vector<std::filesystem::path> m_folders;
    std::vector<std::filesystem::path> m_before;
};

// Writes the seeds as files into a folder (the corpus that tools/fuzz.sh starts from).
int WriteSeeds(const std::filesystem::path& folder);

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
