// Rendering cost of the video display processor: the run loops render at most every
// 20 ms of wall time, so one picture has to stay far below that.
#include <benchmark/benchmark.h>

#include "kelvo/target/VdpCard.h"

namespace {

void Prepare(CVdpCard& vdp, std::uint8_t vr0, std::uint8_t vr1) {
    vdp.Init(0, "VDP", 0x2000, 2, "VdpRam.bin", 0x4000, CChip::ram, "", 0, CChip::rom);
    std::uint8_t* ram = vdp.m_images[0].Bytes();
    for (int i = 0; i < 0x4000; ++i) ram[i] = static_cast<std::uint8_t>(i * 37 + (i >> 7));
    vdp.m_regs = {vr0, vr1, 0x0E, 0xFF, 0x03, 0x7E, 0x07, 0xF4};
    // Sprites: 32 of them spread over the screen, so both passes do their full work.
    for (int n = 0; n < 32; ++n) {
        std::uint8_t* a = ram + 0x3F00 + n * 4;
        a[0] = static_cast<std::uint8_t>(n * 5);
        a[1] = static_cast<std::uint8_t>(n * 7);
        a[2] = static_cast<std::uint8_t>(n * 4);
        a[3] = static_cast<std::uint8_t>(n & 15);
    }
}

void BM_Render(benchmark::State& state, std::uint8_t vr0, std::uint8_t vr1) {
    CVdpCard vdp;
    Prepare(vdp, vr0, vr1);
    for (auto _ : state) {
        vdp.RenderScreen();
        benchmark::DoNotOptimize(vdp.m_pixels.data());
    }
}

BENCHMARK_CAPTURE(BM_Render, text, 0x00, 0xF0);
BENCHMARK_CAPTURE(BM_Render, graphics_sprites, 0x00, 0xE2);
BENCHMARK_CAPTURE(BM_Render, bitmap_sprites, 0x02, 0xE3);

}  // namespace
