/*
 * Turns steady clock readings into elapsed times and current counts, all held in nanoseconds until
 * a final integer division.
 */
#include "engine/gl/TimeDuration.h"

#include <chrono>

namespace ZKVideoEngine {
namespace Core {
namespace {

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TimeDuration::TimeDuration() : start(steadyNowNs()) {}
void TimeDuration::restart() { start = steadyNowNs(); }
// Takes a fresh reading and leaves start alone, so 2,999 ns after the start this gives 2.
int64_t TimeDuration::getMicroDuration() const { return (steadyNowNs() - start) / 1000; }
int64_t TimeDuration::getMillDuration() const { return (steadyNowNs() - start) / 1000000; }
int64_t TimeDuration::getMicroNow() { return steadyNowNs() / 1000; }
int64_t TimeDuration::getMillNow() { return steadyNowNs() / 1000000; }

} // namespace Core
} // namespace ZKVideoEngine
