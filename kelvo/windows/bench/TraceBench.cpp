// What a Reload of a full Trace window costs: a wrapped 4 MB execution trace cut into its
// stretches, rendered as rich text, and its lines inserted into the window's text control
// in their colours.
#include "kelvo/windows/trace/TraceModel.h"
#include "kelvo/windows/trace/TraceRtfFile.h"
#include "kelvo/windows/trace/TraceText.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace kelvo;

// Instructions with the disassembly and the CPU writes they make, as "Trace.txt" holds them.
void AppendLines(std::string& out, std::size_t upTo, int& pc) {
    char line[96];
    while (out.size() < upTo) {
        std::snprintf(line, sizeof line, ">%04X MOV  R1,@>8300\r\n@>8300w = %04X -> %04X PC: %04X\r\n",
                      pc & 0xFFFF, pc & 0xFFFF, (pc + 2) & 0xFFFF, pc & 0xFFFF);
        out += line;
        pc += 4;
    }
}

// A circular log that wrapped: 1 MB of newer lines and the marker, then what is left of
// the older lines up to 4 MB and the old marker.
const std::string& WrappedLog() {
    static const std::string log = [] {
        std::string s;
        int pc = 0x6000;
        AppendLines(s, 1 << 20, pc);
        s += "_\r\n";
        s += "0 PC: 0300\r\n";  // the end of an older line the marker overwrote
        AppendLines(s, 4 << 20, pc);
        s += "_\r\n";
        return s;
    }();
    return log;
}

QApplication& App() {
    static int argc = 1;
    static char name[] = "trace_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void RenderWrappedLog(benchmark::State& state) {
    const std::string& log = WrappedLog();
    const TraceColours colours = DefaultTraceColours();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const TraceRange& r : TraceRanges(log)) bytes += TraceRtf(log, r, kTraceAllKinds, colours).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(RenderWrappedLog)->Unit(benchmark::kMillisecond);

void InsertWrappedLogIntoTheControl(benchmark::State& state) {
    App();
    const std::string& log = WrappedLog();
    const TraceColours colours = DefaultTraceColours();
    CTraceEdit edit(nullptr);
    edit.resize(400, 384);
    for (auto _ : state) {
        FillTraceControl(edit, log, TraceRanges(log), kTraceAllKinds, colours);
        benchmark::DoNotOptimize(edit.document()->blockCount());
        if (state.range(0)) {
            // Laid out whole; the control itself lays out the first page and then the rest
            // in steps between events.
            benchmark::DoNotOptimize(edit.document()->documentLayout()->documentSize());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(InsertWrappedLogIntoTheControl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
