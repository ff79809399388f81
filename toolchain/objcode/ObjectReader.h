#pragma once
// Reads object text tolerantly: fields are positional, characters that are no tag are
// skipped, missing digits read as 0, and nothing is checked against a structure.
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

namespace objcode {

struct ObjectItem {
    char tag = 0;
    std::uint16_t value = 0;   // first hex field
    std::uint16_t second = 0;  // second hex field (common number, repeat count, ...)
    std::string name;          // name field as read, padding blanks included
    std::string text;          // the free text of ":"
};

class CObjectReader {
public:
    using ItemHandler = std::function<void(const ObjectItem&)>;

    explicit CObjectReader(std::istream& in);

    // Reads one module, handing every item to onItem ("F" and ":" included).  Returns 1
    // when the module ended at ":", 0 when the end of the text ended it.
    int LoadModule(const ItemHandler& onItem);

    // True once the whole text has been read.
    bool AtEnd();

    // Scans one line.  Returns ':' when the line ended the module, 'F' when an end of
    // record cut it short, 0 when it was scanned to its end.
    static char ScanLine(std::string_view line, const ItemHandler& onItem);

private:
    std::istream& m_in;
};

}  // namespace objcode
