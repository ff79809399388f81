#pragma once
// The real TI-99/4A seen from the debugger: its memory, VDP, GROMs and CRU bits, card
// paging and the registers of the program it runs, all through command frames to the
// hook routine over the byte link; single steps, free runs and XOP breakpoints.
// Every operation reports failure only by its result and shows nothing.
#include <cstdint>
#include <map>
#include <vector>

#include "kelvo/target/BpMachine.h"
#include "kelvo/target/PioLink.h"
#include "kelvo/target/RemoteIdeCard.h"

namespace plat { class CArchive; }
class CBp;

class CRemoteSystem : public CBpMachine {
public:
    using Bytes = std::vector<std::uint8_t>;

    CRemoteSystem();

    // --- memory and CRU ------------------------------------------------------------
    int ReadByte(int address, int cru);
    int ReadWord(int address, int cru);
    int WriteByte(int address, int value, int cru);
    int WriteWord(int address, int value, int cru);
    int CruWrite(int cruAddress, std::uint32_t value, int count);
    int CruRead(int cruAddress, int count);
    int CruTest(int cruAddress);
    // space 0 CPU, 1 VDP, 2 GROM; pageOrBase is a page (CPU) or a GROM base (GROM).
    int ReadBlock(Bytes& out, int space, int address, int count, int device, int pageOrBase);
    int WriteBlock(const Bytes& data, int space, int address, int count, int device, int pageOrBase);
    int SetVdpAddress(int address);
    int SetGromAddress(int address, int base);
    int ReadGromAddress(int base);
    int FindDevice(int cruBase) const;
    int BlockDevice(int space, int device, int& cardBase) const;
    int GromBase(int pageOrBase);
    int SelectPage(int page, int address, int kind);
    int GetAmsPage(int address, int kind);
    int KarteGromBits(int on);

    // --- registers and hook state ------------------------------------------------------
    // Reads the monitor state first when the registers were never read (see KnowState).
    int SetRegisters(int wp, int pc, int st);
    int ReadMonitorState(int useTimeout);
    // The registers and the hook state are used only once read from the console through
    // the link as it is now: since the last open, the last change of contact mode and the
    // last ForgetState.  1 when known (reading the state now if needed), 0 when the
    // console did not answer; nothing is written to the console either way.
    int KnowState();
    bool StateKnown() const;
    // Selecting the remote system again: what was read may be another console's.
    void ForgetState() { m_stateRead = false; }
    // The registers as they stand are the console's (a scripted console that was given
    // them by hand).
    void AssumeStateRead() {
        m_stateRead = true;
        m_stateOpenCount = m_pLink->OpenCount();
        m_stateContact = m_pLink->m_contact;
    }
    void SerializeCruTable(plat::CArchive& ar, int apply);

    // --- execution ---------------------------------------------------------------------
    int Step(CBp** stopped);
    int Resume();
    int HookXop(int xop);
    int SetBreakWord(int address);
    // Puts a breakpoint's saved word back; 1 when it reads back.
    int RestoreWord(int address, int word);
    int LoadVector(int address);
    // afterBreakpointStop: the console has just stopped at one of our breakpoints, whose
    // XOP left the address after itself in R14; the program goes on with the instruction
    // the breakpoint replaced.  A forced RTWP takes R14 as it is.
    int Rtwp(bool afterBreakpointStop = false);
    // The instruction word at address as the program sees it: a breakpoint's XOP stands
    // for the word it replaced.  -1 when the read fails.
    int ProgramWord(int address);
    int MoveHook(int location, int workspace);
    std::uint16_t BreakWord() const { return static_cast<std::uint16_t>(0x2C00 + 0x40 * (m_breakXop & 15)); }
    int HookLocation() const { return (m_hookReloc + 0xA000) & 0xFFFF; }

    // --- what breakpoint conditions read ------------------------------------------------
    int ReadRegister(BpRegister reg, int index) override;
    int ReadDeviceMemory(std::vector<std::uint8_t>& out, int space, int address, int count, int device,
                         int page) override;
    int ReadCru(int cruAddress, int bitCount, int side) override;

    // The link that the frames go through: m_link, or one a test puts in its place.
    CPioLink& Link() { return *m_pLink; }
    void SetLink(CPioLink* link) {
        m_pLink = link ? link : &m_link;
        m_ideCard.m_link = m_pLink;
    }

    CPioLink m_link;
    CRemoteIdeCard m_ideCard;
    std::uint32_t m_instructions = 0;
    int m_lastGromAddress = 0;
    int m_switchCru[7] = {-1, -1, -1, -1, -1, -1, -1};
    int m_cruTable[16];
    std::uint16_t m_breakXop = 1;
    std::uint16_t m_hookCard = 0;
    std::uint16_t m_hookReloc = 0;
    std::uint16_t m_hookWorkspace = 0;
    std::uint16_t m_hookWord3 = 0;
    std::uint16_t m_hookWord4 = 0;
    std::uint16_t m_wp = 0;
    std::uint16_t m_pc = 0;
    std::uint16_t m_st = 0;
    // Whether the registers above came from the console (see KnowState).
    bool m_stateRead = false;
    unsigned m_stateOpenCount = 0;
    int m_stateContact = -1;
    // Remote breakpoints by address; the application owns the objects.
    std::map<std::uint32_t, CBp*> m_breakpoints;

    static const int kDefaultCruTable[16];

private:
    CPioLink* m_pLink = &m_link;

    // One frame of a block transfer (count within the frame's 16-bit field).
    int ReadFrame(Bytes& out, int command, int cru, int count, int address);
    int WriteFrame(const Bytes& data, std::size_t from, int command, int cru, int count, int address);
    int ReadChunks(Bytes& out, int command, int cru, int count, int address, bool advance);
    int WriteChunks(const Bytes& data, int command, int cru, int count, int address, bool advance);
    int CpuRange(int kind, int address, int count, int page);
    int Word(int address, int& value);
    int PutWords(int address, std::initializer_list<int> words);
    int OperandAddress(std::uint16_t opcode, const std::uint16_t* words, int available, int& next, int& address);
    // A step whose instruction went to the console without its state coming back: the
    // state read that follows tells whether it ran, and where the program goes on.
    void SettleStep();

    struct PendingStep {
        bool on = false;
        std::uint16_t next = 0;  // the address after the instruction
        std::uint16_t mask = 0;  // the program's interrupt mask after it
    } m_pendingStep;
};

// The one remote system of the program, built before the simulator and the application.
extern CRemoteSystem theRemote;
