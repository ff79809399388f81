/*
 * Moves the debugger's settings to or from a workspace archive. One list of transfers serves both
 * directions, so what is stored and what is loaded cannot drift apart in order.
 */
#include "kelvo/engine/Options.h"

#include "platform/Archive.h"

void COptions::Serialize(plat::CArchive& ar) {
    // Loading goes into a copy, so that a cut-short workspace changes no setting.
    COptions o = *this;
    // The sequence is the stored layout and differs from the declaration order; moving a line
    // makes existing workspaces load wrongly.
    ar.Transfer(o.m_relativeJumps);
    ar.Transfer(o.m_useNop);
    ar.Transfer(o.m_useRt);
    ar.Transfer(o.m_rRegisters);
    ar.Transfer(o.m_prefixA);
    ar.Transfer(o.m_gAtNotation);
    ar.Transfer(o.m_prefixG);
    ar.Transfer(o.m_extendedGpl);
    ar.Transfer(o.m_walkDelay);
    ar.Transfer(o.m_jogRemote);
    ar.Transfer(o.m_jogSimulation);
    ar.Transfer(o.m_slowDown);
    ar.Transfer(o.m_statistics);
    ar.Transfer(o.m_readConflicts);
    ar.Transfer(o.m_writeConflicts);
    ar.Transfer(o.m_pcPort);
    ar.Transfer(o.m_timeout);
    ar.Transfer(o.m_handshakeIn);
    ar.Transfer(o.m_handshakeOut);
    ar.Transfer(o.m_breakpointXop);
    // This and the next are 16-bit, the other 29 are 32-bit: 116 + 4 = 120 bytes.
    ar.Transfer(o.m_hookLocation);
    ar.Transfer(o.m_hookWorkspace);
    ar.Transfer(o.m_contact);
    ar.Transfer(o.m_loadDevices);
    ar.Transfer(o.m_loadWindows);
    ar.Transfer(o.m_loadOptions);
    ar.Transfer(o.m_loadRecent);
    ar.Transfer(o.m_loadTrace);
    ar.Transfer(o.m_saveWorkspace);
    ar.Transfer(o.m_saveMemory);
    ar.Transfer(o.m_locked);
    if (ar.IsLoading() && !ar.Failed()) *this = o;
}
