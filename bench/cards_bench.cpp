// Loops on the peripheral cards, as a run does them (breakpoints obeyed with empty maps,
// the trace and PC lookups of the run loop): a loop in the 32K memory expansion (code and
// memory operands on the 8-bit bus with its wait states), with hit counting on and with
// every instrument off, each also on the machine without the IDE and USB-SM cards to
// compare with; an IDE sector-read loop on the master drive's file; a SmartMedia
// page-read loop on a card file.  x_realtime is simulated time over wall time.
#include "bench/InstrumentedRig.h"

#include "kelvo/target/UsbsmCard.h"
#include "platform/UserPrompt.h"

namespace {

// Workspace at >8300:
//   A000  0581        INC  R1
//   A002  C801 A200   MOV  R1,@>A200
//   A006  C0A0 A200   MOV  @>A200,R2
//   A00A  A802 A202   A    R2,@>A202
//   A00E  10F8        JMP  >A000
const std::vector<std::uint16_t> kLoop = {0x0581, 0xC801, 0xA200, 0xC0A0, 0xA200, 0xA802, 0xA202, 0x10F8};

// READ SECTORS of LBA 0, its 256 words read, again:
//   A000  020C 1D00        LI   R12,>1D00
//   A004  1D00             SBO  0
//   A006  1E01             SBZ  1          registers mapped: output bit 1 = input bit 1
//   A008  1F01             TB   1
//   A00A  1601             JNE  A00E
//   A00C  1D01             SBO  1
//   A00E  0200 2000  AGAIN LI   R0,>2000
//   A012  C800 404E        MOV  R0,@>404E
//   A016  0202 0100        LI   R2,256
//   A01A  C0E0 4040  RD    MOV  @>4040,R3
//   A01E  0602             DEC  R2
//   A020  16FC             JNE  RD
//   A022  10F5             JMP  AGAIN
const std::vector<std::uint16_t> kIdeLoop = {0x020C, 0x1D00, 0x1D00, 0x1E01, 0x1F01, 0x1601, 0x1D01,
                                             0x0200, 0x2000, 0xC800, 0x404E, 0x0202, 0x0100, 0xC0E0,
                                             0x4040, 0x0602, 0x16FC, 0x10F5};

// Read page 0 of the SmartMedia card, its 512 data bytes, again:
//   A000  020C 1800        LI   R12,>1800
//   A004  1D00             SBO  0
//   A006  1D01             SBO  1          registers
//   A008  1D03             SBO  3          SmartMedia on
//   A00A  04E0 4FF4  AGAIN CLR  @>4FF4     read command
//   A00E  04E0 4FF2        CLR  @>4FF2     column 0
//   A012  04E0 4FF2        CLR  @>4FF2     row 0
//   A016  04E0 4FF2        CLR  @>4FF2
//   A01A  0202 0200        LI   R2,512
//   A01E  D0E0 4FF0  RD    MOVB @>4FF0,R3
//   A022  0602             DEC  R2
//   A024  16FC             JNE  RD
//   A026  10F1             JMP  AGAIN
const std::vector<std::uint16_t> kSmartMediaLoop = {0x020C, 0x1800, 0x1D00, 0x1D01, 0x1D03, 0x04E0, 0x4FF4,
                                                    0x04E0, 0x4FF2, 0x04E0, 0x4FF2, 0x04E0, 0x4FF2, 0x0202,
                                                    0x0200, 0xD0E0, 0x4FF0, 0x0602, 0x16FC, 0x10F1};

enum class Roster { full, withoutIdeAndUsbsm };

void Run(benchmark::State& state, bool instruments, Roster roster = Roster::full) {
    InstrumentedRig rig("kelvo_cards_bench", kLoop, 0xA000, instruments);
    if (roster == Roster::withoutIdeAndUsbsm) {
        rig.sim.InstallDevice(CSimulator::slotIde, nullptr);
        rig.sim.InstallDevice(CSimulator::slotUsbsm, nullptr);
    }
    rig.RunLikeTheLoop(state);
}

void BM_Loop32kHitCounting(benchmark::State& state) { Run(state, true); }
void BM_Loop32kNoInstruments(benchmark::State& state) { Run(state, false); }
void BM_Loop32kHitCountingWithoutIdeAndUsbsm(benchmark::State& state) {
    Run(state, true, Roster::withoutIdeAndUsbsm);
}
void BM_Loop32kNoInstrumentsWithoutIdeAndUsbsm(benchmark::State& state) {
    Run(state, false, Roster::withoutIdeAndUsbsm);
}

void BM_IdeSectorReadLoop(benchmark::State& state) {
    InstrumentedRig("kelvo_cards_bench_ide", kIdeLoop, 0xA000, true).RunLikeTheLoop(state);
}

void BM_SmartMediaPageReadLoop(benchmark::State& state) {
    InstrumentedRig rig("kelvo_cards_bench_sm", kSmartMediaLoop, 0xA000, true);
    plat::ScriptedPrompt yes;
    yes.Queue(plat::PromptAnswer::Yes);
    plat::PromptGuard guard(yes);
    auto* usbsm = dynamic_cast<CUsbsmCard*>(rig.sim.Card(3));
    if (!usbsm || usbsm->m_smartMedia.OpenImage("Bench.smc", 64 * 528) != 1) {
        state.SkipWithError("no SmartMedia card");
        return;
    }
    rig.RunLikeTheLoop(state);
}

}  // namespace

BENCHMARK(BM_Loop32kHitCounting)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_Loop32kNoInstruments)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_Loop32kHitCountingWithoutIdeAndUsbsm)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_Loop32kNoInstrumentsWithoutIdeAndUsbsm)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_IdeSectorReadLoop)->Apply(FixedIterations)->UseRealTime();
BENCHMARK(BM_SmartMediaPageReadLoop)->Apply(FixedIterations)->UseRealTime();
