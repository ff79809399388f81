#pragma once
// The byte link to a remote TI-99/4A: single bytes with a two-line handshake to the PIO
// port of a console, and the small command frames that the console's hook routine
// answers.  Three partners keep the same byte protocol: a real console on the PC
// parallel port, an emulator through its local channel, and the PIO port of the
// simulated RS232 card, whose processor runs the hook routine one instruction per poll.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/EmulatorPeer.h"

namespace plat { class ParallelPort; }
class CSimulator;
class CRS232Card;

// Lets the user interface breathe during a long wait (paint, and deliver the Escape key
// and clicks to the key state); the Qt layer fills it in, core code never sees Qt.
class CLinkIdle {
public:
    virtual ~CLinkIdle() = default;
    virtual void Idle() = 0;
};

class CPioLink {
public:
    enum Contact { contactParport = 0, contactEmulator = 1, contactInternal = 2 };

    CPioLink();
    virtual ~CPioLink();
    CPioLink(const CPioLink&) = delete;
    CPioLink& operator=(const CPioLink&) = delete;

    // 1 ready, 0 not; message boxes only when showErrors is non-zero.
    virtual int Open(int showErrors);
    // 1 the console took the byte, 0 failed.  useTimeout 0: every wait is unlimited
    // (still ended by Escape).
    virtual int SendByte(int data, int useTimeout);
    // The byte 0-255, or -1.
    virtual int ReceiveByte();

    // Frames (words high byte first).  cru is a card's CRU base, used when it lies in
    // 0->1FFF; otherwise the frame without a card goes out.
    int ReadByte(int address, int cru);
    int ReadWord(int address, int cru);
    int WriteByte(int address, int value, int cru);
    int WriteWord(int address, int value, int cru);
    int CruWrite(int address, std::uint32_t value, int count);
    int CruRead(int address, int count);

    // Frame pieces for the remote system's frames.
    int SendHeader(int command);
    int SendWord(int value);
    // Two bytes high first, or -1.
    int ReceiveWord();

    // The simulation whose RS232 card is the partner in the internal mode.
    void SetSimulator(CSimulator* simulator) { m_sim = simulator; }
    CSimulator* Simulator() const { return m_sim; }
    void SetIdle(CLinkIdle* idle) { m_idle = idle; }
    // The emulator's channel name; empty is the default one.
    void SetPeerPath(const std::string& path) { m_channel.SetPath(path); }

    int m_contact = contactInternal;
    int m_port = 0x378;
    int m_hsInLine = 0x01;
    int m_hsInInvert = 0;
    int m_hsOutLine = 0x80;
    int m_hsOutInvert = 0;
    int m_control = 0;
    int m_timeout = 100;
    int m_opened = 0;
    int m_bound = 0;

private:
    CRS232Card* Card() const;
    // One poll more; false when the wait has to end (limit reached or Escape).
    bool Poll(long& polls, long limit, bool escape, int idleEvery);
    bool Escape() const;
    void DriveHandshakeIn(int high);
    bool HandshakeOutLow();

    std::unique_ptr<plat::ParallelPort> m_parport;
    plat::EmulatorChannel m_channel;
    CSimulator* m_sim = nullptr;
    CLinkIdle* m_idle = nullptr;
    // True during a byte sent without time-out: the wait for a running console.
    bool m_awaitingConsole = false;
};
