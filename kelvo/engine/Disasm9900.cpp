#include "kelvo/engine/Disasm9900.h"

#include <string_view>

#include "kelvo/engine/Translators.h"

namespace {

// The execution trace disassembles every instruction it writes, so the line is made in
// one string and its numbers by hand rather than through printf.
constexpr char kDigits[] = "0123456789ABCDEF";

// Four digits of the low 16 bits.
void AddHex4(std::string& s, int v) {
    const unsigned u = static_cast<unsigned>(v);
    const char digits[4] = {kDigits[(u >> 12) & 15], kDigits[(u >> 8) & 15], kDigits[(u >> 4) & 15],
                            kDigits[u & 15]};
    s.append(digits, 4);
}

// v in decimal, as printf's %i writes it.
void AddDecimal(std::string& s, int v) {
    unsigned u = static_cast<unsigned>(v);
    if (v < 0) {
        s += '-';
        u = 0u - u;
    }
    char buf[10];
    int n = sizeof buf;
    do {
        buf[--n] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    s.append(buf + n, sizeof buf - static_cast<std::size_t>(n));
}

// The mnemonic padded to four characters and a blank, so operands start in column six.
void AddField(std::string& s, std::string_view mnemonic) {
    s += mnemonic;
    if (mnemonic.size() < 4) s.append(4 - mnemonic.size(), ' ');
    s += ' ';
}

void AddRegister(std::string& s, int r) {
    if (TheTranslators().m_notation.m_useR) s += 'R';
    AddDecimal(s, r);
}

// ">%04X" (or with the given prefix) of the low 16 bits.
void AddNumber(std::string& s, char prefix, int word) {
    s += prefix;
    AddHex4(s, word);
}

void AddAddress(std::string& s, int word, bool generate) {
    CTranslatorContext& t = TheTranslators();
    const std::string name = t.m_names.GetAddressName(MemorySpace::Cpu, word & 0xFFFF, 0, -1, generate);
    if (!name.empty()) s += name;
    else AddNumber(s, t.m_notation.m_prefixA ? 'A' : '>', word);
}

void AddJumpOperand(std::string& s, int opcode, int address, bool generateNames) {
    const CNotation& n = TheTranslators().m_notation;
    const int low = opcode & 0xFF;
    if (address >= 0 && !n.m_relativeJumps) {
        const int d = static_cast<signed char>(low);
        AddAddress(s, (address + 2 + 2 * d) & 0xFFFF, generateNames);
    } else if (low == 0xFF) {
        s += '$';
    } else if (low > 0x7F) {
        s += "$-";
        AddNumber(s, '>', (0xFF - low) * 2);
    } else {
        s += "$+";
        AddNumber(s, '>', low * 2 + 2);
    }
}

std::string Data(int opcode) {
    std::string s = "DATA ";
    AddNumber(s, '>', opcode);
    return s;
}

void AddOperand(std::string& s, int field, int word, int& extraWords) {
    const int reg = field & 15;
    const bool useR = TheTranslators().m_notation.m_useR;
    switch ((field >> 4) & 3) {
    case 0:
        AddRegister(s, reg);
        break;
    case 1:
        s += useR ? "*R" : "*";
        AddDecimal(s, reg);
        break;
    case 2:
        ++extraWords;
        s += '@';
        AddAddress(s, word, false);
        if (reg) {
            s += '(';
            AddRegister(s, reg);
            s += ')';
        }
        break;
    default:
        s += useR ? "*R" : "*";
        AddDecimal(s, reg);
        s += '+';
        break;
    }
}

const char* const kTwoGeneral[16] = {nullptr, nullptr, nullptr, nullptr, "SZC", "SZCB", "S", "SB",
                                     "C", "CB", "A", "AB", "MOV", "MOVB", "SOC", "SOCB"};
const char* const kJumps[13] = {"JMP", "JLT", "JLE", "JEQ", "JHE", "JGT", "JNE",
                                "JNC", "JOC", "JNO", "JL", "JH", "JOP"};
const char* const kShifts[4] = {"SRA", "SRL", "SLA", "SRC"};
// >0400 to >077F in steps of >40.
const char* const kOneGeneral[14] = {"BLWP", "B", "X", "CLR", "NEG", "INV", "INC",
                                     "INCT", "DEC", "DECT", "BL", "SWPB", "SETO", "ABS"};
// >0320 to >03FF in steps of >20; >0320 is no instruction.
const char* const kControl[7] = {nullptr, "IDLE", "RSET", "RTWP", "CKON", "CKOF", "LREX"};
// >0200 to >02BF in steps of >20, register and immediate word.
const char* const kImmediate[5] = {"LI", "AI", "ANDI", "ORI", "CI"};

}  // namespace

std::string FormatTms9900Operand(int field, int word, int& extraWords) {
    std::string s;
    AddOperand(s, field, word, extraWords);
    return s;
}

std::string DisassembleTms9900(int opcode, int word2, int word3, int address, int& extraWords,
                               bool generateNames) {
    opcode &= 0xFFFF;
    word2 &= 0xFFFF;
    word3 &= 0xFFFF;
    extraWords = 0;
    const CNotation& n = TheTranslators().m_notation;
    std::string s;

    if (opcode >= 0x4000) {
        AddField(s, kTwoGeneral[opcode >> 12]);
        AddOperand(s, opcode & 0x3F, word2, extraWords);
        s += ',';
        AddOperand(s, (opcode >> 6) & 0x3F, extraWords ? word3 : word2, extraWords);
        return s;
    }
    if (opcode >= 0x2000) {
        const int group = (opcode >> 10) & 7;  // >2000 COC ... >3C00 DIV
        const int field = (opcode >> 6) & 15;
        static const char* const names[8] = {"COC", "CZC", "XOR", "XOP", "LDCR", "STCR", "MPY", "DIV"};
        AddField(s, names[group]);
        AddOperand(s, opcode & 0x3F, word2, extraWords);
        s += ',';
        if (group >= 3 && group <= 5) AddDecimal(s, field);  // XOP, LDCR, STCR take a count
        else AddRegister(s, field);
        return s;
    }
    if (opcode >= 0x1D00) {
        static const char* const names[3] = {"SBO", "SBZ", "TB"};
        AddField(s, names[(opcode >> 8) - 0x1D]);
        AddDecimal(s, opcode & 0xFF);
        return s;
    }
    if (opcode >= 0x1000) {
        if (opcode == 0x1000 && n.m_useNop) return "NOP  ";
        AddField(s, kJumps[(opcode >> 8) - 0x10]);
        AddJumpOperand(s, opcode, address, generateNames);
        return s;
    }
    if (opcode >= 0x0C00) return Data(opcode);
    if (opcode >= 0x0800) {
        AddField(s, kShifts[(opcode >> 8) - 0x08]);
        AddRegister(s, opcode & 15);
        s += ',';
        AddDecimal(s, (opcode >> 4) & 15);
        return s;
    }
    if (opcode >= 0x0400) {
        if (opcode >= 0x0780) return Data(opcode);
        if (opcode == 0x045B && n.m_useRt) return "RT";
        AddField(s, kOneGeneral[(opcode - 0x0400) >> 6]);
        AddOperand(s, opcode & 0x3F, word2, extraWords);
        return s;
    }
    if (opcode >= 0x0320) {
        const char* name = kControl[(opcode - 0x0320) >> 5];
        return name ? name : Data(opcode);
    }
    if (opcode >= 0x0200) {
        const int kind = (opcode & 0xFFE0) - 0x0200;
        const int reg = opcode & 15;
        if (kind < 0xA0) {
            extraWords = 1;
            AddField(s, kImmediate[kind >> 5]);
            AddRegister(s, reg);
            s += ',';
            AddNumber(s, '>', word2);
            return s;
        }
        if (kind == 0xA0 || kind == 0xC0) {
            AddField(s, kind == 0xA0 ? "STWP" : "STST");
            AddRegister(s, reg);
            return s;
        }
        extraWords = 1;
        if (kind == 0xE0) {
            AddField(s, "LWPI");
            const std::string name =
                TheTranslators().m_names.GetAddressName(MemorySpace::Cpu, word2, 0, -1, generateNames);
            if (!name.empty()) s += name;
            else AddNumber(s, '>', word2);
            return s;
        }
        AddField(s, "LIMI");
        AddNumber(s, '>', word2);
        return s;
    }
    return Data(opcode);
}
