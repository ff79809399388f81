/*
 * Splits object text into items and hands them to a callback. LoadModule feeds lines to ScanLine
 * until one reports ":", and ScanLine takes the fields of each item from the layout that FindTag
 * returns. The stream stays just after the module, so a caller can repeat LoadModule until AtEnd.
 */
#include "toolchain/objcode/ObjectReader.h"

#include "toolchain/objcode/ObjectTags.h"

namespace objcode {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A character that is no hex digit counts as 0 and stays for whatever follows.
std::uint16_t ReadHex(std::string_view line, std::size_t& pos, int digits) {
    unsigned value = 0;
    for (int i = 0; i < digits; ++i) {
        // Once a character is refused, the position stays and the remaining digits are 0 too: "1Z"
        // read as four digits gives 0x1000, and Z is scanned next as a tag.
        int digit = pos < line.size() ? HexDigit(line[pos]) : -1;
        if (digit < 0) digit = 0;
        else ++pos;
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    return static_cast<std::uint16_t>(value);
}

std::string ReadName(std::string_view line, std::size_t& pos, int width) {
    // A line that ends early gives a shorter name. pos must not exceed the line size, or substr
    // throws; ReadHex keeps to that.
    std::string_view name = line.substr(pos, static_cast<std::size_t>(width));
    pos += name.size();
    return std::string(name);
}

}  // namespace

CObjectReader::CObjectReader(std::istream& in) : m_in(in) {}

bool CObjectReader::AtEnd() {
    return m_in.peek() == std::char_traits<char>::eof();
}

char CObjectReader::ScanLine(std::string_view line, const ItemHandler& onItem) {
    std::size_t pos = 0;
    while (pos < line.size()) {
        const TagLayout* layout = FindTag(line[pos]);
        if (!layout) {
            ++pos;
            continue;
        }
        ObjectItem item;
        item.tag = layout->tag;
        ++pos;
        int nextValue = 0;
        for (const char* kind = layout->fields; *kind; ++kind) {
            switch (*kind) {
            case 'h':
            case 'x': {
                // The first hex field goes to value, a later one to second, even with a name
                // between them.
                std::uint16_t v = ReadHex(line, pos, FieldWidth(*kind));
                (nextValue++ == 0 ? item.value : item.second) = v;
                break;
            }
            case 'n':
            case 'N': item.name = ReadName(line, pos, FieldWidth(*kind)); break;
            case 't':
                item.text = std::string(line.substr(pos));
                pos = line.size();
                break;
            }
        }
        if (onItem) onItem(item);
        // Whatever follows F on the line is dropped.
        if (item.tag == 'F') return 'F';
        if (item.tag == ':') return ':';
    }
    return 0;
}

int CObjectReader::LoadModule(const ItemHandler& onItem) {
    std::string line;
    while (std::getline(m_in, line)) {
        // Texts written on Windows end their lines with CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // F ends only a record, so reading goes on with the next line.
        if (ScanLine(line, onItem) == ':') return 1;
    }
    return 0;
}

}  // namespace objcode
