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
class CPioLink;

// Lets the user interface breathe during a long wait (paint, and deliver the Escape key
// and clicks to the key state); the Qt layer fills it in, core code never sees Qt.
class CLinkIdle {
public:
    virtual ~CLinkIdle() = default;
    virtual void Idle() = 0;
    // A wait has lasted long enough for the user to wonder (true), or is over (false).
    virtual void LongWait(bool /*on*/) {}
    // The depth of the user interface's event loops where a wait ends unanswered: the
    // user's next command begins by a press in that loop or in one below it.
    virtual int LoopLevel() const { return 0; }
    // A wait has just ended unanswered; the user is to be told once, when the command
    // that waited has had its say (see CPioLink::StopUntold).
    virtual void Stopped(CPioLink& /*link*/) {}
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

    // --- ending a wait ----------------------------------------------------------------
    // True while a byte waits for the console: the user interface then keeps the mouse
    // and the keys from every window, and turns Escape and a left click into AskStop.
    bool Waiting() const { return m_waitDepth > 0; }
    // Ends the wait going on, and every wait after it until ClearStop: one press of
    // Escape or one click stops the whole command, not a single byte of it.  A wait that
    // reaches its time-out stops the link the same way: the rest of the command (the
    // other windows of a refresh) fails at once instead of waiting again.
    void AskStop();
    // The user's next command tries the console again.
    void ClearStop() {
        m_stop = stopNone;
        m_stopTold = false;
    }
    // Only a stop by time-out: a walk's next step tries the console again, as a step
    // that fails does not end a walk; a stop by the user stays until ClearStop.
    void ClearSilent() {
        if (m_stop == stopSilent) m_stop = stopNone;
    }
    bool Stopped() const { return m_stop != stopNone; }
    bool StopAsked() const { return m_stop == stopAsked; }
    // The event-loop level the stop happened in (CLinkIdle::LoopLevel).
    int StopLevel() const { return m_stopLevel; }
    // "Remote system not answering" is told once per stop: by the command that waited,
    // or, when it has no word of its own (a window's refresh), by the user interface
    // once the command is over.
    bool StopUntold() const { return Stopped() && !m_stopTold; }
    void NoteStopTold() { m_stopTold = true; }
    // Counts the opens, so that the remote system knows whether what it read of the
    // console came through the link as it is now.
    unsigned OpenCount() const { return m_openCount; }
    // Where the hook routine sits, as the console last told; in the internal mode a
    // simulated processor whose PC is not in the routine's code cannot answer a frame.
    // The place it had before stays good: a moved routine goes on in its old copy until
    // the frame that sends it to the new one is over.
    void SetHookLocation(int location) {
        if ((location & 0xFFFF) == m_hookLocation) return;
        m_oldHookLocation = m_hookLocation;
        m_hookLocation = location & 0xFFFF;
    }
    // Internal mode: whether the simulated processor is running the hook routine.
    bool SimulationRunsHook() const;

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
    // One poll more; false when the wait has to end (limit reached, Escape or a click).
    bool Poll(long& polls, long limit, bool escape, int idleEvery);
    // Internal mode: false when the simulated console cannot answer (PC out of the hook
    // routine) or has run the bound of simulated time without taking the byte.
    bool InternalCanWait(std::int64_t startNs) const;
    bool Escape() const;
    // A wait ended unanswered (time-out, Escape held, or a console that cannot answer).
    void WaitFailed();
    void EnterStop(int kind);
    void DriveHandshakeIn(int high);
    bool HandshakeOutLow();

    std::unique_ptr<plat::ParallelPort> m_parport;
    plat::EmulatorChannel m_channel;
    CSimulator* m_sim = nullptr;
    CLinkIdle* m_idle = nullptr;
    // True during a byte sent without time-out: the wait for a running console.
    bool m_awaitingConsole = false;
    enum { stopNone, stopSilent, stopAsked };
    int m_stop = stopNone;
    int m_stopLevel = 0;
    bool m_stopTold = false;
    int m_waitDepth = 0;
    unsigned m_openCount = 0;
    int m_hookLocation = 0xA000;
    int m_oldHookLocation = 0xA000;
    // Wall time at which the current byte began to wait, and whether the user was told.
    std::uint64_t m_waitStartMs = 0;
    bool m_toldLongWait = false;
    friend struct CLinkWait;
};
