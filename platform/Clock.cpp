#include "platform/Clock.h"

#include <chrono>

namespace plat {

std::uint64_t SystemClock::NowMs() const {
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
SystemClock g_system;
Clock* g_clock = &g_system;
}  // namespace

Clock& TheClock() { return *g_clock; }
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_system; }

}  // namespace plat
