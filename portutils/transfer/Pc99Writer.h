#pragma once
// The PC99 track image of a TI-99/4A disk dump: single density, 9 sectors of 256 bytes
// per track, 40 tracks per side, every track laid out with its gaps, address marks and
// CRC placeholders as the disk controller sees it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace portio {

class CPc99Writer {
public:
    static constexpr int kSectorsPerTrack = 9;
    static constexpr int kTracksPerSide = 40;
    static constexpr int kSectorSize = 256;
    static constexpr std::size_t kSectorBytes = 334;
    static constexpr std::size_t kTrackBytes = 16 + kSectorsPerTrack * kSectorBytes + 231;  // 3253
    static constexpr std::size_t kSideBytes = kTracksPerSide * kTrackBytes;                 // 130120
    static constexpr long kSideData = long(kTracksPerSide) * kSectorsPerTrack * kSectorSize;  // 92160

    struct Result {
        long written = 0;    // data bytes written, fill bytes included
        long consumed = 0;   // dump bytes taken from the source
        bool sourceFailed = false;
        bool sinkFailed = false;
    };

    // Next dump byte (0 to 255) or -1 when it cannot be had.
    using Source = std::function<int()>;
    // Takes the image piece by piece; false stops the writing.
    using Sink = std::function<bool(const std::uint8_t*, std::size_t)>;

    // Writes the image of an n-byte dump: side 1 only when n is more than one side holds.
    // The source is asked for at most n bytes, never after it failed, and never beyond
    // what the image holds; every other data byte is 0xE5.
    static Result Write(long n, const Source& next, const Sink& sink);

    static int Sides(long n) { return n > kSideData ? 2 : 1; }
    static std::vector<std::uint8_t> FromDump(const std::vector<std::uint8_t>& dump);
};

}  // namespace portio
