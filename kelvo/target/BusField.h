#pragma once
// A device field that the bus keeps decisions about between instructions: what the CRU
// reads back (the output bits, the CRU base and the on switch of a device, the TMS9901's
// clock register), and what the fast path of the console's memory and the 32K card is
// settled on (DIP switches, access times, the clock period, the second-page and wait-state
// switches, the type, size and storage of memory images).  Every change of such a field, whoever makes it (the device
// itself, a Devices page, a workspace record or a test), moves one counter that all
// devices share, so the bus sees at a glance whether it has to look again.
#include <atomic>
#include <cstdint>

class CBusChanges {
public:
    // Moves with every change of such a field of any device.
    static std::uint64_t Count() { return s_count.load(std::memory_order_relaxed); }
    static void Note();

private:
    inline static std::atomic<std::uint64_t> s_count{1};
};

// The simulator counts device time down to the next thing that can happen on a ticking
// device (the TMS9901's decrementer, the VDP's frame, the RS232 timers, the IDE and USB-SM
// cards) and works out the interrupt request only then.  What else can change the request
// or that moment between instructions (a Devices page, the Bus window, a menu, a test:
// the TMS9901's inputs, decrementer and flags, the VDP's pending interrupt and frame rate,
// the NMI detector, the RS232 intervals) is a field counted here, as is every field
// counted above, so one compare tells the simulator the count it worked out still holds.
// The device's own changes count too: they happen while the simulator ticks it or on an
// access outside the fast path, after which it works the count out anew anyway.
class CDeviceChanges {
public:
    static std::uint64_t Count() { return s_count.load(std::memory_order_relaxed); }
    static void Note() { s_count.fetch_add(1, std::memory_order_relaxed); }

private:
    inline static std::atomic<std::uint64_t> s_count{1};
};

inline void CBusChanges::Note() {
    s_count.fetch_add(1, std::memory_order_relaxed);
    CDeviceChanges::Note();
}

// Behaves as the plain number it holds; changes are counted (by Changes).
template <class T, class Changes = CBusChanges> class CBusField {
public:
    CBusField() = default;
    CBusField(T value) : m_value(value) {}  // NOLINT: used as the plain number
    CBusField(const CBusField&) = default;
    CBusField& operator=(const CBusField& other) { return *this = other.m_value; }

    operator T() const { return m_value; }  // NOLINT
    T Value() const { return m_value; }

    // Only a new value counts: some devices set a field again on every access.
    CBusField& operator=(T value) {
        if (value != m_value) {
            m_value = value;
            Changes::Note();
        }
        return *this;
    }
    template <class U> CBusField& operator|=(U bits) { return *this = static_cast<T>(m_value | bits); }
    template <class U> CBusField& operator&=(U bits) { return *this = static_cast<T>(m_value & bits); }
    template <class U> CBusField& operator^=(U bits) { return *this = static_cast<T>(m_value ^ bits); }
    template <class U> CBusField& operator+=(U n) { return *this = static_cast<T>(m_value + n); }
    template <class U> CBusField& operator-=(U n) { return *this = static_cast<T>(m_value - n); }
    CBusField& operator++() { return *this = static_cast<T>(m_value + 1); }
    CBusField& operator--() { return *this = static_cast<T>(m_value - 1); }

private:
    T m_value{};
};

// A device field that only the device countdown keeps decisions about.
template <class T> using CDeviceField = CBusField<T, CDeviceChanges>;
