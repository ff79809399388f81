#pragma once
// The sources a Trace window reads: "Trace.txt" and "Patch.txt" name the execution trace
// and the patch log, read through the log's own open file (which writes its pending lines
// first); any other name is the path of a trace file, relative ones in the simulation
// folder.  Every source is read whole from offset 0.
#include <filesystem>
#include <string>

class CDebuggerApp;
class CTraceLog;

namespace kelvo {

enum class TraceSource { Execution = 0, Patches = 1, File = 2 };

inline constexpr const char* kExecutionSource = "Trace.txt";
inline constexpr const char* kPatchSource = "Patch.txt";

TraceSource TraceSourceOf(const std::string& name);
// The log a source name stands for, nullptr for a file.
CTraceLog* TraceSourceLog(CDebuggerApp& app, const std::string& name);
// Where the source lies on disk: the log's file or the path.
std::filesystem::path TraceSourcePath(CDebuggerApp& app, const std::string& name);
// The whole source; false when it cannot be opened or read.
bool ReadTraceSource(CDebuggerApp& app, const std::string& name, std::string& out);

}  // namespace kelvo
