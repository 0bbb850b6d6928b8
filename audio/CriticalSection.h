#pragma once
// The audio graph's lock: a recursive POSIX mutex. A thread that holds it may
// enter again (the track manager calls its own locked operations while mixing)
// and must exit as often as it entered. The MP4 muxer locks with it too.

#include <pthread.h>

namespace ZKVideoEngine {
namespace Audio {

class CriticalSection {
public:
    CriticalSection();
    virtual ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Blocks until the calling thread holds the lock.
    void enter() const;
    // True when the lock was taken without waiting.
    bool tryEnter() const;
    // Releases one level.
    void exit() const;

private:
    mutable pthread_mutex_t mMutex;
};

// Holds a CriticalSection for a scope, so that an early return cannot leave it held.
class ScopedLock {
public:
    explicit ScopedLock(const CriticalSection& lock) : mLock(lock) { mLock.enter(); }
    ~ScopedLock() { mLock.exit(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    const CriticalSection& mLock;
};

} // namespace Audio
} // namespace ZKVideoEngine
