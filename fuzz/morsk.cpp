// Morsk's sources: a whole assembly of the input as "src.gpl" in a folder of its own,
// includes and copies resolved there.
#include "fuzz/FuzzSupport.h"
#include "toolchain/morsk/Morsk.h"

#include <fstream>
#include <sstream>

// Runs the assembler on arbitrary source and checks no result: its output streams are dropped, so
// an input fails only by bringing the run down. One seed covers a definition, a conditional and
// data; the other a macro and a file that includes itself.
std::vector<fuzz::Bytes> fuzz::Seeds() {
    return {ToBytes("; a GPL module\n"
                    "        .define LIMIT 10\n"
                    "        DEF  START\n"
                    "START   DST  >8300,@>8302\n"
                    "        .if LIMIT > 5\n"
                    "        ST   LIMIT,@>8304\n"
                    "        .endif\n"
                    "LOOP    DEC  @>8304\n"
                    "        BR   LOOP\n"
                    "        DATA 1,2,>ABCD\n"
                    "        BYTE 3\n"
                    "        TEXT 'HELLO'\n"
                    "        END\n"),
            ToBytes(".macro TWICE x\n  DATA x,x\n.endm\n  TWICE 7\n  .include \"src.gpl\"\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = fuzz::Scratch() / "morsk";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the source is fully on disk
    // before Run opens it.
    std::ofstream(folder / "src.gpl", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Left empty, so a read from it ends at once instead of waiting.
    std::istringstream in;
    std::ostringstream out, err;
    morsk::CMorsk morsk(in, out, err, folder);
    morsk.Run({"src.gpl"});
    return 0;
}
