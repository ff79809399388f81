#pragma once
// A device field that what the CRU reads back depends on: the output bits, the CRU base
// and the on switch of a device, the TMS9901's clock register.  The bus keeps the
// console's switch bits once read; every change of such a field, whoever makes it (the
// device itself, a Devices page, a workspace record or a test), moves one counter that
// all devices share, so the bus sees at a glance whether it has to read them again.
#include <atomic>
#include <cstdint>

class CCruChanges {
public:
    // Moves with every change of a CRU field of any device.
    static std::uint64_t Count() { return s_count.load(std::memory_order_relaxed); }
    static void Note() { s_count.fetch_add(1, std::memory_order_relaxed); }

private:
    inline static std::atomic<std::uint64_t> s_count{1};
};

// Behaves as the plain number it holds; assignments are counted.
template <class T> class CCruField {
public:
    CCruField() = default;
    CCruField(T value) : m_value(value) {}  // NOLINT: used as the plain number
    CCruField(const CCruField&) = default;
    CCruField& operator=(const CCruField& other) { return *this = other.m_value; }

    operator T() const { return m_value; }  // NOLINT
    T Value() const { return m_value; }

    CCruField& operator=(T value) {
        m_value = value;
        CCruChanges::Note();
        return *this;
    }
    template <class U> CCruField& operator|=(U bits) { return *this = static_cast<T>(m_value | bits); }
    template <class U> CCruField& operator&=(U bits) { return *this = static_cast<T>(m_value & bits); }
    template <class U> CCruField& operator^=(U bits) { return *this = static_cast<T>(m_value ^ bits); }
    template <class U> CCruField& operator+=(U n) { return *this = static_cast<T>(m_value + n); }
    template <class U> CCruField& operator-=(U n) { return *this = static_cast<T>(m_value - n); }
    CCruField& operator++() { return *this = static_cast<T>(m_value + 1); }
    CCruField& operator--() { return *this = static_cast<T>(m_value - 1); }

private:
    T m_value{};
};
