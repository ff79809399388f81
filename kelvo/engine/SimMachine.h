#pragma once
// The simulation as breakpoint conditions and the trace writer read it: every read is a
// debugger look, untimed and never logged.
#include "kelvo/target/BpMachine.h"

class CSimulator;

class CSimMachine : public CBpMachine {
public:
    explicit CSimMachine(CSimulator& sim) : m_sim(sim) {}

    int ReadRegister(BpRegister reg, int index) override;
    int ReadDeviceMemory(std::vector<std::uint8_t>& out, int space, int address, int count,
                         int device, int page) override;
    int ReadCru(int cruAddress, int bitCount, int side) override;
    int DeviceFromName(const std::string& name) override;
    std::string GetDeviceName(int device, int space) override;
    int DeviceAt(int address, int* cruBase, int* page, int gromAddress) override;

private:
    CSimulator& m_sim;
};
