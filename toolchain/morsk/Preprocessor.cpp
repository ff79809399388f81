/*
 * Reads logical lines, obeys the directives among them and hands the remaining ones on with their
 * macros replaced. NextLine drives it: it starts the shared lexer on a line, and the directive
 * handlers read on from just after the keyword, so they depend on the lexer's position. Two
 * counters carry the conditional state from line to line: m_depth counts the open groups, m_active
 * those whose current branch is live, and text is skipped while m_active is the smaller.
 * Conditions are evaluated by recursive descent over the same lexer, one token ahead, while
 * substitution scans with a lexer of its own.
 */
#include "toolchain/morsk/Preprocessor.h"

#include <cstdlib>

#include "toolchain/morsk/Morsk.h"

namespace morsk {

namespace {

constexpr std::size_t kMaxExpandedLine = 65535;

// The cast keeps bytes above 127, as in UTF-8 accents, from turning negative where char is signed
// and passing for blanks.
bool Below(char c) { return static_cast<unsigned char>(c) < '!'; }

// These keywords must be obeyed even in a skipped branch, or a nested .endif there would close the
// wrong group.
bool IsConditional(const std::string& k) {
    for (const char* c : {".ifdef", ".ifndef", ".if", ".elifdef", ".elifndef", ".elif", ".else", ".endif"})
        if (EqualNoCase(k, c)) return true;
    return false;
}


}  // namespace

void CPreprocessor::DefinePredefined() {
    m.m_macros.Define("GPL", std::string("1"));
    m.m_macros.Define("CPU", std::string("GPL"));
}

bool CPreprocessor::NextLine(std::string& line) {
    for (;;) {
        std::string raw;
        if (!m.m_reader.ReadLogicalLine(raw)) return false;
        while (!raw.empty() && Below(raw.back())) raw.pop_back();
        // Set before any directive runs, so that an error in one is reported with the line as it
        // was read.
        m.m_line = raw;
        std::size_t start = 0;
        while (start < raw.size() && Below(raw[start])) ++start;
        // A blank line is handed on at once, before the test for skipping, so it reaches the
        // caller from a skipped branch too.
        if (start == raw.size()) {
            line = raw;
            return true;
        }
        CLexer& lx = m.m_lexer;
        lx.Start(raw, m.m_options);
        lx.SetPos(start);
        const Token& t = lx.NextNonBlank();
        // After a false .if, for example, m_depth is 1 and m_active 0.
        const bool skipping = m_active < m_depth;
        if (t.kind == TokKind::Keyword) {
            const std::string keyword = t.text;
            if (IsConditional(keyword)) {
                Directive(keyword, skipping);
                continue;
            }
            if (skipping) continue;
            // A keyword that Directive does not take falls through and goes to the assembler like
            // any other line.
            if (Directive(keyword, false)) continue;
        } else if (skipping) {
            continue;
        }
        // Directives never get here: names after .ifdef or .define are read unexpanded, and a
        // macro inside a defined value is expanded only where that value is used.
        Substitute(raw);
        m.m_line = raw;
        line = raw;
        return true;
    }
}

// Each value is put into the line and scanned again from its first character, so macros inside it
// are expanded too. The list of open expansions stops endless recursion: with A defined as B+1 and
// B as A, the identifier A becomes B+1, then A+1, and there the inner A stays because it lies
// within the text of A.
void CPreprocessor::Substitute(std::string& line) {
    struct Expansion {
        std::string name;
        std::size_t end;
    };
    std::vector<Expansion> open;
    CLexer lx;
    lx.Start(line, m.m_options);
    for (;;) {
        const Token& t = lx.Next();
        if (t.kind == TokKind::End || t.kind == TokKind::Comment) break;
        const std::size_t begin = static_cast<std::size_t>(t.pos - 1);
        const std::size_t end = lx.Pos();
        while (!open.empty() && begin >= open.back().end) open.pop_back();
        if (t.kind != TokKind::Identifier) continue;
        const CMacroTable::Entry* macro = m.m_macros.Get(t.text);
        if (!macro) continue;
        bool recursive = false;
        // The whole chain is searched, not just the innermost expansion, since a macro may come
        // back to itself through others.
        for (const Expansion& e : open)
            if (EqualNoCase(e.name, t.text)) recursive = true;
        if (recursive) continue;
        const std::string value = macro->value.value_or("");
        const std::string name = t.text;
        // Macros that each name others twice double the line at every level.
        if (line.size() - (end - begin) + value.size() > kMaxExpandedLine) {
            // The line stays as far as it was expanded, and NextLine still hands it on.
            m.m_reporter.Error("Ligne trop longue apres substitution des macros");
            return;
        }
        line.replace(begin, end - begin, value);
        // The replaced token starts inside every expansion still open, so their ends move by the
        // change in length. Adding before subtracting keeps the unsigned sum from dipping below
        // zero when the value is shorter than the name.
        for (Expansion& e : open) e.end = e.end + value.size() - (end - begin);
        open.push_back({name, begin + value.size()});
        // The lexer scans its own text, which must match the changed line before the position is
        // set back to the start of the value.
        lx.MutableLine() = line;
        lx.SetPos(begin);
    }
}

bool CPreprocessor::MacroName(std::string& name) {
    const Token& t = m.m_lexer.NextNonBlank();
    if (t.kind != TokKind::Identifier) {
        m.m_reporter.Error(1);
        return false;
    }
    name = t.text;
    return true;
}

// m_active rises only when the enclosing groups are all live. A group opened inside a skipped
// branch therefore lies at least two below m_depth, and NextBranch can never turn it on.
void CPreprocessor::OpenGroup(bool condition) {
    if (m_active == m_depth && condition) ++m_active;
    ++m_depth;
    m_taken.push_back(m_active == m_depth);
}

// For .if 0, .elif 1, .else the pair of m_depth and m_active goes from 1,0 to 1,1 and back to 1,0.
// The taken mark then keeps later branches of the group shut.
void CPreprocessor::NextBranch(bool condition) {
    if (m_depth == m_active) {
        // the branch that ends was taken: the rest of the group is skipped
        --m_active;
    } else if (m_depth == m_active + 1 && !m_taken.back() && condition) {
        ++m_active;
        m_taken.back() = true;
    }
}

// Gives true when the keyword has been dealt with here, also when that ended in an error. The
// skipping flag matters to the opening directives; the later ones of a group judge by the
// counters.
bool CPreprocessor::Directive(const std::string& k, bool skipping) {
    auto is = [&](const char* name) { return EqualNoCase(k, name); };
    // A condition is only read when it can decide something: lines of a skipped
    // branch give no errors.
    const bool opens = !skipping;
    if (is(".if")) {
        bool cond = false;
        if (opens) {
            Advance();
            cond = Expression() != 0;
        }
        OpenGroup(cond);
    } else if (is(".ifdef") || is(".ifndef")) {
        bool cond = false;
        if (opens) {
            std::string name;
            bool exists = MacroName(name) && m.m_macros.Exists(name);
            cond = is(".ifdef") ? exists : !exists;
        }
        OpenGroup(cond);
    } else if (is(".elif") || is(".elifdef") || is(".elifndef")) {
        if (m_depth == 0) {
            m.m_reporter.Error(10);
            return true;
        }
        bool cond = false;
        // The condition is read only if the enclosing groups are live and no branch was taken
        // before. After .if 1, an undefined name in .elif thus raises no error.
        if (m_depth == m_active + 1 && !m_taken.back()) {
            if (is(".elif")) {
                Advance();
                cond = Expression() != 0;
            } else {
                std::string name;
                bool exists = MacroName(name) && m.m_macros.Exists(name);
                cond = is(".elifdef") ? exists : !exists;
            }
        }
        NextBranch(cond);
    } else if (is(".else")) {
        if (m_depth == 0) {
            m.m_reporter.Error(10);
            return true;
        }
        NextBranch(true);
    } else if (is(".endif")) {
        if (m_depth == 0) {
            m.m_reporter.Error(10);
            return true;
        }
        --m_depth;
        // Leaving a live branch lowers both counters; leaving a skipped one lowers m_depth alone,
        // so 2,1 becomes 1,1 and the enclosing text resumes. m_taken holds one mark per open group
        // and must shrink with m_depth.
        if (m_active > m_depth) m_active = m_depth;
        m_taken.pop_back();
    } else if (is(".include")) {
        Include();
    } else if (is(".define")) {
        Define();
    } else if (is(".undef")) {
        std::string name;
        if (MacroName(name)) m.m_macros.Remove(name);
    } else if (is(".error")) {
        // Without a string the error is still reported and counted, only with an empty message.
        const Token& t = m.m_lexer.NextNonBlank();
        if (t.kind == TokKind::String)
            m.m_reporter.Error(t.text, std::string());
        else
            m.m_reporter.Error(std::string(), std::string());
    } else if (is(".warning")) {
        const Token& t = m.m_lexer.NextNonBlank();
        // Written straight to the error stream, so it does not enter the reporter's count of
        // warnings.
        m.m_err << "Warning : " << (t.kind == TokKind::String ? t.text : std::string()) << "\n\n";
    } else if (is(".end") || is(".import") || is(".pragma") || is(".ident") || is(".title") || is(".list") ||
               is(".page")) {
        // accepted and ignored
    } else {
        return false;  // .line and .defined go on to the assembler
    }
    return true;
}

void CPreprocessor::Include() {
    CLexer& lx = m.m_lexer;
    std::string name;
    if (lx.ReadAngleName(name)) {
        m.m_err << "Include : " << name << "\n";
        const bool asGiven = (!name.empty() && (name[0] == '\\' || name[0] == '/')) || name.rfind(".\\", 0) == 0 ||
                             name.rfind("./", 0) == 0 || (name.size() > 1 && name[1] == '/');
        if (asGiven) {
            PushInclude(name);
            return;
        }
        // The first folder in list order that has the file wins. Folder and name are joined as
        // they stand, with no separator put between them.
        for (const std::string& dir : m.m_includeDirs) {
            const std::string path = dir + name;
            if (m.m_reader.Exists(path)) {
                PushInclude(path);
                return;
            }
        }
        m.m_reporter.Error(9, name);
        return;
    }
    const Token& t = lx.NextNonBlank();
    if (t.kind != TokKind::String && t.kind != TokKind::Identifier) {
        m.m_reporter.Error(8);
        return;
    }
    name = t.text;
    m.m_err << "Include : " << name << "\n";
    // A name without angle brackets is opened as written; the include folders are not searched.
    PushInclude(name);
}

void CPreprocessor::PushInclude(const std::string& name) {
    CSourceReader& reader = m.m_reader;
    if (!reader.Full()) {
        reader.Push(name);
        return;
    }
    // The report must come before CloseAll, because it lists the positions of the files that are
    // still open.
    m.m_reporter.Error("Trop de fichiers imbriques (" + std::to_string(reader.Depth()) + " ouverts), ne peut inclure :",
                       name);
    // A file that includes itself more than once would be read again for every way down
    // to the limit.
    reader.CloseAll();
}

void CPreprocessor::Define() {
    std::string name;
    if (!MacroName(name)) return;
    // The value is cut from the text of the line rather than built from tokens, so its inner
    // spacing survives: "4 + 4 ; size" is stored as "4 + 4". Nothing after the name gives an empty
    // value.
    const std::string& line = m.m_lexer.Line();
    std::size_t p = m.m_lexer.Pos();
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    std::size_t end = line.find(';', p);
    std::string value = line.substr(p, end == std::string::npos ? std::string::npos : end - p);
    while (!value.empty() && Below(value.back())) value.pop_back();
    if (m.m_macros.Define(name, value)) m.m_reporter.Error(12, name);
}

void CPreprocessor::Advance() { m.m_lexer.NextNonBlank(); }

// The caller must have advanced to the first token of the condition, since the levels look at the
// current token before they read on.
std::int32_t CPreprocessor::Expression() {
    m_nesting = 0;
    m_tooDeep = false;
    return Level(0);
}

// The flag makes each pending level return 0 without reading further, so one condition gives this
// error once.
std::int32_t CPreprocessor::GiveUp() {
    m_tooDeep = true;
    m.m_reporter.TooDeep();
    return 0;
}

// Operands come from the next tighter level, and the loop joins equal operators from the left. In
// 2+3*4 the level of + holds 2 and gets 12 from the level of *, giving 14; 10-4-3 gives 3.
std::int32_t CPreprocessor::Level(int level) {
    if (level >= static_cast<int>(std::size(kBinaryLevels))) return Unary();
    std::int32_t left = Level(level + 1);
    for (;;) {
        if (m_tooDeep) return 0;
        const Token& t = m.m_lexer.Cur();
        if (t.kind != TokKind::Operator) return left;
        std::string op;
        // Rows of the table with fewer than four operators are padded with empty entries, which
        // must not match.
        for (std::string_view o : kBinaryLevels[static_cast<std::size_t>(level)])
            if (!o.empty() && t.text == o) op = o;
        if (op.empty()) return left;
        Advance();
        std::int32_t right = Level(level + 1);
        if (m_tooDeep) return 0;
        // Unsigned arithmetic wraps where signed overflow would be undefined: 2147483647+1 gives
        // -2147483648. Shift counts use their low five bits, so 1<<33 is 2.
        const auto l = static_cast<std::uint32_t>(left), r = static_cast<std::uint32_t>(right);
        // The logical operators give an operand, not 1: 0||5 is 5 and 3&&7 is 7. Both sides have
        // been evaluated by now, so 1||1/0 still reports the division.
        if (op == "||") left = left != 0 ? left : right;
        else if (op == "&&") left = left == 0 ? 0 : right;
        else if (op == "|") left = static_cast<std::int32_t>(l | r);
        else if (op == "^") left = static_cast<std::int32_t>(l ^ r);
        else if (op == "&") left = static_cast<std::int32_t>(l & r);
        else if (op == "==") left = left == right;
        else if (op == "!=") left = left != right;
        else if (op == "<") left = left < right;
        else if (op == ">") left = left > right;
        else if (op == "<=") left = left <= right;
        else if (op == ">=") left = left >= right;
        else if (op == "<<") left = static_cast<std::int32_t>(l << (r & 31));
        else if (op == ">>") left = left >> (r & 31);
        else if (op == "+") left = static_cast<std::int32_t>(l + r);
        else if (op == "-") left = static_cast<std::int32_t>(l - r);
        else if (op == "*") left = static_cast<std::int32_t>(l * r);
        else {
            if (right == 0) {
                m.m_reporter.Error("Division par zero");
                left = 0;
            } else if (right == -1) {
                // Dividing the smallest integer by -1 overflows and can trap, so the quotient is a
                // wrapping negation and the remainder is 0.
                left = static_cast<std::int32_t>(op == "/" ? 0u - l : 0u);
            } else {
                left = op == "/" ? left / right : left % right;
            }
        }
    }
}

std::int32_t CPreprocessor::Unary() {
    const Token& t = m.m_lexer.Cur();
    if (t.kind == TokKind::Operator && (t.text == "-" || t.text == "+" || t.text == "~" || t.text == "!")) {
        const std::string op = t.text;
        Advance();
        // Lives until this call returns and so counts the operators and parentheses open around
        // the operand; the 257th gives up.
        const CNesting nesting(m_nesting);
        if (nesting.TooDeep()) return GiveUp();
        const auto v = static_cast<std::uint32_t>(Unary());
        if (m_tooDeep) return 0;
        if (op == "-") return static_cast<std::int32_t>(0u - v);
        if (op == "~") return static_cast<std::int32_t>(~v);
        if (op == "!") return v == 0;
        return static_cast<std::int32_t>(v);
    }
    return Primary();
}

// On success the current token is the one after the operand, which is where Level looks for an
// operator.
std::int32_t CPreprocessor::Primary() {
    CLexer& lx = m.m_lexer;
    const Token t = lx.Cur();
    if (t.kind == TokKind::Number) {
        Advance();
        return t.value;
    }
    if (lx.IsOp("(")) {
        Advance();
        const CNesting nesting(m_nesting);
        if (nesting.TooDeep()) return GiveUp();
        std::int32_t v = Level(0);
        if (m_tooDeep) return 0;
        if (lx.IsOp(")"))
            Advance();
        else
            m.m_reporter.MissingToken(")");
        return v;
    }
    if (t.kind == TokKind::Keyword && EqualNoCase(t.text, ".defined")) {
        Advance();
        // The parentheses are optional, and the name is looked up without being expanded.
        bool paren = lx.IsOp("(");
        if (paren) Advance();
        std::int32_t v = 0;
        if (lx.Cur().kind == TokKind::Identifier) {
            v = m.m_macros.Exists(lx.Cur().text) ? 1 : 0;
            Advance();
        } else {
            m.m_reporter.Error(1);
        }
        if (paren) {
            if (lx.IsOp(")"))
                Advance();
            else
                m.m_reporter.MissingToken(")");
        }
        return v;
    }
    if (t.kind == TokKind::Identifier) {
        Advance();
        const CMacroTable::Entry* macro = m.m_macros.Get(t.text);
        if (!macro) {
            m.m_reporter.Error(3);
            return 0;
        }
        const std::string value = macro->value.value_or("");
        // The value is not evaluated as an expression: it must begin with a digit, and strtol
        // reads decimal digits up to the first other character, so 12+3 counts as 12. After error
        // 2 the evaluation still goes on with what strtol gives.
        if (value.empty() || value[0] < '0' || value[0] > '9') m.m_reporter.Error(2);
        return static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10));
    }
    m.m_reporter.Error(4);
    return 0;
}

}  // namespace morsk
