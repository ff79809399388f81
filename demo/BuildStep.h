#pragma once
// What the build steps that assemble our own TMS9900 sources (the demo console ROM, the
// remote hook routine) share: the debugger's line assembler behind the two-pass driver,
// and reading a source with the reason printed when it fails.
#include <cstdio>
#include <string>
#include <vector>

#include "demo/RomAssembler.h"
#include "kelvo/engine/Asm9900.h"
#include "platform/Files.h"

inline CRomAssembler Tms9900RomAssembler() {
    return CRomAssembler([](const std::string& line, int address, std::vector<std::uint8_t>* bytes) {
        return AssembleTms9900(line, address, bytes);
    });
}

// Assembles the source file into image (size bytes from address 0).  Returns 1, or 0 after
// printing why to standard error.
inline int AssembleSourceFile(const char* path, std::uint32_t size, CRomAssembler& assembler,
                              std::vector<std::uint8_t>& image) {
    std::vector<std::uint8_t> text;
    if (!plat::ReadWholeFile(path, text)) {
        std::fprintf(stderr, "%s: cannot read\n", path);
        return 0;
    }
    std::string error;
    if (!assembler.Assemble(std::string(text.begin(), text.end()), size, image, error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return 0;
    }
    return 1;
}
