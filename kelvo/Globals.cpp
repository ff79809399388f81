#include "kelvo/engine/Globals.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"

// One translation unit fixes the order of construction: the simulation takes its images
// from the start folder, and the application needs the simulation it drives.
CSimulator theSimulator;
CDebuggerApp theApp(theSimulator);
