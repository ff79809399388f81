/*
 * Moves the bytes of one memory image between its buffer, its backing file and the debugger. Link
 * sets type, name and size and fills the image through LoadFile; Close passes a dirty image to
 * SaveFile. Both find the file through Resolve, so the folder must be set first. Block access
 * works on the buffer alone.
 */
#include "kelvo/target/Chip.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/Files.h"
#include "platform/UserPrompt.h"

namespace {

// RAM and type none have no file behind them: Link does not load them and Close does not save
// them, even when dirty.
bool IsBacked(int type) { return type == CChip::rom || type == CChip::eeprom || type == CChip::nvRam; }

}  // namespace

namespace {

// The message box of a file fault: what failed, then the file's name.
void TellFileFault(const char* format, const std::string& fileName) {
    char text[600];
    std::snprintf(text, sizeof text, format, fileName.c_str());
    plat::Prompt().Tell(text, {}, plat::PromptIcon::Error);
}

}  // namespace

void CannotOpenFile(const std::string& fileName) { TellFileFault("Cannot open file %s", fileName); }

void CannotWriteFile(const std::string& fileName) { TellFileFault("Cannot write file %s", fileName); }

bool OpenKeep(const std::filesystem::path& path, std::fstream& f) {
    // This mode fails on a missing file, which is then created and opened again. Creating in
    // append mode keeps the bytes of a file that exists but failed to open for another reason.
    f.open(path, std::ios::in | std::ios::out | std::ios::binary);
    if (f.is_open()) return true;
    { std::ofstream create(path, std::ios::out | std::ios::binary | std::ios::app); }
    f.clear();
    f.open(path, std::ios::in | std::ios::out | std::ios::binary);
    return f.is_open();
}

const char* CChip::TypeName(int type) {
    static const char* const names[] = {"ROM", "RAM", "EEPROM", "nv RAM", "none"};
    return type >= 0 && type <= 4 ? names[type] : "";
}

std::filesystem::path CChip::Resolve(const std::string& fileName) const {
    return plat::ResolveIn(m_folder, std::filesystem::path(fileName));
}

void CChip::Link(int type, const std::string& fileName, std::uint32_t size) {
    m_type = type;
    m_fileName = fileName;
    m_size = size;
    m_dirty = 0;
    SetLength(size);
    if (IsBacked(type)) LoadFile(fileName, size);
}

std::uint32_t CChip::LoadFile(const std::string& fileName, std::uint32_t size) {
    if (fileName.empty()) return 0;
    std::fstream f;
    const std::filesystem::path path = Resolve(fileName);
    // A ROM file the user may not write (installed read-only) still loads.
    if (!OpenKeep(path, f)) f.open(path, std::ios::in | std::ios::binary);
    if (!f.is_open()) {
        CannotOpenFile(fileName);
        return 0;
    }
    f.seekg(0, std::ios::end);
    // A failed tellg gives -1, taken as 0. The smaller length is chosen in 64 bits: a file of
    // >100000010 bytes with size >2000 loads >2000 bytes, where cutting the length to 32 bits
    // first would give >10.
    const auto length = static_cast<std::uint64_t>(std::max<std::streamoff>(0, f.tellg()));
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, size));
    // An empty file, such as one just created, leaves the buffer and m_fileName as they were.
    if (n != 0) {
        if (Length() < n) SetLength(n);
        f.seekg(0);
        f.read(reinterpret_cast<char*>(m_data.data()), n);
        n = static_cast<std::uint32_t>(std::max<std::streamsize>(0, f.gcount()));
        m_fileName = fileName;
    }
    return n;
}

std::uint32_t CChip::SaveFile(const std::string& fileName, std::uint32_t size) {
    if (fileName.empty()) return 0;
    // The new file is made whole beside the old one and takes its place only then: a full
    // disk must not leave the start of the new image over what the old one held.  A file
    // longer than the image keeps its bytes beyond it, as a write in place would.
    const std::filesystem::path path = Resolve(fileName);
    std::ifstream old;
    std::error_code ec;
    // An existing file that cannot be read stops the save, since its bytes beyond size could not
    // be carried over.
    if (std::filesystem::is_regular_file(path, ec)) {
        old.open(path, std::ios::binary);
        if (!old.is_open()) {
            CannotOpenFile(fileName);
            return 0;
        }
    }
    plat::CAtomicFile file;
    if (!file.Open(path)) {
        CannotOpenFile(fileName);
        return 0;
    }
    if (Length() < size) SetLength(size);
    bool ok = file.Write(m_data.data(), size);
    if (ok && old.is_open()) {
        // With an old file of 10000 bytes and size 8192, the last 1808 bytes are copied. An old
        // file of 4096 bytes is sought past its end, and the first read takes nothing. Ending
        // without eof means a read error, which fails the save.
        ok = static_cast<bool>(old.seekg(size));
        std::vector<char> tail(65536);
        while (ok && old.read(tail.data(), static_cast<std::streamsize>(tail.size())).gcount() > 0)
            ok = file.Write(tail.data(), static_cast<std::size_t>(old.gcount()));
        ok = ok && old.eof();
    }
    if (!ok || !file.Commit()) {
        CannotWriteFile(fileName);
        return 0;
    }
    return size;
}

void CChip::Close() {
    if (m_dirty && IsBacked(m_type)) SaveFile(m_fileName, m_size);
}

int CChip::ReadBlock(ByteString& out, std::uint32_t offset, std::uint32_t count) const {
    if (m_type == none) return 0;
    const std::uint32_t end = std::min(m_size.Value(), Length());
    // Tested before the subtraction, as end - offset would wrap for an offset beyond the end.
    if (offset >= end) return 0;
    count = std::min(count, end - offset);
    out.insert(out.end(), m_data.begin() + offset, m_data.begin() + offset + count);
    return static_cast<int>(count);
}

int CChip::WriteBlock(const ByteString& data, std::uint32_t offset, std::uint32_t count) {
    if (m_type == none) return 0;
    const std::uint32_t end = std::min(m_size.Value(), Length());
    if (offset >= end) return 0;
    // Also limited by data, so that a short input is not read past its end.
    count = std::min({count, end - offset, static_cast<std::uint32_t>(data.size())});
    std::copy(data.begin(), data.begin() + count, m_data.begin() + offset);
    return static_cast<int>(count);
}
