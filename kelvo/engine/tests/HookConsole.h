#pragma once
// A simulated console that runs the hook routine from >A000 (workspace >A180) and answers
// a CRemoteSystem over the internal contact mode.
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

constexpr int kHookLocation = 0xA000;
constexpr int kHookWorkspace = 0xA180;

// Loads the hook into console (which needs its 32K memory) and lets it run `steps`
// instructions, by default enough to wait for a frame; link is the remote system whose
// link reaches it.
inline void StartHookConsole(TestMachine& console, CRemoteSystem& link, int steps = 200) {
    ByteString file;
    ASSERT_TRUE(plat::ReadWholeFile(HOOK_EA5, file));
    ASSERT_GT(file.size(), 6u);
    const int length = file[2] << 8 | file[3];
    ASSERT_EQ(file.size(), 6u + static_cast<std::size_t>(length));
    console.sim->WriteDeviceMemory(ByteString(file.begin() + 6, file.end()), spaceCpu, kHookLocation, length, 0,
                                   -1);
    console.Start(kHookLocation, 0x8300);
    for (int i = 0; i < steps; ++i) console.Step();
    link.m_link.m_contact = CPioLink::contactInternal;
    link.m_link.SetSimulator(console.sim.get());
}
