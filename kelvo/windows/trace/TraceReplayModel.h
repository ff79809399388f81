#pragma once
// Backtrack and Forward of the Trace window: each log line that changed the simulated
// machine is read back into the write that undoes it (the old value) or does it again
// (the new value).
#include <string>
#include <string_view>
#include <vector>

class CSimulator;

namespace kelvo {

struct TraceWrite {
    enum Kind { None, Pc, GromAddress, CpuWord, GromByte, VdpByte, CruBits };
    Kind kind = None;
    int address = 0;
    int value = 0;
    int bits = 0;
    bool operator==(const TraceWrite&) const = default;
};

// The write a line stands for, backwards (forward false) or forwards.  A write line with a
// single value is written forwards only; a line without the number a write needs gives
// none.
TraceWrite ScanTraceLine(std::string_view line, bool forward);
void ApplyTraceWrite(CSimulator& sim, const TraceWrite& w);
// The lines in order, Backtrack from the last to the first, Forward from the first.
void ReplayTraceLines(CSimulator& sim, const std::vector<std::string>& lines, bool forward);

}  // namespace kelvo
