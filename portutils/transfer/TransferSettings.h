#pragma once
// What the transfer dialog holds, with its start values, and the tables of its lists.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace portio {

enum TransferMode { DiskDump = 0, FileDump, DisVar, DisFix, IntVar, IntFix, Program };

inline constexpr std::array<std::string_view, 7> kModeNames = {
    "Disk dump", "File dump", "Dis/Var", "Dis/Fix", "Int/Var", "Int/Fix", "Program"};

inline constexpr std::array<std::string_view, 6> kSeparatorChoices = {
    "Rec Len", "CR", "LF", "NULL", "TAB", "CR+LF"};

struct HandshakeLine {
    std::string_view text;
    std::uint8_t mask;
};
// Output lines are control-register bits, input lines status-register bits.
inline constexpr std::array<HandshakeLine, 4> kOutputLines = {{
    {"#1 (Strobe)", 0x01}, {"#14 (Autofeed)", 0x02}, {"#16 (Initialize)", 0x04}, {"#17 (SelectIn)", 0x08}}};
inline constexpr std::array<HandshakeLine, 5> kInputLines = {{
    {"#10 (Ack)", 0x40}, {"#11 (Busy)", 0x80}, {"#12 (PaperEnd)", 0x20}, {"#13 (Select)", 0x10},
    {"#15 (Error)", 0x08}}};

inline constexpr std::array<std::string_view, 3> kPortChoices = {"0x378", "0x278", "0x3bc"};

struct CTransferSettings {
    std::uint16_t m_port = 0x378;
    unsigned m_timeout = 5000;  // milliseconds per byte handshake
    std::uint8_t m_outMask = 0x01;
    std::uint8_t m_inMask = 0x80;
    std::string m_file;
    int m_mode = DiskDump;
    long m_recLen = 80;
    std::string m_separator;
    bool m_appendCr = false, m_appendLf = false, m_appendNull = false;
    bool m_stripCr = false, m_stripLf = false, m_stripNull = false;
    bool m_strip0to31 = false, m_strip128to255 = false;
    bool m_trackFormat = false;

    bool IsRecordMode() const { return m_mode >= DisVar && m_mode <= IntFix; }
    bool IsVariable() const { return m_mode == DisVar || m_mode == IntVar; }
    // The strip test of the record modes.
    bool Strips(std::uint8_t b) const;
};

// The separator of the record modes.  A number outside 0 to 255 is no byte at all:
// OutOfRange, which a transfer refuses.
struct Separator {
    enum Kind { None, Byte, CrLf, OutOfRange } kind = None;
    std::uint8_t value = 0;
};
Separator ParseSeparator(std::string_view text);

// Reads a number as "%i" does: decimal, hexadecimal after "0x", octal after a leading 0,
// with leading blanks and a sign.  Returns 1 and the value when a number was read.
int ReadInteger(std::string_view text, long& value);

// The list position of a mask, or -1 when the mask is not in the list.
template <std::size_t N>
int LinePosition(const std::array<HandshakeLine, N>& lines, std::uint8_t mask) {
    for (std::size_t i = 0; i < N; ++i)
        if (lines[i].mask == mask) return int(i);
    return -1;
}

}  // namespace portio
