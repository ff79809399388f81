/*
 * Turns a source name into a log, a path or the whole bytes behind it. One name comparison decides
 * for all three: the two log names lead to the application's own log objects, and other names are
 * resolved as paths against the simulation folder.
 */
#include "kelvo/windows/trace/TraceSourceFile.h"

#include "kelvo/engine/DebuggerApp.h"
#include "platform/Files.h"

#include <cstdio>
#include <vector>

namespace kelvo {

TraceSource TraceSourceOf(const std::string& name) {
    if (name == kExecutionSource) return TraceSource::Execution;
    if (name == kPatchSource) return TraceSource::Patches;
    return TraceSource::File;
}

CTraceLog* TraceSourceLog(CDebuggerApp& app, const std::string& name) {
    switch (TraceSourceOf(name)) {
    case TraceSource::Execution: return &app.m_traceLog;
    case TraceSource::Patches: return &app.m_patchLog;
    default: return nullptr;
    }
}

std::filesystem::path TraceSourcePath(CDebuggerApp& app, const std::string& name) {
    // A log with no file name set falls back to the source name.
    if (CTraceLog* log = TraceSourceLog(app, name))
        return plat::ResolveIn(app.m_simulationFolder, log->m_fileName.empty() ? name : log->m_fileName);
    return plat::ResolveIn(app.m_simulationFolder, name);
}

bool ReadTraceSource(CDebuggerApp& app, const std::string& name, std::string& out) {
    out.clear();
    if (CTraceLog* log = TraceSourceLog(app, name)) {
        std::FILE* f = log->File();
        if (!f || std::fseek(f, 0, SEEK_SET) != 0) return false;
        // The log's file stays open for its writer, which seeks before every line.
        char buf[65536];
        for (;;) {
            const std::size_t n = std::fread(buf, 1, sizeof buf, f);
            out.append(buf, n);
            // A short read is the end or an error, told apart below; a file of exactly 65536 bytes
            // takes a second read of 0.
            if (n < sizeof buf) break;
        }
        const bool ok = !std::ferror(f);
        // The stream is shared with the log, so the end and error marks left by reading are
        // cleared.
        std::clearerr(f);
        return ok;
    }
    std::vector<std::uint8_t> bytes;
    if (!plat::ReadWholeFile(TraceSourcePath(app, name), bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace kelvo
