// Build step: assembles the hook routine with the debugger's own TMS9900 line assembler
// and writes it as an Editor/Assembler option 5 file: flag word 0 (no file follows), the
// number of data bytes, the load address, then the routine.
#include <cstdio>
#include <vector>

#include "demo/BuildStep.h"
#include "platform/Files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s Hook.asm KelvoHook.ea5\n", argv[0]);
        return 2;
    }
    CRomAssembler assembler = Tms9900RomAssembler();
    std::vector<std::uint8_t> image;
    if (!AssembleSourceFile(argv[1], 0x10000, assembler, image)) return 1;
    const auto& symbols = assembler.Symbols();
    auto symbol = [&](const char* name) {
        auto it = symbols.find(name);
        return it == symbols.end() ? -1 : it->second;
    };
    const int start = symbol("HOOK"), end = symbol("HOOKEND"), length = symbol("HLEN");
    if (start < 0 || end <= start) {
        std::fprintf(stderr, "%s: HOOK and HOOKEND must frame the routine\n", argv[1]);
        return 1;
    }
    // The length word at L+>0A tells the debugger how much to copy when it moves us.
    if (length != end - start) {
        std::fprintf(stderr, "%s: HLEN is >%04X, the routine is >%04X bytes\n", argv[1], length, end - start);
        return 1;
    }
    std::vector<std::uint8_t> file;
    for (int word : {0, length, start}) {
        file.push_back(static_cast<std::uint8_t>(word >> 8));
        file.push_back(static_cast<std::uint8_t>(word));
    }
    for (int a = start; a < end; ++a) file.push_back(image[static_cast<std::size_t>(a)]);
    if (!plat::WriteFileAtomic(argv[2], file)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
