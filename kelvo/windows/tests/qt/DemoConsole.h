#pragma once
// The demo simulation as the remote console too: the hook routine loaded into it and run
// until it waits for a frame, the application's remote system reaching it over the internal
// contact mode, the link's waits kept by Qt's event loop as the program keeps them.
#include "DemoKelvo.h"

#include "kelvo/ui/LinkIdle.h"

namespace demo_kelvo {

// Fixture is WindowsOnDemo or a fixture made from it.
template <class Fixture = WindowsOnDemo>
class OnHookConsole : public Fixture {
protected:
    void SetUp() override {
        this->remote = &console;
        Fixture::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // What the program's start does for the remote system.
        console.m_link.SetSimulator(this->sim.get());
        console.m_link.SetIdle(&idle);
    }
    void TearDown() override {
        console.m_link.SetIdle(nullptr);
        Fixture::TearDown();
    }

    // The hook put at >A000 and run on the simulation until it waits for a frame, as the
    // README's first two steps leave it, without the mouse.
    void HookWaits() {
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(plat::ReadWholeFile(HOOK_EA5, file));
        ASSERT_GT(file.size(), 6u);
        this->sim->WriteDeviceMemory(ByteString(file.begin() + 6, file.end()), spaceCpu, 0xA000,
                                     static_cast<int>(file.size() - 6), 0, -1);
        this->sim->m_wp = 0x8300;
        this->sim->m_pc = 0xA000;
        for (int i = 0; i < 200; ++i) this->sim->ExecuteInstruction();
    }
    // The hook waiting, seen by the link, and the link open to it in the internal mode.
    void HookOnInternalContact() {
        ASSERT_NO_FATAL_FAILURE(HookWaits());
        ASSERT_TRUE(console.m_link.SimulationRunsHook());
        console.m_link.m_contact = CPioLink::contactInternal;
        ASSERT_EQ(console.m_link.Open(0), 1);
    }

    CRemoteSystem console;
    CQtLinkIdle idle;
};

}  // namespace demo_kelvo
