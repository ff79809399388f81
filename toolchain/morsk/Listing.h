#pragma once
// The listing of pass 2 (location, code bytes and source line) and the tables of macros,
// symbols and undefined symbols.
#include <cstdint>
#include <string>

namespace morsk {

class CMorsk;
class CSlot;

class CListing {
public:
    explicit CListing(CMorsk& m) : m(m) {}
    void StartLine(std::uint16_t location);
    void Byte(std::uint8_t value);
    void Word(std::uint16_t value, bool relocatable);
    void WriteLine();

    // Into the slot given; nothing when it is null.
    void ListMacros(CSlot* slot);
    void ListSymbols(CSlot* slot);
    // Into the slot given, or to the standard error stream when it is null.
    void ListUndefined(CSlot* slot);

private:
    bool Active() const;
    void Flush();

    CMorsk& m;
    std::uint16_t m_location = 0;
    std::string m_area;
    int m_count = 0;
    bool m_hasCode = false;
    int m_written = 0;
};

}  // namespace morsk
