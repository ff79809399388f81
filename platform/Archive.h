#pragma once
// Byte-exact archive in the layout of the debugger's workspace and window documents:
// little-endian numbers, strings with a length prefix and no terminator, and no type tags.
// One object serves both directions so that a Serialize routine reads and writes its
// fields in one list.  A read past the end never touches memory outside the buffer: it
// yields zeros and leaves the archive failed, which the caller checks once at the end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plat {

namespace detail {
template <class T, bool = std::is_enum_v<T>> struct Raw { using type = std::make_unsigned_t<T>; };
template <class T> struct Raw<T, true> { using type = std::make_unsigned_t<std::underlying_type_t<T>>; };
}  // namespace detail
template <class T> using RawOf = typename detail::Raw<T>::type;

class CArchive {
public:
    enum Mode { store, load };

    // An empty archive that collects what is written.
    CArchive() : m_mode(store) {}
    // An archive that reads the given bytes.
    explicit CArchive(std::vector<std::uint8_t> bytes)
        : m_mode(load), m_data(std::move(bytes)) {}

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    // True once a read ran past the end or a loaded string was cut short.
    bool Failed() const { return m_failed; }
    void SetFailed() { m_failed = true; }

    const std::vector<std::uint8_t>& Data() const { return m_data; }
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_data.size(); }

    // Raw bytes.  Read returns the number of bytes actually read.
    void Write(const void* p, std::size_t n);
    std::size_t Read(void* p, std::size_t n);

    // Little-endian integers of the width of T.
    template <class T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    void WriteValue(T v) {
        using U = RawOf<T>;
        U u = static_cast<U>(v);
        std::uint8_t b[sizeof(U)];
        for (std::size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
        Write(b, sizeof(U));
    }
    template <class T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    T ReadValue() {
        using U = RawOf<T>;
        std::uint8_t b[sizeof(U)] = {};
        Read(b, sizeof(U));
        U u = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) u |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
        return static_cast<T>(u);
    }

    // A signed 32-bit count of records of at least leastRecord bytes each.  A count below
    // 0 or larger than the bytes left can hold is damage: the archive fails and the
    // result is 0, so that no caller sizes anything by it.
    std::int32_t ReadCount(std::size_t leastRecord);
    // The same, for a format in which a count of 0 or less announces no record: it reads
    // as 0 and is no damage by itself.
    std::int32_t ReadCountOrNone(std::size_t leastRecord);

    // Archived string: one length byte below >FF; else >FF and a 16-bit length below
    // >FFFE; else >FF, >FFFF and a 32-bit length; then the characters.  The reader takes
    // every form for any length.
    void WriteString(std::string_view s);
    std::string ReadString();

    // Writes v when storing, reads it when loading.
    template <class T>
    void Transfer(T& v) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (IsStoring()) WriteString(v); else v = ReadString();
        } else if constexpr (std::is_same_v<T, bool>) {
            // The framework stored a BOOL as a 32-bit int.
            if (IsStoring()) WriteValue<std::int32_t>(v ? 1 : 0); else v = ReadValue<std::int32_t>() != 0;
        } else {
            if (IsStoring()) WriteValue(v); else v = ReadValue<T>();
        }
    }

    template <class T> CArchive& operator<<(const T& v) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) WriteString(v);
        else WriteValue(v);
        return *this;
    }
    template <class T> CArchive& operator>>(T& v) {
        if constexpr (std::is_same_v<T, std::string>) v = ReadString();
        else v = ReadValue<T>();
        return *this;
    }

    // Whole-file helpers.  SaveToFile replaces the file atomically.
    bool SaveToFile(const std::filesystem::path& path) const;
    static bool LoadFromFile(const std::filesystem::path& path, CArchive& out);

private:
    Mode m_mode;
    std::vector<std::uint8_t> m_data;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

}  // namespace plat
