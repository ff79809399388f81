// A ".rgs" file of the Registers window's 22 texts: read, written and read back alike.
#include "fuzz/FuzzSupport.h"
#include "kelvo/windows/registers/RegModel.h"
#include "platform/Archive.h"

namespace {

// Gives the file bytes of a set of texts, for the seeds as well as for the second read in the
// check.
fuzz::Bytes Store(const CRegModel::Texts& texts) {
    plat::CArchive ar;
    CRegModel::WriteFile(ar, texts);
    return ar.Data();
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    CRegModel::Texts texts{};
    const char* values[] = {"83E0", "6000", "2000", "9800", "0000", "1234"};
    // The six values repeat along the array: text 6 is "83E0" again and text 7 "6000".
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = values[i % 6];
    return {Store(texts), Store(CRegModel::Texts{})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::CArchive in(fuzz::Bytes(data, data + size));
    CRegModel::Texts texts{};
    // A refused file ends the run here; only texts from an accepted one must survive the round
    // trip.
    if (!CRegModel::ReadFile(in, texts)) return 0;
    const fuzz::Bytes written = Store(texts);
    plat::CArchive again(written);
    CRegModel::Texts copy{};
    fuzz::Check(CRegModel::ReadFile(again, copy) && copy == texts, "register texts do not read back");
    return 0;
}
