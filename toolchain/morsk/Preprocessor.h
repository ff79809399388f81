#pragma once
// Turns the logical lines of the source into assembler lines: executes the preprocessor
// directives, skips the branches not taken and substitutes macros.
#include <cstdint>
#include <string>
#include <vector>

namespace morsk {

class CMorsk;

class CPreprocessor {
public:
    explicit CPreprocessor(CMorsk& m) : m(m) {}
    // The next line for the assembler, after substitution; false when the input has ended.
    bool NextLine(std::string& line);
    void DefinePredefined();
    // Replaces every macro in the line; a macro is not expanded again inside its own text.
    void Substitute(std::string& line);

    // Opens an included or copied file on top of the source.  On a full stack that is an
    // error, and the pass reads no further: each of the files may include again.
    void PushInclude(const std::string& name);

    int Depth() const { return m_depth; }
    int Active() const { return m_active; }

private:
    bool Directive(const std::string& keyword, bool skipping);
    void Include();
    void Define();
    bool MacroName(std::string& name);
    std::int32_t Expression();
    std::int32_t Level(int level);
    std::int32_t Unary();
    std::int32_t Primary();
    // Reports a condition nested too deeply; the evaluation ends with 0.
    std::int32_t GiveUp();
    void Advance();
    void OpenGroup(bool condition);
    void NextBranch(bool condition);

    CMorsk& m;
    // The counters and the taken marks live for the whole run, across passes and sources.
    int m_depth = 0;
    int m_active = 0;
    std::vector<bool> m_taken;  // per open group: a branch of it has been taken
    // The condition being read: parentheses and unary operators open around the current
    // token, and whether it went deeper than allowed (it is then given up).
    int m_nesting = 0;
    bool m_tooDeep = false;
};

}  // namespace morsk
