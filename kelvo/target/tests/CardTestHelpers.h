#pragma once
// Small helpers for the card tests: images without files, filled with a pattern that
// tells every offset apart, and word accesses with an access-time accumulator.
#include <cstdint>
#include <sstream>
#include <string>

#include "kelvo/target/Card.h"

// The byte a patterned image holds at an offset: differs for every 2 KB page too.
inline std::uint8_t PatternByte(std::uint32_t offset) {
    return static_cast<std::uint8_t>(offset ^ (offset >> 8) ^ (offset >> 16) ^ 0x5A);
}

inline void LinkPatterned(CChip& chip, int type, std::uint32_t size) {
    chip.Link(type, "", size);
    for (std::uint32_t i = 0; i < size; ++i) chip.Bytes()[i] = PatternByte(i);
}

inline std::uint16_t PatternWord(std::uint32_t offset) {
    return static_cast<std::uint16_t>(PatternByte(offset) << 8 | PatternByte(offset + 1));
}

// Processor read through the card; -1 when it does not answer.
inline int ReadAt(CCard& card, int address, int* accessTime = nullptr) {
    int acc = 0;
    std::uint16_t value = 0;
    if (!card.ReadWord(address, value, accessTime ? accessTime : &acc, 0)) return -1;
    return value;
}

inline int WriteAt(CCard& card, int address, std::uint16_t value) {
    int acc = 0;
    return card.WriteWord(address, value, &acc);
}

inline ByteString Bytes(std::size_t n, std::uint8_t first = 1) {
    ByteString b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i * 7 + (i >> 8));
    return b;
}

// Bytes written as hexadecimal pairs with any spacing ("03 49 44 45"), for golden records.
inline ByteString Hex(const char* text) {
    ByteString b;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) b.push_back(static_cast<std::uint8_t>(std::stoi(byte, nullptr, 16)));
    return b;
}
