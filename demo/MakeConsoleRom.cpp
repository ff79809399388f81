// Build step: assembles the demo console ROM source into the 8 KB "ConsoleRom.bin" that
// the simulated console loads, with the debugger's own TMS9900 line assembler.
#include <cstdio>
#include <string>
#include <vector>

#include "demo/RomAssembler.h"
#include "kelvo/engine/Asm9900.h"
#include "platform/Files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s source.asm ConsoleRom.bin\n", argv[0]);
        return 2;
    }
    std::vector<std::uint8_t> text;
    if (!plat::ReadWholeFile(argv[1], text)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    CRomAssembler assembler([](const std::string& line, int address, std::vector<std::uint8_t>* bytes) {
        return AssembleTms9900(line, address, bytes);
    });
    std::vector<std::uint8_t> image;
    std::string error;
    if (!assembler.Assemble(std::string(text.begin(), text.end()), 0x2000, image, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!plat::WriteFileAtomic(argv[2], image)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
