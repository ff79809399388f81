#pragma once
// Operand expressions with their relocation: absolute, relocatable in a segment, or a
// reference to an external symbol.
#include "toolchain/morsk/MorskTypes.h"

namespace morsk {

class CMorsk;

class CExpression {
public:
    explicit CExpression(CMorsk& m) : m(m) {}
    // Starts at the current token and leaves the first token after the expression current.
    bool Evaluate(Value& v);
    // Fails also on a relocatable or external result.
    bool EvaluateConstant(Value& v);

private:
    bool Level(int level, Value& v);
    bool Unary(Value& v);
    bool Primary(Value& v);
    bool Absolute(const Value& v);

    CMorsk& m;
    int m_depth = 0;  // parentheses and unary operators open around the current token
};

}  // namespace morsk
