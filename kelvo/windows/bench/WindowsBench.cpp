// What a refresh of the windows costs: a Disassembly window of many rows, the Screen
// window's drawing, a Memory window's dump and a full Watch window, on a simulated console
// with a program.
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"
#include "kelvo/target/Bp.h"
#include "kelvo/target/HitCounts.h"
#include "kelvo/windows/breakpoints/BpModel.h"
#include "kelvo/windows/disassembly/AssmModel.h"
#include "kelvo/windows/hitmap/HitmapModel.h"
#include "kelvo/windows/memory/CopyFindModel.h"
#include "kelvo/windows/memory/MemModel.h"
#include "kelvo/windows/screen/ScreenModel.h"
#include "kelvo/windows/watch/WatchModel.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// The simulation may create its image files in its folder: it gets one of its own.
struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("kelvo-windows-bench-" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct Machine {
    Folder folder;
    CSimulator sim{folder.path};
    CDebuggerApp app{sim};
    Machine() {
        app.m_system = 1;
        ByteString code;
        // LI R0,>1234 / INC R0 / MOV @>8300,@>8302 / JMP over and over.
        const std::uint16_t words[] = {0x0200, 0x1234, 0x0580, 0xC820, 0x8300, 0x8302, 0x10FA};
        for (int i = 0; i < 200; ++i)
            for (std::uint16_t w : words) {
                code.push_back(static_cast<std::uint8_t>(w >> 8));
                code.push_back(static_cast<std::uint8_t>(w));
            }
        sim.WriteDeviceMemory(code, spaceCpu, 0x0100, static_cast<int>(code.size()), 0, -1);
        sim.m_pc = 0x0100;
    }
};

void DisassemblyFill(benchmark::State& state) {
    Machine m;
    CAssmModel model(m.app, m.sim);
    model.SetLines(static_cast<int>(state.range(0)));
    model.LanguageChange();
    for (auto _ : state) {
        model.Equal();
        benchmark::DoNotOptimize(model.m_rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DisassemblyFill)->Arg(10)->Arg(100);

// The Breakpoints window's refresh with one "Cpu memory" breakpoint over the whole 64K
// (32K keys) listed per key under "Expand size", and a few PC breakpoints: Walk refreshes
// every window after every step.
void BreakpointsRefresh(benchmark::State& state) {
    Machine m;
    auto range = std::make_unique<CBp>();
    range->m_type = CBp::tCpuMemory;
    range->m_key = 0xFFF00000u;
    range->m_size = 0x10000;
    range->m_readEnable = range->m_writeEnable = 1;
    CBpService service(m.app);
    service.FileRange(service.Maps().AdoptAt(std::move(range), 0xFFF00000u));
    for (std::uint32_t a = 0x100; a < 0x120; a += 2) {
        auto pc = std::make_unique<CBp>();
        const std::uint32_t key = 0xFFF00000u | a;
        pc->m_key = key;
        service.Maps().AdoptAt(std::move(pc), key);
    }
    CBpModel model(m.app);
    model.m_boxes[CBpModel::bExpand] = state.range(0);
    for (auto _ : state) {
        model.Refresh();
        benchmark::DoNotOptimize(model.m_rows.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(model.m_rows.size()));
}
BENCHMARK(BreakpointsRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ScreenDraw(benchmark::State& state) {
    CVdpCard vdp;
    vdp.m_regs[1] = 0xE0;
    vdp.m_regs[7] = 0x17;
    for (int i = 0; i < CVdpCard::kPixels; ++i) vdp.m_pixels[i] = static_cast<std::uint8_t>(i % 16);
    vdp.m_screenChanged = 0;
    CScreenModel model;
    model.m_left = model.m_right = 16;
    model.m_top = model.m_bottom = 24;
    for (auto _ : state) {
        CScreenModel::Bitmap b = model.Draw(vdp);
        benchmark::DoNotOptimize(b.pixels.data());
    }
}
BENCHMARK(ScreenDraw);

void MemoryDump(benchmark::State& state) {
    Machine m;
    CMemModel model(m.app, m.sim);
    model.SetLines(48);
    model.ShowMemory(0, 0, 0x0100, 0, -1);
    for (auto _ : state) {
        model.Refresh(0);
        model.FormatDump();
        benchmark::DoNotOptimize(model.m_hexText.data());
    }
}
BENCHMARK(MemoryDump);

// Walk refreshes every window after each instruction: a Watch window of 53 rows of
// expressions of every kind, each read and formatted again.
void WatchRefresh(benchmark::State& state) {
    Machine m;
    m.sim.m_wp = 0x8300;
    CWatchModel model(m.app, m.sim);
    const char* expressions[] = {"@>8300", "R3", "*R1", "@>A000(R2)", "V>0300", "G>0010", "PC", "W>0002", "2:>6000[1300]"};
    for (int i = 0; i < 53; ++i) {
        CWatchModel::Row r;
        r.address = expressions[i % std::size(expressions)];
        r.spec = CWatchModel::MakeSpec(i % CWatchModel::kTypeCount, 2 + i % 5, 0);
        model.m_rows.push_back(r);
    }
    for (auto _ : state) {
        model.RefreshAll();
        benchmark::DoNotOptimize(model.m_rows.data());
    }
    state.SetItemsProcessed(state.iterations() * 53);
}
BENCHMARK(WatchRefresh);

// A full drawing of the CPU map: 32768 words asked, all 262144 bytes written.
void HitmapDrawCpu(benchmark::State& state) {
    CHitCounts counts;
    counts.SetEnabled(true);
    for (int a = 0; a < 0x10000; a += 2)
        for (int k = 0; k < (a >> 9); ++k) counts.CountCpu(a, true, 0);
    CHitmapModel map;
    map.m_now.read = map.m_now.instructions = 1;
    for (auto _ : state) {
        map.Draw(counts, 0, 0);
        benchmark::DoNotOptimize(map.m_mapBitmap.data());
    }
}
BENCHMARK(HitmapDrawCpu);

// "Replace all" of a one-byte pattern over the high 24K of the 32K expansion: every byte
// a match, each search reading on from the write before it.
void ReplaceAllOver32k(benchmark::State& state) {
    Machine m;
    CCopyFindModel model(m.app);
    model.m_show = [](int, int, int, int, int) {};
    for (auto _ : state) {
        m.sim.WriteDeviceMemory(ByteString(0x6000, 0), spaceCpu, 0xA000, 0x6000, 0, -1);
        CCopyFindModel::Choices c;
        c.mode = CCopyFindModel::mFind;
        c.src.target = c.dst.target = 0;
        c.src.space = c.dst.space = spaceCpu;
        model.FillSource(c);
        c.from = "A000";
        c.to = "10000";
        c.findText = "00";
        c.substText = "E5";
        model.Accept(c);
        model.Find();
        model.ReplaceAll();
    }
    state.SetItemsProcessed(state.iterations() * 0x6000);
}
BENCHMARK(ReplaceAllOver32k)->Unit(benchmark::kMillisecond);

}  // namespace
