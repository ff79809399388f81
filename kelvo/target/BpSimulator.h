#pragma once
// The simulation as breakpoint conditions, breakpoint lookups and the trace writer read
// it: registers directly, memory and CRU bits through the simulator's untimed debugger
// operations.
#include "kelvo/target/BpMachine.h"

class CSimulator;

class CBpSimulator : public CBpMachine {
public:
    explicit CBpSimulator(CSimulator& simulator) : m_sim(simulator) {}

    int ReadRegister(BpRegister reg, int index) override;
    int ReadDeviceMemory(std::vector<std::uint8_t>& out, int space, int address, int count,
                         int device, int page) override;
    int ReadCru(int cruAddress, int bitCount, int side) override;
    int DeviceFromName(const std::string& name) override;
    std::string GetDeviceName(int device, int space) override;
    int DeviceAt(int address, int* cruBase, int* page, int gromAddress) override;
    std::uint16_t PeekWord(int address) override;

private:
    CSimulator& m_sim;
};
