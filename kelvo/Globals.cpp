#include "kelvo/engine/Globals.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"

// One translation unit fixes the order of construction: the remote system first, the
// simulation takes its images from the start folder, and the application needs the
// simulation it drives.
CRemoteSystem theRemote;
CSimulator theSimulator;
CDebuggerApp theApp(theSimulator);

namespace {
// The internal contact mode's partner is this simulation's RS232 card.
const bool kWired = [] {
    theApp.SetRemote(&theRemote);
    theRemote.m_link.SetSimulator(&theSimulator);
    return true;
}();
}  // namespace
