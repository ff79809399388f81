/*
 * Gives the memory file tests their surroundings: two consoles with RAM, the application on the
 * first, a memory system on the second, and a prompt that collects messages instead of showing
 * them. SetUp must run before a test touches memory, so a derived fixture with its own SetUp calls
 * this one first. Helpers build file contents and read files, memory and messages back without
 * going through the commands under test.
 */
#pragma once
// Two simulated consoles with RAM at >2000, >6000 and >A000: the first is the simulation
// that the application drives, the second stands in for the remote console.
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/engine/MemoryFiles.h"
#include "kelvo/target/tests/TestMachine.h"
#include "platform/Files.h"
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// RAM in the cartridge space >6000->7FFF.
class TestCartRam : public CCard {
public:
    TestCartRam() {
        m_id = 9;
        m_name = "CARTRIDGE";
        m_cruBase = 0x2000;
        m_switchedOn = 2;
        m_images[0].Link(CChip::ram, "", 0x2000);
    }
    // Besides answering, a hit leaves m_offset behind, which both block methods use right after
    // their call: >7000 gives >1000. They therefore have to decode before they touch the image.
    int Decode(int address, int) override {
        if (m_switchedOn < 1 || address < 0x6000 || address >= 0x8000) return 0;
        m_offset = static_cast<std::uint32_t>(address - 0x6000);
        m_image = 0;
        return 1;
    }
    int ReadBlock(ByteString& out, int space, int address, int count, int) override {
        if (space != 0 || !Decode(address, -1)) return 0;
        return m_images[0].ReadBlock(out, m_offset, static_cast<std::uint32_t>(count));
    }
    int WriteBlock(const ByteString& data, int space, int address, int count, int) override {
        if (space != 0 || !Decode(address, -1)) return 0;
        return m_images[0].WriteBlock(data, m_offset, static_cast<std::uint32_t>(count));
    }
};

class MemFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (TestMachine* t : {&m, &r}) {
            t->AddRam();
            t->sim->InstallDevice(CSimulator::slotCartridge, std::make_unique<TestCartRam>());
        }
        app.InitInstance(m.folder.Path());
    }

    std::string PathOf(const std::string& name) const { return (m.folder.Path() / name).string(); }
    void WriteFile(const std::string& name, const ByteString& bytes) {
        // A fatal assertion returns from the function it stands in, so this helper has to stay
        // void.
        ASSERT_TRUE(plat::WriteFileAtomic(m.folder.Path() / name, bytes));
    }
    ByteString FileBytes(const std::string& name) {
        ByteString b;
        plat::ReadWholeFile(m.folder.Path() / name, b);
        return b;
    }
    static ByteString Header(int flag, int size, int address) {
        ByteString b;
        AppendHeader(b, {flag, size, address});
        return b;
    }
    static ByteString Pattern(int n, int seed) {
        ByteString b(static_cast<std::size_t>(n));
        // The cast wraps at 256: seed >F9 gives >F9, >00, >07. The pattern repeats after 256
        // bytes.
        for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seed + i * 7);
        return b;
    }
    ByteString Memory(TestMachine& t, int space, int address, int count, int device = 0, int page = -1) {
        ByteString out;
        t.sim->ReadDeviceMemory(out, space, address, count, device, page);
        return out;
    }
    std::vector<std::string> Told() const {
        std::vector<std::string> t;
        for (const auto& a : prompt.asked) t.push_back(a.text);
        return t;
    }

    // Order matters: app and remote refer to the simulators of m and r, and guard refers to
    // prompt. Members are destroyed in reverse, so whatever is referred to outlives its user.
    TestMachine m, r;
    CDebuggerApp app{*m.sim};
    CSimMemorySystem remote{*r.sim};
    plat::ScriptedPrompt prompt;
    plat::PromptGuard guard{prompt};
};
