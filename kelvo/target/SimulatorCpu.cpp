// The device count-down between instructions and the entries of a run of instructions
// (ExecuteInstruction, Execute); the run itself is in SimulatorRun.h.
#include "kelvo/target/Simulator.h"

#include <algorithm>

#include "kelvo/target/IdeCard.h"
#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/Tms9901Card.h"
#include "kelvo/target/TraceLog.h"
#include "kelvo/target/VdpCard.h"


void CSimulator::TickDevices(int cycles) {
    CatchUpDevices();  // the instructions before this one
    if (!(m_plainRoster | m_plainFullRoster)) {
        AdvanceTime(cycles);
        m_cycles += cycles;
        const int level = PendingInterrupt();
        if (level != 0) TakeInterrupt(level, 0);
        return;
    }
    // What AdvanceTime and PendingInterrupt do with the roster as built (the IDE and USB-SM
    // cards when they are there, the RS232 card, the TMS9901 and the VDP tick in this
    // order; the VDP and the two cards drive lines), without their loops.  The two cards
    // add no cycles.
    const std::int64_t period = ClockPeriod();
    const std::int64_t ns = cycles * period;
    int lines = 0;
    if (m_plainFullRoster) lines = m_cardTime.Pass(ns);
    int c = cycles;
    c += m_plainRs232->CRS232Card::Tick(c, ns);
    c += m_plain9901->C9901Card::Tick(c, ns);
    c += m_plainVdp->CVdpCard::Tick(c, ns);
    m_timeNs += c * period;
    m_cycles += cycles;
    lines |= m_plainVdp->CVdpCard::GetInterruptLines();
    int level = m_plain9901->C9901Card::UpdateInterrupt(lines) ? 1 : 0;
    if (level != 0) {
        // Ticked again after every instruction while the request stands: the processor
        // takes it at the first instruction its mask lets it.
        if (m_console->m_nmiState != 0) level = NmiLevel(level);
        TakeInterrupt(level, 0);
        return;
    }
    if (m_console->m_nmiState != 0) m_console->m_nmiState = 1;  // NmiLevel(0)
    CountDownDevices(ClockPeriod());
}

void CSimulator::CountDownDevices(std::int64_t period) {
    // The devices' ticks would only add time up while an instruction's nanoseconds stay
    // below each of these (Tick and Pass, with time counted since given to them).
    if (period <= 0) return;
    std::int64_t quiet = m_plainFullRoster ? m_cardTime.left : INT64_MAX;
    CVdpCard& vdp = *m_plainVdp;
    const auto frame = static_cast<std::int64_t>(vdp.CurrentFramePeriod() - vdp.m_frameTime);
    quiet = std::min(quiet, frame + 1);
    C9901Card& tms9901 = *m_plain9901;
    const bool decrements = tms9901.m_decrementer != 0;
    if (decrements) quiet = std::min(quiet, (64 - static_cast<std::int64_t>(tms9901.m_prescaler)) * period);
    CRS232Card& rs232 = *m_plainRs232;
    for (int chip = 0; chip < 2; ++chip) {
        m_deviceTime.rs232Counts[chip] = rs232.m_interval[chip] != 0;
        if (m_deviceTime.rs232Counts[chip]) quiet = std::min(quiet, rs232.m_timer[chip] * period);
    }
    if (quiet <= 0) return;
    m_deviceTime.left = m_deviceTime.set = quiet;
    m_deviceTime.period = period;
    m_deviceTime.tms9901Counts = decrements;
    m_deviceTime.changes = CDeviceChanges::Count();
}

void CSimulator::CatchUpLag() {
    // Every instruction since the count-down was worked out ran at its period, and none
    // reached a device's next event: each tick would have added its time, nothing else.
    const std::int64_t lag = m_deviceTime.set - m_deviceTime.left;
    const std::int64_t cycles = lag / m_deviceTime.period;
    if (m_plainFullRoster) m_cardTime.left -= lag;
    for (int chip = 0; chip < 2; ++chip)
        if (m_deviceTime.rs232Counts[chip]) m_plainRs232->m_timer[chip] -= static_cast<int>(cycles);
    if (m_deviceTime.tms9901Counts) m_plain9901->m_prescaler += static_cast<std::uint32_t>(cycles);
    m_plainVdp->m_frameTime += static_cast<std::uint64_t>(lag);
}


inline CSimulator::RunResult CSimulator::Run(std::uint32_t count, std::int64_t cycleLimit, const std::uint64_t* pcStops,
                                             CTraceLog* trace) {
    switch (m_live.mode) {
    case FastMode::plain: return RunIn<FastMode::plain>(count, cycleLimit, pcStops, trace);
    case FastMode::hits: return RunIn<FastMode::hits>(count, cycleLimit, pcStops, trace);
    case FastMode::checked: return RunIn<FastMode::checked>(count, cycleLimit, pcStops, trace);
    default: return RunIn<FastMode::traced>(count, cycleLimit, pcStops, trace);
    }
}

void CSimulator::ExecuteInstruction() {
    m_instructionAddress = m_pc;
    // Whatever the application changed since the last instruction is looked at once here.
    BeginInstruction();
    switch (m_live.mode) {
    case FastMode::plain: StepIn<FastMode::plain>(); break;
    case FastMode::hits: StepIn<FastMode::hits>(); break;
    case FastMode::checked: StepIn<FastMode::checked>(); break;
    default: StepIn<FastMode::traced>(); break;
    }
    SetDownDecoding();
}

CSimulator::ExecuteResult CSimulator::Execute(std::uint32_t count, std::int64_t cycleLimit,
                                              const std::uint64_t* pcStops, CTraceLog* trace) {
    ExecuteResult result{0, executeCount};
    bool traced = false;  // the next instruction's trace line is written
    while (result.ran < count) {
        if (trace && !traced) {
            SetDownDecoding();  // the trace's hooks may look at the devices
            trace->LogInstruction(m_pc);
        }
        m_instructionAddress = m_pc;
        BeginInstruction();
        const RunResult run = Run(count - result.ran, cycleLimit, pcStops, trace);
        result.ran += run.ran;
        if (!run.again) {
            result.why = run.why;
            break;
        }
        traced = trace != nullptr;
    }
    SetDownDecoding();  // as the last access of the run left it
    return result;
}
