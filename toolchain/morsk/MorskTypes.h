#pragma once
// Value types shared by the parts of the assembler: option bits, tokens, expression values
// and symbols.
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace morsk {

enum Option : std::uint16_t {
    OPT_HELP = 0x0001,
    OPT_VERSION = 0x0002,
    OPT_LISTING = 0x0004,
    OPT_LABEL_COLON = 0x0008,
    OPT_PLUS_MINUS = 0x0010,
    OPT_BLANK_COMMENT = 0x0020,
    OPT_QUOTE_STRINGS = 0x0040,
    OPT_NO_MACROS = 0x0080,
    OPT_PREPROCESS = 0x0100,
};

// The binary operators of each level of an expression, from the lowest precedence; the
// assembler's expressions and the preprocessor's conditions share them.  Made when the
// program is compiled: a program started with almost no memory left allocates nothing
// before main, where running out could not be reported.
inline constexpr std::string_view kBinaryLevels[][4] = {
    {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"},
    {"*", "/", "%"},
};

// A symbol or macro table that could not grow: the run stops with the message of that
// table, which is also a bad_alloc for whoever does not know the tables.
class CTableAllocationError : public std::bad_alloc {
public:
    explicit CTableAllocationError(const char* message) : m_message(message) {}
    const char* what() const noexcept override { return m_message; }

private:
    const char* m_message;
};

enum class TokKind { Comment, Blank, Number, String, FileName, Prefix, Identifier, Label, Keyword, Operator, Other, End };

enum class NumKind { Integer, IntegerSuffix, Real, Char, WideChar, String, WideString };

struct Token {
    TokKind kind = TokKind::End;
    std::string text;
    std::int32_t value = 0;
    NumKind num = NumKind::Integer;
    int pos = 0;  // column of the first character, from 1
};

enum class ValKind { Absolute, Relocatable, External };

struct Value {
    ValKind kind = ValKind::Absolute;
    std::int32_t value = 0;
    int reloc = 0;
    int segment = 0;
    int symbol = -1;  // index in the symbol table for an external value
};

enum class SymKind { Local, Def, Ref, Sref, Load };

struct Symbol {
    std::string name;
    std::uint16_t value = 0;
    int segment = 0;
    SymKind kind = SymKind::Local;
    bool defined = false;
    bool relocatable = false;
};

// How deeply an expression may nest parentheses and unary operators.  The evaluators
// recurse at each of them, and no line is to take the stack with it; real sources stay
// far below.
inline constexpr int kMaxNesting = 256;

// One level of an evaluator's recursion, counted while it lasts.
class CNesting {
public:
    explicit CNesting(int& depth) : m_depth(depth) { ++m_depth; }
    ~CNesting() { --m_depth; }
    CNesting(const CNesting&) = delete;
    CNesting& operator=(const CNesting&) = delete;
    bool TooDeep() const { return m_depth > kMaxNesting; }

private:
    int& m_depth;
};

// Upper-cases ASCII letters; names are compared without regard to case.
std::string UpperAscii(std::string s);
bool EqualNoCase(const std::string& a, const std::string& b);

}  // namespace morsk
