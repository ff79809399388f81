// A ".gpr" file of the GPL window opened and applied to the simulation by "Set": the
// fields and stack rows it holds written into the scratch pad, then read back from there
// and written as a file again.
#include "fuzz/FuzzMachine.h"
#include "kelvo/windows/gpl/GplModel.h"
#include "platform/Archive.h"

namespace {

fuzz::Machine& M() {
    static fuzz::Machine machine("gpr");
    return machine;
}

fuzz::Bytes Gpr(const CGplModel::File& f) {
    plat::CArchive ar;
    CGplModel::WriteFile(ar, f);
    return ar.Data();
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    fuzz::Machine& m = M();
    std::vector<Bytes> seeds;
    CGplModel model(*m.app);
    model.Read();
    seeds.push_back(Gpr(model.ToFile()));
    // FMT on, pointers and rows typed.
    m.sim->WriteMemory(0x837E, 0x1703, nullptr);
    m.sim->WriteMemory(0x8373, 0x00A4, nullptr);
    model.Read();
    model.m_texts[CGplModel::tRow] = "17";
    model.m_texts[CGplModel::tCol] = "1F";
    model.RowEdited(CGplModel::sSub, 15, "ABCD");
    model.RowEdited(CGplModel::sData, 3, "1234");
    CGplModel::File f = model.ToFile();
    f.fmt = 1;
    f.texts[CGplModel::tLoops] = "0010";
    seeds.push_back(Gpr(f));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Machine& m = M();
    plat::CArchive in(fuzz::Bytes(data, data + size));
    CGplModel::File f;
    if (!CGplModel::ReadFile(in, f)) return 0;
    CGplModel model(*m.app);
    model.FromFile(f);
    model.TextReport();
    model.Set();
    model.Read();
    const fuzz::Bytes written = Gpr(model.ToFile());
    plat::CArchive again(written);
    CGplModel::File back;
    fuzz::Check(CGplModel::ReadFile(again, back), "a .gpr file written does not read back");
    return 0;
}
