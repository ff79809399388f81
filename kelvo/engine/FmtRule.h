#pragma once
// Whether the console's GPL interpreter is inside its FMT screen sub-language, judged from
// its WP, PC and the words of its workspace.  One rule for the GPL menu (simulation) and
// the GPL window (either system): only the word reader differs.
#include <functional>

// readWord gives the word at an address, or a negative number when it cannot be read.
inline bool IsInFmtInterpreter(int wp, int pc, const std::function<int(int)>& readWord) {
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if (wp != 0x83E0) return false;
    if (in(pc, 0x04DE, 0x05A0)) return true;
    // R6 and R11 tell whether a helper routine was called from the FMT interpreter.
    const int r6 = readWord(wp + 12), r11 = readWord(wp + 22);
    if (!in(r6, 0x04DE, 0x05A0) && !in(r11, 0x04DE, 0x05A0)) return false;
    return in(pc, 0x05B8, 0x05C6) || in(pc, 0x0880, 0x08D4) || in(pc, 0x0778, 0x082A);
}
