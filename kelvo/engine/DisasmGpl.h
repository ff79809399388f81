#pragma once
// GPL disassembler: the bytes of one GPL instruction, or of one sub-instruction of the
// screen-format language FMT, into one line of text in the notation of TheTranslators().
#include <cstdint>
#include <span>
#include <string>

// bytes: what the caller read, starting at the instruction's first byte (may be short).
// address: the GROM address of the first byte (completes BR and BS targets).
// length (out): the bytes the line accounts for; 0 for no bytes.
// fmtDepth (in/out): 0 decodes GPL, 1 or more FMT with depth - 1 repeat blocks open;
// FMT and RPTB add one, the FMT end byte >FB takes one away.
// names: whether GROM addresses of B, CALL, BR, BS, LOOP and MOVE (and MOVE's index) get
// generated names when they have none.
// Never fails: a byte that is no instruction gives a BYTE line.
std::string DisassembleGpl(std::span<const std::uint8_t> bytes, int address, int& length,
                           int& fmtDepth, bool names);

// One general-address operand, bytes starting at its first byte.  position is advanced by
// the length the first byte announces, whether or not all of it is there.
std::string FormatGplOperand(std::span<const std::uint8_t> bytes, int& position, bool names);
