// The window records of a workspace (the record after each frame's: Memory, Disassembly,
// Screen, Trace and Breakpoints windows) and the window section read without windows.
// The first byte picks the reader; a record taken is written, read back and written
// again alike.
#include "fuzz/FuzzSupport.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/windows/breakpoints/BpModel.h"
#include "kelvo/windows/disassembly/AssmModel.h"
#include "kelvo/windows/memory/MemModel.h"
#include "kelvo/windows/screen/ScreenModel.h"
#include "kelvo/windows/trace/TraceModel.h"
#include "platform/Archive.h"
#include "platform/UserPrompt.h"

#include <functional>
#include <memory>

namespace {

// One debugger with its simulation and a scripted prompt. The order of the members matters: guard
// takes prompt and app takes *sim, so each is built after what it uses and destroyed before it.
struct Machine {
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
    std::unique_ptr<CSimulator> sim;
    std::unique_ptr<CDebuggerApp> app;
    Machine() {
        const std::filesystem::path folder = fuzz::Scratch() / "windows";
        std::filesystem::create_directories(folder);
        sim = std::make_unique<CSimulator>(folder);
        app = std::make_unique<CDebuggerApp>(*sim);
        app->InitInstance(folder);
    }
};

// Built at the first call and kept for the whole run, so the models of successive inputs share one
// application and simulation.
Machine& M() {
    static Machine machine;
    return machine;
}

// Reads a record into a fresh model and writes the model back.
using Reader = std::function<fuzz::Bytes(plat::CArchive&)>;

template <class Model, class Make>
Reader ModelReader(Make make) {
    // Each call makes a new model, so no earlier record shows in the bytes returned. The model is
    // written even after a failed read; the caller has to ask in.Failed().
    return [make](plat::CArchive& in) {
        auto model = make();
        model->Serialize(in);
        plat::CArchive out;
        model->Serialize(out);
        return out.Data();
    };
}

// A reader's position here is the first byte of its seed, and one past the end stands for the
// window section. Inserting a reader shifts the numbers behind it and changes the remainder that
// picks one.
const std::vector<Reader>& Readers() {
    static const std::vector<Reader> readers = {
        ModelReader<CMemModel>([] { return std::make_unique<CMemModel>(*M().app, *M().sim); }),
        ModelReader<CAssmModel>([] { return std::make_unique<CAssmModel>(*M().app, *M().sim); }),
        ModelReader<CScreenModel>([] { return std::make_unique<CScreenModel>(); }),
        ModelReader<kelvo::TraceSettings>([] { return std::make_unique<kelvo::TraceSettings>(); }),
        ModelReader<CBpModel>([] { return std::make_unique<CBpModel>(*M().app); }),
    };
    return readers;
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::vector<Bytes> seeds;
    for (std::size_t i = 0; i < Readers().size(); ++i) {
        plat::CArchive none;
        Bytes seed{static_cast<std::uint8_t>(i)};
        // The archive is new, like out in ModelReader, so the first Serialize stores into it
        // instead of loading, and the model keeps its initial values.
        const Bytes record = Readers()[i](none);  // a fresh model's record
        seed.insert(seed.end(), record.begin(), record.end());
        seeds.push_back(seed);
    }
    plat::CArchive section;
    SerializeNoWindows(section);
    section.WriteString("End");
    Bytes seed{static_cast<std::uint8_t>(Readers().size())};
    seed.insert(seed.end(), section.Data().begin(), section.Data().end());
    seeds.push_back(seed);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    plat::CArchive in(fuzz::Bytes(data + 1, data + size));
    // With five readers the remainder is by 6: a first byte of 7 gives 1, the Disassembly record,
    // and 11 gives 5, the section.
    const std::size_t which = data[0] % (Readers().size() + 1);
    if (which == Readers().size()) {
        SerializeNoWindows(in);
        return 0;
    }
    const fuzz::Bytes written = Readers()[which](in);
    if (in.Failed()) return 0;
    plat::CArchive again(written);
    // The left side runs first, so again.Failed() is asked after the reading.
    fuzz::Check(Readers()[which](again) == written && !again.Failed(), "a window record does not read back");
    return 0;
}
