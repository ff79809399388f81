// A whole workspace file, loaded by the application as File > "Open workspace..." does:
// a file that is refused changes nothing; one that is taken is written, read and written
// again alike.
#include "fuzz/FuzzSupport.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

#include <memory>
#include <vector>

namespace {

// A simulation and its application over one folder. The application keeps to the simulation it is
// given, so sim has to stay declared before app.
struct Debugger {
    explicit Debugger(const std::filesystem::path& f) : folder(f), sim(f), app(sim) {
        std::filesystem::create_directories(folder);
        app.InitInstance(folder);
    }
    // Everything a save writes: equal bytes mean an equal state.
    fuzz::Bytes Saved() {
        // Each call overwrites the same file, so states are compared by the bytes returned.
        const std::filesystem::path p = folder / "saved.wrk";
        fuzz::Check(app.SaveWorkspace(p) == 1, "a workspace could not be saved");
        fuzz::Bytes b;
        plat::ReadWholeFile(p, b);
        return b;
    }
    std::filesystem::path folder;
    CSimulator sim;
    CDebuggerApp app;
};

// The unique_ptr keeps a Debugger at its address when the vector grows, so references handed out
// earlier stay valid. The folder is created first because sim is constructed before the
// constructor's body runs.
Debugger& Make(const char* name) {
    std::filesystem::create_directories(fuzz::Scratch() / name);
    static std::vector<std::unique_ptr<Debugger>> made;
    made.push_back(std::make_unique<Debugger>(fuzz::Scratch() / name));
    return *made.back();
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    std::vector<Bytes> seeds;
    Debugger plain(Scratch() / "seed-plain");
    seeds.push_back(plain.Saved());
    Debugger changed(Scratch() / "seed-changed");
    changed.app.m_options.m_walkDelay = 100;
    changed.app.m_options.m_loadWindows = 0;
    changed.app.m_traceLog.m_circular = 0;
    changed.app.m_recentFiles[0] = {"a.ea5", "b.ea5"};
    changed.app.m_recentFiles[2] = {"listing.txt"};
    changed.sim.m_devices[CSimulator::slotRamdisk]->m_cruBase = 0x1400;
    seeds.push_back(changed.Saved());
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    // Both debuggers live on from input to input, so each begins with what earlier loads left in
    // it.
    static Debugger& loader = Make("workspace-loader");
    static Debugger& copy = Make("workspace-copy");
    const std::filesystem::path file = loader.folder / "input.wrk";
    // Set up before input.wrk is written, and destroyed at either return.
    const fuzz::NewFilesRemoved cleanUp({loader.folder, copy.folder});
    fuzz::Check(plat::WriteFileAtomic(file, fuzz::Bytes(data, data + size)), "the input could not be written");
    // Every part applies, as at the first start.
    loader.app.m_options = COptions();
    // Taken after the options are reset, so that the reset does not count as a change made by a
    // refused load.
    const fuzz::Bytes before = loader.Saved();
    if (!loader.app.LoadWorkspace(file)) {
        fuzz::Check(loader.Saved() == before, "a refused workspace changed something");
        return 0;
    }
    const fuzz::Bytes first = loader.Saved();
    const std::filesystem::path again = copy.folder / "again.wrk";
    fuzz::Check(plat::WriteFileAtomic(again, first), "the saved workspace could not be written");
    copy.app.m_options = COptions();
    fuzz::Check(copy.app.LoadWorkspace(again) == 1, "a saved workspace does not load");
    // The comparison is between two saves, not with the input, which may be laid out differently
    // from what a save writes. Since copy still holds the state of earlier inputs, equality also
    // needs the load to replace that state.
    fuzz::Check(copy.Saved() == first, "a saved workspace reads back otherwise");
    return 0;
}
