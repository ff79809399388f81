// The remote road in the internal contact mode: frames per second between the link and
// our hook routine running on a simulated console.  The hook comes from the build tree
// (demo/KelvoHook.ea5 beside this program's folder).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"
#include "platform/Files.h"

namespace {

namespace fs = std::filesystem;

// Sets up a simulator in a folder of its own with the hook loaded, and a remote system linked to
// it. ok becomes true only when ReadMonitorState returns 1, so a benchmark must test it first.
struct Rig {
    fs::path folder =
        fs::temp_directory_path() / ("kelvo_remote_bench_" + std::to_string(::getpid()));
    std::unique_ptr<CSimulator> sim;
    CRemoteSystem remote;
    bool ok = false;

    Rig() {
        fs::create_directories(folder);
        sim = std::make_unique<CSimulator>(folder);
        std::vector<std::uint8_t> file;
        // Goes two folders up from the running program, through Linux's /proc link, so the working
        // directory does not matter.
        const fs::path hook = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "demo/KelvoHook.ea5";
        if (!plat::ReadWholeFile(hook, file) || file.size() < 6) return;
        // The first six bytes are dropped and the rest goes to >A000, where pc then starts.
        ByteString code(file.begin() + 6, file.end());
        sim->WriteDeviceMemory(code, spaceCpu, 0xA000, static_cast<int>(code.size()), 0, -1);
        sim->m_pc = 0xA000;
        sim->m_wp = 0x8300;
        for (int i = 0; i < 200; ++i) sim->ExecuteInstruction();
        remote.m_link.SetSimulator(sim.get());
        ok = remote.ReadMonitorState(1) == 1;
    }
    ~Rig() {
        // The link was given a raw pointer, so it is cleared before the simulator is destroyed.
        // The error code keeps a failed removal from throwing out of the destructor.
        remote.m_link.SetSimulator(nullptr);
        sim.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_RemoteBlockRead256(benchmark::State& state) {
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("hook routine not found or not answering");
        return;
    }
    CRemoteSystem::Bytes out;
    for (auto _ : state) {
        rig.remote.ReadBlock(out, 0, 0xB000, 256, 0, -1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * 256);
}
BENCHMARK(BM_RemoteBlockRead256);

void BM_RemoteStepByTheHook(benchmark::State& state) {
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("hook routine not found or not answering");
        return;
    }
    // These bytes are LI R1,>1234, the instruction to be stepped.
    rig.sim->WriteDeviceMemory({0x02, 0x01, 0x12, 0x34}, spaceCpu, 0xB000, 4, 0, -1);
    for (auto _ : state) {
        // Sets the registers anew each time so that every step starts from the same state; the
        // timing covers both calls.
        rig.remote.SetRegisters(0xB100, 0xB000, 0);
        rig.remote.Step(nullptr);
    }
}
BENCHMARK(BM_RemoteStepByTheHook);

}  // namespace
