#pragma once
// The program's global objects, built before the program runs and destroyed in reverse:
// the remote system (theRemote, declared with CRemoteSystem) first, then the simulation,
// then the application that drives both.  They are defined by the kelvo program's own
// library (kelvo_globals), which only the program links; library code is handed the
// objects it works on, and tests build their own CSimulator and CDebuggerApp instead.
class CSimulator;
class CDebuggerApp;

extern CSimulator theSimulator;
extern CDebuggerApp theApp;
