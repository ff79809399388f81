// A ".cmt" comment file: read into a map, written and read back alike.
#include "fuzz/FuzzSupport.h"
#include "kelvo/windows/disassembly/AssmCommentFile.h"

// Whatever the reader takes from arbitrary text must settle after one pass: it is written out,
// read into a second, empty map and written again. The seeds are a file of three entries and one
// from an empty map.
std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::map<std::uint32_t, std::string> comments{
        {0x0000A000u, "entry"}, {0x7FF08300u, "workspace; R0"}, {0x80006010u, "GPL start"}};
    return {ToBytes(WriteCommentFile(comments)), ToBytes(WriteCommentFile({}))};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::map<std::uint32_t, std::string> comments;
    ReadCommentFile(fuzz::ToText(data, size), comments);
    const std::string written = WriteCommentFile(comments);
    std::map<std::uint32_t, std::string> copy;
    ReadCommentFile(written, copy);
    // The two written texts are compared, not the input, which may hold text the reader does not
    // keep.
    fuzz::Check(WriteCommentFile(copy) == written, "comments do not read back");
    return 0;
}
