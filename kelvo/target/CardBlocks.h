#pragma once
// One piece of a debugger block transfer that runs through several areas of a card.
#include <algorithm>
#include <cstddef>

#include "kelvo/target/Chip.h"

// An offset that lies past every image, for places that would otherwise wrap.  It stays
// far from the top of the range so that offset + 1 cannot wrap either.
constexpr std::uint32_t kPastImage = 0xFFFF0000u;

// Reads n bytes from the image into out, or writes the n bytes of data that start at
// from (the piece's distance from the transfer's start) into the image.  The result is
// the number of bytes actually moved; the image clips what lies past its end.
inline int MovePiece(CChip& chip, ByteString* out, const ByteString* data, std::size_t from,
                     std::uint32_t offset, int n) {
    if (out) return chip.ReadBlock(*out, offset, static_cast<std::uint32_t>(n));
    if (from >= data->size()) return 0;
    const std::size_t to = std::min(data->size(), from + static_cast<std::size_t>(n));
    const ByteString piece(data->begin() + static_cast<std::ptrdiff_t>(from),
                           data->begin() + static_cast<std::ptrdiff_t>(to));
    return chip.WriteBlock(piece, offset, static_cast<std::uint32_t>(piece.size()));
}
