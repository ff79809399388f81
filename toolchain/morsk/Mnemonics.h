#pragma once
// The mnemonic table: directives, GPL instructions and screen-format words, sorted by
// name without regard to case and searched by section.
#include <cstdint>
#include <string>
#include <vector>

namespace morsk {

enum MnemonicClass : std::uint16_t {
    C_DIRECTIVE,
    C_TWO_BYTE,
    C_TWO_WORD,
    C_ONE,
    C_IMM_BYTE,
    C_NONE,
    C_BRANCH,
    C_CALL,
    C_MOVE,
    C_FMT,
    // screen-format words
    C_F_FEND,
    C_F_HTEX,  // HTEX, HSTR
    C_F_VTEX,
    C_F_CHA,   // HCHA, VCHA
    C_F_FOR,
    C_F_LOOP,
    C_F_COL,
    C_F_ROW,
    C_F_ICOL,  // ICOL, IROW
    C_F_SCRO,
    C_F_IGNORED,
};

// Directive codes (the code of a section 0 entry).
enum Directive : std::uint16_t {
    D_AORG, D_RORG, D_DORG, D_PSEG, D_DSEG, D_CSEG, D_PEND, D_DEND, D_CEND, D_BSS, D_BES,
    D_FBSS, D_FBES, D_EVEN, D_ODD, D_BYTE, D_DATA, D_TEXT, D_STRI, D_DEF, D_REF, D_SREF,
    D_LOAD, D_EQU, D_DXOP, D_IDT, D_END, D_COPY, D_BIAS, D_LIST, D_UNL, D_PAGE, D_TITL,
};

struct Mnemonic {
    const char* name;
    std::uint16_t code;
    std::uint16_t cls;
    std::uint8_t section;  // 0 directives, 1 instructions, 2 screen-format words
};

class CMnemonicTable {
public:
    CMnemonicTable();
    // The first entry of section 0 or of the current section with that name, or null.
    const Mnemonic* Find(const std::string& name, int section) const;
    const std::vector<Mnemonic>& Entries() const { return m_sorted; }

private:
    std::vector<Mnemonic> m_sorted;
};

}  // namespace morsk
