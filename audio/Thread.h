#pragma once
// A named POSIX thread that runs run() until asked to exit. The thread is
// kept joinable: a stop that times out leaves it running, and destruction
// waits for it, so no thread ever runs code of an object already freed.

#include "audio/CriticalSection.h"
#include "audio/WaitableEvent.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Audio {

class Thread {
public:
    Thread(const std::string& name, size_t stackSize = 0);
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual void run() = 0;

    void startThread();
    // -1 means 9; a running thread only changes its priority.
    void startThread(int priority);
    // Asks the thread to exit and waits up to timeoutMs (negative: forever).
    // False when it is still running then.
    bool stopThread(int timeoutMs);
    bool waitForThreadToExit(int timeoutMs) const;
    bool threadShouldExit() const { return mShouldExit.load() != 0; }
    void signalThreadShouldExit();
    bool isThreadRunning() const { return mRunning.load(); }
    pthread_t getThreadId() const { return mThreadId.load(); }
    // Waits on the notify event; false when the time passed.
    bool wait(int ms) const { return mNotify.wait(ms); }
    void notify() const { mNotify.signal(); }
    bool setPriority(int priority);
    void setAffinityMask(uint32_t mask) { mAffinityMask = mask; }
    // With it set, the object deletes itself when run() returns.
    void setDeleteOnEnd(bool deleteOnEnd) { mDeleteOnEnd = deleteOnEnd; }
    const std::string& getThreadName() const { return mName; }

    static void sleep(int ms);
    static void yield();
    static pthread_t getCurrentThreadId() { return pthread_self(); }
    static void setCurrentThreadName(const std::string& name);
    static bool setCurrentThreadPriority(int priority);

protected:
    // Waits for the thread to end and reclaims it; derived classes call it in
    // their destructor so that run() never outlives their members.
    void joinThread();

private:
    static void* entry(void* self);
    static bool setThreadPriority(pthread_t handle, bool self, int priority);

    std::string mName;
    std::atomic<bool> mHasHandle{false};
    pthread_t mHandle{};
    std::atomic<pthread_t> mThreadId{};
    std::atomic<bool> mRunning{false};
    CriticalSection mStartStopLock;
    WaitableEvent mStartEvent;
    WaitableEvent mNotify;
    int32_t mPriority = 5;
    size_t mStackSize;
    uint32_t mAffinityMask = 0;
    bool mDeleteOnEnd = false;
    std::atomic<int32_t> mShouldExit{0};
};

} // namespace Audio
} // namespace ZKVideoEngine
