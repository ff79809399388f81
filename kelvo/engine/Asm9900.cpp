/*
 * Assembles one line of TMS9900 source into one to three words, returned as text such as
 * ">0204,>1234" for LI R4,>1234 and, on request, as bytes. AssembleTms9900 splits the line, looks
 * the mnemonic up in a table and lets the entry's form decide which operand fields are merged into
 * the opcode. The operand parsers report failure as -1, which is gathered in one flag and turned
 * into an error text in place of the code.
 */
#include "kelvo/engine/Asm9900.h"

#include "kelvo/common/Number.h"
#include "kelvo/common/Strings.h"

#include <cstdio>

namespace {

enum class Form {
    TwoGeneral,     // source, destination
    SourceRegister, // general source, register in bits 6-9
    SourceCount,    // general source, count in bits 6-9 (never a register)
    Shift,          // register, count
    OneGeneral,
    NoOperand,
    RegisterImmediate,
    Register,
    Immediate,
    Number,
    Jump,
};

// The base has zeros wherever its form puts an operand field, so the fields can simply be ORed in.
struct Mnemonic {
    const char* name;
    std::uint16_t base;
    Form form;
};

constexpr Mnemonic kMnemonics[] = {
    {"SZC", 0x4000, Form::TwoGeneral},   {"SZCB", 0x5000, Form::TwoGeneral},
    {"S", 0x6000, Form::TwoGeneral},     {"SB", 0x7000, Form::TwoGeneral},
    {"C", 0x8000, Form::TwoGeneral},     {"CB", 0x9000, Form::TwoGeneral},
    {"A", 0xA000, Form::TwoGeneral},     {"AB", 0xB000, Form::TwoGeneral},
    {"MOV", 0xC000, Form::TwoGeneral},   {"MOVB", 0xD000, Form::TwoGeneral},
    {"SOC", 0xE000, Form::TwoGeneral},   {"SOCB", 0xF000, Form::TwoGeneral},

    {"COC", 0x2000, Form::SourceRegister}, {"CZC", 0x2400, Form::SourceRegister},
    {"XOR", 0x2800, Form::SourceRegister}, {"XOP", 0x2C00, Form::SourceRegister},
    {"MPY", 0x3800, Form::SourceRegister}, {"DIV", 0x3C00, Form::SourceRegister},
    {"LDCR", 0x3000, Form::SourceCount},   {"STCR", 0x3400, Form::SourceCount},

    {"SRA", 0x0800, Form::Shift}, {"SRL", 0x0900, Form::Shift},
    {"SLA", 0x0A00, Form::Shift}, {"SRC", 0x0B00, Form::Shift},

    {"BLWP", 0x0400, Form::OneGeneral}, {"B", 0x0440, Form::OneGeneral},
    {"X", 0x0480, Form::OneGeneral},    {"CLR", 0x04C0, Form::OneGeneral},
    {"NEG", 0x0500, Form::OneGeneral},  {"INV", 0x0540, Form::OneGeneral},
    {"INC", 0x0580, Form::OneGeneral},  {"INCT", 0x05C0, Form::OneGeneral},
    {"DEC", 0x0600, Form::OneGeneral},  {"DECT", 0x0640, Form::OneGeneral},
    {"BL", 0x0680, Form::OneGeneral},   {"SWPB", 0x06C0, Form::OneGeneral},
    {"SETO", 0x0700, Form::OneGeneral}, {"ABS", 0x0740, Form::OneGeneral},

    {"IDLE", 0x0340, Form::NoOperand}, {"RSET", 0x0360, Form::NoOperand},
    {"RTWP", 0x0380, Form::NoOperand}, {"CKON", 0x03A0, Form::NoOperand},
    {"CKOF", 0x03C0, Form::NoOperand}, {"LREX", 0x03E0, Form::NoOperand},

    {"LI", 0x0200, Form::RegisterImmediate},   {"AI", 0x0220, Form::RegisterImmediate},
    {"ANDI", 0x0240, Form::RegisterImmediate}, {"ORI", 0x0260, Form::RegisterImmediate},
    {"CI", 0x0280, Form::RegisterImmediate},
    {"STWP", 0x02A0, Form::Register}, {"STST", 0x02C0, Form::Register},
    {"LIMI", 0x0300, Form::Immediate}, {"LWPI", 0x02E0, Form::Immediate},

    {"SBO", 0x1D00, Form::Number}, {"SBZ", 0x1E00, Form::Number},
    {"TB", 0x1F00, Form::Number},  {"DATA", 0x0000, Form::Number},

    {"JMP", 0x1000, Form::Jump}, {"JLT", 0x1100, Form::Jump}, {"JLE", 0x1200, Form::Jump},
    {"JEQ", 0x1300, Form::Jump}, {"JHE", 0x1400, Form::Jump}, {"JGT", 0x1500, Form::Jump},
    {"JNE", 0x1600, Form::Jump}, {"JNC", 0x1700, Form::Jump}, {"JOC", 0x1800, Form::Jump},
    {"JNO", 0x1900, Form::Jump}, {"JL", 0x1A00, Form::Jump},  {"JH", 0x1B00, Form::Jump},
    {"JOP", 0x1C00, Form::Jump},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

// Trailing blanks would otherwise hide the "+" of an auto-increment operand.
std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Registers and 4-bit counts must fit their field: a larger value would silently spill
// into the opcode bits beside it and assemble a different instruction.
int FourBit(int v) { return v >= 0 && v <= 15 ? v : -1; }

// A CRU displacement is a signed byte: -128 to 255 are accepted, negatives as their low byte.
int CruDisplacement(int v) {
    // Parsed values arrive masked to 16 bits, so a negative displacement is a large number here
    // and a value below zero can only mean that parsing failed.
    if (v < 0) return -1;
    if (v <= 0xFF) return v;
    if (v >= 0xFF80) return v & 0xFF;
    return -1;
}

constexpr const char* kBadArgument = "Bad argument";
constexpr const char* kInvalidJump = "Invalid jump";

}  // namespace

int ParseRegisterNumber(std::string_view text) {
    if (text.find('@') != std::string_view::npos) return -1;
    // The index part must go before the search for "R": in "100(R5)" that search would otherwise
    // find the index register and give 5 instead of 100.
    if (auto p = text.find('('); p != std::string_view::npos) text = text.substr(0, p);
    if (auto r = text.find('R'); r != std::string_view::npos) text = text.substr(r + 1);

    // A number of any length gives its lower 16 bits, as one of five digits does.
    const auto gt = text.find('>');
    const bool hex = gt != std::string_view::npos;
    const ScannedNumber n = ScanNumber(hex ? text.substr(gt + 1) : text, hex ? 16 : 0);
    if (!n.read) return -1;
    // A minus sign before ">" is outside the text that was scanned, so it is applied here: "->10"
    // gives >FFF0.
    const std::uint32_t value = hex && gt > 0 && text[gt - 1] == '-' ? 0u - n.low : n.low;
    return static_cast<int>(value & 0xFFFF);
}

// Returns the six-bit operand field, with the addressing mode in the upper two bits and the
// register in the lower four: "R5" is >05, "*R5" >15 and "*R5+" >35. "@>2000(R3)" is >23 and also
// puts >2000 in word and adds one to extraWords.
int ParseTms9900Operand(std::string_view text, int& word, int& extraWords) {
    text = TrimRight(text);
    if (!text.empty() && text.front() == '*') {
        int reg = FourBit(ParseRegisterNumber(text.substr(1)));
        if (reg < 0) return -1;
        return (text.back() == '+' ? 0x30 : 0x10) + reg;
    }
    if (!text.empty() && text.front() == '@') {
        std::string_view rest = text.substr(1);
        int value = ParseRegisterNumber(rest);
        if (value < 0) return -1;
        // Both outputs are already changed when a bad index register makes the call fail below, so
        // a caller must drop them on -1.
        word = value;
        ++extraWords;
        int field = 0x20;
        if (auto p = rest.find('('); p != std::string_view::npos) {
            int reg = FourBit(ParseRegisterNumber(rest.substr(p + 1)));
            if (reg < 0) return -1;
            field += reg;
        }
        return field;
    }
    return FourBit(ParseRegisterNumber(text));
}

std::string AssembleTms9900(std::string_view lineIn, int address, std::vector<std::uint8_t>* bytes) {
    if (bytes) bytes->clear();

    // The mnemonic and the operands are views into this copy, which must therefore outlive them;
    // the table and the search for "R" need upper case.
    const std::string upper = strings::Upper(std::string(lineIn));
    std::string_view line = TrimLeft(upper);

    std::size_t m = 0;
    while (m < line.size() && !IsBlank(line[m])) ++m;
    std::string_view mnemonic = line.substr(0, m);
    std::string_view rest = TrimLeft(line.substr(m));
    std::string_view op1 = rest, op2;
    if (auto comma = rest.find(','); comma != std::string_view::npos) {
        op1 = rest.substr(0, comma);
        op2 = TrimLeft(rest.substr(comma + 1));
    }
    op1 = TrimRight(op1);
    op2 = TrimRight(op2);

    const Mnemonic* entry = nullptr;
    for (const Mnemonic& e : kMnemonics)
        if (mnemonic == e.name) { entry = &e; break; }
    if (!entry) return "Illegal opcode";

    // The opcode word is followed by at most two more, one for each general operand; extra is the
    // index of the last word in use.
    int words[3] = {entry->base, 0, 0};
    int extra = 0;
    bool bad = false;
    // A failed field counts as 0, because ORing in -1 would set every bit of the word; the failure
    // itself is kept in bad.
    auto need = [&bad](int v) {
        if (v < 0) bad = true;
        return v < 0 ? 0 : v;
    };
    // The extra words of the operands go to the result in operand order.
    auto general = [&](std::string_view text) {
        // An operand takes the next free word only if it needs one, so in MOV R1,@>3000 the
        // destination's address lands in words[1].
        int word = 0, before = extra;
        int field = need(ParseTms9900Operand(text, word, extra));
        if (extra > before) words[extra] = word;
        return field;
    };

    switch (entry->form) {
    case Form::TwoGeneral: {
        // The two calls share extra and must run in this order, source first. MOV @>2000,@>3000
        // gives >C820,>2000,>3000; inside one expression the order of the calls would not be
        // fixed.
        int src = general(op1);
        int dst = general(op2);
        words[0] |= src | dst << 6;
        break;
    }
    case Form::SourceRegister:
        words[0] |= general(op1);
        words[0] |= need(FourBit(ParseRegisterNumber(op2))) << 6;
        break;
    case Form::SourceCount:
        words[0] |= general(op1);
        // The number parser skips an "R", so a register given as the count has to be refused here.
        if (op2.find('R') != std::string_view::npos) bad = true;
        words[0] |= need(FourBit(ParseRegisterNumber(op2))) << 6;
        break;
    case Form::Shift:
        // SLA R3,4 becomes >0A43: the register is in the low four bits and the count in the four
        // above.
        words[0] |= need(FourBit(ParseRegisterNumber(op1)));
        if (op2.find('R') != std::string_view::npos) bad = true;
        words[0] |= need(FourBit(ParseRegisterNumber(op2))) << 4;
        break;
    case Form::OneGeneral:
        words[0] |= general(op1);
        break;
    case Form::NoOperand:
        break;
    case Form::RegisterImmediate:
        words[0] |= need(FourBit(ParseRegisterNumber(op1)));
        words[1] = need(ParseRegisterNumber(op2));
        extra = 1;
        break;
    case Form::Register:
        words[0] |= need(FourBit(ParseRegisterNumber(op1)));
        break;
    case Form::Immediate:
        words[1] = need(ParseRegisterNumber(op1));
        extra = 1;
        break;
    case Form::Number:
        // DATA, known by its zero base, takes the whole 16-bit value as its word. The CRU
        // instructions keep their upper byte and fill only the lower one, so SBO ->1 gives >1DFF.
        if (entry->base == 0x0000) words[0] = need(ParseRegisterNumber(op1));
        else words[0] |= need(CruDisplacement(ParseRegisterNumber(op1)));
        break;
    case Form::Jump: {
        // A distance from "$" needs no address. It counts from the jump itself, while the machine
        // counts words from the next instruction, hence the 2 taken off: "$" alone gives >FF, and
        // "$->10" gives (>FFF0 - 2) / 2 = >7FF7, stored as >F7.
        if (auto dollar = op1.find('$'); dollar != std::string_view::npos) {
            std::string_view distance = op1.substr(dollar + 1);
            int v = distance.empty() ? 0 : need(ParseRegisterNumber(distance));
            if (bad) break;
            // Unsigned on purpose: backward distances land at >7F80 and up.
            std::uint32_t d = (static_cast<std::uint32_t>(v) - 2u) / 2u;
            if (d > 0x7F && d < 0x7F80) return kInvalidJump;
            words[0] |= d & 0xFF;
        } else {
            // A target given as an address can only be turned into a distance when the caller
            // knows where the line is; a negative address means it does not.
            if (address < 0) return kInvalidJump;
            int target = need(ParseRegisterNumber(op1));
            if (bad) break;
            // The target's odd bit is dropped. From >6010 to >6000 the distance is -18 / 2 = -9,
            // stored as >F7; the reach is from 254 bytes before the jump to 256 after it.
            int d = ((target & 0xFFFE) - address - 2) / 2;
            if (d < -128 || d > 127) return kInvalidJump;
            words[0] |= d & 0xFF;
        }
        break;
    }
    }
    if (bad) return kBadArgument;

    std::string text;
    char buf[8];
    for (int i = 0; i <= extra; ++i) {
        std::snprintf(buf, sizeof buf, i ? ",>%04X" : ">%04X", words[i] & 0xFFFF);
        text += buf;
        // The bytes go out high byte first. They are added only once the line has passed every
        // check, so after an error the vector stays empty.
        if (bytes) {
            bytes->push_back(static_cast<std::uint8_t>(words[i] >> 8));
            bytes->push_back(static_cast<std::uint8_t>(words[i]));
        }
    }
    return text;
}
