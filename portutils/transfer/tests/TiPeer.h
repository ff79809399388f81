#pragma once
// The TI-99/4A end of the cable for the tests: it speaks the byte handshake on the
// simulated port, taking bytes in or giving them out, and can stall after a number of
// bytes as a TI-99/4A program that stops would.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/Clock.h"
#include "platform/ParportSim.h"

class CTiPeer : public plat::SimulatedParport::Peer {
public:
    // outPin: the PC's output line as a connector pin; inPin: the line this side drives.
    explicit CTiPeer(int outPin = 1, int inPin = 11) : m_outPin(outPin), m_inPin(inPin) {}

    void Give(const std::vector<std::uint8_t>& bytes) {
        m_sender = true;
        m_toSend.insert(m_toSend.end(), bytes.begin(), bytes.end());
    }
    void StallAfter(std::size_t bytes) { m_limit = bytes; }
    // Takes this long before it is ready for each byte, by the given clock.
    void SetDelay(const plat::Clock* clock, unsigned ms) {
        m_clock = clock;
        m_delayUs = std::uint64_t(ms) * 1000;
        m_readyAt = clock->SteadyUs() + m_delayUs;
    }

    std::vector<std::uint8_t> received;
    std::size_t sent = 0;

    void OnAccess(plat::SimulatedParport& port) override {
        const bool requested = !port.OutputPin(m_outPin);  // active low
        const std::size_t done = received.size() + sent;
        switch (m_state) {
        case Idle:
            if (done >= m_limit) return;
            if (m_clock && m_clock->SteadyUs() < m_readyAt) return;
            if (m_sender) {
                if (requested && !m_toSend.empty()) {
                    port.DriveData(m_toSend.front());
                    port.SetInputPin(m_inPin, false);
                    m_state = Sent;
                }
            } else {
                port.SetInputPin(m_inPin, false);  // ready for a byte
                if (requested) {
                    received.push_back(port.DataLines());
                    port.SetInputPin(m_inPin, true);
                    Rearm();
                    m_state = Took;
                }
            }
            break;
        case Sent:
            if (!requested) {
                m_toSend.pop_front();
                ++sent;
                port.SetInputPin(m_inPin, true);
                Rearm();
                m_state = Idle;
            }
            break;
        case Took:
            if (!requested) m_state = Idle;
            break;
        }
    }

private:
    void Rearm() {
        if (m_clock) m_readyAt = m_clock->SteadyUs() + m_delayUs;
    }
    const plat::Clock* m_clock = nullptr;
    std::uint64_t m_delayUs = 0, m_readyAt = 0;
    enum State { Idle, Sent, Took } m_state = Idle;
    int m_outPin, m_inPin;
    std::deque<std::uint8_t> m_toSend;
    std::size_t m_limit = SIZE_MAX;
    bool m_sender = false;
};
