// The IDE and USB-SM cards on the simulator's direct path, which only counts their time
// until something can happen on them, against the same cards ticked after every
// instruction through their virtual calls (classes derived from them keep those): random
// accesses between runs of instructions read the same values, and the cards, the TMS9901
// and the simulated time end the same.
#include <gtest/gtest.h>

#include <random>

#include "kelvo/target/IdeCard.h"
#include "kelvo/target/UsbsmCard.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Archive.h"
#include "platform/Clock.h"

namespace {

class GenericIde : public CIdeCard {};
class GenericUsbsm : public CUsbsmCard {};

struct Machine {
    TestMachine m;
    CIdeCard* ide = nullptr;
    CUsbsmCard* usbsm = nullptr;

    explicit Machine(bool generic) {
        if (generic) {
            ide = static_cast<CIdeCard*>(m.S().InstallDevice(CSimulator::slotIde, std::make_unique<GenericIde>()));
            ide->Init(2, "IDE", 0x1D00, 1, "IdeRam.bin", 0x80000, CChip::nvRam, "IdeXram.bin", 0x1000, CChip::nvRam);
            usbsm = static_cast<CUsbsmCard*>(m.S().InstallDevice(CSimulator::slotUsbsm, std::make_unique<GenericUsbsm>()));
            usbsm->Init(3, "USBSM", 0x1800, 1, "UsbRom.bin", 0x400000, CChip::rom, "UsbRam.bin", 0x100000, CChip::ram);
        } else {
            ide = static_cast<CIdeCard*>(m.S().Card(2));
            usbsm = static_cast<CUsbsmCard*>(m.S().Card(3));
        }
        // A loop that stays away from the cards: JMP $ at >A000.
        m.AddRam();
        m.Put(0xA000, {0x10FF});
        m.Start(0xA000, 0x8300);
        // The bq4842 with a 10 ms periodic interrupt, its registers at the top of page 15.
        // (The roster's card has had the machine's first reset; the installed one not.)
        ide->m_clockType = CIdeCard::clockBq4842;
        ide->m_regA = ide->m_regC = ide->m_regD = 0;
        ide->m_regB = 0x11;
        ide->m_page = 15;
        ide->m_cruOut = 0x01;
        // The USB-SM card: flash writes allowed, interrupts on; the controller with a host
        // sending frames and its start-of-frame interrupt enabled.
        usbsm->m_dip[0] = 1;
        usbsm->m_cruOut = 0x17;
        usbsm->m_usbDc.m_hostPresent = 1;
        usbsm->m_usbDc.m_mode = 0x08;
        usbsm->m_usbDc.m_interruptEnable = 0x14;
        ide->Settle();
        usbsm->Settle();
    }
    CSimulator& S() { return m.S(); }
    // Card on of the IDE card (2), the USB-SM card (3) or both (0), changed as a page would.
    void Alone(int device) {
        ide->Settle();
        ide->m_cruOut = (ide->m_cruOut & ~1u) | (device != 3 ? 1u : 0u);
        usbsm->m_cruOut = (usbsm->m_cruOut & ~1u) | (device != 2 ? 1u : 0u);
    }
    int Read(int address) { return static_cast<int>(S().ReadMemory(address, nullptr)); }
    void Write(int address, int value) { S().WriteMemory(address, static_cast<std::uint16_t>(value), nullptr); }
    ByteString Record(CCard& card) {
        plat::CArchive ar;
        card.Serialize(ar, 1);
        return ar.Data();
    }
};

TEST(CardTime, TheDirectPathCountsTimeAsEveryTickWould) {
    plat::FakeClock clock;
    plat::SetClock(&clock);
    Machine direct(false), generic(true);
    std::mt19937 random(21);
    for (int round = 0; round < 400; ++round) {
        const int steps = static_cast<int>(random() % 3000) + 1;
        for (int i = 0; i < steps; ++i) {
            direct.S().ExecuteInstruction();
            generic.S().ExecuteInstruction();
        }
        ASSERT_EQ(direct.S().m_timeNs, generic.S().m_timeNs);
        const int op = static_cast<int>(random() % 6);
        SCOPED_TRACE("round " + std::to_string(round) + " op " + std::to_string(op));
        std::vector<int> a, b;
        for (Machine* m : {&direct, &generic}) {
            std::vector<int>& out = m == &direct ? a : b;
            // Both cards answer >5FF0: the one not asked is switched off meanwhile.
            m->Alone(op <= 1 ? 2 : 3);
            switch (op) {
            case 0:  // the clock's flags and hundredths, seconds and minutes
                out.push_back(m->Read(0x5FF0));
                out.push_back(m->Read(0x5FF8));
                out.push_back(m->S().ReadCru(0x1D00, 8, 0));
                break;
            case 1:  // a new rate, and now and then the watchdog armed for 62.5 ms x 1..3
                if (round % 5 == 0)
                    m->Write(0x5FE6, static_cast<int>(((round % 4) | 0x10) << 8 | (((round % 3) + 1) << 2)));
                else
                    m->ide->WriteClock(6, (round % 4) | 0x10, CIdeCard::clockBq4842, 1);
                break;
            case 2:  // a flash word program, then its ready bit
                m->Write(0x4000, 0x0040);
                m->Write(0x4000, 0x0000);
                out.push_back(m->S().ReadCru(0x1800, 8, 0));
                break;
            case 3:  // the controller's interrupt register through the TI's ports
                m->Write(0x5FF6, 0xC000);
                out.push_back(m->Read(0x5FF4));
                out.push_back(m->Read(0x5FF4));
                break;
            case 4:  // the flash status and the input bits
                m->usbsm->m_cruOut = 0x07;
                out.push_back(m->Read(0x4000));
                out.push_back(m->S().ReadCru(0x1800, 8, 0));
                m->usbsm->m_cruOut = 0x17;
                break;
            default:  // the controller's frame number; sometimes the host goes away
                m->Write(0x5FF6, 0xB400);
                out.push_back(m->Read(0x5FF4));
                if (round % 7 == 0) {
                    m->usbsm->Settle();
                    m->usbsm->m_usbDc.m_hostPresent ^= 1;
                }
                break;
            }
            m->Alone(0);
            out.push_back(m->ide->ReadClock(0, CIdeCard::clockBq4842, 1));  // the flags, each round
        }
        ASSERT_EQ(a, b);
    }
    direct.ide->Settle();
    direct.usbsm->Settle();
    EXPECT_EQ(direct.ide->m_periodicNs, generic.ide->m_periodicNs);
    EXPECT_EQ(direct.ide->m_watchdogNs, generic.ide->m_watchdogNs);
    EXPECT_EQ(direct.ide->m_tickNs, generic.ide->m_tickNs);
    EXPECT_EQ(direct.ide->m_seconds, generic.ide->m_seconds);
    EXPECT_EQ(direct.ide->m_regA, generic.ide->m_regA);
    EXPECT_EQ(direct.usbsm->m_busyNs, generic.usbsm->m_busyNs);
    EXPECT_EQ(direct.usbsm->m_cruIn, generic.usbsm->m_cruIn);
    const CUsbDcChip& x = direct.usbsm->m_usbDc;
    const CUsbDcChip& y = generic.usbsm->m_usbDc;
    EXPECT_EQ(x.m_frame, y.m_frame);
    EXPECT_EQ(x.m_interrupt, y.m_interrupt);
    EXPECT_EQ(x.m_frameTimer, y.m_frameTimer);
    EXPECT_EQ(x.m_suspendTimer, y.m_suspendTimer);
    EXPECT_EQ(direct.Record(*direct.S().m_tms9901), generic.Record(*generic.S().m_tms9901));
    EXPECT_EQ(direct.S().m_pc, generic.S().m_pc);
    EXPECT_GT(direct.ide->m_seconds + 60 * direct.ide->m_minutes, 0);
    plat::SetClock(nullptr);
}

}  // namespace
