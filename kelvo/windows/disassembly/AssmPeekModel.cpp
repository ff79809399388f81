/*
 * Cuts one operand out of a line of disassembly by cutting at blanks and commas, without parsing
 * the instruction.
 */
#include "kelvo/windows/disassembly/AssmPeekModel.h"

namespace {

std::string SkipBlanks(const std::string& s, std::size_t from) {
    const std::size_t at = s.find_first_not_of(" \t", from);
    return at == std::string::npos ? std::string() : s.substr(at);
}

}  // namespace

std::string PeekArgument(const std::string& disassembly, int n) {
    if (n < 1 || n > 3) return {};
    const std::string text = SkipBlanks(disassembly, 0);
    const std::size_t end = text.find_first_of(" \t");
    if (end == std::string::npos) return {};
    std::string rest = SkipBlanks(text, end);
    for (int i = 1; i < n; ++i) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string::npos) return {};
        rest = SkipBlanks(rest, comma + 1);
    }
    // Here just the third keeps its commas: "X A,B,C,D" gives "B" for 2 and "C,D" for 3.
    if (n < 3) rest = rest.substr(0, rest.find(','));
    return rest;
}
