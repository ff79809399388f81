#pragma once
// A parallel port in memory, for the tests and for trying the programs without one.  It
// keeps the registers' relation to the connector pins (the inverted lines Strobe,
// Autofeed, SelectIn and Busy), the direction bit, the EPP registers, and an ECP part
// with its mode field, configuration registers reached in mode 7 only, and a FIFO with
// its full and empty bits.  A Peer plays the device at the far end of the cable.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/Parport.h"

namespace plat {

class SimulatedParport : public ParallelPort {
public:
    class Peer {
    public:
        virtual ~Peer() = default;
        // Called before every read and after every write of the PC side.
        virtual void OnAccess(SimulatedParport& port) = 0;
    };

    struct Access {
        bool write;
        unsigned offset;
        unsigned width;  // 8, 16 or 32
        std::uint32_t value;
    };

    explicit SimulatedParport(std::uint16_t base = 0x378, unsigned fifoSize = 16);

    std::uint16_t Base() const override { return m_base; }
    std::uint8_t Read(unsigned offset) override;
    void Write(unsigned offset, std::uint8_t value) override;
    void Write16(unsigned offset, std::uint16_t value) override;
    void Write32(unsigned offset, std::uint32_t value) override;
    bool Reaches(unsigned offset) const override;
    std::string Describe() const override { return "simulated port"; }

    // The far side of the cable.  Pins are numbered as on the D-25 connector; a level
    // is true when the pin is high.
    void SetPeer(Peer* peer) { m_peer = peer; }
    bool OutputPin(int pin) const;       // 1, 14, 16, 17
    void SetInputPin(int pin, bool high);  // 10, 11, 12, 13, 15
    bool InputPin(int pin) const;
    // The levels on pins 2 to 9: the PC's latch while the PC drives them, else the peer's.
    std::uint8_t DataLines() const;
    void DriveData(std::uint8_t value) { m_peerData = value; }
    bool PcDrivesData() const;

    // Registers as they stand, without the side effects of a read.
    std::uint8_t DataLatch() const { return m_data; }
    std::uint8_t Control() const { return m_control; }
    std::uint8_t EcrMode() const { return m_ecr >> 5; }
    void SetEcr(std::uint8_t value);
    void SetConfigA(std::uint8_t v) { m_configA = v; }
    void SetConfigB(std::uint8_t v) { m_configB = v; }
    std::uint8_t EppRegister(unsigned offset) const { return m_epp[offset & 7]; }
    void SetEppTimeout(bool on) { m_eppTimeout = on; }
    std::size_t FifoCount() const { return m_fifo.size(); }
    // A FIFO whose empty bit never comes, as on ports that do not implement the test mode.
    void SetFifoNeverEmpty(bool on) { m_fifoNeverEmpty = on; }
    // Without an ECP part the registers from 0x400 read 0xFF like an empty bus.
    void SetHasEcp(bool on) { m_hasEcp = on; }

    // Every PC-side access, oldest first, while logging is on.  Off unless a test turns it
    // on: a transfer polls the port millions of times, and the programs run on this port
    // when asked to (TISUITE_PARPORT=sim) for as many transfers as the user makes.
    std::vector<Access> log;
    bool logging = false;

private:
    void Touch() {
        if (m_peer) m_peer->OnAccess(*this);
    }
    void Store(unsigned offset, std::uint8_t value);
    std::uint8_t Fetch(unsigned offset);
    void Record(bool write, unsigned offset, unsigned width, std::uint32_t value) {
        if (logging) log.push_back({write, offset, width, value});
    }
    bool FifoMode() const;

    std::uint16_t m_base;
    unsigned m_fifoSize;
    Peer* m_peer = nullptr;
    std::uint8_t m_data = 0, m_control = 0x0C, m_ecr = 0x15;
    std::uint8_t m_peerData = 0xFF;
    std::uint8_t m_inputPins = 0xFF;  // bit n-10 for pin n, 10 to 15 (14 unused)
    std::uint8_t m_configA = 0x10, m_configB = 0x00;
    std::uint8_t m_epp[8] = {};
    bool m_eppTimeout = false, m_fifoNeverEmpty = false, m_hasEcp = true;
    std::deque<std::uint8_t> m_fifo;
};

}  // namespace plat
