/*
 * Turns one line of GPL text into an opcode byte and its operand bytes. AssembleGpl cuts the line
 * into a mnemonic and up to three operands, finds the mnemonic in a table, and lets the entry's
 * kind choose how the operands are packed. The helpers append to a byte vector and return an error
 * text; some also change the opcode, so it is final only after the operands are read. Nothing
 * reaches the caller's byte vector until the whole line has succeeded.
 */
#include "kelvo/engine/AsmGpl.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace {

enum class Kind {
    OneOperand, TwoOperand, None, ByteValue, Grom, Move, Branch, Byte,
    Text, Char, Count, Hstr, Fend, Loop, Scro,
};

struct Mnemonic {
    const char* name;
    std::uint8_t opcode;
    Kind kind;
    // The opcodes of FMT words overlap those of plain instructions (HTEX and RTN are both >00), so
    // the caller needs this flag to tell the two sets apart.
    bool fmt = false;
};

// The search takes the first name that matches; names that share a value, such as MUL and MPY, are
// aliases. Word forms with a leading D are not listed, because AssembleGpl strips the D first. The
// gaps between values hold the variants: ST at >BC covers >BC to >BF.
constexpr Mnemonic kMnemonics[] = {
    {"ABS", 0x80, Kind::OneOperand},  {"NEG", 0x82, Kind::OneOperand},
    {"INV", 0x84, Kind::OneOperand},  {"CLR", 0x86, Kind::OneOperand},
    {"FETC", 0x88, Kind::OneOperand}, {"CASE", 0x8A, Kind::OneOperand},
    {"PUSH", 0x8C, Kind::OneOperand}, {"CZ", 0x8E, Kind::OneOperand},
    {"INC", 0x90, Kind::OneOperand},  {"DEC", 0x92, Kind::OneOperand},
    {"INCT", 0x94, Kind::OneOperand}, {"DECT", 0x96, Kind::OneOperand},

    {"ADD", 0xA0, Kind::TwoOperand},  {"SUB", 0xA4, Kind::TwoOperand},
    {"MUL", 0xA8, Kind::TwoOperand},  {"MPY", 0xA8, Kind::TwoOperand},
    {"DIV", 0xAC, Kind::TwoOperand},  {"AND", 0xB0, Kind::TwoOperand},
    {"OR", 0xB4, Kind::TwoOperand},   {"XOR", 0xB8, Kind::TwoOperand},
    {"ST", 0xBC, Kind::TwoOperand},   {"EX", 0xC0, Kind::TwoOperand},
    {"CH", 0xC4, Kind::TwoOperand},   {"CHE", 0xC8, Kind::TwoOperand},
    {"CGT", 0xCC, Kind::TwoOperand},  {"CGTE", 0xD0, Kind::TwoOperand},
    {"CEQ", 0xD4, Kind::TwoOperand},  {"CLOG", 0xD8, Kind::TwoOperand},
    {"SRA", 0xDC, Kind::TwoOperand},  {"SLA", 0xE0, Kind::TwoOperand},
    {"SLL", 0xE0, Kind::TwoOperand},  {"SRL", 0xE4, Kind::TwoOperand},
    {"SRC", 0xE8, Kind::TwoOperand},  {"COIN", 0xEC, Kind::TwoOperand},
    {"IO", 0xF4, Kind::TwoOperand},   {"SWGR", 0xF8, Kind::TwoOperand},

    {"RTN", 0x00, Kind::None},       {"RTNC", 0x01, Kind::None},
    {"RND", 0x02, Kind::ByteValue},  {"RAND", 0x02, Kind::ByteValue},
    {"SCAN", 0x03, Kind::None},      {"BACK", 0x04, Kind::ByteValue},
    {"B", 0x05, Kind::Grom},         {"CALL", 0x06, Kind::Grom},
    {"ALL", 0x07, Kind::ByteValue},  {"FMT", 0x08, Kind::None},
    {"H", 0x09, Kind::None},         {"HIGH", 0x09, Kind::None},
    {"GT", 0x0A, Kind::None},        {"EXIT", 0x0B, Kind::None},
    {"CAR", 0x0C, Kind::None},       {"CARR", 0x0C, Kind::None},
    {"OVF", 0x0D, Kind::None},
    {"PARS", 0x0E, Kind::ByteValue}, {"PARSE", 0x0E, Kind::ByteValue},
    {"XML", 0x0F, Kind::ByteValue},
    {"CONT", 0x10, Kind::None},      {"EXEC", 0x11, Kind::None},
    {"RTB", 0x12, Kind::None},       {"RTNB", 0x12, Kind::None},
    {"RTGR", 0x13, Kind::None},
    {"MOVE", 0x20, Kind::Move},
    {"BR", 0x40, Kind::Branch},      {"BS", 0x60, Kind::Branch},
    {"BYTE", 0x00, Kind::Byte},

    {"HTEX", 0x00, Kind::Text, true}, {"VTEX", 0x20, Kind::Text, true},
    {"HCHA", 0x40, Kind::Char, true}, {"VCHA", 0x60, Kind::Char, true},
    {"ICOL", 0x80, Kind::Count, true}, {"IROW", 0xA0, Kind::Count, true},
    {"RPTB", 0xC0, Kind::Count, true}, {"HSTR", 0xE0, Kind::Hstr, true},
    {"FEND", 0xFB, Kind::Fend, true},  {"LOOP", 0xFB, Kind::Loop, true},
    {"SCRO", 0xFC, Kind::Scro, true},
    {"ROW", 0xFE, Kind::ByteValue, true}, {"COL", 0xFF, Kind::ByteValue, true},
};

constexpr const char* kSyntax = "Syntax error";
// The trailing blank is part of the text and sets a bad address operand or index apart from
// kSyntax.
constexpr const char* kSyntaxOperand = "Syntax error ";
constexpr const char* kTooBig = "Number too big";
constexpr const char* kIllegalIndex = "Illegal index ";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    return s;
}

bool StartsWith(std::string_view s, char c) { return !s.empty() && s.front() == c; }
// The first character decides between a memory operand and an immediate number. Only a capital V
// counts, so the line must be upper-cased before.
bool IsGeneral(std::string_view s) { return StartsWith(s, '@') || StartsWith(s, '*') || StartsWith(s, 'V'); }

// Errors travel as the message text; an empty text means success.
using Error = std::string;

// The number an operand begins with.  The operands keep the low bits of what they read, so
// a number is taken as long as an int holds it; one beyond that has no low bits anybody
// meant and is too big for every operand.
ScannedNumber ReadGplNumber(std::string_view text) {
    text = TrimLeft(text);
    const bool hex = StartsWith(text, '>');
    if (hex) text.remove_prefix(1);
    return ScanNumber(text, hex ? 16 : 0);
}

// -1 doubles as the mark for nothing read, so a written -1 also yields the text in none, which the
// caller picks to suit its operand.
Error Number(std::string_view text, int& value, const char* none = kSyntax) {
    const ScannedNumber n = ReadGplNumber(text);
    value = n.read && n.FitsInt() ? static_cast<int>(n.low) : -1;
    if (!n.read || (n.FitsInt() && value == -1)) return none;
    if (!n.FitsInt()) return kTooBig;
    return {};
}

Error ByteValue(std::string_view text, std::vector<std::uint8_t>& out) {
    int v = 0;
    if (Error e = Number(text, v); !e.empty()) return e;
    // Only the upper side is checked: a negative number passes and keeps its low eight bits.
    if (v >= 0x100) return kTooBig;
    out.push_back(static_cast<std::uint8_t>(v));
    return {};
}

// Accepts 1 to max. The callers add count - 1 to a base opcode, so max keeps the result inside the
// range of that mnemonic.
Error Count(std::string_view text, int max, int& count) {
    if (Error e = Number(text, count); !e.empty()) return e;
    if (count < 1) return kSyntax;
    if (count > max) return kTooBig;
    return {};
}

// A GROM address: an optional "G", an optional "@", then the number.
Error GromAddress(std::string_view text, int& value) {
    // Each prefix is taken once and in this order, so G@>6000, G>6000, @>6000 and >6000 read
    // alike.
    if (StartsWith(text, 'G')) text.remove_prefix(1);
    if (StartsWith(text, '@')) text.remove_prefix(1);
    return Number(text, value);
}

// The index after the first "(": a scratch-pad offset, or an address of the scratch pad
// or one of its images (>8000 to >83FF), of which the low byte is used.
Error Index(std::string_view text, int& index) {
    // Without a "(" find gives npos, and npos + 1 wraps to 0, so the whole text would be read as
    // the index; the callers look for the bracket first.
    text = text.substr(text.find('(') + 1);
    if (StartsWith(text, '@')) text.remove_prefix(1);
    index = ParseGplNumber(text);
    if (index == -1) return kSyntaxOperand;
    // A negative index has no byte to stand for.
    if (index < 0 || (index > 0xFF && (index < 0x8000 || index > 0x83FF))) return kIllegalIndex;
    index &= 0xFF;
    return {};
}

void Word(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

Error Operand(std::string_view text, std::vector<std::uint8_t>& out) {
    std::string error;
    return ParseGplOperand(text, out, error) ? Error() : error;
}

// One GROM side of a MOVE: the address word, then an index byte if there is a bracket. indexBit
// announces that index in the opcode: >02 for the source, >08 for the destination.
Error MoveGrom(std::string_view text, int& opcode, int indexBit, std::vector<std::uint8_t>& out) {
    int address = 0;
    if (Error e = GromAddress(text, address); !e.empty()) return e;
    Word(out, address);
    if (text.find('(') != std::string_view::npos) {
        int index = 0;
        if (Error e = Index(text, index); !e.empty()) return e;
        opcode |= indexBit;
        out.push_back(static_cast<std::uint8_t>(index));
    }
    return {};
}

// Each operand form adds its bits to the base >20. In MOVE 8,G@>1234,@>8300 the immediate count
// adds >01 and the memory destination >10, giving >31, followed by 00 08, 00 and 12 34.
Error Move(std::string_view count, std::string_view src, std::string_view dst, int& opcode,
           std::vector<std::uint8_t>& out) {
    // Kept apart because the text names the source before the destination, while the bytes have
    // the destination first.
    std::vector<std::uint8_t> countBytes, srcBytes, dstBytes;
    if (IsGeneral(count)) {
        if (Error e = Operand(count, countBytes); !e.empty()) return e;
    } else {
        int v = 0;
        if (Error e = Number(count, v); !e.empty()) return e;
        opcode |= 0x01;
        Word(countBytes, v);
    }

    if (StartsWith(src, 'G')) {
        if (Error e = MoveGrom(src, opcode, 0x02, srcBytes); !e.empty()) return e;
    } else {
        opcode |= 0x04;
        if (Error e = Operand(src, srcBytes); !e.empty()) return e;
    }

    if (StartsWith(dst, 'R') || StartsWith(dst, '#')) {
        opcode |= 0x18;
        std::string_view t = dst.substr(dst.substr(0, 2) == "R@" ? 2 : 1);
        const int reg = ParseGplNumber(t);
        if (reg == -1) return kSyntax;
        if (reg < 0 || reg > 7) return "Bad VDP register";
        dstBytes.push_back(static_cast<std::uint8_t>(reg));
    } else if (StartsWith(dst, 'G')) {
        if (Error e = MoveGrom(dst, opcode, 0x08, dstBytes); !e.empty()) return e;
    } else {
        opcode |= 0x10;
        if (Error e = Operand(dst, dstBytes); !e.empty()) return e;
    }
    out.insert(out.end(), countBytes.begin(), countBytes.end());
    out.insert(out.end(), dstBytes.begin(), dstBytes.end());
    out.insert(out.end(), srcBytes.begin(), srcBytes.end());
    return {};
}

// The length goes into the opcode as size - 1: HTEX "HELLO" gives >04 and five bytes. One double
// quote at either end is dropped, and neither is required. The limit of 32 keeps HTEX below >20,
// where VTEX begins.
Error Text(std::string_view text, std::vector<std::uint8_t>& out, int& opcode) {
    if (text.empty()) return "String error";
    if (StartsWith(text, '"')) {
        text.remove_prefix(1);
        if (text.empty()) return "String error";
        // Blanks after the closing quote are not part of the string.
        if (auto close = text.find_last_not_of(" \t");
            close != std::string_view::npos && text[close] == '"')
            text = text.substr(0, close + 1);
    }
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    if (text.empty() || text.size() > 32) return "String error";
    opcode += static_cast<int>(text.size()) - 1;
    out.insert(out.end(), text.begin(), text.end());
    return {};
}

}  // namespace

// Overflow is mapped to the int limits so that the range checks on an index or a VDP register
// refuse it.
int ParseGplNumber(std::string_view text) {
    const ScannedNumber n = ReadGplNumber(text);
    if (!n.read) return -1;
    if (!n.FitsInt()) return n.negative ? INT_MIN : INT_MAX;
    return static_cast<int>(n.low);
}

// Uses one byte for the low scratch pad, two for values below >EFF and three otherwise, plus an
// index byte where there is one. out is touched only after address and index have been read, so a
// failure adds nothing.
bool ParseGplOperand(std::string_view text, std::vector<std::uint8_t>& out, std::string& error) {
    const bool indexed = text.find('(') != std::string_view::npos;
    bool vdp = false, indirect = false;
    if (StartsWith(text, 'V')) vdp = true, text.remove_prefix(1);
    if (StartsWith(text, '@')) text.remove_prefix(1);
    else if (StartsWith(text, '*')) indirect = true, text.remove_prefix(1);

    int address = 0;
    if (Error e = Number(text, address, kSyntaxOperand); !e.empty()) {
        error = e;
        return false;
    }
    int index = 0;
    if (indexed) {
        if (Error e = Index(text, index); !e.empty()) {
            error = e;
            return false;
        }
    }

    // The single byte runs from >00 to >7E, so its top bit is clear, while the longer forms start
    // at >80 or above. It has no room for flags, so only a plain, direct CPU address qualifies.
    if (!vdp && !indirect && !indexed && address >= 0x8300 && address <= 0x837E) {
        out.push_back(static_cast<std::uint8_t>(address - 0x8300));
        return true;
    }
    // Only a direct VDP address is taken as it stands; the others, V* included, count from >8300
    // and wrap at 16 bits.
    const int value = (vdp && !indirect ? address : address - 0x8300) & 0xFFFF;
    const int flags = (indexed ? 0x40 : 0) | (vdp ? 0x20 : 0) | (indirect ? 0x10 : 0);
    // The low four bits of the first byte hold the top of value, at most >E here, which leaves >F
    // to mark the three-byte form. V@>0123 gives >A1,>23 and @>A000 gives >8F,>1D,>00.
    if (value < 0xEFF) {
        out.push_back(static_cast<std::uint8_t>(0x80 | flags | value >> 8));
        out.push_back(static_cast<std::uint8_t>(value));
    } else {
        out.push_back(static_cast<std::uint8_t>(0x8F | flags));
        Word(out, value);
    }
    if (indexed) out.push_back(static_cast<std::uint8_t>(index));
    return true;
}

std::string AssembleGpl(std::string line, int /*address*/, int& fmtFlag, std::vector<std::uint8_t>* bytes) {
    fmtFlag = 0;
    // Mnemonics and the prefix letters are compared as capitals further on. The mnemonic and
    // operands are views into line, so it must not change after this.
    line = strings::Upper(std::move(line));
    std::string_view rest = TrimLeft(line);

    std::size_t m = 0;
    while (m < rest.size() && !IsBlank(rest[m])) ++m;
    std::string_view mnemonic = rest.substr(0, m);
    rest = TrimLeft(rest.substr(m));

    std::string_view ops[3];
    // Only the first two commas separate; whatever follows the second goes whole to the third
    // operand. Missing operands stay empty.
    for (int i = 0; i < 2; ++i) {
        const auto comma = rest.find(',');
        ops[i] = rest.substr(0, comma);
        if (comma == std::string_view::npos) { rest = {}; break; }
        rest = TrimLeft(rest.substr(comma + 1));
    }
    ops[2] = rest;

    bool word = false;
    // A leading D asks for the word form, except in the three names that begin with D themselves.
    // DDEC still loses its first D and becomes DEC in word form.
    if (StartsWith(mnemonic, 'D') && mnemonic != "DEC" && mnemonic != "DECT" && mnemonic != "DIV") {
        word = true;
        mnemonic.remove_prefix(1);
    }
    const Mnemonic* entry = nullptr;
    for (const Mnemonic& e : kMnemonics)
        if (mnemonic == e.name) { entry = &e; break; }
    if (!entry) return "Illegal opcode";
    if (entry->fmt) fmtFlag = 1;

    int opcode = entry->opcode;
    std::vector<std::uint8_t> out;  // operand bytes after the opcode
    Error e;
    switch (entry->kind) {
    case Kind::OneOperand:
        if (word) opcode |= 0x01;
        e = Operand(ops[0], out);
        break;
    // The low bits select the form: >01 for words, >02 for an immediate source. Destination bytes
    // go out before source bytes, against the order of the text: DST 5,@>8302 gives
    // >BF,>02,>00,>05.
    case Kind::TwoOperand: {
        if (word) opcode |= 0x01;
        std::vector<std::uint8_t> src;
        if (IsGeneral(ops[0])) {
            e = Operand(ops[0], src);
        } else {
            opcode |= 0x02;
            int v = 0;
            e = Number(ops[0], v);
            if (e.empty() && word) Word(src, v);
            else if (e.empty() && v >= 0x100) e = kTooBig;
            else if (e.empty()) src.push_back(static_cast<std::uint8_t>(v));
        }
        if (e.empty()) e = Operand(ops[1], out);
        out.insert(out.end(), src.begin(), src.end());
        break;
    }
    case Kind::None:
    case Kind::Fend:
        break;
    case Kind::ByteValue:
        e = ByteValue(ops[0], out);
        break;
    case Kind::Grom:
    case Kind::Loop: {
        int v = 0;
        e = GromAddress(ops[0], v);
        Word(out, v);
        break;
    }
    case Kind::Branch: {
        int v = 0;
        e = GromAddress(ops[0], v);
        // Five address bits fit in the opcode and the upper three are dropped, so BR G@>6123 gives
        // >41,>23.
        opcode |= (v >> 8) & 0x1F;
        out.push_back(static_cast<std::uint8_t>(v));
        break;
    }
    case Kind::Move:
        e = Move(ops[0], ops[1], ops[2], opcode, out);
        break;
    case Kind::Byte: {
        std::vector<std::uint8_t> value;
        e = ByteValue(ops[0], value);
        // The data byte takes the opcode's place, since it is the line's whole output.
        if (e.empty()) opcode = value[0];
        break;
    }
    case Kind::Text:
        e = Text(ops[0], out, opcode);
        break;
    case Kind::Char: {
        int count = 0;
        e = Count(ops[0], 32, count);
        if (!e.empty()) break;
        opcode += count - 1;
        if (StartsWith(ops[1], '\'')) {
            if (ops[1].size() < 2) e = "Character needed";
            else out.push_back(static_cast<std::uint8_t>(ops[1][1]));
        } else if (ops[1].empty()) {
            e = "Character needed";
        } else {
            e = ByteValue(ops[1], out);
        }
        break;
    }
    case Kind::Count: {
        int count = 0;
        e = Count(ops[0], 32, count);
        opcode += count - 1;
        break;
    }
    case Kind::Hstr: {
        int count = 0;
        // 27 is the most that fits: >E0 + 26 is >FA, and >FB already belongs to FEND and LOOP.
        e = Count(ops[0], 27, count);
        if (!e.empty()) break;
        opcode += count - 1;
        e = Operand(ops[1], out);
        break;
    }
    case Kind::Scro:
        if (IsGeneral(ops[0])) {
            // A memory operand has an opcode of its own; the table's >FC stands for the immediate
            // value.
            opcode = 0xFD;
            e = Operand(ops[0], out);
        } else {
            int v = 0;
            e = Number(ops[0], v);
            if (!e.empty()) break;
            if (v < 1) e = kSyntax;
            else if (v > 0xFF) e = kTooBig;
            else out.push_back(static_cast<std::uint8_t>(v));
        }
        break;
    }
    // Some cases append to out or change opcode even when reading failed, so this check must come
    // before any output.
    if (!e.empty()) return e;

    char buf[8];
    std::snprintf(buf, sizeof buf, ">%02X", opcode & 0xFF);
    std::string text = buf;
    for (std::uint8_t b : out) {
        std::snprintf(buf, sizeof buf, ",>%02X", b);
        text += buf;
    }
    if (bytes) {
        bytes->push_back(static_cast<std::uint8_t>(opcode));
        bytes->insert(bytes->end(), out.begin(), out.end());
    }
    return text;
}
