// The demo console ROM booted on the simulated machine: screen, frame interrupts and the
// keyboard, end to end through the bus, the VDP and the TMS9901.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "kelvo/target/Simulator.h"
#include "kelvo/target/Tms9901Card.h"
#include "kelvo/target/VdpCard.h"
#include "platform/KeyState.h"

namespace {

namespace fs = std::filesystem;

// Scratch-pad locations of the demo (its source's EQUs).
constexpr int kFrames = 0x83A0, kLastKey = 0x83A2, kCursor = 0x83A4, kKeyCount = 0x83A6,
              kTimers = 0x83A8;
constexpr int kEchoStart = 0x00A2;
constexpr std::int64_t kSecond = 1000000000;

std::uint32_t Fnv1a(const std::uint8_t* p, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

class DemoRom : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef DEMO_ROM
        GTEST_SKIP() << "the demo ROM is not part of this build";
#else
        static std::atomic<int> serial{0};
        folder = fs::temp_directory_path() /
                 ("kelvo-demo-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(folder);
        ASSERT_TRUE(fs::copy_file(DEMO_ROM, folder / "ConsoleRom.bin"));
        plat::SetKeys(&keys);
        sim = std::make_unique<CSimulator>(folder);
        ASSERT_NE(sim->m_vdp, nullptr);
        ASSERT_NE(sim->m_tms9901, nullptr);
#endif
    }
    void TearDown() override {
        sim.reset();
        plat::SetKeys(nullptr);
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }

    void RunFor(std::int64_t ns) {
        const std::int64_t end = sim->m_timeNs + ns;
        while (sim->m_timeNs < end) sim->ExecuteInstruction();
    }
    void RunFrames(int frames) { RunFor(frames * (kSecond / 60) + 1); }
    int Word(int address) { return static_cast<int>(sim->ReadMemory(address, nullptr)); }
    std::uint8_t Vram(int address) { return sim->m_vdp->m_images[0].Bytes()[address]; }
    std::string ScreenText(int row, int column, int length) {
        std::string s;
        for (int i = 0; i < length; ++i) s += static_cast<char>(Vram(row * 40 + column + i));
        return s;
    }
    void WriteRegister(int reg, int value) {
        sim->WriteMemory(0x8C02, static_cast<std::uint16_t>(value << 8), nullptr);
        sim->WriteMemory(0x8C02, static_cast<std::uint16_t>((0x80 | reg) << 8), nullptr);
    }

    fs::path folder;
    plat::KeyTable keys;
    std::unique_ptr<CSimulator> sim;
};

TEST_F(DemoRom, BootsIntoTextModeWithItsGreeting) {
    EXPECT_EQ(sim->m_wp, 0x8300);
    RunFrames(5);
    EXPECT_EQ(sim->m_vdp->m_regs[1], 0xF0);
    EXPECT_EQ(ScreenText(1, 2, 18), "KELVO DEMO CONSOLE");
    EXPECT_EQ(ScreenText(3, 2, 12), "PRESS A KEY:");
    ByteString text;  // the debugger's view of video memory
    EXPECT_EQ(sim->ReadDeviceMemory(text, 1, 0x002A, 18, 0, -1), 18);
    EXPECT_EQ(std::string(text.begin(), text.end()), "KELVO DEMO CONSOLE");
    ASSERT_EQ(sim->m_vdp->m_screenChanged, 1u);
    sim->m_vdp->RenderScreen();
    const std::uint8_t* pixels = sim->m_vdp->m_pixels.data();
    // White text on dark blue, and only those two colours.
    EXPECT_TRUE(std::all_of(pixels, pixels + CVdpCard::kTextPixels,
                            [](std::uint8_t p) { return p == 15 || p == 4; }));
    EXPECT_EQ(std::count(pixels, pixels + 240 * 8, 15), 0);  // row 0 is blank
    // Golden picture of the greeting screen.  Changing the font or the layout changes it;
    // the picture is then written out for a look.
    const std::uint32_t golden = 435263298u;
    if (Fnv1a(pixels, CVdpCard::kTextPixels) != golden) {
        // Named by process so that parallel runs never share or clobber one picture.
        fs::path shot = fs::temp_directory_path() /
                        ("kelvo-demo-screen-" + std::to_string(::getpid()) + ".pgm");
        std::ofstream out(shot, std::ios::binary);
        out << "P5 240 192 15\n";
        out.write(reinterpret_cast<const char*>(pixels), CVdpCard::kTextPixels);
        ADD_FAILURE() << "screen differs from the golden picture; see " << shot;
    }
}

TEST_F(DemoRom, DisplayOffRendersBlank) {
    RunFrames(5);
    WriteRegister(1, 0xB0);
    sim->m_vdp->RenderScreen();
    const auto& pixels = sim->m_vdp->m_pixels;
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; }));
}

TEST_F(DemoRom, ServiceRoutineRunsOncePerFrame) {
    RunFrames(3);
    ASSERT_GT(Word(kFrames), 0);
    WriteRegister(1, 0xE0);
    sim->WriteMemory(kFrames, 0, nullptr);
    RunFor(10 * kSecond);
    EXPECT_NEAR(Word(kFrames), 600, 1);
}

TEST_F(DemoRom, NoFramesCountedWithoutTheVdpInterrupt) {
    RunFrames(3);
    WriteRegister(1, 0xC0);
    RunFrames(1);  // lets a pending frame or a routine under way finish
    sim->WriteMemory(kFrames, 0, nullptr);
    RunFrames(10);
    EXPECT_EQ(Word(kFrames), 0);
}

TEST_F(DemoRom, TimerInterruptsOncePerProgrammedPeriod) {
    RunFrames(3);
    const int count = 1000;  // 64000 cycles a period
    ASSERT_EQ(sim->WriteCru(0x0006, 1, 1, 1), 1);              // timer interrupt enabled
    ASSERT_EQ(sim->WriteCru(0x0000, 1 + count * 2, 15, 1), 1);  // clock mode, clock register
    ASSERT_EQ(sim->WriteCru(0x0000, 0, 1, 1), 1);               // back: the decrementer starts
    const std::int64_t start = sim->m_cycles;
    RunFor(kSecond);
    const std::int64_t periods = (sim->m_cycles - start) / (64 * count);
    EXPECT_GT(periods, 40);
    EXPECT_NEAR(Word(kTimers), periods, 1);
    EXPECT_NEAR(Word(kFrames), 63, 2);  // the frames go on beside it

    // With the mask bit off the timer keeps expiring but interrupts no more.
    ASSERT_EQ(sim->WriteCru(0x0006, 0, 1, 1), 1);
    RunFrames(1);
    sim->WriteMemory(kTimers, 0, nullptr);
    RunFor(kSecond / 5);
    EXPECT_EQ(Word(kTimers), 0);
    EXPECT_GE(sim->m_tms9901->m_timerExpiries, 2u);
}

TEST_F(DemoRom, EchoesScriptedKeysOncePerPress) {
    RunFrames(3);
    EXPECT_EQ(Word(kKeyCount), 0);
    keys.Press('A');
    RunFrames(3);
    EXPECT_EQ(Word(kLastKey), 'A' << 8);
    EXPECT_EQ(Word(kKeyCount), 1);  // held: not repeated
    EXPECT_EQ(Vram(kEchoStart), 'A');
    keys.Release('A');
    RunFrames(2);
    EXPECT_EQ(Word(kLastKey), 0);
    keys.Press(plat::vk::Shift);  // a key without a character is passed over
    keys.Press('7');
    RunFrames(3);
    EXPECT_EQ(Vram(kEchoStart + 1), '7');
    EXPECT_EQ(Word(kCursor), kEchoStart + 2);
    EXPECT_EQ(Word(kKeyCount), 2);
}

}  // namespace
