// Memory-file headers of ".ea5", ".gk" and ".fb6" files and the ".fb6" trailer: read, and
// what was read written and read back alike.
#include "fuzz/FuzzSupport.h"
#include "kelvo/engine/MemoryFiles.h"

// Each seed is a header, a body of counting bytes and a trailer, built with the same append
// functions the check uses. An input is taken apart into those pieces, rebuilt from the parsed
// fields alone and parsed again. Inputs whose trailer does not read end early.
std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::vector<Bytes> seeds;
    const struct {
        MemFileHeader header;
        std::string device;
        int page;
    } files[] = {{{0, 6, 0xA000}, "", -1}, {{-1, 16, 0x6000}, "CARTRIDGE", 3}, {{0, 5, 0x2000}, "MEM32K", -1},
                 {{0x00FF, 0, 0}, "", 0}};
    for (const auto& f : files) {
        ByteString out;
        AppendHeader(out, f.header);
        // The last entry has size 0, so its trailer follows the header directly.
        for (int i = 0; i < f.header.size; ++i) out.push_back(static_cast<std::uint8_t>(i));
        AppendFb6Trailer(out, f.header.size, f.device, f.page);
        seeds.push_back(Bytes(out.begin(), out.end()));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteString file(data, data + size);
    const MemFileHeader header = ReadHeader(file);
    // Both results are dropped; called ahead of the early returns, these two also run on inputs
    // without a readable trailer.
    GkTypeWarning(header.flag & 0xFF, header.address);
    GkTypeSpace(header.flag & 0xFF);
    Fb6Trailer trailer;
    if (!ReadFb6Trailer(file, header.size, trailer)) return 0;
    // The body copy starts at byte 6, so a shorter file or a negative size would give it an
    // invalid range.
    if (file.size() < 6 || header.size < 0) return 0;
    ByteString out;
    AppendHeader(out, header);
    out.insert(out.end(), file.begin() + 6, file.begin() + 6 + header.size);
    AppendFb6Trailer(out, header.size, trailer.device, trailer.page);
    const MemFileHeader back = ReadHeader(out);
    Fb6Trailer again;
    fuzz::Check(back.flag == header.flag && back.size == header.size && back.address == header.address,
                "a memory-file header does not read back");
    fuzz::Check(ReadFb6Trailer(out, back.size, again) && again.page == trailer.page && again.device == trailer.device,
                "an .fb6 trailer does not read back");
    return 0;
}
