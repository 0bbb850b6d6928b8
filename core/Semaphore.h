#pragma once
// Counting semaphore over an unnamed POSIX semaphore. With count 1 it is the
// engine's lock (the scene renderer's draw lock); with count 0 an event counter.

#include <semaphore.h>

namespace ZKVideoEngine {
namespace Core {

class Semaphore {
public:
    explicit Semaphore(unsigned long count);
    virtual ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Takes one unit, blocking while the count is 0; waits again after a
    // signal interruption. False (and logged) when the wait failed: the unit
    // was not taken and must not be given back.
    bool wait();
    // Posts n times; n < 1 does nothing.
    void signal(int n = 1);

private:
    sem_t* mHandle;
};

} // namespace Core
} // namespace ZKVideoEngine
