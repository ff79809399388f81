#pragma once
// The TMS9918A video display processor of the console: 16 KB of video memory (image 0),
// eight write-only registers, the status byte, the frame interrupt and a renderer that
// turns the tables in video memory into one colour index per pixel.
#include <array>
#include <cstdint>

#include "kelvo/target/Card.h"

namespace plat {
class CArchive;
}

class CVdpCard : public CCard {
public:
    static constexpr int kPixels = 256 * 192;
    static constexpr int kTextPixels = 240 * 192;
    static constexpr std::uint32_t kMemorySize = 0x4000;

    // Status bits.
    static constexpr std::uint8_t kFrame = 0x80, kFifthSprite = 0x40, kCoincidence = 0x20,
                                  kFifthNumber = 0x1F;

    CVdpCard();

    // Both run once per instruction: inline, for the bus's direct calls.
    int Tick(int, std::int64_t elapsedNs) override {
        if (elapsedNs > 0) m_frameTime += static_cast<std::uint64_t>(elapsedNs);
        const std::uint64_t period = CurrentFramePeriod();
        if (m_frameTime > period) FrameEnds(period);
        return 0;
    }
    int GetInterruptLines() override { return m_interruptPending ? 0x0002 : 0; }
    void Reset(int kind) override;
    int Decode(int address, int gromAddress) override;

    int ReadPort(int address, std::uint16_t& value, int* accessTime);
    int WritePort(int address, std::uint16_t value, int* accessTime);

    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;

    // The CCard record, then frame rate, reserved word and the three palettes.
    void Serialize(plat::CArchive& ar, int apply) override;

    void RenderScreen();

    // Nanoseconds per frame at the current frame rate.
    std::uint64_t FramePeriod() const;
    // FramePeriod of the rate seen last: Tick runs once per instruction, and a 64-bit
    // division there costs more than the rest of the tick.
    std::uint64_t CurrentFramePeriod() {
        if (m_frameRate != m_periodRate) {
            m_periodRate = m_frameRate;
            m_period = FramePeriod();
        }
        return m_period;
    }

    // One colour index a pixel, rows of 256; the text modes use rows of 240.
    std::array<std::uint8_t, kPixels> m_pixels{};
    // Colour, grey and green palettes: 16 entries of blue, green, red, 0.
    std::array<std::array<std::uint8_t, 64>, 3> m_palettes{};
    std::uint16_t m_address = 0;        // next video-memory byte, within >3FFF
    std::uint32_t m_addressToggle = 1;  // 1: the next address-port write is the first byte
    std::array<std::uint8_t, 8> m_regs{};
    CDeviceField<std::uint32_t> m_interruptPending = 0;
    CDeviceField<std::int32_t> m_frameRate = 60;
    std::uint32_t m_reserved = 0;       // kept in the workspace record only
    std::uint64_t m_frameTime = 0;      // nanoseconds towards the next frame
    std::int32_t m_periodRate = 0;      // the rate m_period holds the period of
    std::uint64_t m_period = 1000000000ull / 60;  // rates that cannot divide a second count as 60
    std::uint8_t m_latch = 0;
    std::uint8_t m_status = 0;
    // Set by data and register writes; the Screen window renders only while it is set.
    std::uint32_t m_screenChanged = 0;

private:
    // Video memory through image 0.  A page may shrink the image below 16 KB: bytes it no
    // longer holds read as 0 and writes to them are dropped, so the ports never reach
    // past the storage.
    void FrameEnds(std::uint64_t period);
    std::uint8_t Peek(std::uint32_t address) const;
    void Poke(std::uint32_t address, std::uint8_t value);
    void CopyVideoMemory(std::array<std::uint8_t, kMemorySize>& vram) const;

    void RenderGraphics(const std::uint8_t* vram);
    void RenderText(const std::uint8_t* vram, bool bitmap);
    void RenderMulticolour(const std::uint8_t* vram, bool bitmap);
    void RenderBitmap(const std::uint8_t* vram);
    void RenderSprites(const std::uint8_t* vram);
    void DrawCell(int col, int row, std::uint8_t pattern, std::uint8_t line, std::uint8_t colour);
};
