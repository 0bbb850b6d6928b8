#pragma once
// One worker thread that runs functions handed to it: `sync` blocks the
// caller until its function has run, `async` queues it. Part of the exported
// core interface; the library itself never starts one.
//
// Lock order everywhere: sync-caller lock, slot lock, pop lock, run lock,
// queue lock. The worker takes a task out of the queue and starts it under the
// pop lock, so a clearing thread sees every task either queued or running.
// A clearing thread that waits for the running task holds the pop lock (the
// next task cannot start) but not the queue lock, so the running task may
// still queue further tasks.

#include "core/Semaphore.h"

#include <pthread.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace ZKVideoEngine {
namespace Core {

pthread_t RenderThreadGetThreadID();

class RenderThread {
public:
    RenderThread();
    virtual ~RenderThread();
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // Runs task on the worker and returns after it ran; called on the worker
    // itself it runs the task inline.
    void sync(const std::function<void()>& task);
    // Queues task (first in, first out) and returns at once.
    void async(const std::function<void()>& task, bool droppable);

    // True when the async queue holds a task; a waiting sync task does not count.
    bool hasTask();
    bool hasAsyncTasks();

    // Removes the droppable queued tasks unrun; with waitForRunning it first
    // waits for a running async task to finish.
    void clearAsyncQueue(bool waitForRunning);
    // Removes every queued task unrun (a sync task already handed over runs first).
    void clearAllTask();

    pthread_t getThreadID();
    void threadJoin();

    static void* threadFunctionS(void* gate);

private:
    struct StartGate {
        std::atomic<bool> started{false};
        std::atomic<bool> failed{false};
        pthread_t workerId{};
        Semaphore startSemaphore{0};
        RenderThread* owner = nullptr;
    };
    typedef std::deque<std::pair<std::function<void()>, bool>> Queue;

    // Waits until the worker has recorded its id; false when there is no worker.
    bool passGate();
    bool onWorker();
    void run();
    void join();

    StartGate* mGate;
    pthread_t mWorker;
    Semaphore mSyncDone;
    Semaphore mSlotLock;
    Semaphore mSyncCallerLock;
    Semaphore mQueueLock;
    Semaphore mRunLock;
    Semaphore mWork;
    Semaphore mPopLock;
    std::function<void()> mSyncSlot;
    // Set after the slot is filled, cleared by the worker after it ran; the
    // worker looks at the slot only while it is set.
    std::atomic<bool> mSyncPending{false};
    Queue mQueue;
    std::atomic<bool> mStop{false};
    std::mutex mJoinMutex;
    bool mJoined = false;
};

} // namespace Core
} // namespace ZKVideoEngine
