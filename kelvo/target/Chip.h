#pragma once
// One memory image of a simulated device: a byte buffer of a fixed size with a type and
// an optional backing file.  Bytes keep the TI-99/4A order (high byte at the even offset).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelvo/target/BusField.h"

using ByteString = std::vector<std::uint8_t>;

// Opens a file for reading and writing without truncating it, creating it when missing.
bool OpenKeep(const std::filesystem::path& path, std::fstream& f);
// The message box "Cannot open file %s".
void CannotOpenFile(const std::string& fileName);
// The message box "Cannot write file %s": the file opened, but what was written did not
// all reach it.
void CannotWriteFile(const std::string& fileName);

class CChip {
public:
    enum Type { rom = 0, ram = 1, eeprom = 2, nvRam = 3, none = 4 };

    CChip() = default;
    virtual ~CChip() = default;
    CChip(const CChip&) = delete;
    CChip& operator=(const CChip&) = delete;

    // Relative file names are taken from this folder (the simulation folder).
    void SetFolder(const std::filesystem::path& folder) { m_folder = folder; }
    const std::filesystem::path& Folder() const { return m_folder; }

    // Sets type, file and size, cleans the image and loads ROM, EEPROM and nv RAM files.
    void Link(int type, const std::string& fileName, std::uint32_t size);
    // Bytes loaded, 0 on failure ("Cannot open file %s").  A missing file is created.
    std::uint32_t LoadFile(const std::string& fileName, std::uint32_t size);
    // Bytes saved, 0 on failure, when the file is as it was.  A missing file is created; a
    // longer one keeps its bytes beyond size.
    std::uint32_t SaveFile(const std::string& fileName, std::uint32_t size);
    // Writes a dirty ROM, EEPROM or nv RAM image back to its file; the flag stays set.
    virtual void Close();

    // Debugger block access, clipped to the image; type none moves nothing.
    int ReadBlock(ByteString& out, std::uint32_t offset, std::uint32_t count) const;
    int WriteBlock(const ByteString& data, std::uint32_t offset, std::uint32_t count);

    // Storage length (may differ from m_size only while a workspace resizes the image).
    std::uint32_t Length() const { return static_cast<std::uint32_t>(m_data.size()); }
    void SetLength(std::uint32_t n) {
        m_data.resize(n, 0);
        CBusChanges::Note();  // the storage may have moved
    }
    std::uint8_t* Bytes() { return m_data.data(); }
    const std::uint8_t* Bytes() const { return m_data.data(); }

    static const char* TypeName(int type);
    // Both bytes of the word at offset lie inside the image and its storage.  Counted in
    // 64 bits: an offset of >FFFFFFFF must not wrap round to a small one.
    bool WordFits(std::uint32_t offset) const {
        const std::uint64_t last = static_cast<std::uint64_t>(offset) + 1;
        return last < m_size && last < Length();
    }

    CBusField<int> m_type = rom;
    std::string m_fileName;
    CBusField<std::uint32_t> m_size = 0;
    int m_dirty = 0;

private:
    std::filesystem::path Resolve(const std::string& fileName) const;

    std::vector<std::uint8_t> m_data;
    std::filesystem::path m_folder;
};
