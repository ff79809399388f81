/*
 * Turns each bus hook call into one line of text and appends it to a single list, so a test can
 * check both content and order across logging, counting and breakpoint tests. The Test hooks also
 * steer the caller: CPU and CRU tests return the breakpoint a test has planted, GROM and VDP tests
 * return null. AllOn builds a context with the instruments switched on and pointing at such hooks.
 */
#pragma once
// Bus hooks that write every call down as a line of text, so tests can compare what
// reached the instruments.
#include <cstdio>
#include <string>
#include <vector>

#include "kelvo/target/DebugContext.h"

class RecordingHooks : public CBusHooks {
public:
    std::vector<std::string> calls;
    CBp* fireCpu = nullptr;   // returned by TestCpu
    CBp* fireCru = nullptr;   // returned by TestCru
    // Filled only while peek is set, one entry per TestCpu call. It lets a test tell whether
    // memory had already changed when the breakpoint was tested.
    std::vector<std::uint16_t> seenAtTest;  // what Peek read when a breakpoint was tested
    // A plain function pointer with its argument beside it, so a lambda used here can't capture;
    // what it needs goes through peekArg.
    std::uint16_t (*peek)(void*) = nullptr;
    void* peekArg = nullptr;

    // A space other than busCru is written as mem.
    void LogConflict(int count, int space, int address, int write, int instr, int gpl) override {
        Add("conflict %d %s %04X %s %04X %d", count, space == busCru ? "cru" : "mem", address, Rw(write), instr, gpl);
    }
    // A write of 0x12 over 0x34 at 0x8300 by the instruction at 0xA000, with gpl 0, gives "mem
    // 8300 w 0012 prev 0034 at A000 0".
    void LogMemory(int address, int write, int value, int previous, int instr, int gpl) override {
        Add("mem %04X %s %04X prev %04X at %04X %d", address, Rw(write), value, previous, instr, gpl);
    }
    void LogVdp(int address, int write, int value, int instr, int gpl) override {
        Add("vdp %04X %s %04X at %04X %d", address, Rw(write), value, instr, gpl);
    }
    void LogGrom(int address, int write, int value, int instr, int gpl) override {
        Add("grom %04X %s %04X at %04X %d", address, Rw(write), value, instr, gpl);
    }
    // The value is hex without padding and the bit count decimal: 16 bits of 0x8003 read
    // "8003/16".
    void LogCru(int address, int output, int value, int bits, int instr, int gpl, int previous) override {
        Add("cru %04X %s %X/%d at %04X %d prev %X", address, output ? "out" : "in", value, bits, instr, gpl, previous);
    }
    void CountCpu(int address, int write, int instr) override { Add("count cpu %04X %s %04X", address, Rw(write), instr); }
    void CountVdp(int address, int write, int cpu) override { Add("count vdp %04X %s %04X", address, Rw(write), cpu); }
    void CountGrom(int address, int write, int cpu, int gpl) override {
        Add("count grom %04X %s %04X %d", address, Rw(write), cpu, gpl);
    }
    void CountCru(int address, int output, int value, int bits) override {
        Add("count cru %04X %s %X/%d", address, output ? "out" : "in", value, bits);
    }
    // The line is recorded before peek runs and before the breakpoint is returned, so a call shows
    // up whether or not it fires. The unnamed last argument is not recorded.
    CBp* TestCpu(int address, int device, int page, int write, int pc, int) override {
        Add("test cpu %04X dev %d page %d %s pc %04X", address, device, page, Rw(write), pc);
        if (peek) seenAtTest.push_back(peek(peekArg));
        return fireCpu;
    }
    CBp* TestGrom(int grom, int port, int device, int write, int, int) override {
        Add("test grom %04X port %04X dev %d %s", grom, port, device, Rw(write));
        return nullptr;
    }
    CBp* TestVdp(int address, int write, int, int) override {
        Add("test vdp %04X %s", address, Rw(write));
        return nullptr;
    }
    CBp* TestCru(int address, int write, int, int) override {
        Add("test cru %04X %s", address, Rw(write));
        return fireCru;
    }

    // Compares whole lines, with upper-case hex digits and padding as the formats print them. It
    // says nothing about order or repeats; look at calls for those.
    bool Has(const std::string& line) const {
        for (const auto& c : calls)
            if (c == line) return true;
        return false;
    }

private:
    static const char* Rw(int write) { return write ? "w" : "r"; }
    // The arguments go to snprintf unchecked, so each must match its format: ints and C strings,
    // not std::string. Text beyond 199 characters is cut off.
    template <class... A>
    void Add(const char* format, A... args) {
        char text[200];
        std::snprintf(text, sizeof text, format, args...);
        calls.emplace_back(text);
    }
};

// A context with every instrument on.
inline CDebugContext AllOn(CBusHooks& hooks) {
    CDebugContext ctx;
    ctx.m_cpuBps = ctx.m_gromBps = ctx.m_vdpBps = ctx.m_cruBps = true;
    ctx.m_traceOn = ctx.m_patchOn = ctx.m_hitCounting = true;
    // The context keeps only a pointer, so the hooks must outlive it and its copies.
    ctx.m_pHooks = &hooks;
    return ctx;
}
