// A ".bps" breakpoint list read into maps that already hold breakpoints at some of its
// keys, with the first byte choosing the answer to "Replace existing breakpoints?"; the
// list the window then shows is written, read into empty maps without a question, and its
// report made.
#include "fuzz/FuzzMachine.h"
#include "kelvo/target/Bp.h"
#include "kelvo/windows/breakpoints/BpFile.h"
#include "kelvo/windows/breakpoints/BpModel.h"
#include "platform/Archive.h"

namespace {

fuzz::Machine& M() {
    static fuzz::Machine machine("bps");
    return machine;
}

fuzz::Bytes List(const std::vector<CBp>& bps) {
    plat::CArchive ar;
    ar.WriteValue<std::int32_t>(static_cast<std::int32_t>(bps.size()));
    for (CBp bp : bps) bp.Serialize(ar);
    return ar.Data();
}

// Breakpoints as the dialog makes them: a PC, a counted conditional memory range, a GROM
// read, a VDP write and a CRU bit.
std::vector<CBp> Breakpoints() {
    std::vector<CBp> bps(5);
    bps[0].m_type = CBp::tPc;
    bps[0].m_key = 0x6000;
    bps[0].m_active = 1;
    bps[1].m_type = CBp::tCpuMemory;
    bps[1].m_key = 0xA000;
    bps[1].m_size = 8;
    bps[1].m_readEnable = 1;
    bps[1].m_writeEnable = 1;
    bps[1].m_counting = 1;
    bps[1].m_counter = -5;
    bps[1].m_condition = "PC==0300";
    bps[2].m_type = CBp::tGrom;
    bps[2].m_key = 0x6010;
    bps[2].m_readEnable = 1;
    bps[3].m_type = CBp::tVdpMemory;
    bps[3].m_key = 0x0300;
    bps[3].m_writeEnable = 1;
    bps[3].m_size = 2;
    bps[4].m_type = CBp::tCru;
    bps[4].m_key = 0x1100;
    bps[4].m_condition = "R0=>1234 & W@>8300<>OLD";
    return bps;
}

void ClearMaps(CBpModel& model) {
    model.Refresh();
    std::vector<int> all;
    for (int i = 0; i < static_cast<int>(model.m_rows.size()); ++i) all.push_back(i);
    model.Remove(all);
    model.Refresh();
}

}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::vector<Bytes> seeds;
    for (std::uint8_t answer = 0; answer < 3; ++answer) {
        Bytes seed{answer};
        const Bytes list = List(Breakpoints());
        seed.insert(seed.end(), list.begin(), list.end());
        seeds.push_back(seed);
    }
    Bytes empty{0};
    const Bytes none = List({});
    empty.insert(empty.end(), none.begin(), none.end());
    seeds.push_back(empty);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzz::Machine& m = M();
    CBpModel model(*m.app);
    ClearMaps(model);
    // Breakpoints at two of the seeds' keys are there before the list comes.
    {
        std::vector<CBp> there = Breakpoints();
        there.resize(2);
        there[0].m_active = 0;
        plat::CArchive ar(List(there));
        m.Answers({});
        fuzz::Check(ReadBpsFile(ar, model.Service()), "the list of two breakpoints does not read");
    }
    m.Answers({fuzz::AnswerOf(data[0])});
    plat::CArchive in(fuzz::Bytes(data + 1, data + size));
    ReadBpsFile(in, model.Service());
    fuzz::Check(m.prompt.asked.size() <= 1, "the replace question was asked more than once");
    model.Refresh();
    plat::CArchive out;
    WriteBpsFile(out, model.m_rows);
    BpReport(model.m_rows);
    const fuzz::Bytes written = out.Data();
    ClearMaps(model);
    m.Answers({});
    plat::CArchive back(written);
    fuzz::Check(ReadBpsFile(back, model.Service()), "a written breakpoint list does not read back");
    model.Refresh();
    ClearMaps(model);
    return 0;
}
