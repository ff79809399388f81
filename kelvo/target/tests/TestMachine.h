#pragma once
// A simulated console in a folder of its own, with helpers to place TMS9900 programs
// (word tables with their source beside them) and to read the machine back.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "kelvo/target/Simulator.h"
#include "platform/tests/FileSizeLimit.h"

class TempFolder {
public:
    // The process id keeps parallel test programs apart and the counter keeps folders within one
    // process apart.
    TempFolder() {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("kelvo_target_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// RAM at >2000->3FFF and >A000->FFFF like the 32K expansion, with a settable access time.
class TestRamCard : public CCard {
public:
    TestRamCard() {
        m_id = 6;
        m_name = "MEM32K";
        m_cruBase = 0x2000;
        m_switchedOn = 2;
        m_images[0].Link(CChip::ram, "", 0x8000);
    }
    // Maps both address ranges onto one 32K image and leaves the result in m_offset: >3FFF gives
    // >1FFF, >A000 gives >2000 and >FFFF gives >7FFF. The block accesses decode just their first
    // address, so keep a block inside one range.
    int Decode(int address, int) override {
        if (m_switchedOn < 1) return 0;
        if (address >= 0x2000 && address < 0x4000) m_offset = static_cast<std::uint32_t>(address - 0x2000);
        else if (address >= 0xA000) m_offset = static_cast<std::uint32_t>(address - 0xA000 + 0x2000);
        else return 0;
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

// Stands in for the TMS9901: requests a level-1 interrupt while m_request is set.
class TestInterruptCard : public CCard {
public:
    int UpdateInterrupt(int) override { return m_request; }
    int m_request = 0;
};

struct TestMachine {
    // Declared before sim so that it is destroyed after it: the simulator is gone before its
    // folder is deleted.
    TempFolder folder;
    std::unique_ptr<CSimulator> sim;

    TestMachine() { sim = std::make_unique<CSimulator>(folder.Path()); }

    CSimulator& S() { return *sim; }

    // Writes words into whatever answers the CPU address (ROM included).
    void Put(int address, std::initializer_list<std::uint16_t> words) { Put(address, std::vector<std::uint16_t>(words)); }
    void Put(int address, const std::vector<std::uint16_t>& words) {
        ByteString bytes;
        for (std::uint16_t w : words) {
            // The TMS9900 stores the high byte at the even address, so >C820 goes out as >C8, >20.
            bytes.push_back(static_cast<std::uint8_t>(w >> 8));
            bytes.push_back(static_cast<std::uint8_t>(w));
        }
        sim->WriteDeviceMemory(bytes, spaceCpu, address, static_cast<int>(bytes.size()), 0, -1);
    }
    std::uint16_t Word(int address) { return static_cast<std::uint16_t>(sim->ReadMemory(address, nullptr)); }
    // Registers live in memory, two bytes each: with the workspace at >8300, R3 is the word at
    // >8306.
    std::uint16_t R(int n) { return Word(sim->m_wp + 2 * n); }
    void SetR(int n, std::uint16_t v) { Put(sim->m_wp + 2 * n, {v}); }
    void Start(int pc, int wp, std::uint16_t st = 0) {
        sim->m_pc = static_cast<std::uint16_t>(pc);
        sim->m_wp = static_cast<std::uint16_t>(wp);
        sim->m_st = st;
    }
    // Executes one instruction; returns its cycles.
    std::int64_t Step() {
        const std::int64_t before = sim->m_cycles;
        sim->ExecuteInstruction();
        return sim->m_cycles - before;
    }
    TestRamCard* AddRam() {
        // Ownership moves into the call; the returned pointer is for adjusting the card and must
        // not be deleted.
        return static_cast<TestRamCard*>(sim->InstallDevice(CSimulator::slotMem32k, std::make_unique<TestRamCard>()));
    }
    TestInterruptCard* AddInterrupts() {
        return static_cast<TestInterruptCard*>(
            sim->InstallDevice(CSimulator::slotTms9901, std::make_unique<TestInterruptCard>()));
    }
};
