#pragma once
// "Peek argument 1" to "3" of the Disassembly window: the operands of a row's instruction
// as its "Disassembly" text shows them, for a watch on one of them.
#include <string>

// Operand n (1 to 3) of an instruction text: the mnemonic ends at the first blank or tab;
// the rest splits at commas, the third operand taking everything after the second comma.
// Leading blanks go, trailing ones stay.  Empty when the instruction has no such operand.
std::string PeekArgument(const std::string& disassembly, int n);
