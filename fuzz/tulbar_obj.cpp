// Object files as Tulbar links them: a built-in model (the first byte picks it) with its
// blocks, the modules loaded, and the images that would be written.
#include "fuzz/FuzzSupport.h"
#include "toolchain/tulbar/BuiltinModels.h"
#include "toolchain/tulbar/Linker.h"
#include "toolchain/tulbar/Memory.h"
#include "toolchain/tulbar/MemoryModels.h"

#include <sstream>

namespace {

const char* const kModels[] = {"EA", "GPL", "DSR", ""};

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    return {ToBytes(std::string(1, '\0') + "00004PROG    9A000B1234C0002R12340003b11F\n"
                                           "50000START 30002VSBW  F\n:Assemble le 19/12/2026\n"),
            ToBytes(std::string(1, '\1') + "00000EDGE    F\n97FFEB1111B2222b33F\n:\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::ostringstream table, err;
    tulbar::CMemoryModels models;
    models.SelectModel(kModels[data[0] % 4], false, err);
    tulbar::CMemory memory(err);
    models.BuildBlocks(memory, table, err);
    tulbar::CLinker linker(models, memory, err);
    linker.PrepareSymbols();
    std::istringstream in(fuzz::ToText(data + 1, size - 1));
    linker.LoadFile(in);
    for (int slot = 0; slot < tulbar::CMemory::kSlots; ++slot) {
        const tulbar::MemoryBlock& block = memory.Block(slot);
        if (!block.HasData()) continue;
        fuzz::Check(block.low >= block.base && block.low - block.base + block.ImageSize() <= block.data.size(),
                    "an image lies outside its block");
    }
    // A run of stores outside every block is reported once, not once a store.
    fuzz::Check(err.str().size() < 200 * size + 4096, "messages out of all proportion to the object");
    return 0;
}
