/*
 * Lays out a disk dump as raw tracks, pulling bytes from a source and handing each finished track
 * to a sink. Once the source fails or the dump ends, the remaining sectors are filled, so the
 * image keeps its full size. Only a failing sink stops the writing early.
 */
#include "portutils/transfer/Pc99Writer.h"

#include <cstring>

namespace portio {

namespace {
// The sector frame around the 256 data bytes: ID field, gap, data mark.
constexpr std::size_t kIdTrack = 7, kIdSide = 8, kIdSector = 9, kDataAt = 31;
}  // namespace

CPc99Writer::Result CPc99Writer::Write(long n, const Source& next, const Sink& sink) {
    Result r;
    std::uint8_t track[kTrackBytes];
    const int sides = Sides(n);
    for (int side = 0; side < sides; ++side) {
        for (int k = 0; k < kTracksPerSide; ++k) {
            std::memset(track, 0x00, 16);
            std::uint8_t* p = track + 16;
            for (int s = 0; s < kSectorsPerTrack; ++s, p += kSectorBytes) {
                std::memset(p, 0x00, 6);
                p[6] = 0xFE;
                // Side 1 is numbered backwards: its first track gets 39, its last 0.
                p[kIdTrack] = std::uint8_t(side == 0 ? k : kTracksPerSide - 1 - k);
                p[kIdSide] = std::uint8_t(side);
                p[kIdSector] = std::uint8_t(s);
                p[10] = 0x01;
                p[11] = p[12] = 0xF7;
                std::memset(p + 13, 0xFF, 11);
                std::memset(p + 24, 0x00, 6);
                p[30] = 0xFB;
                for (int i = 0; i < kSectorSize; ++i) {
                    int b = -1;
                    if (!r.sourceFailed && r.consumed < n) {
                        b = next();
                        if (b < 0)
                            r.sourceFailed = true;
                        else
                            ++r.consumed;
                    }
                    p[kDataAt + i] = b < 0 ? 0xE5 : std::uint8_t(b);
                }
                // Offset 287 is 31 + 256, right after the data; 289 + 45 ends the sector at 334.
                p[287] = p[288] = 0xF7;
                std::memset(p + 289, 0xFF, 45);
            }
            // After nine sectors p stands at 16 + 3006 = 3022, and 231 more bytes complete the
            // 3253.
            std::memset(p, 0xFF, 231);
            if (!sink(track, kTrackBytes)) {
                r.sinkFailed = true;
                return r;
            }
            r.written += kSectorsPerTrack * kSectorSize;
        }
    }
    return r;
}

std::vector<std::uint8_t> CPc99Writer::FromDump(const std::vector<std::uint8_t>& dump) {
    std::vector<std::uint8_t> image;
    std::size_t at = 0;
    // Write asks for at most n bytes, so the index never passes the dump's end; an empty dump
    // gives one side of fill.
    Write(
        long(dump.size()), [&]() { return int(dump[at++]); },
        [&](const std::uint8_t* d, std::size_t len) {
            image.insert(image.end(), d, d + len);
            return true;
        });
    return image;
}

}  // namespace portio
