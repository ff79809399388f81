#include "platform/Clock.h"

#include <time.h>

#include <chrono>

namespace plat {

// The run loops read this after every simulated instruction.  The kernel's coarse clock
// (a few milliseconds' resolution, enough for 20 ms slices and millisecond statistics)
// costs a third of the precise one, which is as much as simulating an instruction.
std::uint64_t SystemClock::NowMs() const {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME_COARSE, &ts) == 0)
        return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::uint64_t SystemClock::SteadyUs() const {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {

LocalTime FromTm(const tm& t, std::uint64_t ms) {
    LocalTime l;
    l.year = t.tm_year + 1900;
    l.month = t.tm_mon;
    l.day = t.tm_mday;
    l.weekday = t.tm_wday;
    l.hour = t.tm_hour;
    l.minute = t.tm_min;
    l.second = t.tm_sec;
    l.millisecond = static_cast<int>(ms % 1000);
    return l;
}

}  // namespace

LocalTime Clock::Local() const {
    const std::uint64_t ms = NowMs();
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm t{};
    localtime_r(&seconds, &t);
    return FromTm(t, ms);
}

LocalTime FakeClock::Local() const {
    const std::uint64_t ms = NowMs();
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm t{};
    gmtime_r(&seconds, &t);
    return FromTm(t, ms);
}

namespace {
SystemClock g_system;
Clock* g_clock = &g_system;
}  // namespace

Clock& TheClock() { return *g_clock; }
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_system; }

}  // namespace plat
