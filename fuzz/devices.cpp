// The device records of a workspace, applied to a simulated console in a folder of its
// own; what was taken is written, read into a second console and written again alike.
#include "fuzz/FuzzSupport.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

namespace {

fuzz::Bytes Store(CSimulator& sim) {
    plat::CArchive ar;
    sim.SerializeDevices(ar, 1);
    return ar.Data();
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    std::vector<Bytes> seeds;
    CSimulator plain(Scratch());
    seeds.push_back(Store(plain));
    CSimulator changed(Scratch());
    if (changed.m_vdp) {
        changed.m_vdp->m_frameRate = 50;
        changed.m_vdp->m_accessTime = 250;
    }
    seeds.push_back(Store(changed));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Damaged records may name image files that are missing: the messages go nowhere.
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard(prompt);
    // Two consoles for all inputs: making one clears megabytes of card memory.  Every
    // record read whole sets all its fields, so what one input left does not show.
    static const std::filesystem::path folder = [] {
        std::filesystem::create_directories(fuzz::Scratch() / "devices");
        return fuzz::Scratch() / "devices";
    }();
    static CSimulator sim(folder), copy(folder);
    const fuzz::NewFilesRemoved cleanUp({folder});
    plat::CArchive skip(fuzz::Bytes(data, data + size));
    sim.SerializeDevices(skip, 0);
    plat::CArchive in(fuzz::Bytes(data, data + size));
    sim.SerializeDevices(in, 1);
    if (in.Failed()) return 0;
    const fuzz::Bytes first = Store(sim);
    plat::CArchive again(first);
    copy.SerializeDevices(again, 1);
    fuzz::Check(!again.Failed(), "written device records do not read back");
    fuzz::Check(Store(copy) == first, "device records read back differ");
    return 0;
}
