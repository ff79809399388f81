#include "kelvo/engine/RemoteBreakpoints.h"

#include "kelvo/target/Bp.h"
#include "kelvo/target/RemoteSystem.h"

#include <set>

namespace {
constexpr int kShutdownTimeout = 1000;
}

int ReleaseRemoteBreakpoints(CRemoteSystem& remote) {
    CPioLink& link = remote.Link();
    const int timeout = link.m_timeout;
    if (timeout == 0) link.m_timeout = kShutdownTimeout;
    int restored = 0;
    bool answering = true;
    // A range holds one object under several keys: its word goes back at its own key, and
    // the object is deleted once, after the map no longer names it.
    std::set<CBp*> objects;
    for (const auto& entry : remote.m_breakpoints) {
        CBp* bp = entry.second;
        if (!bp || !objects.insert(bp).second) continue;
        const auto own = remote.m_breakpoints.find(bp->m_key);
        if (!answering || own == remote.m_breakpoints.end() || own->second != bp) continue;
        // One read from a list and never placed has no word of the console's to give back,
        // even where the console holds the XOP (another breakpoint's, or its own program's).
        if (!bp->m_wordKnown) continue;
        const int address = static_cast<int>(bp->m_key & 0xFFFF);
        const int word = remote.ReadWord(address, -1);
        if (word < 0) answering = false;
        else if (word == remote.BreakWord() && remote.RestoreWord(address, bp->m_savedWord))
            ++restored;
    }
    remote.m_breakpoints.clear();
    for (CBp* bp : objects) delete bp;
    link.m_timeout = timeout;
    return restored;
}
