#include "kelvo/engine/RemoteBreakpoints.h"

#include "kelvo/target/Bp.h"
#include "kelvo/target/RemoteSystem.h"

namespace {
constexpr int kShutdownTimeout = 1000;
}

int ReleaseRemoteBreakpoints(CRemoteSystem& remote) {
    CPioLink& link = remote.Link();
    const int timeout = link.m_timeout;
    if (timeout == 0) link.m_timeout = kShutdownTimeout;
    int restored = 0;
    bool answering = true;
    for (auto& [key, bp] : remote.m_breakpoints) {
        // A range holds one object under several keys; it goes at its own key only.
        if (!bp || key != bp->m_key) continue;
        if (answering) {
            const int word = remote.ReadWord(static_cast<int>(key & 0xFFFF), -1);
            if (word < 0) answering = false;
            else if (word == remote.BreakWord() && remote.RestoreWord(static_cast<int>(key & 0xFFFF), bp->m_savedWord))
                ++restored;
        }
        delete bp;
    }
    remote.m_breakpoints.clear();
    link.m_timeout = timeout;
    return restored;
}
