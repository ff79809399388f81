#pragma once
// How the disassemblers write their text.  The shell fills these from the options
// ("Disassembly" and "DeGpl" pages); the defaults are the options' defaults.  The line
// assemblers read one fixed notation and ignore them.
struct CNotation {
    // TMS9900
    bool m_useR = true;            // "Use R for registers"
    bool m_prefixA = false;        // "Prefix addresses with A"
    bool m_relativeJumps = false;  // "Use $-relative jumps"
    bool m_useRt = false;          // "Use RT"
    bool m_useNop = true;          // "Use NOP"
    // GPL
    bool m_extendedGpl = true;     // "Use extended GPL"
    bool m_alwaysGAt = true;       // "Always use G@ notation"
    bool m_prefixG = false;        // "Prefix addresses with G"

    // The notation the line assembler reads back: bare registers, ">" addresses and
    // absolute jumps, no RT or NOP.
    static CNotation Plain() {
        CNotation n;
        n.m_useR = false;
        n.m_useNop = false;
        return n;
    }
};
