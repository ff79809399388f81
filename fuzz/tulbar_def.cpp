// Tulbar's definition files: read, a model chosen from them and its blocks built.
#include "fuzz/FuzzSupport.h"
#include "toolchain/tulbar/Memory.h"
#include "toolchain/tulbar/MemoryModels.h"

#include <sstream>

std::vector<fuzz::Bytes> fuzz::Seeds() {
    return {ToBytes("MEMORY BASE\nBEGIN\nRAM >2000 >2000\nEND\n"
                    "MEMORY EXTRA\nBEGIN\nROM >6000 >2000 1 ; paged\nEND\n"
                    "MODELE\nBEGIN\nFULL BASE EXTRA\nA B\nB A\nEND\n"
                    "SYMBOL FULL\nBEGIN\nENTRY >2010\nEND\n"
                    "SEGMENT FULL\nBEGIN\n$CODE ROM *\n$DATA RAM\n3 RAM\nNAMED ROM\nEND\n"),
            ToBytes("# nothing but a comment\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(fuzz::ToText(data, size));
    std::ostringstream out, err;
    tulbar::CMemoryModels models;
    models.ReadDefinitionFile(in, err);
    // The model asked for is the first one the file names, as a command line would.
    const std::string name = models.Models().size() > 1 ? models.Models()[1].name : "";
    models.SelectModel(name, true, err);
    tulbar::CMemory memory(err);
    models.BuildBlocks(memory, out, err);
    for (int slot = 0; slot < 20; ++slot) models.FindRule(slot, "NAMED");
    return 0;
}
