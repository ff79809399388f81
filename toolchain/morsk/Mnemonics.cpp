/*
 * Turns a word of source text into its code, operand class and section. The constructor copies a
 * constant table, grouped by kind for reading, into a vector and sorts it; Find then does a binary
 * search there and walks the entries of equal name until one fits the section asked for. The sort
 * and the search share one comparison, and they must go on doing so, since a binary search is only
 * valid on data ordered by the same rule. Nothing changes the vector after construction.
 */
#include "toolchain/morsk/Mnemonics.h"

#include <algorithm>

#include "toolchain/morsk/MorskTypes.h"

namespace morsk {

namespace {

// Rows may be added in any order, because the constructor sorts a copy; only rows of equal name
// keep their relative order. A code has meaning only together with its section and class: 0x00 is
// RTN in section 1 and HTEX in section 2, while LOOP and FEND share 0xFB and differ by class
// alone. Synonyms are separate rows with the same code, as MPY and MUL. A two-operand word
// instruction has the code of its byte form plus one: ADD is 0xA0 and DADD 0xA1.
const Mnemonic kTable[] = {
    // directives
    {"aorg", D_AORG, C_DIRECTIVE, 0}, {"rorg", D_RORG, C_DIRECTIVE, 0}, {"dorg", D_DORG, C_DIRECTIVE, 0},
    {"pseg", D_PSEG, C_DIRECTIVE, 0}, {"dseg", D_DSEG, C_DIRECTIVE, 0}, {"cseg", D_CSEG, C_DIRECTIVE, 0},
    {"pend", D_PEND, C_DIRECTIVE, 0}, {"dend", D_DEND, C_DIRECTIVE, 0}, {"cend", D_CEND, C_DIRECTIVE, 0},
    {"bss", D_BSS, C_DIRECTIVE, 0},   {"bes", D_BES, C_DIRECTIVE, 0},   {"fbss", D_FBSS, C_DIRECTIVE, 0},
    {"fbes", D_FBES, C_DIRECTIVE, 0}, {"even", D_EVEN, C_DIRECTIVE, 0}, {"odd", D_ODD, C_DIRECTIVE, 0},
    {"byte", D_BYTE, C_DIRECTIVE, 0}, {"data", D_DATA, C_DIRECTIVE, 0}, {"text", D_TEXT, C_DIRECTIVE, 0},
    {"stri", D_STRI, C_DIRECTIVE, 0}, {"strin", D_STRI, C_DIRECTIVE, 0}, {"string", D_STRI, C_DIRECTIVE, 0},
    {"def", D_DEF, C_DIRECTIVE, 0},   {"ref", D_REF, C_DIRECTIVE, 0},   {"sref", D_SREF, C_DIRECTIVE, 0},
    {"load", D_LOAD, C_DIRECTIVE, 0}, {"equ", D_EQU, C_DIRECTIVE, 0},   {"dxop", D_DXOP, C_DIRECTIVE, 0},
    {"idt", D_IDT, C_DIRECTIVE, 0},   {"end", D_END, C_DIRECTIVE, 0},   {"copy", D_COPY, C_DIRECTIVE, 0},
    {"bias", D_BIAS, C_DIRECTIVE, 0}, {"list", D_LIST, C_DIRECTIVE, 0}, {"unl", D_UNL, C_DIRECTIVE, 0},
    {"page", D_PAGE, C_DIRECTIVE, 0}, {"titl", D_TITL, C_DIRECTIVE, 0},
    // two-operand byte
    {"ADD", 0xA0, C_TWO_BYTE, 1}, {"AND", 0xB0, C_TWO_BYTE, 1}, {"DIV", 0xAC, C_TWO_BYTE, 1},
    {"EX", 0xC0, C_TWO_BYTE, 1},  {"MPY", 0xA8, C_TWO_BYTE, 1}, {"MUL", 0xA8, C_TWO_BYTE, 1},
    {"OR", 0xB4, C_TWO_BYTE, 1},  {"ST", 0xBC, C_TWO_BYTE, 1},  {"SUB", 0xA4, C_TWO_BYTE, 1},
    {"XOR", 0xB8, C_TWO_BYTE, 1}, {"SLA", 0xE0, C_TWO_BYTE, 1}, {"SLL", 0xE0, C_TWO_BYTE, 1},
    {"SRA", 0xDC, C_TWO_BYTE, 1}, {"SRC", 0xE8, C_TWO_BYTE, 1}, {"SRL", 0xE4, C_TWO_BYTE, 1},
    {"SWGR", 0xF8, C_TWO_BYTE, 1}, {"IO", 0xF4, C_TWO_BYTE, 1}, {"CEQ", 0xD4, C_TWO_BYTE, 1},
    {"CGT", 0xCC, C_TWO_BYTE, 1}, {"CGE", 0xD0, C_TWO_BYTE, 1}, {"CGTE", 0xD0, C_TWO_BYTE, 1},
    {"CH", 0xC4, C_TWO_BYTE, 1},  {"CHE", 0xC8, C_TWO_BYTE, 1}, {"CLOG", 0xD8, C_TWO_BYTE, 1},
    {"COIN", 0xEC, C_TWO_BYTE, 1}, {"COINC", 0xEC, C_TWO_BYTE, 1},
    // two-operand word
    {"DADD", 0xA1, C_TWO_WORD, 1}, {"DAND", 0xB1, C_TWO_WORD, 1}, {"DDIV", 0xAD, C_TWO_WORD, 1},
    {"DEX", 0xC1, C_TWO_WORD, 1},  {"DMPY", 0xA9, C_TWO_WORD, 1}, {"DMUL", 0xA9, C_TWO_WORD, 1},
    {"DOR", 0xB5, C_TWO_WORD, 1},  {"DST", 0xBD, C_TWO_WORD, 1},  {"DSUB", 0xA5, C_TWO_WORD, 1},
    {"DXOR", 0xB9, C_TWO_WORD, 1}, {"DSLA", 0xE1, C_TWO_WORD, 1}, {"DSLL", 0xE1, C_TWO_WORD, 1},
    {"DSRA", 0xDD, C_TWO_WORD, 1}, {"DSRC", 0xE9, C_TWO_WORD, 1}, {"DSRL", 0xE5, C_TWO_WORD, 1},
    {"DCEQ", 0xD5, C_TWO_WORD, 1}, {"DCGT", 0xCD, C_TWO_WORD, 1}, {"DCGE", 0xD1, C_TWO_WORD, 1},
    {"DCGTE", 0xD1, C_TWO_WORD, 1}, {"DCH", 0xC5, C_TWO_WORD, 1}, {"DCHE", 0xC9, C_TWO_WORD, 1},
    {"DCLOG", 0xD9, C_TWO_WORD, 1},
    // one operand
    {"ABS", 0x80, C_ONE, 1},  {"DABS", 0x81, C_ONE, 1},  {"NEG", 0x82, C_ONE, 1},  {"DNEG", 0x83, C_ONE, 1},
    {"INV", 0x84, C_ONE, 1},  {"DINV", 0x85, C_ONE, 1},  {"CLR", 0x86, C_ONE, 1},  {"DCLR", 0x87, C_ONE, 1},
    {"FETC", 0x88, C_ONE, 1}, {"DFETC", 0x89, C_ONE, 1}, {"CASE", 0x8A, C_ONE, 1}, {"DCASE", 0x8B, C_ONE, 1},
    {"PUSH", 0x8C, C_ONE, 1}, {"CZ", 0x8E, C_ONE, 1},    {"DCZ", 0x8F, C_ONE, 1},  {"INC", 0x90, C_ONE, 1},
    {"DINC", 0x91, C_ONE, 1}, {"DEC", 0x92, C_ONE, 1},   {"DDEC", 0x93, C_ONE, 1}, {"INCT", 0x94, C_ONE, 1},
    {"DINCT", 0x95, C_ONE, 1}, {"DECT", 0x96, C_ONE, 1}, {"DDECT", 0x97, C_ONE, 1},
    // immediate byte
    {"RAND", 0x02, C_IMM_BYTE, 1}, {"BACK", 0x04, C_IMM_BYTE, 1}, {"BIAS", 0x04, C_IMM_BYTE, 1},
    {"ALL", 0x07, C_IMM_BYTE, 1},  {"PARS", 0x0E, C_IMM_BYTE, 1}, {"PARSE", 0x0E, C_IMM_BYTE, 1},
    {"XML", 0x0F, C_IMM_BYTE, 1},
    // no operand
    {"RTN", 0x00, C_NONE, 1},  {"RTNC", 0x01, C_NONE, 1}, {"SCAN", 0x03, C_NONE, 1}, {"H", 0x09, C_NONE, 1},
    {"HI", 0x09, C_NONE, 1},   {"HIGH", 0x09, C_NONE, 1}, {"GT", 0x0A, C_NONE, 1},   {"EXIT", 0x0B, C_NONE, 1},
    {"CAR", 0x0C, C_NONE, 1},  {"CARR", 0x0C, C_NONE, 1}, {"CARRY", 0x0C, C_NONE, 1}, {"OV", 0x0D, C_NONE, 1},
    {"OVF", 0x0D, C_NONE, 1},  {"CONT", 0x10, C_NONE, 1}, {"EXEC", 0x11, C_NONE, 1}, {"RTB", 0x12, C_NONE, 1},
    {"RTNB", 0x12, C_NONE, 1}, {"RTGR", 0x13, C_NONE, 1},
    // branches, calls, block move, screen format
    {"BR", 0x40, C_BRANCH, 1}, {"BS", 0x60, C_BRANCH, 1}, {"B", 0x05, C_CALL, 1}, {"CALL", 0x06, C_CALL, 1},
    {"MOVE", 0x20, C_MOVE, 1}, {"FMT", 0x08, C_FMT, 1},
    // screen-format words
    {"HSTR", 0x00, C_F_HTEX, 2}, {"HTEX", 0x00, C_F_HTEX, 2}, {"VTEX", 0x20, C_F_VTEX, 2},
    {"HCHA", 0x40, C_F_CHA, 2},  {"VCHA", 0x60, C_F_CHA, 2},  {"COL", 0x80, C_F_COL, 2},
    {"ICOL", 0x80, C_F_ICOL, 2}, {"ROW", 0xA0, C_F_ROW, 2},   {"IROW", 0xA0, C_F_ICOL, 2},
    {"FOR", 0xC0, C_F_FOR, 2},   {"RPTB", 0xC0, C_F_FOR, 2},  {"LOOP", 0xFB, C_F_LOOP, 2},
    {"NEXT", 0xFB, C_F_LOOP, 2}, {"FEND", 0xFB, C_F_FEND, 2}, {"SCRO", 0xFC, C_F_SCRO, 2},
    {"TPOS", 0x01, C_F_IGNORED, 2}, {"TCOL", 0x02, C_F_IGNORED, 2}, {"TROW", 0x03, C_F_IGNORED, 2},
};

// Returns -1, 0 or 1. Only the letters a to z are folded, so the order does not depend on the
// locale.
int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        // A string that ends first meets its zero byte here and sorts before the longer one:
        // "strin" against "STRING" compares 0 with G and gives -1. Neither string is therefore
        // read beyond its end.
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

}  // namespace

CMnemonicTable::CMnemonicTable() : m_sorted(std::begin(kTable), std::end(kTable)) {
    // stable, so that the BIAS directive stays before the instruction of that name
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [](const Mnemonic& a, const Mnemonic& b) { return CompareNoCase(a.name, b.name) < 0; });
}

// The result points into the table, so it must not outlive it. A directive is found whatever the
// section, whereas FOR, a section 2 word, gives null when section 1 is asked for.
const Mnemonic* CMnemonicTable::Find(const std::string& name, int section) const {
    // Lands on the first entry not less than the name, which may be another name or the end, hence
    // both tests in the loop below.
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), name, [](const Mnemonic& m, const std::string& n) {
        return CompareNoCase(m.name, n.c_str()) < 0;
    });
    // Equal names are adjacent after the sort, so the walk stops at the first different one. For
    // "bias" the directive comes first and, being of section 0, is returned in every section.
    for (; it != m_sorted.end() && CompareNoCase(it->name, name.c_str()) == 0; ++it)
        if (it->section == 0 || it->section == section) return &*it;
    return nullptr;
}

}  // namespace morsk
