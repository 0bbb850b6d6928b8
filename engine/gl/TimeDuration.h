#pragma once
// A stopwatch on the monotonic clock.

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

struct TimeDuration {
    TimeDuration();
    void restart();
    // Time since the start (or the last restart), truncated.
    int64_t getMicroDuration() const;
    int64_t getMillDuration() const;
    // The monotonic clock's own count, not wall-clock time.
    static int64_t getMicroNow();
    static int64_t getMillNow();

    int64_t start = 0; // nanoseconds of the steady clock
};

} // namespace Core
} // namespace ZKVideoEngine
