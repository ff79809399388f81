#include "kelvo/engine/Disasm9900.h"

#include <cstdio>
#include <string_view>

#include "kelvo/engine/Translators.h"

namespace {

std::string Format(const char* fmt, int a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// The mnemonic padded to four characters and a blank, so operands start in column six.
std::string Field(std::string_view mnemonic) {
    std::string s(mnemonic);
    s.resize(4, ' ');
    return s + ' ';
}

std::string Register(int r) { return Format(TheTranslators().m_notation.m_useR ? "R%i" : "%i", r); }

std::string AddressText(int word, bool generate) {
    CTranslatorContext& t = TheTranslators();
    std::string name = t.m_names.GetAddressName(MemorySpace::Cpu, word & 0xFFFF, 0, -1, generate);
    if (!name.empty()) return name;
    return Format(t.m_notation.m_prefixA ? "A%04X" : ">%04X", word & 0xFFFF);
}

std::string JumpOperand(int opcode, int address, bool generateNames) {
    const CNotation& n = TheTranslators().m_notation;
    const int low = opcode & 0xFF;
    if (address >= 0 && !n.m_relativeJumps) {
        const int d = static_cast<signed char>(low);
        return AddressText((address + 2 + 2 * d) & 0xFFFF, generateNames);
    }
    if (low == 0xFF) return "$";
    if (low > 0x7F) return Format("$->%04X", (0xFF - low) * 2);
    return Format("$+>%04X", low * 2 + 2);
}

std::string Data(int opcode) { return Format("DATA >%04X", opcode); }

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
    const int reg = field & 15;
    const bool useR = TheTranslators().m_notation.m_useR;
    switch ((field >> 4) & 3) {
    case 0: return Register(reg);
    case 1: return (useR ? "*R" : "*") + std::to_string(reg);
    case 2: {
        ++extraWords;
        std::string text = "@" + AddressText(word, false);
        if (reg) text += "(" + Register(reg) + ")";
        return text;
    }
    default: return (useR ? "*R" : "*") + std::to_string(reg) + "+";
    }
}

std::string DisassembleTms9900(int opcode, int word2, int word3, int address, int& extraWords,
                               bool generateNames) {
    opcode &= 0xFFFF;
    word2 &= 0xFFFF;
    word3 &= 0xFFFF;
    extraWords = 0;
    const CNotation& n = TheTranslators().m_notation;

    if (opcode >= 0x4000) {
        std::string src = FormatTms9900Operand(opcode & 0x3F, word2, extraWords);
        std::string dst = FormatTms9900Operand((opcode >> 6) & 0x3F, extraWords ? word3 : word2, extraWords);
        return Field(kTwoGeneral[opcode >> 12]) + src + "," + dst;
    }
    if (opcode >= 0x2000) {
        const int group = (opcode >> 10) & 7;  // >2000 COC ... >3C00 DIV
        const int field = (opcode >> 6) & 15;
        std::string src = FormatTms9900Operand(opcode & 0x3F, word2, extraWords);
        static const char* const names[8] = {"COC", "CZC", "XOR", "XOP", "LDCR", "STCR", "MPY", "DIV"};
        const bool numberField = group >= 3 && group <= 5;  // XOP, LDCR, STCR take a count
        return Field(names[group]) + src + "," + (numberField ? std::to_string(field) : Register(field));
    }
    if (opcode >= 0x1D00) {
        static const char* const names[3] = {"SBO", "SBZ", "TB"};
        return Field(names[(opcode >> 8) - 0x1D]) + std::to_string(opcode & 0xFF);
    }
    if (opcode >= 0x1000) {
        if (opcode == 0x1000 && n.m_useNop) return "NOP  ";
        return Field(kJumps[(opcode >> 8) - 0x10]) + JumpOperand(opcode, address, generateNames);
    }
    if (opcode >= 0x0C00) return Data(opcode);
    if (opcode >= 0x0800) {
        return Field(kShifts[(opcode >> 8) - 0x08]) + Register(opcode & 15) + "," +
               std::to_string((opcode >> 4) & 15);
    }
    if (opcode >= 0x0400) {
        if (opcode >= 0x0780) return Data(opcode);
        if (opcode == 0x045B && n.m_useRt) return "RT";
        return Field(kOneGeneral[(opcode - 0x0400) >> 6]) +
               FormatTms9900Operand(opcode & 0x3F, word2, extraWords);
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
            return Field(kImmediate[kind >> 5]) + Register(reg) + Format(",>%04X", word2);
        }
        if (kind == 0xA0) return Field("STWP") + Register(reg);
        if (kind == 0xC0) return Field("STST") + Register(reg);
        extraWords = 1;
        if (kind == 0xE0) {
            std::string name = TheTranslators().m_names.GetAddressName(MemorySpace::Cpu, word2, 0, -1, generateNames);
            return Field("LWPI") + (name.empty() ? Format(">%04X", word2) : name);
        }
        return Field("LIMI") + Format(">%04X", word2);
    }
    return Data(opcode);
}
