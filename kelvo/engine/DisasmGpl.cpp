/*
 * Turns the bytes of one GPL instruction into a listing line and reports how many bytes it takes.
 * DisassembleGpl reads the opcode and lets Fmt decode the rest while fmtDepth is above zero, Gpl
 * otherwise. Both change fmtDepth: FMT and RPTB raise it, >FB inside a format block lowers it. A
 * caller listing several instructions must therefore go in address order and carry the value from
 * call to call. Operands are taken through a Reader, whose final position becomes the length.
 */
#include "kelvo/engine/DisasmGpl.h"

#include <cstdio>

#include "kelvo/common/Strings.h"
#include "kelvo/engine/Translators.h"

namespace {

// Numbers as the GPL listing writes them: ">" and the digits.
std::string Hex2(int v) { return ">" + strings::Hex2(v); }
std::string Hex4(int v) { return ">" + strings::Hex4(v); }

// A name, else ">%04X" of the address.
std::string AddressText(MemorySpace space, int address, bool names) {
    std::string name = TheTranslators().m_names.GetAddressName(space, address & 0xFFFF, 0, -1, names);
    return name.empty() ? Hex4(address) : name;
}

// The index byte is an offset from >8300: index >10 without a name gives "(@>8310)".
std::string IndexText(int index, bool names) {
    return "(@" + AddressText(MemorySpace::Cpu, 0x8300 + index, names) + ")";
}

// "@" and the name, ">%04X" or "G%04X" of a GROM address.
std::string GromAt(int address, bool names) {
    const CNotation& n = TheTranslators().m_notation;
    std::string name = TheTranslators().m_names.GetAddressName(MemorySpace::Grom, address & 0xFFFF, 0, -1, names);
    if (!name.empty()) return "@" + name;
    char buf[8];
    std::snprintf(buf, sizeof buf, n.m_prefixG ? "G%04X" : ">%04X", address & 0xFFFF);
    return std::string("@") + buf;
}

// The GROM operand of B, CALL, BR, BS and LOOP.
std::string GromAddress(int address, bool names) {
    return (TheTranslators().m_notation.m_alwaysGAt ? "G" : "") + GromAt(address, names);
}

// Pads to five characters and leaves the separating blank to the caller, since word forms such as
// DCOIN fill all five.
std::string Pad(const std::string& mnemonic) {
    std::string s = mnemonic;
    if (s.size() < 5) s.resize(5, ' ');
    return s;
}

// Reads fixed-size fields: a field is shown and counted only when all of it is there.
struct Reader {
    std::span<const std::uint8_t> bytes;
    // Starts behind the opcode, which DisassembleGpl reads itself.
    int pos = 1;

    // Byte and Word do not check the bounds themselves, so ask this before calling them.
    bool Has(int n) const { return pos + n <= static_cast<int>(bytes.size()); }
    int Byte() { return bytes[pos++]; }
    int Word() {
        int w = bytes[pos] << 8 | bytes[pos + 1];
        pos += 2;
        return w;
    }
    std::span<const std::uint8_t> Rest() const {
        // pos can lie past the end after an operand that was cut short, and subspan must not be
        // called with such an offset.
        return pos < static_cast<int>(bytes.size()) ? bytes.subspan(pos) : std::span<const std::uint8_t>();
    }
    std::string Operand() {
        int p = 0;
        // Passing false means that the caller's names setting does not reach these operands, only
        // GROM addresses and the index of a MOVE.
        std::string text = FormatGplOperand(Rest(), p, false);
        pos += p;
        return text;
    }
};

enum class Arg { None, Byte, Grom, Fmt };

struct Simple {
    const char* name;
    Arg arg;
};

// >00 to >1F; nullptr: no instruction of the base set (the extended set names them).
const Simple kSimple[0x20] = {
    {"RTN", Arg::None},  {"RTNC", Arg::None}, {"RND", Arg::Byte},  {"SCAN", Arg::None},
    {"BACK", Arg::Byte}, {"B", Arg::Grom},    {"CALL", Arg::Grom}, {"ALL", Arg::Byte},
    {"FMT", Arg::Fmt},   {"H", Arg::None},    {"GT", Arg::None},   {"EXIT", Arg::None},
    {"CAR", Arg::None},  {"OVF", Arg::None},  {"PARS", Arg::Byte}, {"XML", Arg::Byte},
    {"CONT", Arg::None}, {"EXEC", Arg::None}, {"RTB", Arg::None},  {"RTGR", Arg::None},
    {"XG-4", Arg::None}, {"XG-5", Arg::None}, {"XG-6", Arg::None}, {"XG-7", Arg::None},
    {"XG-8", Arg::None}, {"XG-9", Arg::None}, {"XG-A", Arg::None}, {"XG-B", Arg::None},
    {"XG-C", Arg::None}, {nullptr, Arg::None}, {"XG-E", Arg::None}, {"XG-$", Arg::None},
};

// >80 to >9F in pairs.
const char* const kOneOperand[16] = {"ABS", "NEG", "INV", "CLR", "FETC", "CASE", "PUSH", "CZ",
                                     "INC", "DEC", "INCT", "DECT", "XG-0", "XG-1", "XG-2", "XG-3"};
// >A0 to >FF in fours.
const char* const kTwoOperand[24] = {"ADD", "SUB", "MPY",  "DIV", "AND",  "OR",  "XOR",  "ST",
                                     "EX",  "CH",  "CHE",  "CGT", "CGTE", "CEQ", "CLOG", "SRA",
                                     "SLL", "SRL", "SRC",  "COIN", "XG-F", "IO",  "SWGR", "XG-G"};

// Without m_extendedGpl these opcodes are listed as a BYTE of length 1, their operand bytes left
// unread.
bool IsExtended(int op) {
    return (op >= 0x14 && op <= 0x1C) || op == 0x1E || op == 0x1F || (op >= 0x98 && op <= 0x9F) ||
           (op >= 0xF0 && op <= 0xF3) || op >= 0xFC;
}

std::string ByteField(int op) { return "BYTE  " + Hex2(op) + (op < 0x20 ? " " : ""); }

// Bit 0 tells an immediate count from an operand, bits 3-4 choose the destination and bits 1-2 the
// source. The bytes come as count, destination, source but are written count, source, destination,
// so the reads must keep this order. For example 31 00 10 00 60 00 gives MOVE >0010,G@>6000,@>8300
// when nothing has a name and m_prefixG is off.
std::string Move(Reader& r, int op, bool names) {
    std::string count, dst, src;
    if (op & 0x01) {
        if (r.Has(2)) count = Hex4(r.Word()) + ",";
    } else {
        count = r.Operand() + ",";
    }
    // GROM address, optionally followed by an index byte; always written with "G@".
    auto grom = [&](bool indexed) -> std::string {
        // A field that is cut short gives an empty text and leaves the position alone; the
        // destination then drops its comma too.
        if (!r.Has(indexed ? 3 : 2)) return {};
        std::string text = "G" + GromAt(r.Word(), names);
        if (indexed) text += IndexText(r.Byte(), names);
        return text;
    };
    switch ((op >> 3) & 3) {
    case 0: if (auto t = grom(false); !t.empty()) dst = "," + t; break;
    case 1: if (auto t = grom(true); !t.empty()) dst = "," + t; break;
    case 2: dst = "," + r.Operand(); break;
    case 3: if (r.Has(1)) dst = ",R@" + Hex2(r.Byte()); break;
    }
    switch ((op >> 1) & 3) {
    case 0: src = grom(false); break;
    case 1: src = grom(true); break;
    case 2: src = r.Operand(); break;
    case 3: if (r.Has(1)) src = "!!" + Hex2(r.Byte()); break;
    }
    return Pad("MOVE") + " " + count + src + dst;
}

std::string Gpl(Reader& r, int op, int address, int& fmtDepth, bool names) {
    const CNotation& n = TheTranslators().m_notation;
    if (IsExtended(op) && !n.m_extendedGpl) return ByteField(op) + " ";
    if (op < 0x20) {
        const Simple& s = kSimple[op];
        if (!s.name) return ByteField(op) + " ";
        std::string text = Pad(s.name) + " ";
        switch (s.arg) {
        case Arg::None: break;
        case Arg::Byte: if (r.Has(1)) text += Hex2(r.Byte()); break;
        case Arg::Grom: if (r.Has(2)) text += GromAddress(r.Word(), names); break;
        // FMT has no operand bytes; raising the depth sends the next instruction to Fmt.
        case Arg::Fmt: ++fmtDepth; break;
        }
        return text;
    }
    if (op < 0x40) return Move(r, op, names);
    if (op < 0x80) {
        std::string text = Pad(op < 0x60 ? "BR" : "BS") + " ";
        // The branch stays within the 8K GROM of address: five bits come from the opcode and eight
        // from the next byte. At >6123, 45 10 is BR to >6510.
        if (r.Has(1)) text += GromAddress((address & 0xE000) + ((op & 0x1F) << 8) + r.Byte(), names);
        return text;
    }
    // An odd opcode is the word form, written with a leading D.
    const std::string word = (op & 1) ? "D" : "";
    if (op < 0xA0) return Pad(word + kOneOperand[(op - 0x80) >> 1]) + " " + r.Operand();

    // The destination is stored first but written last. Bit 1 makes the source immediate, and bit
    // 0 then makes it a word: BE 00 05 is ST >05,@>8300, while >BF would read two bytes for the
    // source.
    std::string dst = r.Operand(), src;
    if (op & 2) {
        if (op & 1) { if (r.Has(2)) src = Hex4(r.Word()); }
        else if (r.Has(1)) src = Hex2(r.Byte());
    } else {
        src = r.Operand();
    }
    return Pad(word + kTwoOperand[(op - 0xA0) >> 2]) + " " + src + "," + dst;
}

std::string Fmt(Reader& r, int op, int& fmtDepth, bool names) {
    // The low five bits hold the count less one, so >80 is ICOL >01.
    const int n = (op & 0x1F) + 1;
    const std::string count = Hex2(n);
    auto line = [](const char* mnemonic, const std::string& operands) {
        return Pad(mnemonic) + " " + operands;
    };
    switch (op >> 5) {
    case 0:
    case 1: {
        // The text counts n + 1 bytes whatever is there, and shows the characters present.
        std::string chars;
        for (int i = 0; i < n && r.Has(1); ++i) chars += static_cast<char>(r.Byte());
        // Opcode >02 means three characters and a length of 4, even if fewer could be read.
        r.pos = 1 + n;
        return line(op < 0x20 ? "HTEX" : "VTEX", "'" + chars + "'");
    }
    case 2:
    case 3: {
        std::string text = count;
        if (r.Has(1)) {
            const int c = r.Byte();
            if (c >= 0x20 && c <= 0x7F) text += std::string(",'") + static_cast<char>(c) + "'";
            else text += "," + Hex2(c);
        }
        return line(op < 0x60 ? "HCHA" : "VCHA", text);
    }
    case 4: return line("ICOL", count);
    case 5: return line("IROW", count);
    case 6: ++fmtDepth; return line("RPTB", count);
    default: break;
    }
    // >FB to >FF have meanings of their own, so the count of HSTR ends at 27.
    if (op <= 0xFA) return line("HSTR", count + "," + r.Operand());
    switch (op) {
    case 0xFB:
        // The same code closes a repeat or the whole block. After FMT and RPTB the depth is 2: the
        // first >FB lowers it to 1 and is a LOOP with an address, the second reaches 0 and is
        // FEND.
        if (--fmtDepth == 0) return line("FEND", "");
        return line("LOOP", r.Has(2) ? GromAddress(r.Word(), names) : "");
    case 0xFC: return line("SCRO", r.Has(1) ? Hex2(r.Byte()) : "");
    case 0xFD: return line("SCRO", r.Operand());
    case 0xFE: return line("ROW", r.Has(1) ? Hex2(r.Byte()) : "");
    default: return line("COL", r.Has(1) ? Hex2(r.Byte()) : "");
    }
}

}  // namespace

// bytes must start at the operand; position is advanced by its length, not set, and stays as it is
// when bytes is empty.
std::string FormatGplOperand(std::span<const std::uint8_t> bytes, int& position, bool names) {
    if (bytes.empty()) return {};
    const int first = bytes[0];
    // Bytes past the end of what was read count as zero: the operand keeps its announced
    // length, and the text shows what can be known of it.
    auto at = [&](std::size_t i) { return i < bytes.size() ? bytes[i] : 0; };
    if (!(first & 0x80)) {
        position += 1;
        return "@" + AddressText(MemorySpace::Cpu, 0x8300 + first, names);
    }
    const bool indexed = first & 0x40, vdp = first & 0x20, indirect = first & 0x10;
    int value, len;
    // A low nibble of F announces a full 16-bit value in two more bytes; otherwise the nibble
    // heads a 12-bit value, so A1 00 is V@>0100.
    if ((first & 0x0F) == 0x0F) {
        value = at(1) << 8 | at(2);
        len = 3;
    } else {
        value = (first & 0x0F) << 8 | at(1);
        len = 2;
    }
    std::string text = vdp ? "V" : "";
    text += indirect ? "*" : "@";
    // Only a direct VDP address is used as it stands. The pointer of an indirect operand lies in
    // CPU memory even for VDP, so B0 10 is V*>8310. CPU values count from >8300 and wrap at 64K:
    // 8F 7D 00 is @>0000.
    if (vdp && !indirect) text += AddressText(MemorySpace::Vdp, value, names);
    else text += AddressText(MemorySpace::Cpu, (value + 0x8300) & 0xFFFF, names);
    if (indexed) {
        // A missing index byte is left out of the text but still counted.
        if (static_cast<std::size_t>(len) < bytes.size()) text += IndexText(bytes[len], names);
        ++len;
    }
    position += len;
    return text;
}

std::string DisassembleGpl(std::span<const std::uint8_t> bytes, int address, int& length,
                           int& fmtDepth, bool names) {
    length = 0;
    if (bytes.empty()) return {};
    Reader r{bytes};
    const int op = bytes[0];
    std::string text = fmtDepth > 0 ? Fmt(r, op, fmtDepth, names) : Gpl(r, op, address, fmtDepth, names);
    // The length can exceed bytes.size() when an operand or a format text was cut short.
    length = r.pos;
    return text;
}
