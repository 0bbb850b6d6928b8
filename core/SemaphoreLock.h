#pragma once
// Holds one unit of a Semaphore used as a lock (count 1) for a scope, so that
// an early return cannot leave the lock taken. A wait that failed holds
// nothing and gives nothing back.

#include "core/Semaphore.h"

namespace ZKVideoEngine {
namespace Core {

class SemaphoreLock {
public:
    // With take false the guard starts without the unit; lock() takes it.
    explicit SemaphoreLock(Semaphore& semaphore, bool take = true)
        : mSemaphore(semaphore), mHeld(take && semaphore.wait()) {}
    ~SemaphoreLock() { unlock(); }
    SemaphoreLock(const SemaphoreLock&) = delete;
    SemaphoreLock& operator=(const SemaphoreLock&) = delete;

    bool held() const { return mHeld; }
    // Takes the unit unless held already; false when the wait failed.
    bool lock() {
        if (!mHeld) mHeld = mSemaphore.wait();
        return mHeld;
    }
    // Gives the unit back before the scope ends; nothing when not held.
    void unlock() {
        if (!mHeld) return;
        mHeld = false;
        mSemaphore.signal(1);
    }

private:
    Semaphore& mSemaphore;
    bool mHeld;
};

} // namespace Core
} // namespace ZKVideoEngine
