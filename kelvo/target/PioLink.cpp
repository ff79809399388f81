#include "kelvo/target/PioLink.h"

#include "kelvo/target/Rs232Card.h"
#include "kelvo/target/Simulator.h"
#include "platform/Clock.h"
#include "platform/KeyState.h"
#include "platform/Parport.h"
#include "platform/UserPrompt.h"

namespace {

// The internal partner answers a receive within this many instructions or not at all.
constexpr long kInternalReceiveLimit = 1000;
// Polls between two breaths of the user interface: a port read and an instruction are
// cheap, an emulator round trip is not.
constexpr int kIdleCheap = 4096;
constexpr int kIdleEmulator = 1;
// The hook routine answers a byte within a few hundred instructions; a simulated console
// that has run this long without taking one is not running it as it should (stopped in
// its STOP loop, say), whatever the time-out setting.
constexpr std::int64_t kInternalAnswerNs = 100'000'000;
// A wait longer than this is told in the status bar.
constexpr std::uint64_t kLongWaitMs = 500;

constexpr int kDataInputs = 0x20;  // control register: the PC reads the data lines

// Frame commands.
enum : int {
    cmdBlockRead = 0x02, cmdCardRead = 0x06, cmdBlockWrite = 0x0A, cmdCardWrite = 0x0E,
    cmdCruReset = 0x10, cmdCruSet = 0x12, cmdCruTest = 0x14
};

bool CardGiven(int cru) { return cru >= 0 && cru <= 0x1FFF; }

}  // namespace

// One byte's wait on the console: the link counts as waiting meanwhile, and the user is
// told when it lasts.
struct CLinkWait {
    CPioLink& link;
    explicit CLinkWait(CPioLink& l) : link(l) {
        if (link.m_waitDepth++ == 0) {
            link.m_waitStartMs = plat::TheClock().NowMs();
            link.m_toldLongWait = false;
        }
    }
    ~CLinkWait() {
        if (--link.m_waitDepth == 0 && link.m_toldLongWait) {
            link.m_toldLongWait = false;
            if (link.m_idle) link.m_idle->LongWait(false);
        }
    }
    CLinkWait(const CLinkWait&) = delete;
    CLinkWait& operator=(const CLinkWait&) = delete;
};

CPioLink::CPioLink() = default;
CPioLink::~CPioLink() = default;

CRS232Card* CPioLink::Card() const { return m_sim ? dynamic_cast<CRS232Card*>(m_sim->m_rs232) : nullptr; }

bool CPioLink::Escape() const { return plat::Keys().IsDown(plat::vk::Escape); }

bool CPioLink::Poll(long& polls, long limit, bool escape, int idleEvery) {
    ++polls;
    if (Stopped()) return false;
    if (limit > 0 && polls >= limit) {
        WaitFailed();
        return false;
    }
    if (m_idle && polls % idleEvery == 0) {
        if (!m_toldLongWait && plat::TheClock().NowMs() - m_waitStartMs >= kLongWaitMs) {
            m_toldLongWait = true;
            m_idle->LongWait(true);
        }
        // Escape or a click that the user interface saw meanwhile ends the wait here.
        m_idle->Idle();
        if (Stopped()) return false;
    }
    if (escape && Escape()) {
        AskStop();
        return false;
    }
    // Only the wait for a running console ends by a click; any other byte, however long
    // its wait, goes on whatever the mouse does.
    if (m_awaitingConsole && plat::Keys().TakePressed(plat::vk::LButton)) {
        AskStop();
        return false;
    }
    return true;
}

void CPioLink::AskStop() { EnterStop(stopAsked); }

void CPioLink::WaitFailed() { EnterStop(stopSilent); }

void CPioLink::EnterStop(int kind) {
    const bool was = Stopped();
    if (kind > m_stop) m_stop = kind;
    if (was) return;
    m_stopLevel = m_idle ? m_idle->LoopLevel() : 0;
    if (m_idle) m_idle->Stopped(*this);
}

bool CPioLink::SimulationRunsHook() const {
    if (!m_sim) return false;
    auto word = [&](int a) { return static_cast<int>(m_sim->ReadMemory(a & 0xFFFF, nullptr) & 0xFFFF); };
    // The routine's header (re-entry BLWP @L+>0C, its length) tells that it is there at
    // all; its code, step buffer included, is where the PC of a console that answers is.
    auto runs = [&](int l) {
        if (word(l + 6) != 0x0420 || word(l + 8) != ((l + 0x0C) & 0xFFFF)) return false;
        const int length = word(l + 0x0A);
        if (length < 0x14 || length > 0x2000) return false;
        return ((m_sim->m_pc - l) & 0xFFFF) < length;
    };
    return runs(m_hookLocation) || (m_oldHookLocation != m_hookLocation && runs(m_oldHookLocation));
}

bool CPioLink::InternalCanWait(std::int64_t startNs) const {
    return SimulationRunsHook() && m_sim->m_timeNs - startNs < kInternalAnswerNs;
}

// --- parallel port lines -------------------------------------------------------------

void CPioLink::DriveHandshakeIn(int high) {
    m_control &= ~m_hsInLine;
    m_control |= high ? (m_hsInLine ^ m_hsInInvert) : m_hsInInvert;
    m_parport->Write(plat::portreg::Control, static_cast<std::uint8_t>(m_control));
}

bool CPioLink::HandshakeOutLow() {
    return (m_parport->Read(plat::portreg::Status) & m_hsOutLine) == m_hsOutInvert;
}

// --- open ----------------------------------------------------------------------------

int CPioLink::Open(int showErrors) {
    auto fail = [&](const char* text) {
        if (showErrors) plat::Prompt().Tell(text);
        return 0;
    };
    ++m_openCount;
    if (m_contact == contactInternal) return 1;
    if (m_contact == contactEmulator) {
        if (m_channel.Find()) return 1;
        return fail("No external emulator listening");
    }
    m_bound = 0;
    m_opened = 0;
    m_parport = plat::OpenParallelPort(static_cast<std::uint16_t>(m_port));
    if (!m_parport) return fail("Port not found.\n");
    m_bound = 1;
    m_hsInInvert = m_hsInLine == 0x04 ? 0 : m_hsInLine;
    m_hsOutInvert = m_hsOutLine == 0x80 ? 0x80 : 0;

    const int ecr = m_parport->Read(plat::portreg::Ecr);
    if (ecr == 0xFF) return fail("Port not found.\n");
    if ((ecr & 0xE0) == 0) m_parport->Write(plat::portreg::Ecr, static_cast<std::uint8_t>(ecr | 0x20));
    const int control = m_parport->Read(plat::portreg::Control);
    if (control == 0xFF) return fail("Port not found.\n");
    m_control = control | kDataInputs;
    DriveHandshakeIn(1);
    m_opened = 1;
    return 1;
}

// --- bytes ---------------------------------------------------------------------------

int CPioLink::SendByte(int data, int useTimeout) {
    const long limit = useTimeout ? m_timeout : 0;
    long polls = 0;
    data &= 0xFF;
    if (Stopped()) return 0;
    // A simulated console that does not run the hook cannot take the byte: its lines are
    // not touched and its program is not run a single instruction.  A running console
    // awaited (no time-out) runs its program until a breakpoint enters the hook.
    if (m_contact == contactInternal && useTimeout && !SimulationRunsHook()) return 0;
    CLinkWait wait(*this);
    // A byte sent without time-out awaits a running console, which a click may stop; the
    // click that started the command, or any before this wait, must not.
    struct AwaitScope {
        bool& flag;
        AwaitScope(bool& f, bool on) : flag(f) {
            flag = on;
            if (on) plat::Keys().TakePressed(plat::vk::LButton);
        }
        ~AwaitScope() { flag = false; }
    } await(m_awaitingConsole, useTimeout == 0);

    if (m_contact == contactInternal) {
        CRS232Card* card = Card();
        if (!card) return 0;
        const std::int64_t startNs = m_sim->m_timeNs;
        auto canWait = [&] { return !useTimeout || InternalCanWait(startNs); };
        int d = 0, out = 0, spare = 0;
        card->SetPioLines(-1, 1, -1);
        // The console answers by lowering its handshake-out and by making its data lines
        // inputs: a hook that has only just been started does both a few instructions
        // later, so the wait runs the console until both hold or the time-out ends.
        for (;;) {
            card->GetPioLines(d, out, spare);
            if (!out && card->SetPioLines(data, -1, -1)) break;
            if (!Poll(polls, limit, true, kIdleCheap)) return 0;
            if (!canWait()) {
                WaitFailed();
                return 0;
            }
            m_sim->ExecuteInstruction();
        }
        card->SetPioLines(-1, 0, -1);
        polls = 0;
        for (;;) {
            card->GetPioLines(d, out, spare);
            if (out) break;
            if (!Poll(polls, limit, true, kIdleCheap)) return 0;
            if (!canWait()) {
                WaitFailed();
                return 0;
            }
            m_sim->ExecuteInstruction();
        }
        return 1;
    }

    if (m_contact == contactEmulator) {
        if (!m_channel.Find()) return 0;
        // A query without an answer still counts, and Escape ends the wait either way,
        // so a partner that has gone silent cannot hold the user forever.
        auto waitFor = [&](int level) {
            polls = 0;
            for (;;) {
                const long lines = m_channel.Send(plat::kMsgLinkQuery, 0, 0, 200);
                if (lines != -1 && ((lines >> 10) & 1) == level) return true;
                if (!Poll(polls, limit, true, kIdleEmulator)) return false;
            }
        };
        m_channel.Post(plat::kMsgLinkSet, 4, -1);
        if (!waitFor(0)) return 0;
        m_channel.Post(plat::kMsgLinkSet, 0xFFFF, data);
        m_channel.Post(plat::kMsgLinkSet, 0, -1);
        return waitFor(1) ? 1 : 0;
    }

    if (!m_bound || !m_opened || !m_parport) return 0;
    m_control &= ~kDataInputs;
    DriveHandshakeIn(1);
    while (!HandshakeOutLow())
        if (!Poll(polls, limit, true, kIdleCheap)) return 0;
    m_parport->Write(plat::portreg::Data, static_cast<std::uint8_t>(data));
    DriveHandshakeIn(0);
    polls = 0;
    while (HandshakeOutLow())
        if (!Poll(polls, limit, true, kIdleCheap)) return 0;
    return 1;
}

int CPioLink::ReceiveByte() {
    const long limit = m_timeout;
    long polls = 0;
    if (Stopped()) return -1;
    if (m_contact == contactInternal && !SimulationRunsHook()) return -1;
    CLinkWait wait(*this);

    if (m_contact == contactInternal) {
        CRS232Card* card = Card();
        if (!card) return -1;
        int d = 0, out = 0, spare = 0;
        card->SetPioLines(-1, 0, -1);
        for (;;) {
            card->GetPioLines(d, out, spare);
            if (!out) break;
            if (!Poll(polls, kInternalReceiveLimit, false, kIdleCheap)) return -1;
            if (!SimulationRunsHook()) {
                WaitFailed();
                return -1;
            }
            m_sim->ExecuteInstruction();
        }
        const int byte = card->GetPioLines(d, out, spare) ? d : -1;
        card->SetPioLines(-1, 1, -1);
        polls = 0;
        for (;;) {
            card->GetPioLines(d, out, spare);
            if (out) break;
            if (!Poll(polls, kInternalReceiveLimit, false, kIdleCheap)) return -1;
            if (!SimulationRunsHook()) {
                WaitFailed();
                return -1;
            }
            m_sim->ExecuteInstruction();
        }
        // A console that did not drive the lines gave no byte.
        return byte;
    }

    if (m_contact == contactEmulator) {
        if (!m_channel.Find()) return -1;
        auto waitFor = [&](int level) {
            polls = 0;
            for (;;) {
                const long lines = m_channel.Send(plat::kMsgLinkQuery, 0, 0, 200);
                if (lines != -1 && ((lines >> 10) & 1) == level) return true;
                if (!Poll(polls, limit, true, kIdleEmulator)) return false;
            }
        };
        m_channel.Post(plat::kMsgLinkSet, 0, -1);
        if (!waitFor(0)) return -1;
        const long lines = m_channel.Send(plat::kMsgLinkQuery, 0, 0, 200);
        if (lines == -1) return -1;
        m_channel.Post(plat::kMsgLinkSet, 4, -1);
        if (!waitFor(1)) return -1;
        return static_cast<int>(lines & 0xFF);
    }

    if (!m_bound || !m_opened || !m_parport) return -1;
    m_control |= kDataInputs;
    DriveHandshakeIn(0);
    while (!HandshakeOutLow())
        if (!Poll(polls, limit, true, kIdleCheap)) return -1;
    const int byte = m_parport->Read(plat::portreg::Data);
    DriveHandshakeIn(1);
    polls = 0;
    while (HandshakeOutLow())
        if (!Poll(polls, limit, true, kIdleCheap)) return -1;
    return byte;
}

// --- frames --------------------------------------------------------------------------

int CPioLink::SendHeader(int command) { return SendByte(0, 1) && SendByte(command, 1); }

int CPioLink::SendWord(int value) { return SendByte((value >> 8) & 0xFF, 1) && SendByte(value & 0xFF, 1); }

int CPioLink::ReceiveWord() {
    const int high = ReceiveByte();
    if (high < 0) return -1;
    const int low = ReceiveByte();
    if (low < 0) return -1;
    return high << 8 | low;
}

// Reads and writes without a card go out as one-byte or two-byte block frames: the
// hook routine could not tell a byte from a word in a frame that carries no count.
int CPioLink::ReadByte(int address, int cru) {
    address &= 0xFFFF;
    const int sent = CardGiven(cru) ? SendHeader(cmdCardRead) && SendWord(cru) && SendWord(1) && SendWord(address)
                                    : SendHeader(cmdBlockRead) && SendWord(1) && SendWord(address);
    if (!sent) return -1;
    return ReceiveByte();
}

int CPioLink::ReadWord(int address, int cru) {
    address &= 0xFFFF;
    const int sent = CardGiven(cru) ? SendHeader(cmdCardRead) && SendWord(cru) && SendWord(2) && SendWord(address)
                                    : SendHeader(cmdBlockRead) && SendWord(2) && SendWord(address);
    if (!sent) return -1;
    return ReceiveWord();
}

int CPioLink::WriteByte(int address, int value, int cru) {
    address &= 0xFFFF;
    const bool card = CardGiven(cru);
    const int byte = (address & 1) ? value & 0xFF : (value >> 8) & 0xFF;
    const int sent = card ? SendHeader(cmdCardWrite) && SendWord(cru) && SendWord(1) && SendWord(address)
                          : SendHeader(cmdBlockWrite) && SendWord(1) && SendWord(address);
    if (sent && SendByte(byte, 1)) return 1;
    return card ? -1 : 0;
}

int CPioLink::WriteWord(int address, int value, int cru) {
    address &= 0xFFFF;
    const bool card = CardGiven(cru);
    const int sent = card ? SendHeader(cmdCardWrite) && SendWord(cru) && SendWord(2) && SendWord(address)
                          : SendHeader(cmdBlockWrite) && SendWord(2) && SendWord(address);
    if (sent && SendWord(value)) return 1;
    return card ? -1 : 0;
}

int CPioLink::CruWrite(int address, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        const int command = ((value >> i) & 1) ? cmdCruSet : cmdCruReset;
        if (!SendHeader(command) || !SendWord((address + 2 * i) & 0xFFFF)) return -1;
    }
    return 1;
}

int CPioLink::CruRead(int address, int count) {
    int result = 0;
    for (int i = 0; i < count && i < 31; ++i) {
        if (!SendHeader(cmdCruTest) || !SendWord((address + 2 * i) & 0xFFFF)) return -1;
        const int reply = ReceiveByte();
        if (reply < 0) return -1;
        result |= (reply & 1) << i;
    }
    return result;
}
