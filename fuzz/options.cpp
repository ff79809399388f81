// The Options record of a workspace: read, and what was read written and read again alike.
#include "fuzz/FuzzSupport.h"
#include "kelvo/engine/Options.h"
#include "platform/Archive.h"

// The same Serialize call writes to an empty archive and reads from one built on bytes, so seeds,
// input and check share one path.
std::vector<fuzz::Bytes> fuzz::Seeds() {
    COptions defaults, changed;
    changed.m_locked = 1;
    changed.m_hookLocation = 0x2000;
    changed.m_breakpointXop = 15;
    changed.m_timeout = 5000;
    changed.m_pcPort = 3;
    std::vector<Bytes> seeds;
    for (COptions* o : {&defaults, &changed}) {
        plat::CArchive ar;
        o->Serialize(ar);
        seeds.push_back(ar.Data());
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::CArchive in(fuzz::Bytes(data, data + size));
    COptions options;
    // Taken before the read, since a record that ends too early must leave the options equal to
    // this copy.
    const COptions before = options;
    options.Serialize(in);
    if (in.Failed()) {
        fuzz::Check(options == before, "a cut-short options record changed a setting");
        return 0;
    }
    plat::CArchive out;
    options.Serialize(out);
    plat::CArchive again(out.Data());
    COptions copy;
    copy.Serialize(again);
    // The copy starts from defaults, so a setting lost in writing shows up only where the input
    // had changed it.
    fuzz::Check(!again.Failed() && copy == options, "options do not read back as written");
    return 0;
}
