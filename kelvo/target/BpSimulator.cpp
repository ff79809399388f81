/*
 * Answers debugger questions from the live state of the simulation. Registers come straight from
 * the fields of the simulator and its VDP card, while memory, CRU and device questions are
 * forwarded to the simulator. Nothing is cached here, and the simulator is held by reference, so
 * it must outlive this object.
 */
#include "kelvo/target/BpSimulator.h"

#include "kelvo/target/Simulator.h"
#include "kelvo/target/VdpCard.h"

int CBpSimulator::ReadRegister(BpRegister reg, int index) {
    switch (reg) {
    case BpRegister::PC: return m_sim.m_pc;
    case BpRegister::ST: return m_sim.m_st;
    case BpRegister::WS: return m_sim.m_wp;
    case BpRegister::GA: {
        // The failure is sorted out before masking, which would turn -1 into the address >FFFF.
        const int address = m_sim.GetGromAddress(nullptr, nullptr, -1);
        return address < 0 ? -1 : address & 0xFFFF;
    }
    // Without a VDP card the three VDP reads fail, and a condition using them does not fire.
    case BpRegister::VS: return m_sim.m_vdp ? m_sim.m_vdp->m_status : -1;
    case BpRegister::VA: return m_sim.m_vdp ? m_sim.m_vdp->m_address & 0x3FFF : -1;
    case BpRegister::VR: return m_sim.m_vdp ? m_sim.m_vdp->m_regs[index & 7] : -1;
    }
    return -1;
}

int CBpSimulator::ReadDeviceMemory(std::vector<std::uint8_t>& out, int space, int address,
                                   int count, int device, int page) {
    return m_sim.ReadDeviceMemory(out, space, address, count, device, page);
}

int CBpSimulator::ReadCru(int cruAddress, int bitCount, int side) {
    return m_sim.ReadCru(cruAddress, bitCount, side);
}

int CBpSimulator::DeviceFromName(const std::string& name) { return m_sim.DeviceFromName(name); }

std::string CBpSimulator::GetDeviceName(int device, int space) {
    return m_sim.GetDeviceName(device, space);
}

int CBpSimulator::DeviceAt(int address, int* cruBase, int* page, int gromAddress) {
    return m_sim.DeviceAt(address, cruBase, page, gromAddress);
}

std::uint16_t CBpSimulator::PeekWord(int address) {
    return static_cast<std::uint16_t>(m_sim.ReadMemory(address & 0xFFFE, nullptr));
}
