/*
 * Starts, stops and reclaims one pthread, with mRunning as the flag that waiting calls poll. A
 * thread that has ended stays joinable until the next start, stop or destruction joins it, unless
 * it deletes itself. startThread(int) calls startThread() and stopping shares their lock, so
 * mStartStopLock has to be re-entrant.
 */
#include "audio/Thread.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>

namespace ZKVideoEngine {
namespace Audio {

Thread::Thread(const std::string& name, size_t stackSize) : mName(name), mStackSize(stackSize) {}

Thread::~Thread() {
    if (!mDeleteOnEnd) {
        stopThread(-1);
        joinThread();
    }
}

void* Thread::entry(void* p) {
    auto* self = static_cast<Thread*>(p);
    if (!self->mName.empty()) setCurrentThreadName(self->mName);
    const bool deleteOnEnd = self->mDeleteOnEnd;
    // startThread signals only after it has stored the handle and set the priority, so run() finds
    // both in place. If no signal comes within 10 seconds, run() is skipped.
    if (self->mStartEvent.wait(10000)) self->run();
    self->mThreadId = pthread_t{};
    self->mRunning = false;
    // joinThread does nothing for a self-deleting thread, so it must detach itself here for the
    // system to reclaim it.
    if (deleteOnEnd) {
        pthread_detach(pthread_self());
        delete self;
    }
    return nullptr;
}

void Thread::startThread() {
    ScopedLock lock(mStartStopLock);
    // Cleared even when the thread is still running, so starting again after a stop that timed out
    // withdraws the exit request if the thread has not yet seen it.
    mShouldExit = 0;
    if (mRunning.load()) return;
    joinThread();  // a thread that ended by itself is reclaimed first
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (mStackSize > 0) pthread_attr_setstacksize(&attributes, mStackSize);
    // Set before the thread exists: set afterwards, it could overwrite the false that a quickly
    // ending thread stores.
    mRunning = true;
    pthread_t handle;
    int result = pthread_create(&handle, &attributes, &Thread::entry, this);
    if (result != 0 && mStackSize > 0) {
        // A stack size the platform refuses leaves its default.
        pthread_attr_destroy(&attributes);
        pthread_attr_init(&attributes);
        result = pthread_create(&handle, &attributes, &Thread::entry, this);
    }
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        mRunning = false;
        return;
    }
    mHandle = handle;
    mHasHandle = true;
    mThreadId = handle;
    setThreadPriority(handle, false, mPriority);
    mStartEvent.signal();
}

void Thread::startThread(int priority) {
    ScopedLock lock(mStartStopLock);
    if (mRunning.load()) {
        setPriority(priority);
        return;
    }
    mPriority = priority == -1 ? 9 : priority;
    startThread();
}

void Thread::signalThreadShouldExit() {
    // The flag goes first, so a thread woken from wait() by the signal already sees it and does
    // not wait again.
    mShouldExit = 1;
    mNotify.signal();
}

bool Thread::stopThread(int timeoutMs) {
    ScopedLock lock(mStartStopLock);
    if (!mRunning.load()) {
        joinThread();
        return true;
    }
    signalThreadShouldExit();
    if (timeoutMs != 0) waitForThreadToExit(timeoutMs);
    if (mRunning.load()) return false;
    joinThread();
    return true;
}

bool Thread::waitForThreadToExit(int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    while (mRunning.load()) {
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
        sleep(2);
    }
    return true;
}

void Thread::joinThread() {
    // The exchange lets one caller alone take the handle, since joining a thread twice is
    // undefined.
    if (mDeleteOnEnd || !mHasHandle.exchange(false)) return;
    // A thread cannot join itself, so it is detached instead.
    if (pthread_equal(mHandle, pthread_self())) {
        pthread_detach(mHandle);
        return;
    }
    pthread_join(mHandle, nullptr);
}

bool Thread::setPriority(int priority) {
    if (priority == -1) priority = 9;
    // The thread's own call takes no lock, because stopThread may hold it while waiting for this
    // very thread to end.
    if (pthread_equal(mThreadId.load(), pthread_self())) return setCurrentThreadPriority(priority);
    ScopedLock lock(mStartStopLock);
    bool ok = true;
    if (mRunning.load()) ok = setThreadPriority(mThreadId.load(), false, priority);
    if (ok) mPriority = priority;
    return ok;
}

bool Thread::setThreadPriority(pthread_t handle, bool self, int priority) {
    if (self) handle = pthread_self();
    sched_param parameters{};
    int policy = 0;
    if (pthread_getschedparam(handle, &policy, &parameters) != 0) return false;
    policy = priority <= 0 ? SCHED_OTHER : SCHED_RR;
    const int low = sched_get_priority_min(policy);
    const int high = sched_get_priority_max(policy);
    // Maps 0 to 10 onto the policy's range. On Linux SCHED_RR spans 1 to 99, so 9 gives 1 + 98 * 9
    // / 10 = 89 in integers, while SCHED_OTHER has only 0.
    parameters.sched_priority = low + (high - low) * std::clamp(priority, 0, 10) / 10;
    // An application usually may not use SCHED_RR: it then keeps its default.
    return pthread_setschedparam(handle, policy, &parameters) == 0;
}

void Thread::sleep(int ms) {
    timespec time{ms / 1000, long(ms % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep stores the time left, and the loop sleeps that
    // remainder.
    while (nanosleep(&time, &time) != 0) {}
}

void Thread::yield() { sched_yield(); }

void Thread::setCurrentThreadName(const std::string& name) {
    // The platform limits names to 15 characters.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

bool Thread::setCurrentThreadPriority(int priority) { return setThreadPriority(pthread_t{}, true, priority); }

} // namespace Audio
} // namespace ZKVideoEngine
