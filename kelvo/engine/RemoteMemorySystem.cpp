/*
 * Passes the memory commands' calls on to the remote system held by reference, except that
 * GetRegisters and CruBase answer from fields that object already holds.
 */
#include "kelvo/engine/RemoteMemorySystem.h"

#include "kelvo/target/RemoteSystem.h"

int CRemoteMemorySystem::ReadBlock(ByteString& out, int space, int address, int count, int device, int page) {
    return m_remote.ReadBlock(out, space, address, count, device, page);
}

int CRemoteMemorySystem::WriteBlock(const ByteString& data, int space, int address, int count, int device,
                                    int page) {
    return m_remote.WriteBlock(data, space, address, count, device, page);
}

// The mask clears bit 0 and cuts the address to 16 bits, so 0x8301 reads the word at 0x8300.
int CRemoteMemorySystem::ReadWord(int address) { return m_remote.ReadWord(address & 0xFFFE, -1); }

int CRemoteMemorySystem::WriteWord(int address, std::uint16_t value) {
    // Only a result of exactly 1 counts as written; any other answer becomes 0.
    return m_remote.WriteWord(address & 0xFFFE, value, -1) == 1 ? 1 : 0;
}

int CRemoteMemorySystem::GetRegisters(int& wp, int& pc, int& st) {
    wp = m_remote.m_wp;
    pc = m_remote.m_pc;
    st = m_remote.m_st;
    return 1;
}

int CRemoteMemorySystem::SetRegisters(int wp, int pc, int st) { return m_remote.SetRegisters(wp, pc, st) ? 1 : 0; }

int CRemoteMemorySystem::CruBase(int device) {
    // A device outside 0 to 15 would index past the table, so it gets -1.
    return device >= 0 && device < 16 ? m_remote.m_cruTable[device] : -1;
}

int CRemoteMemorySystem::CruWrite(int cruAddress, int value) {
    // One bit goes out, taken from bit 0 of value: 3 writes 1, 2 writes 0.
    return m_remote.CruWrite(cruAddress, static_cast<std::uint32_t>(value & 1), 1);
}

int CRemoteMemorySystem::SelectPage(int page, int address, int device) {
    return m_remote.SelectPage(page, address, device);
}

const int* CRemoteMemorySystem::CruTable() const { return m_remote.m_cruTable; }
