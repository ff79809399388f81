/*
 * Turns one instruction and its operands into bytes. Encode picks a handler by mnemonic class; the
 * handler reads operands with ParseOperand or ParseGrom, checks them, and emits through the
 * assembler so that the location and listing stay in step. Error returns come before the first
 * emitted byte, so a rejected instruction takes no space. Format blocks span several lines: the
 * FMT class switches the assembler to section 2, where FormatWord does the work, and the column
 * and row trackers carry over from one line to the next until the block is closed.
 */
#include "toolchain/morsk/Encoder.h"

#include <string>

#include "toolchain/morsk/Morsk.h"

namespace morsk {

namespace {

const char* const kSourceMissing = "Opérande source absent ou erroné";
const char* const kDestMissing = "Opérande destination absent";
const char* const kMoveDestMissing = "Opérande destination absent ou erroné";
const char* const kSourceWrong = "Opérande source erroné";
const char* const kDestWrong = "Opérande destination erroné";
const char* const kOperandMissing = "Opérande absent";
const char* const kCountMissing = "Opérande nombre absent ou erroné";
const char* const kCountWrong = "Opérande nombre erroné";
const char* const kFormatSourceMissing = "Opérande source absent";
const char* const kGrom = "Ne peut être une adresse GROM";

// Accepts R or r with one or two digits: R7 and r15 pass, while R123 and RA do not. ParseOperand
// relies on this when it converts the digits without a check.
bool IsRegisterName(const std::string& s) {
    if (s.size() < 2 || s.size() > 3 || (s[0] != 'R' && s[0] != 'r')) return false;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The interpreter takes a high nibble of >F in the first byte as the mark of the
// three-byte form, so a two-byte offset must stay below >0F00.
constexpr unsigned kTwoByteLimit = 0x0EFF;

}  // namespace

// Builds the shortest of three forms: one byte for direct CPU scratchpad, or a flag byte with a
// 12-bit or a 16-bit offset. In the flag byte >40 marks an index, >20 VDP and >10 indirection.
// Length depends on the address, so an operand has to yield the same form in both passes or later
// labels shift. GROM and non-address operands return false with bytes unchanged.
bool CEncoder::GeneralAddress(const Operand& op, std::vector<std::uint8_t>& bytes) {
    if (op.space == Space::Grom || !op.IsAddress()) return false;
    const std::uint8_t v = op.space == Space::Vdp ? 0x20 : 0;
    const unsigned address = static_cast<unsigned>(op.value) & 0xFFFF;
    const bool cpu = op.space == Space::Cpu;
    const bool indirect = op.IsIndirect();
    // The single byte has no room for flags, so VDP, indirect and indexed operands are excluded.
    // >8345 and >45 both become the byte >45.
    if (op.mode == Mode::Direct && cpu && (address < 128 || (address >= 0x8300 && address <= 0x837F))) {
        bytes.push_back(static_cast<std::uint8_t>(address & 0xFF));
        return true;
    }
    unsigned e = address;
    std::uint8_t flags;
    if (op.IsIndexed()) {
        if (cpu || indirect) e = (address - 0x8300) & 0xFFFF;
        flags = static_cast<std::uint8_t>(0xC0 | v | (indirect ? 0x10 : 0));
    } else {
        // CPU and indirect addresses are stored relative to >8300, and one below 128 is already
        // such an offset. Both *>8302 and *>02 give 90 02. A CPU address below the base wraps:
        // >2000 becomes >9D00.
        if ((cpu || indirect) && address >= 128) e = (address - 0x8300) & 0xFFFF;
        flags = static_cast<std::uint8_t>(0x80 | v | (indirect ? 0x10 : 0));
    }
    // V@>0100 fits the short form as A1 00, whereas V@>1000 needs AF 10 00.
    if (e > kTwoByteLimit) {
        bytes.push_back(static_cast<std::uint8_t>(flags | 0x0F));
        bytes.push_back(static_cast<std::uint8_t>(e >> 8));
        bytes.push_back(static_cast<std::uint8_t>(e & 0xFF));
    } else {
        bytes.push_back(static_cast<std::uint8_t>(flags | ((e >> 8) & 0x0F)));
        bytes.push_back(static_cast<std::uint8_t>(e & 0xFF));
    }
    // The index byte comes last after either form.
    if (op.IsIndexed()) bytes.push_back(op.index);
    return true;
}

// A blank ends the operand field, so text after it is not read as an operand.
bool CEncoder::AtOperandEnd() const {
    const TokKind k = m.m_lexer.Cur().kind;
    return k == TokKind::End || k == TokKind::Comment || k == TokKind::Blank;
}

// A missing comma is reported but does not stop the parse, so later operands are still read and
// checked.
bool CEncoder::Comma() {
    if (m.m_lexer.IsOp(","))
        m.m_lexer.Next();
    else
        m.m_reporter.MissingToken(",");
    return true;
}

// Tries the forms in order: prefix, @ or * address, register for a destination, and finally a
// plain expression. Missing is returned without a message so that each caller can name the absent
// operand; after Failed the callers just give up.
Parse CEncoder::ParseOperand(Operand& op, bool destination) {
    CLexer& lx = m.m_lexer;
    op = Operand{};
    if (AtOperandEnd()) return Parse::Missing;
    if (lx.Cur().kind == TokKind::Prefix) {
        const char p = lx.Cur().text[0];
        op.space = p == 'V' ? Space::Vdp : p == 'G' ? Space::Grom : Space::Cpu;
        lx.Next();
    }
    if (lx.IsOp("@") || lx.IsOp("*")) {
        const bool indirect = lx.IsOp("*");
        lx.Next();
        Value v;
        if (!m.m_expr.Evaluate(v)) return Parse::Failed;
        op.value = v.value;
        // An absolute value is forced to segment 0, so EmitWord will not tag it for relocation.
        op.segment = v.kind == ValKind::Absolute ? 0 : v.segment;
        op.symbol = v.symbol;
        op.mode = indirect ? Mode::Indirect : Mode::Direct;
        if (lx.IsOp("(")) {
            lx.Next();
            if (lx.IsOp("@"))
                lx.Next();
            else
                m.m_reporter.MissingToken("@");
            Value index;
            if (!m.m_expr.EvaluateConstant(index)) {
                m.m_reporter.Error(105);
                return Parse::Failed;
            }
            // Only the low byte is kept, so an index at >8345 is stored as >45.
            op.index = static_cast<std::uint8_t>(index.value & 0xFF);
            if (lx.IsOp(")"))
                lx.Next();
            else
                m.m_reporter.MissingToken(")");
            op.mode = indirect ? Mode::IndirectIndexed : Mode::DirectIndexed;
        }
        return Parse::Ok;
    }
    // Registers are recognised only in a destination. In a source, R7 would be evaluated as an
    // ordinary expression.
    if (destination) {
        if (lx.IsOp("#")) {
            lx.Next();
            if (lx.Cur().kind != TokKind::Number) {
                m.m_reporter.Error(kDestWrong);
                return Parse::Failed;
            }
            op.mode = Mode::Register;
            op.value = lx.Cur().value;
            lx.Next();
            return Parse::Ok;
        }
        if (lx.Cur().kind == TokKind::Identifier && IsRegisterName(lx.Cur().text)) {
            op.mode = Mode::Register;
            op.value = std::stoi(lx.Cur().text.substr(1));
            lx.Next();
            return Parse::Ok;
        }
    }
    Value v;
    if (!m.m_expr.Evaluate(v)) return Parse::Failed;
    op.value = v.value;
    op.segment = v.kind == ValKind::Absolute ? 0 : v.segment;
    op.symbol = v.symbol;
    // Constant means the number is final. A relocatable or external value becomes Expression,
    // which needs a whole word so that the loader can adjust it.
    op.mode = op.segment == 0 && op.symbol < 0 ? Mode::Constant : Mode::Expression;
    return Parse::Ok;
}

// Reads an address that can only be GROM, so the G prefix is optional but the @ is not. It prints
// nothing itself for a missing or malformed operand; callers report both cases.
Parse CEncoder::ParseGrom(Operand& op) {
    CLexer& lx = m.m_lexer;
    op = Operand{};
    op.space = Space::Grom;
    if (AtOperandEnd()) return Parse::Missing;
    if (lx.Cur().kind == TokKind::Prefix) {
        if (lx.Cur().text != "G") return Parse::Failed;
        lx.Next();
    }
    if (!lx.IsOp("@")) return Parse::Failed;
    lx.Next();
    Value v;
    if (!m.m_expr.Evaluate(v)) return Parse::Failed;
    op.value = v.value;
    op.segment = v.kind == ValKind::Absolute ? 0 : v.segment;
    op.symbol = v.symbol;
    return Parse::Ok;
}

// True means the operand must be refused, and the error has then been reported.
bool CEncoder::External(const Operand& op) {
    // Address bytes are never relocated, so a reference chain cannot pass through them.
    if (op.symbol < 0) return false;
    m.m_reporter.Error(6, m.m_symbols[op.symbol].name);
    return true;
}

// The bytes are collected first, so an operand that cannot be encoded emits none of them.
bool CEncoder::EmitAddress(const Operand& op) {
    std::vector<std::uint8_t> bytes;
    if (!GeneralAddress(op, bytes)) return false;
    for (std::uint8_t b : bytes) m.m_asm.EmitByte(b);
    return true;
}

// Uses EmitWord so that the address can be relocated or join an external's chain, which the split
// bytes of EmitAddress cannot do.
void CEncoder::EmitGromWord(const Operand& op) { m.m_asm.EmitWord(op.value, op.segment, op.symbol); }

// Error 105 covers both an absent operand and one that is not constant; value is set only on
// success.
bool CEncoder::Constant(std::int32_t& value) {
    Value v;
    if (AtOperandEnd() || !m.m_expr.EvaluateConstant(v)) {
        m.m_reporter.Error(105);
        return false;
    }
    value = v.value;
    return true;
}

bool CEncoder::Encode(const Mnemonic& e) {
    switch (e.cls) {
    case C_TWO_BYTE: return TwoOperand(e, false);
    case C_TWO_WORD: return TwoOperand(e, true);
    case C_ONE: return OneOperand(e);
    case C_IMM_BYTE: return ImmediateByte(e);
    case C_NONE: m.m_asm.EmitByte(e.code); return true;
    case C_BRANCH: return Branch(e);
    case C_CALL: return Call(e);
    case C_MOVE: return Move(e);
    case C_FMT:
        m.m_asm.EmitByte(e.code);
        // Later lines must be looked up among the format words until C_F_FEND selects section 1
        // again. The trackers restart at 0 for each block.
        m.m_asm.SetSection(2);
        m_column = m_row = 0;
        return true;
    default: return FormatWord(e);
    }
}

// The source is written first in the text, but the destination is emitted first. A source may be
// an immediate; the destination must be an address outside GROM.
bool CEncoder::TwoOperand(const Mnemonic& e, bool word) {
    Operand src, dst;
    Parse p = ParseOperand(src, false);
    if (p == Parse::Missing) m.m_reporter.Error(kSourceMissing);
    if (p != Parse::Ok) return false;
    // A relocatable or external value needs a word, so only the word form takes it as an
    // immediate.
    if ((src.mode == Mode::Expression && !word) || src.mode == Mode::Register) {
        m.m_reporter.Error(kSourceWrong);
        return false;
    }
    if (src.IsAddress() && src.space == Space::Grom) {
        m.m_reporter.Error(kSourceWrong, kGrom);
        return false;
    }
    Comma();
    p = ParseOperand(dst, true);
    if (p == Parse::Missing) m.m_reporter.Error(kDestMissing);
    if (p != Parse::Ok) return false;
    if (!dst.IsAddress()) {
        m.m_reporter.Error(kDestWrong);
        return false;
    }
    if (dst.space == Space::Grom) {
        m.m_reporter.Error(kDestWrong, kGrom);
        return false;
    }
    // An external in an immediate source is let through, because it is emitted as a full word.
    if (External(dst) || (src.IsAddress() && External(src))) return false;
    // Any immediate source, relocatable ones included, is what the interpreter reads
    // under the immediate bit.
    const bool immediate = src.mode == Mode::Constant || src.mode == Mode::Expression;
    // An immediate source adds 2 to the opcode, so >A0 becomes >A2.
    m.m_asm.EmitByte(e.code + (immediate ? 2 : 0));
    EmitAddress(dst);
    if (src.mode == Mode::Constant) {
        if (word)
            m.m_asm.EmitWord(src.value, 0, -1);
        else
            m.m_asm.EmitByte(src.value);
    } else if (src.mode == Mode::Expression) {
        m.m_asm.EmitWord(src.value, src.segment, src.symbol);
    } else {
        EmitAddress(src);
    }
    return true;
}

bool CEncoder::OneOperand(const Mnemonic& e) {
    Operand dst;
    Parse p = ParseOperand(dst, true);
    if (p == Parse::Missing) m.m_reporter.Error(kDestMissing);
    if (p != Parse::Ok) return false;
    if (!dst.IsAddress()) {
        m.m_reporter.Error(kDestWrong);
        return false;
    }
    if (dst.space == Space::Grom) {
        m.m_reporter.Error(kDestWrong, kGrom);
        return false;
    }
    if (External(dst)) return false;
    m.m_asm.EmitByte(e.code);
    EmitAddress(dst);
    return true;
}

bool CEncoder::ImmediateByte(const Mnemonic& e) {
    if (AtOperandEnd()) {
        m.m_reporter.Error(kOperandMissing);
        return false;
    }
    Value v;
    if (!m.m_expr.Evaluate(v)) return false;
    // A single byte cannot be relocated, so the value must be absolute; its low eight bits are
    // emitted.
    if (v.kind != ValKind::Absolute) {
        m.m_reporter.Error(kSourceWrong);
        return false;
    }
    m.m_asm.EmitByte(e.code);
    m.m_asm.EmitByte(v.value);
    return true;
}

// The opcode keeps its top three bits and takes the upper five of the offset. With opcode >40, a
// target of >6123 gives 41 23. Splitting the address over two bytes is also why externals are
// refused.
bool CEncoder::Branch(const Mnemonic& e) {
    Operand op;
    Parse p = ParseGrom(op);
    if (p == Parse::Missing) m.m_reporter.Error(kDestMissing);
    if (p == Parse::Failed) m.m_reporter.Error(kDestWrong);
    if (p != Parse::Ok || External(op)) return false;
    // a 13-bit offset inside the GROM of the instruction
    m.m_asm.EmitByte(e.code | ((op.value >> 8) & 0x1F));
    m.m_asm.EmitByte(op.value & 0xFF);
    return true;
}

// There is no External check here: the target is a full word, so the loader can fill it in.
bool CEncoder::Call(const Mnemonic& e) {
    Operand op;
    Parse p = ParseGrom(op);
    if (p == Parse::Missing) m.m_reporter.Error(kDestMissing);
    if (p == Parse::Failed) m.m_reporter.Error(kDestWrong);
    if (p != Parse::Ok) return false;
    m.m_asm.EmitByte(e.code);
    EmitGromWord(op);
    return true;
}

// Operands are read as count, source, destination but emitted as count, destination, source, after
// an opcode whose low five bits describe them.
bool CEncoder::Move(const Mnemonic& e) {
    Operand count, src, dst;
    Parse p = ParseOperand(count, false);
    if (p == Parse::Missing) m.m_reporter.Error(kCountMissing);
    if (p != Parse::Ok) return false;
    if (count.IsAddress() && count.space == Space::Grom) {
        m.m_reporter.Error(kCountWrong, kGrom);
        return false;
    }
    Comma();
    p = ParseOperand(src, false);
    if (p == Parse::Missing) m.m_reporter.Error(kSourceMissing);
    if (p != Parse::Ok) return false;
    // A GROM operand is emitted as an address word and perhaps an index, with no flag that could
    // express indirection.
    if (!src.IsAddress() || (src.space == Space::Grom && src.IsIndirect())) {
        m.m_reporter.Error(kSourceWrong);
        return false;
    }
    Comma();
    p = ParseOperand(dst, true);
    if (p == Parse::Missing) m.m_reporter.Error(kMoveDestMissing);
    if (p != Parse::Ok) return false;
    if (dst.mode == Mode::Constant || dst.mode == Mode::Expression ||
        (dst.space == Space::Grom && dst.IsIndirect())) {
        m.m_reporter.Error(kDestWrong);
        return false;
    }
    // GROM operands are left out because they are emitted as words and may refer to externals.
    for (const Operand* op : {&count, &src, &dst})
        if (op->IsAddress() && op->space != Space::Grom && External(*op)) return false;
    std::uint8_t code = static_cast<std::uint8_t>(e.code);
    // With a base of >20, a constant count, a plain GROM source and a VDP destination give >31:
    // >01 for the count and >10 for the destination.
    if (count.mode == Mode::Constant || count.mode == Mode::Expression) code |= 0x01;
    if (src.space != Space::Grom)
        code |= 0x04;
    else if (src.IsIndexed())
        code |= 0x02;
    // The register test comes first because the tests after it look only at the space and would
    // not set both bits.
    if (dst.mode == Mode::Register)
        code |= 0x18;
    else if (dst.space != Space::Grom)
        code |= 0x10;
    else if (dst.IsIndexed())
        code |= 0x08;

    m.m_asm.EmitByte(code);
    if (count.mode == Mode::Constant)
        m.m_asm.EmitWord(count.value, 0, -1);
    else if (count.mode == Mode::Expression)
        m.m_asm.EmitWord(count.value, count.segment, count.symbol);
    else
        EmitAddress(count);
    for (const Operand* op : {&dst, &src}) {
        if (op->mode == Mode::Register) {
            m.m_asm.EmitByte(op->value);
        } else if (op->space == Space::Grom) {
            // the GROM address word, then the index byte, as the interpreter reads it
            EmitGromWord(*op);
            if (op->IsIndexed()) m.m_asm.EmitByte(op->index);
        } else {
            EmitAddress(*op);
        }
    }
    return true;
}

// The opcode carries the length minus one, so a five-character string adds 4. An empty string
// emits nothing, as its length has no such code. The bias applies to the characters only.
bool CEncoder::FormatString(const Mnemonic& e) {
    const Token& t = m.m_lexer.Cur();
    // Copied before the lexer advances, because t refers to the current token.
    std::string text = t.text;
    m.m_lexer.Next();
    if (text.size() > 31) {
        m.m_reporter.Warning("Chaine trop longue, limitee a 31 caracteres");
        text.resize(31);
    }
    if (text.empty()) return true;
    m.m_asm.EmitByte(e.code + static_cast<int>(text.size()) - 1);
    const int bias = m.m_asm.BiasValue();
    for (char c : text) m.m_asm.EmitByte(static_cast<unsigned char>(c) + bias);
    return true;
}

// Without a sign the position is written as an absolute value after >FF or >FE. With a sign it
// becomes a one-byte step modulo 32, and "=" is turned into such a step from the tracker.
bool CEncoder::FormatPosition(const Mnemonic& e, bool relative) {
    CLexer& lx = m.m_lexer;
    while (lx.Cur().kind == TokKind::Blank) lx.Next();
    char sign = relative ? '+' : 0;
    if (!relative && (lx.IsOp("+") || lx.IsOp("-") || lx.IsOp("="))) {
        sign = lx.Cur().text[0];
        lx.Next();
        while (lx.Cur().kind == TokKind::Blank) lx.Next();
    }
    std::int32_t n;
    if (!Constant(n)) return false;
    if (n > 32 || n < 0) {
        m.m_reporter.Warning("position invalide, limitee a 0-32");
        n = 31;
    }
    // The mnemonic's code decides the axis: >80 uses the column tracker, any other code the row
    // tracker.
    const bool column = e.code == 0x80;
    int& tracker = column ? m_column : m_row;
    // A relative move goes the stored value + 1 places, so the stored value is one less.
    int d;
    switch (sign) {
    case 0:
        m.m_asm.EmitByte(column ? 0xFF : 0xFE);
        m.m_asm.EmitByte(n);
        tracker = n & 31;
        return true;
    case '+': d = (n - 1) & 31; break;
    // Going back is done by going forward round the ring of 32: for 3 back, d is 28, which moves
    // 29 places.
    case '-': d = (31 - n) & 31; break;
    // From 30 to 2, d is (2 - 30 - 1) & 31 = 3, so the move is 4 places and wraps to 2.
    default: d = (n - tracker - 1) & 31; break;
    }
    m.m_asm.EmitByte(e.code + d);
    // Adds one again to match the move actually made, keeping the tracker within 0 to 31.
    tracker = (tracker + d + 1) & 31;
    return true;
}

// Handles the words allowed inside a format block. Counts above the limit are cut with a warning,
// and counts below 1 are errors, because the opcode stores the count minus one.
bool CEncoder::FormatWord(const Mnemonic& e) {
    CLexer& lx = m.m_lexer;
    switch (e.cls) {
    case C_F_FEND:
        m.m_asm.EmitByte(0xFB);
        m.m_asm.SetSection(1);
        return true;
    case C_F_VTEX:
        if (lx.Cur().kind != TokKind::String) {
            m.m_reporter.Error(107);
            return false;
        }
        return FormatString(e);
    case C_F_HTEX: {
        if (lx.Cur().kind == TokKind::String) return FormatString(e);
        std::int32_t count;
        if (!Constant(count)) return false;
        // 27 is the most that fits: it gives >FA, and 28 would give >FB, the byte used for the end
        // of a block or loop.
        if (count > 27) {
            m.m_reporter.Warning("Chaine trop longue, limitee a 27 caracteres");
            count = 27;
        }
        if (count < 1) {
            m.m_reporter.Error(106);
            return false;
        }
        Comma();
        Operand op;
        Parse p = ParseOperand(op, false);
        if (p == Parse::Missing) m.m_reporter.Error(kFormatSourceMissing);
        if (p != Parse::Ok) return false;
        if (!op.IsAddress() || op.space == Space::Grom) {
            m.m_reporter.Error(kSourceWrong);
            return false;
        }
        if (External(op)) return false;
        m.m_asm.EmitByte(0xE0 + count - 1);
        EmitAddress(op);
        return true;
    }
    case C_F_CHA: {
        std::int32_t count, ch;
        if (!Constant(count)) return false;
        if (count > 32) {
            m.m_reporter.Warning("Nombre de repetition, limitee a 32 caracteres");
            count = 32;
        }
        if (count < 1) {
            m.m_reporter.Error(106);
            return false;
        }
        Comma();
        if (!Constant(ch)) return false;
        // Counts of 1 to 32 add 0 to 31, so the count stays within the low five bits of a code
        // whose low bits are clear.
        m.m_asm.EmitByte(e.code + count - 1);
        m.m_asm.EmitByte(ch);
        return true;
    }
    case C_F_FOR: {
        std::int32_t count;
        if (!Constant(count)) return false;
        if (count > 32) {
            m.m_reporter.Warning("Nombre de repetition, limitee a 32 fois");
            count = 32;
        }
        if (count < 1) {
            m.m_reporter.Error(106);
            return false;
        }
        // Nothing is remembered about where the loop starts; the loop-closing word has to name its
        // target address itself.
        m.m_asm.EmitByte(e.code + count - 1);
        return true;
    }
    case C_F_LOOP: {
        Operand op;
        Parse p = ParseGrom(op);
        if (p == Parse::Missing) m.m_reporter.Error(kFormatSourceMissing);
        if (p == Parse::Failed) m.m_reporter.Error(kSourceWrong);
        if (p != Parse::Ok) return false;
        // The same byte as for C_F_FEND, but followed by an address word, and the section stays at
        // 2 because the block goes on.
        m.m_asm.EmitByte(0xFB);
        EmitGromWord(op);
        return true;
    }
    case C_F_COL:
    case C_F_ROW: return FormatPosition(e, false);
    case C_F_ICOL: return FormatPosition(e, true);
    case C_F_SCRO: {
        // The interpreter scrolls with a fill byte (>FC) or a fill taken from memory
        // (>FD and a general address); writing nothing would drop the instruction.
        if (lx.Cur().kind == TokKind::Prefix || lx.IsOp("@") || lx.IsOp("*")) {
            Operand op;
            Parse p = ParseOperand(op, false);
            if (p != Parse::Ok) return false;
            if (op.space == Space::Grom) {
                m.m_reporter.Error(kSourceWrong, kGrom);
                return false;
            }
            if (External(op)) return false;
            m.m_asm.EmitByte(0xFD);
            EmitAddress(op);
            return true;
        }
        std::int32_t fill;
        // The fill is cut to its low byte when emitted.
        if (!Constant(fill)) return false;
        m.m_asm.EmitByte(0xFC);
        m.m_asm.EmitByte(fill);
        return true;
    }
    default: return true;
    }
}

}  // namespace morsk
