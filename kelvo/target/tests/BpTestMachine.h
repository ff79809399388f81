/*
 * Answers the reads of breakpoints and lookups from public fields that a test sets beforehand, and
 * records the requests so that the test can check them. Workspace registers have no storage of
 * their own: SetRegister writes them into CPU memory at wp, so wp must be set first.
 */
#pragma once
// A target system made of plain arrays, for the tests of breakpoints, lookups and logs.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kelvo/target/BpMachine.h"

class CBpTestMachine : public CBpMachine {
public:
    // Fields follow the argument order of ReadDeviceMemory. Space 0 is CPU, 1 is VDP, and other
    // values read GROM.
    struct Read {
        int space, address, count, device, page;
    };

    CBpTestMachine() : cpu(0x10000), vdp(0x4000), grom(0x10000), cruIn(0x10000), cruOut(0x10000) {}

    // High byte first; at FFFF the low byte wraps to address 0.
    void SetWord(int address, int value) {
        cpu[address & 0xFFFF] = static_cast<std::uint8_t>(value >> 8);
        cpu[(address + 1) & 0xFFFF] = static_cast<std::uint8_t>(value);
    }
    void SetRegister(int n, int value) { SetWord(wp + 2 * n, value); }

    int ReadRegister(BpRegister reg, int index) override {
        switch (reg) {
        case BpRegister::PC: return pc;
        case BpRegister::ST: return st;
        case BpRegister::WS: return wp;
        case BpRegister::GA: return gromAddress;
        case BpRegister::VS: return vdpStatus;
        case BpRegister::VA: return vdpAddress;
        case BpRegister::VR: return vdpRegisters[index & 7];
        }
        return -1;
    }
    int ReadDeviceMemory(std::vector<std::uint8_t>& out, int space, int address, int count,
                         int device, int page) override {
        // Recorded before the failure check, so failed requests are listed too. Device and page
        // are only recorded; they do not select the data.
        reads.push_back({space, address, count, device, page});
        out.clear();
        if (failReads) return 0;
        const std::vector<std::uint8_t>& m = space == 0 ? cpu : space == 1 ? vdp : grom;
        for (int i = 0; i < count; ++i) out.push_back(m[(address + i) % m.size()]);
        return count;
    }
    int ReadCru(int cruAddress, int bitCount, int side) override {
        const std::vector<int>& bits = side ? cruOut : cruIn;
        int v = 0;
        // Bits are packed lowest first from half the CRU address.
        for (int i = 0; i < bitCount; ++i) v |= (bits[((cruAddress >> 1) + i) & 0xFFFF] & 1) << i;
        return v;
    }
    int DeviceFromName(const std::string& name) override {
        auto it = names.find(name);
        return it == names.end() ? -1 : it->second;
    }
    std::string GetDeviceName(int device, int space) override {
        // GROM devices are numbered 6 lower than in names: 3 stands for CARTRIDGE, 9.
        const int id = space == 2 ? device + 6 : device;
        for (const auto& [name, number] : names)
            if (number == id) return name;
        return {};
    }
    int DeviceAt(int address, int* cruBase, int* page, int gromAddr) override {
        // The result is preset; only the arguments are kept. {-1, -1} therefore means no device
        // was asked for.
        lastDeviceAt = {address, gromAddr};
        if (cruBase) *cruBase = -1;
        if (page) *page = devicePage;
        return deviceAtResult;
    }

    int pc = 0, st = 0, wp = 0x8300, gromAddress = 0, vdpStatus = 0, vdpAddress = 0;
    int vdpRegisters[8] = {};
    std::vector<std::uint8_t> cpu, vdp, grom;
    std::vector<int> cruIn, cruOut;
    std::map<std::string, int> names{{"CARTRIDGE", 9}, {"CONSOLE", 8}, {"SAMS", 4}};
    bool failReads = false;
    std::vector<Read> reads;
    int deviceAtResult = 0, devicePage = -1;
    std::pair<int, int> lastDeviceAt{-1, -1};
};
