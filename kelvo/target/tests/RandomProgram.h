#pragma once
// Random programs for the tests that compare two ways of running the same instructions:
// the words, a start that switches the TMS9901 timer and the VDP frame interrupt on, and
// every card of the roster switched on; breakpoints that fire after some passes.
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "kelvo/target/Bp.h"
#include "kelvo/target/BreakpointMap.h"
#include "kelvo/target/tests/TestMachine.h"

// Random words in the 32K and (for odd seeds) the console ROM; the workspace holds
// pointers into every device's area, so that the operands reach them.
inline void LoadRandomProgram(TestMachine& m, unsigned seed) {
    std::mt19937 rng(seed);
    auto words = [&](int count) {
        std::vector<std::uint16_t> w;
        for (int i = 0; i < count; ++i) w.push_back(static_cast<std::uint16_t>(rng()));
        return w;
    };
    m.Put(0xA000, words(0x3000));
    m.Put(0x2000, words(0x1000));
    if (seed & 1) m.Put(0x0000, words(0x1000));
    static constexpr std::uint16_t kTargets[] = {0x0100, 0x8300, 0x8320, 0xA100, 0x2100, 0x6000, 0x8800, 0x8C00,
                                                 0x9800, 0x9C02, 0x4000, 0x8400, 0x0000, 0x1E00, 0x0034};
    std::vector<std::uint16_t> pad;
    for (int i = 0; i < 128; ++i)
        pad.push_back(rng() % 3 ? kTargets[rng() % std::size(kTargets)] : static_cast<std::uint16_t>(rng()));
    m.Put(0x8300, pad);
    m.Start(0xA000 + 2 * static_cast<int>(rng() % 0x100), 0x8300);
}

// Code at >A000 that switches the VDP's frame interrupt and the TMS9901's timer on, ends
// in LIMI 2 and goes on into the words after it; the level-1 vector points to >A100.
// The machine starts there.
inline void PutInterruptStart(TestMachine& m) {
    //   A000  0200 E081   LI   R0,>E081
    //   A004  D800 8C02   MOVB R0,@>8C02
    //   A008  06C0        SWPB R0
    //   A00A  D800 8C02   MOVB R0,@>8C02     VDP register 1: interrupts on
    //   A00E  020C 0000   LI   R12,>0000
    //   A012  1D02        SBO  2             the TMS9901 passes the VDP's line
    //   A014  020C 1340   LI   R12,>1340
    //   A018  0201 0000   LI   R1,>0000
    //   A01C  3201        LDCR R1,8          port 1's control register
    //   A01E  0202 1000   LI   R2,>1000
    //   A022  3202        LDCR R2,8          its interval: the timer runs
    //   A024  0300 0002   LIMI 2
    m.Put(0xA000, {0x0200, 0xE081, 0xD800, 0x8C02, 0x06C0, 0xD800, 0x8C02, 0x020C, 0x0000, 0x1D02, 0x020C, 0x1340,
                   0x0201, 0x0000, 0x3201, 0x0202, 0x1000, 0x3202, 0x0300, 0x0002});
    m.Put(0x0004, {0x83C0, 0xA100});  // level 1
    m.Put(0xFFFC, {0x83E0, 0xA200});  // LOAD
    m.Start(0xA000, 0x8300);
}

// Every card the roster built, switched on (they answer their CRU bases and tick).
inline void SwitchEveryCardOn(TestMachine& m) {
    CSimulator& s = m.S();
    for (CCard* c : {s.m_ide, s.m_sams, s.m_usbsm, static_cast<CCard*>(s.m_pcode), static_cast<CCard*>(s.m_karte),
                     static_cast<CCard*>(s.m_cartridge), s.m_ramdisk, s.m_rs232})
        if (c && c->m_switchedOn < 1) c->m_switchedOn = 1;
}

// A breakpoint of any device and page at address that fires at its passes-th pass.
inline CBp* AddCountingBp(CBreakpointMap& map, int type, std::uint32_t address, bool read, bool write, int passes) {
    auto bp = std::make_unique<CBp>();
    bp->m_type = type;
    bp->m_key = 0xFFF00000u | address;
    bp->m_size = 1;
    bp->m_active = 1;
    bp->m_readEnable = read;
    bp->m_writeEnable = write;
    bp->m_counting = 1;
    bp->m_counter = -passes;
    return map.Add(std::move(bp));
}
