#pragma once
// The program's global objects, built in this order before the program runs and
// destroyed in reverse: the simulation first, then the application that drives it.  They
// are defined by the kelvo program's own library (kelvo_globals); tests build their own
// CSimulator and CDebuggerApp instead.
class CSimulator;
class CDebuggerApp;

extern CSimulator theSimulator;
extern CDebuggerApp theApp;
