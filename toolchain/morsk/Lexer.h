#pragma once
// Cuts one logical line into tokens.  The options decide whether blanks are tokens, whether
// ' delimits strings and whether a column-1 identifier is a label.
#include <cstddef>
#include <string>

#include "toolchain/morsk/MorskTypes.h"

namespace morsk {

class CLexer {
public:
    void Start(const std::string& line, std::uint16_t options);
    const Token& Next();
    const Token& NextNonBlank();
    const Token& Cur() const { return m_tok; }
    bool IsOp(const char* text) const { return m_tok.kind == TokKind::Operator && m_tok.text == text; }
    // Index in the line just after the current token.
    std::size_t Pos() const { return m_pos; }
    // Restarts tokenizing at an index of the (possibly edited) line.
    void SetPos(std::size_t pos) { m_pos = pos; }
    const std::string& Line() const { return m_line; }
    std::string& MutableLine() { return m_line; }
    // Reads a name in angle brackets at the current index, after blanks; false when none.
    bool ReadAngleName(std::string& name);

    static bool IsKeyword(const std::string& name);

private:
    void ReadNumber(std::size_t start);
    void ReadQuoted(std::size_t start, char quote, bool wide);
    int ReadEscape();

    std::string m_line;
    std::size_t m_pos = 0;
    std::uint16_t m_options = 0;
    int m_count = 0;  // tokens other than blanks read so far on this line
    Token m_tok;
};

}  // namespace morsk
