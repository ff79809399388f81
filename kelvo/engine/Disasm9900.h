#pragma once
// TMS9900 disassembler: one instruction, given as up to three words, into one line of
// assembler text in the notation of TheTranslators().  Never fails: a word that is no
// instruction gives a DATA line.
#include <string>

// opcode, word2, word3: the instruction word and the two words after it.  address: the
// instruction's own address, or negative when unknown (jumps are then written relative).
// extraWords (out): 0, 1 or 2, the words used after the opcode.  generateNames: whether
// jump targets and the LWPI operand get generated names when they have none.
std::string DisassembleTms9900(int opcode, int word2, int word3, int address, int& extraWords,
                               bool generateNames);

// One general operand from a 6-bit field (mode in bits 4-5, register in bits 0-3); a
// symbolic or indexed operand takes its address from word and adds 1 to extraWords.
std::string FormatTms9900Operand(int field, int word, int& extraWords);
