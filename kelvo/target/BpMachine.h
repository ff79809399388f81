#pragma once
// What breakpoint conditions, breakpoint lookups and the trace writer read of a target
// system.  The simulation answers every question; the remote console answers the subset
// that its command frames can reach and leaves the rest at the defaults below, which
// read as "no value".  Every read here is a debugger look: nothing is timed, logged,
// counted or tested against breakpoints.
#include <cstdint>
#include <string>
#include <vector>

enum class BpRegister { PC, ST, WS, GA, VS, VA, VR };

class CBpMachine {
public:
    virtual ~CBpMachine() = default;

    // A register for a condition; index is the VDP register number for VR.  -1 when the
    // read fails.
    virtual int ReadRegister(BpRegister reg, int index) = 0;
    // Block read by memory space (0 CPU, 1 VDP, 2 GROM) with the device and page rules of
    // the simulator's block read; returns the number of bytes appended to out.
    virtual int ReadDeviceMemory(std::vector<std::uint8_t>& out, int space, int address,
                                 int count, int device, int page) = 0;
    // bitCount CRU bits from cruAddress; side 0 input bits, 1 output bits.  -1 on failure.
    virtual int ReadCru(int cruAddress, int bitCount, int side) = 0;

    // Device lookups of the simulator; a remote console that has no such table keeps
    // these answers.
    virtual int DeviceFromName(const std::string& /*name*/) { return -1; }
    virtual std::string GetDeviceName(int /*device*/, int /*space*/) { return {}; }
    virtual int DeviceAt(int /*address*/, int* /*cruBase*/, int* /*page*/, int /*gromAddress*/) {
        return 0;
    }
    // One untimed word of CPU memory.
    virtual std::uint16_t PeekWord(int address) {
        std::vector<std::uint8_t> b;
        if (ReadDeviceMemory(b, 0, address & 0xFFFE, 2, 0, -1) < 2) return 0;
        return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
    }
};
