/*
 * Packs values into one growing byte vector and takes them back from it through a read position.
 * Writes append at the end, while reads advance the position, so fields must be read in the order
 * they were written. A failure sticks: later counts come back as 0 and later strings empty, which
 * lets a caller check once at the end.
 */
#include "platform/Archive.h"

#include <cstring>

#include "platform/Files.h"

namespace plat {

void CArchive::Write(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    m_data.insert(m_data.end(), b, b + n);
}

std::size_t CArchive::Read(void* p, std::size_t n) {
    std::size_t avail = Remaining();
    std::size_t got = n < avail ? n : avail;
    if (got) std::memcpy(p, m_data.data() + m_pos, got);
    if (got < n) {
        std::memset(static_cast<std::uint8_t*>(p) + got, 0, n - got);
        m_failed = true;
    }
    m_pos += got;
    return got;
}

std::int32_t CArchive::ReadCount(std::size_t leastRecord) {
    const auto n = ReadValue<std::int32_t>();
    if (m_failed) return 0;
    // Dividing the bytes left avoids the overflow that multiplying the count could cause. With 20
    // bytes left and 8-byte records, 2 passes and 3 fails.
    if (n < 0 || (leastRecord && static_cast<std::size_t>(n) > Remaining() / leastRecord)) {
        m_failed = true;
        return 0;
    }
    return n;
}

std::int32_t CArchive::ReadCountOrNone(std::size_t leastRecord) {
    const std::size_t at = m_pos;
    if (ReadValue<std::int32_t>() <= 0 && !m_failed) return 0;
    // Steps back so that ReadCount reads the same four bytes again and applies its size check.
    m_pos = at;
    return ReadCount(leastRecord);
}

void CArchive::WriteString(std::string_view s) {
    std::size_t n = s.size();
    if (n < 0xFF) {
        WriteValue<std::uint8_t>(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        // A length of 300 is stored as FF 2C 01.
        WriteValue<std::uint8_t>(0xFF);
        WriteValue<std::uint16_t>(static_cast<std::uint16_t>(n));
    } else {
        WriteValue<std::uint8_t>(0xFF);
        WriteValue<std::uint16_t>(0xFFFF);
        WriteValue<std::uint32_t>(static_cast<std::uint32_t>(n));
    }
    Write(s.data(), n);
}

std::string CArchive::ReadString() {
    std::uint64_t n = ReadValue<std::uint8_t>();
    if (n == 0xFF) {
        n = ReadValue<std::uint16_t>();
        if (n == 0xFFFF) n = ReadValue<std::uint32_t>();
    }
    if (m_failed) return {};
    if (n > Remaining()) {
        // A length beyond the data is a damaged file; take nothing of it.
        m_failed = true;
        // Moving to the end makes every later non-empty read fail too, instead of decoding from
        // the middle of damaged data.
        m_pos = m_data.size();
        return {};
    }
    std::string s(reinterpret_cast<const char*>(m_data.data() + m_pos), static_cast<std::size_t>(n));
    m_pos += static_cast<std::size_t>(n);
    return s;
}

bool CArchive::SaveToFile(const std::filesystem::path& path) const {
    return WriteFileAtomic(path, m_data);
}

bool CArchive::LoadFromFile(const std::filesystem::path& path, CArchive& out) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    // Replaced only after a complete read, so a failed load leaves the caller's archive untouched.
    out = CArchive(std::move(bytes));
    return true;
}

}  // namespace plat
