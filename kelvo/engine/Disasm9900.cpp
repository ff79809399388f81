/*
 * Turns one TMS9900 instruction word and the two words after it into a line of assembler text.
 * DisassembleTms9900 hands the words to Disassemble, which tests the opcode ranges from the
 * highest down and writes through a Line. The Line gathers characters in a stack buffer and
 * empties it into the result string when it fills and when it is destroyed, so the string is
 * complete only once the Line is gone. Operands that take a word raise extraWords, which tells the
 * next operand and the caller how far the instruction reaches.
 */
#include "kelvo/engine/Disasm9900.h"

#include <cstring>
#include <string_view>

#include "kelvo/common/DigitText.h"
#include "kelvo/engine/Translators.h"

namespace {

// The execution trace disassembles every instruction it writes, so the line is made in a
// buffer on the stack, its numbers by hand rather than through printf.  Only a name too
// long for the buffer goes to the string at once.
class Line {
public:
    // The translators and out are held by reference, so both must outlive the Line.
    Line(CTranslatorContext& t, std::string& out) : m_t(t), m_n(t.m_notation), m_out(out) {}
    ~Line() { Spill(); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    [[gnu::always_inline]] void Add(char c) {
        if (m_size == sizeof m_buf) Spill();
        m_buf[m_size++] = c;
    }
    [[gnu::always_inline]] void Add(std::string_view text) {
        if (m_size + text.size() > sizeof m_buf) {
            // Buffered characters go out first, so that a long text appended directly still lands
            // behind them.
            Spill();
            if (text.size() > sizeof m_buf) {
                m_out += text;
                return;
            }
        }
        std::memcpy(m_buf + m_size, text.data(), text.size());
        m_size += text.size();
    }
    // Four digits of the low 16 bits, after the prefix.
    void Number(char prefix, int v) {
        char text[5] = {prefix};
        digits::Hex4(text + 1, v);
        Add(std::string_view(text, 5));
    }
    // v in decimal, as printf's %i writes it.
    void Decimal(int v) {
        if (v >= 0 && v < 10) return Add(static_cast<char>('0' + v));  // most registers
        // Eleven characters hold the longest int, -2147483648; no terminator is needed.
        char text[11];
        Add(std::string_view(text, static_cast<std::size_t>(digits::Decimal(text, v) - text)));
    }
    // The mnemonic padded to four characters and a blank, so operands start in column six.
    void Field(std::string_view mnemonic) {
        Add(mnemonic);
        for (std::size_t i = mnemonic.size(); i < 5; ++i) Add(' ');
    }
    void Register(int r) {
        if (m_n.m_useR) Add('R');
        Decimal(r);
    }
    void Address(int word, bool generate) {
        const std::string name = m_t.m_names.GetAddressName(MemorySpace::Cpu, word & 0xFFFF, 0, -1, generate);
        if (!name.empty()) Add(name);
        else Number(m_n.m_prefixA ? 'A' : '>', word);
    }
    // The low byte is a signed word count from the address after the jump. At >6000, low byte >05
    // gives >600C, or "$+>000C" when written relative; >FE gives >5FFE or "$->0002", and >FF is
    // the jump itself, "$".
    void JumpOperand(int opcode, int address, bool generateNames) {
        const int low = opcode & 0xFF;
        if (address >= 0 && !m_n.m_relativeJumps) {
            const int d = static_cast<signed char>(low);
            Address((address + 2 + 2 * d) & 0xFFFF, generateNames);
        } else if (low == 0xFF) {
            Add('$');
        } else if (low > 0x7F) {
            Add("$-");
            Number('>', (0xFF - low) * 2);
        } else {
            Add("$+");
            Number('>', low * 2 + 2);
        }
    }
    void Data(int opcode) {
        Add("DATA ");
        Number('>', opcode);
    }
    void Operand(int field, int word, int& extraWords) {
        const int reg = field & 15;
        switch ((field >> 4) & 3) {
        case 0:
            Register(reg);
            break;
        case 1:
            Add(m_n.m_useR ? "*R" : "*");
            Decimal(reg);
            break;
        case 2:
            ++extraWords;
            Add('@');
            Address(word, false);
            // Register 0 cannot index, so this mode with register 0 is a plain symbolic address.
            if (reg) {
                Add('(');
                Register(reg);
                Add(')');
            }
            break;
        default:
            Add(m_n.m_useR ? "*R" : "*");
            Decimal(reg);
            Add('+');
            break;
        }
    }

    CTranslatorContext& m_t;
    const CNotation& m_n;

private:
    void Spill() {
        m_out.append(m_buf, m_size);
        m_size = 0;
    }
    std::string& m_out;
    char m_buf[48];
    std::size_t m_size = 0;
};

// Indexed by the top four bits; the empty entries stay unread because Disassemble looks here only
// from >4000 up.
constexpr std::string_view kTwoGeneral[16] = {{}, {}, {}, {}, "SZC", "SZCB", "S", "SB",
                                              "C", "CB", "A", "AB", "MOV", "MOVB", "SOC", "SOCB"};
// Indexed by the high byte less >10, for >10 to >1C; >1D and above are tested earlier.
constexpr std::string_view kJumps[13] = {"JMP", "JLT", "JLE", "JEQ", "JHE", "JGT", "JNE",
                                         "JNC", "JOC", "JNO", "JL", "JH", "JOP"};
constexpr std::string_view kShifts[4] = {"SRA", "SRL", "SLA", "SRC"};
// >0400 to >077F in steps of >40.
constexpr std::string_view kOneGeneral[14] = {"BLWP", "B", "X", "CLR", "NEG", "INV", "INC",
                                              "INCT", "DEC", "DECT", "BL", "SWPB", "SETO", "ABS"};
// >0320 to >03FF in steps of >20; >0320 is no instruction.
constexpr std::string_view kControl[7] = {{}, "IDLE", "RSET", "RTWP", "CKON", "CKOF", "LREX"};
// >0200 to >02BF in steps of >20, register and immediate word.
constexpr std::string_view kImmediate[5] = {"LI", "AI", "ANDI", "ORI", "CI"};

}  // namespace

std::string FormatTms9900Operand(int field, int word, int& extraWords) {
    std::string s;
    // The temporary Line ends with this statement and so fills s before the return. extraWords is
    // added to, not reset.
    Line(TheTranslators(), s).Operand(field, word, extraWords);
    return s;
}

namespace {

// Each range test relies on the higher ranges having returned already; the table indexes stay in
// bounds only in this order.
void Disassemble(Line& s, int opcode, int word2, int word3, int address, int& extraWords,
                 bool generateNames) {
    if (opcode >= 0x4000) {
        s.Field(kTwoGeneral[opcode >> 12]);
        s.Operand(opcode & 0x3F, word2, extraWords);
        s.Add(',');
        // The source, in the low six bits, has first claim on word2; the destination gets word3
        // only if the source used a word. With >C820 both are symbolic: MOV takes word2, then
        // word3, and extraWords ends at 2.
        s.Operand((opcode >> 6) & 0x3F, extraWords ? word3 : word2, extraWords);
        return;
    }
    if (opcode >= 0x2000) {
        const int group = (opcode >> 10) & 7;  // >2000 COC ... >3C00 DIV
        const int field = (opcode >> 6) & 15;
        static constexpr std::string_view names[8] = {"COC", "CZC", "XOR", "XOP", "LDCR", "STCR", "MPY", "DIV"};
        s.Field(names[group]);
        s.Operand(opcode & 0x3F, word2, extraWords);
        s.Add(',');
        if (group >= 3 && group <= 5) s.Decimal(field);  // XOP, LDCR, STCR take a count
        else s.Register(field);
        return;
    }
    if (opcode >= 0x1D00) {
        static constexpr std::string_view names[3] = {"SBO", "SBZ", "TB"};
        s.Field(names[(opcode >> 8) - 0x1D]);
        s.Decimal(opcode & 0xFF);
        return;
    }
    if (opcode >= 0x1000) {
        // A jump with displacement 0 just goes on to the next instruction.
        if (opcode == 0x1000 && s.m_n.m_useNop) return s.Add("NOP  ");
        s.Field(kJumps[(opcode >> 8) - 0x10]);
        s.JumpOperand(opcode, address, generateNames);
        return;
    }
    // No instruction lies in >0C00 to >0FFF, and kShifts ends at >0B.
    if (opcode >= 0x0C00) return s.Data(opcode);
    if (opcode >= 0x0800) {
        s.Field(kShifts[(opcode >> 8) - 0x08]);
        s.Register(opcode & 15);
        s.Add(',');
        // A count of 0, for which the processor takes the count from register 0, is written as 0.
        s.Decimal((opcode >> 4) & 15);
        return;
    }
    if (opcode >= 0x0400) {
        if (opcode >= 0x0780) return s.Data(opcode);
        // >045B is B *R11, the usual return from BL.
        if (opcode == 0x045B && s.m_n.m_useRt) return s.Add("RT");
        s.Field(kOneGeneral[(opcode - 0x0400) >> 6]);
        s.Operand(opcode & 0x3F, word2, extraWords);
        return;
    }
    if (opcode >= 0x0320) {
        // The low five bits are dropped, so >0380 to >039F all read RTWP.
        const std::string_view name = kControl[(opcode - 0x0320) >> 5];
        return name.empty() ? s.Data(opcode) : s.Add(name);
    }
    if (opcode >= 0x0200) {
        const int kind = (opcode & 0xFFE0) - 0x0200;
        const int reg = opcode & 15;
        if (kind < 0xA0) {
            extraWords = 1;
            s.Field(kImmediate[kind >> 5]);
            s.Register(reg);
            s.Add(',');
            s.Number('>', word2);
            return;
        }
        if (kind == 0xA0 || kind == 0xC0) {
            s.Field(kind == 0xA0 ? "STWP" : "STST");
            s.Register(reg);
            return;
        }
        // Only LWPI and LIMI are left below >0320, and both take an immediate word.
        extraWords = 1;
        if (kind == 0xE0) {
            s.Field("LWPI");
            // Address is not used here: an unnamed workspace gets ">" whatever m_prefixA says.
            const std::string name = s.m_t.m_names.GetAddressName(MemorySpace::Cpu, word2, 0, -1, generateNames);
            if (!name.empty()) s.Add(name);
            else s.Number('>', word2);
            return;
        }
        s.Field("LIMI");
        s.Number('>', word2);
        return;
    }
    s.Data(opcode);
}

}  // namespace

std::string DisassembleTms9900(int opcode, int word2, int word3, int address, int& extraWords,
                               bool generateNames) {
    extraWords = 0;
    std::string text;
    {
        Line line(TheTranslators(), text);  // the rest of the line reaches text as it ends
        // The masks let callers pass sign-extended words and keep the table index opcode >> 12
        // within 0 to 15.
        Disassemble(line, opcode & 0xFFFF, word2 & 0xFFFF, word3 & 0xFFFF, address, extraWords,
                    generateNames);
    }
    return text;
}
