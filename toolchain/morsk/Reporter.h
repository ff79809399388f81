#pragma once
// Framed error and warning reports on the standard error stream, with the French message
// table.  The texts are written as UTF-8.
#include <string>

namespace morsk {

class CMorsk;

// A message argument: a number of the message table, a text, or nothing.
class CMessage {
public:
    CMessage() = default;
    CMessage(int number) : m_number(number), m_isNumber(true) {}
    CMessage(const char* text) : m_text(text) {}
    CMessage(std::string text) : m_text(std::move(text)) {}
    std::string Text() const;

private:
    int m_number = 0;
    bool m_isNumber = false;
    std::string m_text;
};

class CReporter {
public:
    explicit CReporter(CMorsk& m) : m(m) {}
    void Error(const CMessage& message, const CMessage& detail = {});
    void Warning(const CMessage& message, const CMessage& detail = {});
    // An expression nested beyond kMaxNesting: an error like the others.
    void TooDeep();
    void ResetCounters() { m_errors = m_warnings = 0; }
    // Errors of the whole run, which the counters of each pass do not keep.
    int RunErrors() const { return m_runErrors; }
    int Errors() const { return m_errors; }
    int Warnings() const { return m_warnings; }

    // "Erreur de syntaxe, %s absent, %s insere": not framed and not counted in the pass,
    // which goes on as if the token were there; the run still ends as one with an error.
    void MissingToken(const std::string& text);

private:
    void Report(const char* kind, const CMessage& message, const CMessage& detail);

    CMorsk& m;
    int m_errors = 0;
    int m_warnings = 0;
    int m_runErrors = 0;
};

}  // namespace morsk
