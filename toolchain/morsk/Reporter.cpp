/*
 * Turns message numbers or texts into framed reports that show where the reader stands and which
 * line is being worked on. Error and Warning share Report and then raise their counters. Errors
 * are counted twice, once for the pass, which ResetCounters clears, and once for the whole run,
 * which it leaves alone.
 */
#include "toolchain/morsk/Reporter.h"

#include "toolchain/morsk/Morsk.h"

namespace morsk {

namespace {

struct MessageEntry {
    int number;
    const char* text;
};

const MessageEntry kMessages[] = {
    {1, "Identifiant attendu"},
    {2, "Valeur numérique attendue"},
    {3, "Identifiant non definit"},
    {4, "Erreur de syntaxe"},
    {5, "Doit être une constante"},
    {6, "Opération interdite sur REF/DEF"},
    {7, "Symboles dans des segments différents"},
    {8, "Nom de fichier attendu"},
    {9, "Ne peut ouvrir le fichier :"},
    {10, "Directive non attendue"},
    {11, "Symbole définit en LOAD, changé en REF :"},
    {12, "Macro redefinie :"},
    {101, "Symbole redefinit, ignore :"},
    {102, "Definition d'une reference interdit :"},
    {103, "Operateur non reconnu : "},
    {104, "Etiquette absente"},
    {105, "Operande absent ou non constant"},
    {106, "Nombre invalide"},
    {107, "Donnée invalide"},
    {108, ""},
};

// A literal: a string made before main would allocate where running out cannot be reported.
constexpr char kRule[] = "--------------------------------------------------";

}  // namespace

// A number without an entry in the table is shown as its digits, and a message built from nothing
// gives an empty text.
std::string CMessage::Text() const {
    if (!m_isNumber) return m_text;
    for (const MessageEntry& e : kMessages)
        if (e.number == m_number) return e.text;
    return std::to_string(m_number);
}

void CReporter::Report(const char* kind, const CMessage& message, const CMessage& detail) {
    std::string out = std::string(kRule) + "\n";
    // With no source open there is no position to give, and the report starts with the line
    // itself.
    if (m.m_reader.IsOpen()) {
        auto positions = m.m_reader.Positions();
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const std::string name = positions[i].name.empty() ? "<stdin>" : positions[i].name;
            // The first position opens the list and the others follow as includers, as in "In file
            // b:3", then "Included from a:10".
            out += (i == 0 ? "In file " : "\nIncluded from ") + name + ":" + std::to_string(positions[i].line);
        }
        out += ":\n";
    }
    // The preprocessor keeps this line current: as read while directives run, after substitution
    // once the assembler has it.
    out += m.m_line + "\n";
    out += std::string(kind) + " : " + message.Text() + " " + detail.Text() + "\n";
    out += std::string(kRule) + "\n";
    m.m_err << out;
}

void CReporter::Error(const CMessage& message, const CMessage& detail) {
    Report("Erreur", message, detail);
    ++m_errors;
    ++m_runErrors;
}

void CReporter::TooDeep() {
    Error("Expression trop imbriquee, plus de " + std::to_string(kMaxNesting) + " niveaux");
}

void CReporter::Warning(const CMessage& message, const CMessage& detail) {
    // Warnings leave the run's error count untouched.
    Report("Attention", message, detail);
    ++m_warnings;
}

void CReporter::MissingToken(const std::string& text) {
    m.m_err << "Erreur de syntaxe, " << text << " absent, " << text << " insere\n";
    ++m_runErrors;
}

}  // namespace morsk
