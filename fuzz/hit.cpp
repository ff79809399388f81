// A ".hit" file of hit counts: read, written and read back alike.
#include "fuzz/FuzzSupport.h"
#include "kelvo/target/HitCounts.h"
#include "platform/Archive.h"

std::vector<fuzz::Bytes> fuzz::Seeds() {
    CHitCounts hits;
    hits.SetEnabled(true);  // counters count only while counting is on
    for (int i = 0; i < 3; ++i) hits.CountCpu(0x8300, true, 0x6000);
    hits.CountCpu(0xA000, false, 0x6002);
    hits.CountCpu(0x6000, true, 0x6000);
    hits.CountVdp(0x0300, false, 0x6004);
    hits.CountGrom(0x6010, true, 0x6006, 0x6010);
    hits.CountCru(0x1100, true, 1, 1);
    hits.CountCru(0x1102, false, 0, 1);
    // Saturated counters, and counts at the ends of each space.
    CHitCounts many;
    many.SetEnabled(true);
    for (int i = 0; i < 70000; ++i) many.CountCpu(0xFFFE, i & 1, 0xFFFE);
    many.CountCpu(0x0000, false, 0);
    many.CountGrom(0xFFFF, false, 0, 0xFFFF);
    many.CountVdp(0x3FFF, true, 0);
    many.CountCru(0x1FFE, false, 1, 16);
    CHitCounts none;
    const Bytes seed = fuzz::Stored(hits);
    Check(seed != fuzz::Stored(none), "the hit seed counts nothing");
    return {seed, fuzz::Stored(many), fuzz::Stored(none)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CHitCounts hits, copy;  // a few hundred kilobytes of counters, cleared by each read
    plat::CArchive in(fuzz::Bytes(data, data + size));
    hits.Serialize(in);
    const fuzz::Bytes written = fuzz::Stored(hits);
    plat::CArchive again(written);
    copy.Serialize(again);
    fuzz::Check(fuzz::Stored(copy) == written, "hit counts do not read back");
    return 0;
}
