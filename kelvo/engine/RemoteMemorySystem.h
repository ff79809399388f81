#pragma once
// The remote TI-99/4A as one of the two systems of "Load memory...", "Dump memory...",
// "Disassemble memory..." and "Branch...": every access is a frame to the hook routine,
// and a console that does not answer shows only in the result.
#include "kelvo/engine/MemoryFiles.h"

class CRemoteSystem;

class CRemoteMemorySystem : public CMemorySystem {
public:
    explicit CRemoteMemorySystem(CRemoteSystem& remote) : m_remote(remote) {}
    int ReadBlock(ByteString& out, int space, int address, int count, int device, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int device,
                   int page) override;
    int ReadWord(int address) override;
    int WriteWord(int address, std::uint16_t value) override;
    // The registers the hook last reported, as the Registers window shows them.
    int GetRegisters(int& wp, int& pc, int& st) override;
    int SetRegisters(int wp, int pc, int st) override;
    int CruBase(int device) override;
    int CruWrite(int cruAddress, int value) override;
    int SelectPage(int page, int address, int device) override;

    // The remote CRU-base table by DeviceId, for the Branch command's R12.
    const int* CruTable() const;

private:
    CRemoteSystem& m_remote;
};
