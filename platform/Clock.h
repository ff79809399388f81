#pragma once
// Wall time for the run loops and time-outs.  Tests use FakeClock to make time pass.
#include <cstdint>

namespace plat {

// A moment as the PC's calendar shows it.
struct LocalTime {
    int year = 1970;  // full year
    int month = 0;    // 0-11
    int day = 1;      // 1-31
    int weekday = 4;  // 0 Sunday - 6 Saturday
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // The PC's local time now (the simulated clock chips can follow it).
    virtual LocalTime Local() const;
    // Milliseconds since 1 January 1970.
    virtual std::uint64_t NowMs() const = 0;
    // Microseconds of a monotonic clock, for measuring short spans.
    virtual std::uint64_t SteadyUs() const = 0;
};

class SystemClock : public Clock {
public:
    std::uint64_t NowMs() const override;
    std::uint64_t SteadyUs() const override;
};

class FakeClock : public Clock {
public:
    std::uint64_t NowMs() const override { return m_us / 1000; }
    std::uint64_t SteadyUs() const override { return m_us; }
    // Universal time of the fake moment, so that tests do not depend on the time zone.
    LocalTime Local() const override;
    void AdvanceMs(std::uint64_t ms) { m_us += ms * 1000; }
    void AdvanceUs(std::uint64_t us) { m_us += us; }
    void SetMs(std::uint64_t ms) { m_us = ms * 1000; }

private:
    std::uint64_t m_us = 1'700'000'000'000'000ull;
};

// The clock core code reads; the default is the system clock.
Clock& TheClock();
void SetClock(Clock* clock);  // nullptr restores the system clock

}  // namespace plat
