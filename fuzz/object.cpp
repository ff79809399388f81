// The tagged object reader, as Tulbar reads object files: the items read are written
// with the object writer and read back alike.
#include "fuzz/FuzzSupport.h"
#include "toolchain/objcode/ObjectReader.h"
#include "toolchain/objcode/ObjectWriter.h"

#include <sstream>

namespace {

std::vector<objcode::ObjectItem> ReadAll(const std::string& text) {
    std::istringstream in(text);
    objcode::CObjectReader reader(in);
    std::vector<objcode::ObjectItem> items;
    for (int modules = 0; !reader.AtEnd() && modules < 1000; ++modules)
        reader.LoadModule([&](const objcode::ObjectItem& item) { items.push_back(item); });
    return items;
}

std::string WriteAll(const std::vector<objcode::ObjectItem>& items) {
    std::string text;
    objcode::CObjectWriter writer(text);
    for (const objcode::ObjectItem& item : items) {
        if (item.tag == ':') {
            // A line of object text ends at CR LF as at LF: a CR at the end of the free
            // text reads as part of the line end.
            std::string_view text = item.text;
            while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            writer.WriteItem(':', 0, 0, text);
            writer.EndRecord();
        } else if (item.tag != 'F') {
            writer.WriteItem(item.tag, item.value, item.second, item.name);
        }
    }
    writer.EndRecord();
    return text;
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::string text;
    objcode::CObjectWriter writer(text);
    writer.WriteItem('0', 0x0010, 0, "MODULE");
    writer.WriteItem('M', 0x0004, 1, "COMMON");
    writer.WriteItem('9', 0xA000);
    writer.WriteItem('B', 0x1234);
    writer.WriteItem('C', 0x0002);
    writer.WriteItem('R', 0xABCD, 3);
    writer.WriteItem('b', 0xEE);
    writer.WriteItem('5', 0x0000, 0, "START");
    writer.WriteItem('3', 0x0004, 0, "VSBW");
    writer.WriteItem('W', 0x0002, 1, "DATUM");
    writer.EndRecord();
    writer.WriteItem(':', 0, 0, "Assemble le 19/12/2026");
    writer.EndRecord();
    return {ToBytes(text), ToBytes("00000EMPTY   F\n:\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<objcode::ObjectItem> items = ReadAll(fuzz::ToText(data, size));
    const std::string written = WriteAll(items);
    fuzz::Check(WriteAll(ReadAll(written)) == written, "object items do not read back");
    return 0;
}
