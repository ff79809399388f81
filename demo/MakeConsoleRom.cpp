// Build step: assembles the demo console ROM source into the 8 KB "ConsoleRom.bin" that
// the simulated console loads, with the debugger's own TMS9900 line assembler.
#include <cstdio>
#include <vector>

#include "demo/BuildStep.h"
#include "platform/Files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s source.asm ConsoleRom.bin\n", argv[0]);
        return 2;
    }
    CRomAssembler assembler = Tms9900RomAssembler();
    std::vector<std::uint8_t> image;
    if (!AssembleSourceFile(argv[1], 0x2000, assembler, image)) return 1;
    if (!plat::WriteFileAtomic(argv[2], image)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
