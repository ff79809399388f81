#pragma once
// TMS9900 line assembler: one line of instruction text into one to three words.  It knows
// the instruction set and plain numbers only (no labels, expressions or directives), and
// reads the plain notation; the disassembler's RT and NOP are not instructions here.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// address: where the instruction will stand, or -1 when there is none (then only
// "$"-relative jumps can be assembled).  bytes: when given, receives the words high byte
// first on success and is left empty on an error.
// Returns ">%04X" words separated by "," or one of "Illegal opcode", "Bad argument",
// "Invalid jump".
std::string AssembleTms9900(std::string_view line, int address,
                            std::vector<std::uint8_t>* bytes = nullptr);

// One general operand: returns its 6-bit field, or -1 when it cannot be read.  A symbolic
// or indexed operand sets word to its address and adds 1 to extraWords.
int ParseTms9900Operand(std::string_view text, int& word, int& extraWords);

// A register or number: 0 to >FFFF (negative numbers as their 16-bit two's complement),
// or -1 when nothing can be read.
int ParseRegisterNumber(std::string_view text);
