// The trace log's switches in a workspace: read, written and read back alike.
#include "fuzz/FuzzSupport.h"
#include "kelvo/target/TraceLog.h"
#include "platform/Archive.h"

std::vector<fuzz::Bytes> fuzz::Seeds() {
    CTraceLog plain;
    return {fuzz::Stored(plain)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::CArchive in(fuzz::Bytes(data, data + size));
    CTraceLog log;
    log.Serialize(in);
    if (in.Failed()) return 0;
    const fuzz::Bytes written = fuzz::Stored(log);
    plat::CArchive again(written);
    CTraceLog copy;
    copy.Serialize(again);
    fuzz::Check(!again.Failed() && fuzz::Stored(copy) == written, "trace switches do not read back");
    return 0;
}
