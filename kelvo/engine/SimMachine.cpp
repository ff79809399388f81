/*
 * Answers reads by passing them to the simulator it refers to, picking the field for a register
 * and copying bytes into the caller's vector.
 */
#include "kelvo/engine/SimMachine.h"

#include "kelvo/target/Simulator.h"

// The index is ignored, and a register without a case here gives -1.
int CSimMachine::ReadRegister(BpRegister reg, int) {
    switch (reg) {
    case BpRegister::PC: return m_sim.m_pc;
    case BpRegister::ST: return m_sim.m_st;
    case BpRegister::WS: return m_sim.m_wp;
    case BpRegister::GA: return m_sim.GetGromAddress(nullptr, nullptr, -1);
    default: return -1;  // the VDP's registers come with its device
    }
}

int CSimMachine::ReadDeviceMemory(std::vector<std::uint8_t>& out, int space, int address,
                                  int count, int device, int page) {
    ByteString bytes;
    int n = m_sim.ReadDeviceMemory(bytes, space, address, count, device, page);
    // The bytes are appended, so what out already held stays in front of them; n is the
    // simulator's own result for this read, not the size of out.
    out.insert(out.end(), bytes.begin(), bytes.end());
    return n;
}

int CSimMachine::ReadCru(int cruAddress, int bitCount, int side) {
    return m_sim.ReadCru(cruAddress, bitCount, side);
}

int CSimMachine::DeviceFromName(const std::string& name) { return m_sim.DeviceFromName(name); }

std::string CSimMachine::GetDeviceName(int device, int space) {
    return m_sim.GetDeviceName(device, space);
}

int CSimMachine::DeviceAt(int address, int* cruBase, int* page, int gromAddress) {
    return m_sim.DeviceAt(address, cruBase, page, gromAddress);
}
