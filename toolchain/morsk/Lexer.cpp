/*
 * Splits one source line at a time into tokens. Start stores the line and its options, and each
 * Next replaces the current token and moves m_pos past it, handing numbers and quoted text to
 * their own readers. m_count tells whether a token is the first on the line, which decides between
 * a comment and an operator for a star and helps to recognise labels. ReadAngleName is an
 * alternative to Next for a name in angle brackets.
 */
#include "toolchain/morsk/Lexer.h"

#include <algorithm>
#include <cctype>

namespace morsk {

namespace {

// Longest match wins, so the two-character operators come first.
constexpr const char* kOperators[] = {
    "!=", "&&", "||", "<<", ">>", "<=", ">=", "==",
    "!", "#", "%", "&", "(", ")", "*", "+", "-", ",", "/", "<", ">", "=", "@", "^", "|", "~",
};

constexpr const char* kKeywords[] = {
    ".include", ".define", ".undef", ".if", ".ifdef", ".ifndef", ".elif", ".elifdef",
    ".elifndef", ".else", ".endif", ".error", ".warning", ".end", ".import", ".pragma",
    ".ident", ".title", ".list", ".page", ".line", ".defined",
};

// The cast matters because isxdigit is undefined for negative char values.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsIdentChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '$' || c == '.'; }
// Codes 1 to 32 and 127 are blank; a zero byte is not.
bool IsBlank(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u > 0 && u < '!') || u == 127;
}
// Valid only for characters that passed IsHex, as anything else falls into the last line's
// arithmetic.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

}  // namespace

bool CLexer::IsKeyword(const std::string& name) {
    for (const char* k : kKeywords)
        if (EqualNoCase(name, k)) return true;
    return false;
}

// No token is read yet, so Next must be called before the current token means anything.
void CLexer::Start(const std::string& line, std::uint16_t options) {
    m_line = line;
    m_pos = 0;
    m_options = options;
    m_count = 0;
    m_tok = Token{};
}

// Blank tokens arise only under OPT_BLANK_COMMENT; without it this is the same as Next.
const Token& CLexer::NextNonBlank() {
    do Next();
    while (m_tok.kind == TokKind::Blank);
    return m_tok;
}

// Yields one byte value from 0 to 255 and leaves m_pos after the escape. A backslash that ends the
// line stands for itself.
int CLexer::ReadEscape() {
    // m_pos is on the character after the backslash
    if (m_pos >= m_line.size()) return '\\';
    char c = m_line[m_pos++];
    switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    case 'x':
    case 'X': {
        int v = 0;
        // At most two digits are taken, so \x414 is the byte 0x41 followed by the character 4.
        // With no digit the result is 0.
        for (int i = 0; i < 2 && m_pos < m_line.size() && IsHex(m_line[m_pos]); ++i)
            v = v * 16 + HexValue(m_line[m_pos++]);
        return v;
    }
    default:
        if (c >= '0' && c <= '7') {
            int v = c - '0';
            for (int i = 0; i < 2 && m_pos < m_line.size() && m_line[m_pos] >= '0' && m_line[m_pos] <= '7'; ++i)
                v = v * 8 + (m_line[m_pos++] - '0');
            // Three octal digits can exceed a byte: \777 is 511 and is cut to 255.
            return v & 0xFF;
        }
        // Any other character stands for itself, which is how a quote or a backslash gets into the
        // text.
        return static_cast<unsigned char>(c);
    }
}

// Expects m_pos just after the opening quote, while start marks the token's beginning, including
// an L. Text without a closing quote runs to the end of the line.
void CLexer::ReadQuoted(std::size_t start, char quote, bool wide) {
    std::string text;
    std::uint32_t packed = 0;
    while (m_pos < m_line.size() && m_line[m_pos] != quote) {
        int ch;
        if (m_line[m_pos] == '\\') {
            ++m_pos;
            ch = ReadEscape();
        } else {
            ch = static_cast<unsigned char>(m_line[m_pos++]);
        }
        text.push_back(static_cast<char>(ch));
        // Packs characters with the first one highest: 'AB' becomes 0x4142. Beyond four, the
        // earliest are shifted out, so 'ABCDE' keeps 0x42434445.
        packed = (packed << 8) + static_cast<std::uint32_t>(ch & 0xFF);
    }
    if (m_pos < m_line.size()) ++m_pos;  // closing quote
    m_tok.pos = static_cast<int>(start) + 1;
    m_tok.text = text;
    // The same text becomes a string whose value is its length after escapes, or a number holding
    // the packed characters.
    if (quote == '"' || (m_options & OPT_QUOTE_STRINGS)) {
        m_tok.kind = TokKind::String;
        m_tok.num = wide ? NumKind::WideString : NumKind::String;
        m_tok.value = static_cast<std::int32_t>(text.size());
    } else {
        m_tok.kind = TokKind::Number;
        m_tok.num = wide ? NumKind::WideChar : NumKind::Char;
        m_tok.value = static_cast<std::int32_t>(packed);
    }
}

void CLexer::ReadNumber(std::size_t start) {
    std::uint32_t v = 0;
    NumKind kind = NumKind::Integer;
    const std::size_t n = m_line.size();
    // Reads as zero past the end, so the lookahead below needs no bounds checks.
    auto at = [&](std::size_t i) { return i < n ? m_line[i] : '\0'; };
    if (at(m_pos) == '>') {
        ++m_pos;
        while (IsHex(at(m_pos))) v = v * 16 + static_cast<std::uint32_t>(HexValue(m_line[m_pos++]));
    } else if (at(m_pos) == '0' && (at(m_pos + 1) == 'x' || at(m_pos + 1) == 'X') && IsHex(at(m_pos + 2))) {
        m_pos += 2;
        while (IsHex(at(m_pos))) v = v * 16 + static_cast<std::uint32_t>(HexValue(m_line[m_pos++]));
    } else if (at(m_pos) == '0' && (at(m_pos + 1) == 'b' || at(m_pos + 1) == 'B') &&
               (at(m_pos + 2) == '0' || at(m_pos + 2) == '1')) {
        m_pos += 2;
        while (at(m_pos) == '0' || at(m_pos) == '1') v = v * 2 + static_cast<std::uint32_t>(m_line[m_pos++] - '0');
    } else if (at(m_pos) == '0') {
        ++m_pos;
        while (at(m_pos) >= '0' && at(m_pos) <= '7') v = v * 8 + static_cast<std::uint32_t>(m_line[m_pos++] - '0');
    } else {
        while (IsDigit(at(m_pos))) v = v * 10 + static_cast<std::uint32_t>(m_line[m_pos++] - '0');
        char c = at(m_pos);
        // A real number is only scanned over: 2.75e3 gets the value 2, and its full spelling
        // survives in the token text.
        if (c == '.' || c == 'E' || c == 'e') {
            kind = NumKind::Real;
            if (c == '.') {
                ++m_pos;
                while (IsDigit(at(m_pos))) ++m_pos;
            }
            if (at(m_pos) == 'E' || at(m_pos) == 'e') {
                ++m_pos;
                if (at(m_pos) == '-') ++m_pos;
                while (IsDigit(at(m_pos))) ++m_pos;
            }
            c = at(m_pos);
            if (c == 'F' || c == 'f' || c == 'L' || c == 'l') ++m_pos;
        } else {
            while (at(m_pos) == 'U' || at(m_pos) == 'u' || at(m_pos) == 'L' || at(m_pos) == 'l') {
                ++m_pos;
                kind = NumKind::IntegerSuffix;
            }
        }
    }
    m_tok.kind = TokKind::Number;
    m_tok.num = kind;
    // Digits accumulate modulo 2^32 and are then viewed as signed, so >FFFFFFFF becomes -1.
    m_tok.value = static_cast<std::int32_t>(v);
    m_tok.pos = static_cast<int>(start) + 1;
    m_tok.text = m_line.substr(start, m_pos - start);
}

const Token& CLexer::Next() {
    m_tok = Token{};
    const std::size_t n = m_line.size();
    auto at = [&](std::size_t i) { return i < n ? m_line[i] : '\0'; };

    // Blanks do not raise m_count, so an indented star still counts as first and opens a comment.
    if (m_pos < n && IsBlank(m_line[m_pos])) {
        std::size_t start = m_pos;
        while (m_pos < n && IsBlank(m_line[m_pos])) ++m_pos;
        if (m_options & OPT_BLANK_COMMENT) {
            m_tok.kind = TokKind::Blank;
            m_tok.text = m_line.substr(start, m_pos - start);
            m_tok.pos = static_cast<int>(start) + 1;
            return m_tok;
        }
    }
    std::size_t start = m_pos;
    m_tok.pos = static_cast<int>(start) + 1;
    // m_pos stays put, so further calls keep returning End.
    if (m_pos >= n) {
        m_tok.kind = TokKind::End;
        return m_tok;
    }
    const bool first = m_count == 0;
    ++m_count;
    char c = m_line[m_pos];
    if (c == ';' || (c == '*' && first)) {
        m_tok.kind = TokKind::Comment;
        m_tok.text = m_line.substr(m_pos);
        m_pos = n;
        return m_tok;
    }
    // Must come before the operators: A>B reads as A and the hex number 11, while A> B, with a
    // blank, gives a comparison.
    if (IsDigit(c) || (c == '.' && IsDigit(at(m_pos + 1))) || (c == '>' && IsHex(at(m_pos + 1)))) {
        ReadNumber(start);
        return m_tok;
    }
    if (c == '\'' && (m_options & OPT_QUOTE_STRINGS)) {
        ++m_pos;
        ReadQuoted(start, '\'', false);
        return m_tok;
    }
    // Tested ahead of identifiers, which would otherwise take the L as a name.
    if (c == '\'' || (c == 'L' && at(m_pos + 1) == '\'')) {
        const bool wide = c == 'L';
        m_pos += wide ? 2 : 1;
        ReadQuoted(start, '\'', wide);
        return m_tok;
    }
    if (c == '"' || (c == 'L' && at(m_pos + 1) == '"')) {
        const bool wide = c == 'L';
        m_pos += wide ? 2 : 1;
        ReadQuoted(start, '"', wide);
        return m_tok;
    }
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only the letter is consumed, so the @ or * comes out as the next token. V*2 therefore starts
    // with a prefix, not with a symbol called V.
    if ((up == 'G' || up == 'M' || up == 'V') && (at(m_pos + 1) == '@' || at(m_pos + 1) == '*')) {
        ++m_pos;
        m_tok.kind = TokKind::Prefix;
        m_tok.text = std::string(1, up);
        return m_tok;
    }
    if (IsLetter(c) || c == '_' || c == '$' || c == '.') {
        while (m_pos < n && IsIdentChar(m_line[m_pos])) ++m_pos;
        m_tok.text = m_line.substr(start, m_pos - start);
        // One or two colons are swallowed but left out of the text. This test precedes the keyword
        // check, so a keyword spelling followed by a colon is a label.
        if (at(m_pos) == ':') {
            ++m_pos;
            if (at(m_pos) == ':') ++m_pos;
            m_tok.kind = TokKind::Label;
        } else if (IsKeyword(m_tok.text)) {
            m_tok.kind = TokKind::Keyword;
        } else if (!(m_options & OPT_LABEL_COLON) && first && start == 0) {
            m_tok.kind = TokKind::Label;
        } else {
            m_tok.kind = TokKind::Identifier;
        }
        return m_tok;
    }
    for (const char* op : kOperators) {
        std::size_t len = std::char_traits<char>::length(op);
        if (m_line.compare(m_pos, len, op) == 0) {
            m_pos += len;
            m_tok.kind = TokKind::Operator;
            m_tok.text = op;
            return m_tok;
        }
    }
    // Consuming the unknown character guarantees progress for callers that loop until End.
    ++m_pos;
    m_tok.kind = TokKind::Other;
    m_tok.text = std::string(1, c);
    return m_tok;
}

// Scans from m_pos, that is, after the current token, and changes nothing when no < follows, so
// the caller can still use Next. Without a closing > the name extends to the end of the line.
bool CLexer::ReadAngleName(std::string& name) {
    std::size_t p = m_pos;
    while (p < m_line.size() && IsBlank(m_line[p])) ++p;
    if (p >= m_line.size() || m_line[p] != '<') return false;
    std::size_t end = m_line.find('>', p + 1);
    if (end == std::string::npos) end = m_line.size();
    name = m_line.substr(p + 1, end - p - 1);
    m_pos = end < m_line.size() ? end + 1 : end;
    m_tok = Token{};
    m_tok.kind = TokKind::FileName;
    m_tok.text = name;
    m_tok.pos = static_cast<int>(p) + 1;
    ++m_count;
    return true;
}

}  // namespace morsk
