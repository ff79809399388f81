#pragma once
// GPL line assembler: one line of GPL text, a GPL instruction or an FMT sub-instruction,
// into its bytes.  It reads back what the GPL disassembler writes, except the extended
// "XG-" names, MOVE's one-byte source, and quotes around strings (single quotes become
// part of the string: strings are written between double quotes).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// address: where the line will stand; not used.  fmtFlag (out): 1 when the mnemonic is
// an FMT word, also when the line then fails; else 0.  bytes: when given, receives the
// assembled bytes appended on success and is left as it was on failure.
// Returns ">%02X" bytes separated by "," or one of the error texts "Illegal opcode",
// "Syntax error", "Syntax error ", "Number too big", "Illegal index ", "Bad VDP register",
// "String error", "Character needed".
std::string AssembleGpl(std::string line, int address, int& fmtFlag,
                        std::vector<std::uint8_t>* bytes = nullptr);

// The bytes of one general-address operand; on failure false, with error set to
// "Syntax error ", "Illegal index " or "Number too big" (an address beyond what an int
// holds; one that an int holds is taken modulo >10000).
bool ParseGplOperand(std::string_view text, std::vector<std::uint8_t>& out, std::string& error);

// The number the text begins with, or -1 when it begins with none.  A number beyond an
// int reads as INT_MAX or INT_MIN; the operands that keep low bits refuse it instead.
int ParseGplNumber(std::string_view text);
