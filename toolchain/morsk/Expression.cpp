/*
 * Parses an operand by precedence climbing and computes its value together with how often a
 * segment base must be added to it. Evaluate enters at the lowest level, each level reads its
 * operands from the next one, and past the last row of kBinaryLevels come unary operators and then
 * numbers, symbols or parentheses. Tokens are taken straight from the shared lexer, so a false
 * return can leave it partway through the operand and the Value partly filled.
 */
#include "toolchain/morsk/Expression.h"

#include <string>
#include <vector>

#include "toolchain/morsk/Morsk.h"

namespace morsk {

namespace {

// Index of the one row of kBinaryLevels still consulted under OPT_PLUS_MINUS, so reordering that
// table means changing this number.
constexpr int kAddLevel = 8;

}  // namespace

bool CExpression::Evaluate(Value& v) {
    v = Value{};
    return Level(0, v);
}

// A result refused for its kind gets no message here, unlike in Absolute.
bool CExpression::EvaluateConstant(Value& v) {
    if (!Evaluate(v)) return false;
    if (v.kind != ValKind::Absolute && (v.value != 0 || v.reloc != 0 || v.segment != 0)) return false;
    return true;
}

bool CExpression::Absolute(const Value& v) {
    if (v.kind == ValKind::Absolute) return true;
    m.m_reporter.Error(5);
    return false;
}

// Operators of one level group to the left because the loop folds each right operand into v at
// once: 10-3-2 gives 7, then 5.
bool CExpression::Level(int level, Value& v) {
    if (level >= static_cast<int>(std::size(kBinaryLevels))) return Unary(v);
    const bool restricted = (m.m_options & OPT_PLUS_MINUS) != 0;
    if (restricted && level != kAddLevel) return Level(level + 1, v);
    if (!Level(level + 1, v)) return false;
    CLexer& lx = m.m_lexer;
    for (;;) {
        const Token& t = lx.Cur();
        if (t.kind != TokKind::Operator) return true;
        // Copied into a string of its own because t refers to the lexer's current token, which
        // Next replaces.
        std::string op;
        for (std::string_view o : kBinaryLevels[static_cast<std::size_t>(level)])
            if (!o.empty() && t.text == o) op = o;
        if (op.empty()) return true;
        lx.Next();
        Value r;
        if (!Level(level + 1, r)) return false;
        if (op == "+" || op == "-") {
            // An external cannot take part in a sum, not even with a constant added; it has to be
            // the whole operand.
            if (v.kind == ValKind::External || r.kind == ValKind::External) {
                m.m_reporter.Error(6);
                return false;
            }
            if (v.kind == ValKind::Relocatable && r.kind == ValKind::Relocatable && v.segment != r.segment) {
                m.m_reporter.Error(7);
                return false;
            }
            // Relocation is a count of segment bases. Two labels of one segment at 30 and 10
            // subtract to value 20 with count 1-1=0, a plain distance, while label+4 keeps count 1
            // and its segment.
            const int segment = v.kind == ValKind::Relocatable ? v.segment : r.segment;
            const int lc = v.kind == ValKind::Relocatable ? v.reloc : 0;
            const int rc = r.kind == ValKind::Relocatable ? r.reloc : 0;
            // Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined.
            const auto a = static_cast<std::uint32_t>(v.value), b = static_cast<std::uint32_t>(r.value);
            v.value = static_cast<std::int32_t>(op == "+" ? a + b : a - b);
            v.reloc = op == "+" ? lc + rc : lc - rc;
            if (v.reloc == 0) {
                v.kind = ValKind::Absolute;
                v.segment = 0;
            } else {
                v.kind = ValKind::Relocatable;
                v.segment = segment;
            }
            v.symbol = -1;
            continue;
        }
        if (!Absolute(v) || !Absolute(r)) return false;
        const std::int32_t left = v.value, right = r.value;
        const auto l = static_cast<std::uint32_t>(left), rr = static_cast<std::uint32_t>(right);
        std::int32_t res = 0;
        // The result is an operand, not 0 or 1: 3||7 gives 3 and 3&&7 gives 7. Both sides have
        // already been parsed, so an error on the right counts even when the left decides.
        if (op == "||") res = left != 0 ? left : right;
        else if (op == "&&") res = left == 0 ? 0 : right;
        else if (op == "|") res = static_cast<std::int32_t>(l | rr);
        else if (op == "^") res = static_cast<std::int32_t>(l ^ rr);
        else if (op == "&") res = static_cast<std::int32_t>(l & rr);
        else if (op == "==") res = left == right;
        else if (op == "!=") res = left != right;
        else if (op == "<") res = left < right;
        else if (op == ">") res = left > right;
        else if (op == "<=") res = left <= right;
        else if (op == ">=") res = left >= right;
        else if (op == "<<") res = static_cast<std::int32_t>(l << (rr & 31));
        else if (op == ">>") res = left >> (rr & 31);
        else if (op == "*") res = static_cast<std::int32_t>(l * rr);
        else if (right == 0) {
            m.m_reporter.Error("Division par zero");
            return false;
        } else if (right == -1) {
            // Kept apart because dividing the smallest 32-bit integer by -1 overflows; the
            // quotient is the wrapped negation and the remainder is 0.
            res = static_cast<std::int32_t>(op == "/" ? 0u - l : 0u);
        } else {
            res = op == "/" ? left / right : left % right;
        }
        v = Value{};
        v.value = res;
    }
}

bool CExpression::Unary(Value& v) {
    CLexer& lx = m.m_lexer;
    const Token& t = lx.Cur();
    const bool restricted = (m.m_options & OPT_PLUS_MINUS) != 0;
    if (t.kind == TokKind::Operator &&
        (t.text == "-" || t.text == "+" || (!restricted && (t.text == "~" || t.text == "!")))) {
        const std::string op = t.text;
        lx.Next();
        const CNesting nesting(m_depth);
        // Unary calls itself for each sign, so the depth limit ends a long run of them with a
        // message instead of unbounded recursion.
        if (nesting.TooDeep()) {
            m.m_reporter.TooDeep();
            return false;
        }
        if (!Unary(v)) return false;
        // Plus leaves v untouched and so also accepts a label or an external. The other operators
        // need an absolute value: -label is refused, although 0-label passes through Level with a
        // count of -1.
        if (op == "+") return true;
        if (!Absolute(v)) return false;
        const auto x = static_cast<std::uint32_t>(v.value);
        v.value = op == "-" ? static_cast<std::int32_t>(0u - x) : op == "~" ? static_cast<std::int32_t>(~x) : x == 0;
        return true;
    }
    return Primary(v);
}

bool CExpression::Primary(Value& v) {
    CLexer& lx = m.m_lexer;
    // A copy, since the text and value are still needed after Next has moved on.
    const Token t = lx.Cur();
    v = Value{};
    if (lx.IsOp("(")) {
        lx.Next();
        const CNesting nesting(m_depth);
        if (nesting.TooDeep()) {
            m.m_reporter.TooDeep();
            return false;
        }
        if (!Level(0, v)) return false;
        // A missing parenthesis is reported, but the value found so far is still returned as a
        // success.
        if (lx.IsOp(")"))
            lx.Next();
        else
            m.m_reporter.MissingToken(")");
        return true;
    }
    if (t.kind == TokKind::Number) {
        lx.Next();
        v.value = t.value;
        return true;
    }
    if (t.kind == TokKind::Identifier) {
        lx.Next();
        const int i = m.m_symbols.FindOrAdd(t.text);
        Symbol& s = m.m_symbols[i];
        if (s.kind == SymKind::Load) {
            m.m_reporter.Warning(11, s.name);
            // Changing the kind lets the symbol go through the external branch below, and later
            // uses no longer meet this warning.
            s.kind = SymKind::Ref;
        }
        if (s.kind == SymKind::Ref || s.kind == SymKind::Sref) {
            v.kind = ValKind::External;
            v.value = s.value;
            v.segment = s.segment;
            // The symbol index identifies the external for the caller; the count is 1 only if the
            // symbol already carries a segment.
            v.reloc = s.segment != 0 ? 1 : 0;
            v.symbol = i;
        } else if (s.defined && s.relocatable) {
            v.kind = ValKind::Relocatable;
            v.value = s.value;
            v.segment = s.segment;
            v.reloc = 1;
        } else {
            v.value = s.value;
        }
        return true;
    }
    m.m_reporter.Error(3);
    return false;
}

}  // namespace morsk
