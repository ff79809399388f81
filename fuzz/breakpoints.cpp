// Breakpoint records as a workspace or a breakpoint list holds them, one after another;
// each record read is written and read back alike, and its condition is evaluated.
#include "fuzz/FuzzSupport.h"
#include "kelvo/target/Bp.h"
#include "platform/Archive.h"

std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::vector<Bytes> seeds;
    CBp plain;
    seeds.push_back(fuzz::Stored(plain));
    CBp conditional;
    conditional.m_type = CBp::tCpuMemory;
    conditional.m_key = 0x8300;
    conditional.m_active = 1;
    conditional.m_writeEnable = 1;
    conditional.m_counting = 1;
    conditional.m_counter = -3;
    conditional.m_size = 2;
    conditional.m_condition = "R0=>1234 & W@>8300<>OLD";
    Bytes two = fuzz::Stored(conditional);
    CBp gpl;
    gpl.m_type = CBp::tGplPc;
    gpl.m_key = 0x6012;
    gpl.m_condition = "G@>6000=>AA | V@>0300>>10";
    const Bytes third = fuzz::Stored(gpl);
    two.insert(two.end(), third.begin(), third.end());
    seeds.push_back(two);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::CArchive in(fuzz::Bytes(data, data + size));
    for (int records = 0; records < 256; ++records) {
        CBp bp;
        bp.Serialize(in);
        if (in.Failed()) break;
        const fuzz::Bytes written = fuzz::Stored(bp);
        plat::CArchive again(written);
        CBp copy;
        copy.Serialize(again);
        fuzz::Check(!again.Failed() && fuzz::Stored(copy) == written, "a breakpoint record does not read back");
        // No machine: operands that read memory have no value, the rest is evaluated.
        bp.Test(0, 1, nullptr);
        bp.Test(1, 0, nullptr);
    }
    return 0;
}
